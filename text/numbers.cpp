// text: decimal conversions with defined results for every input.
#include "text/numbers.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace text {
namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::uint64_t kMagnitudeCap = AtoiReader::kMagnitudeCap;
// Exponents beyond this only ever give 0 or a saturated value.
constexpr int kExponentCap = 100'000;
constexpr int kThousandthsDigits = 3;
constexpr std::int64_t kThousandthsPerUnit = 1000;
// The digits of kMagnitudeCap: a magnitude of more digits saturates.
constexpr long kMagnitudeCapDigits = 11;
// Digits of the whole part of any 64-bit magnitude.
constexpr int kWholeDigitsMax = 20;
// The whole part of a 32-bit count of thousandths.
constexpr std::size_t kWholeDigitsOfThousandths = 7;
static_assert(kThousandthsTextMax == 1 + kWholeDigitsOfThousandths + 1 + kThousandthsDigits);

constexpr long digit_count(std::uint64_t value) {
  long digits = 1;
  for (; value >= 10; value /= 10)
    ++digits;
  return digits;
}

static_assert(digit_count(kMagnitudeCap) == kMagnitudeCapDigits);
static_assert(digit_count(kThousandthsPerUnit) == kThousandthsDigits + 1);
static_assert(digit_count(~std::uint64_t{0}) == kWholeDigitsMax);

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::int32_t clamp_signed(bool negative, std::uint64_t magnitude) {
  std::int64_t value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (value > kInt32Max)
    return static_cast<std::int32_t>(kInt32Max);
  if (value < kInt32Min)
    return static_cast<std::int32_t>(kInt32Min);
  return static_cast<std::int32_t>(value);
}

std::uint64_t append_digit(std::uint64_t magnitude, char digit) {
  if (magnitude >= kMagnitudeCap)
    return kMagnitudeCap;
  return magnitude * 10 + static_cast<std::uint64_t>(digit - '0');
}

}  // namespace

void AtoiReader::take_other(char c) {
  if (stage_ == kDone)
    return;
  if (stage_ == kLeadingSpace) {
    if (is_c_space(c))
      return;
    stage_ = kDigits;
    if (c == '+' || c == '-') {
      negative_ = c == '-';
      return;
    }
  }
  if (is_digit(c))
    magnitude_ = append_digit(magnitude_, c);
  else
    stage_ = kDone;
}

std::int32_t AtoiReader::value() const {
  return clamp_signed(negative_, magnitude_);
}

std::int32_t atoi_saturating(std::string_view text) {
  AtoiReader reader;
  for (char c : text)
    reader.take(c);
  return reader.value();
}

void DecimalReader::take_other(char c) {
  bool digit = is_digit(c);
  switch (stage_) {
    case kStart:
      stage_ = kInteger;
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        return;
      }
      take_other(c);
      return;
    case kInteger:
      if (digit) {
        take_integer_digit(c);
      } else if (c == '.') {
        stage_ = kFraction;
      } else {
        take_exponent_mark(c);
      }
      return;
    case kFraction:
      if (digit)
        take_fraction_digit(c);
      else
        take_exponent_mark(c);
      return;
    case kExponentMark:
      if (c == '+' || c == '-') {
        exponent_negative_ = c == '-';
        stage_ = kExponentSign;
        return;
      }
      [[fallthrough]];
    case kExponentSign:
    case kExponentDigits:
      if (!digit) {
        stage_ = kDone;
        return;
      }
      stage_ = kExponentDigits;
      exponent_digits_ = true;
      if (exponent_ < kExponentCap)
        exponent_ = exponent_ * 10 + (c - '0');
      return;
    default:
      return;
  }
}

void DecimalReader::take_exponent_mark(char c) {
  stage_ = (c == 'e' || c == 'E') ? kExponentMark : kDone;
}

void DecimalReader::take_integer_digit(char c) {
  any_digit_ = true;
  if (digit_count_ == 0 && c == '0')
    return;  // leading zeros carry nothing
  if (digit_count_ < kIntegerDigitsKept)
    digits_[digit_count_++] = c;
  else
    ++scale_;  // digits far below the thousandths of a saturated value
}

void DecimalReader::take_fraction_digit(char c) {
  any_digit_ = true;
  if (digit_count_ == 0 && c == '0') {
    --scale_;
    return;
  }
  if (digit_count_ < kDigitsKept) {
    digits_[digit_count_++] = c;
    --scale_;
  }
}

std::int32_t DecimalReader::value() const {
  if (!any_digit_ || digit_count_ == 0)
    return 0;
  bool negative = negative_;
  int scale = scale_;
  if (exponent_digits_)
    scale += exponent_negative_ ? -exponent_ : exponent_;
  std::string_view digits(digits_, static_cast<std::size_t>(digit_count_));
  // value = digits x 10^scale; thousandths = digits x 10^(scale + 3).
  int shift = scale + kThousandthsDigits;
  std::uint64_t magnitude = 0;
  if (shift >= 0) {
    if (static_cast<long>(digits.size()) + shift > kMagnitudeCapDigits)
      return clamp_signed(negative, kMagnitudeCap);
    for (char d : digits)
      magnitude = append_digit(magnitude, d);
    for (int k = 0; k < shift; ++k)
      magnitude = append_digit(magnitude, '0');
  } else {
    long kept = static_cast<long>(digits.size()) + shift;  // digits before the cut
    if (kept > kMagnitudeCapDigits)
      return clamp_signed(negative, kMagnitudeCap);
    for (long k = 0; k < kept; ++k)
      magnitude = append_digit(magnitude, digits[static_cast<std::size_t>(k)]);
    if (kept >= 0 && digits[static_cast<std::size_t>(kept)] >= '5')
      ++magnitude;  // half away from zero
  }
  return clamp_signed(negative, magnitude);
}

