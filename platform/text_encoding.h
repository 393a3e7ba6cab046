// platform: single characters of Shift_JIS (code page 932) and the Unicode code points they
// stand for, as the system's own tables give them (iconv's CP932, Windows' code page 932).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The code point of one Shift_JIS character: one byte, or a lead byte and its second byte.
// Nothing when the bytes are no character of code page 932.
std::optional<char32_t> code_point_of_shift_jis(std::string_view character);

// The Shift_JIS bytes of a code point; "" when code page 932 has no such character (nothing
// that merely looks like it stands in its place).
std::string shift_jis_of_code_point(char32_t code_point);

}  // namespace platform
