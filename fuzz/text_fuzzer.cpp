// fuzz: the text primitives and the dialogue's token handling, each checked against a
// plain reference written here.
//
// One input drives every check: leading values taken by FuzzedDataProvider choose the
// chunk limit, the token length, a line count, two clock readings and a double; the rest is
// the text, used as a text file (read_chunk, read_line), as the text of second_field_number
// and the number conversions, and as standard input of console_read_token.
// How to build and run: fuzz/README.md.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/conversion_dialog.h"
#include "fuzz/harness.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "text/numbers.h"
#include "text/primitives.h"

namespace {

constexpr const char* kTextName = "text.txt";
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr int kLimitSpread = 300;  // limits beyond 2..256 too, which read_chunk must hold
constexpr std::size_t kTokenLengthSpread = 64;
constexpr long kExponentCap = 1'000'000;  // beyond it every result is 0 or saturated
constexpr std::size_t kSaturatedDigits = 11;

// What text-mode reading gives back: carriage returns dropped, a byte 26 ends the input.
std::string text_mode_content(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == 26)
      break;
    if (c != '\r')
      out.push_back(c);
  }
  return out;
}

std::int32_t clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(v > kInt32Max ? kInt32Max : (v < kInt32Min ? kInt32Min : v));
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// --- references ------------------------------------------------------------------------

std::int32_t reference_atoi(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
    ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    negative = s[i++] == '-';
  std::int64_t magnitude = 0;
  for (; i < s.size() && is_digit(s[i]); ++i)
    magnitude = std::min<std::int64_t>(magnitude * 10 + (s[i] - '0'), kInt32Max + 1);
  return clamp32(negative ? -magnitude : magnitude);
}

// [sign][digits][.digits][e|E[sign]digits] in thousandths, half away from zero.
std::int32_t reference_thousandths(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    negative = s[i++] == '-';
  std::string digits;  // integer and fraction digits together
  long point = 0;      // digits before the decimal point
  for (; i < s.size() && is_digit(s[i]); ++i, ++point)
    digits.push_back(s[i]);
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && is_digit(s[i]); ++i)
      digits.push_back(s[i]);
  }
  if (digits.empty())
    return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    bool exp_negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-'))
      exp_negative = s[j++] == '-';
    long exponent = 0;
    for (; j < s.size() && is_digit(s[j]); ++j)
      exponent = std::min(exponent * 10 + (s[j] - '0'), kExponentCap);
    point += exp_negative ? -exponent : exponent;
  }
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos)
    return 0;
  long cut = point + 3;  // digits of the value in thousandths before its own point
  std::string whole;
  for (long k = static_cast<long>(first); k < cut; ++k) {
    whole.push_back(k < static_cast<long>(digits.size()) ? digits[static_cast<std::size_t>(k)]
                                                         : '0');
    if (whole.size() > kSaturatedDigits)
      return negative ? static_cast<std::int32_t>(kInt32Min) : static_cast<std::int32_t>(kInt32Max);
  }
  std::int64_t magnitude = 0;
  for (char d : whole)
    magnitude = magnitude * 10 + (d - '0');
  if (cut >= 0 && cut < static_cast<long>(digits.size()) &&
      digits[static_cast<std::size_t>(cut)] >= '5')
    ++magnitude;
  return clamp32(negative ? -magnitude : magnitude);
}

std::string reference_format(std::int32_t t) {
  std::int64_t v = t;
  std::string sign = v < 0 ? "-" : "";
  std::int64_t m = v < 0 ? -v : v;
  std::string frac = std::to_string(m % 1000);
  return sign + std::to_string(m / 1000) + "." + std::string(3 - frac.size(), '0') + frac;
}

std::int32_t reference_second_field(std::string_view text) {
  int separators = 0;
  std::string collected;
  for (char c : text_mode_content(text)) {
    if (c == ' ' || c == '\n')
      ++separators;
    else if (separators == 1)
      collected.push_back(c);
  }
  return reference_atoi(collected);
}

struct Token {
  platform::TokenStatus status;
  std::string text;
};

