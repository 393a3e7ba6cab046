// platform (POSIX): the output file, made unnamed in the directory of its name (O_TMPFILE)
// and linked in once complete; where the file system has no unnamed files, made under a
// temporary name beside the name and renamed. Every call is relative to a descriptor of the
// directory taken at the start, so that a directory renamed or replaced on the way cannot
// lead the file elsewhere.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/conversion_guard.h"
#include "platform/output_file.h"

namespace platform {
namespace {

// Less what the file creation mask takes away, as for any file a program creates.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 0777;
// Where the system shows each open descriptor as a link to its file: an unnamed file is
// linked in through it.
constexpr const char* kOpenFilesDirectory = "/proc/self/fd/";
constexpr const char* kTemporaryMark = ".tmp-";
constexpr int kTemporaryNameTries = 100;

FileIdentity identity_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

int descriptor(NativeFile file) {
  return static_cast<int>(file);
}

std::string open_file_path(int fd) {
  return kOpenFilesDirectory + std::to_string(fd);
}

// An unnamed file can be linked in only where the system shows it under kOpenFilesDirectory.
bool linkable(int fd) {
  struct stat open_st, shown_st;
  return ::fstat(fd, &open_st) == 0 && ::stat(open_file_path(fd).c_str(), &shown_st) == 0 &&
         identity_of(open_st) == identity_of(shown_st);
}

bool valid_name(std::string_view name) {
  return !name.empty() && name.find('\0') == std::string_view::npos && !name.ends_with('/');
}

// A name of its own beside the output's, for the try numbered `attempt`.
std::string temporary_base(const std::string& base, int attempt) {
  return base + kTemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

}  // namespace

std::optional<FileIdentity> identify_name(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos)
    return std::nullopt;
  std::string path(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0)
    return std::nullopt;
  return identity_of(st);
}

TargetCheck OutputFile::create(const OutputTarget& target) {
  discard();
  if (directory_handle_ != kNoFile)
    ::close(descriptor(directory_handle_));
  directory_handle_ = kNoFile;
  if (!valid_name(target.name))
    return TargetCheck::kRefused;
  name_ = target.name;
  replacing_ = target.replacing;
  known_ = target.known;
  std::size_t slash = name_.rfind('/');
  directory_ = slash == std::string::npos ? "" : name_.substr(0, slash + 1);
  base_ = name_.substr(slash == std::string::npos ? 0 : slash + 1);
  int dir = ::open(directory_.empty() ? "." : directory_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    return TargetCheck::kRefused;
  directory_handle_ = dir;
  TargetCheck check = check_name();
  if (check != TargetCheck::kReady)
    return check;
  return make_file() ? TargetCheck::kReady : TargetCheck::kRefused;
}

TargetCheck OutputFile::check_name() const {
  int dir = descriptor(directory_handle_);
  struct stat st;
  if (::fstatat(dir, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? TargetCheck::kReady : TargetCheck::kRefused;
  if (replacing_ == Replacing::kNothing)
    return TargetCheck::kTaken;
  if (replacing_ == Replacing::kKnownFile && identity_of(st) != known_)
    return TargetCheck::kChanged;
  if (S_ISLNK(st.st_mode))
    return TargetCheck::kReady;  // the link itself is replaced
  if (!S_ISREG(st.st_mode))
    return TargetCheck::kRefused;
  // A file the user may not write is not replaced either, as it could not be written anew.
  return ::faccessat(dir, base_.c_str(), W_OK, AT_EACCESS) == 0 ? TargetCheck::kReady
                                                                : TargetCheck::kRefused;
}

bool OutputFile::make_file() {
  int dir = descriptor(directory_handle_);
  int fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
  if (fd >= 0 && !linkable(fd)) {
    ::close(fd);
    fd = -1;
  }
  for (int attempt = 0; fd < 0 && attempt < kTemporaryNameTries; ++attempt) {
    std::string base = temporary_base(base_, attempt);
    // Made and entered in the table with interrupts held back, so that an interrupt never
    // finds the file without its name in the table, nor the name of a file made by another.
    hold_interrupts();
    fd = ::openat(dir, base.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  kNewFileMode);
    int error = errno;
    if (fd >= 0) {
      temporary_ = directory_ + base;
      guard_created_file(temporary_);
    }
    release_interrupts();
    if (fd < 0 && error != EEXIST)
      return false;
  }
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0)
      ::close(fd);
    discard();
    return false;
  }
  own_ = identity_of(st);
  file_ = OwnedTextFile(adopt_native_file(fd, TextMode::kWrite));
  if (!file_)
    discard();
  return static_cast<bool>(file_);
}

namespace {

// Gives the unnamed file open on `fd` a temporary name beside `base` in `dir`, for the rename
// over a name that is taken; the name given goes to `temporary`.
bool link_under_temporary_name(int dir, int fd, const std::string& base, std::string& temporary) {
  std::string from = open_file_path(fd);
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    temporary = temporary_base(base, attempt);
    if (::linkat(AT_FDCWD, from.c_str(), dir, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return true;
    if (errno != EEXIST)
      return false;
  }
  return false;
}

// The permission bits, owner and group of the file it replaces, as far as the system lets
// this process give them.
void take_over_attributes(int fd, const struct stat& replaced) {
  if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0)
    static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid));
  static_cast<void>(::fchmod(fd, replaced.st_mode & kPermissionBits));
}

}  // namespace

