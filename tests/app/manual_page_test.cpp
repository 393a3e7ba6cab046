// The manual page's examples do what the page says: each dialogue fed from a pipe
// ("printf '...' | mqo2srf") converts the sample and ends with the status that the page gives
// for a key wait without a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::read_file;

const std::string kPage = read_file(std::string(MQO2SRF_SOURCE_DIR) + "/doc/mqo2srf.1.in");
const std::string kBox = read_file(std::string(MQO2SRF_SOURCE_DIR) + "/examples/box.mqo");
// What the page says the dialogue ends with when its input is a pipe.
constexpr int kStatusWithoutKey = 255;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The page's text of a shell word as the shell gets it: "\e" is groff's backslash, "\-" its
// minus.
std::string as_typed(const std::string& page_text) {
  std::string typed;
  for (std::size_t i = 0; i < page_text.size(); ++i) {
    if (page_text[i] == '\\' && i + 1 < page_text.size() &&
        (page_text[i + 1] == 'e' || page_text[i + 1] == '-')) {
      typed.push_back(page_text[i + 1] == 'e' ? '\\' : '-');
      ++i;
    } else {
      typed.push_back(page_text[i]);
    }
  }
  return typed;
}

// printf's own escapes in the answers: "\n" is a line feed.
std::string printed(const std::string& format) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '\\' && i + 1 < format.size() && format[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(format[i]);
    }
  }
  return out;
}

TEST(ManualPage, DialogueFromAPipeEndsAsThePageSays) {
  const std::string kPipe = "printf '";
  int examples = 0;
  for (const std::string& page_line : lines_of(kPage)) {
    std::string line = as_typed(page_line);
    if (!line.starts_with(kPipe) || line.find("' | mqo2srf") == std::string::npos)
      continue;
    ++examples;
    SCOPED_TRACE(line);
    std::string answers =
        printed(line.substr(kPipe.size(), line.find('\'', kPipe.size()) - kPipe.size()));
    test_support::TempDir dir;
    test_support::write_file("box.mqo", kBox);
    test_support::Outcome run = test_support::launch({.dir = dir.path(), .input = answers});
    EXPECT_EQ(run.status, kStatusWithoutKey);
    EXPECT_TRUE(test_support::file_exists("box.srf"));
  }
  EXPECT_GE(examples, 2);
}

}  // namespace
