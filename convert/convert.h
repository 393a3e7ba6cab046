// convert: the one conversion entry point, which every front end, test and fuzz target runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "convert/messages.h"
#include "core/conversion.h"
#include "platform/byte_source.h"
#include "platform/console.h"
#include "platform/output_file.h"
#include "platform/text_file.h"

namespace convert {

// The model to convert: its bytes from the first one, the name the user gave it, and the
// open file the bytes come from, when they come from one file as it stands (a SURF name that
// leads to that file is refused). The conversion reads the bytes once, and again from their
// start for a rare outcome; it lets the source go when it ends.
struct Model {
  std::unique_ptr<platform::ByteSource> bytes;
  std::string_view name;
  const platform::TextFile* file = nullptr;
};

// The model read from its open file, as stored.
Model model_from_file(platform::OwnedTextFile file, std::string_view name);

// Where the SURF file goes: its name, and what may stand under it when the SURF file is put
// there (platform/output_file.h): nothing (a name that was new when the user chose it), the
// file the user agreed to replace (its identity as it was at the question), or whatever
// stands there.
using SurfTarget = platform::OutputTarget;

// A conversion that waits for another one in its directory says so again after each such
// stretch of waiting.
inline constexpr std::chrono::milliseconds kStillWaitingInterval = std::chrono::minutes(1);

struct Options {
  // The directory of the work files and of the lock, as the path that their names follow:
  // "" for the current directory, otherwise a path that ends where a file name would begin
  // ("out/"). It must outlive the conversion.
  std::string_view work_directory = "";
  // Where the progress lines and failure messages of the stages go.
  core::ConsoleSink::Mode console = core::ConsoleSink::Mode::kConsole;
  // Called when the conversion must wait for another one in the same directory, and again
  // after each `still_waiting_interval` of that wait; when unset, kWaitingForOtherConversion
  // and then kStillWaitingForOtherConversion go to the console with the stages' lines.
  std::function<void()> on_wait = nullptr;
  std::chrono::milliseconds still_waiting_interval = kStillWaitingInterval;
  // What an interrupt prints after the clean-up, and where; it must outlive the conversion.
  const char* interrupt_message = kConversionInterrupted;
  platform::ConsoleStream interrupt_stream = platform::ConsoleStream::kOutput;
};

// What the conversion wrote, for a summary line.
struct Counts {
  std::int32_t vertices = 0;        // vertex lines written to the SURF file
  std::int32_t faces = 0;           // face blocks written to the SURF file
  std::int32_t declared_faces = 0;  // faces the model's face chunks declare
  std::int32_t materials = 0;       // materials the model's material chunk declares
  std::int32_t objects = 0;         // objects the model holds
};

// Whether the SURF file's name held what the target allows when the conversion needed it:
// at its start, and when the complete SURF file was to be put under it.
enum class NameCheck {
  kAsAllowed,  // it did (or the conversion failed before the SURF file was complete)
  kTaken,      // a name that had to be new holds a file: that file was left as it is
  kChanged,    // the name no longer holds the file agreed to be replaced: left as it is
  kNotPlaced,  // the system refused to put the complete SURF file under the name
};

// Why a conversion gave no SURF file.
struct Failure {
  enum class Kind {
    // The SURF file could not be created: no stage ran, nothing was printed but the wait for
    // another conversion in the same directory.
    kSurfNotCreated,
    // The stages ran, but nothing was written under the SURF file's name, and the SURF file
    // is gone: the name no longer held what the target allows, or the system refused to put
    // the file there.
    kNotPlaced,
    // A stage failed, or the SURF file did not reach the disk whole: an error number.
    kConversion,
  };
  Kind kind = Kind::kConversion;
  // kSurfNotCreated: why, in words (the system's reason, kSurfIsTheModel, or what the name
  // held: describe of name_check).
  std::string reason;
  // kSurfNotCreated and kNotPlaced: what the name held, measured against the target
  // (kAsAllowed where the system refused).
  NameCheck name_check = NameCheck::kAsAllowed;
  // kConversion: the error number, 1 to 4, and the first failure of the conversion (known
  // only where it was recorded).
  int error_number = core::kErrorNone;
  std::optional<core::Failure> cause;
  // kConversion: where the failure was found (known only where the place is at hand);
  // kNotPlaced: the SURF file's name, with the system's reason when it refused.
  core::FailurePlace place;
  // kConversion: the SURF file did not reach the disk whole (error number 2 with it).
  bool surf_not_whole = false;
};

// What a front end needs to report a conversion.
struct Result {
  std::optional<Failure> failure;  // none: the SURF file is in place
  std::uint32_t start_time = 0;    // clock reading at the start of stage 1, in milliseconds
  Counts counts;

  bool converted() const { return !failure; }
  // The error number of a failure of kind kConversion, else 0.
  int error_number() const {
    return failure && failure->kind == Failure::Kind::kConversion ? failure->error_number
                                                                  : core::kErrorNone;
  }
};

// Converts the model into the SURF file of `target` through the work files of the options'
// directory, as one guarded conversion: from here to its end an interrupt removes the files
// it has created, and it holds the lock of that directory (waiting, with a line on the
// console and another after each `still_waiting_interval`, while another conversion holds
// it). The SURF file goes where the name leads: through a link to its target. A device or a
// FIFO there is written as it stands and never removed. Any other SURF file is written beside
// the file it goes to and appears under its name only whole, once stage 2 has completed it;
// an interrupt or a crash before that leaves the name and its file as they were. The name is
// checked against the target at the start and again at that moment: what the target does not
// allow is left as it is (Failure::name_check). A name that leads to the open model itself, or to
// what may not be replaced (a directory, a file the user may not write), counts as one that cannot
// be created. When the conversion fails (running out of memory included: error number 2),
// the translucency work file, the work files that go with its error number and the
// unfinished SURF file are removed, and so is the name itself when the target allowed what
// stands there to be replaced (a link then goes, its target stays; a device or a FIFO never
// goes). When the SURF file did not reach the disk whole, the failure's place is the SURF
// file with the system's reason. The model is closed in every outcome.
Result convert(Model model, const SurfTarget& target, const Options& options = {});

// What a name check other than kAsAllowed found, in words: "the name has been taken since it
// was found free".
const char* describe(NameCheck check);

}  // namespace convert
