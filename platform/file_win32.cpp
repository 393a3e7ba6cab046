// platform: the file calls over Windows handles. Names are in the program's spelling of the
// system's UTF-16 names (utf16_names.h); they are converted back to UTF-16 and opened with the
// wide-character calls, so that every name the system allows works, whatever code page it
// runs with.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/system_file.h"
#include "platform/text_win32.h"

namespace platform::system_file {
namespace {

// Every sharing mode, as on POSIX, where an open file never keeps others from it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The largest single ReadFile or WriteFile the layer asks for.
constexpr std::size_t kMaxTransfer = 1 << 30;
// Fresh names tried for a scratch file before giving up.
constexpr int kScratchNameTries = 100;

HANDLE as_handle(NativeFile file) {
  return reinterpret_cast<HANDLE>(file);
}

// A security descriptor whose access list admits the user running the program alone, and
// that inherits nothing from the directory: files made with it are private to the user,
// as mode 0600 makes them on POSIX. A file made without one takes the access list of its
// directory, which in a shared folder lets other users read it.
class PrivateSecurity {
 public:
  PrivateSecurity() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
      return;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user_.resize(size);
    bool have_user = size > 0 && GetTokenInformation(token, TokenUser, user_.data(), size, &size);
    CloseHandle(token);
    if (!have_user)
      return;
    PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
    DWORD acl_size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid);
    acl_.resize(acl_size);
    auto* acl = reinterpret_cast<PACL>(acl_.data());
    ready_ = InitializeAcl(acl, acl_size, ACL_REVISION) &&
             AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) &&
             InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
             SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) &&
             SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
  }
  PrivateSecurity(const PrivateSecurity&) = delete;
  PrivateSecurity& operator=(const PrivateSecurity&) = delete;

  // nullptr when the descriptor could not be made.
  SECURITY_ATTRIBUTES* attributes() { return ready_ ? &attributes_ : nullptr; }

 private:
  std::vector<unsigned char> user_;
  std::vector<unsigned char> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool ready_ = false;
};

// Why an open handle is no file of the kind `mode` takes; kNoFileError when it is one.
// Reading takes only a file on a disk: a device such as NUL or COM1, or a pipe, has no
// end to read to. Writing also takes a character device (NUL), never a pipe, and never a
// read-only file.
int unusable_kind(HANDLE handle, TextMode mode) {
  DWORD kind = GetFileType(handle);
  if (kind == FILE_TYPE_DISK) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info) == 0)
      return static_cast<int>(GetLastError());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      return ERROR_DIRECTORY;
    // The system refuses writing to a read-only file, except where it lets an
    // administrator through (wine run as root); the attribute is the user's word.
    if (mode == TextMode::kWrite && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
      return ERROR_ACCESS_DENIED;
    return kNoFileError;
  }
  if (mode == TextMode::kWrite && kind == FILE_TYPE_CHAR)
    return kNoFileError;
  return kNotRegularFileError;
}

}  // namespace

NativeFile open_file(std::string_view name, TextMode mode, int& error) {
  std::wstring wide;
  if (!win32::utf16_from_name(name, wide)) {
    error = kInvalidNameError;
    return kNoFile;
  }
  DWORD access = mode == TextMode::kRead ? GENERIC_READ : GENERIC_WRITE;
  // Writing opens an existing file and empties it, as O_TRUNC does, so that the file keeps
  // its identity and attributes; a read-only file refuses the open.
  DWORD disposition = mode == TextMode::kRead ? OPEN_EXISTING : OPEN_ALWAYS;
  HANDLE handle = CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = static_cast<int>(GetLastError());
    return kNoFile;
  }
  error = unusable_kind(handle, mode);
  if (error == kNoFileError && mode == TextMode::kWrite && GetFileType(handle) == FILE_TYPE_DISK &&
      SetEndOfFile(handle) == 0)
    error = static_cast<int>(GetLastError());
  if (error != kNoFileError) {
    CloseHandle(handle);
    return kNoFile;
  }
  return reinterpret_cast<NativeFile>(handle);
}

// Whatever stands under the name (a file, a link) is removed first, unless it is a
// directory; CREATE_NEW then fails if anything took the name in between, and the reparse
// flag keeps a link put there from being followed. A file that could not be made private
// is not made at all.
NativeFile create_private(std::string_view name, int& error) {
  std::wstring wide;
  if (!win32::utf16_from_name(name, wide)) {
    error = kInvalidNameError;
    return kNoFile;
  }
  PrivateSecurity security;
  if (security.attributes() == nullptr) {
    error = static_cast<int>(GetLastError());
    return kNoFile;
  }
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      error = ERROR_DIRECTORY;
      return kNoFile;
    }
    DeleteFileW(wide.c_str());
  }
  HANDLE handle =
      CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, security.attributes(),
                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = static_cast<int>(GetLastError());
    return kNoFile;
  }
  return reinterpret_cast<NativeFile>(handle);
}

int last_error() {
  return static_cast<int>(GetLastError());
}

