// platform (Windows): the output file, made under a temporary name of its own beside its
// name and renamed through its own handle once complete, so that the file put in place is
// the one written, whatever happened to the temporary name meanwhile.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/conversion_guard.h"
#include "platform/output_file.h"
#include "platform/text_win32.h"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr const char* kTemporaryMark = ".tmp-";
constexpr int kTemporaryNameTries = 100;
constexpr int kIndexHighShift = 32;
// The prefixes of a path as the system's own calls (under the Win32 ones) take it.
constexpr const wchar_t* kSystemPathPrefix = L"\\??\\";
constexpr const wchar_t* kSystemUncPrefix = L"\\??\\UNC\\";
constexpr const wchar_t* kLiteralPathPrefix = L"\\\\?\\";
constexpr const wchar_t* kUncPrefix = L"\\\\";

HANDLE as_handle(NativeFile file) {
  return reinterpret_cast<HANDLE>(file);
}

enum class Presence { kAbsent, kFound, kUnknown };

// What stands under a name itself, a link not followed.
struct Look {
  Presence presence = Presence::kUnknown;
  DWORD attributes = 0;
  FileIdentity identity{};
};

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return {
      info.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(info.nFileIndexHigh) << kIndexHighShift) | info.nFileIndexLow};
}

Look look_at(const std::wstring& name) {
  Look look;
  HANDLE handle = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      look.presence = Presence::kAbsent;
    return look;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(handle, &info) != 0) {
    look.presence = Presence::kFound;
    look.attributes = info.dwFileAttributes;
    look.identity = identity_of(info);
  }
  CloseHandle(handle);
  return look;
}

bool is_link(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool is_directory(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !is_link(attributes);
}

// A file the user has protected: never replaced, as it could not be written anew either.
bool is_read_only(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 && !is_link(attributes);
}

// The name as the rename through a handle takes it: the full path, in the system's form.
bool system_path(const std::wstring& name, std::wstring& out) {
  DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (needed == 0)
    return false;
  std::wstring full(needed, L'\0');
  DWORD length = GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed)
    return false;
  full.resize(length);
  if (full.starts_with(kLiteralPathPrefix))
    out = kSystemPathPrefix + full.substr(std::wcslen(kLiteralPathPrefix));
  else if (full.starts_with(kUncPrefix))
    out = kSystemUncPrefix + full.substr(std::wcslen(kUncPrefix));
  else
    out = kSystemPathPrefix + full;
  return true;
}

// Gives the open file `to` as its name, replacing what stands there when `replace` says so;
// the error of the system on failure, else ERROR_SUCCESS.
DWORD rename_open_file(HANDLE file, const std::wstring& to, bool replace) {
  std::wstring path;
  if (!system_path(to, path))
    return GetLastError();
  std::size_t bytes = path.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + bytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = replace ? TRUE : FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(bytes);
  std::memcpy(info->FileName, path.data(), bytes);
  if (SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())))
    return ERROR_SUCCESS;
  return GetLastError();
}

std::wstring wide_name(const std::string& name) {
  std::wstring wide;
  return win32::utf16_from_shift_jis(name, wide) ? wide : std::wstring();
}

}  // namespace

std::optional<FileIdentity> identify_name(std::string_view name) {
  std::wstring wide;
  if (name.empty() || !win32::utf16_from_shift_jis(name, wide))
    return std::nullopt;
  Look look = look_at(wide);
  if (look.presence != Presence::kFound)
    return std::nullopt;
  return look.identity;
}

TargetCheck OutputFile::create(const OutputTarget& target) {
  discard();
  name_ = target.name;
  replacing_ = target.replacing;
  known_ = target.known;
  if (name_.empty() || name_.find('\0') != std::string::npos || wide_name(name_).empty())
    return TargetCheck::kRefused;
  TargetCheck check = check_name();
  if (check != TargetCheck::kReady)
    return check;
  return make_file() ? TargetCheck::kReady : TargetCheck::kRefused;
}

TargetCheck OutputFile::check_name() const {
  Look look = look_at(wide_name(name_));
  if (look.presence == Presence::kAbsent)
    return TargetCheck::kReady;
  if (look.presence == Presence::kUnknown)
    return TargetCheck::kRefused;
  if (replacing_ == Replacing::kNothing)
    return TargetCheck::kTaken;
  if (replacing_ == Replacing::kKnownFile && look.identity != known_)
    return TargetCheck::kChanged;
  if (is_directory(look.attributes) || is_read_only(look.attributes))
    return TargetCheck::kRefused;
  return TargetCheck::kReady;
}

// The temporary file takes the access list its directory gives a new file, as the output
// file itself will have it.
bool OutputFile::make_file() {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    std::string name = name_ + kTemporaryMark + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(attempt);
    std::wstring wide = wide_name(name);
    if (wide.empty())
      return false;
    // Made and entered in the table while no interrupt can come in between.
    hold_interrupts();
    HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = GetLastError();
    if (handle != INVALID_HANDLE_VALUE) {
      temporary_ = name;
      guard_created_file(temporary_);
    }
    release_interrupts();
    if (handle != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION info;
      if (GetFileInformationByHandle(handle, &info) != 0)
        own_ = identity_of(info);
      file_ =
          OwnedTextFile(adopt_native_file(reinterpret_cast<NativeFile>(handle), TextMode::kWrite));
      if (!file_)
        discard();
      return static_cast<bool>(file_);
    }
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
      return false;
  }
  return false;
}

Placement OutputFile::place() {
  if (!file_)
    return Placement::kFailed;
  std::wstring wide = wide_name(name_);
  Look look = look_at(wide);
  if (look.presence == Presence::kUnknown)
    return Placement::kFailed;
  bool name_free = look.presence == Presence::kAbsent;
  if (!name_free) {
    if (replacing_ == Replacing::kNothing)
      return Placement::kTaken;
    if (replacing_ == Replacing::kKnownFile && look.identity != known_)
      return Placement::kChanged;
    if (is_directory(look.attributes) || is_read_only(look.attributes))
      return Placement::kFailed;
  }
  DWORD error = rename_open_file(as_handle(file_.get()->native), wide, !name_free);
  if (error != ERROR_SUCCESS)
    return name_free && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
               ? Placement::kTaken
               : Placement::kFailed;
  temporary_.clear();
  if (!file_.close()) {
    Look placed = look_at(wide);
    if (placed.presence == Presence::kFound && placed.identity == own_)
      DeleteFileW(wide.c_str());
    return Placement::kNotWhole;
  }
  return Placement::kPlaced;
}

void OutputFile::remove_target() {
  if (replacing_ == Replacing::kNothing || name_.empty())
    return;
  std::wstring wide = wide_name(name_);
  Look look = look_at(wide);
  if (look.presence != Presence::kFound || is_directory(look.attributes))
    return;
  if (replacing_ == Replacing::kKnownFile && look.identity != known_)
    return;
  DeleteFileW(wide.c_str());
}

// The temporary file is marked for deletion through its handle, so that the file removed is
// the one written; its name is removed only where that cannot be done.
void OutputFile::discard() {
  if (!temporary_.empty()) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    bool marked =
        file_ && SetFileInformationByHandle(as_handle(file_.get()->native), FileDispositionInfo,
                                            &disposition, sizeof disposition) != 0;
    file_.discard();
    if (!marked)
      DeleteFileW(wide_name(temporary_).c_str());
  }
  file_.discard();
  temporary_.clear();
}

OutputFile::~OutputFile() {
  discard();
}

}  // namespace platform
