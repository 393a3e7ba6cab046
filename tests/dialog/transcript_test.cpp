// dialog: the conversion dialogue through the real executable. Each case runs the program in
// a fresh directory with scripted answers on a pipe and compares standard output byte for
// byte and the exit status. What the two stages print is theirs and is tested with them:
// from the start of stage 1 up to the completion line the output is cut out here.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "dialog/messages.h"
#include "scan/messages.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

using namespace dialog;

constexpr const char* kStageStart = scan::kStage1Start;
constexpr const char* kConversionCut = "<conversion>";
constexpr const char* kElapsedMasked = " (Elapsed time *)";
// The exit status of the key wait when standard input is not a terminal (-1).
constexpr int kStatusNoKey = 255;
constexpr int kStatusFinish = 1;

// A model file for the cases that convert; what the stages make of it is not looked at here.
constexpr const char* kModel = "Metasequoia Document\nFormat Text Ver 1.0\n\nEof\n";

// The transcript with every conversion (stage 1 start up to the completion line) replaced
// by one marker and every elapsed time masked.
std::string cut_conversions(const std::string& output) {
  std::string masked = test_support::mask_elapsed(output);
  std::string cut;
  std::size_t from = 0;
  for (;;) {
    std::size_t start = masked.find(kStageStart, from);
    if (start == std::string::npos)
      break;
    cut.append(masked, from, start - from);
    cut += kConversionCut;
    from = masked.find(kFinishAll, start);
    if (from == std::string::npos)
      return cut;
  }
  cut.append(masked, from, std::string::npos);
  return cut;
}

// The summary for two names, with the mark that follows it.
std::string summary(const std::string& mqo, const std::string& surf, bool overwrite) {
  std::string text = kSummary;
  std::size_t first = text.find("%s");
  text.replace(first, 2, mqo);
  std::size_t second = text.find("%s", first + mqo.size());
  text.replace(second, 2, surf);
  return text + (overwrite ? kOverwriteMark : kNewMark);
}

// The line that refuses `name`, the conversion's own file `own`.
std::string own_file_refused(const std::string& name, const std::string& own) {
  std::string text = kOwnFileRefused;
  std::size_t first = text.find("%s");
  text.replace(first, 2, name);
  text.replace(text.find("%s", first + name.size()), 2, own);
  return text;
}

const std::string kAskMqo = kMqoPrompt;
const std::string kAskSurf = kSurfPrompt;
const std::string kAskOverwrite = kOverwriteQuestion;
const std::string kAskOverwriteAgain = kOverwriteAgain;
const std::string kConfirm = std::string(kConfirmation) + kStartConversion;
const std::string kCancel = kCancelled;
const std::string kNoMqo = kMqoCannotOpen;
const std::string kNoSurf = kSurfCannotCreate;
// A conversion as the dialogue frames it, up to the continue question.
const std::string kConversion = std::string(kConversionCut) + kFinishAll + kElapsedMasked +
                                kConversionComplete + kContinueQuestion;
const std::string kAskContinueAgain = kContinueAgain;
const std::string kNextCycle = kContinueYes;
const std::string kKeyWait = kPressKey;

std::string repeated(char c, std::size_t n) {
  return std::string(n, c);
}

enum class FixtureKind { kFile, kDirectory, kSymlink, kHardLink };

struct Fixture {
  FixtureKind kind;
  std::string name;
  std::string content;  // a file's bytes, a link's target
};

Fixture file(const std::string& name, const std::string& content = kModel) {
  return {FixtureKind::kFile, name, content};
}
Fixture directory(const std::string& name) {
  return {FixtureKind::kDirectory, name, ""};
}
[[maybe_unused]] Fixture symlink_to(const std::string& name, const std::string& target) {
  return {FixtureKind::kSymlink, name, target};
}
Fixture hard_link_to(const std::string& name, const std::string& target) {
  return {FixtureKind::kHardLink, name, target};
}

struct DialogueCase {
  std::string name;
  std::vector<Fixture> fixtures;
  std::string input;
  std::string transcript;
  int status;
  // False for the cases that run a conversion; the others must leave every fixture as it
  // was and create nothing.
  bool converts = false;
};

