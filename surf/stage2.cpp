// surf: stage 2, the SURF generation: its opening and the order of its passes.
#include "surf/stage2.h"

#include "platform/console.h"
#include "surf/messages.h"
#include "surf/stage2_state.h"

namespace surf {

bool failed(const Stage2State& s) {
  return s.conversion->error_number != scan::kErrorNone;
}

platform::OwnedTextFile reopen_or_fail(Stage2State& s, scan::WorkFile file) {
  platform::OwnedTextFile opened = scan::reopen_owned_work_file(file);
  if (!opened)
    fail(*s.conversion, scan::Failure::kCannotOpenWork);
  return opened;
}

platform::OwnedTextFile create_or_fail(Stage2State& s, scan::WorkFile file) {
  platform::OwnedTextFile created = scan::create_owned_work_file(file, s.conversion->work_files);
  if (!created)
    fail_create(s);
  return created;
}

void fail_create(Stage2State& s) {
  fail(*s.conversion, scan::Failure::kCannotCreateWork);
}

void run_stage2(platform::TextFile* surf_file, scan::Conversion& conversion, FaceWay face_way) {
  Stage2State s;
  s.face_way = face_way;
  s.surf_file = surf_file;
  s.conversion = &conversion;
  conversion.translucency_file_flag = false;
  conversion.translucency_file = platform::OwnedTextFile{};
  platform::console_print(kStage2Start);

  emit_vertices(s);
  if (failed(s))
    return;
  decode_materials(s);
  if (failed(s))
    return;
  finish_surf(s);
}

}  // namespace surf
