// platform: the parts of a path as each system spells them.
#pragma once

#include <cstddef>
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

}  // namespace platform
