// Test support for the test program linked with the converter's files kept in memory
// (platform/memory_files.h): the private directory is the directory in memory, which stands
// for the current directory. A relative name is a file there; an absolute path (a fixture of
// the source tree) is read from the disk as it stands.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/memory_files.h"
#include "tests/support/test_support.h"

namespace test_support {
namespace {

bool on_disk(const std::string& path) {
  return std::filesystem::path(path).is_absolute();
}

}  // namespace

TempDir::TempDir() : path_(".") {
  platform::memory_files::clear();
}

TempDir::~TempDir() {
  platform::memory_files::clear();
}

void write_file(const std::string& path, const std::string& bytes) {
  if (!on_disk(path)) {
    platform::memory_files::put_file(path, bytes);
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
  if (!on_disk(path))
    return platform::memory_files::file_bytes(path).value_or("");
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  return file_kind(path) != FileKind::kNone;
}

bool make_directory(const std::string& path) {
  if (file_exists(path))
    return false;
  platform::memory_files::put_directory(path);
  return true;
}

// The directory in memory has no modes and no links.
bool make_read_only(const std::string&) {
  return false;
}

bool make_hard_link(const std::string&, const std::string&) {
  return false;
}

FileKind file_kind(const std::string& path) {
  platform::memory_files::NodeRef node = platform::memory_files::find(path);
  if (!node)
    return FileKind::kNone;
  return node->directory ? FileKind::kDirectory : FileKind::kFile;
}

std::vector<std::string> list_dir(const std::string& path) {
  if (!on_disk(path))
    return path == "." || path.empty() ? platform::memory_files::names()
                                       : std::vector<std::string>{};
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test_support
