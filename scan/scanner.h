// scan: stage 1, the MQO scanner.
#pragma once

#include "core/conversion.h"
#include "platform/text_file.h"

namespace scan {

// Where stage 1 puts the vertex lines and the faces: the fast way writes the vertex lines
// into the SURF file and routes each face to its face pass (core/face_router.h); the work
// files way writes them into "ver.$$$" and "face.$$$" for stage 2's vertex pass and its
// face passes pass by pass, the plain way the fast one is checked against. Either way
// stage 1 creates the same work files and prints the same lines.
enum class Stage1Way { kFast, kWorkFiles };

// Stage 1: reads the open MQO file; writes "SURF\n" to the open SURF file, which stays the
// caller's, and splits the model into the work files, which the conversion holds for stage 2.
// The work files way closes the MQO file once it has read it, as nothing reads it again; the
// fast way keeps it open, for a second reading, unless stage 1 made one already.
void run_stage1(platform::OwnedTextFile& mqo, platform::TextFile* surf,
                core::Conversion& conversion, Stage1Way way = Stage1Way::kFast);

// Reads the model again, from its start and printing nothing, and writes "face.$$$" anew
// as the work files way writes it; with a SURF file, also that file's header lines and
// "ver.$$$". False, with the conversion failed, when a file cannot be written or the model
// cannot be read again.
bool rewrite_work_files(platform::TextFile* mqo, platform::TextFile* surf,
                        core::Conversion& conversion);

}  // namespace scan
