// srfview: text from outside the program as messages show it.
#include "srfview/shown_text.h"

#include <cstddef>
#include <cstdint>

namespace srfview {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;
constexpr char32_t kFirstC1 = 0x80, kLastC1 = 0x9f;
constexpr char32_t kLastCodePoint = 0x10ffff;
constexpr char32_t kFirstSurrogate = 0xd800, kLastSurrogate = 0xdfff;

void add_hex(std::string& out, const char* prefix, unsigned value, int digits) {
  out += prefix;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out += kHexDigits[(value >> shift) & 0xfu];
}

// The length of the well-formed UTF-8 sequence at the start of `text` that encodes a
// character beyond ASCII, with the character; 0 when there is none.
std::size_t utf8_sequence(std::string_view text, char32_t& character) {
  auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t least = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    character = lead & 0x1fu;
    least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    character = lead & 0x0fu;
    least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    character = lead & 0x07u;
    least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0u) != 0x80u)
      return 0;
    character = character << 6 | (byte(i) & 0x3fu);
  }
  bool surrogate = character >= kFirstSurrogate && character <= kLastSurrogate;
  if (character < least || character > kLastCodePoint || surrogate)
    return 0;
  return length;
}

}  // namespace

std::string shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    auto c = static_cast<unsigned char>(text.front());
    if (c < kFirstPrintable || c == kDelete) {
      switch (c) {
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          add_hex(out, "\\x", c, 2);
      }
      text.remove_prefix(1);
      continue;
    }
    if (c < kFirstC1) {
      out += static_cast<char>(c);
      text.remove_prefix(1);
      continue;
    }
    char32_t character = 0;
    std::size_t length = utf8_sequence(text, character);
    if (length == 0) {
      add_hex(out, "\\x", c, 2);
      text.remove_prefix(1);
    } else if (character >= kFirstC1 && character <= kLastC1) {
      add_hex(out, "\\u", static_cast<unsigned>(character), 4);
      text.remove_prefix(length);
    } else {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace srfview
