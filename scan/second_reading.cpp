// scan: the model read a second time, from its start and printing nothing, where stage 2
// needs "face.$$$" after all or the SURF file must be begun again.
#include "scan/scanner.h"
#include "scan/stage1_state.h"

namespace scan {
namespace {

using core::Conversion;
using core::Failure;
using core::kErrorNone;

bool rewrite_work_files_now(platform::ByteSource& model, platform::TextFile* surf,
                            Conversion& conversion, std::size_t block_size) {
  if (!model.restart()) {
    fail(conversion, Failure::kCannotOpenWork, core::place_in(conversion.model_name));
    return false;
  }
  Outputs outputs;
  outputs.model_parts = false;
  outputs.faces_routed = false;
  outputs.surf_header = surf != nullptr;
  outputs.vertex_lines = surf != nullptr ? VertexLinesTo::kWorkFile : VertexLinesTo::kNowhere;
  core::ConsoleSink silent(core::ConsoleSink::Mode::kSilent);
  Scanner s(conversion, silent, surf, outputs);
  read_model(s, model, block_size);
  close_work_files(s);
  return conversion.error_number == kErrorNone;
}

}  // namespace

// A document header line after vertex lines went into the SURF file: the SURF file is begun
// again, with its header lines, from a second reading that writes the vertex lines into
// "ver.$$$" and the faces into "face.$$$", as the work files have them.
void begin_surf_again(Scanner& s, platform::ByteSource& model, std::size_t block_size,
                      core::Handover& handover) {
  Conversion& c = s.conversion;
  if (!s.late_document_header || c.error_number != kErrorNone)
    return;
  if (!platform::empty_text_file(s.surf)) {
    fail(c, Failure::kSurfNotWhole);
    return;
  }
  handover.vertices_in_surf = false;
  handover.routed_faces.reset();
  if (rewrite_work_files(model, s.surf, c, block_size))
    handover.face_text_written = true;
}

bool rewrite_work_files(platform::ByteSource& model, platform::TextFile* surf,
                        Conversion& conversion, std::size_t block_size) {
  // A conversion that failed in stage 2 may still leave work files, written here: the
  // reading runs as in a conversion that has not failed, and only a failure of its own
  // replaces the error number.
  int error_before = conversion.error_number;
  conversion.error_number = kErrorNone;
  bool written = rewrite_work_files_now(model, surf, conversion, block_size);
  if (written)
    conversion.error_number = error_before;
  return written;
}

}  // namespace scan
