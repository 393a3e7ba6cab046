// cli: decoding, escaping and encoding of the text on the command line's lines.
#include "cli/shown_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/text_encoding.h"

namespace cli {
namespace {

constexpr char32_t kLastAscii = 0x7f;
constexpr char32_t kDelete = 0x7f;
constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kFirstC1 = 0x80;
constexpr char32_t kLastC1 = 0x9f;
constexpr char32_t kLineFeed = 0x0a;
constexpr char32_t kCarriageReturn = 0x0d;
constexpr char32_t kTab = 0x09;
constexpr char32_t kByteValues = 0x100;
constexpr char32_t kLastBasicPlane = 0xffff;
constexpr char32_t kLastCodePoint = 0x10ffff;
constexpr char32_t kFirstSurrogate = 0xd800;
constexpr char32_t kLastSurrogate = 0xdfff;

// Shift_JIS: the bytes that begin a two-byte character and the bytes that may follow them.
constexpr unsigned char kLeadFrom = 0x81;
constexpr unsigned char kLeadTo = 0x9f;
constexpr unsigned char kUpperLeadFrom = 0xe0;
constexpr unsigned char kUpperLeadTo = 0xfc;
constexpr unsigned char kTrailFrom = 0x40;
constexpr unsigned char kTrailTo = 0xfc;
constexpr unsigned char kNoTrail = 0x7f;

// UTF-8: the first byte's marks and the payload bits of each byte.
constexpr unsigned char kContinuationMask = 0xc0;
constexpr unsigned char kContinuationMark = 0x80;
constexpr unsigned char kContinuationBits = 0x3f;
constexpr int kContinuationShift = 6;
struct Utf8Form {
  unsigned char mask;
  unsigned char mark;
  std::size_t length;
  char32_t smallest;  // the smallest code point this length may carry (no overlong forms)
};
constexpr Utf8Form kUtf8Forms[] = {
    {0xe0, 0xc0, 2, 0x80},
    {0xf0, 0xe0, 3, 0x800},
    {0xf8, 0xf0, 4, 0x10000},
};

constexpr const char* kHexDigits = "0123456789abcdef";
constexpr int kHexDigitBits = 4;
constexpr int kByteHexDigits = 2;
constexpr int kBasicPlaneHexDigits = 4;
constexpr int kWideHexDigits = 8;

constexpr std::string_view kCodePageKey = "CodePage";
constexpr std::string_view kUtf8Names[] = {"utf8", "utf-8"};
constexpr std::string_view kEndLine = "Eof";

bool is_lead_byte(unsigned char byte) {
  return (byte >= kLeadFrom && byte <= kLeadTo) || (byte >= kUpperLeadFrom && byte <= kUpperLeadTo);
}

bool is_trail_byte(unsigned char byte) {
  return byte >= kTrailFrom && byte <= kTrailTo && byte != kNoTrail;
}

char32_t undecodable(unsigned char byte) {
  return kUndecodableByte + byte;
}

void decode_shift_jis(std::string_view bytes, std::u32string& out) {
  for (std::size_t i = 0; i < bytes.size();) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte <= kLastAscii) {
      out.push_back(byte);
      ++i;
      continue;
    }
    std::size_t length = is_lead_byte(byte) && i + 1 < bytes.size() &&
                                 is_trail_byte(static_cast<unsigned char>(bytes[i + 1]))
                             ? 2
                             : 1;
    std::optional<char32_t> code_point = platform::code_point_of_shift_jis(bytes.substr(i, length));
    if (code_point) {
      out.push_back(*code_point);
      i += length;
    } else {
      out.push_back(undecodable(byte));
      ++i;
    }
  }
}

// The UTF-8 character at `i`, and its length; nothing when the bytes there begin none.
std::optional<char32_t> utf8_character(std::string_view bytes, std::size_t i, std::size_t& length) {
  auto first = static_cast<unsigned char>(bytes[i]);
  for (const Utf8Form& form : kUtf8Forms) {
    if ((first & form.mask) != form.mark)
      continue;
    if (i + form.length > bytes.size())
      return std::nullopt;
    char32_t code_point = first & static_cast<unsigned char>(~form.mask);
    for (std::size_t k = 1; k < form.length; ++k) {
      auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & kContinuationMask) != kContinuationMark)
        return std::nullopt;
      code_point = (code_point << kContinuationShift) | (next & kContinuationBits);
    }
    if (code_point < form.smallest || code_point > kLastCodePoint ||
        (code_point >= kFirstSurrogate && code_point <= kLastSurrogate))
      return std::nullopt;
    length = form.length;
    return code_point;
  }
  return std::nullopt;
}

