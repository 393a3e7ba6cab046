// dialog: the failure report, the dialogue's lines after a conversion that failed.
#pragma once

#include "convert/convert.h"

namespace dialog {

// After a conversion that failed with an error number: says so (that the SURF file could
// not be written whole, the error number and its line) and that the SURF file, which the
// conversion has removed, is gone.
void report_failure(const convert::Failure& failure);

}  // namespace dialog