bool is_token_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<Token> reference_tokens(std::string_view input, std::size_t max_length) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  for (;;) {
    while (i < input.size() && is_token_blank(input[i]))
      ++i;
    if (i == input.size()) {
      tokens.push_back({platform::TokenStatus::kEnd, ""});
      return tokens;
    }
    std::size_t start = i;
    while (i < input.size() && !is_token_blank(input[i]))
      ++i;
    std::string word(input.substr(start, i - start));
    if (word.size() > max_length)
      tokens.push_back({platform::TokenStatus::kTooLong, ""});
    else
      tokens.push_back({platform::TokenStatus::kToken, word});
  }
}

// --- checks ----------------------------------------------------------------------------

void check_read_chunk(std::string_view text, int limit) {
  fuzz::write_raw(kTextName, text);
  platform::OwnedTextFile owned_file =
      platform::open_owned_text_file(kTextName, platform::TextMode::kRead);
  platform::TextFile* file = owned_file.get();
  if (file == nullptr)
    fuzz::fail("cannot open", kTextName);
  int effective = std::min(std::max(limit, text::kSingleCharacterLimit), text::kChunkBufferSize);
  std::string joined;
  text::ChunkBuffer chunk;
  bool previous_was_short = false;
  while (text::read_chunk(chunk, limit, file)) {
    std::string_view piece = chunk.view();
    if (previous_was_short)
      fuzz::fail("read_chunk gave a short chunk before the end", "");
    if (piece.empty() || static_cast<int>(piece.size()) > effective - 1)
      fuzz::fail("read_chunk length",
                 std::to_string(piece.size()) + " at limit " + std::to_string(limit));
    if (chunk.text[chunk.length] != '\0')
      fuzz::fail("read_chunk did not terminate the chunk", "");
    std::size_t line_feed = piece.find('\n');
    if (line_feed != std::string_view::npos && line_feed + 1 != piece.size())
      fuzz::fail("read_chunk went past a line feed", "");
    previous_was_short =
        line_feed == std::string_view::npos && static_cast<int>(piece.size()) < effective - 1;
    joined.append(piece);
  }
  owned_file.discard();
  if (joined != text_mode_content(text))
    fuzz::fail("read_chunk lost or changed characters", "");
}

void check_read_line(std::string_view text) {
  fuzz::write_raw(kTextName, text);
  platform::OwnedTextFile owned_file =
      platform::open_owned_text_file(kTextName, platform::TextMode::kRead);
  platform::TextFile* file = owned_file.get();
  if (file == nullptr)
    fuzz::fail("cannot open", kTextName);
  std::string joined, line;
  bool unterminated_seen = false;
  while (text::read_line(line, file)) {
    if (unterminated_seen)
      fuzz::fail("read_line gave a line after an unterminated one", "");
    std::size_t line_feed = line.find('\n');
    if (line_feed != std::string::npos && line_feed + 1 != line.size())
      fuzz::fail("read_line went past a line feed", "");
    unterminated_seen = line_feed == std::string::npos;
    joined += line;
  }
  owned_file.discard();
  if (joined != text_mode_content(text))
    fuzz::fail("read_line lost or changed characters", "");
}

void check_numbers(std::string_view text, std::int32_t a, std::int32_t b) {
  if (text::saturating_add(a, b) != clamp32(static_cast<std::int64_t>(a) + b))
    fuzz::fail("saturating_add", std::to_string(a) + " + " + std::to_string(b));
  if (text::atoi_saturating(text) != reference_atoi(text))
    fuzz::fail("atoi_saturating", std::string(text.substr(0, 80)));
  std::int32_t t = text::decimal_thousandths(text);
  if (t != reference_thousandths(text))
    fuzz::fail("decimal_thousandths",
               std::string(text.substr(0, 80)) + " gave " + std::to_string(t));
  if (text::format_thousandths(a) != reference_format(a))
    fuzz::fail("format_thousandths", std::to_string(a));
  bool has_line_feed = text.find('\n') != std::string_view::npos;
  if (text::count_line_end(text, a) != (has_line_feed ? clamp32(std::int64_t{a} + 1) : a))
    fuzz::fail("count_line_end", std::to_string(a));
}

