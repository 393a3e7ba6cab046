// surf: stage 2, the SURF generation: its opening and the order of its passes.
#include "surf/stage2.h"

#include "platform/console.h"
#include "surf/stage2_state.h"

namespace surf {

void fail_create(Stage2State& s) {
  platform::console_print(kCannotCreateWorkFile);
  s.conversion->error_number = scan::kErrorCannotCreateWork;
}

void fail_open(Stage2State& s) {
  platform::console_print(kCannotOpenWorkFile);
  s.conversion->error_number = scan::kErrorCannotOpenWork;
}

bool failed(const Stage2State& s) {
  return s.conversion->error_number != scan::kErrorNone;
}

void run_stage2(platform::TextFile* surf_file, scan::Conversion& conversion, FaceWay face_way) {
  Stage2State s;
  s.face_way = face_way;
  s.surf_file = surf_file;
  s.conversion = &conversion;
  conversion.translucency_file_flag = false;
  conversion.translucency_file = platform::OwnedTextFile{};
  platform::console_print("\n\n\nStarting conversion stage 2/2");

  emit_vertices(s);
  if (failed(s))
    return;
  decode_materials(s);
  if (failed(s))
    return;
  finish_surf(s);
}

}  // namespace surf
