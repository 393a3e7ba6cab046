// convert: the one conversion entry point, which every front end, test and fuzz target runs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "convert/messages.h"
#include "core/conversion.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "surf/stage2.h"

namespace convert {

// The model to convert: open for reading, and the name it was opened by. The conversion
// closes it when it ends (a rare outcome reads it a second time).
struct Model {
  platform::OwnedTextFile file;
  std::string_view name;
};

struct Options {
  // Where the progress lines and failure messages of the stages go.
  core::ConsoleSink::Mode console = core::ConsoleSink::Mode::kConsole;
  // The plain ways that the fast way is checked against; only the tests and fuzz targets
  // choose them. kPassByPass: stage 1 writes "ver.$$$" and "face.$$$" and stage 2 runs its
  // vertex pass and every face pass from them.
  surf::FaceWay face_way = surf::FaceWay::kRouted;
  // The model and every work file are read through a window of this many bytes
  // (platform::set_read_window); the tests make it one byte, so that every read of the one
  // block-wise way meets the edge of its buffer.
  std::size_t read_window = platform::kTextFileBufferSize;
  // Called once when the conversion must wait for another one in the same directory; when
  // unset, kWaitingForOtherConversion goes to the console with the stages' lines.
  std::function<void()> on_wait = nullptr;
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

// What a front end needs to report a conversion.
struct Result {
  // The SURF file could not be created: nothing was converted, no stage ran, nothing was
  // printed but the wait for another conversion in the same directory.
  bool surf_not_created = false;
  // Why, in words: the system's reason, or kSurfIsTheModel.
  std::string surf_not_created_reason;
  int error_number = core::kErrorNone;
  // The first failure of the conversion and where it was found (known only where the place
  // is at hand).
  std::optional<core::Failure> failure;
  core::FailurePlace place;
  // The SURF file did not reach the disk whole (error number 2 with it).
  bool surf_not_whole = false;
  std::uint32_t start_time = 0;  // clock reading at the start of stage 1, in milliseconds
  Counts counts;

  bool converted() const { return !surf_not_created && error_number == core::kErrorNone; }
};

// Converts the model into a SURF file named `surf_name` in the current directory's work
// files, as one guarded conversion: from here to its end an interrupt removes the files it
// has created, and it holds the lock of the current directory (waiting, with a line on the
// console, while another conversion holds it). The SURF file is created, or emptied, with
// the user's file creation mask; a name that names the open model itself counts as one that
// cannot be created. Stage 1 and, when it succeeds, stage 2 run and the SURF file is closed;
// when it did not reach the disk whole, the failure's place is the SURF file with the
// system's reason. When the conversion fails, the translucency work file, the work files
// that go with its error number and the SURF file are removed (a SURF name that is itself a
// device or a FIFO, such as /dev/null, never is). The model is closed in every outcome.
Result convert(Model model, std::string_view surf_name, const Options& options = {});

}  // namespace convert
