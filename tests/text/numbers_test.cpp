// text: the decimal conversions, each with a defined result held at the 32-bit limits.
#include "text/numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct AddCase {
  std::int32_t a;
  std::int32_t b;
  std::int32_t sum;
};

const AddCase kAddCases[] = {
    {2, 3, 5},        {-2, -3, -5},       {kMax, 1, kMax},  {kMax, kMax, kMax},
    {kMin, -1, kMin}, {kMin, kMin, kMin}, {kMax, kMin, -1},
};

TEST(TextSaturatingAdd, HoldsAtTheLimits) {
  for (const AddCase& c : kAddCases)
    EXPECT_EQ(text::saturating_add(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

struct IntegerCase {
  const char* text;
  std::int32_t value;
};

const IntegerCase kIntegerCases[] = {
    {"42", 42},
    {" \t\n\v\f\r-17x", -17},
    {"+5", 5},
    {"12abc", 12},
    {"abc", 0},
    {"", 0},
    {"-", 0},
    {"- 3", 0},
    {"+-3", 0},
    {"00000000000000000000012", 12},
    {"2147483647", kMax},
    {"2147483648", kMax},
    {"99999999999", kMax},
    {"99999999999999999999999999999", kMax},
    {"-2147483648", kMin},
    {"-2147483649", kMin},
    {"-99999999999", kMin},
};

TEST(TextAtoiSaturating, ReadsAsAtoiButHoldsAtTheLimits) {
  for (const IntegerCase& c : kIntegerCases)
    EXPECT_EQ(text::atoi_saturating(c.text), c.value) << c.text;
}

const IntegerCase kThousandthsCases[] = {
    {"12.3455", 12346},
    {"12.3454", 12345},
    {"-12.3455", -12346},
    {"15.8250275", 15825},
    {"1.5e-005", 0},
    {"1.5E+002", 150000},
    {"2.5e-4", 0},
    {"5e-4", 1},
    {"-0.0005", -1},
    {"-0.00049", 0},
    {"0.0005", 1},
    {"100", 100000},
    {"-100 100", -100000},
    {".5", 500},
    {"5.", 5000},
    {"+0.25", 250},
    {"-0", 0},
    {"abc", 0},
    {"", 0},
    {".", 0},
    {"-.e5", 0},
    {"7e", 7000},
    {"7e+", 7000},
    {"0.12345678901234567890", 123},
    {"0.99999999999999999999", 1000},
    {"2147483.647", kMax},
    {"2147483.6475", kMax},
    {"2147483.6465", 2147483647},
    {"-2147483.648", kMin},
    {"-2147483.6485", kMin},
    {"99999999999999999999999999999999999999999", kMax},
    {"1e999999999999", kMax},
    {"-1e400", kMin},
    {"1e-999999999999", 0},
    {"0.000000000000000000000000000000000000001e40", 10000},
};

TEST(TextDecimalThousandths, RoundsTheDecimalTextHalfAwayFromZero) {
  for (const IntegerCase& c : kThousandthsCases)
    EXPECT_EQ(text::decimal_thousandths(c.text), c.value) << c.text;
}

struct FormatCase {
  std::int32_t thousandths;
  const char* text;
};

const FormatCase kFormatCases[] = {
    {0, "0.000"},        {-1, "-0.001"},        {1, "0.001"},
    {12346, "12.346"},   {-12346, "-12.346"},   {-1000, "-1.000"},
    {100000, "100.000"}, {kMax, "2147483.647"}, {kMin, "-2147483.648"},
};

// Every text of at most four digits, with or without a decimal point anywhere among them:
// the plain reading gives what decimal_thousandths gives where it takes the text, and takes
// every such text with at most three decimals. Texts of other forms it leaves.
TEST(TextPlainThousandths, ReadsPlainTextsAsDecimalThousandthsDoes) {
  int taken = 0;
  for (int length = 1; length <= 4; ++length) {
    int limit = 1;
    for (int i = 0; i < length; ++i)
      limit *= 10;
    for (int number = 0; number < limit; ++number) {
      std::string digits = std::to_string(number);
      digits.insert(0, static_cast<std::size_t>(length) - digits.size(), '0');
      for (std::size_t point = 0; point <= digits.size() + 1; ++point) {
        std::string text = digits;
        if (point <= digits.size())
          text.insert(point, ".");
        std::int32_t thousandths = -1;
        bool plain = text::plain_thousandths(text, 4, thousandths);
        std::size_t decimals = point <= digits.size() ? digits.size() - point : 0;
        ASSERT_EQ(plain, decimals <= 3) << text;
        if (plain) {
          ASSERT_EQ(thousandths, text::decimal_thousandths(text)) << text;
          ++taken;
        }
      }
    }
  }
  EXPECT_GT(taken, 50000);
  for (const char* other : {"", ".", "1..5", "-0.5", "+1", "1e3", "0.5x", "12345", "0.1234"}) {
    std::int32_t thousandths = -1;
    EXPECT_FALSE(text::plain_thousandths(other, 4, thousandths)) << other;
  }
}

// Every count of digits, at its edges and between them: the digits std::to_chars writes.
TEST(TextPutDecimal, WritesTheDecimalDigitsOfAnyValue) {
  std::vector<std::uint32_t> values = {0u, 4294967295u};
  for (std::uint32_t power = 10; power <= 1000000000u; power *= 10) {
    values.push_back(power - 1);
    values.push_back(power);
    values.push_back(power + 1);
    if (power == 1000000000u)
      break;
  }
  std::mt19937 rng(20270106);
  for (int i = 0; i < 10000; ++i)
    values.push_back(static_cast<std::uint32_t>(rng()) >> (rng() % 32));
  for (std::uint32_t value : values) {
    char out[16];
    char expected[16];
    std::size_t length = text::put_decimal(out, value);
    auto [end, error] = std::to_chars(expected, expected + sizeof expected, value);
    ASSERT_EQ(std::string_view(out, length),
              std::string_view(expected, static_cast<std::size_t>(end - expected)));
  }
}

TEST(TextFormatThousandths, WritesThreeDecimalsWithAPoint) {
  for (const FormatCase& c : kFormatCases)
    EXPECT_EQ(text::format_thousandths(c.thousandths), c.text) << c.thousandths;
}

}  // namespace
