// convert: what a failed conversion removes.
#pragma once

#include <string_view>

#include "core/conversion.h"

namespace convert {

// After a conversion that left an error number above 0, with the SURF file closed: removes
// the translucency work file if stage 2 created it, the work files that go with the error
// number (those of the model after error number 1 or 4; every work file this conversion
// created after 2 or 3) and the SURF file, unless the SURF name is itself a device or a
// FIFO. Results of the removals are ignored.
void remove_failed_conversion(core::Conversion& conversion, std::string_view surf_name);

}  // namespace convert
