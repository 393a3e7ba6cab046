// text: decimal conversions with defined results for every input.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace text {

// Adds with the result held at the 32-bit limits instead of wrapping.
inline std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
  std::int64_t sum = static_cast<std::int64_t>(a) + b;
  if (sum > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

// The integer a decimal text starts with, read as atoi reads it (leading white space,
// an optional sign, the digits up to the first other character; 0 without digits), but
// held at INT32_MIN / INT32_MAX instead of overflowing.
std::int32_t atoi_saturating(std::string_view text);

// atoi_saturating over a text given one character at a time, in constant memory.
class AtoiReader {
 public:
  // A digit among the digits is taken here, everything else out of line.
  void take(char c) {
    if (c >= '0' && c <= '9' && stage_ != kDone && magnitude_ < kMagnitudeCap) {
      stage_ = kDigits;
      magnitude_ = magnitude_ * 10 + static_cast<std::uint64_t>(c - '0');
      return;
    }
    take_other(c);
  }
  // A run of decimal digits, each taken as take() takes it.
  void take_digits(std::string_view digits) {
    if (stage_ == kDone)
      return;
    stage_ = kDigits;
    for (char c : digits)
      magnitude_ = magnitude_ < kMagnitudeCap
                       ? magnitude_ * 10 + static_cast<std::uint64_t>(c - '0')
                       : magnitude_;
  }
  std::int32_t value() const;

  // A magnitude beyond every 32-bit value; larger ones need not be told apart.
  static constexpr std::uint64_t kMagnitudeCap = 10'000'000'000ULL;

 private:
  void take_other(char c);
  static constexpr int kLeadingSpace = 0;
  static constexpr int kDigits = 1;  // after the sign or the first digit
  static constexpr int kDone = 2;    // the first character after the digits was met
  int stage_ = kLeadingSpace;
  bool negative_ = false;
  std::uint64_t magnitude_ = 0;
};

// The value of the longest prefix of the form [sign][digits][.digits][e|E[sign]digits]
// (at least one digit; none gives 0), in thousandths, rounded half away from zero.
// Computed on the digit string itself, so no binary rounding error enters; held at the
// 32-bit limits.
std::int32_t decimal_thousandths(std::string_view text);

// decimal_thousandths of a text of the plain form: digits, at most `max_digits` of them, with at
// most one decimal point and at most three decimals after it, so that no rounding enters.
// False, with `thousandths` unset, for a text of any other form.
bool plain_thousandths(std::string_view text, int max_digits, std::int32_t& thousandths);

// decimal_thousandths over a text given one character at a time, in constant memory.
class DecimalReader {
 public:
  // A significant digit that is kept is taken here, everything else out of line.
  void take(char c) {
    if (c >= '0' && c <= '9' && digit_count_ > 0) {
      if (stage_ == kInteger && digit_count_ < kIntegerDigitsKept) {
        digits_[digit_count_++] = c;
        return;
      }
      if (stage_ == kFraction && digit_count_ < kDigitsKept) {
        digits_[digit_count_++] = c;
        --scale_;
        return;
      }
    }
    take_other(c);
  }
  std::int32_t value() const;

 private:
  void take_other(char c);
  static constexpr int kStart = 0;
  static constexpr int kInteger = 1;
  static constexpr int kFraction = 2;
  static constexpr int kExponentMark = 3;  // after "e" or "E"
  static constexpr int kExponentSign = 4;
  static constexpr int kExponentDigits = 5;
  static constexpr int kDone = 6;  // the number has ended; the rest is not read
  // Significant digits kept before the decimal point; further ones only raise the scale,
  // being far below the thousandths of a value that saturates anyway.
  static constexpr int kIntegerDigitsKept = 32;
  // Significant digits kept in all; later decimals cannot change the rounded thousandths.
  static constexpr int kDigitsKept = 64;
  static_assert(kIntegerDigitsKept < kDigitsKept);

  void take_integer_digit(char c);
  void take_fraction_digit(char c);
  void take_exponent_mark(char c);

  int stage_ = kStart;
  bool negative_ = false;
  bool any_digit_ = false;
  char digits_[kDigitsKept] = {};  // significant digits without leading zeros
  int digit_count_ = 0;
  int scale_ = 0;  // the power of ten the digits carry
  bool exponent_negative_ = false;
  bool exponent_digits_ = false;
  int exponent_ = 0;
};

// The decimal digits of `value` written at `out` (room for 10 characters); their count.
std::size_t put_decimal(char* out, std::uint32_t value);
// A blank and `value` in decimal, as " %d" writes them, at `out` (room for 12 characters);
// their count.
std::size_t put_blank_and_decimal(char* out, std::int32_t value);

// A count of thousandths as "%.3f" writes it: "-12.346", "0.000" (never "-0.000").
std::string format_thousandths(std::int32_t thousandths);
// The same text appended to `out`.
void append_thousandths(std::string& out, std::int32_t thousandths);
// The longest such text: a sign, seven whole digits, the point and three decimals.
inline constexpr std::size_t kThousandthsTextMax = 12;
// The same text written at `out`, which has room for kThousandthsTextMax characters; its
// length.
std::size_t put_thousandths(char* out, std::int32_t thousandths);

}  // namespace text
