// Temporary names beside a file being made: always as short, of letters and digits, fresh
// each time.
#include "platform/temporary_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using platform::kTemporaryNameLength;

// Each random byte picks one of the 62 letters and digits, the byte taken modulo 62.
TEST(TemporaryNames, EachRandomBytePicksALetterOrDigit) {
  const struct {
    std::string random;
    const char* name;
  } cases[] = {
      {std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b", 12),
       "mqo2srf-ABCDEFGHIJKL.tmp"},
      {std::string("\x19\x1a\x33\x34\x3d\x3e\x3f\x7f\x80\xfe\xff\x00", 12),
       "mqo2srf-Zaz09ABDEGHA.tmp"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::temporary_name_from(c.random), c.name);
}

TEST(TemporaryNames, FreshNamesAreShortOfLettersAndDigitsAndEachNew) {
  constexpr int kNames = 1000;
  std::set<std::string> seen;
  for (int i = 0; i < kNames; ++i) {
    std::string name = platform::fresh_temporary_name();
    ASSERT_EQ(name.size(), kTemporaryNameLength) << name;
    ASSERT_TRUE(name.starts_with(platform::kTemporaryNamePrefix)) << name;
    ASSERT_TRUE(name.ends_with(platform::kTemporaryNameSuffix)) << name;
    std::string random =
        name.substr(platform::kTemporaryNamePrefix.size(), platform::kTemporaryNameRandomLength);
    EXPECT_EQ(
        random.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
        std::string::npos)
        << name;
    seen.insert(name);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kNames));
}

}  // namespace
