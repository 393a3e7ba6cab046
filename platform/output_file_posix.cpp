// platform (POSIX): the output file, made unnamed (O_TMPFILE) in the directory of the place
// its name leads to and linked in once complete; where the file system has no unnamed files
// (or the system does not show open files under /proc), made under a temporary name of
// random characters there, exclusively, and renamed. Every call on the place is relative to a
// descriptor of its directory taken at the start, so that a directory renamed or replaced on
// the way cannot lead the file elsewhere.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/conversion_guard.h"
#include "platform/output_file.h"
#include "platform/temporary_names.h"

namespace platform {
namespace {

// Less what the file creation mask takes away, as for any file a program creates.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 0777;
// Where the system shows each open descriptor as a link to its file: an unnamed file is
// linked in through it.
constexpr const char* kOpenFilesDirectory = "/proc/self/fd/";
constexpr int kTemporaryNameTries = 100;
// Links followed from a name before it counts as a loop, as the system counts them.
constexpr int kLinkHops = 40;
constexpr std::size_t kLinkTextMax = 4096;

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

std::optional<FileIdentity> identify(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) == 0 || ::lstat(name.c_str(), &st) == 0)
    return identity_of(st);
  return std::nullopt;
}

// The directory that holds `path`, as a path ("." for a name without one).
std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The rule the system applies to links that it follows itself, where it protects them: in a
// sticky directory that everyone may write, a link is followed only when it is the user's
// own or the directory's owner's, so that no other user can lead a name there elsewhere.
bool may_follow(const std::string& link, const struct stat& link_st) {
  struct stat directory;
  if (::stat(directory_of(link).c_str(), &directory) != 0)
    return false;
  bool shared = (directory.st_mode & S_ISVTX) && (directory.st_mode & S_IWOTH);
  return !shared || link_st.st_uid == ::geteuid() || link_st.st_uid == directory.st_uid;
}

// The place `name` leads to: the name itself when it is no link, else the target of its
// last link (which may not exist). False, with the reason in `error`, for a loop of links and
// for a link that may not be followed (kForeignLinkError).
bool place_of(const std::string& name, std::string& place, int& error) {
  place = name;
  for (int hop = 0; hop < kLinkHops; ++hop) {
    struct stat st;
    if (::lstat(place.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return true;
    if (!may_follow(place, st)) {
      error = kForeignLinkError;
      return false;
    }
    char target[kLinkTextMax];
    ssize_t length = ::readlink(place.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) {
      error = length < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    std::string text(target, static_cast<std::size_t>(length));
    std::size_t slash = place.rfind('/');
    place = text.starts_with('/') || slash == std::string::npos ? text
                                                                : place.substr(0, slash + 1) + text;
  }
  error = ELOOP;
  return false;
}

// The permission bits, owner and group of the file it replaces, as far as the system lets
// this process give them.
void take_over_attributes(int fd, const struct stat& replaced) {
  if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0)
    static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid));
  static_cast<void>(::fchmod(fd, replaced.st_mode & kPermissionBits));
}

// Gives the unnamed file open on `fd` a temporary name of its own in `dir`, for the rename
// over a place that is taken; the name given goes to `temporary`, and into the guarded
// conversion's table (interrupts are held back already).
bool link_under_temporary_name(int dir, int fd, std::string& temporary) {
  std::string from = open_file_path(fd);
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    temporary = fresh_temporary_name();
    if (::linkat(AT_FDCWD, from.c_str(), dir, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      guard_created_file(temporary, dir);
      return true;
    }
    if (errno != EEXIST)
      return false;
  }
  return false;
}

bool is_device(const struct stat& st) {
  return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
}

}  // namespace

std::optional<std::string> place_of_name(std::string_view name) {
  std::string place;
  int error = 0;
  if (name.find('\0') != std::string_view::npos || !place_of(std::string(name), place, error))
    return std::nullopt;
  return place;
}

std::optional<FileIdentity> identify_name(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos)
    return std::nullopt;
  return identify(std::string(name));
}

TargetCheck OutputFile::create(const OutputTarget& target) {
  discard();
  if (directory_handle_ != kNoFile)
    ::close(descriptor(directory_handle_));
  directory_handle_ = kNoFile;
  if (!take_target(target))
    return TargetCheck::kRefused;
  struct stat st;
  if (::lstat(name_.c_str(), &st) == 0) {
    TargetCheck held = check_held_name(identify(name_));
    if (held != TargetCheck::kReady)
      return held;
  } else if (errno != ENOENT) {
    error_ = errno;
    return TargetCheck::kRefused;
  }
  if (!place_of(name_, place_, error_))
    return TargetCheck::kRefused;
  std::size_t slash = place_.rfind('/');
  directory_ = slash == std::string::npos ? "" : place_.substr(0, slash + 1);
  base_ = place_.substr(slash == std::string::npos ? 0 : slash + 1);
  int dir = ::open(directory_.empty() ? "." : directory_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    error_ = errno;
    return TargetCheck::kRefused;
  }
  directory_handle_ = dir;
  return make_at_place();
}

