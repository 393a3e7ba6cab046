// platform: the parts of a path as each system spells them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// How a system spells paths. POSIX: '/' parts them. Windows: '\' and '/' part them and a
// drive ends in ':'; names are in the program's spelling of UTF-16 (utf16_names.h).
enum class PathSyntax { kPosix, kWindows };

#ifdef _WIN32
inline constexpr PathSyntax kSystemPathSyntax = PathSyntax::kWindows;
#else
inline constexpr PathSyntax kSystemPathSyntax = PathSyntax::kPosix;
#endif

// Where the last part of `path`, the file's own name, begins: after the last separator
// (or drive), 0 when there is none.
std::size_t file_name_start(std::string_view path, PathSyntax syntax = kSystemPathSyntax);

// A file name (no directory in it) as the system compares names in one directory: on POSIX
// as it stands; on Windows with ASCII letters in lower case and without the dots and blanks at
// its end, which the system drops.
std::string file_name_as_compared(std::string_view file_name,
                                  PathSyntax syntax = kSystemPathSyntax);

}  // namespace platform
