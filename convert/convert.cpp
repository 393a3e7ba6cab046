// convert: one conversion from the model to the SURF file, guarded against interrupts and
// against a second conversion in the same directory.
#include "convert/convert.h"

#include <new>
#include <optional>
#include <string>
#include <utility>

#include "convert/clean_up.h"
#include "convert/messages.h"
#include "convert/test_switches.h"
#include "platform/conversion_guard.h"
#include "platform/file_source.h"
#include "scan/scanner.h"
#include "surf/stage2.h"

namespace convert {
namespace {

// From its making to its end, an interrupt removes what the conversion has created, and the
// conversion holds the lock of the directory of its work files, whose names are fixed.
class GuardedConversion {
 public:
  GuardedConversion(const core::Conversion& conversion, const Options& options) {
    platform::begin_guarded_conversion(files_, options.interrupt_message, options.interrupt_stream);
    take_directory_lock(conversion, options);
  }
  ~GuardedConversion() {
    if (!guarding_)
      return;
    platform::hold_interrupts();
    end_while_interrupts_held();
    platform::release_interrupts();
  }
  GuardedConversion(const GuardedConversion&) = delete;
  GuardedConversion& operator=(const GuardedConversion&) = delete;

  // Ends the guard and lets the lock go, with interrupts held back (hold_interrupts): an
  // interrupt that comes meanwhile then ends the program without removing anything, and
  // finds neither the lock file left behind nor the guard still removing it after another
  // conversion may have made it anew.
  void end_while_interrupts_held() {
    if (!guarding_)
      return;
    platform::end_guarded_conversion();
    platform::unlock_directory(lock_);
    guarding_ = false;
  }

 private:
  // A second conversion in the same directory waits here until the first has finished,
  // saying so at the start and again after each interval of waiting. A directory that cannot
  // be locked is converted in all the same.
  void take_directory_lock(const core::Conversion& conversion, const Options& options) {
    platform::LockAttempt attempt = platform::try_lock_directory(lock_, options.work_directory);
    if (attempt == platform::LockAttempt::kBusy) {
      say_waiting(conversion, options, kWaitingForOtherConversion);
      while ((attempt = platform::wait_for_directory_lock(lock_, options.still_waiting_interval)) ==
             platform::LockAttempt::kBusy)
        say_waiting(conversion, options, kStillWaitingForOtherConversion);
    }
    if (attempt == platform::LockAttempt::kForeign)
      foreign_lock_owner_ = lock_.foreign_owner;
  }

  static void say_waiting(const core::Conversion& conversion, const Options& options,
                          const char* line) {
    if (options.on_wait)
      options.on_wait();
    else
      conversion.console.print(line);
  }

  platform::GuardedFiles files_;
  platform::DirectoryLock lock_;
  bool guarding_ = true;
  std::optional<std::string> foreign_lock_owner_;

 public:
  // Whose the lock file is when it is another user's that cannot be judged: the conversion
  // must not go on, as another conversion may be using the work files.
  const std::optional<std::string>& foreign_lock_owner() const { return foreign_lock_owner_; }
};

NameCheck name_check_of(platform::TargetCheck check) {
  switch (check) {
    case platform::TargetCheck::kTaken:
      return NameCheck::kTaken;
    case platform::TargetCheck::kChanged:
      return NameCheck::kChanged;
    default:
      return NameCheck::kAsAllowed;
  }
}

// Creating the SURF file in the model's own place would put it where the model was, so that
// counts as a SURF file that cannot be created. `why` learns the reason of a SURF file that
// cannot be created.
platform::TargetCheck create_surf_file(const Model& model, const SurfTarget& target,
                                       platform::OutputFile& surf, std::string& why) {
  if (platform::names_open_file(model.file, target.name)) {
    why = kSurfIsTheModel;
    return platform::TargetCheck::kRefused;
  }
  platform::TargetCheck check = surf.create(target);
  if (check == platform::TargetCheck::kRefused)
    why = platform::file_error_text(surf.error());
  else if (check != platform::TargetCheck::kReady)
    why = describe(name_check_of(check));
  return check;
}

// Routed faces are never written into "face.$$$": where stage 2 needs that file after all,
// the model is read again for it.
class FaceTextFromModel final : public core::FaceTextSource {
 public:
  FaceTextFromModel(Model& model, std::size_t block_size)
      : model_(model), block_size_(block_size) {}
  // Once "face.$$$" is written nothing reads the model again: its source is let go.
  bool write_face_text(core::Conversion& conversion) override {
    if (!model_.bytes)
      return false;
    bool written = scan::rewrite_work_files(*model_.bytes, nullptr, conversion, block_size_);
    model_.bytes.reset();
    return written;
  }

