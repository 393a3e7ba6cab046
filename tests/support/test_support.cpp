// Test support that is the same on every system: the texts tests compare.
#include "tests/support/test_support.h"

#include <cstdio>
#include <regex>

#include "dialog/messages.h"

namespace test_support {

std::string golden_path(const std::string& file) {
  return std::string(MQO2SRF_SOURCE_DIR) + "/tests/golden/" + file;
}

std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

std::string mask_elapsed(const std::string& output) {
  static const std::regex elapsed(R"( \(Elapsed time \d+:\d+\.\d+\))");
  return std::regex_replace(output, elapsed, " (Elapsed time *)");
}

std::string error_header(int error_number) {
  char text[64];
  std::snprintf(text, sizeof text, dialog::kErrorHeader, error_number);
  return text;
}

}  // namespace test_support
