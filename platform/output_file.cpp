// platform: what the output file does alike on every system.
#include "platform/output_file.h"

#include "platform/system_file.h"

namespace platform {

bool OutputFile::take_target(const OutputTarget& target) {
  device_ = false;
  error_ = kNoFileError;
  std::string_view name = target.name;
  if (name.empty() || name.find('\0') != std::string_view::npos || name.ends_with('/')) {
    error_ = kInvalidNameError;
    return false;
  }
  name_ = name;
  replacing_ = target.replacing;
  known_ = target.known;
  return true;
}

TargetCheck OutputFile::check_held_name(const std::optional<FileIdentity>& held) const {
  if (replacing_ == Replacing::kNothing)
    return TargetCheck::kTaken;
  if (replacing_ == Replacing::kKnownFile && held != known_)
    return TargetCheck::kChanged;
  return TargetCheck::kReady;
}

Placement OutputFile::placement_of(TargetCheck check) {
  return check == TargetCheck::kTaken ? Placement::kTaken : Placement::kChanged;
}

TargetCheck OutputFile::make_at_place() {
  TargetCheck check = check_place();
  if (check != TargetCheck::kReady)
    return check;
  bool made = device_ ? open_device() : make_file();
  return made ? TargetCheck::kReady : TargetCheck::kRefused;
}

bool OutputFile::open_device() {
  NativeFile device = system_file::open_file(place_, TextMode::kWrite, error_);
  if (device == kNoFile)
    return false;
  file_ = OwnedTextFile(adopt_native_file(device, TextMode::kWrite));
  return static_cast<bool>(file_);
}

}  // namespace platform
