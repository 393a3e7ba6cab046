// Test support: the converter run in-process in the current directory, as a whole through
// the one conversion entry point, or stage 1 alone. Free of GoogleTest, so that the fuzz
// targets share it.
#pragma once

#include <utility>

#include "convert/convert.h"
#include "core/conversion.h"
#include "platform/text_file.h"
#include "scan/scanner.h"

namespace conversion_runs {

// Converts `mqo_name` into `surf_name` as a front end does, replacing whatever stands under
// that name.
inline convert::Result convert_here(const char* mqo_name, const char* surf_name,
                                    const convert::Options& options = {}) {
  convert::Model model{platform::open_owned_text_file(mqo_name, platform::TextMode::kRead),
                       mqo_name};
  return convert::convert(
      std::move(model), {.name = surf_name, .replacing = platform::Replacing::kAnything}, options);
}

// Stage 1 alone on `mqo_name`, its SURF header line written to `surf_name`: the conversion
// record it leaves. The work files stay on disk as stage 1 wrote them; their handles are
// closed, so that they can be read by name.
inline core::Conversion run_stage1_here(const char* mqo_name, const char* surf_name,
                                        scan::Reading reading = scan::Reading::kBlocks) {
  core::Conversion conversion;
  conversion.model_name = mqo_name;
  platform::OwnedTextFile surf =
      platform::open_owned_text_file(surf_name, platform::TextMode::kWrite);
  scan::run_stage1(platform::open_owned_text_file(mqo_name, platform::TextMode::kRead), surf.get(),
                   conversion, reading);
  surf.discard();
  conversion.work_files.close_all();
  return conversion;
}

}  // namespace conversion_runs
