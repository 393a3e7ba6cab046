// Hostile console input, through the real executable: standard input closed or ending at
// every prompt, tokens far longer than any answer, binary and NUL bytes in names and
// answers. The program must end or ask again with its own messages, never hang, and leave
// the user's files as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialog/messages.h"
#include "surf/messages.h"
#include "tests/app/hostile_support.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

using hostile::kModel;
using hostile::kModelSurf;
using test_support::list_dir;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

constexpr const char* kUserSurfBytes = "an older SURF file\n";
constexpr std::size_t kHugeToken = 1 << 20;
constexpr std::size_t kLongestMqoBase = 35;  // with ".mqo" the 39 bytes a name may hold

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::size_t occurrences(const std::string& output, const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
    ++count;
  return count;
}

enum class Surf { kNone, kOlder };  // what stands under s.srf before the run

// Runs the program in a fresh directory holding m.mqo (and s.srf when `surf_before` says
// so) plus the files of `more_models` (names as typed), each a copy of the model, and checks
// that it ended by itself and left every model as it was.
test_support::Outcome run_with(const TempDir& dir, const std::string& input,
                               test_support::Input input_kind, Surf surf_before,
                               const std::vector<std::string>& more_models = {}) {
  write_file("m.mqo", kModel);
  for (const std::string& name : more_models)
    write_file(test_support::typed_name(name), kModel);
  if (surf_before == Surf::kOlder)
    write_file("s.srf", kUserSurfBytes);
  auto outcome =
      test_support::launch({.dir = dir.path(), .input = input, .input_kind = input_kind});
  EXPECT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(read_file("m.mqo"), kModel);
  for (const std::string& name : more_models)
    EXPECT_EQ(read_file(test_support::typed_name(name)), kModel);
  return outcome;
}

struct EndCase {
  const char* name;
  test_support::Input input_kind;
  std::string input;
  Surf surf_before;
  const char* last_message;  // what the program printed last before the input ran out
  bool converted;            // whether s.srf holds the converted model afterwards
};

class InputEnds : public testing::TestWithParam<EndCase> {};

TEST_P(InputEnds, EndsTheProgramAsAfterFinish) {
  const EndCase& c = GetParam();
  TempDir dir;
  auto outcome = run_with(dir, c.input, c.input_kind, c.surf_before);
  EXPECT_EQ(outcome.status, hostile::kStatusFinish);
  EXPECT_TRUE(ends_with(outcome.output, c.last_message)) << outcome.output;
  std::vector<std::string> files = {"m.mqo"};
  if (c.converted || c.surf_before == Surf::kOlder)
    files.push_back("s.srf");
  EXPECT_EQ(list_dir("."), files);
  if (c.converted) {
    EXPECT_EQ(read_file("s.srf"), kModelSurf);
  } else if (c.surf_before == Surf::kOlder) {
    EXPECT_EQ(read_file("s.srf"), kUserSurfBytes);
  }
}

const test_support::Input kPipe = test_support::Input::kPipe;

INSTANTIATE_TEST_SUITE_P(
    AtEveryPrompt, InputEnds,
    testing::Values(
        EndCase{"ClosedAtTheMqoPrompt", test_support::Input::kClosed, "", Surf::kNone,
                dialog::kMqoPrompt, false},
        EndCase{"EmptyAtTheMqoPrompt", kPipe, "", Surf::kNone, dialog::kMqoPrompt, false},
        EndCase{"BlanksOnlyAtTheMqoPrompt", kPipe, " \t\r\n\v\f\n", Surf::kNone, dialog::kMqoPrompt,
                false},
        EndCase{"AfterAMissingMqoFile", kPipe, "nosuch\n", Surf::kNone, dialog::kMqoPrompt, false},
        EndCase{"AtTheSurfPrompt", kPipe, "m\n", Surf::kNone, dialog::kSurfPrompt, false},
        EndCase{"AtTheOverwriteQuestion", kPipe, "m\ns\n", Surf::kOlder, dialog::kOverwriteQuestion,
                false},
        EndCase{"AtTheRepeatedOverwriteQuestion", kPipe, "m\ns\nmaybe\n", Surf::kOlder,
                dialog::kOverwriteAgain, false},
        EndCase{"AtTheSurfPromptAfterNo", kPipe, "m\ns\nn\n", Surf::kOlder, dialog::kSurfPrompt,
                false},
        EndCase{"AtTheConfirmation", kPipe, "m\ns\n", Surf::kNone, dialog::kStartConversion, false},
        EndCase{"AtTheRepeatedConfirmation", kPipe, "m\ns\nperhaps\n", Surf::kNone,
                dialog::kStartConversion, false},
        EndCase{"AtTheContinueQuestion", kPipe, "m\ns\nok\n", Surf::kNone,
                dialog::kContinueQuestion, true},
        EndCase{"AtTheRepeatedContinueQuestion", kPipe, "m\ns\nok\nwhat\n", Surf::kNone,
                dialog::kContinueAgain, true},
        EndCase{"AtTheSecondCycle", kPipe, "m\ns\nok\ny\n", Surf::kNone, dialog::kMqoPrompt, true}),
    test_support::CaseName());

TEST(HostileConsole, NameOfThirtyNineBytesIsTaken) {
  TempDir dir;
  std::string base(kLongestMqoBase, 'm');
  write_file(base + ".mqo", kModel);
  auto outcome = test_support::launch({.dir = dir.path(), .input = base + "\ns\nok\nn\n"});
  ASSERT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.status, hostile::kStatusNoKey);
  EXPECT_EQ(read_file("s.srf"), kModelSurf);
}

