// Test support: the converter run in-process in the current directory, as a whole through
// the one conversion entry point, or stage 1 alone. Free of GoogleTest, so that the fuzz
// targets share it.
#pragma once

#include <algorithm>
#include <utility>

#include "convert/convert.h"
#include "convert/test_switches.h"
#include "core/conversion.h"
#include "platform/file_source.h"
#include "platform/text_file.h"
#include "scan/scanner.h"

namespace conversion_runs {

// Converts `mqo_name` into `surf_name` as a front end does, replacing whatever stands under
// that name, with the test switches.
inline convert::Result convert_here(const char* mqo_name, const char* surf_name,
                                    const convert::Options& options = {},
                                    const convert::TestSwitches& switches = {}) {
  convert::Model model = convert::model_from_file(
      platform::open_owned_text_file(mqo_name, platform::TextMode::kRead), mqo_name);
  return convert::convert_with_switches(
      std::move(model), {.name = surf_name, .replacing = platform::Replacing::kAnything}, options,
      switches);
}

// Stage 1 alone on `mqo_name`, its SURF header line written to `surf_name`: the conversion
// record and the result it leaves. The work files stay on disk as stage 1 wrote them (into the work
// files alone, so that "ver.$$$" and "face.$$$" hold the model's parts); their handles are closed,
// so that they can be read by name. The model is read `read_window` bytes at a time (at most
// its usual block), the work files through a window of `read_window` bytes. Its lines go to the
// console, or nowhere with kSilent.
struct Stage1Run {
  core::Conversion conversion;
  scan::Stage1Result stage1;
};

inline Stage1Run run_stage1_here(
    const char* mqo_name, const char* surf_name,
    std::size_t read_window = platform::kTextFileBufferSize,
    scan::Stage1Output output = scan::Stage1Output::kWorkFiles,
    core::ConsoleSink::Mode console = core::ConsoleSink::Mode::kConsole) {
  Stage1Run run;
  core::Conversion& conversion = run.conversion;
  conversion.console = core::ConsoleSink(console);
  conversion.model_name = mqo_name;
  conversion.work_files.set_read_window(read_window);
  platform::OwnedTextFile surf =
      platform::open_owned_text_file(surf_name, platform::TextMode::kWrite);
  platform::FileSource mqo(platform::open_owned_text_file(mqo_name, platform::TextMode::kRead));
  run.stage1 = scan::run_stage1(mqo, surf.get(), conversion,
                                {.output = output,
                                 .surf_placed_later = true,
                                 .block_size = std::min(read_window, scan::kModelBlockSize)});
  surf.discard();
  conversion.work_files.close_all();
  return run;
}

}  // namespace conversion_runs
