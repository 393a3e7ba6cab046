// platform: conversions between the program's Shift_JIS text (code page 932), its spelling of
// file names (utf16_names.h) and the UTF-16 of the Windows wide-character calls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::win32 {

inline constexpr unsigned kShiftJisCodePage = 932;

// Shift_JIS bytes as UTF-16; false when they are no valid code page 932 text.
bool utf16_from_shift_jis(std::string_view bytes, std::wstring& out);

// Shift_JIS bytes as UTF-16 for display: invalid bytes become replacement characters.
std::wstring utf16_for_display(std::string_view bytes);

// UTF-16 text as Shift_JIS bytes; a character code page 932 lacks becomes "?", or a
// character like it (the system's best fit, e for é).
std::string shift_jis_from_utf16(std::wstring_view text);

// UTF-16 text as Shift_JIS bytes for display: every character code page 932 lacks becomes "?",
// never another character that would name another file.
std::string shift_jis_for_display(std::wstring_view text);

// A file name in the program's spelling as the wide-character calls take it; false when the
// bytes spell no name.
bool utf16_from_name(std::string_view name, std::wstring& out);

// A name the system gives as UTF-16, in the program's spelling.
std::string name_from_utf16(std::wstring_view name);

}  // namespace platform::win32
