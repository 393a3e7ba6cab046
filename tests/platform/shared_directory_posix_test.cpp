// Directories shared by several users: a group-writable directory whose new files take its
// group, and a sticky directory that everyone may write. What one user leaves there (a lock
// whose holder was killed, a lock file only its owner may open) never holds another user's
// conversion up without end. The tests act as other users, which needs root; they are
// skipped otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "convert/messages.h"
#include "dialog/messages.h"
#include "platform/conversion_guard.h"
#include "platform/text_file.h"
#include "tests/app/hostile_support.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

using platform::DirectoryLock;
using platform::kDirectoryLockName;
using platform::LockAttempt;
using test_support::list_dir;
using test_support::read_file;
using test_support::SystemUser;
using test_support::TempDir;
using test_support::write_file;

// Two users who share a group, and one who is in neither's group.
constexpr unsigned kSharedGroup = 4000;
constexpr SystemUser kUserA{4001, 4001, kSharedGroup};
constexpr SystemUser kUserB{4002, 4002, kSharedGroup};
constexpr SystemUser kOutsider{4003, 4003, 4003};

constexpr mode_t kGroupDirectoryMode = 02775;
constexpr mode_t kStickyDirectoryMode = 01777;
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kPrivate = 0600;
constexpr const char* kShared = "shared";

enum class Directory { kGroupWritable, kSticky };

// The shared directory `kShared` inside the test's own: owned by root, with the group and
// mode of its kind.
void make_shared_directory(const TempDir& dir, Directory kind) {
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_TRUE(test_support::make_directory(kShared));
  gid_t group = kind == Directory::kGroupWritable ? kSharedGroup : 0;
  ASSERT_EQ(::chown(kShared, 0, group), 0);
  mode_t mode = kind == Directory::kGroupWritable ? kGroupDirectoryMode : kStickyDirectoryMode;
  ASSERT_EQ(::chmod(kShared, mode), 0);
}

std::string in_shared(const char* name) {
  return std::string(kShared) + "/" + name;
}

// A process of `user` that tries the lock of the shared directory and reports the attempt;
// with `hold`, it then holds what it got until it is killed.
struct LockProcess {
  pid_t pid = -1;
  int attempt = -1;
};

LockProcess try_lock_as(const SystemUser& user, bool hold) {
  int report[2];
  LockProcess p;
  if (::pipe(report) != 0)
    return p;
  p.pid = ::fork();
  if (p.pid == 0) {
    int attempt = -1;
    DirectoryLock lock;
    if (test_support::become_user(user))
      attempt = static_cast<int>(platform::try_lock_directory(lock, kShared));
    if (::write(report[1], &attempt, sizeof attempt) != sizeof attempt)
      ::_exit(1);
    while (hold)
      ::pause();
    ::_exit(0);
  }
  ::close(report[1]);
  if (::read(report[0], &p.attempt, sizeof p.attempt) != static_cast<ssize_t>(sizeof p.attempt))
    p.attempt = -1;
  ::close(report[0]);
  if (!hold)
    ::waitpid(p.pid, nullptr, 0);
  return p;
}

void kill_hard(const LockProcess& p) {
  ::kill(p.pid, SIGKILL);
  ::waitpid(p.pid, nullptr, 0);
}

mode_t mode_of(const std::string& path, unsigned* owner = nullptr, unsigned* group = nullptr) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0)
    return 0;
  if (owner != nullptr)
    *owner = st.st_uid;
  if (group != nullptr)
    *group = st.st_gid;
  return st.st_mode & kPermissionBits;
}

// A lock held by a live conversion of B is waited for, by A as by anyone; killed with
// SIGKILL, B leaves its lock file, which A may take over at once. The file B made is open to
// those who may write the directory, and to nobody else: the outsider, who may not write
// there, can neither take it nor hold it.
struct LiveLockCase {
  const char* name;
  Directory directory;
  mode_t lock_file_mode;
  unsigned lock_file_group;
  LockAttempt outsider;  // what the outsider's attempt gives, with B's file there
};

const LiveLockCase kLiveLockCases[] = {
    {"GroupWritable", Directory::kGroupWritable, 0660, kSharedGroup, LockAttempt::kForeign},
    // Everyone may write the directory, so everyone may take the lock over.
    {"Sticky", Directory::kSticky, 0666, kUserB.group, LockAttempt::kTaken},
};

class LockOfAnotherUser : public testing::TestWithParam<LiveLockCase> {};