// The system's message, in its own language, without the line end and the full stop it
// ends with, so that it can close a line of the program's.
std::string system_error_text(int error) {
  wchar_t* message = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring text = length > 0 && message != nullptr ? std::wstring(message, length) : L"";
  LocalFree(message);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.'))
    text.pop_back();
  if (text.empty())
    return "error " + std::to_string(static_cast<unsigned long>(error));
  return win32::shift_jis_from_utf16(text);
}

// In the directory for temporary files, never the current one: a file deleted on close
// still has a name while it is open. The system deletes it when the last handle goes,
// also when the process ends without closing it. The user's directory for temporary files
// is private to the user already; the file is made private all the same, since TMP may
// name a shared directory.
NativeFile open_scratch() {
  PrivateSecurity security;
  if (security.attributes() == nullptr)
    return kNoFile;
  wchar_t directory[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, directory);
  if (length == 0 || length > MAX_PATH)
    return kNoFile;
  for (int i = 0; i < kScratchNameTries; ++i) {
    // The performance counter moves on between two calls, so each try has a name of its own.
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    std::wstring name = std::wstring(directory) + L"mqo2srf-scratch-" +
                        std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(now.QuadPart) + L".tmp";
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE,
                                security.attributes(), CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
      return reinterpret_cast<NativeFile>(handle);
    if (GetLastError() != ERROR_FILE_EXISTS)
      return kNoFile;
  }
  return kNoFile;
}

bool rewind_file(NativeFile file) {
  LARGE_INTEGER start{};
  return SetFilePointerEx(as_handle(file), start, nullptr, FILE_BEGIN) != 0;
}

bool empty_file(NativeFile file) {
  return rewind_file(file) && SetEndOfFile(as_handle(file)) != 0;
}

long read_some(NativeFile file, char* buffer, std::size_t capacity) {
  DWORD got = 0;
  auto wanted = static_cast<DWORD>(capacity < kMaxTransfer ? capacity : kMaxTransfer);
  if (!ReadFile(as_handle(file), buffer, wanted, &got, nullptr))
    return kFailed;
  return static_cast<long>(got);
}

long write_some(NativeFile file, const char* bytes, std::size_t length) {
  DWORD put = 0;
  auto wanted = static_cast<DWORD>(length < kMaxTransfer ? length : kMaxTransfer);
  if (!WriteFile(as_handle(file), bytes, wanted, &put, nullptr) || put == 0)
    return kFailed;
  return static_cast<long>(put);
}

// ReadFile and WriteFile at the offset an OVERLAPPED gives; on a handle opened for
// synchronous use they complete before they return.
OVERLAPPED at_offset(std::uint64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset & 0xffffffffu);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return where;
}

long read_at(NativeFile file, std::uint64_t offset, char* buffer, std::size_t capacity) {
  DWORD got = 0;
  auto wanted = static_cast<DWORD>(capacity < kMaxTransfer ? capacity : kMaxTransfer);
  OVERLAPPED where = at_offset(offset);
  if (!ReadFile(as_handle(file), buffer, wanted, &got, &where))
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : kFailed;
  return static_cast<long>(got);
}

bool write_at(NativeFile file, std::uint64_t offset, const char* bytes, std::size_t length) {
  while (length > 0) {
    DWORD put = 0;
    auto wanted = static_cast<DWORD>(length < kMaxTransfer ? length : kMaxTransfer);
    OVERLAPPED where = at_offset(offset);
    if (!WriteFile(as_handle(file), bytes, wanted, &put, &where) || put == 0)
      return false;
    bytes += put;
    length -= put;
    offset += put;
  }
  return true;
}

bool close_file(NativeFile file) {
  return CloseHandle(as_handle(file)) != 0;
}

void remove_name(std::string_view name) {
  std::wstring wide;
  if (win32::utf16_from_name(name, wide))
    DeleteFileW(wide.c_str());  // DeleteFileW never removes a directory
}

bool name_exists(std::string_view name) {
  std::wstring wide;
  // The attributes of a link are its own, so a dangling link exists too.
  return win32::utf16_from_name(name, wide) &&
         GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A directory under the name itself, not a link to one.
bool names_directory(std::string_view name) {
  std::wstring wide;
  if (!win32::utf16_from_name(name, wide))
    return false;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// The same file is the same volume serial number and file index.
bool names_file(NativeFile file, std::string_view name) {
  std::wstring wide;
  if (!win32::utf16_from_name(name, wide))
    return false;
  BY_HANDLE_FILE_INFORMATION open_info, name_info;
  if (!GetFileInformationByHandle(as_handle(file), &open_info))
    return false;
  HANDLE named = CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE)
    return false;
  bool got = GetFileInformationByHandle(named, &name_info) != 0;
  CloseHandle(named);
  return got && open_info.dwVolumeSerialNumber == name_info.dwVolumeSerialNumber &&
         open_info.nFileIndexHigh == name_info.nFileIndexHigh &&
         open_info.nFileIndexLow == name_info.nFileIndexLow;
}

}  // namespace platform::system_file
