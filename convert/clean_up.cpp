// convert: the clean-up after a failed conversion.
#include "convert/clean_up.h"

#include "platform/text_file.h"

namespace convert {
namespace {

using core::WorkFile;

void remove_translucency_file(core::Conversion& conversion) {
  if (conversion.translucency_file_flag)
    conversion.work_files.remove(WorkFile::kSc);  // its pairs are not wanted
}

void remove_failure_work_files(core::Conversion& conversion) {
  core::WorkFiles& files = conversion.work_files;
  switch (conversion.error_number) {
    case core::kErrorUnreadable:
      files.remove(WorkFile::kVer);
      files.remove(WorkFile::kVern);
      files.remove(WorkFile::kFace);
      files.remove(WorkFile::kMat);
      break;
    case core::kErrorBadMaterialValue:
      files.remove(WorkFile::kVer);
      files.remove(WorkFile::kVern);
      files.remove(WorkFile::kFace);
      break;
    default:
      // A work file could not be created or read back: nothing of the conversion stays.
      files.remove_created();
      break;
  }
}

}  // namespace

void remove_failed_conversion(core::Conversion& conversion, std::string_view surf_name) {
  remove_translucency_file(conversion);
  remove_failure_work_files(conversion);
  // A device or FIFO written as the SURF file (such as /dev/null) stays: removing its name
  // would take it from everyone.
  if (!platform::names_special_file(surf_name))
    platform::remove_file(surf_name);
}

}  // namespace convert
