// cli: the SURF file's name beside the model.
#include "cli/surf_name.h"

namespace cli {

// A '.' is never a byte of a multibyte character (of UTF-8, in which Windows names are spelled,
// nor of Shift_JIS), so the last one of the file name is found byte by byte.
std::string default_surf_name(std::string_view model, platform::PathSyntax syntax) {
  std::size_t name_start = platform::file_name_start(model, syntax);
  std::size_t dot = model.rfind('.');
  std::string_view stem = model;
  if (dot != std::string_view::npos && dot > name_start)
    stem = model.substr(0, dot);
  return std::string(stem) + std::string(kSurfExtension);
}

std::string_view work_directory_of(std::string_view surf, platform::PathSyntax syntax) {
  return surf.substr(0, platform::file_name_start(surf, syntax));
}

}  // namespace cli