TEST_P(LockOfAnotherUser, IsWaitedForWhileItsHolderLivesAndTakenOverOnceItIsKilled) {
  std::string why = test_support::other_users_unavailable();
  if (!why.empty())
    GTEST_SKIP() << "skipped: " << why;
  const LiveLockCase& c = GetParam();
  TempDir dir;
  make_shared_directory(dir, c.directory);
  LockProcess b = try_lock_as(kUserB, true);
  ASSERT_EQ(b.attempt, static_cast<int>(LockAttempt::kTaken));
  unsigned owner = 0, group = 0;
  EXPECT_EQ(mode_of(in_shared(kDirectoryLockName), &owner, &group), c.lock_file_mode);
  EXPECT_EQ(owner, kUserB.user);
  EXPECT_EQ(group, c.lock_file_group);
  EXPECT_EQ(try_lock_as(kUserA, false).attempt, static_cast<int>(LockAttempt::kBusy));
  kill_hard(b);
  ASSERT_EQ(list_dir(kShared), std::vector<std::string>{kDirectoryLockName});
  EXPECT_EQ(try_lock_as(kOutsider, false).attempt, static_cast<int>(c.outsider));
  EXPECT_EQ(try_lock_as(kUserA, false).attempt, static_cast<int>(LockAttempt::kTaken));
}

INSTANTIATE_TEST_SUITE_P(Directories, LockOfAnotherUser, testing::ValuesIn(kLiveLockCases),
                         test_support::CaseName());

// What B leaves in the shared directory, and what A's conversion there then does: it
// converts at once over a lock whose holder was killed, and fails at once, naming the file
// and its owner, over a lock file that only B may open, which nobody can tell from a live
// one. Either way it never waits.
enum class Left { kKilledHolder, kPrivateLockFile };

struct LeftCase {
  const char* name;
  Directory directory;
  Left left;
  bool converted;
  bool lock_file_stays;  // B's file, which A may not remove from a sticky directory
};

const LeftCase kLeftCases[] = {
    {.name = "GroupWritableKilledHolder",
     .directory = Directory::kGroupWritable,
     .left = Left::kKilledHolder,
     .converted = true,
     .lock_file_stays = false},
    {.name = "StickyKilledHolder",
     .directory = Directory::kSticky,
     .left = Left::kKilledHolder,
     .converted = true,
     .lock_file_stays = true},
    {.name = "GroupWritablePrivateLockFile",
     .directory = Directory::kGroupWritable,
     .left = Left::kPrivateLockFile,
     .converted = false,
     .lock_file_stays = true},
    {.name = "StickyPrivateLockFile",
     .directory = Directory::kSticky,
     .left = Left::kPrivateLockFile,
     .converted = false,
     .lock_file_stays = true},
};

void leave_as_b(Left left) {
  if (left == Left::kKilledHolder) {
    LockProcess b = try_lock_as(kUserB, true);
    ASSERT_EQ(b.attempt, static_cast<int>(LockAttempt::kTaken));
    kill_hard(b);
    return;
  }
  write_file(in_shared(kDirectoryLockName), "");
  ASSERT_EQ(::chown(in_shared(kDirectoryLockName).c_str(), kUserB.user, kUserB.group), 0);
  ASSERT_EQ(::chmod(in_shared(kDirectoryLockName).c_str(), kPrivate), 0);
}

class LeftByAnotherUser : public testing::TestWithParam<LeftCase> {};

TEST_P(LeftByAnotherUser, NeverHoldsAConversionUp) {
  std::string why = test_support::other_users_unavailable();
  if (!why.empty())
    GTEST_SKIP() << "skipped: " << why;
  const LeftCase& c = GetParam();
  TempDir dir;
  make_shared_directory(dir, c.directory);
  write_file(in_shared("m.mqo"), hostile::kModel);
  leave_as_b(c.left);
  test_support::Outcome a = test_support::launch({.arguments = {"m.mqo"},
                                                  .dir = dir.path() + "/" + kShared,
                                                  .as_user = kUserA,
                                                  .timeout_seconds = 20,
                                                  .capture_errors = true});
  EXPECT_FALSE(a.timed_out);
  std::vector<std::string> left = {"m.mqo"};
  if (c.lock_file_stays)
    left.insert(left.begin(), kDirectoryLockName);
  if (c.converted) {
    EXPECT_EQ(a.status, 0) << a.errors;
    EXPECT_EQ(a.errors, "");
    EXPECT_EQ(read_file(in_shared("m.srf")), hostile::kModelSurf);
    left.push_back("m.srf");
  } else {
    EXPECT_EQ(a.status, 2);
    EXPECT_EQ(a.output, "");
    const std::string owner = "uid " + std::to_string(kUserB.user);
    EXPECT_TRUE(a.errors.starts_with(std::string("mqo2srf: ") + kDirectoryLockName + ": "))
        << a.errors;
    EXPECT_NE(a.errors.find(owner), std::string::npos) << a.errors;
    EXPECT_EQ(mode_of(in_shared(kDirectoryLockName)), kPrivate);
  }
  EXPECT_EQ(list_dir(kShared), left);
}

INSTANTIATE_TEST_SUITE_P(Directories, LeftByAnotherUser, testing::ValuesIn(kLeftCases),
                         test_support::CaseName());

