// platform: the parts of a path.
#include "platform/file_names.h"

namespace platform {

// No byte of a multibyte UTF-8 character is that of a separator, so the last one is found
// byte by byte.
std::size_t file_name_start(std::string_view path, PathSyntax syntax) {
  std::string_view separators = syntax == PathSyntax::kWindows ? "\\/:" : "/";
  std::size_t last = path.find_last_of(separators);
  return last == std::string_view::npos ? 0 : last + 1;
}

std::string file_name_as_compared(std::string_view file_name, PathSyntax syntax) {
  if (syntax == PathSyntax::kPosix)
    return std::string(file_name);
  std::size_t end = file_name.find_last_not_of(". ");
  std::string compared(file_name.substr(0, end == std::string_view::npos ? 0 : end + 1));
  for (char& c : compared) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return compared;
}

}  // namespace platform
