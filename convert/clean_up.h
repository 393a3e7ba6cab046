// convert: what a failed conversion removes.
#pragma once

#include "core/conversion.h"
#include "platform/output_file.h"

namespace convert {

// After a conversion that left an error number above 0: removes the translucency work file
// if stage 2 created it, the work files that go with the error number (those of the model
// after error number 1 or 4; every work file this conversion created after 2 or 3), the
// unfinished SURF file, and the SURF name itself when its target allowed what stands there to
// be replaced, so that the name is gone as after any failure (a device or a FIFO under the
// name stays: removing it would take it from everyone). Results of the removals are ignored.
void remove_failed_conversion(core::Conversion& conversion, platform::OutputFile& surf);

}  // namespace convert