std::int32_t decimal_thousandths(std::string_view text) {
  DecimalReader reader;
  for (char c : text)
    reader.take(c);
  return reader.value();
}

bool plain_thousandths(std::string_view text, int max_digits, std::int32_t& thousandths) {
  constexpr int kDecimals = 3;
  constexpr int kMaxDigits = 9;  // every such value fits 32 bits in thousandths
  if (max_digits > kMaxDigits - kDecimals)
    max_digits = kMaxDigits - kDecimals;
  std::int32_t whole = 0;
  std::int32_t fraction = 0;
  int digits = 0;
  int decimals = -1;  // no point yet
  for (char c : text) {
    if (c == '.') {
      if (decimals >= 0)
        return false;
      decimals = 0;
    } else if (c >= '0' && c <= '9') {
      if (++digits > max_digits)
        return false;
      if (decimals >= 0) {
        if (++decimals > kDecimals)
          return false;
        fraction = fraction * 10 + (c - '0');
      } else {
        whole = whole * 10 + (c - '0');
      }
    } else {
      return false;
    }
  }
  if (digits == 0)
    return false;
  for (int d = decimals < 0 ? 0 : decimals; d < kDecimals; ++d)
    fraction *= 10;
  thousandths = whole * 1000 + fraction;
  return true;
}

namespace {

// "00" to "99": two digits at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

std::size_t decimal_digits(std::uint32_t value) {
  std::size_t digits = 1;
  for (std::uint32_t limit = 10; digits < 10 && value >= limit; limit *= 10)
    ++digits;
  return digits;
}

}  // namespace

// Values below 10^6 (indices and coordinates mostly are) are written digit pair by digit
// pair without counting their digits first.
std::size_t put_decimal(char* out, std::uint32_t value) {
  auto pair = [](char* at, std::uint32_t two) { std::memcpy(at, kDigitPairs + 2 * two, 2); };
  if (value < 10) {
    out[0] = static_cast<char>('0' + value);
    return 1;
  }
  if (value < 100) {
    pair(out, value);
    return 2;
  }
  if (value < 1000) {
    out[0] = static_cast<char>('0' + value / 100);
    pair(out + 1, value % 100);
    return 3;
  }
  if (value < 10000) {
    pair(out, value / 100);
    pair(out + 2, value % 100);
    return 4;
  }
  if (value < 100000) {
    out[0] = static_cast<char>('0' + value / 10000);
    pair(out + 1, value / 100 % 100);
    pair(out + 3, value % 100);
    return 5;
  }
  if (value < 1000000) {
    pair(out, value / 10000);
    pair(out + 2, value / 100 % 100);
    pair(out + 4, value % 100);
    return 6;
  }
  std::size_t digits = decimal_digits(value);
  char* p = out + digits;
  while (value >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * value, 2);
  } else {
    *--p = static_cast<char>('0' + value);
  }
  return digits;
}

std::size_t put_blank_and_decimal(char* out, std::int32_t value) {
  char* p = out;
  *p++ = ' ';
  std::int64_t v = value;
  if (v < 0)
    *p++ = '-';
  p += put_decimal(p, static_cast<std::uint32_t>(v < 0 ? -v : v));
  return static_cast<std::size_t>(p - out);
}

std::size_t put_thousandths(char* out, std::int32_t thousandths) {
  // Every 32-bit count's magnitude fits 32 bits, whose arithmetic is the quicker.
  std::int64_t value = thousandths;
  auto magnitude = static_cast<std::uint32_t>(value < 0 ? -value : value);
  constexpr auto kPerUnit = static_cast<std::uint32_t>(kThousandthsPerUnit);
  std::uint32_t whole = magnitude / kPerUnit;
  std::uint32_t fraction = magnitude % kPerUnit;
  char* p = out;
  if (value < 0)
    *p++ = '-';
  p += put_decimal(p, whole);
  p[0] = '.';
  p[1] = static_cast<char>('0' + fraction / 100);
  p[2] = static_cast<char>('0' + fraction / 10 % 10);
  p[3] = static_cast<char>('0' + fraction % 10);
  return static_cast<std::size_t>(p + 4 - out);
}

void append_thousandths(std::string& out, std::int32_t thousandths) {
  char text[kThousandthsTextMax];
  out.append(text, put_thousandths(text, thousandths));
}

std::string format_thousandths(std::int32_t thousandths) {
  std::string text;
  append_thousandths(text, thousandths);
  return text;
}

}  // namespace text
