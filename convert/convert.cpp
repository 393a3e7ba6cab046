// convert: one conversion from the model to the SURF file, guarded against interrupts and
// against a second conversion in the same directory.
#include "convert/convert.h"

#include <utility>

#include "convert/clean_up.h"
#include "convert/messages.h"
#include "platform/conversion_guard.h"
#include "scan/scanner.h"
#include "surf/stage2.h"

namespace convert {
namespace {

// From its making to its end, an interrupt removes what the conversion has created, and the
// conversion holds the lock of the current directory, whose work files have fixed names.
class GuardedConversion {
 public:
  GuardedConversion(const core::Conversion& conversion, const Options& options) {
    platform::begin_guarded_conversion(files_, options.interrupt_message, options.interrupt_stream);
    take_directory_lock(conversion, options);
  }
  ~GuardedConversion() {
    platform::end_guarded_conversion();
    platform::unlock_directory(lock_);
  }
  GuardedConversion(const GuardedConversion&) = delete;
  GuardedConversion& operator=(const GuardedConversion&) = delete;

 private:
  // A second conversion in the same directory waits here until the first has finished. A
  // directory that cannot be locked is converted in as before.
  void take_directory_lock(const core::Conversion& conversion, const Options& options) {
    if (platform::try_lock_current_directory(lock_) != platform::LockAttempt::kBusy)
      return;
    if (options.on_wait)
      options.on_wait();
    else
      conversion.console.print(kWaitingForOtherConversion);
    platform::wait_for_directory_lock(lock_);
  }

  platform::GuardedFiles files_;
  platform::DirectoryLock lock_;
};

// Creating the SURF file under the model's own name would empty the model before stage 1
// reads it, so that counts as a SURF file that cannot be created. `why` learns the reason
// of a SURF file that cannot be created.
platform::OwnedTextFile create_surf_file(const Model& model, std::string_view surf_name,
                                         std::string& why) {
  if (platform::names_open_file(model.file.get(), surf_name)) {
    why = kSurfIsTheModel;
    return {};
  }
  int error = platform::kNoFileError;
  platform::OwnedTextFile surf =
      platform::open_owned_text_file(surf_name, platform::TextMode::kWrite, &error);
  if (!surf)
    why = platform::file_error_text(error);
  else if (!platform::names_special_file(surf_name))
    platform::guard_created_file(surf_name);  // a device under the name is never removed
  return surf;
}

// The fast way's faces were routed and never written: where stage 2 needs "face.$$$" after
// all, the model is read again for it.
class FaceTextFromModel final : public core::FaceTextSource {
 public:
  explicit FaceTextFromModel(platform::OwnedTextFile& model) : model_(model) {}
  // Once "face.$$$" is written nothing reads the model again: its descriptor is let go.
  bool write_face_text(core::Conversion& conversion) override {
    bool written = scan::rewrite_work_files(model_.get(), nullptr, conversion);
    model_.discard();
    return written;
  }

 private:
  platform::OwnedTextFile& model_;
};

scan::Stage1Way stage1_way(const Options& options) {
  return options.face_way == surf::FaceWay::kPassByPass ? scan::Stage1Way::kWorkFiles
                                                        : scan::Stage1Way::kFast;
}

void run_stages(Model& model, platform::OwnedTextFile surf, std::string_view surf_name,
                core::Conversion& conversion, const Options& options) {
  FaceTextFromModel face_text(model.file);
  conversion.face_text = &face_text;
  platform::set_read_window(model.file.get(), options.read_window);
  conversion.work_files.set_read_window(options.read_window);
  scan::run_stage1(model.file, surf.get(), conversion, stage1_way(options));
  if (conversion.error_number == core::kErrorNone)
    surf::run_stage2(surf.get(), conversion);
  conversion.face_text = nullptr;
  int error = platform::kNoFileError;
  bool written = surf.close(&error);
  core::FailurePlace place = core::place_of_file_error(surf_name, error);
  // A SURF file the disk did not take whole is no conversion: it is reported and removed.
  if (!written && conversion.error_number == core::kErrorNone)
    fail(conversion, core::Failure::kSurfNotWhole, place);
  // Stage 2 finds a SURF file that the disk did not take without knowing its name.
  if (conversion.first_failure == core::Failure::kSurfNotWhole &&
      !conversion.first_failure_place.known())
    conversion.first_failure_place = place;
}

Result result_of(const core::Conversion& conversion) {
  Result result;
  result.error_number = conversion.error_number;
  result.failure = conversion.first_failure;
  result.place = conversion.first_failure_place;
  result.surf_not_whole = conversion.surf_write_failed;
  result.start_time = conversion.start_time;
  result.counts.vertices = conversion.vertices_written;
  result.counts.faces = conversion.faces_written;
  result.counts.declared_faces = conversion.total_face_count;
  result.counts.materials = conversion.material_count;
  result.counts.objects = conversion.object_count;
  return result;
}

}  // namespace

Result convert(Model model, std::string_view surf_name, const Options& options) {
  core::Conversion conversion;
  conversion.console = core::ConsoleSink(options.console);
  conversion.model_name = model.name;
  GuardedConversion guard(conversion, options);
  core::HeldConsole held(conversion.console);
  Result refused;
  platform::OwnedTextFile surf =
      create_surf_file(model, surf_name, refused.surf_not_created_reason);
  if (!surf) {
    refused.surf_not_created = true;
    return refused;
  }
  run_stages(model, std::move(surf), surf_name, conversion, options);
  if (conversion.error_number > core::kErrorNone)
    remove_failed_conversion(conversion, surf_name);
  conversion.work_files.close_all();
  return result_of(conversion);
}

}  // namespace convert
