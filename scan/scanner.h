// scan: stage 1, the MQO scanner.
#pragma once

#include "core/conversion.h"
#include "platform/text_file.h"
#include "scan/tab_free_copy.h"

namespace scan {

// Stage 1: takes the open MQO file, reads it and closes it; writes "SURF\n" to the open
// SURF file, which stays the caller's, and splits the model into the work files, which the
// conversion holds for stage 2. The files are read block by block, or with
// kCharacterAtATime one character at a time, the plain reading that the block-wise one is
// checked against.
void run_stage1(platform::OwnedTextFile mqo, platform::TextFile* surf, core::Conversion& conversion,
                Reading reading = Reading::kBlocks);

}  // namespace scan
