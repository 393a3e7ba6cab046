// platform (Windows): the output file, made under a temporary name of its own beside the place
// its name leads to and renamed through its own handle once complete, so that the file put in
// place is the one written, whatever happened to the temporary name meanwhile.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/conversion_guard.h"
#include "platform/file_names.h"
#include "platform/output_file.h"
#include "platform/temporary_names.h"
#include "platform/text_win32.h"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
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

enum class Presence { kAbsent, kFound, kDevice, kUnknown };

// What stands under a name: its attributes and identity.
struct Look {
  Presence presence = Presence::kUnknown;
  DWORD attributes = 0;
  FileIdentity identity{};  // {0, 0} for a device, which has none
};

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return {
      info.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(info.nFileIndexHigh) << kIndexHighShift) | info.nFileIndexLow};
}

// The name itself, or with `follow` what a link under it leads to.
Look look_at(const std::wstring& name, bool follow) {
  Look look;
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE handle = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                              flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      look.presence = Presence::kAbsent;
    return look;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    look.presence = Presence::kDevice;
  } else if (GetFileInformationByHandle(handle, &info) != 0) {
    look.presence = Presence::kFound;
    look.attributes = info.dwFileAttributes;
    look.identity = identity_of(info);
  }
  CloseHandle(handle);
  return look;
}

bool present(const Look& look) {
  return look.presence == Presence::kFound || look.presence == Presence::kDevice;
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

std::wstring wide_name(const std::string& name) {
  std::wstring wide;
  return win32::utf16_from_name(name, wide) ? wide : std::wstring();
}

std::optional<FileIdentity> identify(const std::wstring& name) {
  Look look = look_at(name, true);
  if (!present(look))
    look = look_at(name, false);  // a link that leads to nothing
  if (!present(look))
    return std::nullopt;
  return look.identity;
}

// The place `name` leads to: the name itself when it is no link, else the final path of what
// the link leads to. False for a link that leads to nothing.
bool place_of(const std::string& name, std::string& place) {
  std::wstring wide = wide_name(name);
  Look own = look_at(wide, false);
  if (own.presence != Presence::kFound || !is_link(own.attributes)) {
    place = name;
    return true;
  }
  HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  DWORD needed = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
  std::wstring final_path(needed, L'\0');
  DWORD length = needed == 0 ? 0
                             : GetFinalPathNameByHandleW(handle, final_path.data(), needed,
                                                         FILE_NAME_NORMALIZED);
  CloseHandle(handle);
  if (length == 0 || length >= needed)
    return false;
  final_path.resize(length);
  place = win32::name_from_utf16(final_path);
  return true;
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

}  // namespace

std::optional<std::string> place_of_name(std::string_view name) {
  std::string place;
  if (!place_of(std::string(name), place))
    return std::nullopt;
  return place;
}

std::optional<FileIdentity> identify_name(std::string_view name) {
  std::wstring wide;
  if (name.empty() || name.find('\0') != std::string_view::npos ||
      !win32::utf16_from_name(name, wide))
    return std::nullopt;
  return identify(wide);
}

TargetCheck OutputFile::create(const OutputTarget& target) {
  discard();
  device_ = false;
  error_ = kNoFileError;
  name_ = target.name;
  replacing_ = target.replacing;
  known_ = target.known;
  std::wstring wide = wide_name(name_);
  if (name_.empty() || name_.find('\0') != std::string::npos || wide.empty()) {
    error_ = kInvalidNameError;
    return TargetCheck::kRefused;
  }
  Look own = look_at(wide, false);
  if (present(own)) {
    TargetCheck held = check_held_name(identify(wide));
    if (held != TargetCheck::kReady)
      return held;
  } else if (own.presence == Presence::kUnknown) {
    error_ = static_cast<int>(GetLastError());
    return TargetCheck::kRefused;
  }
  if (!place_of(name_, place_)) {
    error_ = ERROR_PATH_NOT_FOUND;
    return TargetCheck::kRefused;
  }
  return make_at_place();
}

// What stands at the place: nothing or a file the user has not made read-only is replaced;
// a device is written as it stands.
TargetCheck OutputFile::check_place() {
  Look look = look_at(wide_name(place_), false);
  switch (look.presence) {
    case Presence::kAbsent:
      return TargetCheck::kReady;
    case Presence::kDevice:
      device_ = true;
      return TargetCheck::kReady;
    case Presence::kUnknown:
      error_ = static_cast<int>(GetLastError());
      return TargetCheck::kRefused;
    case Presence::kFound:
      break;
  }
  if (is_directory(look.attributes) || is_read_only(look.attributes)) {
    error_ = ERROR_ACCESS_DENIED;
    return TargetCheck::kRefused;
  }
  return TargetCheck::kReady;
}

// The temporary file, under a name of random characters beside the place, made exclusively,
// takes the access list its directory gives a new file, as the output file itself will have
// it.
bool OutputFile::make_file() {
  std::string directory = place_.substr(0, file_name_start(place_));
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    std::string name = directory + fresh_temporary_name();
    std::wstring wide = wide_name(name);
    if (wide.empty()) {
      error_ = kInvalidNameError;
      return false;
    }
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
    error_ = static_cast<int>(error);
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
      return false;
  }
  return false;
}

