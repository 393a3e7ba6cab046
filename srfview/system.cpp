// srfview: the parts of the system layer that are the same on every system.
#include "srfview/system.h"

namespace srfview::system {

namespace {

constexpr std::string_view kNameCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kTemporaryPrefix = ".srfview-";
constexpr std::string_view kTemporarySuffix = ".tmp";

// The directory part of `path` with its final separator ("" for a bare name).
std::string directory_of(const std::string& path) {
  std::size_t end = path.find_last_of(kNameSeparators);
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

}  // namespace

std::string temporary_name(const std::string& path) {
  std::uint8_t random[kTemporaryRandomCharacters];
  random_bytes(random, sizeof random);
  std::string name = directory_of(path);
  name += kTemporaryPrefix;
  for (std::uint8_t byte : random)
    name += kNameCharacters[byte % kNameCharacters.size()];
  name += kTemporarySuffix;
  return name;
}

std::string not_a_regular_file(Existing existing) {
  switch (existing) {
    case Existing::kDirectory:
      return "is a directory";
    case Existing::kLink:
      return "is a link (give the name of a regular file)";
    default:
      return "is not a regular file";
  }
}

}  // namespace srfview::system