// A link under the SURF name, put there by B or by A or by the directory's owner, in a
// shared directory: followed as the system follows links where it protects them, so that
// in a sticky directory that everyone may write only A's own links and those of the
// directory's owner lead A's SURF file elsewhere. Any other link there is refused, and the
// file it leads to keeps its bytes.
struct LinkCase {
  const char* name;
  mode_t directory_mode;
  unsigned link_owner;
  bool followed;
};

constexpr unsigned kRoot = 0;

const LinkCase kLinkCases[] = {
    {"StickyForAllOtherUsersLink", kStickyDirectoryMode, kUserB.user, false},
    {"StickyForAllOwnLink", kStickyDirectoryMode, kUserA.user, true},
    {"StickyForAllDirectoryOwnersLink", kStickyDirectoryMode, kRoot, true},
    {"GroupWritableOtherUsersLink", kGroupDirectoryMode, kUserB.user, true},
    {"StickyGroupWritableOtherUsersLink", kGroupDirectoryMode | S_ISVTX, kUserB.user, true},
};

class LinkUnderTheSurfName : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkUnderTheSurfName, IsFollowedOnlyWhereTheSystemWould) {
  std::string why = test_support::other_users_unavailable();
  if (!why.empty())
    GTEST_SKIP() << "skipped: " << why;
  const LinkCase& c = GetParam();
  TempDir dir;
  make_shared_directory(dir, Directory::kGroupWritable);
  ASSERT_EQ(::chmod(kShared, c.directory_mode), 0);
  const std::string notes = "private/notes.txt";
  const std::string notes_bytes = "A's own notes\n";
  ASSERT_TRUE(test_support::make_directory("private"));
  write_file(notes, notes_bytes);
  for (const std::string& path : {std::string("private"), notes})
    ASSERT_EQ(::chown(path.c_str(), kUserA.user, kUserA.group), 0);
  ASSERT_EQ(::chmod("private", 0700), 0);
  write_file(in_shared("a.mqo"), hostile::kModel);
  const std::string link = in_shared("a.srf");
  ASSERT_EQ(::symlink(("../" + notes).c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);
  test_support::Outcome a = test_support::launch({.arguments = {"-f", "a.mqo"},
                                                  .dir = dir.path() + "/" + kShared,
                                                  .as_user = kUserA,
                                                  .timeout_seconds = 20,
                                                  .capture_errors = true});
  EXPECT_FALSE(a.timed_out);
  EXPECT_EQ(test_support::file_kind(link), test_support::FileKind::kOther);  // still the link
  if (c.followed) {
    EXPECT_EQ(a.status, 0) << a.errors;
    EXPECT_EQ(read_file(notes), hostile::kModelSurf);
  } else {
    EXPECT_EQ(a.status, 2);
    EXPECT_NE(a.errors.find(platform::file_error_text(platform::kForeignLinkError)),
              std::string::npos)
        << a.errors;
    EXPECT_EQ(read_file(notes), notes_bytes);
  }
  EXPECT_EQ(list_dir(kShared), (std::vector<std::string>{"a.mqo", "a.srf"}));
}

INSTANTIATE_TEST_SUITE_P(Directories, LinkUnderTheSurfName, testing::ValuesIn(kLinkCases),
                         test_support::CaseName());

// The dialogue, over a lock file that only B may open, says whose it is and fails the
// conversion at once, as the command line does.
TEST(LeftByAnotherUser, PrivateLockFileFailsTheDialoguesConversionAtOnce) {
  std::string why = test_support::other_users_unavailable();
  if (!why.empty())
    GTEST_SKIP() << "skipped: " << why;
  TempDir dir;
  make_shared_directory(dir, Directory::kGroupWritable);
  write_file(in_shared("m.mqo"), hostile::kModel);
  leave_as_b(Left::kPrivateLockFile);
  test_support::Outcome a = test_support::launch({.dir = dir.path() + "/" + kShared,
                                                  .input = hostile::kConvertAnswers,
                                                  .as_user = kUserA,
                                                  .timeout_seconds = 20});
  EXPECT_FALSE(a.timed_out);
  char said[256];
  std::snprintf(said, sizeof said, convert::kForeignLockFile, kDirectoryLockName,
                ("uid " + std::to_string(kUserB.user)).c_str());
  char error[64];
  std::snprintf(error, sizeof error, dialog::kErrorHeader, 2);
  std::size_t said_at = a.output.find(said);
  EXPECT_NE(said_at, std::string::npos) << a.output;
  EXPECT_NE(a.output.find(error, said_at), std::string::npos) << a.output;
  EXPECT_EQ(a.output.find(convert::kWaitingForOtherConversion), std::string::npos);
  EXPECT_EQ(list_dir(kShared), (std::vector<std::string>{kDirectoryLockName, "m.mqo"}));
}

}  // namespace
