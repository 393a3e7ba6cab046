// surf: the finishing step of stage 2, the translucency section and the end line of the
// SURF file.
#include "surf/messages.h"
#include "surf/stage2_state.h"
#include "text/primitives.h"

namespace surf {
namespace {

constexpr int kLimitTranslucencyCopy = 255;
static_assert(text::is_chunk_limit(kLimitTranslucencyCopy));

// The pairs gathered in "sc.$$$", between two empty lines above and one below.
void append_translucency_section(Stage2State& s) {
  if (!finish_writing_or_fail(s, core::WorkFile::kSc))
    return;
  platform::TextFile* sc = read_back_or_fail(s, core::WorkFile::kSc);
  if (sc == nullptr)
    return;
  platform::write_text(s.surf_file, "\n");
  text::ChunkBuffer chunk;
  while (text::read_chunk(chunk, kLimitTranslucencyCopy, sc))
    platform::write_text(s.surf_file, chunk.view());
  s.conversion->work_files.remove(core::WorkFile::kSc);
  platform::write_text(s.surf_file, "\n\n");
}

}  // namespace

void finish_surf(Stage2State& s) {
  if (s.translucency_file_flag) {
    append_translucency_section(s);
    if (failed(s))
      return;
  }
  platform::write_text(s.surf_file, "E");
  if (!platform::flush_text_file(s.surf_file)) {
    // Not a conversion: the front end reports the SURF file and the clean-up removes it.
    fail(*s.conversion, core::Failure::kSurfNotWhole);
    return;
  }
  s.conversion->console.print(kStage2Completed);
  s.conversion->console.print(kConversionCompleted);
}

}  // namespace surf
