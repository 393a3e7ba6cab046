// surf: stage 2, which reads the work files back and writes the SURF file.
#pragma once

#include "core/conversion.h"
#include "platform/text_file.h"

namespace surf {

// Runs only when stage 1 left no error number. Reads back the work files the conversion
// holds and writes the vertex section, the face blocks, the translucency section and the
// end line to the open SURF file (which the caller closes), or leaves an error number for
// the clean-up.
void run_stage2(platform::TextFile* surf_file, core::Conversion& conversion);

}  // namespace surf
