// platform: messages printed to a file (the form that shows bytes as they are) come out as
// the C library's printf gives them, whatever their length and however their own text and
// their arguments fall, with the output held or not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "tests/support/test_support.h"

namespace {

// Standard output sent to a file of `dir` while it lives; text() reads what reached it.
class StdoutToFile {
 public:
  explicit StdoutToFile(const std::string& path) : path_(path) {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
      dup2(fileno(file), STDOUT_FILENO);
      std::fclose(file);
    }
  }
  ~StdoutToFile() { restore(); }
  StdoutToFile(const StdoutToFile&) = delete;
  StdoutToFile& operator=(const StdoutToFile&) = delete;

  std::string text() {
    restore();
    return test_support::read_file(path_);
  }

 private:
  void restore() {
    if (saved_ < 0)
      return;
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

struct Message {
  std::string format;
  std::string argument;  // for each %s
};

const std::string kLong(700, 'a');
const std::string kNearlyFull(505, 'b');
const std::string kShiftJis = "\x95\xcf\x8a\xb7";  // two double-byte characters

const Message kMessages[] = {
    {"Converted 4 vertexes\n", ""},
    {"%d/%d faces (%.2f%%)\n", ""},
    {"name: %s (New)\n", kLong},
    {kLong + " %d\n", ""},
    {kNearlyFull + "%s|%d\n", "12345678901234"},
    {kNearlyFull + "1234567%s" + kLong + "\n", "x"},
    {kShiftJis + "%s" + kShiftJis + "\n", kShiftJis},
    {"done %", ""},
    {"%x %d\n", ""},
};

std::string expected_of(const Message& m, int first, int second, double share) {
  char buffer[4096];
  std::string format = m.format;
  int length;
  if (format.find("%s") != std::string::npos)
    length = std::snprintf(buffer, sizeof buffer, format.c_str(), m.argument.c_str(), first);
  else if (format.find("%.2f") != std::string::npos)
    length = std::snprintf(buffer, sizeof buffer, format.c_str(), first, second, share);
  else if (format.find("%x") != std::string::npos)
    return "%x " + std::to_string(first) + "\n";  // an unknown conversion shows its '%'
  else if (format.back() == '%')
    return format;
  else
    length = std::snprintf(buffer, sizeof buffer, format.c_str(), first);
  return std::string(buffer, static_cast<std::size_t>(length));
}

void print(const Message& m, int first, int second, double share) {
  if (m.format.find("%s") != std::string::npos)
    platform::console_print(m.format.c_str(), m.argument.c_str(), first);
  else if (m.format.find("%.2f") != std::string::npos)
    platform::console_print(m.format.c_str(), first, second, share);
  else
    platform::console_print(m.format.c_str(), first);
}

class ConsoleMessages : public testing::TestWithParam<bool> {};

TEST_P(ConsoleMessages, ReachAFileAsPrintfGivesThem) {
  bool held = GetParam();
  test_support::TempDir dir;
  std::string expected;
  StdoutToFile out(dir.path() + "/console.txt");
  if (held)
    platform::console_hold_output();
  int n = 0;
  for (const Message& m : kMessages) {
    for (int round = 0; round < 3; ++round, ++n) {
      int first = n * 7919 - 40000;
      int second = n * 104729;
      double share = n * 1.005;
      print(m, first, second, share);
      expected += expected_of(m, first, second, share);
    }
  }
  if (held)
    platform::console_release_output();
  EXPECT_EQ(out.text(), expected);
}

INSTANTIATE_TEST_SUITE_P(Output, ConsoleMessages, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& held) {
                           return held.param ? "Held" : "NotHeld";
                         });

}  // namespace
