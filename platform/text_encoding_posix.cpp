// platform (POSIX): Shift_JIS characters through iconv's CP932 tables.
#include <iconv.h>

#include <cstddef>
#include <cstdint>

#include "platform/text_encoding.h"

namespace platform {
namespace {

constexpr const char* kShiftJisCharset = "CP932";
constexpr const char* kCodePointCharset = "UTF-32LE";
constexpr std::size_t kCodePointBytes = 4;
constexpr std::size_t kLongestShiftJis = 2;
constexpr int kBitsPerByte = 8;
constexpr std::uint32_t kByteMask = 0xff;

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Converts `in` whole with `cd` into at most `capacity` bytes of `out`; the bytes written, or
// nothing when the converter lacks a character or is not open.
std::optional<std::size_t> convert(iconv_t cd, std::string_view in, char* out,
                                   std::size_t capacity) {
  if (cd == kNoConverter)
    return std::nullopt;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  char* from = const_cast<char*>(in.data());
  std::size_t from_left = in.size();
  char* to = out;
  std::size_t to_left = capacity;
  if (iconv(cd, &from, &from_left, &to, &to_left) == static_cast<std::size_t>(-1) || from_left != 0)
    return std::nullopt;
  return capacity - to_left;
}

}  // namespace

// The converters are opened once and kept: one per direction for the whole process.
std::optional<char32_t> code_point_of_shift_jis(std::string_view character) {
  static iconv_t cd = iconv_open(kCodePointCharset, kShiftJisCharset);
  unsigned char out[kCodePointBytes * 2];
  std::optional<std::size_t> written =
      convert(cd, character, reinterpret_cast<char*>(out), sizeof out);
  if (!written || *written != kCodePointBytes)
    return std::nullopt;
  std::uint32_t code_point = 0;
  for (std::size_t i = kCodePointBytes; i-- > 0;)
    code_point = (code_point << kBitsPerByte) | out[i];
  return static_cast<char32_t>(code_point);
}

std::string shift_jis_of_code_point(char32_t code_point) {
  static iconv_t cd = iconv_open(kShiftJisCharset, kCodePointCharset);
  char in[kCodePointBytes];
  auto value = static_cast<std::uint32_t>(code_point);
  for (std::size_t i = 0; i < kCodePointBytes; ++i)
    in[i] = static_cast<char>((value >> (kBitsPerByte * i)) & kByteMask);
  char out[kLongestShiftJis * 2];
  std::optional<std::size_t> written =
      convert(cd, std::string_view(in, kCodePointBytes), out, sizeof out);
  if (!written || *written == 0 || *written > kLongestShiftJis)
    return "";
  return std::string(out, *written);
}

}  // namespace platform
