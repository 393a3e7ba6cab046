// platform: the output file in the directory in memory (memory_files.h), made under no name
// and put under its name once complete, as the POSIX backend links in an unnamed file. The
// directory in memory has no links and no devices: a name is its own place.
#include <cerrno>
#include <string>

#include "platform/memory_files.h"
#include "platform/output_file.h"
#include "platform/system_file.h"

namespace platform {
std::optional<std::string> place_of_name(std::string_view name) {
  return std::string(name);
}

std::optional<FileIdentity> identify_name(std::string_view name) {
  memory_files::NodeRef node = memory_files::find(name);
  if (!node)
    return std::nullopt;
  return FileIdentity{0, node->identity};
}

TargetCheck OutputFile::create(const OutputTarget& target) {
  discard();
  if (!take_target(target))
    return TargetCheck::kRefused;
  place_ = name_;
  if (memory_files::find(name_)) {
    TargetCheck held = check_held_name(identify_name(name_));
    if (held != TargetCheck::kReady)
      return held;
  }
  return make_at_place();
}

TargetCheck OutputFile::check_place() {
  memory_files::NodeRef node = memory_files::find(place_);
  if (node && node->directory) {
    error_ = EISDIR;
    return TargetCheck::kRefused;
  }
  return TargetCheck::kReady;
}

bool OutputFile::make_file() {
  // A scratch file is a file under no name, as the output file is until it is placed.
  NativeFile file = system_file::open_scratch();
  if (file == kNoFile) {
    error_ = system_file::last_error();
    return false;
  }
  own_ = FileIdentity{0, memory_files::node_of(file)->identity};
  file_ = OwnedTextFile(adopt_native_file(file, TextMode::kWrite));
  return static_cast<bool>(file_);
}

Placement OutputFile::place() {
  if (!file_)
    return Placement::kFailed;
  memory_files::NodeRef held = memory_files::find(name_);
  if (held) {
    TargetCheck check = check_held_name(identify_name(name_));
    if (check != TargetCheck::kReady)
      return placement_of(check);
    if (held->directory)
      return Placement::kChanged;
  }
  memory_files::link(name_, memory_files::node_of(file_.get()->native));
  if (!file_.close(&error_)) {
    memory_files::unlink(name_);
    return Placement::kNotWhole;
  }
  return Placement::kPlaced;
}

void OutputFile::remove_target() {
  if (replacing_ == Replacing::kNothing || name_.empty())
    return;
  memory_files::NodeRef held = memory_files::find(name_);
  if (!held || held->directory)
    return;
  if (replacing_ == Replacing::kKnownFile && identify_name(name_) != known_)
    return;
  memory_files::unlink(name_);
}

void OutputFile::discard() {
  file_.discard();
  temporary_.clear();
}

OutputFile::~OutputFile() {
  discard();
}

}  // namespace platform
