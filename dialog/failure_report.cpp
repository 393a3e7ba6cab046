// dialog: the failure report and the clean-up after a failed conversion.
#include "dialog/failure_report.h"

#include "dialog/messages.h"
#include "platform/console.h"

namespace dialog {
namespace {

using scan::WorkFile;

void remove_translucency_file(scan::Conversion& conversion) {
  if (!conversion.translucency_file_flag)
    return;
  static_cast<void>(scan::close_translucency_file(conversion));  // its pairs are not wanted
  scan::remove_work_file(WorkFile::kSc);
}

const char* error_line(int error_number) {
  switch (error_number) {
    case scan::kErrorUnreadable:
      return kErrorLine1;
    case scan::kErrorCannotCreateWork:
      return kErrorLine2;
    case scan::kErrorCannotOpenWork:
      return kErrorLine3;
    default:
      return kErrorLine4;
  }
}

void remove_failure_work_files(const scan::Conversion& conversion) {
  switch (conversion.error_number) {
    case scan::kErrorUnreadable:
      scan::remove_work_file(WorkFile::kVer);
      scan::remove_work_file(WorkFile::kVern);
      scan::remove_work_file(WorkFile::kFace);
      scan::remove_work_file(WorkFile::kMat);
      break;
    case scan::kErrorBadMaterialValue:
      scan::remove_work_file(WorkFile::kVer);
      scan::remove_work_file(WorkFile::kVern);
      scan::remove_work_file(WorkFile::kFace);
      break;
    default:
      // A work file could not be created or opened: nothing of the conversion stays.
      scan::remove_created_work_files(conversion.work_files);
      break;
  }
}

}  // namespace

void report_failure(scan::Conversion& conversion, std::string_view surf_name) {
  remove_translucency_file(conversion);
  platform::console_print(kErrorHeader, conversion.error_number);
  platform::console_print(error_line(conversion.error_number));
  remove_failure_work_files(conversion);
  platform::remove_file(surf_name);
  platform::console_print(kSurfRemoved);
  platform::console_print(kSurfRemovedJapanese);
}

}  // namespace dialog