Placement OutputFile::place() {
  if (!file_)
    return Placement::kFailed;
  if (device_)
    return file_.close(&error_) ? Placement::kPlaced : Placement::kNotWhole;
  std::wstring wide = wide_name(name_);
  if (present(look_at(wide, false))) {
    TargetCheck held = check_held_name(identify(wide));
    if (held != TargetCheck::kReady)
      return placement_of(held);
  }
  std::string place_now;
  if (!place_of(name_, place_now) || place_now != place_)
    return Placement::kChanged;
  std::wstring wide_place = wide_name(place_);
  Look look = look_at(wide_place, false);
  if (look.presence == Presence::kUnknown) {
    error_ = static_cast<int>(GetLastError());
    return Placement::kFailed;
  }
  bool place_free = look.presence == Presence::kAbsent;
  if (!place_free) {
    if (look.presence == Presence::kDevice || is_directory(look.attributes))
      return Placement::kChanged;
    if (is_read_only(look.attributes)) {
      error_ = ERROR_ACCESS_DENIED;
      return Placement::kFailed;
    }
    // A file that came there since the name was looked at is judged as one found there.
    TargetCheck held = check_held_name(look.identity);
    if (held != TargetCheck::kReady)
      return placement_of(held);
  }
  DWORD error = rename_open_file(as_handle(file_.get()->native), wide_place, !place_free);
  if (error != ERROR_SUCCESS) {
    error_ = static_cast<int>(error);
    if (place_free && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS))
      return replacing_ == Replacing::kNothing ? Placement::kTaken : Placement::kChanged;
    return Placement::kFailed;
  }
  forget_created_file(temporary_, kRelativeToCurrentDirectory);
  temporary_.clear();
  if (!file_.close(&error_)) {
    Look placed = look_at(wide_place, false);
    if (placed.presence == Presence::kFound && placed.identity == own_)
      DeleteFileW(wide_place.c_str());
    return Placement::kNotWhole;
  }
  return Placement::kPlaced;
}

void OutputFile::remove_target() {
  if (replacing_ == Replacing::kNothing || name_.empty())
    return;
  std::wstring wide = wide_name(name_);
  Look look = look_at(wide, false);
  if (look.presence != Presence::kFound || is_directory(look.attributes))
    return;
  if (replacing_ == Replacing::kKnownFile && identify(wide) != known_)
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
    forget_created_file(temporary_, kRelativeToCurrentDirectory);
  }
  file_.discard();
  temporary_.clear();
}

OutputFile::~OutputFile() {
  discard();
}

}  // namespace platform
