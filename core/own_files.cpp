// core: the names of a conversion's own files, and the names that denote them.
#include "core/own_files.h"

#include <string>

#include "platform/conversion_guard.h"
#include "platform/output_file.h"

namespace core {
namespace {

constexpr std::string_view kDirectoryItself = ".";

// The directory a path prefix names, as a name that can be looked at.
std::string directory_itself(std::string_view prefix) {
  return std::string(prefix) + std::string(kDirectoryItself);
}

// True when the two path prefixes name one directory.
bool same_directory(std::string_view a, std::string_view b) {
  if (a == b)
    return true;
  std::optional<platform::FileIdentity> first = platform::identify_name(directory_itself(a));
  std::optional<platform::FileIdentity> second = platform::identify_name(directory_itself(b));
  return first && second && *first == *second;
}

}  // namespace

std::array<std::string_view, kOwnFileCount> own_file_names() {
  std::array<std::string_view, kOwnFileCount> names{};
  for (std::size_t i = 0; i < kWorkFileCount; ++i)
    names[i] = work_file_name(static_cast<WorkFile>(i));
  names[kWorkFileCount] = platform::kDirectoryLockName;
  return names;
}

namespace {

// own_file_named of the name alone, not of the place a link under it leads to.
std::optional<std::string_view> own_file_of_name(std::string_view name,
                                                 std::string_view directory) {
  std::optional<platform::FileIdentity> named = platform::identify_name(name);
  std::size_t file_name_start = platform::file_name_start(name);
  std::string_view file_name = name.substr(file_name_start);
  std::string_view name_directory = name.substr(0, file_name_start);
  for (std::string_view own : own_file_names()) {
    std::optional<platform::FileIdentity> own_file =
        platform::identify_name(std::string(directory) + std::string(own));
    if (named && own_file) {
      if (*named == *own_file)
        return own;
    } else if (platform::file_name_as_compared(file_name) == platform::file_name_as_compared(own) &&
               same_directory(name_directory, directory)) {
      return own;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> own_file_named(std::string_view name, std::string_view directory) {
  std::optional<std::string_view> own = own_file_of_name(name, directory);
  if (own)
    return own;
  // A link that leads to nothing yet: the file would be made where it points.
  std::optional<std::string> place = platform::place_of_name(name);
  if (place && *place != name)
    return own_file_of_name(*place, directory);
  return std::nullopt;
}

}  // namespace core
