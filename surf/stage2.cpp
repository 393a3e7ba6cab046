// surf: stage 2, the SURF generation: its opening and the order of its passes.
#include "surf/stage2.h"

#include "platform/console.h"
#include "surf/messages.h"
#include "surf/stage2_state.h"

namespace surf {

bool failed(const Stage2State& s) {
  return s.conversion->error_number != scan::kErrorNone;
}

platform::TextFile* reopen_or_fail(Stage2State& s, scan::WorkFile file) {
  platform::TextFile* opened = scan::reopen_work_file(file);
  if (opened == nullptr)
    fail(*s.conversion, scan::Failure::kCannotOpenWork);
  return opened;
}

void run_stage2(platform::TextFile* surf_file, scan::Conversion& conversion) {
  Stage2State s;
  s.surf_file = surf_file;
  s.conversion = &conversion;
  conversion.translucency_file_flag = false;
  conversion.translucency_file = nullptr;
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
