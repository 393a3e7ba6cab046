// text: the length of colour values.
#include "text/colour_value.h"

#include <algorithm>
#include <cstddef>

namespace text {
namespace {

constexpr char kDecimalPoint = '.';
constexpr int kRoundingDigit = 5;  // a first dropped digit of this or more rounds up

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The parts of a decimal number: its sign, the digits of its whole part without leading
// zeros ("" for zero) and those of its fraction.
struct Decimal {
  std::string sign;
  std::string whole;
  std::string fraction;
};

std::optional<Decimal> decimal_of(std::string_view value) {
  Decimal d;
  if (!value.empty() && (value[0] == '-' || value[0] == '+')) {
    if (value[0] == '-')
      d.sign = "-";
    value.remove_prefix(1);
  }
  std::size_t point = value.find(kDecimalPoint);
  std::string_view whole = value.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : value.substr(point + 1);
  if (whole.empty() && fraction.empty())
    return std::nullopt;
  if (!std::all_of(whole.begin(), whole.end(), is_digit) ||
      !std::all_of(fraction.begin(), fraction.end(), is_digit))
    return std::nullopt;
  std::size_t first = whole.find_first_not_of('0');
  d.whole = first == std::string_view::npos ? "" : std::string(whole.substr(first));
  d.fraction = fraction;
  return d;
}

// Adds one to the decimal digits `digits` in place; true when it carries out of them.
bool increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

}  // namespace

bool colour_value_too_long(std::string_view value) {
  auto counted =
      std::count_if(value.begin(), value.end(), [](char c) { return c != kDecimalPoint; });
  return counted > kColourValueCharacterLimit;
}

std::optional<RoundedColourValue> colour_value_within_limit(std::string_view value) {
  std::optional<Decimal> d = decimal_of(value);
  if (!d)
    return std::nullopt;
  // The whole part is written at least as "0"; rounding may give it one digit more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int whole_length = static_cast<int>(std::max<std::size_t>(d->whole.size(), 1));
    int decimals = kColourValueCharacterLimit - whole_length - static_cast<int>(d->sign.size());
    if (decimals < 0)
      return std::nullopt;
    std::string whole = d->whole.empty() ? "0" : d->whole;
    std::string kept = d->fraction.substr(0, static_cast<std::size_t>(decimals));
    kept.resize(static_cast<std::size_t>(decimals), '0');
    bool round_up = d->fraction.size() > static_cast<std::size_t>(decimals) &&
                    d->fraction[static_cast<std::size_t>(decimals)] - '0' >= kRoundingDigit;
    if (round_up && increment(kept) && increment(whole))
      whole.insert(whole.begin(), '1');
    std::string text = d->sign + whole + (decimals > 0 ? "." + kept : "");
    if (!colour_value_too_long(text))
      return RoundedColourValue{text, decimals};
    d->whole = whole;  // one digit longer: fewer decimals
    d->fraction = kept;
  }
  return std::nullopt;
}

}  // namespace text
