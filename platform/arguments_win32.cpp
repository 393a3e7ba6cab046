// platform (Windows): the command-line arguments, from the UTF-16 command line to Shift_JIS.
#include <windows.h>
// shellapi.h needs the types of windows.h before it.
#include <shellapi.h>

#include <string_view>

#include "platform/arguments.h"
#include "platform/text_win32.h"

namespace platform {

// Not representable when the conversion put its default character in or does not give the
// argument back (a "best fit" such as e for é).
Argument argument_from_utf16(std::wstring_view wide) {
  Argument argument;
  argument.text = win32::shift_jis_from_utf16(wide);
  std::wstring back;
  argument.representable = win32::utf16_from_shift_jis(argument.text, back) && back == wide &&
                           (wide.empty() || !argument.text.empty());
  return argument;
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

}  // namespace platform
