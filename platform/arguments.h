// platform: the program's command-line arguments, and the names it is given, spelled as the
// file layer takes names: on POSIX the bytes as they are; on Windows the program's spelling
// (utf16_names.h) of the UTF-16 that the system holds, so that every name it allows works.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Argument {
  std::string text;
};

// The arguments after the program's own name. On Windows they are read from the command
// line the system keeps, not from argv, which the C runtime has already converted to the
// system's code page, losing what that lacks.
std::vector<Argument> program_arguments(int argc, char** argv);

// The file name that the program's own text `text` (Shift_JIS, as the dialogue reads what the
// user types) stands for: the bytes as they are on POSIX, where names are bytes; on Windows the
// spelling of the characters they encode. Bytes that encode no text there give a name that
// names no file (it holds a NUL byte, which no file call takes).
std::string file_name_from_text(std::string_view text);

#ifdef _WIN32
// One argument as the system holds it, in the program's spelling.
Argument argument_from_utf16(std::wstring_view wide);
#endif

}  // namespace platform
