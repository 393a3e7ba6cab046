// scan: the end of stage 1: what it found, the failures of a document that lacks a part, and
// what it hands stage 2.
#include "core/messages.h"
#include "scan/messages.h"
#include "scan/stage1_state.h"

namespace scan {

using core::Conversion;
using core::Failure;
using core::kErrorCannotCreateWork;
using core::kErrorNone;
using core::WorkFile;

// Printed for a count of 2 or more, or of exactly 1; nothing for less.
void print_count(const Scanner& s, std::int32_t count, const char* plural, const char* singular) {
  if (count >= 2) {
    s.console.print(plural, static_cast<int>(count));
  } else if (count == 1) {
    s.console.print(singular);
  }
}

// A document without a material chunk: "mat.$$$" holds the catch-all material only.
void write_single_catch_all(Scanner& s) {
  platform::TextFile* mat = s.conversion.work_files.create(WorkFile::kMat);
  if (mat == nullptr) {
    fail_to_create(s, WorkFile::kMat);
    return;
  }
  s.console.print(kNoMaterial);
  platform::write_text(mat, "\"mat1\" col(0.000 0.000 1.000 1.000) emi(0.000)\n");
  if (!s.conversion.work_files.finish_writing(WorkFile::kMat))
    fail_to_create(s, WorkFile::kMat);
}

// What stage 1 found, and the failures of a document that lacks a part. The messages and
// errors for missing parts need the header; after a work file could not be created they
// would only hide that failure, so they are left out then.
void print_summary(Scanner& s) {
  Conversion& c = s.conversion;
  const core::ConsoleSink& console = s.console;
  auto parts_known = [&] { return s.header_flag && c.error_number != kErrorCannotCreateWork; };
  print_count(s, s.material_count, kMaterialsFound, kMaterialFound);
  if (s.material_count == 0 && parts_known())
    write_single_catch_all(s);
  print_count(s, s.object_count, kObjectsFound, kObjectFound);
  if (s.object_count == 0 && parts_known())
    fail(c, Failure::kNoObject, place_of_model(s));
  print_count(s, s.total_face_count, kFacesFound, kFaceFound);
  if (s.total_face_count == 0 && parts_known())
    console.print(kNoFaces);
  print_count(s, s.total_vertex_count, kVertexesFound, kVertexFound);
  if (s.total_vertex_count == 0 && parts_known())
    fail(c, Failure::kNoVertex, place_of_model(s));
  if (!s.end_flag && parts_known())
    fail(c, Failure::kUnreadable, place_of_model(s, kNoEndLine));
  console.print(kLinesConverted, static_cast<int>(s.line_count));
  if (c.error_number == kErrorNone)
    console.print(kStage1Completed);
}

// Where stage 1 left the vertex lines and the faces for stage 2: the vertex lines it wrote
// into the SURF file, the faces it routed.
core::Handover hand_over(Scanner& s) {
  core::Handover handover;
  handover.vertices_in_surf = s.outputs.vertex_lines == VertexLinesTo::kSurf;
  if (handover.vertices_in_surf)
    handover.vertices_written = s.vertex_lines.finish();
  handover.routed_faces = s.faces.finish();
  handover.face_text_written = !s.outputs.faces_routed;
  return handover;
}

// The counts stage 2 works with.
void hand_over_counts(const Scanner& s, core::Handover& handover) {
  handover.material_count = s.material_count;
  handover.total_face_count = s.total_face_count;
  handover.material_header_line = s.material_header_line;
}

}  // namespace scan
