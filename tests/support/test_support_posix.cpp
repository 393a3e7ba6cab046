// Test support over POSIX: private directories and file contents.
#include <dirent.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/test_support.h"

namespace test_support {

TempDir::TempDir() {
  char templ[] = "/tmp/mqo2srf-test-XXXXXX";
  if (mkdtemp(templ) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path_ = templ;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) != nullptr)
    previous_ = cwd;
  if (chdir(path_.c_str()) != 0)
    throw std::runtime_error("chdir failed");
}

TempDir::~TempDir() {
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
    // nothing more to do: the directory is removed all the same
  }
  std::error_code ec;
  // Make everything removable again after tests that took permissions away.
  for (auto& entry : std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool make_directory(const std::string& path) {
  return mkdir(path.c_str(), 0755) == 0;
}

bool make_read_only(const std::string& path) {
  return chmod(path.c_str(), 0444) == 0;
}

bool make_hard_link(const std::string& target, const std::string& path) {
  return link(target.c_str(), path.c_str()) == 0;
}

FileKind file_kind(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    return FileKind::kNone;
  if (S_ISREG(st.st_mode))
    return FileKind::kFile;
  return S_ISDIR(st.st_mode) ? FileKind::kDirectory : FileKind::kOther;
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  if (d == nullptr)
    return names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..")
      names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

void apply_environment(const Environment& environment) {
  for (const auto& [name, value] : environment) {
    if (value.empty()) {
      unsetenv(name.c_str());
    } else {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
}

std::string typed_name(const std::string& shift_jis) {
  return shift_jis;
}

std::string shown_name(const std::string& name) {
  return name;
}

std::string cp932_to_utf8(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1))
    return "";
  std::string out(bytes.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* dst = out.data();
  std::size_t out_left = out.size();
  std::size_t r = iconv(cd, &in, &in_left, &dst, &out_left);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1))
    return "<invalid CP932>";
  out.resize(out.size() - out_left);
  return out;
}

std::string utf8_of_command_line(const std::string& shown) {
  return shown;
}

std::string as_command_line_shows(const std::string& shift_jis) {
  return cp932_to_utf8(shift_jis);
}

}  // namespace test_support
