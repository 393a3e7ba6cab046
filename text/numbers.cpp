// text: decimal conversions with defined results for every input.
#include "text/numbers.h"

#include <cstdio>
#include <limits>

namespace text {
namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
// A magnitude beyond every 32-bit value; larger ones need not be told apart.
constexpr std::uint64_t kMagnitudeCap = 10'000'000'000ULL;
// Exponents beyond this only ever give 0 or a saturated value.
constexpr int kExponentCap = 100'000;
constexpr int kThousandthsDigits = 3;
constexpr std::int64_t kThousandthsPerUnit = 1000;
// Significant digits kept before the decimal point; further ones only raise the scale,
// being far below the thousandths of a value that saturates anyway.
constexpr std::size_t kIntegerDigitsKept = 32;
// Significant digits kept in all; later decimals cannot change the rounded thousandths.
constexpr std::size_t kSignificantDigitsKept = 64;
// The digits of kMagnitudeCap: a magnitude of more digits saturates.
constexpr long kMagnitudeCapDigits = 11;
// Room for the sign, ten digits, the point and three decimals of any 32-bit thousandths.
constexpr std::size_t kFormattedCapacity = 32;
// Sign, the ten digits of a 32-bit magnitude, point and NUL.
constexpr std::size_t kFormattedOverhead = 13;

constexpr long digit_count(std::uint64_t value) {
  long digits = 1;
  for (; value >= 10; value /= 10)
    ++digits;
  return digits;
}

static_assert(kIntegerDigitsKept < kSignificantDigitsKept);
static_assert(digit_count(kMagnitudeCap) == kMagnitudeCapDigits);
static_assert(digit_count(kThousandthsPerUnit) == kThousandthsDigits + 1);
static_assert(kFormattedCapacity >= kFormattedOverhead + kThousandthsDigits);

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

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
  std::int64_t sum = static_cast<std::int64_t>(a) + b;
  if (sum > kInt32Max)
    return static_cast<std::int32_t>(kInt32Max);
  if (sum < kInt32Min)
    return static_cast<std::int32_t>(kInt32Min);
  return static_cast<std::int32_t>(sum);
}

std::int32_t atoi_saturating(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_c_space(text[i]))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  std::uint64_t magnitude = 0;
  while (i < text.size() && is_digit(text[i]))
    magnitude = append_digit(magnitude, text[i++]);
  return clamp_signed(negative, magnitude);
}

std::int32_t decimal_thousandths(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  // Significant digits without leading zeros; `scale` is the power of ten they carry.
  std::string digits;
  int scale = 0;
  bool any_digit = false;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    any_digit = true;
    if (!digits.empty() || text[i] != '0') {
      if (digits.size() < kIntegerDigitsKept) {
        digits.push_back(text[i]);
      } else {
        ++scale;  // digits far below the thousandths of a saturated value
      }
    }
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && is_digit(text[i]); ++i) {
      any_digit = true;
      if (!digits.empty() || text[i] != '0') {
        if (digits.size() < kSignificantDigitsKept) {
          digits.push_back(text[i]);
          --scale;
        }
      } else {
        --scale;
      }
    }
  }
  if (!any_digit)
    return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool exp_negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-'))
      exp_negative = text[j++] == '-';
    if (j < text.size() && is_digit(text[j])) {
      int exponent = 0;
      for (; j < text.size() && is_digit(text[j]); ++j) {
        if (exponent < kExponentCap)
          exponent = exponent * 10 + (text[j] - '0');
      }
      scale += exp_negative ? -exponent : exponent;
    }
  }
  if (digits.empty())
    return 0;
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
      magnitude = append_digit(magnitude, digits[k]);
    if (kept >= 0 && digits[kept] >= '5')
      ++magnitude;  // half away from zero
  }
  return clamp_signed(negative, magnitude);
}

std::string format_thousandths(std::int32_t thousandths) {
  std::int64_t value = thousandths;
  bool negative = value < 0;
  std::int64_t magnitude = negative ? -value : value;
  char text[kFormattedCapacity];
  std::snprintf(text, sizeof text, "%s%lld.%03lld", negative ? "-" : "",
                static_cast<long long>(magnitude / kThousandthsPerUnit),
                static_cast<long long>(magnitude % kThousandthsPerUnit));
  return text;
}

}  // namespace text
