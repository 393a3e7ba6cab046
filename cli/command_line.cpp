// cli: the batch of models, each converted as the dialogue converts it.
#include "cli/command_line.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "cli/document.h"
#include "cli/key_wait.h"
#include "cli/line.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/surf_name.h"
#include "convert/convert.h"
#include "generated/mqo2srf_version.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/conversion_guard.h"
#include "platform/text_file.h"
#include "transform/transform.h"

namespace cli {
namespace {

using platform::ConsoleStream;

// One model of the batch and the SURF file it converts to.
struct Job {
  const platform::Argument& model;
  platform::Argument surf;
};

void report_usage_error(const std::string& error) {
  Line().text(kProgramName).text(": ").text(error).text(kSeeHelp).write(ConsoleStream::kError);
}

// A name that cannot be used as it stands; false when it can.
bool refuse_name(const platform::Argument& name) {
  // A SURF file the interrupt guard cannot name would stay half written after an interrupt.
  if (name.text.size() >= platform::kGuardedNameSize) {
    error_line(name.text).text(kNameTooLong).write(ConsoleStream::kError);
    return true;
  }
  return false;
}

convert::Options conversion_options(const Options& options) {
  convert::Options chosen;
  chosen.console =
      options.verbose ? core::ConsoleSink::Mode::kConsole : core::ConsoleSink::Mode::kSilent;
  if (!options.verbose) {
    bool quiet = options.quiet;
    chosen.on_wait = [quiet] {
      if (!quiet)
        Line().text(kWaiting).write(ConsoleStream::kError);
    };
  }
  chosen.interrupt_message = kInterrupted;
  chosen.interrupt_stream = ConsoleStream::kError;
  return chosen;
}

transform::Options transform_options(const Options& options) {
  return {.freeze_mirror = options.freeze_mirror, .skip_hidden = options.skip_hidden};
}

// "mqo2srf: SURF: cannot create: reason", for a SURF file that could not be created.
void report_surf_not_created(const Job& job, const convert::Failure& failure) {
  error_line(job.surf.text).text(kCannotCreate).text(failure.reason).write(ConsoleStream::kError);
}

// "mqo2srf: SURF: not written: what the name held: reason", for a SURF file that was not put
// under its name.
void report_not_placed(const Job& job, const convert::Failure& failure) {
  Line line = error_line(job.surf.text);
  line.text(kNotWritten).text(convert::describe(failure.name_check));
  if (!failure.place.reason.empty())
    line.text(": ").text(failure.place.reason);
  line.write(ConsoleStream::kError);
}

// "mqo2srf: FILE:LINE: error N: what: "text": reason", the place's file the model's when the
// failure names none, and the model named beside a work file. A line of the model is the
// user's, also when the conversion read a copy.
void report_conversion_failure(const Job& job, const Document& document,
                               const convert::Failure& failure) {
  const core::FailurePlace& place = failure.place;
  std::string_view file = place.known() ? std::string_view(place.file) : job.model.text;
  std::int64_t line_number = file == job.model.text ? document.model_line(place.line) : place.line;
  Line line = error_line(file, line_number);
  line.text(kErrorNumber).number(failure.error_number).text(": ");
  if (!place.what.empty())
    line.text(place.what);
  else if (failure.cause)
    line.text(core::describe(*failure.cause));
  else
    line.text(kConversionFailed);
  if (!place.text.empty())
    line.text(": \"").text(place.text).text("\"");
  if (!place.reason.empty())
    line.text(": ").text(place.reason);
  if (file != job.model.text && file != job.surf.text)
    line.text(kWhileConverting).name(job.model.text).text(")");
  line.write(ConsoleStream::kError);
}

// The line of a conversion that gave no SURF file.
void report_failure(const Job& job, const Document& document, const convert::Failure& failure) {
  switch (failure.kind) {
    case convert::Failure::Kind::kSurfNotCreated:
      report_surf_not_created(job, failure);
      return;
    case convert::Failure::Kind::kNotPlaced:
      report_not_placed(job, failure);
      return;
    case convert::Failure::Kind::kConversion:
      report_conversion_failure(job, document, failure);
      return;
  }
}

std::string plural(std::int64_t count, const char* one, const char* more) {
  return std::to_string(count) + " " + (count == 1 ? one : more);
}

// "box.mqo -> box.srf: 11 vertices, 7 faces, 2 materials (3 ms)"
void report_converted(const Job& job, const convert::Result& result, std::uint32_t ms) {
  const convert::Counts& counts = result.counts;
  Line()
      .name(job.model.text)
      .text(" -> ")
      .name(job.surf.text)
      .text(": ")
      .text(plural(counts.vertices, "vertex", "vertices"))
      .text(", ")
      .text(plural(counts.faces, "face", "faces"))
      .text(", ")
      .text(plural(counts.materials, "material", "materials"))
      .text(" (")
      .number(ms)
      .text(" ms)")
      .write(ConsoleStream::kOutput);
}

// A conversion that counts as done although its face chunks declared more faces than it
// wrote: the faces no material took stay in work files.
void report_faces_left_over(const Job& job, const convert::Result& result) {
  const convert::Counts& counts = result.counts;
  if (counts.faces >= counts.declared_faces)
    return;
  error_line(job.model.text)
      .text(kFacesLeftOver)
      .number(counts.faces)
      .text(kFacesLeftOverOf)
      .number(counts.declared_faces)
      .text(kFacesLeftOverRest)
      .write(ConsoleStream::kError);
}

// "mqo2srf: MODEL:LINE: warning: object "NAME" ...", one line for each notice.
void report_notices(const Job& job, const Document& document) {
  for (const transform::Notice& notice : document.transform.notices)
    error_line(job.model.text, notice.line)
        .text(transform::notice_message(notice))
        .write(ConsoleStream::kError);
}

// A model whose document could not be made ready: nothing was converted.
void report_unprepared(const Job& job, const Document& document) {
  Line line = error_line(job.model.text);
  if (document.failure == Document::Failure::kNotReadAgain)
    line.text(kCannotReadAgain).text(platform::file_error_text(document.error));
  else
    line.text(kErrorNumber)
        .number(core::kErrorCannotCreateWork)
        .text(": ")
        .text(kCopyScratchFileFailed);
  line.write(ConsoleStream::kError);
}

// Converts one model; false when it failed.
bool convert_job(const Job& job, const Options& options) {
  if (refuse_name(job.model) || refuse_name(job.surf))
    return false;
  int error = platform::kNoFileError;
  platform::OwnedTextFile model =
      platform::open_owned_text_file(job.model.text, platform::TextMode::kRead, &error);
  if (!model) {
    error_line(job.model.text)
        .text(kCannotOpen)
        .text(platform::file_error_text(error))
        .write(ConsoleStream::kError);
    return false;
  }
  if (platform::names_directory(job.surf.text)) {
    error_line(job.surf.text).text(kSurfIsDirectory).write(ConsoleStream::kError);
    return false;
  }
  if (!options.force && platform::name_exists(job.surf.text)) {
    error_line(job.surf.text).text(kSurfExists).write(ConsoleStream::kError);
    return false;
  }
  // A SURF file under the model's own name would empty the model. The conversion refuses the
  // name of the file it reads, but that may be the model's copy: the model itself is asked.
  if (platform::names_open_file(model.get(), job.surf.text)) {
    error_line(job.surf.text)
        .text(kCannotCreate)
        .text(convert::kSurfIsTheModel)
        .write(ConsoleStream::kError);
    return false;
  }
  std::uint32_t start = platform::milliseconds();
  Document document = prepare_document(std::move(model), transform_options(options));
  if (!options.quiet)
    report_notices(job, document);
  if (!document.file) {
    report_unprepared(job, document);
    return false;
  }
  // Without -f the name was found free just now, and must still be free when the SURF file
  // is put there.
  convert::SurfTarget target{
      .name = job.surf.text,
      .replacing = options.force ? platform::Replacing::kAnything : platform::Replacing::kNothing};
  convert::Result result =
      convert::convert(convert::model_from_file(std::move(document.file), job.model.text), target,
                       conversion_options(options));
  std::uint32_t elapsed = platform::milliseconds() - start;
  if (options.verbose)
    platform::console_write_text(ConsoleStream::kOutput, "\n");
  if (result.failure) {
    report_failure(job, document, *result.failure);
    return false;
  }
  if (!options.quiet) {
    report_converted(job, result, elapsed);
    report_faces_left_over(job, result);
  }
  return true;
}

bool convert_all(const Options& options) {
  bool all_converted = true;
  for (const platform::Argument& model : options.models) {
    Job job{model,
            options.output ? *options.output : platform::Argument{default_surf_name(model.text)}};
    if (!convert_job(job, options))
      all_converted = false;
  }
  return all_converted;
}

int run(const ParsedArguments& parsed) {
  if (!parsed.ok()) {
    report_usage_error(parsed.usage_error);
    return kExitUsage;
  }
  const Options& options = parsed.options;
  if (options.help) {
    platform::console_write_text(ConsoleStream::kOutput, kUsage);
    return kExitConverted;
  }
  if (options.version) {
    Line().text(kVersionLine).text(mqo2srf::kVersion).write(ConsoleStream::kOutput);
    return kExitConverted;
  }
  return convert_all(options) ? kExitConverted : kExitFailed;
}

}  // namespace

int run_command_line(const std::vector<platform::Argument>& arguments) {
  ParsedArguments parsed = parse_arguments(arguments);
  int status = run(parsed);
  if (waits_for_key(!parsed.options.models.empty(), platform::console_process_count())) {
    Line().text(kPressKeyToClose).write(ConsoleStream::kOutput);
    platform::console_wait_key();
  }
  return status;
}

}  // namespace cli