void make_fixtures(const std::vector<Fixture>& fixtures) {
  for (const Fixture& f : fixtures) {
    switch (f.kind) {
      case FixtureKind::kFile:
        test_support::write_file(f.name, f.content);
        break;
      case FixtureKind::kDirectory:
        ASSERT_TRUE(test_support::make_directory(f.name)) << f.name;
        break;
      case FixtureKind::kSymlink:
#ifdef _WIN32
        FAIL() << "no symbolic links in the Windows cases: " << f.name;
#else
        ASSERT_EQ(symlink(f.content.c_str(), f.name.c_str()), 0) << f.name;
#endif
        break;
      case FixtureKind::kHardLink:
        ASSERT_TRUE(test_support::make_hard_link(f.content, f.name)) << f.name;
        break;
    }
  }
}

void expect_fixtures_untouched(const std::string& dir, const std::vector<Fixture>& fixtures) {
  std::vector<std::string> names;
  for (const Fixture& f : fixtures) {
    names.push_back(f.name);
    test_support::FileKind kind = test_support::file_kind(f.name);
    ASSERT_NE(kind, test_support::FileKind::kNone) << f.name;
    if (f.kind == FixtureKind::kFile) {
      EXPECT_EQ(kind, test_support::FileKind::kFile) << f.name;
      EXPECT_EQ(test_support::read_file(f.name), f.content) << f.name;
    }
    if (f.kind == FixtureKind::kDirectory) {
      EXPECT_EQ(kind, test_support::FileKind::kDirectory) << f.name;
      EXPECT_TRUE(test_support::list_dir(f.name).empty()) << f.name;
    }
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(test_support::list_dir(dir), names);
}

std::vector<DialogueCase> state_table_cases() {
  const Fixture box = file("box.mqo");
  const Fixture old_surf = file("old.srf", "SURF\nE\n");
  const std::string box_confirmed =
      kAskMqo + kAskSurf + summary("box.mqo", "out.srf", false) + kConfirm + kConversion;
  return {
      {"FinishAtTheMqoPrompt", {box}, "finish\n", kAskMqo, kStatusFinish},
      {"FinishAtTheSurfPrompt", {box}, "box\nfinish\n", kAskMqo + kAskSurf, kStatusFinish},
      {"FinishAtTheConfirmation",
       {box},
       "box\nout\nfinish\n",
       kAskMqo + kAskSurf + summary("box.mqo", "out.srf", false) + kConfirm,
       kStatusFinish},
      {"TwoWordsOnOneLineAnswerBothPrompts",
       {box},
       "box out\nfinish\n",
       kAskMqo + kAskSurf + summary("box.mqo", "out.srf", false) + kConfirm,
       kStatusFinish},
      {"AnswersSeparatedByEveryKindOfWhiteSpace",
       {box},
       " \tbox\r\n\vout\f\r\nfinish",
       kAskMqo + kAskSurf + summary("box.mqo", "out.srf", false) + kConfirm,
       kStatusFinish},
      {"CapitalisedFinishIsAFileName",
       {file("Finish.mqo")},
       "Finish\nFINISH\nfinish\n",
       kAskMqo + kAskSurf + summary("Finish.mqo", "FINISH.srf", false) + kConfirm,
       kStatusFinish},
      {"MissingMqoFileStartsOver",
       {box},
       "missing\nbox\nfinish\n",
       kAskMqo + kNoMqo + kAskMqo + kAskSurf,
       kStatusFinish},
      {"DirectoryAsMqoFileStartsOver",
       {directory("models.mqo")},
       "models\nFinish\nfinish\n",
       kAskMqo + kNoMqo + kAskMqo + kNoMqo + kAskMqo,
       kStatusFinish},
      {"CancelStartsOverWithoutCreatingTheSurfFile",
       {box},
       "box\nout\ncancel\nfinish\n",
       kAskMqo + kAskSurf + summary("box.mqo", "out.srf", false) + kConfirm + kCancel + kAskMqo,
       kStatusFinish},
      {"OtherConfirmationAnswersAskAgainWithoutTheSummary",
       {box},
       "box\nout\nyes\nOK\ny\nfinish\n",
       kAskMqo + kAskSurf + summary("box.mqo", "out.srf", false) + kConfirm + kConfirm + kConfirm +
           kConfirm,
       kStatusFinish},
      {"OverwriteYes",
       {box, old_surf},
       "box\nold\ny\nfinish\n",
       kAskMqo + kAskSurf + kAskOverwrite + summary("box.mqo", "old.srf", true) + kConfirm,
       kStatusFinish},
      {"OverwriteNoAsksForAnotherSurfNameOnly",
       {box, old_surf},
       "box\nold\nn\nnew\nfinish\n",
       kAskMqo + kAskSurf + kAskOverwrite + kAskSurf + summary("box.mqo", "new.srf", false) +
           kConfirm,
       kStatusFinish},
      {"OverwriteOtherAnswersAskAgainAndFinishIsOneOfThem",
       {box, old_surf},
       "box\nold\nfinish\nY\nyes\nN\ny\nfinish\n",
       kAskMqo + kAskSurf + kAskOverwrite + kAskOverwriteAgain + kAskOverwriteAgain +
           kAskOverwriteAgain + kAskOverwriteAgain + summary("box.mqo", "old.srf", true) + kConfirm,
       kStatusFinish},
      {"OverwriteMarkOnlyInTheSummaryAfterYes",
       {box, old_surf},
       "box\nold\ny\ncancel\nbox\nnew\nfinish\n",
       kAskMqo + kAskSurf + kAskOverwrite + summary("box.mqo", "old.srf", true) + kConfirm +
           kCancel + kAskMqo + kAskSurf + summary("box.mqo", "new.srf", false) + kConfirm,
       kStatusFinish},
      {"SurfNameOfADirectoryIsAskedAboutAndCannotBeCreated",
       {box, directory("out.srf")},
       "box\nout\ny\nok\nfinish\n",
       kAskMqo + kAskSurf + kAskOverwrite + summary("box.mqo", "out.srf", true) + kConfirm +
           kNoSurf + kAskMqo,
       kStatusFinish},
#ifndef _WIN32
      {"SurfNameOfADanglingLinkIsAskedAbout",
       {box, symlink_to("out.srf", "nowhere")},
       "box\nout\nfinish\n",
       kAskMqo + kAskSurf + kAskOverwrite + kAskOverwriteAgain,
       kStatusFinish},
#endif
      {"SurfNameOfTheMqoFileItselfCannotBeCreated",
       {file("a.mqo.srf")},
       "a.mqo.srf\na.mqo.srf\ny\nok\nfinish\n",
       kAskMqo + kAskSurf + kAskOverwrite + summary("a.mqo.srf", "a.mqo.srf", true) + kConfirm +
           kNoSurf + kAskMqo,
       kStatusFinish},
      {"SurfNameHardLinkedToTheMqoFileCannotBeCreated",
       {box, hard_link_to("link.srf", "box.mqo")},
       "box\nlink\ny\nok\nfinish\n",
       kAskMqo + kAskSurf + kAskOverwrite + summary("box.mqo", "link.srf", true) + kConfirm +
           kNoSurf + kAskMqo,
       kStatusFinish},
#ifndef _WIN32
      {"SurfNameLinkingToTheMqoFileCannotBeCreated",
       {box, symlink_to("link.srf", "box.mqo")},
       "box\nlink\ny\nok\nfinish\n",
       kAskMqo + kAskSurf + kAskOverwrite + summary("box.mqo", "link.srf", true) + kConfirm +
           kNoSurf + kAskMqo,
       kStatusFinish},
#endif
      // A name of the conversion's own files in this directory is refused with a line that
      // says so, and the same question is asked again.
      {"MqoFileHardLinkedToAWorkFileIsAskedAgain",
       {box, hard_link_to("tmp.$$$", "box.mqo")},
       "box\nfinish\n",
       kAskMqo + own_file_refused("box.mqo", "tmp.$$$") + kAskMqo,
       kStatusFinish},
      {"MqoPathToAWorkFileIsAskedAgain",
       {box, file("ver.$$$"), directory("d.mqo")},
       "d.mqo/../ver.$$$\nbox\nfinish\n",
       kAskMqo + own_file_refused("d.mqo/../ver.$$$", "ver.$$$") + kAskMqo + kAskSurf,
       kStatusFinish},
      {"SurfPathToAWorkFileIsAskedAgain",
       {box, directory("d.srf")},
       "box\nd.srf/../face.$$$\nd.srf/../lock.$$$\nout\nfinish\n",
       kAskMqo + kAskSurf + own_file_refused("d.srf/../face.$$$", "face.$$$") + kAskSurf +
           own_file_refused("d.srf/../lock.$$$", "lock.$$$") + kAskSurf +
           summary("box.mqo", "out.srf", false) + kConfirm,
       kStatusFinish},
      {"SurfPathIntoAnotherDirectoryIsTaken",
       {box, directory("d.srf")},
       "box\nd.srf/face.$$$\nfinish\n",
       kAskMqo + kAskSurf + summary("box.mqo", "d.srf/face.$$$", false) + kConfirm,
       kStatusFinish},
#ifndef _WIN32
      {"SurfLinkToAWorkFileNotYetMadeIsAskedAgain",
       {box, symlink_to("l.srf", "sc.$$$")},
       "box\nl\nfinish\n",
       kAskMqo + kAskSurf + own_file_refused("l.srf", "sc.$$$") + kAskSurf,
       kStatusFinish},
#endif
      // Over-long answers are refused whole and the same question is asked again.
      {"MqoTokenOver39BytesIsRefused",
       {box},
       repeated('m', 40) + " box\nfinish\n",
       kAskMqo + kAskMqo + kAskSurf,
       kStatusFinish},
      {"MqoNameOver39BytesWithItsExtensionIsRefused",
       {box, file(repeated('m', 35) + ".mqo")},
       repeated('m', 36) + "\n" + repeated('m', 35) + "\nfinish\n",
       kAskMqo + kAskMqo + kAskSurf,
       kStatusFinish},
      {"MqoTokenOf39BytesHoldingTheExtensionIsTaken",
       {file(repeated('m', 35) + ".mqo")},
       repeated('m', 35) + ".mqo\nfinish\n",
       kAskMqo + kAskSurf,
       kStatusFinish},
      {"SurfTokenOver39BytesIsRefused",
       {box},
       "box\n" + repeated('s', 300) + "\nout\nfinish\n",
       kAskMqo + kAskSurf + kAskSurf + summary("box.mqo", "out.srf", false) + kConfirm,
       kStatusFinish},
      {"SurfNameOver39BytesWithItsExtensionIsRefused",
       {box},
       "box\n" + repeated('s', 36) + "\n" + repeated('s', 35) + "\nfinish\n",
       kAskMqo + kAskSurf + kAskSurf + summary("box.mqo", repeated('s', 35) + ".srf", false) +
           kConfirm,
       kStatusFinish},
      {"OverwriteAnswerOver99BytesIsRefused",
       {box, old_surf},
       "box\nold\n" + repeated('y', 100) + "\n" + repeated('y', 99) + "\ny\nfinish\n",
       kAskMqo + kAskSurf + kAskOverwrite + kAskOverwriteAgain + kAskOverwriteAgain +
           summary("box.mqo", "old.srf", true) + kConfirm,
       kStatusFinish},
      {"ConfirmationAnswerOver255BytesIsRefused",
       {box},
       "box\nout\n" + repeated('o', 256) + "\n" + repeated('o', 255) + "\nfinish\n",
       kAskMqo + kAskSurf + summary("box.mqo", "out.srf", false) + kConfirm + kConfirm + kConfirm,
       kStatusFinish},
      // End of the answers: the program ends as after "finish", wherever it waits.
      {"EndOfInputAtTheMqoPrompt", {box}, "", kAskMqo, kStatusFinish},
      {"EndOfInputAfterARefusedMqoToken",
       {box},
       repeated('m', 80),
       kAskMqo + kAskMqo,
       kStatusFinish},
      {"EndOfInputAtTheSurfPrompt", {box}, "box\n", kAskMqo + kAskSurf, kStatusFinish},
      {"EndOfInputAtTheOverwriteQuestion",
       {box, old_surf},
       "box\nold\n",
       kAskMqo + kAskSurf + kAskOverwrite,
       kStatusFinish},
      {"EndOfInputAfterAnOtherOverwriteAnswer",
       {box, old_surf},
       "box\nold\nmaybe\n",
       kAskMqo + kAskSurf + kAskOverwrite + kAskOverwriteAgain,
       kStatusFinish},
      {"EndOfInputAtTheConfirmation",
       {box},
       "box\nout\n",
       kAskMqo + kAskSurf + summary("box.mqo", "out.srf", false) + kConfirm,
       kStatusFinish},
      {"EndOfInputAtTheContinueQuestion",
       {box},
       "box\nout\nok\n",
       box_confirmed,
       kStatusFinish,
       true},
      {"EndOfInputAfterAnOtherContinueAnswer",
       {box},
       "box\nout\nok\nmaybe\n",
       box_confirmed + kAskContinueAgain,
       kStatusFinish,
       true},
      // A conversion and what follows it.
      {"NoAtTheContinueQuestionWaitsForAKeyThatAPipeCannotGive",
       {box},
       "box\nout\nok\nn\n",
       box_confirmed + kKeyWait,
       kStatusNoKey,
       true},
      {"ContinueQuestionTakesOnlyYAndN",
       {box},
       "box\nout\nok\nfinish\nY\nyes\n" + repeated('y', 40) + "\n" + repeated('n', 39) + "\nn\n",
       box_confirmed + kAskContinueAgain + kAskContinueAgain + kAskContinueAgain +
           kAskContinueAgain + kAskContinueAgain + kKeyWait,
       kStatusNoKey,
       true},
      {"YesAtTheContinueQuestionStartsANewCycle",
       {box},
       "box\nout\nok\ny\nbox\nagain\nok\nn\n",
       box_confirmed + kNextCycle + kAskMqo + kAskSurf + summary("box.mqo", "again.srf", false) +
           kConfirm + kConversion + kKeyWait,
       kStatusNoKey,
       true},
      {"ConfirmationAfterOtherAnswersConverts",
       {box},
       "box\nout\ncontinue\nok\nn\n",
       kAskMqo + kAskSurf + summary("box.mqo", "out.srf", false) + kConfirm + kConfirm +
           kConversion + kKeyWait,
       kStatusNoKey,
       true},
  };
}

// Name composition: the extension is added unless the token holds it anywhere (case matters).
struct NameCase {
  const char* name;
  std::string mqo_token;
  std::string mqo_name;
  std::string surf_token;
  std::string surf_name;
};

std::vector<NameCase> name_cases() {
  return {
      {"PlainTokensGetTheExtension", "box", "box.mqo", "out", "out.srf"},
      {"TokensWithTheExtensionStay", "box.mqo", "box.mqo", "out.srf", "out.srf"},
      {"UpperCaseExtensionIsNotTheExtension", "box.MQO", "box.MQO.mqo", "out.SRF", "out.SRF.srf"},
      {"ExtensionInsideTheTokenCounts", "old.mqo.bak", "old.mqo.bak", "new.srf.txt", "new.srf.txt"},
      {"OtherExtensionAloneIsNotEnough", "box.srf", "box.srf.mqo", "out.mqo", "out.mqo.srf"},
      // Shift_JIS bytes (a box) belong to the token like any other.
      {"ShiftJisBytesArePartOfTheName", "\x94\xa0", "\x94\xa0.mqo", "\x94\xa0", "\x94\xa0.srf"},
  };
}

std::vector<DialogueCase> name_composition_cases() {
  std::vector<DialogueCase> cases;
  for (const NameCase& n : name_cases()) {
    // The file is under the name that the typed one stands for.
    cases.push_back({std::string("Names") + n.name,
                     {file(test_support::typed_name(n.mqo_name))},
                     n.mqo_token + "\n" + n.surf_token + "\nfinish\n",
                     kAskMqo + kAskSurf + summary(n.mqo_name, n.surf_name, false) + kConfirm,
                     kStatusFinish});
  }
  return cases;
}

std::vector<DialogueCase> all_cases() {
  std::vector<DialogueCase> cases = state_table_cases();
  for (DialogueCase& c : name_composition_cases())
    cases.push_back(c);
  return cases;
}

class DialogTranscript : public testing::TestWithParam<DialogueCase> {};

TEST_P(DialogTranscript, PrintsExactlyAndEndsWithItsStatus) {
  const DialogueCase& c = GetParam();
  test_support::TempDir dir;
  make_fixtures(c.fixtures);
  test_support::Outcome run =
      test_support::launch({.dir = dir.path(), .input = c.input, .timeout_seconds = 30});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(cut_conversions(run.output), c.transcript);
  EXPECT_EQ(run.status, c.status);
  if (!c.converts)
    expect_fixtures_untouched(dir.path(), c.fixtures);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogTranscript, testing::ValuesIn(all_cases()),
                         test_support::CaseName());

}  // namespace
