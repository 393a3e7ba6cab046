// A disk that takes only part of what is written: every work file and the SURF file in
// turn is a link to /dev/full, which accepts opening and refuses every byte. The
// conversion must fail (error number 2) instead of reporting a model that is not all
// there, and leave nothing of itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "dialog/messages.h"
#include "scan/messages.h"
#include "surf/messages.h"
#include "tests/hostile_support.h"
#include "tests/test_support.h"

namespace {

using test_support::list_dir;
using test_support::TempDir;

constexpr const char* kFullDevice = "/dev/full";

struct DiskFullCase {
  const char* name;
  const char* link;     // the name that leads to the full device
  const char* answers;  // the dialogue's answers
  const char* message;  // what the program says about it
};

void PrintTo(const DiskFullCase& c, std::ostream* os) {
  *os << c.name;
}

const DiskFullCase kCases[] = {
    {"TabFreeCopy", "tmp.$$$", "m\ns\nok\nn\n", scan::kCannotCreateWorkError},
    {"VertexLines", "ver.$$$", "m\ns\nok\nn\n", scan::kCannotCreateWorkError},
    {"FaceLines", "face.$$$", "m\ns\nok\nn\n", scan::kCannotCreateWorkError},
    {"Materials", "mat.$$$", "m\ns\nok\nn\n", scan::kCannotCreateWorkError},
    {"CarriedOverFaces", "facd.$$$", "m\ns\nok\nn\n", scan::kCannotCreateWorkError},
    {"TranslucencyPairs", "sc.$$$", "m\ns\nok\nn\n", scan::kCannotCreateWorkError},
    {"SurfFile", "s.srf", "m\ns\ny\nok\nn\n", dialog::kSurfCannotCreate},
};

class DiskFull : public testing::TestWithParam<DiskFullCase> {};

TEST_P(DiskFull, FailsTheConversionAndLeavesNothingOfIt) {
  const DiskFullCase& c = GetParam();
  struct stat device;
  if (::stat(kFullDevice, &device) != 0 || !S_ISCHR(device.st_mode))
    GTEST_SKIP() << "skipped: no " << kFullDevice << " on this machine";
  TempDir dir;
  test_support::write_file("m.mqo", hostile::kModel);
  ASSERT_EQ(::symlink(kFullDevice, c.link), 0);
  test_support::Outcome outcome = test_support::launch({.dir = dir.path(), .input = c.answers});
  ASSERT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find(test_support::error_header(2)), std::string::npos);
  EXPECT_EQ(outcome.output.find(surf::kConversionCompleted), std::string::npos);
  EXPECT_EQ(outcome.status, hostile::kStatusNoKey);
  // The link is one of the conversion's own names and goes with it; the device stays.
  EXPECT_EQ(list_dir("."), std::vector<std::string>{"m.mqo"});
  EXPECT_EQ(test_support::read_file("m.mqo"), hostile::kModel);
  ASSERT_EQ(::stat(kFullDevice, &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Links, DiskFull, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DiskFullCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

}  // namespace
