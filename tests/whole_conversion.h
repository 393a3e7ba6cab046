// Test support: one whole conversion in the current directory, in the order of steps the
// dialogue runs: stage 1, stage 2 with the chosen way of face passes, the failure report.
#pragma once

#include "dialog/failure_report.h"
#include "platform/text_file.h"
#include "scan/conversion.h"
#include "surf/stage2.h"

namespace whole_conversion {

// Converts `mqo_name` into `surf_name`; returns the error number. -1 when the two files
// cannot be opened.
inline int convert_here(const char* mqo_name, const char* surf_name, surf::FaceWay way) {
  platform::TextFile* mqo = platform::open_text_file(mqo_name, platform::TextMode::kRead);
  platform::TextFile* surf_file = platform::open_text_file(surf_name, platform::TextMode::kWrite);
  if (mqo == nullptr || surf_file == nullptr) {
    platform::close_text_file(mqo);
    platform::close_text_file(surf_file);
    return -1;
  }
  scan::Conversion conversion;
  scan::run_stage1(platform::OwnedTextFile(mqo), surf_file, conversion);
  if (conversion.error_number == scan::kErrorNone)
    surf::run_stage2(surf_file, conversion, way);
  platform::close_text_file(surf_file);
  if (conversion.error_number > scan::kErrorNone)
    dialog::report_failure(conversion, surf_name);
  return conversion.error_number;
}

}  // namespace whole_conversion
