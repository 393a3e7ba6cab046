// cli: the batch of models, each converted as the dialogue converts it.
#include "cli/command_line.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/batch.h"
#include "cli/colour_values.h"
#include "cli/document.h"
#include "cli/key_wait.h"
#include "cli/line.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/shown_text.h"
#include "cli/surf_name.h"
#include "cli/warnings.h"
#include "convert/convert.h"
#include "core/own_files.h"
#include "generated/mqo2srf_version.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/conversion_guard.h"
#include "platform/text_file.h"
#include "text/colour_value.h"
#include "transform/transform.h"

namespace cli {
namespace {

using platform::ConsoleStream;

void report_usage_error(const std::string& error) {
  Line().text(kProgramName).text(": ").text(error).text(kSeeHelp).write(ConsoleStream::kError);
}

// True when the interrupt guard can name the SURF file and every file the conversion makes
// beside it: a file it cannot name would stay after an interrupt, a SURF file half written.
bool guard_names_files_of(std::string_view surf) {
  std::size_t longest = 0;
  for (std::string_view own : core::own_file_names())
    longest = std::max(longest, own.size());
  return surf.size() < platform::kGuardedNameSize &&
         work_directory_of(surf).size() + longest < platform::kGuardedNameSize;
}

// A name that cannot be used as it stands; false when it can.
bool refuse_name(const platform::Argument& name, bool is_surf) {
  bool too_long =
      is_surf ? !guard_names_files_of(name.text) : name.text.size() >= platform::kGuardedNameSize;
  if (too_long) {
    error_line(name.text).text(kNameTooLong).write(ConsoleStream::kError);
    return true;
  }
  return false;
}

// The work files and the lock go into the directory of the SURF file, the one directory the
// conversion must be able to write.
convert::Options conversion_options(const Options& options, const Job& job) {
  convert::Options chosen;
  chosen.work_directory = work_directory_of(job.surf.text);
  chosen.console =
      options.verbose ? core::ConsoleSink::Mode::kConsole : core::ConsoleSink::Mode::kSilent;
  if (!options.verbose) {
    bool quiet = options.quiet;
    std::string_view surf = job.surf.text;
    chosen.on_wait = [quiet, surf] {
      if (!quiet)
        error_line(surf).text(kWaiting).write(ConsoleStream::kError);
    };
  }
  chosen.interrupt_message = kInterrupted;
  chosen.interrupt_stream = ConsoleStream::kError;
  return chosen;
}

transform::Options transform_options(const Options& options) {
  return {.freeze_mirror = options.freeze_mirror, .skip_hidden = options.skip_hidden};
}

// How to write a colour value that is too long: "; round it to 3 decimals, as 0.565".
void add_colour_value_fix(Line& line, std::string_view value) {
  std::optional<text::RoundedColourValue> rounded = text::colour_value_within_limit(value);
  if (!rounded) {
    line.text(kColourValueFixUnknown);
    return;
  }
  if (rounded->decimals == 0) {
    line.text(kColourValueFixWhole);
  } else {
    line.text(kColourValueFixRound)
        .number(rounded->decimals)
        .text(rounded->decimals == 1 ? kColourValueFixDecimal : kColourValueFixDecimals);
  }
  line.text(rounded->text);
}

// The colour values of the model's material chunk that are too long, from the line of the one
// the conversion refused on: read again from the model itself, whose lines they are. Nothing
// when the model cannot be opened again.
std::vector<ColourValue> too_long_colour_values_of(const Job& job, std::int64_t first_line) {
  platform::OwnedTextFile model =
      platform::open_owned_text_file(job.model.text, platform::TextMode::kRead);
  if (!model)
    return {};
  return too_long_colour_values(model.get(), first_line);
}

// "mqo2srf: FILE:LINE: error 4: what: "0.7512"; round it to 3 decimals, as 0.751"
void report_colour_value(const Job& job, const ColourValue& value, TextEncoding model_text) {
  Line line = error_line(job.model.text, value.line);
  line.text(kErrorNumber)
      .number(core::kErrorBadMaterialValue)
      .text(": ")
      .text(core::describe(core::Failure::kBadMaterialValue))
      .text(": \"")
      .quote(value.text, model_text)
      .text(value.shortened ? kShortenedMark : "")
      .text("\"");
  if (value.shortened)
    line.text(kColourValueFixUnknown);
  else
    add_colour_value_fix(line, value.text);
  line.write(ConsoleStream::kError);
}

// "mqo2srf: FILE:LINE: error N: what: "text": reason", the place's file the model's when the
// failure names none, and the model named beside a work file. A line of the model is the
// user's, also when the conversion read it as the options change it. A colour value that is
// too long comes with how to write it, and with every other one of the material chunk that
// would fail alike.
void report_failure(const Job& job, Document& document, TextEncoding model_text,
                    const convert::Failure& failure) {
  const core::FailurePlace& place = failure.place;
  std::string_view file = place.known() ? std::string_view(place.file) : job.model.text;
  std::int64_t line_number = file == job.model.text ? document.model_line(place.line) : place.line;
  bool too_long = failure.cause == core::Failure::kBadMaterialValue && line_number > 0;
  std::vector<ColourValue> others;
  if (too_long)
    others = too_long_colour_values_of(job, line_number);
  // The number and the words are the first failure's, which the later ones follow from.
  int error_number = failure.cause ? core::error_number_of(*failure.cause) : failure.error_number;
  Line line = error_line(file, line_number);
  line.text(kErrorNumber).number(error_number).text(": ");
  if (!place.what.empty())
    line.text(place.what);
  else if (failure.cause)
    line.text(core::describe(*failure.cause));
  else
    line.text(kConversionFailed);
  if (!place.text.empty())
    line.text(": \"").quote(place.text, model_text).text("\"");
  if (!place.reason.empty())
    line.text(": ").text(place.reason);
  if (file != job.model.text && file != job.surf.text)
    line.text(kWhileConverting).name(job.model.text).text(")");
  // The first value found on the line is the one the conversion refused, which kept it only
  // as far as it read it; the model has it whole.
  bool first_found = !others.empty() && others.front().line == line_number;
  if (too_long)
    add_colour_value_fix(
        line, first_found && !others.front().shortened ? others.front().text : place.text);
  line.write(ConsoleStream::kError);
  for (std::size_t i = first_found ? 1 : 0; i < others.size(); ++i)
    report_colour_value(job, others[i], model_text);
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
  std::string_view directory = work_directory_of(job.surf.text);
  error_line(job.model.text)
      .text(kFacesLeftOver)
      .number(counts.faces)
      .text(kFacesLeftOverOf)
      .number(counts.declared_faces)
      .text(kFacesLeftOverRest)
      .name(directory)
      .text(core::work_file_name(core::WorkFile::kFace))
      .text(", ")
      .name(directory)
      .text(core::work_file_name(core::WorkFile::kFacd))
      .text(" and ")
      .name(directory)
      .text(core::work_file_name(core::WorkFile::kVern))
      .text(kFacesLeftOverHold)
      .write(ConsoleStream::kError);
}

// One model on its way through its conversion: what the steps so far have found.
struct JobRun {
  JobRun(const Job& the_job, const Options& the_options) : job(the_job), options(the_options) {}