// A token the dialogue refuses (the question is asked again) or takes byte for byte.
struct TokenCase {
  const char* name;
  std::string input;
  Surf surf_before;
  const char* message;  // printed `times` times
  std::size_t times;
  int status;
  std::string surf_name;  // the SURF file the run writes, or empty
};

class Tokens : public testing::TestWithParam<TokenCase> {};

#ifdef _WIN32
// Windows names are characters, so the binary name is Shift_JIS whose trail bytes are the
// characters "\\" and "}"; bytes that are no Shift_JIS text cannot be a name.
const std::string kBinaryMqoStem = "\x83\x5c\x83\x7d";
const std::string kBinarySurfStem = "\x95\x5c";
#else
const std::string kBinaryMqoStem = "\x83\x7d\xfe\x01\x7f";
const std::string kBinarySurfStem = "\x80\xff\x1a";
#endif

// Beside m.mqo the directory holds a second copy of the model under a binary name.
TEST_P(Tokens, AreRefusedOrTakenAsBytes) {
  const TokenCase& c = GetParam();
  TempDir dir;
  const std::string binary_mqo = kBinaryMqoStem + ".mqo";
  auto outcome = run_with(dir, c.input, test_support::Input::kPipe, c.surf_before, {binary_mqo});
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(occurrences(outcome.output, c.message), c.times) << outcome.output;
  std::vector<std::string> expected = {"m.mqo", test_support::typed_name(binary_mqo)};
  if (c.surf_before == Surf::kOlder) {
    EXPECT_EQ(read_file("s.srf"), kUserSurfBytes);
    expected.push_back("s.srf");
  }
  std::vector<std::string> after = list_dir(".");
  if (!c.surf_name.empty()) {
    const std::string surf = test_support::typed_name(c.surf_name);
    EXPECT_EQ(read_file(surf), kModelSurf);
    after.erase(std::remove(after.begin(), after.end(), surf), after.end());
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after, expected);
}

std::string huge(char c) {
  return std::string(kHugeToken, c);
}

std::string with_nul(const std::string& a, const std::string& b) {
  return a + std::string(1, '\0') + b;
}

INSTANTIATE_TEST_SUITE_P(
    LongAtEveryPrompt, Tokens,
    testing::Values(TokenCase{"MqoName", huge('m') + "\nfinish\n", Surf::kNone, dialog::kMqoPrompt,
                              2, hostile::kStatusFinish, ""},
                    TokenCase{"MqoNameOneByteTooLong",
                              std::string(kLongestMqoBase + 1, 'm') + "\nfinish\n", Surf::kNone,
                              dialog::kMqoPrompt, 2, hostile::kStatusFinish, ""},
                    TokenCase{"SurfName", "m\n" + huge('s') + "\nfinish\n", Surf::kNone,
                              dialog::kSurfPrompt, 2, hostile::kStatusFinish, ""},
                    TokenCase{"OverwriteAnswer", "m\ns\n" + huge('y') + "\nn\nfinish\n",
                              Surf::kOlder, dialog::kOverwriteAgain, 1, hostile::kStatusFinish, ""},
                    TokenCase{"ConfirmationAnswer", "m\ns\n" + huge('o') + "\nfinish\n",
                              Surf::kNone, dialog::kStartConversion, 2, hostile::kStatusFinish, ""},
                    TokenCase{"ContinueAnswer", "m\ns\nok\n" + huge('n') + "\nn\n", Surf::kNone,
                              dialog::kContinueAgain, 1, hostile::kStatusNoKey, "s.srf"}),
    test_support::CaseName());

std::vector<TokenCase> binary_cases() {
  std::vector<TokenCase> cases = {
      {"NulInTheMqoName", with_nul("m", "x") + "\nfinish\n", Surf::kNone, dialog::kMqoCannotOpen, 1,
       hostile::kStatusFinish, ""},
      {"NulInTheSurfName", "m\n" + with_nul("s", ".srf") + "\nok\nfinish\n", Surf::kNone,
       dialog::kSurfCannotCreate, 1, hostile::kStatusFinish, ""},
      {"BinaryNames", kBinaryMqoStem + "\n" + kBinarySurfStem + "\nok\nn\n", Surf::kNone,
       surf::kConversionCompleted, 1, hostile::kStatusNoKey, kBinarySurfStem + ".srf"},
      {"NulInTheConfirmation", "m\ns\n" + with_nul("ok", "") + "\nfinish\n", Surf::kNone,
       dialog::kStartConversion, 2, hostile::kStatusFinish, ""},
      {"BinaryConfirmation", "m\ns\n" + with_nul("\x82\xa0\xff", "\x01") + "\nfinish\n",
       Surf::kNone, dialog::kStartConversion, 2, hostile::kStatusFinish, ""},
      {"NulInTheContinueAnswer", "m\ns\nok\n" + with_nul("y", "") + "\nn\n", Surf::kNone,
       dialog::kContinueAgain, 1, hostile::kStatusNoKey, "s.srf"},
  };
#ifdef _WIN32
  // A lead byte without a valid trail byte.
  cases.push_back({"MqoNameThatIsNoShiftJis", "\x83\x01x\nm\ns\nfinish\n", Surf::kNone,
                   dialog::kMqoCannotOpen, 1, hostile::kStatusFinish, ""});
  cases.push_back({"SurfNameThatIsNoShiftJis", "m\nx\x9f\nok\nfinish\n", Surf::kNone,
                   dialog::kSurfCannotCreate, 1, hostile::kStatusFinish, ""});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(BinaryInNamesAndAnswers, Tokens, testing::ValuesIn(binary_cases()),
                         test_support::CaseName());

}  // namespace
