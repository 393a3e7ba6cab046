// core: what stage 1 hands stage 2 beside the work files: the counts stage 2 works with, and
// where the vertex lines and the faces already are.
#pragma once

#include <cstdint>
#include <memory>

#include "core/face_store.h"

namespace core {

struct Conversion;

struct Handover {
  std::int32_t material_count = 0;    // the materials of the material chunk, 0 without one
  std::int32_t total_face_count = 0;  // the faces the face chunks declare
  // The line of the model that opens its material chunk, 0 without one: the materials
  // follow it line by line.
  std::int32_t material_header_line = 0;
  // Stage 1 wrote the vertex lines into the SURF file, vertices_written of them; else they
  // are in "ver.$$$".
  bool vertices_in_surf = false;
  std::int32_t vertices_written = 0;
  // The faces routed to their passes; none when the face-file passes take them.
  std::unique_ptr<FaceStore> routed_faces;
  // "face.$$$" holds what stage 1 writes into it.
  bool face_text_written = false;
};

// What stage 1 writes into "face.$$$" can be written again: routed faces are not written
// there, and stage 2 asks for the text where an outcome leaves the face work files or the
// faces go to the face-file passes after all.
class FaceTextSource {
 public:
  // Writes "face.$$$" anew with what stage 1 writes into it; false, with the conversion
  // failed, when that cannot be done.
  virtual bool write_face_text(Conversion& conversion) = 0;

 protected:
  ~FaceTextSource() = default;
};

}  // namespace core