  const Job& job;
  const Options& options;
  platform::OwnedTextFile model;
  TextEncoding model_text = TextEncoding::kShiftJis;  // of the texts the model holds
  std::optional<Warnings> warnings;  // of what the SURF file will lack, but with -q
  std::optional<Document> document;
  std::uint32_t start = 0;    // clock reading before the model's document was made ready
  std::uint32_t elapsed = 0;  // milliseconds from then to the end of the conversion
  convert::Result result;
};

// One step of a model's conversion: true when the model goes on to the next step; a step
// that stops the model has reported why.
using Step = bool (*)(JobRun&);

bool names_usable(JobRun& run) {
  return !refuse_name(run.job.model, false) && !refuse_name(run.job.surf, true);
}

// A model or a SURF file that is a file the conversion makes for itself in the directory it
// works in would be replaced or removed by it: such a name is refused before anything is
// touched.
bool names_are_no_own_files(JobRun& run) {
  std::string_view directory = work_directory_of(run.job.surf.text);
  for (const platform::Argument* name : {&run.job.model, &run.job.surf}) {
    std::optional<std::string_view> own = core::own_file_named(name->text, directory);
    if (!own)
      continue;
    error_line(name->text)
        .text(name == &run.job.model ? kModelIsOwnFile : kSurfIsOwnFile)
        .text(*own == platform::kDirectoryLockName ? kTheLockFile : kTheWorkFile)
        .name(directory)
        .text(*own)
        .text(kOwnFileWhy)
        .write(ConsoleStream::kError);
    return false;
  }
  return true;
}

// A SURF file that another model of the batch writes too, or that is another model of the
// batch, fails this model, named with the other one.
bool clashes_with_no_other_model(JobRun& run) {
  if (!run.job.clash)
    return true;
  const Clash& clash = *run.job.clash;
  error_line(run.job.model.text)
      .text(kClashNotConverted)
      .name(run.job.surf.text)
      .text(clash.kind == Clash::Kind::kSurfOfAnEarlierModel ? kClashWrittenBy : kClashIsModel)
      .name(clash.other_model)
      .text(clash.kind == Clash::Kind::kSurfOfAnEarlierModel ? kClashEarlier : kClashOfBatch)
      .write(ConsoleStream::kError);
  return false;
}

bool open_model(JobRun& run) {
  int error = platform::kNoFileError;
  run.model = platform::open_owned_text_file(run.job.model.text, platform::TextMode::kRead, &error);
  if (run.model) {
    run.model_text = encoding_of_document(platform::peek_bytes(run.model.get()));
    return true;
  }
  error_line(run.job.model.text)
      .text(kCannotOpen)
      .text(platform::file_error_text(error))
      .write(ConsoleStream::kError);
  return false;
}

bool surf_is_no_directory(JobRun& run) {
  if (!platform::names_directory(run.job.surf.text))
    return true;
  error_line(run.job.surf.text).text(kSurfIsDirectory).write(ConsoleStream::kError);
  return false;
}

bool surf_may_be_written(JobRun& run) {
  if (run.options.force || !platform::name_exists(run.job.surf.text))
    return true;
  error_line(run.job.surf.text).text(kSurfExists).write(ConsoleStream::kError);
  return false;
}

// A SURF file under the model's own name would empty the model. The conversion refuses the
// name of the file it reads, but that may be the model's copy: the model itself is asked.
bool surf_is_not_the_model(JobRun& run) {
  if (!platform::names_open_file(run.model.get(), run.job.surf.text))
    return true;
  error_line(run.job.surf.text)
      .text(kCannotCreate)
      .text(convert::kSurfIsTheModel)
      .write(ConsoleStream::kError);
  return false;
}

// The document the conversion reads, and the warnings of what the SURF file will lack.
bool prepare(JobRun& run) {
  run.start = platform::milliseconds();
  if (!run.options.quiet)
    run.warnings.emplace(run.job.model.text, run.options.verbose, run.model_text);
  run.document.emplace(std::move(run.model), transform_options(run.options),
                       run.warnings ? &*run.warnings : nullptr);
  // Each object's line of -v comes before the conversion's lines on standard output, so
  // that the two never meet inside a line where they share a terminal.
  if (run.options.verbose)
    run.document->tell_notices_first(kInterrupted);
  return true;
}

// Without -f the name was found free just now, and must still be free when the SURF file is
// put there. The warnings come once the transform has read the whole model.
bool convert_document(JobRun& run) {
  convert::SurfTarget target{.name = run.job.surf.text,
                             .replacing = run.options.force ? platform::Replacing::kAnything
                                                            : platform::Replacing::kNothing};
  run.result = convert::convert(run.document->for_conversion(run.job.model.text), target,
                                conversion_options(run.options, run.job));
  run.elapsed = platform::milliseconds() - run.start;
  if (run.options.verbose)
    platform::console_write_text(ConsoleStream::kOutput, "\n");
  run.document->read_to_end(kInterrupted);
  if (run.warnings)
    run.warnings->write_counted();
  return true;
}

// A transform that could not hold what waits for its turn failed the conversion.
bool transform_held(JobRun& run) {
  if (!run.result.failure || !run.document->scratch_failed())
    return true;
  error_line(run.job.model.text)
      .text(kErrorNumber)
      .number(core::kErrorCannotCreateWork)
      .text(": ")
      .text(kCopyScratchFileFailed)
      .write(ConsoleStream::kError);
  return false;
}

// The conversion's failure of `kind`, if it failed so.
const convert::Failure* failure_of_kind(const JobRun& run, convert::Failure::Kind kind) {
  const std::optional<convert::Failure>& failure = run.result.failure;
  return failure && failure->kind == kind ? &*failure : nullptr;
}

bool surf_was_created(JobRun& run) {
  const convert::Failure* failure = failure_of_kind(run, convert::Failure::Kind::kSurfNotCreated);
  if (failure == nullptr)
    return true;
  error_line(run.job.surf.text)
      .text(kCannotCreate)
      .text(failure->reason)
      .write(ConsoleStream::kError);
  return false;
}

bool surf_name_held(JobRun& run) {
  const convert::Failure* failure = failure_of_kind(run, convert::Failure::Kind::kNotPlaced);
  if (failure == nullptr)
    return true;
  Line line = error_line(run.job.surf.text);
  line.text(kNotWritten).text(convert::describe(failure->name_check));
  if (!failure->place.reason.empty())
    line.text(": ").text(failure->place.reason);
  line.write(ConsoleStream::kError);
  return false;
}

bool converted(JobRun& run) {
  if (!run.result.failure)
    return true;
  report_failure(run.job, *run.document, run.model_text, *run.result.failure);
  return false;
}

// The steps of a model's conversion, in their order.
constexpr Step kSteps[] = {
    names_usable,
    names_are_no_own_files,
    clashes_with_no_other_model,
    open_model,
    surf_is_no_directory,
    surf_may_be_written,
    surf_is_not_the_model,
    prepare,
    convert_document,
    transform_held,
    surf_was_created,
    surf_name_held,
    converted,
};

// Converts one model, step by step; false when it failed.
bool run_steps(const Job& job, const Options& options) {
  JobRun run(job, options);
  for (Step step : kSteps) {
    if (!step(run))
      return false;
  }
  if (!options.quiet) {
    report_converted(job, run.result, run.elapsed);
    report_faces_left_over(job, run.result);
  }
  return true;
}

// Said with what memory is left: the line of error number 2 for running out of memory, and
// when even that line cannot be made, its fixed text alone.
void report_out_of_memory(std::string_view model) {
  try {
    error_line(model)
        .text(kErrorNumber)
        .number(core::kErrorCannotCreateWork)
        .text(": ")
        .text(core::describe(core::Failure::kOutOfMemory))
        .write(ConsoleStream::kError);
  } catch (const std::bad_alloc&) {
    platform::console_write_line_bytes(ConsoleStream::kError, kOutOfMemoryLine);
  }
}

// Memory that runs out anywhere in a model's work fails that model alone, with error number 2:
// what its steps hold (the model, its copy) is let go as they unwind, and a conversion that
// ran out cleaned up after itself.
bool convert_job(const Job& job, const Options& options) {
  try {
    return run_steps(job, options);
  } catch (const std::bad_alloc&) {
    report_out_of_memory(job.model.text);
    return false;
  }
}

bool convert_all(const Options& options) {
  std::size_t models = 0;
  std::size_t failed = 0;
  for (const Job& job : make_jobs(options)) {
    ++models;
    if (!convert_job(job, options))
      ++failed;
  }
  if (models > 1 && !options.quiet)
    report_batch(models, failed);
  return failed == 0;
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

// Memory that runs out before the first model (reading the arguments, checking the batch)
// converts nothing.
int run_command_line(const std::vector<platform::Argument>& arguments) {
  ParsedArguments parsed;
  int status = kExitFailed;
  try {
    parsed = parse_arguments(arguments);
    status = run(parsed);
  } catch (const std::bad_alloc&) {
    platform::console_write_line_bytes(ConsoleStream::kError, kOutOfMemoryLine);
  }
  if (waits_for_key(!parsed.options.models.empty(), platform::console_process_count())) {
    Line().text(kPressKeyToClose).write(ConsoleStream::kOutput);
    platform::console_wait_key();
  }
  return status;
}

}  // namespace cli
