// The colour values of a material chunk that are too long, found all at once by the command
// line, checked against the conversion itself: fixing each value found, one after the other,
// the conversion refuses exactly the next one found, and none after the last. With how each
// value is written within the limit.
#include "cli/colour_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/failure.h"
#include "tests/support/cases.h"
#include "tests/support/conversion_runs.h"
#include "tests/support/corpus_support.h"
#include "tests/support/test_support.h"
#include "text/colour_value.h"

namespace {

// A document with the material lines `materials` and one face of each material, so that the
// material loop reads every line.
std::string document_with(const std::vector<std::string>& materials) {
  std::string document = "Metasequoia Document\nFormat Text Ver 1.0\n\nMaterial " +
                         std::to_string(materials.size()) + " {\n";
  for (const std::string& material : materials)
    document += material + "\n";
  document += "}\nObject \"o\" {\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n\tface " +
              std::to_string(materials.size()) + " {\n";
  for (std::size_t m = 0; m < materials.size(); ++m)
    document += "\t\t3 V(0 1 2) M(" + std::to_string(m) + ")\n";
  return document + "\t}\n}\nEof\n";
}

struct Refusal {
  std::int64_t line = 0;
  std::string text;
};

// The conversion's refusal of a colour value too long, if it refuses one.
std::optional<Refusal> refusal_of(const std::string& document) {
  test_support::write_file("m.mqo", document);
  convert::Options options;
  options.console = core::ConsoleSink::Mode::kSilent;
  convert::Result result = conversion_runs::convert_here("m.mqo", "m.srf", options);
  if (!result.failure || result.failure->cause != core::Failure::kBadMaterialValue)
    return std::nullopt;
  return Refusal{result.failure->place.line, result.failure->place.text};
}

std::vector<cli::ColourValue> found_from(const std::string& document, std::int64_t line) {
  test_support::write_file("found.mqo", document);
  platform::OwnedTextFile model =
      platform::open_owned_text_file("found.mqo", platform::TextMode::kRead);
  return cli::too_long_colour_values(model.get(), line);
}

// A value as the material loop keeps its text: its decimal points after the second dropped.
std::string as_the_loop_keeps_it(const std::string& value) {
  std::string kept;
  int points = 0;
  for (char c : value) {
    if (c == '.' && ++points > 2)
      continue;
    kept.push_back(c);
  }
  return kept;
}

// The document with the value at (line, column) of `length` bytes replaced.
std::string replaced(const std::string& document, std::int64_t line, std::size_t column,
                     std::size_t length, const std::string& by) {
  std::size_t at = 0;
  for (std::int64_t l = 1; l < line; ++l)
    at = document.find('\n', at) + 1;
  std::string changed = document;
  changed.replace(at + column, length, by);
  return changed;
}

// Finds the values from the conversion's first refusal, then fixes them one by one: each time
// the conversion refuses the next value found, and after the last it refuses none. Returns
// what was found.
std::vector<cli::ColourValue> expect_found_as_refused(std::string document) {
  std::optional<Refusal> first = refusal_of(document);
  if (!first)
    return {};
  std::vector<cli::ColourValue> found = found_from(document, first->line);
  std::map<std::int64_t, std::ptrdiff_t> shift;  // of the columns of a line by earlier fixes
  for (std::size_t k = 0;; ++k) {
    std::optional<Refusal> refusal = refusal_of(document);
    if (!refusal) {
      EXPECT_EQ(k, found.size()) << "the conversion refused fewer values than were found";
      break;
    }
    if (k == found.size()) {
      ADD_FAILURE() << "refused, not found: line " << refusal->line << " \"" << refusal->text
                    << "\"";
      break;
    }
    const cli::ColourValue& value = found[k];
    EXPECT_EQ(refusal->line, value.line) << value.text;
    EXPECT_TRUE(as_the_loop_keeps_it(value.text).starts_with(refusal->text))
        << value.text << " / " << refusal->text;
    std::optional<text::RoundedColourValue> rounded = text::colour_value_within_limit(value.text);
    std::string by = rounded ? rounded->text : "0.5";
    std::size_t column =
        static_cast<std::size_t>(static_cast<std::ptrdiff_t>(value.column) + shift[value.line]);
    document = replaced(document, value.line, column, value.text.size(), by);
    shift[value.line] +=
        static_cast<std::ptrdiff_t>(by.size()) - static_cast<std::ptrdiff_t>(value.text.size());
  }
  return found;
}

struct FoundCase {
  const char* name;
  std::vector<std::string> materials;
  std::vector<std::string> found;  // as "LINE:COLUMN:value", the column from 0
};

const FoundCase kFoundCases[] = {
    {"ThreeOnOneLine",
     {"\t\"a\" col(0.5648 0.5648 0.5648 1.000) dif(0.800) emi(0.000)"},
     {"5:9:0.5648", "5:16:0.5648", "5:23:0.5648"}},
    {"OverSeveralMaterials",
     {"\t\"a\" col(0.500 0.500 0.500 1.000) emi(0.000)",
      "\t\"b\" col(0.12345 0.500 0.500 1.000) emi(0.000)",
      "\t\"c\" col(0.500 0.500 0.500 1.000) emi(0.000)",
      "\t\"d\" col(0.500 0.500 0.500 0.75001) emi(0.000)"},
     {"6:9:0.12345", "8:27:0.75001"}},
    {"OnlyTheWholeWordCol",
     {"\t\"a\" shader(3) vcol(1) amb_col(0.12345 0.1 0.1) col(0.500 0.23456 0.5 1) emi(0)"},
     {"5:58:0.23456"}},
    {"QuotedValuesAndTheNameArePassedOver",
     {"\t\"col(0.11111)\" tex(\"col(0.22222)\") col(0.33333 0.5 0.5 1) emi(0)"},
     {"5:40:0.33333"}},
    {"NothingAfterTheEmissionList",
     {"\t\"a\" col(0.12345 0.5 0.5 1) emi(0.000) col(0.54321 0.5 0.5 1)"},
     {"5:9:0.12345"}},
    {"ListOpenAtTheLineEnd", {"\t\"a\" col(0.5 0.5 0.55555"}, {"5:17:0.55555"}},
    {"RunsOfBlanksAndAValueAtTheParenthesis",
     {"\t\"a\" col(0.5  0.5   0.5 0.98765)"},
     {"5:24:0.98765"}},
    {"PointsAndSignsCount",
     {"\t\"a\" col(1.2.3.4.5 -0.123 0..5 1)"},
     {"5:9:1.2.3.4.5", "5:19:-0.123"}},
};

class TooLongColourValues : public testing::TestWithParam<FoundCase> {};

TEST_P(TooLongColourValues, AreFoundAsTheConversionRefusesThem) {
  test_support::TempDir dir;
  std::vector<std::string> found;
  for (const cli::ColourValue& value : expect_found_as_refused(document_with(GetParam().materials)))
    found.push_back(std::to_string(value.line) + ":" + std::to_string(value.column) + ":" +
                    value.text);
  EXPECT_EQ(found, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(MaterialLines, TooLongColourValues, testing::ValuesIn(kFoundCases),
                         test_support::CaseName());

// Every model of the corpus that the conversion refuses for a colour value: all of them found
// at once, each as the conversion refuses it once the ones before are fixed.
TEST(TooLongColourValues, OfTheCorpusAreFoundAsTheConversionRefusesThem) {
  SKIP_WITHOUT_CORPUS();
  int models_with_such_values = 0;
  for (const std::string& name : corpus_support::corpus_models()) {
    SCOPED_TRACE(name);
    test_support::TempDir dir;
    if (!expect_found_as_refused(corpus_support::corpus_file(name)).empty())
      ++models_with_such_values;
  }
  EXPECT_GE(models_with_such_values, 1);
}

struct RoundingCase {
  const char* value;
  std::optional<std::string> within;
  int decimals;
};

TEST(ColourValueWithinLimit, RoundsToTheDecimalsThatFit) {
  const RoundingCase cases[] = {
      {"0.5648", "0.565", 3},         {"0.4704", "0.470", 3},      {"0.99996", "1.000", 3},
      {"00.12345", "0.123", 3},       {".56789", "0.568", 3},      {"-0.1234", "-0.12", 2},
      {"+0.1234", "0.123", 3},        {"9.9996", "10.00", 2},      {"12.3456", "12.35", 2},
      {"1234.5", "1235", 0},          {"9999.5", std::nullopt, 0}, {"12345", std::nullopt, 0},
      {"1.2.3.4.5", std::nullopt, 0}, {"0.5e-1", std::nullopt, 0},
  };
  for (const RoundingCase& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_TRUE(text::colour_value_too_long(c.value));
    std::optional<text::RoundedColourValue> rounded = text::colour_value_within_limit(c.value);
    ASSERT_EQ(rounded.has_value(), c.within.has_value());
    if (rounded) {
      EXPECT_EQ(rounded->text, *c.within);
      EXPECT_EQ(rounded->decimals, c.decimals);
      EXPECT_FALSE(text::colour_value_too_long(rounded->text));
    }
  }
}

TEST(ColourValueTooLong, CountsEveryCharacterButDecimalPoints) {
  const std::pair<const char*, bool> cases[] = {
      {"0.564", false}, {"0.5648", true}, {"1", false},    {"1.0000", true}, {"0..5.6", false},
      {"-0.12", false}, {"-0.123", true}, {"abcd", false}, {"abcde", true},  {"", false},
  };
  for (const auto& [value, too_long] : cases)
    EXPECT_EQ(text::colour_value_too_long(value), too_long) << value;
}

}  // namespace
