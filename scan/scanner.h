// scan: stage 1, the MQO scanner.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/conversion.h"
#include "core/handover.h"
#include "platform/byte_source.h"
#include "platform/text_file.h"
#include "scan/model_bytes.h"

namespace scan {

// Where stage 1 puts the vertex lines and the faces. kSurfAndRoutes: the vertex lines as
// SURF vertex lines into the SURF file, each face to the list of the pass that takes it
// (core/face_router.h), for stage 2's routed passes. kWorkFiles: the vertex lines into
// "ver.$$$" and the face lines into "face.$$$", for stage 2's vertex pass and its face-file
// passes. Both create the same work files and print the same lines.
enum class Stage1Output { kSurfAndRoutes, kWorkFiles };

struct Stage1Options {
  Stage1Output output = Stage1Output::kSurfAndRoutes;
  // The SURF file appears under its name only once it is complete, so that stage 1 may write
  // into it at once. Otherwise (a device or a FIFO, written as it stands) its vertex lines go
  // into "ver.$$$", and its header lines are written once the model is known to be copied
  // whole.
  bool surf_placed_later = true;
  // The model is read this many bytes at a time.
  std::size_t block_size = kModelBlockSize;
};

// What stage 1 gives the conversion: what stage 2 needs, and what a front end reports.
struct Stage1Result {
  core::Handover handover;
  std::int32_t object_count = 0;  // objects the model holds
};

// Stage 1: reads the clock into the conversion's start time and the model from its first
// byte, once; writes "SURF\n" to the open SURF file, which stays the caller's, and splits the
// model into the work files, which the conversion holds for stage 2. The model is read again
// only where a document header line comes after vertex lines that went into the SURF file.
Stage1Result run_stage1(platform::ByteSource& model, platform::TextFile* surf,
                        core::Conversion& conversion, const Stage1Options& options = {});

// Reads the model again, from its start and printing nothing, and writes "face.$$$" anew as
// kWorkFiles writes it; with a SURF file, also that file's header lines and "ver.$$$". False,
// with the conversion failed, when a file cannot be written or the model cannot be read again.
bool rewrite_work_files(platform::ByteSource& model, platform::TextFile* surf,
                        core::Conversion& conversion, std::size_t block_size = kModelBlockSize);

}  // namespace scan
