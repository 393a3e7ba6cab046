// Test support over Windows: private directories and file contents. Names are UTF-8, as the
// program's file layer spells them, converted to UTF-16 for the wide-character calls.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/test_support.h"

namespace test_support {
namespace {

constexpr unsigned kShiftJis = 932;
constexpr int kMaxDirectoryTries = 1000;

std::wstring wide(const std::string& bytes, unsigned code_page = CP_UTF8) {
  if (bytes.empty())
    return L"";
  int length = static_cast<int>(bytes.size());
  int needed = MultiByteToWideChar(code_page, 0, bytes.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(needed > 0 ? needed : 0), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), length, out.data(), needed);
  return out;
}

std::string narrow(const std::wstring& text, unsigned code_page = CP_UTF8) {
  if (text.empty())
    return "";
  int length = static_cast<int>(text.size());
  int needed = WideCharToMultiByte(code_page, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), length, out.data(), needed, nullptr, nullptr);
  return out;
}

std::filesystem::path fs_path(const std::string& path) {
  return std::filesystem::path(wide(path));
}

std::wstring current_directory() {
  wchar_t buffer[MAX_PATH * 4];
  DWORD n = GetCurrentDirectoryW(MAX_PATH * 4, buffer);
  return n > 0 && n < MAX_PATH * 4 ? std::wstring(buffer, n) : L"";
}

}  // namespace

TempDir::TempDir() {
  wchar_t base[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, base);
  if (n == 0 || n > MAX_PATH)
    throw std::runtime_error("GetTempPathW failed");
  std::wstring made;
  for (int i = 0; i < kMaxDirectoryTries && made.empty(); ++i) {
    std::wstring candidate = std::wstring(base) + L"mqo2srf-test-" +
                             std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(GetTickCount() + static_cast<DWORD>(i));
    if (CreateDirectoryW(candidate.c_str(), nullptr))
      made = candidate;
  }
  if (made.empty())
    throw std::runtime_error("CreateDirectoryW failed");
  path_ = narrow(made);
  previous_ = narrow(current_directory());
  if (!SetCurrentDirectoryW(made.c_str()))
    throw std::runtime_error("SetCurrentDirectoryW failed");
}

TempDir::~TempDir() {
  if (!previous_.empty())
    SetCurrentDirectoryW(wide(previous_).c_str());
  std::error_code ec;
  // Make everything removable again after tests that made files read-only.
  for (auto& entry : std::filesystem::recursive_directory_iterator(fs_path(path_), ec))
    SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  std::filesystem::remove_all(fs_path(path_), ec);
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(fs_path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
  std::ifstream in(fs_path(path), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool make_directory(const std::string& path) {
  return CreateDirectoryW(wide(path).c_str(), nullptr) != 0;
}

bool make_read_only(const std::string& path) {
  return SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_READONLY) != 0;
}

bool make_hard_link(const std::string& target, const std::string& path) {
  return CreateHardLinkW(wide(path).c_str(), wide(target).c_str(), nullptr) != 0;
}

FileKind file_kind(const std::string& path) {
  DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return FileKind::kNone;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return FileKind::kOther;
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::kDirectory : FileKind::kFile;
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(fs_path(path), ec))
    names.push_back(narrow(entry.path().filename().wstring()));
  std::sort(names.begin(), names.end());
  return names;
}

void apply_environment(const Environment& environment) {
  for (const auto& [name, value] : environment)
    SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
}

std::string cp932_to_utf8(const std::string& bytes) {
  std::wstring text;
  if (!bytes.empty()) {
    int length = static_cast<int>(bytes.size());
    int needed =
        MultiByteToWideChar(kShiftJis, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (needed <= 0)
      return "<invalid CP932>";
    text = wide(bytes, kShiftJis);
  }
  return narrow(text, CP_UTF8);
}

std::string typed_name(const std::string& shift_jis) {
  return cp932_to_utf8(shift_jis);
}

std::string shown_name(const std::string& name) {
  std::wstring text = wide(name);
  if (text.empty())
    return "";
  int length = static_cast<int>(text.size());
  int needed = WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0,
                                   nullptr, nullptr);
  std::string out(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
  WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, text.data(), length, out.data(), needed,
                      nullptr, nullptr);
  return out;
}

// A pipe gets the Shift_JIS bytes.
std::string utf8_of_command_line(const std::string& shown) {
  return cp932_to_utf8(shown);
}

std::string as_command_line_shows(const std::string& shift_jis) {
  return shift_jis;
}

}  // namespace test_support
