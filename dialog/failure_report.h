// dialog: the failure report, run after a conversion left an error number above 0.
#pragma once

#include <string_view>

#include "scan/conversion.h"

namespace dialog {

// Closes and removes the translucency work file if stage 2 created it, prints the error
// number and its line, removes the work files that belong to the failure and the SURF
// file (closed by the caller beforehand), and says so.
void report_failure(scan::Conversion& conversion, std::string_view surf_name);

}  // namespace dialog
