// platform: UTF-16 names and their UTF-8 spelling.
#include "platform/utf16_names.h"

namespace platform {
namespace {

constexpr char32_t kLastOneByte = 0x7F;
constexpr char32_t kLastTwoBytes = 0x7FF;
constexpr char32_t kLastThreeBytes = 0xFFFF;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kSurrogatesFrom = 0xD800;
constexpr char32_t kLowSurrogatesFrom = 0xDC00;
constexpr char32_t kSurrogatesTo = 0xDFFF;
constexpr char32_t kSupplementaryFrom = 0x10000;
constexpr int kSurrogateBits = 10;
constexpr char32_t kSurrogatePayload = 0x3FF;
constexpr int kContinuationBits = 6;
constexpr unsigned kContinuationPayload = 0x3F;
constexpr unsigned char kContinuationMark = 0x80;
constexpr unsigned char kContinuationMask = 0xC0;
constexpr unsigned char kTwoByteLead = 0xC0;
constexpr unsigned char kThreeByteLead = 0xE0;
constexpr unsigned char kFourByteLead = 0xF0;
constexpr unsigned char kFiveByteLead = 0xF8;
constexpr unsigned kTwoBytePayload = 0x1F;
constexpr unsigned kThreeBytePayload = 0x0F;
constexpr unsigned kFourBytePayload = 0x07;

bool is_high_surrogate(char32_t unit) {
  return unit >= kSurrogatesFrom && unit < kLowSurrogatesFrom;
}

bool is_low_surrogate(char32_t unit) {
  return unit >= kLowSurrogatesFrom && unit <= kSurrogatesTo;
}

void append_code_point(std::string& out, char32_t c) {
  auto byte = [](char32_t bits) { return static_cast<char>(static_cast<unsigned char>(bits)); };
  auto continuation = [&](int shift) {
    return byte(kContinuationMark | ((c >> shift) & kContinuationPayload));
  };
  if (c <= kLastOneByte) {
    out += byte(c);
  } else if (c <= kLastTwoBytes) {
    out += byte(kTwoByteLead | (c >> kContinuationBits));
    out += continuation(0);
  } else if (c <= kLastThreeBytes) {
    out += byte(kThreeByteLead | (c >> (2 * kContinuationBits)));
    out += continuation(kContinuationBits);
    out += continuation(0);
  } else {
    out += byte(kFourByteLead | (c >> (3 * kContinuationBits)));
    out += continuation(2 * kContinuationBits);
    out += continuation(kContinuationBits);
    out += continuation(0);
  }
}

// One code point of `spelling` from `at` on, which moves past it; false for bytes that are
// no UTF-8 form of one (a surrogate's three bytes are one).
bool next_code_point(std::string_view spelling, std::size_t& at, char32_t& c) {
  auto lead = static_cast<unsigned char>(spelling[at]);
  std::size_t length = 0;
  char32_t least = 0;
  if (lead <= kLastOneByte) {
    c = lead;
    ++at;
    return true;
  }
  if (lead >= kFiveByteLead || lead < kTwoByteLead)
    return false;
  if (lead >= kFourByteLead) {
    length = 4;
    c = lead & kFourBytePayload;
    least = kSupplementaryFrom;
  } else if (lead >= kThreeByteLead) {
    length = 3;
    c = lead & kThreeBytePayload;
    least = kLastTwoBytes + 1;
  } else {
    length = 2;
    c = lead & kTwoBytePayload;
    least = kLastOneByte + 1;
  }
  if (spelling.size() - at < length)
    return false;
  for (std::size_t i = 1; i < length; ++i) {
    auto next = static_cast<unsigned char>(spelling[at + i]);
    if ((next & kContinuationMask) != kContinuationMark)
      return false;
    c = (c << kContinuationBits) | (next & kContinuationPayload);
  }
  if (c < least || c > kLastCodePoint)
    return false;
  at += length;
  return true;
}

// Gives each unit of the name to `put` (false when it takes no more); false when the bytes
// spell no name.
template <typename Put>
bool decode(std::string_view spelling, Put put) {
  bool after_high_surrogate = false;
  for (std::size_t at = 0; at < spelling.size();) {
    char32_t c = 0;
    if (!next_code_point(spelling, at, c))
      return false;
    // A high surrogate spelled alone followed by a low one would be read back as one pair:
    // not the spelling of any name.
    if (after_high_surrogate && is_low_surrogate(c))
      return false;
    after_high_surrogate = is_high_surrogate(c);
    if (c >= kSupplementaryFrom) {
      char32_t offset = c - kSupplementaryFrom;
      if (!put(static_cast<char16_t>(kSurrogatesFrom + (offset >> kSurrogateBits))) ||
          !put(static_cast<char16_t>(kLowSurrogatesFrom + (offset & kSurrogatePayload))))
        return false;
    } else if (!put(static_cast<char16_t>(c))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string name_from_utf16(std::u16string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t unit = name[i];
    if (is_high_surrogate(unit) && i + 1 < name.size() && is_low_surrogate(name[i + 1])) {
      char32_t low = name[++i];
      unit = kSupplementaryFrom + ((unit - kSurrogatesFrom) << kSurrogateBits) +
             (low - kLowSurrogatesFrom);
    }
    append_code_point(out, unit);
  }
  return out;
}

bool utf16_from_name(std::string_view spelling, std::u16string& out) {
  out.clear();
  bool spelled = decode(spelling, [&out](char16_t unit) {
    out += unit;
    return true;
  });
  if (!spelled)
    out.clear();
  return spelled;
}

std::size_t utf16_from_name(std::string_view spelling, char16_t* out, std::size_t capacity) {
  std::size_t count = 0;
  bool spelled = decode(spelling, [&](char16_t unit) {
    if (count + 1 >= capacity)
      return false;
    out[count++] = unit;
    return true;
  });
  if (!spelled || capacity == 0)
    return kNoUtf16Name;
  out[count] = u'\0';
  return count;
}

}  // namespace platform