void check_rounding(double x, std::int32_t integer) {
  std::int32_t r = text::round_biased(x);
  if (std::isfinite(x) && std::fabs(x) < 2e9) {
    double biased = x >= 0.0 ? x + 5.0 / 9.0 : x - 5.0 / 9.0;
    if (r != static_cast<std::int32_t>(std::trunc(biased)))
      fuzz::fail("round_biased", std::to_string(x));
  }
  // An integer count of ten-thousandths becomes thousandths rounded half away from zero.
  std::int64_t m = integer < 0 ? -std::int64_t{integer} : integer;
  std::int64_t k = (m + 5) / 10;
  double expected = static_cast<double>((integer < 0 ? -k : k) * 0.001L);
  if (text::to_surf_coordinate(integer) != expected)
    fuzz::fail("to_surf_coordinate", std::to_string(integer));
}

void check_second_field(std::string_view text) {
  if (text::second_field_number(text) != reference_second_field(text))
    fuzz::fail("second_field_number", std::string(text.substr(0, 80)));
  if (platform::name_exists("serch.$$$"))
    fuzz::fail("second_field_number made a work file", "");
}

void check_tokens(std::string_view input, std::size_t max_length) {
  fuzz::feed_standard_input(input);
  std::vector<Token> expected = reference_tokens(input, max_length);
  for (const Token& want : expected) {
    std::string got;
    platform::TokenStatus status = platform::console_read_token(got, max_length);
    if (status != want.status || got.size() > max_length ||
        (status == platform::TokenStatus::kToken && got != want.text))
      fuzz::fail("console_read_token", "token '" + got + "' expected '" + want.text + "'");
  }
  std::string after_end;
  if (platform::console_read_token(after_end, max_length) != platform::TokenStatus::kEnd)
    fuzz::fail("console_read_token read past the end of input", "");
}

void check_names(std::string_view text) {
  std::string token(text.substr(0, std::min<std::size_t>(text.size(), kTokenLengthSpread)));
  for (const char* extension : {".mqo", ".srf"}) {
    std::string name = dialog::compose_name(token, extension);
    bool holds = token.find(extension) != std::string::npos;
    if (name != (holds ? token : token + extension))
      fuzz::fail("compose_name", token);
  }
}

void check_elapsed(std::uint32_t start, std::uint32_t end) {
  dialog::ElapsedTime time = dialog::elapsed_time(start, end);
  std::uint64_t total = static_cast<std::uint64_t>(time.minutes) * 60000 +
                        static_cast<std::uint64_t>(time.seconds) * 1000 +
                        static_cast<std::uint64_t>(time.milliseconds);
  if (total != static_cast<std::uint32_t>(end - start) || time.seconds < 0 || time.seconds > 59 ||
      time.milliseconds < 0 || time.milliseconds > 999)
    fuzz::fail("elapsed_time", std::to_string(start) + " " + std::to_string(end));
  if (dialog::elapsed_text(time) !=
      std::to_string(time.seconds) + "." + std::to_string(time.milliseconds))
    fuzz::fail("elapsed_text", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshDirectory directory;
  FuzzedDataProvider provider(data, size);
  int limit = provider.ConsumeIntegralInRange<int>(-kLimitSpread, kLimitSpread);
  auto max_length = provider.ConsumeIntegralInRange<std::size_t>(0, kTokenLengthSpread);
  auto a = provider.ConsumeIntegral<std::int32_t>();
  auto b = provider.ConsumeIntegral<std::int32_t>();
  auto start = provider.ConsumeIntegral<std::uint32_t>();
  auto end = provider.ConsumeIntegral<std::uint32_t>();
  double x = provider.ConsumeFloatingPoint<double>();
  std::string text = provider.ConsumeRemainingBytesAsString();

  check_read_chunk(text, limit);
  check_read_line(text);
  check_numbers(text, a, b);
  check_rounding(x, a);
  check_second_field(text);
  check_tokens(text, max_length);
  check_names(text);
  check_elapsed(start, end);
  return 0;
}