 private:
  Model& model_;
  std::size_t block_size_;
};

scan::Stage1Options stage1_options(const platform::OutputFile& surf, const TestSwitches& switches) {
  scan::Stage1Options options;
  if (switches.face_passes == FacePasses::kFaceFile)
    options.output = scan::Stage1Output::kWorkFiles;
  options.surf_placed_later = !surf.written_as_it_stands();
  options.block_size =
      switches.read_window < scan::kModelBlockSize ? switches.read_window : scan::kModelBlockSize;
  return options;
}

// Both stages; `counts` learns what each found and wrote as it ends.
void run_stages(Model& model, platform::OutputFile& surf, std::string_view surf_name,
                core::Conversion& conversion, const TestSwitches& switches, Counts& counts) {
  scan::Stage1Options options = stage1_options(surf, switches);
  FaceTextFromModel face_text(model, options.block_size);
  conversion.work_files.set_read_window(switches.read_window);
  conversion.work_files.on_created(switches.on_work_file_created);
  scan::Stage1Result stage1 = scan::run_stage1(*model.bytes, surf.get(), conversion, options);
  if (stage1.handover.face_text_written)
    model.bytes.reset();  // nothing reads it again
  counts.vertices = stage1.handover.vertices_written;
  counts.declared_faces = stage1.handover.total_face_count;
  counts.materials = stage1.handover.material_count;
  counts.objects = stage1.object_count;
  if (conversion.error_number == core::kErrorNone) {
    surf::Stage2Result stage2 =
        surf::run_stage2(surf.get(), conversion, std::move(stage1.handover), &face_text);
    counts.vertices = stage2.vertices_written;
    counts.faces = stage2.faces_written;
  }
  bool written = platform::flush_text_file(surf.get());
  core::FailurePlace place = core::place_of_file_error(surf_name, surf.get()->error);
  // A SURF file the disk did not take whole is no conversion: it is reported and removed.
  if (!written && conversion.error_number == core::kErrorNone)
    fail(conversion, core::Failure::kSurfNotWhole, place);
  // Stage 2 finds a SURF file that the disk did not take without knowing its name.
  if (conversion.first_failure == core::Failure::kSurfNotWhole &&
      !conversion.first_failure_place.known())
    conversion.first_failure_place = place;
}

// Puts the complete SURF file under its name and ends the guarded conversion in one step that
// no interrupt cuts short: an interrupt that comes meanwhile then ends the program with the
// SURF file in place, or, when it could not be put there, cleans up as after any failure.
NameCheck place_surf_file(GuardedConversion& guard, platform::OutputFile& surf,
                          std::string_view surf_name, core::Conversion& conversion) {
  platform::hold_interrupts();
  platform::Placement placement = surf.place();
  if (placement == platform::Placement::kPlaced)
    guard.end_while_interrupts_held();
  platform::release_interrupts();
  switch (placement) {
    case platform::Placement::kPlaced:
      return NameCheck::kAsAllowed;
    case platform::Placement::kTaken:
      return NameCheck::kTaken;
    case platform::Placement::kChanged:
      return NameCheck::kChanged;
    case platform::Placement::kNotWhole:
      fail(conversion, core::Failure::kSurfNotWhole,
           core::place_of_file_error(surf_name, surf.error()));
      return NameCheck::kAsAllowed;
    case platform::Placement::kFailed:
      break;
  }
  return NameCheck::kNotPlaced;
}

// A conversion's failure, from its record; none when it left no error number.
std::optional<Failure> failure_of(const core::Conversion& conversion) {
  if (conversion.error_number == core::kErrorNone)
    return std::nullopt;
  Failure failure;
  failure.kind = Failure::Kind::kConversion;
  failure.error_number = conversion.error_number;
  failure.cause = conversion.first_failure;
  failure.place = conversion.first_failure_place;
  failure.surf_not_whole = conversion.surf_write_failed;
  return failure;
}

// The SURF file made beside its name, the stages, the SURF file put in place and the clean-up
// of a failure. Memory that runs out on the way is a failure of the conversion like any
// other, cleaned up as any other.
Result convert_guarded(Model& model, const SurfTarget& target, GuardedConversion& guard,
                       core::Conversion& conversion, const TestSwitches& switches) {
  platform::OutputFile surf;
  NameCheck check = NameCheck::kAsAllowed;
  Counts counts;
  try {
    Failure refused;
    refused.kind = Failure::Kind::kSurfNotCreated;
    platform::TargetCheck created = create_surf_file(model, target, surf, refused.reason);
    if (created != platform::TargetCheck::kReady) {
      refused.name_check = name_check_of(created);
      Result result;
      result.failure = std::move(refused);
      return result;
    }
    run_stages(model, surf, target.name, conversion, switches, counts);
    if (conversion.error_number == core::kErrorNone)
      check = place_surf_file(guard, surf, target.name, conversion);
  } catch (const std::bad_alloc&) {
    fail(conversion, core::Failure::kOutOfMemory);
  }
  if (conversion.error_number > core::kErrorNone)
    remove_failed_conversion(conversion, surf);
  conversion.work_files.close_all();
  Result result;
  result.failure = failure_of(conversion);
  result.start_time = conversion.start_time;
  result.counts = counts;
  // Where nothing was written under the name, the name is the place, with the system's
  // reason when it refused.
  if (check != NameCheck::kAsAllowed) {
    Failure not_placed;
    not_placed.kind = Failure::Kind::kNotPlaced;
    not_placed.name_check = check;
    not_placed.place = core::place_of_file_error(target.name, surf.error());
    result.failure = std::move(not_placed);
  }
  return result;
}

// The directory's lock file is another user's, who alone can open it: nothing is touched,
// since a conversion of theirs may be using the work files, and the failure names the file
// and its owner.
Result refused_by_foreign_lock(core::Conversion& conversion, const std::string& owner) {
  std::string lock_file = platform::directory_lock_path({});
  conversion.console.print(kForeignLockFile, lock_file.c_str(), owner.c_str());
  core::FailurePlace place = core::place_in(lock_file);
  place.reason = kForeignLockReasonStart + owner + kForeignLockReasonEnd;
  fail(conversion, core::Failure::kCannotCreateWork, std::move(place));
  Result result;
  result.failure = failure_of(conversion);
  return result;
}

}  // namespace

Model model_from_file(platform::OwnedTextFile file, std::string_view name) {
  auto source = std::make_unique<platform::FileSource>(std::move(file));
  const platform::TextFile* opened = source->file();
  return {std::move(source), name, opened};
}

const char* describe(NameCheck check) {
  switch (check) {
    case NameCheck::kAsAllowed:
      break;
    case NameCheck::kTaken:
      return kSurfNameTaken;
    case NameCheck::kChanged:
      return kSurfNameChanged;
    case NameCheck::kNotPlaced:
      return kSurfNotPlaced;
  }
  return "";
}

Result convert_with_switches(Model model, const SurfTarget& target, const Options& options,
                             const TestSwitches& switches) {
  core::Conversion conversion;
  conversion.console = core::ConsoleSink(options.console);
  conversion.model_name = model.name;
  conversion.work_files.set_directory(options.work_directory);
  GuardedConversion guard(conversion, options);
  core::HeldConsole held(conversion.console);
  if (guard.foreign_lock_owner())
    return refused_by_foreign_lock(conversion, *guard.foreign_lock_owner());
  return convert_guarded(model, target, guard, conversion, switches);
}

Result convert(Model model, const SurfTarget& target, const Options& options) {
  return convert_with_switches(std::move(model), target, options, TestSwitches{});
}

}  // namespace convert
