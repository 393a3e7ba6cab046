// A disk that takes only part of what is written: the SURF file is a link to /dev/full,
// which accepts opening and refuses every byte, or no file may grow beyond a few bytes, so
// that the first work file, the copy of the whole model, cannot be written whole. The
// conversion must fail (error number 2) instead of reporting a model that is not all there,
// and leave nothing of itself. (A link under a work file's name is removed before the work
// file is created, so it cannot lead to the device.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/messages.h"
#include "dialog/messages.h"
#include "surf/messages.h"
#include "tests/hostile_support.h"
#include "tests/test_support.h"

namespace {

using test_support::list_dir;
using test_support::TempDir;

constexpr const char* kFullDevice = "/dev/full";
// Less than the model, more than the SURF file's first line.
constexpr long kSmallDisk = 64;

struct DiskFullCase {
  const char* name;
  const char* link;      // the name that leads to the full device, if any
  long file_size_limit;  // when above 0: no file may grow beyond it
  const char* answers;   // the dialogue's answers
  const char* message;   // what the program says about it
};

void PrintTo(const DiskFullCase& c, std::ostream* os) {
  *os << c.name;
}

const DiskFullCase kCases[] = {
    {"TabFreeCopy", nullptr, kSmallDisk, "m\ns\nok\nn\n", core::kCannotCreateWorkError},
    {"SurfFile", "s.srf", 0, "m\ns\ny\nok\nn\n", dialog::kSurfCannotCreate},
};

class DiskFull : public testing::TestWithParam<DiskFullCase> {};

TEST_P(DiskFull, FailsTheConversionAndLeavesNothingOfIt) {
  const DiskFullCase& c = GetParam();
  struct stat device;
  if (::stat(kFullDevice, &device) != 0 || !S_ISCHR(device.st_mode))
    GTEST_SKIP() << "skipped: no " << kFullDevice << " on this machine";
  TempDir dir;
  test_support::write_file("m.mqo", hostile::kModel);
  if (c.link != nullptr) {
    ASSERT_EQ(::symlink(kFullDevice, c.link), 0);
  }
  test_support::Outcome outcome = test_support::launch(
      {.dir = dir.path(), .input = c.answers, .file_size_limit = c.file_size_limit});
  ASSERT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find(test_support::error_header(2)), std::string::npos);
  EXPECT_EQ(outcome.output.find(surf::kConversionCompleted), std::string::npos);
  EXPECT_EQ(outcome.status, hostile::kStatusNoKey);
  // A link is one of the conversion's own names and goes with it; the device stays.
  EXPECT_EQ(list_dir("."), std::vector<std::string>{"m.mqo"});
  EXPECT_EQ(test_support::read_file("m.mqo"), hostile::kModel);
  ASSERT_EQ(::stat(kFullDevice, &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Writes, DiskFull, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DiskFullCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

}  // namespace