Placement OutputFile::place() {
  if (!file_)
    return Placement::kFailed;
  int dir = descriptor(directory_handle_);
  int fd = descriptor(file_.get()->native);
  std::string temporary_base_name(temporary_.c_str() +
                                  std::min(directory_.size(), temporary_.size()));
  struct stat st;
  bool name_free = ::fstatat(dir, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0;
  if (!name_free) {
    if (replacing_ == Replacing::kNothing)
      return Placement::kTaken;
    if (replacing_ == Replacing::kKnownFile && identity_of(st) != known_)
      return Placement::kChanged;
    if (S_ISDIR(st.st_mode))
      return Placement::kFailed;
    if (S_ISREG(st.st_mode))
      take_over_attributes(fd, st);
  }
  bool placed = false;
  if (name_free && temporary_.empty()) {
    // Linking fails if anything has taken the name meanwhile.
    placed =
        ::linkat(AT_FDCWD, open_file_path(fd).c_str(), dir, base_.c_str(), AT_SYMLINK_FOLLOW) == 0;
  } else if (name_free) {
    placed =
        ::renameat2(dir, temporary_base_name.c_str(), dir, base_.c_str(), RENAME_NOREPLACE) == 0;
    if (!placed && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without that rename: a link fails as well if the name is taken.
      placed = ::linkat(dir, temporary_base_name.c_str(), dir, base_.c_str(), 0) == 0;
      if (placed)
        ::unlinkat(dir, temporary_base_name.c_str(), 0);
    }
  } else {
    if (temporary_.empty()) {
      if (!link_under_temporary_name(dir, fd, base_, temporary_base_name))
        return Placement::kFailed;
      temporary_ = directory_ + temporary_base_name;
    }
    placed = ::renameat(dir, temporary_base_name.c_str(), dir, base_.c_str()) == 0;
  }
  if (!placed)
    return name_free && errno == EEXIST ? Placement::kTaken : Placement::kFailed;
  temporary_.clear();
  if (!file_.close()) {
    if (::fstatat(dir, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && identity_of(st) == own_)
      ::unlinkat(dir, base_.c_str(), 0);
    return Placement::kNotWhole;
  }
  return Placement::kPlaced;
}

void OutputFile::remove_target() {
  if (replacing_ == Replacing::kNothing || directory_handle_ == kNoFile)
    return;
  int dir = descriptor(directory_handle_);
  struct stat st;
  if (::fstatat(dir, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
    return;
  if (replacing_ == Replacing::kKnownFile && identity_of(st) != known_)
    return;
  ::unlinkat(dir, base_.c_str(), 0);
}

void OutputFile::discard() {
  file_.discard();
  if (!temporary_.empty() && directory_handle_ != kNoFile)
    ::unlinkat(descriptor(directory_handle_), temporary_.c_str() + directory_.size(), 0);
  temporary_.clear();
}

OutputFile::~OutputFile() {
  discard();
  if (directory_handle_ != kNoFile)
    ::close(descriptor(directory_handle_));
}

}  // namespace platform
