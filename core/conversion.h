// core: what one conversion carries from its start through stage 1 and stage 2 to its
// clean-up, and what a front end learns of it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/console_sink.h"
#include "core/face_store.h"
#include "core/failure.h"
#include "core/work_files.h"

namespace core {

// Error numbers of a conversion; 0 lets stage 2 run.
inline constexpr int kErrorNone = 0;
inline constexpr int kErrorUnreadable = 1;        // not a document the converter can read
inline constexpr int kErrorCannotCreateWork = 2;  // a work file cannot be created
inline constexpr int kErrorCannotOpenWork = 3;    // a work file cannot be read back
inline constexpr int kErrorBadMaterialValue = 4;  // a colour value too long

struct Conversion;

// What stage 1 wrote into "face.$$$" can be written again: routed faces are not written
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

struct Conversion {
  ConsoleSink console;  // every line the conversion prints
  std::string model_name;
  int error_number = kErrorNone;
  std::uint32_t start_time = 0;  // clock reading at the start of stage 1, in milliseconds
  std::int32_t material_count = 0;
  std::int32_t total_face_count = 0;
  std::int32_t object_count = 0;
  // The line of the model that opens its material chunk, 0 without one: the materials
  // follow it line by line.
  std::int32_t material_header_line = 0;
  std::int32_t vertices_written = 0;
  std::int32_t faces_written = 0;
  WorkFiles work_files;
  // The SURF file did not reach the disk whole (error number 2 with it).
  bool surf_write_failed = false;
  // One bit per core::Failure whose message has been printed (core/failure.cpp).
  unsigned failures_printed = 0;
  // The first failure of the conversion and where it was found.
  std::optional<Failure> first_failure;
  FailurePlace first_failure_place;
  // How stage 1 handed the model over: the vertex lines already in the SURF file (else in
  // "ver.$$$"), and the faces routed to their passes (else in "face.$$$").
  bool vertices_in_surf = false;
  std::unique_ptr<FaceStore> face_store;
  // "face.$$$" holds what stage 1 writes into it.
  bool face_text_written = false;
  // Where "face.$$$" comes from when the faces were routed; none outside a whole conversion.
  FaceTextSource* face_text = nullptr;
  // The translucency work file "sc.$$$" was created by stage 2 in this conversion, at its
  // first translucent material; it stays open for writing until the SURF file is finished
  // or the conversion fails.
  bool translucency_file_flag = false;
};

}  // namespace core