// What stands at the place: nothing or a regular file the user may write is replaced; a
// device or a FIFO is written as it stands.
TargetCheck OutputFile::check_place() {
  int dir = descriptor(directory_handle_);
  struct stat st;
  if (::fstatat(dir, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT)
      return TargetCheck::kReady;
    error_ = errno;
    return TargetCheck::kRefused;
  }
  if (S_ISDIR(st.st_mode)) {
    error_ = EISDIR;
    return TargetCheck::kRefused;
  }
  if (is_device(st)) {
    device_ = true;
    return TargetCheck::kReady;
  }
  // A file the user may not write is not replaced either, as it could not be written anew.
  if (::faccessat(dir, base_.c_str(), W_OK, AT_EACCESS) != 0) {
    error_ = errno;
    return TargetCheck::kRefused;
  }
  return TargetCheck::kReady;
}

bool OutputFile::make_file() {
  int dir = descriptor(directory_handle_);
  int fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
  if (fd >= 0 && !linkable(fd)) {
    ::close(fd);
    fd = -1;
  }
  for (int attempt = 0; fd < 0 && attempt < kTemporaryNameTries; ++attempt) {
    std::string name = fresh_temporary_name();
    // Made and entered in the table with interrupts held back, so that an interrupt never
    // finds the file without its name in the table, nor the name of a file made by another.
    // The table holds it by the directory's descriptor, whatever the length of its path.
    hold_interrupts();
    fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  kNewFileMode);
    error_ = errno;
    if (fd >= 0) {
      temporary_ = name;
      guard_created_file(temporary_, dir);
    }
    release_interrupts();
    if (fd < 0 && error_ != EEXIST)
      return false;
  }
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    error_ = errno;
    if (fd >= 0)
      ::close(fd);
    discard();
    return false;
  }
  error_ = kNoFileError;
  own_ = identity_of(st);
  file_ = OwnedTextFile(adopt_native_file(fd, TextMode::kWrite));
  if (!file_)
    discard();
  return static_cast<bool>(file_);
}

Placement OutputFile::place() {
  if (!file_)
    return Placement::kFailed;
  if (device_)
    return file_.close(&error_) ? Placement::kPlaced : Placement::kNotWhole;
  int dir = descriptor(directory_handle_);
  int fd = descriptor(file_.get()->native);
  struct stat st;
  if (::lstat(name_.c_str(), &st) == 0) {
    TargetCheck held = check_held_name(identify(name_));
    if (held != TargetCheck::kReady)
      return placement_of(held);
  }
  std::string place_now;
  int error = kNoFileError;
  if (!place_of(name_, place_now, error) || place_now != place_)
    return Placement::kChanged;
  bool place_free = ::fstatat(dir, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0;
  if (!place_free) {
    if (S_ISDIR(st.st_mode) || is_device(st))
      return Placement::kChanged;
    // A file that came there since the name was looked at is judged as one found there.
    TargetCheck held = check_held_name(identity_of(st));
    if (held != TargetCheck::kReady)
      return placement_of(held);
    take_over_attributes(fd, st);
  }
  std::string temporary_base_name = temporary_;
  bool placed = false;
  if (place_free && temporary_.empty()) {
    // Linking fails if anything has taken the place meanwhile.
    placed =
        ::linkat(AT_FDCWD, open_file_path(fd).c_str(), dir, base_.c_str(), AT_SYMLINK_FOLLOW) == 0;
  } else if (place_free) {
    placed =
        ::renameat2(dir, temporary_base_name.c_str(), dir, base_.c_str(), RENAME_NOREPLACE) == 0;
    if (!placed && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without that rename: a link fails as well if the place is taken.
      placed = ::linkat(dir, temporary_base_name.c_str(), dir, base_.c_str(), 0) == 0;
      if (placed)
        ::unlinkat(dir, temporary_base_name.c_str(), 0);
    }
  } else {
    if (temporary_.empty()) {
      if (!link_under_temporary_name(dir, fd, temporary_base_name)) {
        error_ = errno;
        return Placement::kFailed;
      }
      temporary_ = temporary_base_name;
    }
    placed = ::renameat(dir, temporary_base_name.c_str(), dir, base_.c_str()) == 0;
  }
  if (!placed) {
    error_ = errno;
    if (place_free && error_ == EEXIST)
      return replacing_ == Replacing::kNothing ? Placement::kTaken : Placement::kChanged;
    return Placement::kFailed;
  }
  forget_created_file(temporary_, dir);
  temporary_.clear();
  if (!file_.close(&error_)) {
    if (::fstatat(dir, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && identity_of(st) == own_)
      ::unlinkat(dir, base_.c_str(), 0);
    return Placement::kNotWhole;
  }
  return Placement::kPlaced;
}

void OutputFile::remove_target() {
  if (replacing_ == Replacing::kNothing || name_.empty())
    return;
  struct stat st;
  if (::lstat(name_.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || is_device(st))
    return;
  if (replacing_ == Replacing::kKnownFile && identify(name_) != known_)
    return;
  ::unlink(name_.c_str());
}

void OutputFile::discard() {
  file_.discard();
  if (!temporary_.empty() && directory_handle_ != kNoFile) {
    ::unlinkat(descriptor(directory_handle_), temporary_.c_str(), 0);
    forget_created_file(temporary_, directory_handle_);
  }
  temporary_.clear();
}

OutputFile::~OutputFile() {
  discard();
  if (directory_handle_ != kNoFile)
    ::close(descriptor(directory_handle_));
}

}  // namespace platform
