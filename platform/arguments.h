// platform: the program's command-line arguments, spelled as the program's names are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Argument {
  // POSIX: the bytes as given. Windows: the argument as the system holds it (UTF-16), in
  // Shift_JIS (code page 932), the spelling of every name the program opens there.
  std::string text;
  // False when the argument holds a character that Shift_JIS lacks: `text` then has a "?"
  // in its place and names no file the user meant.
  bool representable = true;
};

// The arguments after the program's own name. On Windows they are read from the command
// line the system keeps, not from argv, which the C runtime has already converted to the
// system's code page, losing what that lacks.
std::vector<Argument> program_arguments(int argc, char** argv);

#ifdef _WIN32
// One argument as the system holds it, spelled in Shift_JIS.
Argument argument_from_utf16(std::wstring_view wide);
#endif

}  // namespace platform
