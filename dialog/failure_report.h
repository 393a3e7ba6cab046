// dialog: the failure report, the dialogue's lines after a conversion that failed.
#pragma once

#include "convert/convert.h"

namespace dialog {

// After a conversion the SURF file of which was created: when it failed, says so (that the
// SURF file could not be written whole, the error number and its line) and that the SURF
// file, which the conversion has removed, is gone. Prints nothing after a success.
void report_failure(const convert::Result& result);

}  // namespace dialog
