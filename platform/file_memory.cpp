// platform: the file calls of system_file.h over the directory in memory (memory_files.h).
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory_files.h"
#include "platform/system_file.h"

namespace platform {
namespace {

// A handle: the file it is open on and where in it the next read or write goes.
struct OpenFile {
  memory_files::NodeRef node;
  std::uint64_t position = 0;
  bool readable = false;
  bool writable = false;
};

struct State {
  std::map<std::string, memory_files::NodeRef, std::less<>> entries;
  std::vector<OpenFile> handles;  // a NativeFile is an index here; a closed one has no node
  std::uint64_t next_identity = 1;
  int last_error = 0;
};

State& state() {
  static State s;
  return s;
}

NativeFile fail_with(int error, int& out) {
  out = error;
  state().last_error = error;
  return kNoFile;
}

// The handle behind `file`; null for one that is not open.
OpenFile* open_file_of(NativeFile file) {
  std::vector<OpenFile>& handles = state().handles;
  if (file < 0 || static_cast<std::size_t>(file) >= handles.size())
    return nullptr;
  OpenFile& open = handles[static_cast<std::size_t>(file)];
  return open.node ? &open : nullptr;
}

OpenFile* usable(NativeFile file, bool for_writing) {
  OpenFile* open = open_file_of(file);
  if (open == nullptr || (for_writing ? !open->writable : !open->readable)) {
    state().last_error = EBADF;
    return nullptr;
  }
  return open;
}

NativeFile open_handle(memory_files::NodeRef node, bool readable, bool writable) {
  std::vector<OpenFile>& handles = state().handles;
  auto free_slot =
      std::find_if(handles.begin(), handles.end(), [](const OpenFile& open) { return !open.node; });
  OpenFile open{std::move(node), 0, readable, writable};
  if (free_slot != handles.end()) {
    *free_slot = std::move(open);
    return static_cast<NativeFile>(free_slot - handles.begin());
  }
  handles.push_back(std::move(open));
  return static_cast<NativeFile>(handles.size() - 1);
}

std::size_t copy_out(const std::string& bytes, std::uint64_t offset, char* buffer,
                     std::size_t capacity) {
  if (offset >= bytes.size())
    return 0;
  std::size_t n = std::min(capacity, bytes.size() - static_cast<std::size_t>(offset));
  std::memcpy(buffer, bytes.data() + offset, n);
  return n;
}

void copy_in(std::string& bytes, std::uint64_t offset, const char* from, std::size_t length) {
  auto at = static_cast<std::size_t>(offset);
  if (bytes.size() < at + length)
    bytes.resize(at + length);  // a gap before `at` reads as zero bytes, as in a sparse file
  std::memcpy(bytes.data() + at, from, length);
}

}  // namespace

namespace memory_files {

NodeRef make_node(bool directory) {
  auto node = std::make_shared<Node>();
  node->directory = directory;
  node->identity = state().next_identity++;
  return node;
}

NodeRef find(std::string_view name) {
  auto& entries = state().entries;
  auto it = entries.find(name);
  return it == entries.end() ? nullptr : it->second;
}

void link(std::string_view name, NodeRef node) {
  state().entries.insert_or_assign(std::string(name), std::move(node));
}

bool unlink(std::string_view name) {
  auto& entries = state().entries;
  auto it = entries.find(name);
  if (it == entries.end())
    return false;
  entries.erase(it);
  return true;
}

NodeRef node_of(NativeFile file) {
  OpenFile* open = open_file_of(file);
  return open == nullptr ? nullptr : open->node;
}

void put_file(std::string_view name, std::string_view bytes) {
  NodeRef node = make_node();
  node->bytes = bytes;
  link(name, std::move(node));
}

void put_directory(std::string_view name) {
  link(name, make_node(true));
}

std::optional<std::string> file_bytes(std::string_view name) {
  NodeRef node = find(name);
  if (!node || node->directory)
    return std::nullopt;
  return node->bytes;
}

std::vector<std::string> names() {
  std::vector<std::string> all;
  for (const auto& entry : state().entries)
    all.push_back(entry.first);
  return all;
}

void clear() {
  state().entries.clear();
}

std::size_t open_handles() {
  const std::vector<OpenFile>& handles = state().handles;
  return static_cast<std::size_t>(std::count_if(
      handles.begin(), handles.end(), [](const OpenFile& open) { return open.node != nullptr; }));
}

}  // namespace memory_files

namespace system_file {

NativeFile open_file(std::string_view name, TextMode mode, int& error) {
  memory_files::NodeRef node = memory_files::find(name);
  if (node && node->directory)
    return fail_with(EISDIR, error);
  if (mode == TextMode::kRead) {
    if (!node)
      return fail_with(ENOENT, error);
    return open_handle(std::move(node), true, false);
  }
  if (node) {
    node->bytes.clear();
  } else {
    node = memory_files::make_node();
    memory_files::link(name, node);
  }
  return open_handle(std::move(node), false, true);
}

NativeFile create_private(std::string_view name, int& error) {
  memory_files::NodeRef held = memory_files::find(name);
  if (held && held->directory)
    return fail_with(EISDIR, error);
  memory_files::NodeRef node = memory_files::make_node();
  memory_files::link(name, node);
  return open_handle(std::move(node), true, true);
}

int last_error() {
  return state().last_error;
}

std::string system_error_text(int error) {
  return std::strerror(error);
}

NativeFile open_scratch() {
  return open_handle(memory_files::make_node(), true, true);
}

bool rewind_file(NativeFile file) {
  OpenFile* open = open_file_of(file);
  if (open == nullptr)
    return false;
  open->position = 0;
  return true;
}

bool empty_file(NativeFile file) {
  OpenFile* open = usable(file, true);
  if (open == nullptr)
    return false;
  open->node->bytes.clear();
  open->position = 0;
  return true;
}

long read_some(NativeFile file, char* buffer, std::size_t capacity) {
  OpenFile* open = usable(file, false);
  if (open == nullptr)
    return kFailed;
  std::size_t n = copy_out(open->node->bytes, open->position, buffer, capacity);
  open->position += n;
  return static_cast<long>(n);
}

long write_some(NativeFile file, const char* bytes, std::size_t length) {
  OpenFile* open = usable(file, true);
  if (open == nullptr || length == 0)
    return kFailed;
  copy_in(open->node->bytes, open->position, bytes, length);
  open->position += length;
  return static_cast<long>(length);
}

long read_at(NativeFile file, std::uint64_t offset, char* buffer, std::size_t capacity) {
  OpenFile* open = usable(file, false);
  if (open == nullptr)
    return kFailed;
  return static_cast<long>(copy_out(open->node->bytes, offset, buffer, capacity));
}

bool write_at(NativeFile file, std::uint64_t offset, const char* bytes, std::size_t length) {
  OpenFile* open = usable(file, true);
  if (open == nullptr)
    return false;
  copy_in(open->node->bytes, offset, bytes, length);
  return true;
}

bool close_file(NativeFile file) {
  OpenFile* open = open_file_of(file);
  if (open == nullptr) {
    state().last_error = EBADF;
    return false;
  }
  *open = OpenFile{};
  return true;
}

void remove_name(std::string_view name) {
  memory_files::NodeRef node = memory_files::find(name);
  if (node && !node->directory)
    memory_files::unlink(name);
}

bool name_exists(std::string_view name) {
  return memory_files::find(name) != nullptr;
}

bool names_directory(std::string_view name) {
  memory_files::NodeRef node = memory_files::find(name);
  return node && node->directory;
}

bool names_file(NativeFile file, std::string_view name) {
  OpenFile* open = open_file_of(file);
  return open != nullptr && open->node == memory_files::find(name);
}

}  // namespace system_file
}  // namespace platform