void decode_utf8(std::string_view bytes, std::u32string& out) {
  for (std::size_t i = 0; i < bytes.size();) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte <= kLastAscii) {
      out.push_back(byte);
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::optional<char32_t> code_point = utf8_character(bytes, i, length);
    if (code_point) {
      out.push_back(*code_point);
      i += length;
    } else {
      out.push_back(undecodable(byte));
      ++i;
    }
  }
}

void append_hex(std::string& out, std::uint32_t value, int digits) {
  for (int d = digits - 1; d >= 0; --d)
    out.push_back(kHexDigits[(value >> (d * kHexDigitBits)) & 0xf]);
}

void append_escape(std::string& out, const char* introducer, std::uint32_t value, int digits) {
  out += introducer;
  append_hex(out, value, digits);
}

void append_code_point_escape(std::string& out, char32_t code_point) {
  if (code_point <= kLastBasicPlane)
    append_escape(out, "\\u", code_point, kBasicPlaneHexDigits);
  else
    append_escape(out, "\\U", code_point, kWideHexDigits);
}

bool is_control(char32_t code_point) {
  return code_point < kFirstPrintable || code_point == kDelete ||
         (code_point >= kFirstC1 && code_point <= kLastC1);
}

void append_control_escape(std::string& out, char32_t code_point) {
  switch (code_point) {
    case kLineFeed:
      out += "\\n";
      return;
    case kCarriageReturn:
      out += "\\r";
      return;
    case kTab:
      out += "\\t";
      return;
    default:
      break;
  }
  if (code_point < kFirstC1)
    append_escape(out, "\\x", code_point, kByteHexDigits);
  else
    append_code_point_escape(out, code_point);
}

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point <= kLastAscii) {
    out.push_back(static_cast<char>(code_point));
    return;
  }
  const Utf8Form* form = &kUtf8Forms[0];
  for (const Utf8Form& candidate : kUtf8Forms) {
    if (code_point >= candidate.smallest)
      form = &candidate;
  }
  std::size_t continuations = form->length - 1;
  out.push_back(
      static_cast<char>(form->mark | (code_point >> (kContinuationShift * continuations))));
  for (std::size_t k = continuations; k-- > 0;)
    out.push_back(static_cast<char>(
        kContinuationMark | ((code_point >> (kContinuationShift * k)) & kContinuationBits)));
}

void append_character(std::string& out, char32_t code_point, platform::LineCharset charset) {
  if (code_point <= kLastAscii) {
    out.push_back(static_cast<char>(code_point));
    return;
  }
  if (charset == platform::LineCharset::kUtf8) {
    append_utf8(out, code_point);
    return;
  }
  std::string bytes = platform::shift_jis_of_code_point(code_point);
  if (bytes.empty())
    append_code_point_escape(out, code_point);
  else
    out += bytes;
}

bool is_undecodable(char32_t code_point) {
  return code_point >= kUndecodableByte && code_point < kUndecodableByte + kByteValues;
}

std::string_view trimmed(std::string_view line) {
  std::size_t from = line.find_first_not_of(" \t");
  if (from == std::string_view::npos)
    return {};
  std::size_t to = line.find_last_not_of(" \t\r");
  return line.substr(from, to - from + 1);
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i])
      return false;
  }
  return true;
}

}  // namespace

std::u32string decode_text(std::string_view bytes, TextEncoding encoding) {
  std::u32string code_points;
  code_points.reserve(bytes.size());
  if (encoding == TextEncoding::kUtf8)
    decode_utf8(bytes, code_points);
  else
    decode_shift_jis(bytes, code_points);
  return code_points;
}

std::string shown_text(std::u32string_view code_points, platform::LineCharset charset,
                       Escaping escaping) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t code_point : code_points) {
    if (is_undecodable(code_point))
      append_escape(out, "\\x", code_point - kUndecodableByte, kByteHexDigits);
    else if (escaping == Escaping::kControls && is_control(code_point))
      append_control_escape(out, code_point);
    else
      append_character(out, code_point, charset);
  }
  return out;
}

TextEncoding encoding_of_document(std::string_view start) {
  while (!start.empty()) {
    std::size_t end = start.find('\n');
    std::string_view line = trimmed(start.substr(0, end));
    start = end == std::string_view::npos ? std::string_view() : start.substr(end + 1);
    if (line.find('{') != std::string_view::npos || line.starts_with(kEndLine))
      break;
    std::string_view rest = line.substr(std::min(line.size(), kCodePageKey.size()));
    if (!line.starts_with(kCodePageKey) || rest.empty() || (rest[0] != ' ' && rest[0] != '\t'))
      continue;
    std::string_view value = trimmed(rest);
    for (std::string_view utf8 : kUtf8Names) {
      if (equals_ignoring_case(value, utf8))
        return TextEncoding::kUtf8;
    }
    return TextEncoding::kShiftJis;
  }
  return TextEncoding::kShiftJis;
}

}  // namespace cli
