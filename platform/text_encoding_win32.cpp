// platform (Windows): Shift_JIS characters through the system's code page 932.
#include <windows.h>

#include "platform/text_encoding.h"
#include "platform/text_win32.h"

namespace platform {
namespace {

constexpr int kLongestShiftJis = 2;
constexpr char32_t kFirstBeyondBasicPlane = 0x10000;
constexpr char32_t kFirstSurrogate = 0xd800;
constexpr char32_t kLastSurrogate = 0xdfff;

}  // namespace

// Every character of code page 932 is one UTF-16 unit.
std::optional<char32_t> code_point_of_shift_jis(std::string_view character) {
  wchar_t wide[2];
  int length = MultiByteToWideChar(win32::kShiftJisCodePage, MB_ERR_INVALID_CHARS, character.data(),
                                   static_cast<int>(character.size()), wide, 2);
  if (length != 1)
    return std::nullopt;
  return static_cast<char32_t>(wide[0]);
}

std::string shift_jis_of_code_point(char32_t code_point) {
  if (code_point >= kFirstBeyondBasicPlane ||
      (code_point >= kFirstSurrogate && code_point <= kLastSurrogate))
    return "";
  wchar_t wide = static_cast<wchar_t>(code_point);
  char out[kLongestShiftJis];
  BOOL used_default = FALSE;
  int length = WideCharToMultiByte(win32::kShiftJisCodePage, WC_NO_BEST_FIT_CHARS, &wide, 1, out,
                                   kLongestShiftJis, nullptr, &used_default);
  if (length <= 0 || used_default)
    return "";
  return std::string(out, static_cast<std::size_t>(length));
}

}  // namespace platform
