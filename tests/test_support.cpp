// Test support that is the same on every system.
#include "tests/test_support.h"

#include <regex>

namespace test_support {

std::string mask_elapsed(const std::string& output) {
  static const std::regex elapsed(R"( \(Elapsed time \d+:\d+\.\d+\))");
  return std::regex_replace(output, elapsed, " (Elapsed time *)");
}

}  // namespace test_support
