// convert: the console texts of a conversion beyond those of its stages.
#pragma once

namespace convert {

// Before a conversion that finds another one holding the current directory waits for it.
inline constexpr const char* kWaitingForOtherConversion =
    "\n\nAnother conversion is running in this directory; waiting for it to finish";

// After each further stretch of that wait.
inline constexpr const char* kStillWaitingForOtherConversion =
    "\n\nThe other conversion in this directory is still running; still waiting for it to "
    "finish";

// Before a conversion that finds the directory's lock file (the first %s) to be another
// user's (the second %s), which this user cannot open, fails.
inline constexpr const char* kForeignLockFile =
    "\n\nThe lock file %s of this directory belongs to %s and cannot be opened by this user: "
    "whether another conversion is running cannot be told";

// The reason of that failure, around the owner, for a front end that says why.
inline constexpr const char* kForeignLockReasonStart = "the lock file belongs to ";
inline constexpr const char* kForeignLockReasonEnd =
    " and cannot be opened by this user; remove it once no conversion runs in its directory";

// Printed when an interrupt ends a conversion, after its files have been removed; the
// program ends right after it, so it ends its line for the shell's prompt.
inline constexpr const char* kConversionInterrupted =
    "\n\n\nConversion interrupted!! Its work files and the unfinished SURF file have been "
    "removed\n";

// Why a SURF file was not created when its name is the model's own: creating it would empty
// the model.
inline constexpr const char* kSurfIsTheModel = "it is the model itself";

// Why nothing was written under the SURF file's name, for a front end that says why.
inline constexpr const char* kSurfNameTaken = "the name has been taken since it was found free";
inline constexpr const char* kSurfNameChanged =
    "the name no longer leads to the file that was to be replaced";
inline constexpr const char* kSurfNotPlaced = "the finished SURF file could not be put there";

}  // namespace convert
