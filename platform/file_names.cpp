// platform: the parts of a path.
#include "platform/file_names.h"

namespace platform {
namespace {

// The two ranges of bytes that begin a two-byte Shift_JIS character.
constexpr unsigned char kLeadBytesFrom = 0x81;
constexpr unsigned char kLeadBytesTo = 0x9f;
constexpr unsigned char kUpperLeadBytesFrom = 0xe0;
constexpr unsigned char kUpperLeadBytesTo = 0xfc;

bool is_lead_byte(char c) {
  auto byte = static_cast<unsigned char>(c);
  return (byte >= kLeadBytesFrom && byte <= kLeadBytesTo) ||
         (byte >= kUpperLeadBytesFrom && byte <= kUpperLeadBytesTo);
}

std::size_t windows_file_name_start(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (is_lead_byte(c)) {
      ++i;  // its second byte is part of the character, whatever it is
      continue;
    }
    if (c == '\\' || c == '/' || c == ':')
      start = i + 1;
  }
  return start;
}

}  // namespace

std::size_t file_name_start(std::string_view path, PathSyntax syntax) {
  if (syntax == PathSyntax::kWindows)
    return windows_file_name_start(path);
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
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
