// platform: conversions between the program's Shift_JIS bytes (code page 932) and the
// UTF-16 text of the Windows wide-character calls.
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

// UTF-16 text as Shift_JIS bytes; a character code page 932 lacks becomes "?".
std::string shift_jis_from_utf16(std::wstring_view text);

}  // namespace platform::win32
