// Text files on Windows: device names, the read-only attribute, and names in Japanese.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_file.h"
#include "tests/test_support.h"

namespace {

using platform::TextMode;

struct DeviceCase {
  const char* name;
  TextMode mode;
  bool opens;
};

// A device has no end to read to; NUL takes what is written, like /dev/null.
TEST(PlatformTextFileWindows, DevicesAreNeverReadFrom) {
  test_support::TempDir dir;
  const DeviceCase cases[] = {
      {"NUL", TextMode::kRead, false}, {"nul.mqo", TextMode::kRead, false},
      {"CON", TextMode::kRead, false}, {"COM1", TextMode::kRead, false},
      {"NUL", TextMode::kWrite, true},
  };
  for (const DeviceCase& c : cases) {
    platform::TextFile* file = platform::open_text_file(c.name, c.mode);
    EXPECT_EQ(file != nullptr, c.opens) << c.name;
    platform::close_text_file(file);
  }
  EXPECT_TRUE(test_support::list_dir(dir.path()).empty());
}

TEST(PlatformTextFileWindows, ReadOnlyFileIsNeitherEmptiedNorWritten) {
  test_support::TempDir dir;
  test_support::write_file("kept.srf", "the user's\r\n");
  ASSERT_TRUE(test_support::make_read_only("kept.srf"));
  EXPECT_EQ(platform::open_text_file("kept.srf", TextMode::kWrite), nullptr);
  EXPECT_EQ(test_support::read_file("kept.srf"), "the user's\r\n");
  platform::TextFile* file = platform::open_text_file("kept.srf", TextMode::kRead);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(platform::read_text_char(file), 't');
  platform::close_text_file(file);
}

// Shift_JIS names, with trail bytes that are "\" (0x5C) and "|" (0x7C) on their own.
TEST(PlatformTextFileWindows, ShiftJisNamesAreOneNameEach) {
  test_support::TempDir dir;
  const std::vector<std::string> names = {"\x83\x5c\x83\x74\x83\x67.srf", "\x94\x5c\x97\x7c.mqo"};
  for (const std::string& name : names) {
    platform::TextFile* file = platform::open_text_file(name, TextMode::kWrite);
    ASSERT_NE(file, nullptr) << name;
    platform::write_text(file, "SURF\n");
    EXPECT_TRUE(platform::close_text_file(file));
    EXPECT_TRUE(platform::name_exists(name));
    EXPECT_EQ(test_support::read_file(name), "SURF\r\n");
  }
  EXPECT_EQ(test_support::list_dir(dir.path()).size(), names.size());
  platform::remove_file(names[0]);
  EXPECT_FALSE(platform::name_exists(names[0]));
  EXPECT_EQ(test_support::list_dir(dir.path()), std::vector<std::string>{names[1]});
}

}  // namespace
