// scan: stage 1, the MQO scanner.
#pragma once

#include <cstdint>

#include "core/conversion.h"
#include "core/handover.h"
#include "platform/text_file.h"

namespace scan {

// Where stage 1 puts the vertex lines and the faces. kSurfAndRoutes: the vertex lines as
// SURF vertex lines into the SURF file, each face to the list of the pass that takes it
// (core/face_router.h), for stage 2's routed passes. kWorkFiles: the vertex lines into
// "ver.$$$" and the face lines into "face.$$$", for stage 2's vertex pass and its face-file
// passes. Both create the same work files and print the same lines.
enum class Stage1Output { kSurfAndRoutes, kWorkFiles };

// What stage 1 gives the conversion: what stage 2 needs, and what a front end reports.
struct Stage1Result {
  core::Handover handover;
  std::int32_t object_count = 0;  // objects the model holds
};

// Stage 1: reads the clock into the conversion's start time, reads the open MQO file; writes
// "SURF\n" to the open SURF file, which stays the caller's, and splits the model into the work
// files, which the conversion holds for stage 2. With kWorkFiles the MQO file is closed once it has
// been read, as nothing reads it again; with kSurfAndRoutes it stays open for a second reading,
// unless stage 1 made one already.
Stage1Result run_stage1(platform::OwnedTextFile& mqo, platform::TextFile* surf,
                        core::Conversion& conversion,
                        Stage1Output output = Stage1Output::kSurfAndRoutes);

// Reads the model again, from its start and printing nothing, and writes "face.$$$" anew
// as kWorkFiles writes it; with a SURF file, also that file's header lines and "ver.$$$". False,
// with the conversion failed, when a file cannot be written or the model cannot be read again.
bool rewrite_work_files(platform::TextFile* mqo, platform::TextFile* surf,
                        core::Conversion& conversion);

}  // namespace scan
