// Text files on Windows: device names, the read-only attribute, names in Japanese, and the
// access list of a private file.
#include <windows.h>
// aclapi.h needs the types of windows.h before it.
#include <aclapi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "tests/support/test_support.h"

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
    platform::OwnedTextFile owned_file = platform::open_owned_text_file(c.name, c.mode);
    platform::TextFile* file = owned_file.get();
    EXPECT_EQ(file != nullptr, c.opens) << c.name;
    owned_file.discard();
  }
  EXPECT_TRUE(test_support::list_dir(dir.path()).empty());
}

TEST(PlatformTextFileWindows, ReadOnlyFileIsNeitherEmptiedNorWritten) {
  test_support::TempDir dir;
  test_support::write_file("kept.srf", "the user's\r\n");
  ASSERT_TRUE(test_support::make_read_only("kept.srf"));
  EXPECT_FALSE(platform::open_owned_text_file("kept.srf", TextMode::kWrite));
  EXPECT_EQ(test_support::read_file("kept.srf"), "the user's\r\n");
  platform::OwnedTextFile owned_file = platform::open_owned_text_file("kept.srf", TextMode::kRead);
  platform::TextFile* file = owned_file.get();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(platform::read_text_char(file), 't');
  owned_file.discard();
}

// Names in the file layer's spelling (UTF-8 of the system's UTF-16): Japanese ones ("ソフト",
// "能率"), and those that Shift_JIS lacks ("café", "모델", one beyond the basic plane).
TEST(PlatformTextFileWindows, NamesOfAnyCharactersAreOneNameEach) {
  test_support::TempDir dir;
  const std::vector<std::string> names = {"\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88.srf",
                                          "\xe8\x83\xbd\xe7\x8e\x87.mqo", "caf\xc3\xa9.mqo",
                                          "\xeb\xaa\xa8\xeb\x8d\xb8.srf", "\xf0\x9f\x98\x80.mqo"};
  for (const std::string& name : names) {
    platform::OwnedTextFile owned_file = platform::open_owned_text_file(name, TextMode::kWrite);
    platform::TextFile* file = owned_file.get();
    ASSERT_NE(file, nullptr) << name;
    platform::write_text(file, "SURF\n");
    EXPECT_TRUE(owned_file.close());
    EXPECT_TRUE(platform::name_exists(name));
    EXPECT_EQ(test_support::read_file(name), "SURF\r\n");
  }
  EXPECT_EQ(test_support::list_dir(dir.path()).size(), names.size());
  platform::remove_file(names[0]);
  EXPECT_FALSE(platform::name_exists(names[0]));
  std::vector<std::string> left(names.begin() + 1, names.end());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(test_support::list_dir(dir.path()), left);
}

// The SID of the user running the tests, in `buffer`.
PSID current_user(std::vector<unsigned char>& buffer) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return nullptr;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  buffer.resize(size);
  bool got = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  return got ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid : nullptr;
}

bool is_well_known(PSID sid, WELL_KNOWN_SID_TYPE type) {
  unsigned char known[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof known;
  return CreateWellKnownSid(type, nullptr, known, &size) && EqualSid(sid, known);
}

// A private file lets its owner in, and neither everyone nor the users of the machine, whatever
// the access list of its directory would give it.
TEST(PlatformTextFileWindows, PrivateFileAdmitsNoOtherUser) {
  test_support::TempDir dir;
  platform::OwnedTextFile owned_file(platform::create_private_text_file("work.$$$"));
  ASSERT_TRUE(owned_file);
  EXPECT_TRUE(owned_file.close());
  std::vector<unsigned char> user_buffer;
  PSID user = current_user(user_buffer);
  ASSERT_NE(user, nullptr);
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(L"work.$$$", SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, &dacl, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(dacl, nullptr);  // no access list at all would let everyone in
  int owner_entries = 0;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    ACE_HEADER* header = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&header)));
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
      continue;
    PSID sid = &reinterpret_cast<ACCESS_ALLOWED_ACE*>(header)->SidStart;
    EXPECT_FALSE(is_well_known(sid, WinWorldSid)) << "everyone is let in";
    EXPECT_FALSE(is_well_known(sid, WinBuiltinUsersSid)) << "the machine's users are let in";
    EXPECT_FALSE(is_well_known(sid, WinAuthenticatedUserSid)) << "every signed-in user is let in";
    if (EqualSid(sid, user))
      ++owner_entries;
  }
  LocalFree(descriptor);
  EXPECT_GT(owner_entries, 0);
}

}  // namespace
