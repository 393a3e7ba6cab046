// platform: the file layer kept in memory, for the build of the converter that the fuzz
// targets and the in-process tests link (mqo2srf_core_memory); the program never holds it.
//
// One map of names to files stands for the current directory. The calls of system_file.h,
// the output file and the directory lock work on it as their POSIX backends work on a real
// directory: a private file is made exclusively and anew and is read back through its handle,
// a removed name leaves the file to the handles still open on it, a scratch file has no name,
// the SURF file is made unnamed and gets its name only once whole. There are no links,
// devices, modes or other users; a name can stand for a directory, which no file call opens,
// so that a test can make a name that cannot be created.
//
// The state is the process's own (one directory for the whole program, as the current
// directory is), and is not safe to use from two threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"

namespace platform::memory_files {

// One file: its bytes, or a directory, which holds nothing here.
struct Node {
  std::string bytes;
  bool directory = false;
  std::uint64_t identity = 0;  // unique for the process's life, as an inode number is
};

using NodeRef = std::shared_ptr<Node>;

// What a test or a fuzz target does with the directory.
// Puts `bytes` under `name` as a file of the user's, replacing what stood there.
void put_file(std::string_view name, std::string_view bytes);
// Puts a directory under `name`, replacing what stood there.
void put_directory(std::string_view name);
// The bytes of the file under `name`; nothing for no name or a directory.
std::optional<std::string> file_bytes(std::string_view name);
// Every name, in order.
std::vector<std::string> names();
// Removes every name. Files still open stay readable through their handles.
void clear();
// How many handles are open, of files under a name or under none.
std::size_t open_handles();

// What the backends share.
// A file made with a fresh identity, under no name.
NodeRef make_node(bool directory = false);
// The node under `name`; null when there is none.
NodeRef find(std::string_view name);
// Puts `node` under `name`, replacing what stood there.
void link(std::string_view name, NodeRef node);
// Removes `name`; false when nothing stood there.
bool unlink(std::string_view name);
// The file a handle of system_file.h is open on; null for none.
NodeRef node_of(NativeFile file);

}  // namespace platform::memory_files
