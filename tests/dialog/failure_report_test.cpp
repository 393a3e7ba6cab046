// A failed conversion: what its clean-up removes for each error number (in-process), and
// what the dialogue prints and leaves on disk through the real executable.
#include "dialog/failure_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "convert/clean_up.h"
#include "core/conversion.h"
#include "dialog/messages.h"
#include "platform/text_file.h"
#include "scan/messages.h"
#include "tests/scan/fixtures.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

using core::WorkFile;
using test_support::list_dir;
using test_support::TempDir;
using test_support::write_file;

constexpr const char* kSurfName = "out.srf";

const std::set<std::string> kEveryWorkFile = {"tmp.$$$", "ver.$$$",  "vern.$$$", "face.$$$",
                                              "mat.$$$", "facd.$$$", "sc.$$$",   "serch.$$$"};

std::set<std::string> names_in(const std::string& path) {
  std::vector<std::string> names = list_dir(path);
  return {names.begin(), names.end()};
}

std::set<std::string> without(std::set<std::string> names, const std::set<std::string>& gone) {
  for (const std::string& name : gone)
    names.erase(name);
  return names;
}

struct RemovalCase {
  const char* name;
  int error_number;
  bool translucency_file_open;  // stage 2 created "sc.$$$" and holds it open
  std::set<WorkFile> created;   // what the conversion created
  std::set<std::string> removed;
};

class FailedConversionCleanUp : public testing::TestWithParam<RemovalCase> {};

// Every work file stands in the directory, some left by an earlier run, the others
// created by this conversion.
TEST_P(FailedConversionCleanUp, RemovesTheFilesOfItsErrorNumberAndTheSurfFile) {
  const RemovalCase& c = GetParam();
  TempDir dir;
  for (const std::string& name : kEveryWorkFile)
    write_file(name, "left by an earlier conversion\n");
  write_file(kSurfName, "SURF\r\n");
  core::Conversion conversion;
  conversion.error_number = c.error_number;
  for (WorkFile file : c.created)
    ASSERT_NE(conversion.work_files.create(file), nullptr);
  if (c.translucency_file_open) {
    platform::TextFile* sc = conversion.work_files.create(WorkFile::kSc);
    ASSERT_NE(sc, nullptr);
    platform::write_text(sc, "\nZA 0 128");
  }
  platform::OutputFile surf;
  ASSERT_EQ(surf.create({.name = kSurfName, .replacing = platform::Replacing::kAnything}),
            platform::TargetCheck::kReady);
  convert::remove_failed_conversion(conversion, surf);
  EXPECT_EQ(names_in(dir.path()), without(kEveryWorkFile, c.removed));
  EXPECT_FALSE(conversion.work_files.holds(WorkFile::kSc));
}

const RemovalCase kRemovalCases[] = {
    {"UnreadableDocument",
     core::kErrorUnreadable,
     false,
     {WorkFile::kTmp, WorkFile::kVer, WorkFile::kVern, WorkFile::kFace, WorkFile::kMat},
     {"ver.$$$", "vern.$$$", "face.$$$", "mat.$$$"}},
    {"UnreadableColourAfterTranslucency",
     core::kErrorUnreadable,
     true,
     {WorkFile::kTmp, WorkFile::kVer, WorkFile::kVern, WorkFile::kFace, WorkFile::kMat},
     {"ver.$$$", "vern.$$$", "face.$$$", "mat.$$$", "sc.$$$"}},
    {"WorkFileCannotBeCreated",
     core::kErrorCannotCreateWork,
     false,
     {WorkFile::kTmp, WorkFile::kVer, WorkFile::kVern},
     {"tmp.$$$", "ver.$$$", "vern.$$$"}},
    {"TmpCannotBeReadBack", core::kErrorCannotOpenWork, false, {WorkFile::kTmp}, {"tmp.$$$"}},
    {"BadMaterialValue",
     core::kErrorBadMaterialValue,
     true,
     {WorkFile::kVer, WorkFile::kVern, WorkFile::kFace, WorkFile::kMat, WorkFile::kFacd},
     {"ver.$$$", "vern.$$$", "face.$$$", "sc.$$$"}},
};

INSTANTIATE_TEST_SUITE_P(ErrorNumbers, FailedConversionCleanUp, testing::ValuesIn(kRemovalCases),
                         test_support::CaseName());

// Through the executable.

constexpr const char* kAnswers = "name\nout\nok\nn\n";
const std::string kReportStart = "\n\n\nError!!\n\nError number ";
const std::string kStage1Start = scan::kStage1Start;

