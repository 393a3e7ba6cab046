// Failures of stage 2 and what the clean-up leaves of them: bad colour values after an
// earlier face pass, work files that cannot be created, and work files the conversion does
// not hold.
#include <gtest/gtest.h>

#include "core/messages.h"
#include "tests/support/cases.h"
#include "tests/surf/fixture.h"

namespace {

using test_support::list_dir;
using test_support::TempDir;

struct ValueFailureCase {
  const char* name;
  const char* second_material;
  int error_number;
};

const ValueFailureCase kValueFailureCases[] = {
    {"TooManyCharacters", "\"b\" col(1.0000 0.000 0.000 1.000) emi(0.000)",
     core::kErrorBadMaterialValue},
    {"AboveFullIntensity", "\"b\" col(1.002 0.000 0.000 1.000) emi(0.000)", core::kErrorUnreadable},
};

class SurfValueFailure : public testing::TestWithParam<ValueFailureCase> {};

// A translucent first material has had its face pass: "sc.$$$" and "facd.$$$" exist when
// the second material fails.
TEST_P(SurfValueFailure, LeavesOnlyFacdAfterTheReport) {
  const ValueFailureCase& c = GetParam();
  TempDir dir;
  surf_test::WorkFileTexts w = surf_test::one_face_model("");
  w.face = "fac 1 {\n3 V(0 1 2) M(0)\n3 V(0 1 2) M(1)\n}\n";
  w.mat = std::string("\"a\" col(1.000 1.000 1.000 0.500) emi(0.000)\n") + c.second_material +
          "\n" + surf_test::catch_all_line(2);
  w.material_count = 2;
  w.total_face_count = 2;
  auto run = surf_test::convert(w);
  EXPECT_EQ(run.conversion.error_number, c.error_number);
  EXPECT_TRUE(run.conversion.work_files.created(core::WorkFile::kSc));
  EXPECT_EQ(list_dir(dir.path()),
            (std::vector<std::string>{"facd.$$$", "face.$$$", "out.srf", "sc.$$$", "vern.$$$"}));
  std::string report = surf_test::clean_up_and_report(run);
  EXPECT_NE(report.find(test_support::error_header(c.error_number)), std::string::npos);
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"facd.$$$"});
}

INSTANTIATE_TEST_SUITE_P(Cases, SurfValueFailure, testing::ValuesIn(kValueFailureCases),
                         test_support::CaseName());

struct UnusableCase {
  const char* name;
  core::WorkFile file;
  bool as_directory;  // its name taken by a directory; otherwise the conversion does not hold it
  int error_number;
  const char* last_progress;  // the end of what stage 2 printed before its failure message
};

using core::WorkFile;
const UnusableCase kUnusableCases[] = {
    {"FacdIsADirectory", WorkFile::kFacd, true, core::kErrorCannotCreateWork,
     "having material 1/1"},
    {"ScIsADirectory", WorkFile::kSc, true, core::kErrorCannotCreateWork, "having material 1/1"},
    {"VerNotHeld", WorkFile::kVer, false, core::kErrorCannotOpenWork, "stage 2/2"},
    {"MatNotHeld", WorkFile::kMat, false, core::kErrorCannotOpenWork, "Converted 3 vertexes"},
    {"FaceNotHeld", WorkFile::kFace, false, core::kErrorCannotOpenWork, "having material 1/1"},
    {"VernNotHeld", WorkFile::kVern, false, core::kErrorCannotOpenWork, "having material 1/1"},
};

class SurfUnusableWorkFile : public testing::TestWithParam<UnusableCase> {};

TEST_P(SurfUnusableWorkFile, StopsStage2AndTheReportRemovesItsFiles) {
  const UnusableCase& c = GetParam();
  TempDir dir;
  surf_test::WorkFileTexts w =
      surf_test::one_face_model("\"glass\" col(1.000 1.000 1.000 0.500) emi(0.000)");
  std::string name(core::work_file_name(c.file));
  if (c.as_directory) {
    ASSERT_TRUE(test_support::make_directory(name));
  }
  auto run = c.as_directory ? surf_test::run_stage2_on(w) : surf_test::run_stage2_on(w, {c.file});
  EXPECT_EQ(run.conversion.error_number, c.error_number);
  const char* message = c.error_number == core::kErrorCannotCreateWork
                            ? core::kCannotCreateWorkError
                            : core::kCannotOpenWorkError;
  EXPECT_TRUE(run.console.ends_with(std::string(c.last_progress) + message)) << run.console;
  EXPECT_TRUE(run.console.find(message) != std::string::npos);
  EXPECT_FALSE(run.surf.ends_with("E"));
  EXPECT_EQ(run.conversion.first_failure_place.file, name);
  surf_test::clean_up_and_report(run);
  // Nothing of the conversion stays; a directory is never removed.
  std::vector<std::string> left;
  if (c.as_directory)
    left.push_back(name);
  EXPECT_EQ(list_dir(dir.path()), left);
}

INSTANTIATE_TEST_SUITE_P(Cases, SurfUnusableWorkFile, testing::ValuesIn(kUnusableCases),
                         test_support::CaseName());

}  // namespace
