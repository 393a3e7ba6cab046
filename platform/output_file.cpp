// platform: what the output file does alike on every system.
#include "platform/output_file.h"

#include "platform/system_file.h"

namespace platform {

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
