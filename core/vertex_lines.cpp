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

// A number of the plain form [sign] digits [. digits] (at least one digit), read from the
// start of `text` up to the blank or line feed that ends it, in thousandths, rounded half
// away from zero and held at the 32-bit limits, as text::decimal_thousandths gives it.
// Returns the number's length, or 0 when it has another form or does not end in `text`.
std::size_t plain_thousandths(std::string_view text, std::int32_t& value) {
  const char* p = text.data();
  const char* end = p + text.size();
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+'))
    negative = *p++ == '-';
  std::int64_t whole = 0;
  int whole_digits = 0;
  for (; p < end && is_digit(*p); ++p) {
    if (++whole_digits > kPlainWholeDigits)
      return 0;
    whole = whole * 10 + (*p - '0');
  }
  std::int64_t fraction = 0;
  int fraction_digits = 0;
  bool round_up = false;
  if (p < end && *p == '.') {
    for (++p; p < end && is_digit(*p); ++p) {
      if (fraction_digits < 3)
        fraction = fraction * 10 + (*p - '0');
      else if (fraction_digits == 3)
        round_up = *p >= '5';
      ++fraction_digits;
    }
  }
  if (p == end || (*p != ' ' && *p != '\n') || whole_digits + fraction_digits == 0)
    return 0;
  for (int d = fraction_digits; d < 3; ++d)
    fraction *= 10;
  std::int64_t magnitude = whole * kThousandthsPerUnit + fraction + (round_up ? 1 : 0);
  std::int64_t signed_value = negative ? -magnitude : magnitude;
  value = static_cast<std::int32_t>(signed_value > kInt32Max   ? kInt32Max
                                    : signed_value < kInt32Min ? kInt32Min
                                                               : signed_value);
  return static_cast<std::size_t>(p - text.data());
}

}  // namespace

VertexLines::VertexLines(platform::TextFile* surf)
    : surf_(surf), output_(std::make_unique_for_overwrite<char[]>(kOutputBlock)) {}

void VertexLines::write_out() {
  platform::write_stored_text(surf_, std::string_view(output_.get(), held_));
  held_ = 0;
}

// Short texts only: what is held is written out first when the text would not fit.
void VertexLines::put(std::string_view text) {
  if (held_ + text.size() > kOutputBlock)
    write_out();
  std::memcpy(output_.get() + held_, text.data(), text.size());
  held_ += text.size();
}

void VertexLines::put_number(std::int32_t thousandths) {
  if (held_ + text::kThousandthsTextMax + 1 > kOutputBlock)
    write_out();
  held_ += text::put_thousandths(output_.get() + held_, thousandths);
  output_[held_++] = ' ';
}

void VertexLines::end_number() {
  if (!in_number_)
    return;
  put_number(number_.value());
  number_ = text::DecimalReader{};
  in_number_ = false;
}

void VertexLines::end_line() {
  end_number();
  if (!line_open_)
    return;
  put("R");
  put(kLineEnd);
  converted_ = text::saturating_add(converted_, 1);
  line_open_ = false;
}

// The characters of a number up to the next blank or line feed. A number that ends within
// `text` and has the plain form is converted at once; any other goes through the reader,
// which also takes a number that goes on in the next piece.
void VertexLines::take_number(std::string_view& text) {
  if (!line_open_) {
    put("V ");
    line_open_ = true;
  }
  std::int32_t value = 0;
  if (!in_number_) {
    if (std::size_t length = plain_thousandths(text, value)) {
      put_number(value);
      text.remove_prefix(length);
      return;
    }
  }
  std::size_t end = 0;
  while (end < text.size() && text[end] != ' ' && text[end] != '\n')
    ++end;
  for (char c : text.substr(0, end))
    number_.take(c);
  in_number_ = true;
  text.remove_prefix(end);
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
  write_out();
}

}  // namespace core
