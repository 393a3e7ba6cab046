// Names that lead to files without an end or without a peer: a FIFO and /dev/zero as the
// MQO file, a FIFO as the SURF file. The dialogue must answer them with its own messages
// at once instead of waiting for a writer or reading without end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dialog/messages.h"
#include "tests/app/hostile_support.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

using test_support::TempDir;

struct SpecialFileCase {
  const char* name;
  const char* path;         // the special file's name in the test directory
  bool fifo;                // a FIFO; otherwise a link to /dev/zero
  const char* answers;      // the dialogue's answers
  const char* message;      // what the program must say about it
  const char* next_prompt;  // what it asks next
};

const SpecialFileCase kCases[] = {
    {"FifoAsMqoFile", "p.mqo", true, "p\nfinish\n", dialog::kMqoCannotOpen, dialog::kMqoPrompt},
    {"EndlessDeviceAsMqoFile", "z.mqo", false, "z\nfinish\n", dialog::kMqoCannotOpen,
     dialog::kMqoPrompt},
    {"FifoAsSurfFile", "p.srf", true, "m\np\ny\nok\nfinish\n", dialog::kSurfCannotCreate,
     dialog::kMqoPrompt},
};

class SpecialFile : public testing::TestWithParam<SpecialFileCase> {};

TEST_P(SpecialFile, IsRefusedAtOnce) {
  const SpecialFileCase& c = GetParam();
  TempDir dir;
  test_support::write_file("m.mqo", hostile::kModel);
  if (c.fifo) {
    ASSERT_EQ(::mkfifo(c.path, 0644), 0);
  } else {
    ASSERT_EQ(::symlink("/dev/zero", c.path), 0);
  }
  test_support::Outcome run =
      test_support::launch({.dir = dir.path(), .input = c.answers, .timeout_seconds = 20});
  ASSERT_FALSE(run.timed_out) << "the program waited on " << c.path;
  EXPECT_EQ(run.status, hostile::kStatusFinish);
  std::string refusal = std::string(c.message) + c.next_prompt;
  EXPECT_NE(run.output.find(refusal), std::string::npos);
  EXPECT_EQ(test_support::read_file("m.mqo"), hostile::kModel);
}

INSTANTIATE_TEST_SUITE_P(Names, SpecialFile, testing::ValuesIn(kCases), test_support::CaseName());

}  // namespace
