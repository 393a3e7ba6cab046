// platform: the parts of a path as each system spells them.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// How a system spells paths. POSIX: '/' parts them. Windows: '\' and '/' part them and a
// drive ends in ':'; names are Shift_JIS, whose two-byte characters may end in the byte of
// '\' (as the second byte of "ソ" does), so the bytes are read character by character.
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
