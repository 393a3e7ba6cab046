// A missing standard handle at the start becomes the NUL device: reading it gives the end at
// once, writing to it succeeds, and the handles that exist stay as they are.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/standard_streams.h"

namespace {

// Puts `which` back as it was when the test ends.
class SavedHandle {
 public:
  explicit SavedHandle(DWORD which) : which_(which), handle_(GetStdHandle(which)) {}
  ~SavedHandle() { SetStdHandle(which_, handle_); }
  SavedHandle(const SavedHandle&) = delete;
  SavedHandle& operator=(const SavedHandle&) = delete;
  HANDLE original() const { return handle_; }

 private:
  DWORD which_;
  HANDLE handle_;
};

TEST(StandardStreamsWindows, AMissingHandleBecomesTheEmptyDevice) {
  for (HANDLE missing : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    SavedHandle input(STD_INPUT_HANDLE);
    SavedHandle error(STD_ERROR_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, missing);
    platform::claim_standard_streams();
    HANDLE now = GetStdHandle(STD_INPUT_HANDLE);
    ASSERT_NE(now, missing);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(GetFileType(now), static_cast<DWORD>(FILE_TYPE_CHAR));
    char byte = 0;
    DWORD got = 1;
    EXPECT_TRUE(ReadFile(now, &byte, 1, &got, nullptr));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(GetStdHandle(STD_ERROR_HANDLE), error.original());
    CloseHandle(now);
  }
}

}  // namespace
