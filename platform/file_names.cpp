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

}  // namespace platform
