// platform: code page 932 conversions over MultiByteToWideChar and WideCharToMultiByte.
#include "platform/text_win32.h"

#include <windows.h>

namespace platform::win32 {
namespace {

std::wstring to_utf16(std::string_view bytes, DWORD flags, bool& ok) {
  std::wstring out;
  ok = true;
  if (bytes.empty())
    return out;
  int length = static_cast<int>(bytes.size());
  int needed = MultiByteToWideChar(kShiftJisCodePage, flags, bytes.data(), length, nullptr, 0);
  if (needed <= 0) {
    ok = false;
    return out;
  }
  out.resize(static_cast<std::size_t>(needed));
  if (MultiByteToWideChar(kShiftJisCodePage, flags, bytes.data(), length, out.data(), needed) !=
      needed) {
    ok = false;
    out.clear();
  }
  return out;
}

}  // namespace

bool utf16_from_shift_jis(std::string_view bytes, std::wstring& out) {
  bool ok = false;
  out = to_utf16(bytes, MB_ERR_INVALID_CHARS, ok);
  return ok;
}

std::wstring utf16_for_display(std::string_view bytes) {
  bool ok = false;
  return to_utf16(bytes, 0, ok);
}

std::string shift_jis_from_utf16(std::wstring_view text) {
  std::string out;
  if (text.empty())
    return out;
  int length = static_cast<int>(text.size());
  int needed =
      WideCharToMultiByte(kShiftJisCodePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0)
    return out;
  out.resize(static_cast<std::size_t>(needed));
  if (WideCharToMultiByte(kShiftJisCodePage, 0, text.data(), length, out.data(), needed, nullptr,
                          nullptr) != needed)
    out.clear();
  return out;
}

}  // namespace platform::win32
