// surf: stage 2, the SURF generation: its opening, the order of its passes, and its use of
// the conversion's work files.
#include "surf/stage2.h"

#include <utility>

#include "surf/messages.h"
#include "surf/stage2_state.h"

namespace surf {
namespace {

core::FailurePlace place_of(const Stage2State& s, core::WorkFile file) {
  return s.conversion->work_files.failure_place(file);
}

void run_passes(Stage2State& s) {
  emit_vertices(s);
  if (failed(s))
    return;
  decode_materials(s);
  if (failed(s))
    return;
  finish_surf(s);
}

}  // namespace

platform::TextFile* read_back_or_fail(Stage2State& s, core::WorkFile file) {
  platform::TextFile* held = s.conversion->work_files.read_back(file);
  if (held == nullptr)
    fail(*s.conversion, core::Failure::kCannotOpenWork, place_of(s, file));
  return held;
}

platform::TextFile* create_or_fail(Stage2State& s, core::WorkFile file) {
  platform::TextFile* created = s.conversion->work_files.create(file);
  if (created == nullptr)
    fail_create(s, file);
  return created;
}

platform::TextFile* write_anew_or_fail(Stage2State& s, core::WorkFile file) {
  platform::TextFile* emptied = s.conversion->work_files.write_anew(file);
  if (emptied == nullptr)
    fail_create(s, file);
  return emptied;
}

bool finish_writing_or_fail(Stage2State& s, core::WorkFile file) {
  if (s.conversion->work_files.finish_writing(file))
    return true;
  fail_create(s, file);
  return false;
}

void fail_create(Stage2State& s) {
  core::FailurePlace place;
  place.what = kScratchFileFailed;
  fail(*s.conversion, core::Failure::kCannotCreateWork, place);
}

void fail_create(Stage2State& s, core::WorkFile file) {
  fail(*s.conversion, core::Failure::kCannotCreateWork, place_of(s, file));
}

Stage2Result run_stage2(platform::TextFile* surf_file, core::Conversion& conversion,
                        core::Handover handover, core::FaceTextSource* face_text) {
  Stage2State s;
  s.surf_file = surf_file;
  s.conversion = &conversion;
  s.handover = std::move(handover);
  s.vertices_written = s.handover.vertices_written;
  s.face_text = face_text;
  conversion.console.print(kStage2Start);
  run_passes(s);
  return {.vertices_written = s.vertices_written, .faces_written = s.faces_written};
}

}  // namespace surf