const char* error_line(int error_number) {
  switch (error_number) {
    case 1:
      return dialog::kErrorLine1;
    case 2:
      return dialog::kErrorLine2;
    default:
      return dialog::kErrorLine3;
  }
}

// Everything the program prints from the report up to the continue question.
std::string report_and_completion(int error_number) {
  return kReportStart + std::to_string(error_number) + error_line(error_number) +
         dialog::kSurfRemoved + dialog::kSurfRemovedJapanese + dialog::kFinishAll +
         " (Elapsed time *)" + dialog::kConversionComplete + dialog::kContinueQuestion;
}

std::string from_report(const std::string& output) {
  std::string masked = test_support::mask_elapsed(output);
  std::size_t at = masked.find(kReportStart);
  return at == std::string::npos ? "<no failure report>" : masked.substr(at);
}

// A document whose stage 1 writes the SURF header line and every work file, then fails
// for want of its end line.
const std::string kDocumentWithoutEnd =
    scan_fixtures::kHeader + scan_fixtures::kOneMaterial + scan_fixtures::triangle_object("o");

TEST(FailureReportTranscript, UnreadableDocumentLeavesNothingOfTheConversion) {
  TempDir dir;
  write_file("name.mqo", kDocumentWithoutEnd);
  test_support::Outcome run = test_support::launch({.dir = dir.path(), .input = kAnswers});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(from_report(run.output), report_and_completion(1) + dialog::kPressKey);
  EXPECT_EQ(test_support::cp932_to_utf8(dialog::kErrorLine1),
            "\n\n\nメタセコイアファイルが読み取れません\nファイルが破損していないか確認して、"
            "再度挑戦してみてください");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"name.mqo"});
}

struct BlockedCase {
  const char* name;
  const char* directory;
};

class FailureReportBlockedWorkFile : public testing::TestWithParam<BlockedCase> {};

TEST_P(FailureReportBlockedWorkFile, RemovesWhatTheConversionCreatedButNoDirectory) {
  const BlockedCase& c = GetParam();
  TempDir dir;
  write_file("name.mqo", scan_fixtures::kOneTriangleModel);
  ASSERT_TRUE(std::filesystem::create_directory(c.directory));
  test_support::Outcome run = test_support::launch({.dir = dir.path(), .input = kAnswers});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(from_report(run.output), report_and_completion(2) + dialog::kPressKey);
  EXPECT_EQ(test_support::cp932_to_utf8(dialog::kErrorLine2),
            "\n\n\nテンポラリファイルの作成ができません");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"name.mqo", c.directory}));
}

const BlockedCase kBlockedCases[] = {
    {"Tmp", "tmp.$$$"}, {"Ver", "ver.$$$"}, {"Face", "face.$$$"}, {"Mat", "mat.$$$"}};

INSTANTIATE_TEST_SUITE_P(WorkFiles, FailureReportBlockedWorkFile, testing::ValuesIn(kBlockedCases),
                         test_support::CaseName());

// The summary of one cycle for a new SURF file, as the dialogue prints it.
std::string summary(const std::string& mqo, const std::string& surf) {
  std::string text = dialog::kSummary;
  text.replace(text.find("%s"), 2, mqo);
  text.replace(text.find("%s"), 2, surf);
  return text + dialog::kNewMark;
}

TEST(FailureReportTranscript, YesAfterAFailureStartsAFreshCycle) {
  TempDir dir;
  write_file("bad.mqo", kDocumentWithoutEnd);
  write_file("name.mqo", scan_fixtures::kOneTriangleModel);
  test_support::Outcome run =
      test_support::launch({.dir = dir.path(), .input = "bad\nout\nok\ny\nname\nout\nok\nn\n"});
  ASSERT_FALSE(run.timed_out);
  std::string after_report = from_report(run.output);
  std::string second_cycle = report_and_completion(1) + dialog::kContinueYes + dialog::kMqoPrompt +
                             dialog::kSurfPrompt + summary("name.mqo", "out.srf") +
                             dialog::kConfirmation + dialog::kStartConversion + kStage1Start;
  ASSERT_EQ(after_report.substr(0, second_cycle.size()), second_cycle);
  // The second conversion counts from zero: its first group is 1, its lines are its own.
  std::string second = after_report.substr(second_cycle.size());
  EXPECT_NE(second.find("\n\nConverting vertexes group 1 to temporary data"), std::string::npos);
  EXPECT_NE(second.find("\n\n\nFinish converting 17 lines to temporary datas" +
                        std::string(scan::kStage1Completed)),
            std::string::npos);
  EXPECT_EQ(second.find(kReportStart), std::string::npos);
}

}  // namespace
