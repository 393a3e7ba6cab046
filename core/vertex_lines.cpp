// core: vertex lines converted to SURF vertex lines.
#include "core/vertex_lines.h"

#include <cstring>

namespace core {
namespace {

// SURF text gathered before it is written.
constexpr std::size_t kOutputBlock = 64 * 1024;
// Digits of a number's whole part that the plain reading takes; longer ones are read by
// text::DecimalReader.
constexpr int kPlainWholeDigits = 15;
constexpr std::int64_t kThousandthsPerUnit = 1000;
constexpr std::int64_t kInt32Max = 2147483647;
constexpr std::int64_t kInt32Min = -2147483648LL;
constexpr char kLineEnd[] = "\r\n";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A number of the plain form [sign] digits [. digits] (at least one digit) in thousandths,
// rounded half away from zero and held at the 32-bit limits, as text::decimal_thousandths
// gives it; false for any other form.
bool plain_thousandths(std::string_view token, std::int32_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '-' || token[i] == '+'))
    negative = token[i++] == '-';
  std::int64_t whole = 0;
  int whole_digits = 0;
  for (; i < token.size() && is_digit(token[i]); ++i) {
    if (++whole_digits > kPlainWholeDigits)
      return false;
    whole = whole * 10 + (token[i] - '0');
  }
  std::int64_t fraction = 0;
  int fraction_digits = 0;
  bool round_up = false;
  if (i < token.size() && token[i] == '.') {
    for (++i; i < token.size() && is_digit(token[i]); ++i) {
      if (fraction_digits < 3)
        fraction = fraction * 10 + (token[i] - '0');
      else if (fraction_digits == 3)
        round_up = token[i] >= '5';
      ++fraction_digits;
    }
  }
  if (i != token.size() || whole_digits + fraction_digits == 0)
    return false;
  for (int d = fraction_digits; d < 3; ++d)
    fraction *= 10;
  std::int64_t magnitude = whole * kThousandthsPerUnit + fraction + (round_up ? 1 : 0);
  std::int64_t signed_value = negative ? -magnitude : magnitude;
  value = static_cast<std::int32_t>(signed_value > kInt32Max   ? kInt32Max
                                    : signed_value < kInt32Min ? kInt32Min
                                                               : signed_value);
  return true;
}

}  // namespace

void VertexLines::end_number() {
  if (!in_number_)
    return;
  text::append_thousandths(output_, number_.value());
  output_ += ' ';
  number_ = text::DecimalReader{};
  in_number_ = false;
}

void VertexLines::end_line() {
  end_number();
  if (!line_open_)
    return;
  output_ += 'R';
  output_ += kLineEnd;
  converted_ = text::saturating_add(converted_, 1);
  line_open_ = false;
  if (output_.size() >= kOutputBlock) {
    platform::write_stored_text(surf_, output_);
    output_.clear();
  }
}

// The characters of a number up to the next blank or line feed. A number that ends within
// `text` and has the plain form is converted at once; any other goes through the reader,
// which also takes a number that goes on in the next piece.
void VertexLines::take_number(std::string_view& text) {
  if (!line_open_) {
    output_ += "V ";
    line_open_ = true;
  }
  std::size_t end = 0;
  while (end < text.size() && text[end] != ' ' && text[end] != '\n')
    ++end;
  std::string_view token = text.substr(0, end);
  text.remove_prefix(end);
  std::int32_t value = 0;
  if (!in_number_ && !text.empty() && plain_thousandths(token, value)) {
    text::append_thousandths(output_, value);
    output_ += ' ';
    return;
  }
  for (char c : token)
    number_.take(c);
  in_number_ = true;
}

void VertexLines::take(std::string_view text) {
  while (!text.empty()) {
    char c = text.front();
    if (c == ' ') {
      end_number();
      text.remove_prefix(1);
    } else if (c == '\n') {
      end_line();
      text.remove_prefix(1);
    } else {
      take_number(text);
    }
  }
}

void VertexLines::finish() {
  end_line();
  platform::write_stored_text(surf_, output_);
  output_.clear();
}

}  // namespace core
