// The failure table: what each failure prints, the error number it sets, that its message
// is printed once in a conversion however often the failure is met, and that the first
// failure is kept with its place; the console sink that prints the messages.
#include "core/failure.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/conversion.h"
#include "core/messages.h"
#include "platform/console.h"
#include "tests/support/cases.h"

namespace {

using core::Failure;

struct FailureCase {
  const char* name;
  Failure failure;
  std::string message;
  int error_number;
  bool surf_not_whole;
};

const FailureCase kFailureCases[] = {
    {"Unreadable", Failure::kUnreadable, "", core::kErrorUnreadable, false},
    {"NotMetasequoia", Failure::kNotMetasequoia, "\n\nError!!\n\nIt is not Metasequoia file!!",
     core::kErrorUnreadable, false},
    {"NoObject", Failure::kNoObject, "\n\nError!!\n\nNo object have been found!!",
     core::kErrorUnreadable, false},
    {"NoVertex", Failure::kNoVertex, "\n\nError!!\n\nNo vertex has been found!!",
     core::kErrorUnreadable, false},
    {"CannotCreateWork", Failure::kCannotCreateWork, "\n\nError!!\n\nCan't create temporary file",
     core::kErrorCannotCreateWork, false},
    {"CannotOpenWork", Failure::kCannotOpenWork, "\n\nError!!\n\nCan't open temporary file.",
     core::kErrorCannotOpenWork, false},
    {"BadMaterialValue", Failure::kBadMaterialValue, "\n\nError!!\n\nToo much material value!!",
     core::kErrorBadMaterialValue, false},
    {"SurfNotWhole", Failure::kSurfNotWhole, "", core::kErrorCannotCreateWork, true},
};

std::string printed_by(core::Conversion& conversion, Failure failure,
                       core::FailurePlace place = {}) {
  platform::console_flush();
  testing::internal::CaptureStdout();
  fail(conversion, failure, std::move(place));
  platform::console_flush();
  return testing::internal::GetCapturedStdout();
}

class CoreFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(CoreFailure, PrintsOnceAndSetsItsErrorNumber) {
  const FailureCase& c = GetParam();
  core::Conversion conversion;
  EXPECT_EQ(printed_by(conversion, c.failure), c.message);
  EXPECT_EQ(conversion.error_number, c.error_number);
  EXPECT_EQ(conversion.surf_write_failed, c.surf_not_whole);
  EXPECT_EQ(printed_by(conversion, c.failure), "");
  EXPECT_EQ(conversion.error_number, c.error_number);
}

INSTANTIATE_TEST_SUITE_P(Table, CoreFailure, testing::ValuesIn(kFailureCases),
                         test_support::CaseName());

// Each failure has its own message: one already printed keeps no other from printing.
TEST(CoreFailure, OtherFailuresStillPrint) {
  core::Conversion conversion;
  printed_by(conversion, Failure::kNoObject);
  EXPECT_EQ(printed_by(conversion, Failure::kNoVertex), core::kNoVertexError);
  EXPECT_EQ(printed_by(conversion, Failure::kCannotCreateWork), core::kCannotCreateWorkError);
  EXPECT_EQ(conversion.error_number, core::kErrorCannotCreateWork);
}

// The first failure is the one a front end names, with the place it was found; later ones
// change the error number (the last counts) but neither the failure kept nor its place.
TEST(CoreFailure, KeepsTheFirstFailureWithItsPlace) {
  core::Conversion conversion;
  EXPECT_FALSE(conversion.first_failure);
  printed_by(conversion, Failure::kUnreadable, core::place_in("m.mqo", 3, "vertex 3 {\n"));
  printed_by(conversion, Failure::kNoObject, core::place_in("m.mqo"));
  printed_by(conversion, Failure::kCannotCreateWork, core::place_in("mat.$$$"));
  EXPECT_EQ(conversion.error_number, core::kErrorCannotCreateWork);
  ASSERT_TRUE(conversion.first_failure);
  EXPECT_EQ(*conversion.first_failure, Failure::kUnreadable);
  EXPECT_EQ(conversion.first_failure_place.file, "m.mqo");
  EXPECT_EQ(conversion.first_failure_place.line, 3);
  EXPECT_EQ(conversion.first_failure_place.text, "vertex 3 {");
}

// A place keeps the text up to kPlaceTextMax bytes and marks what it cut; a two-byte
// Shift_JIS character is kept whole or not at all.
TEST(CoreFailure, PlaceTextIsShortenedWithoutSplittingACharacter) {
  const std::string forty(core::kPlaceTextMax, 'a');
  const std::string kanji = "\x8a\xbf";  // one two-byte character
  struct Case {
    const char* name;
    std::string text;
    std::string kept;
  } cases[] = {
      {"Short", "col(1.0000", "col(1.0000"},
      {"LineEndDropped", "Hello world\n", "Hello world"},
      {"JustFits", forty, forty},
      {"OneByteTooLong", forty + "b", forty + "..."},
      {"CharacterAcrossTheLimit", forty.substr(1) + kanji, forty.substr(1) + "..."},
      {"CharacterBeforeTheLimit", forty.substr(2) + kanji + "c", forty.substr(2) + kanji + "..."},
  };
  for (const Case& c : cases) {
    core::FailurePlace place = core::place_in("m.mqo", 7, c.text);
    EXPECT_EQ(place.text, c.kept) << c.name;
    EXPECT_EQ(place.line, 7) << c.name;
    EXPECT_TRUE(place.known()) << c.name;
  }
  EXPECT_FALSE(core::FailurePlace{}.known());
}

// A silent sink prints no message; the failure is recorded all the same.
TEST(CoreFailure, SilentSinkPrintsNothing) {
  core::Conversion conversion;
  conversion.console = core::ConsoleSink(core::ConsoleSink::Mode::kSilent);
  EXPECT_EQ(printed_by(conversion, Failure::kNoVertex), "");
  EXPECT_EQ(conversion.error_number, core::kErrorUnreadable);
}

}  // namespace
