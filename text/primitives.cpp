// text: the chunk read, line counting, the second-field number and number conversions.
#include "text/primitives.h"

#include <cmath>
#include <limits>

#include "text/numbers.h"

namespace text {
namespace {

constexpr double kRoundingBias = 5.0 / 9.0;  // 0.5555555555555556
constexpr long double kTenth = 0.1L;
constexpr long double kThousandth = 0.001L;

}  // namespace

bool read_chunk(ChunkBuffer& buffer, int limit, platform::TextFile* file) {
  if (limit < kSingleCharacterLimit)
    limit = kSingleCharacterLimit;
  if (limit > kChunkBufferSize)
    limit = kChunkBufferSize;
  int c = platform::read_text_char(file);
  if (c == platform::kEndOfText)
    return false;
  int stored = 0;
  for (;;) {
    buffer.text[stored++] = static_cast<char>(c);
    if (c == '\n' || stored == limit - 1)
      break;
    c = platform::read_text_char(file);
    if (c == platform::kEndOfText)
      break;
  }
  buffer.text[stored] = '\0';
  buffer.length = stored;
  return true;
}

bool read_line(std::string& line, platform::TextFile* file) {
  int c = platform::read_text_char(file);
  if (c == platform::kEndOfText)
    return false;
  line.clear();
  for (;;) {
    line.push_back(static_cast<char>(c));
    if (c == '\n')
      break;
    c = platform::read_text_char(file);
    if (c == platform::kEndOfText)
      break;
  }
  return true;
}

std::int32_t count_line_end(std::string_view text, std::int32_t count) {
  if (text.find('\n') == std::string_view::npos)
    return count;
  return saturating_add(count, 1);
}

std::int32_t second_field_number(std::string_view text) {
  int separators = 0;
  AtoiReader number;
  for (char c : text) {
    if (static_cast<unsigned char>(c) == platform::kEndOfFileMark)
      break;
    if (static_cast<unsigned char>(c) == platform::kCarriageReturn)
      continue;
    if (c == ' ' || c == '\n')
      ++separators;
    else if (separators == 1)
      number.take(c);
  }
  return number.value();
}

std::int32_t round_biased(double x) {
  double biased = x >= 0.0 ? x + kRoundingBias : x - kRoundingBias;
  if (std::isnan(biased))
    return 0;
  if (biased >= 2147483648.0)
    return std::numeric_limits<std::int32_t>::max();
  if (biased <= -2147483649.0)
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(biased);  // truncates toward zero
}

double to_surf_coordinate(double x) {
  auto y = static_cast<double>(x * kTenth);
  std::int32_t k = round_biased(y);
  return static_cast<double>(k * kThousandth);
}

}  // namespace text
