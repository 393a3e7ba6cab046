// platform: code page 932 conversions over MultiByteToWideChar and WideCharToMultiByte.
#include "platform/text_win32.h"

#include <windows.h>

#include "platform/utf16_names.h"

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

namespace {

std::string to_shift_jis(std::wstring_view text, DWORD flags) {
  std::string out;
  if (text.empty())
    return out;
  int length = static_cast<int>(text.size());
  int needed = WideCharToMultiByte(kShiftJisCodePage, flags, text.data(), length, nullptr, 0,
                                   nullptr, nullptr);
  if (needed <= 0)
    return out;
  out.resize(static_cast<std::size_t>(needed));
  if (WideCharToMultiByte(kShiftJisCodePage, flags, text.data(), length, out.data(), needed,
                          nullptr, nullptr) != needed)
    out.clear();
  return out;
}

}  // namespace

std::string shift_jis_from_utf16(std::wstring_view text) {
  return to_shift_jis(text, 0);
}

std::string shift_jis_for_display(std::wstring_view text) {
  return to_shift_jis(text, WC_NO_BEST_FIT_CHARS);
}

// wchar_t is the UTF-16 unit on Windows: the units are copied one by one.
bool utf16_from_name(std::string_view name, std::wstring& out) {
  std::u16string units;
  bool spelled = platform::utf16_from_name(name, units);
  out.assign(units.begin(), units.end());
  return spelled;
}

std::string name_from_utf16(std::wstring_view name) {
  return platform::name_from_utf16(std::u16string(name.begin(), name.end()));
}

}  // namespace platform::win32
