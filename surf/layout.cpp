// surf: the finishing step of stage 2, the translucency section and the end line of the
// SURF file.
#include "platform/console.h"
#include "surf/messages.h"
#include "surf/stage2_state.h"
#include "text/primitives.h"

namespace surf {
namespace {

constexpr int kLimitTranslucencyCopy = 255;
static_assert(text::is_chunk_limit(kLimitTranslucencyCopy));

// The pairs gathered in "sc.$$$", between two empty lines above and one below.
void append_translucency_section(Stage2State& s) {
  scan::Conversion& c = *s.conversion;
  if (!scan::close_translucency_file(c)) {
    fail_create(s);
    return;
  }
  platform::OwnedTextFile sc = reopen_or_fail(s, scan::WorkFile::kSc);
  if (!sc)
    return;
  platform::write_text(s.surf_file, "\n");
  text::ChunkBuffer chunk;
  while (text::read_chunk(chunk, kLimitTranslucencyCopy, sc.get()))
    platform::write_text(s.surf_file, chunk.view());
  sc.discard();
  scan::remove_work_file(scan::WorkFile::kSc);
  platform::write_text(s.surf_file, "\n\n");
}

}  // namespace

void finish_surf(Stage2State& s) {
  if (s.conversion->translucency_file_flag) {
    append_translucency_section(s);
    if (failed(s))
      return;
  }
  platform::write_text(s.surf_file, "E");
  if (!platform::flush_text_file(s.surf_file)) {
    // Not a conversion: the dialogue reports the SURF file and the failure removes it.
    fail(*s.conversion, scan::Failure::kSurfNotWhole);
    return;
  }
  platform::console_print(kStage2Completed);
  platform::console_print(kConversionCompleted);
}

}  // namespace surf
