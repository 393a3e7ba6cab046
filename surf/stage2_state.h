// surf: the counters and flags that the passes of stage 2 share, and the passes themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/conversion.h"
#include "core/handover.h"
#include "platform/growing_buffer.h"
#include "platform/text_file.h"

namespace surf {

// Translucency state: whether "sc.$$$" exists yet and whether the current material is
// translucent.
inline constexpr int kTranslucencyNoFile = 0;       // "sc.$$$" not created in this conversion
inline constexpr int kTranslucencyOpaque = 1;       // created; current material opaque
inline constexpr int kTranslucencyTranslucent = 2;  // current material translucent

// A material line without a colour list is white and opaque.
inline constexpr const char* kWhiteColourCode = "32767";

// Translucency pairs on one "ZA" line of the translucency list.
inline constexpr std::int32_t kPairsPerLine = 10;

// Face blocks of the routed faces gathered before they are written to the SURF file.
inline constexpr std::size_t kFaceOutputBlock = 64 * 1024;

// Everything the vertex pass, the material loop, the face pass and the finishing step
// hand one another. Cleared when stage 2 begins.
struct Stage2State {
  platform::TextFile* surf_file = nullptr;
  core::Conversion* conversion = nullptr;
  core::Handover handover;  // what stage 1 handed over
  // Where "face.$$$" comes from when the faces were routed; none outside a whole conversion.
  core::FaceTextSource* face_text = nullptr;
  std::int32_t vertices_written = 0;  // vertex lines in the SURF file
  // "sc.$$$" was created at the first translucent material; it stays open for writing until
  // the SURF file is finished or the conversion fails.
  bool translucency_file_flag = false;

  // The current material, as the material loop hands it to the face pass.
  std::int32_t material_number = 0;  // 1-based number of the material
  std::int32_t material_line = 1;    // 1-based number of the line of "mat.$$$" being read
  std::string colour_code_text = kWhiteColourCode;
  bool bright = false;
  int translucency_state = kTranslucencyNoFile;
  std::int32_t translucency_value = 0;              // 255 minus the alpha, while translucent
  platform::TextFile* translucency_file = nullptr;  // "sc.$$$", held by the conversion

  std::int32_t faces_written = 0;  // face blocks written to the SURF file so far
  std::int32_t pair_counter = 0;   // pairs on the current "ZA" line, 0..9
  bool stop = false;               // every face counted by stage 1 has been written

  // The routed faces: the pass whose faces come next from the store, and the face blocks
  // made from them and not yet written (kept from pass to pass for its memory).
  std::int32_t next_stored_pass = 0;
  platform::GrowingBuffer face_blocks{kFaceOutputBlock, kFaceOutputBlock};
};

inline bool failed(const Stage2State& s) {
  return s.conversion->error_number != core::kErrorNone;
}

// The work files stage 2 reads and writes are the conversion's, each through the handle that
// created it. Each of these gives none, with the conversion failed, when the file cannot be
// used.
// The work file from its start, for reading.
platform::TextFile* read_back_or_fail(Stage2State& s, core::WorkFile file);
// The work file created anew for writing.
platform::TextFile* create_or_fail(Stage2State& s, core::WorkFile file);
// The work file emptied for writing anew (created when stage 2 has not made it yet).
platform::TextFile* write_anew_or_fail(Stage2State& s, core::WorkFile file);
// False, with the conversion failed, when what was written to the work file did not reach
// the disk whole.
[[nodiscard]] bool finish_writing_or_fail(Stage2State& s, core::WorkFile file);
// Fails the conversion for a scratch file that cannot be made or did not reach the disk.
void fail_create(Stage2State& s);
// Fails the conversion for a work file that cannot be created or did not reach the disk.
void fail_create(Stage2State& s, core::WorkFile file);

// The vertex pass: "ver.$$$" into the vertex lines of the SURF file; removes "ver.$$$".
void emit_vertices(Stage2State& s);

// The material loop: one material per line of "mat.$$$", each with one face pass; ends
// when every face is written, at the end of the file or at a failure; removes "mat.$$$"
// and, when every face was written, the face work files.
void decode_materials(Stage2State& s);

// The face pass of the current material: its faces to the SURF file, then the report lines.
// A routed pass when stage 1 routed the faces (stored_faces.cpp), else a face-file pass.
void emit_faces(Stage2State& s);

// A face-file pass: "face.$$$" read from its start, the faces of the current material
// written, the other lines carried over through "facd.$$$" back into "face.$$$".
void emit_faces_from_face_file(Stage2State& s);

// At the end of the material loop, when the face work files stay: "face.$$$" and
// "facd.$$$" as the passes that ran leave them, when the faces were routed.
void settle_stored_faces(Stage2State& s);

// The translucency section, the end line and the completion messages.
void finish_surf(Stage2State& s);

}  // namespace surf
