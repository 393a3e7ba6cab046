// convert: the clean-up after a failed conversion.
#include "convert/clean_up.h"

namespace convert {
namespace {

using core::WorkFile;

void remove_translucency_file(core::Conversion& conversion) {
  if (conversion.work_files.created(WorkFile::kSc))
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

void remove_failed_conversion(core::Conversion& conversion, platform::OutputFile& surf) {
  remove_translucency_file(conversion);
  remove_failure_work_files(conversion);
  surf.discard();
  surf.remove_target();
}

}  // namespace convert
