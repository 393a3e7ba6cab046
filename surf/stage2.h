// surf: stage 2, which reads the work files back and writes the SURF file.
#pragma once

#include <cstdint>

#include "core/conversion.h"
#include "core/handover.h"
#include "platform/text_file.h"

namespace surf {

// What stage 2 wrote into the SURF file.
struct Stage2Result {
  std::int32_t vertices_written = 0;  // vertex lines
  std::int32_t faces_written = 0;     // face blocks
};

// Runs only when stage 1 left no error number, on what stage 1 handed over. Reads back the
// work files the conversion holds and writes the vertex section, the face blocks, the
// translucency section and the end line to the open SURF file (which the caller closes), or
// leaves an error number for the clean-up. `face_text` writes "face.$$$" where routed faces
// need it after all (none: such a need fails the conversion).
Stage2Result run_stage2(platform::TextFile* surf_file, core::Conversion& conversion,
                        core::Handover handover, core::FaceTextSource* face_text);

}  // namespace surf
