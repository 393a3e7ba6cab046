// convert: the console texts of a conversion beyond those of its stages.
#pragma once

namespace convert {

// Before a conversion that finds another one holding the current directory waits for it.
inline constexpr const char* kWaitingForOtherConversion =
    "\n\nAnother conversion is running in this directory; waiting for it to finish";

// Printed when an interrupt ends a conversion, after its files have been removed; the
// program ends right after it, so it ends its line for the shell's prompt.
inline constexpr const char* kConversionInterrupted =
    "\n\n\nConversion interrupted!! Its work files and the unfinished SURF file have been "
    "removed\n";

// Why a SURF file was not created when its name is the model's own: creating it would empty
// the model.
inline constexpr const char* kSurfIsTheModel = "it is the model itself";

}  // namespace convert
