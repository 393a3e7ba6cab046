// text: how long a colour value of a material may be, and how to write one that is too long.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace text {

// A colour value may have this many characters, its decimal points not counted.
inline constexpr int kColourValueCharacterLimit = 4;

// True when `value` has more characters than kColourValueCharacterLimit, its decimal points
// not counted: a value the material loop refuses.
bool colour_value_too_long(std::string_view value);

// How a colour value that is too long is written within the limit: a decimal number
// (optional sign, digits, one optional decimal point) rounded to as many decimals as fit,
// half away from zero ("0.5648" to "0.565", "0.99996" to "1.000"), and that count of decimals.
// Nothing for a value that is no such number, or whose whole part alone is too long.
struct RoundedColourValue {
  std::string text;
  int decimals = 0;
};
std::optional<RoundedColourValue> colour_value_within_limit(std::string_view value);

}  // namespace text
