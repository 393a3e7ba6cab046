// The program started without some of its standard streams (closed descriptors on POSIX,
// missing handles on Windows): its files never take their place, so its messages never land
// in a file it converts, and it converts as it does with all three.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/hostile_support.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

using test_support::list_dir;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// A mirrored object that its rotation keeps as stored: a warning line on standard error with
// and without --freeze-mirror, while a scratch copy of the model is open.
std::string mirrored_model() {
  std::string model = hostile::kModel;
  const std::string object = "Object \"obj1\" {\n";
  model.insert(model.find(object) + object.size(), "\tmirror 1\n\trotation 0.000 90.000 0.000\n");
  return model;
}

const std::vector<std::string> kWhole = {"-f", "--freeze-mirror", "--skip-hidden", "m.mqo"};
const std::vector<std::string> kVerboseWhole = {"-f", "-v", "--freeze-mirror", "m.mqo"};

struct StreamsCase {
  const char* name;
  std::vector<int> closed;
  std::vector<std::string> arguments;
  bool without_devices;  // POSIX: /dev is empty, so that not even /dev/null can be opened
};

const StreamsCase kStreamsCases[] = {
    {"ErrorsClosed", {2}, kWhole, false},
    {"OutputAndErrorsClosed", {1, 2}, kWhole, false},
    {"InputAndOutputClosedVerbose", {0, 1}, kVerboseWhole, false},
    {"AllClosedVerbose", {0, 1, 2}, kVerboseWhole, false},
    {"AllClosedWithoutDevices", {0, 1, 2}, kVerboseWhole, true},
};

struct Conversion {
  test_support::Outcome outcome;
  std::string surf;
  std::string model;
  std::vector<std::string> files;
};

Conversion convert(const StreamsCase& c, bool closed) {
  TempDir dir;
  write_file("m.mqo", mirrored_model());
  Conversion run;
  test_support::Launch how{.arguments = c.arguments, .dir = dir.path(), .capture_errors = true};
  if (closed) {
    how.closed_streams = c.closed;
    if (c.without_devices)
      how.emptied_directories = {"/dev"};
  }
  run.outcome = test_support::launch(how);
  run.surf = read_file("m.srf");
  run.model = read_file("m.mqo");
  run.files = list_dir(".");
  return run;
}

class ClosedStandardStreams : public testing::TestWithParam<StreamsCase> {};

TEST_P(ClosedStandardStreams, ConvertAsWithAllThree) {
  const StreamsCase& c = GetParam();
  if (c.without_devices) {
    std::string why = test_support::emptied_directories_unavailable();
    if (!why.empty())
      GTEST_SKIP() << "skipped: " << why;
  }
  Conversion reference = convert(c, false);
  ASSERT_EQ(reference.outcome.status, 0) << reference.outcome.errors;
  ASSERT_NE(reference.outcome.errors, "");  // the warning that must not reach the model's copy
  Conversion run = convert(c, true);
  EXPECT_FALSE(run.outcome.timed_out);
  EXPECT_EQ(run.outcome.status, 0);
  EXPECT_TRUE(run.surf == reference.surf);
  EXPECT_TRUE(run.model == mirrored_model());
  EXPECT_EQ(run.files, (std::vector<std::string>{"m.mqo", "m.srf"}));
}

INSTANTIATE_TEST_SUITE_P(Streams, ClosedStandardStreams, testing::ValuesIn(kStreamsCases),
                         test_support::CaseName());

}  // namespace
