// srfview on POSIX: each standard descriptor closed at the start is claimed for /dev/null,
// so that the next file opened takes a descriptor past them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "srfview/system.h"
#include "tests/support/cases.h"

namespace {

// What the child reports, as its exit status.
enum Found : int {
  kAsWanted = 0,
  kStillClosed = 10,  // + the descriptor
  kNotTheEmptyDevice = 20,
  kFileTookAStandardStream = 30,
};

bool same_device(int fd, const struct stat& device) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device.st_rdev;
}

// In a child process: closes `closed`, claims the standard streams, and checks them and the
// descriptor a file opened then gets. Only system calls, so that it is safe after fork().
int claimed_in_a_child(const std::vector<int>& closed) {
  struct stat empty;
  if (stat("/dev/null", &empty) != 0)
    return -1;
  pid_t child = fork();
  if (child == 0) {
    for (int fd : closed)
      close(fd);
    srfview::system::claim_standard_streams();
    for (int fd : closed) {
      if (fcntl(fd, F_GETFD) == -1)
        _exit(kStillClosed + fd);
      if (!same_device(fd, empty))
        _exit(kNotTheEmptyDevice + fd);
    }
    int file = open("/proc/self/exe", O_RDONLY);
    _exit(file >= 0 && file <= STDERR_FILENO ? kFileTookAStandardStream : kAsWanted);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

struct ClaimCase {
  const char* name;
  std::vector<int> closed;
};

const ClaimCase kClaimCases[] = {
    {"InputClosed", {0}},        {"OutputClosed", {1}},   {"ErrorsClosed", {2}},
    {"OutputAndErrors", {1, 2}}, {"AllThree", {0, 1, 2}},
};

class ClaimedStreams : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(ClaimedStreams, AreTheEmptyDeviceAndNoFileTakesThem) {
  EXPECT_EQ(claimed_in_a_child(GetParam().closed), kAsWanted);
}

INSTANTIATE_TEST_SUITE_P(System, ClaimedStreams, ::testing::ValuesIn(kClaimCases),
                         test_support::CaseName());

}  // namespace
