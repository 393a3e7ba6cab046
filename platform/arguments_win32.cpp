// platform (Windows): the command-line arguments, from the UTF-16 command line, and the names
// typed in Shift_JIS, each in the program's spelling of a name.
#include <windows.h>
// shellapi.h needs the types of windows.h before it.
#include <shellapi.h>

#include <string_view>

#include "platform/arguments.h"
#include "platform/text_win32.h"

namespace platform {

Argument argument_from_utf16(std::wstring_view wide) {
  return {win32::name_from_utf16(wide)};
}

std::vector<Argument> program_arguments(int, char**) {
  std::vector<Argument> arguments;
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr)
    return arguments;
  for (int i = 1; i < count; ++i)
    arguments.push_back(argument_from_utf16(words[i]));
  LocalFree(words);
  return arguments;
}

std::string file_name_from_text(std::string_view text) {
  std::wstring wide;
  if (!win32::utf16_from_shift_jis(text, wide))
    return std::string(1, '\0');
  return win32::name_from_utf16(wide);
}

}  // namespace platform
