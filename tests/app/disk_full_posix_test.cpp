// A disk that takes only part of what is written: the SURF file is a link to /dev/full,
// which accepts opening and refuses every byte, or no file may grow beyond a limit, so that
// the first work file, the copy of the whole model, cannot be written whole, or so that every
// work file fits and only the SURF file, written in stage 2, does not. The conversion must
// fail (error number 2) instead of reporting a model that is not all there, and leave nothing
// of itself. The program ignores the signal that a write past the limit raises (SIGXFSZ): it
// is started here as a shell starts it, with that signal's default action.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/messages.h"
#include "dialog/messages.h"
#include "scan/messages.h"
#include "surf/messages.h"
#include "tests/app/hostile_support.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

using test_support::list_dir;
using test_support::TempDir;

constexpr const char* kFullDevice = "/dev/full";
// Less than the model, more than the SURF file's first line.
constexpr long kSmallDisk = 64;

// A model whose SURF file is larger than the model and every work file: each vertex line
// "0 0 0" becomes a vertex line of 21 characters, each face line a face block of four lines.
std::string model_smaller_than_its_surf_file() {
  constexpr int kCount = 200;
  std::string model = "Metasequoia Document\nFormat Text Ver 1.0\nObject \"o\" {\nvertex " +
                      std::to_string(kCount) + " {\n";
  for (int i = 0; i < kCount; ++i)
    model += "0 0 0\n";
  model += "}\nface " + std::to_string(kCount) + " {\n";
  for (int i = 0; i < kCount; ++i)
    model += "3 V(0 1 2)\n";
  return model + "}\n}\nEof\n";
}

// Above the model's size with CR LF line ends and every work file's, below its SURF file's.
constexpr long kDiskForTheWorkFilesAlone = 6000;

struct DiskFullCase {
  const char* name;
  std::string model;
  bool link_to_full_device;  // the SURF name, which the user agrees to overwrite
  long file_size_limit;      // when above 0: no file may grow beyond it
  const char* message;       // what the program says about it
  bool copy_fails;           // the copy of the model fails: nothing of stage 1's classifier shows
};

// Beyond the first blocks of the copy of a model of some megabytes.
constexpr long kDiskForTwoBlocks = 2 * 1024 * 1024 + 100;

const DiskFullCase kCases[] = {
    {"TabFreeCopy", hostile::kModel, false, kSmallDisk, core::kCannotCreateWorkError, true},
    {"TabFreeCopyAfterItsFirstBlocks", hostile::generated_model(4, 120, 0), false,
     kDiskForTwoBlocks, core::kCannotCreateWorkError, true},
    {"SurfFileThroughALink", hostile::kModel, true, 0, dialog::kSurfCannotCreate, false},
    {"SurfFileInStage2", model_smaller_than_its_surf_file(), false, kDiskForTheWorkFilesAlone,
     dialog::kSurfCannotCreate, false},
};

class DiskFull : public testing::TestWithParam<DiskFullCase> {};

TEST_P(DiskFull, FailsTheConversionAndLeavesNothingOfIt) {
  const DiskFullCase& c = GetParam();
  struct stat device;
  if (::stat(kFullDevice, &device) != 0 || !S_ISCHR(device.st_mode))
    GTEST_SKIP() << "skipped: no " << kFullDevice << " on this machine";
  TempDir dir;
  test_support::write_file("m.mqo", c.model);
  if (c.link_to_full_device) {
    ASSERT_EQ(::symlink(kFullDevice, "s.srf"), 0);
  }
  test_support::Outcome outcome =
      test_support::launch({.dir = dir.path(),
                            .input = c.link_to_full_device ? "m\ns\ny\nok\nn\n" : "m\ns\nok\nn\n",
                            .file_size_limit = c.file_size_limit});
  ASSERT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find(test_support::error_header(2)), std::string::npos);
  EXPECT_EQ(outcome.output.find(surf::kConversionCompleted), std::string::npos);
  if (c.copy_fails) {
    EXPECT_EQ(outcome.output.find(scan::kCreatingOthers), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("Converting vertexes group"), std::string::npos);
  }
  EXPECT_EQ(outcome.status, hostile::kStatusNoKey);
  // A link is the conversion's name, followed to the device, and goes with the failure; the
  // device stays.
  EXPECT_EQ(list_dir("."), std::vector<std::string>{"m.mqo"});
  EXPECT_EQ(test_support::read_file("m.mqo"), c.model);
  ASSERT_EQ(::stat(kFullDevice, &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Writes, DiskFull, testing::ValuesIn(kCases), test_support::CaseName());

}  // namespace
