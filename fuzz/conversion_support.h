// fuzz: what the conversion targets share: an input converted whole in the directory in
// memory, or through stage 1 alone, and what stage 1 leaves: everything stage 2 starts from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/harness.h"
#include "tests/support/conversion_runs.h"

namespace fuzz {

inline constexpr const char* kMqoName = "in.mqo";
inline constexpr const char* kSurfName = "out.srf";

struct Stage1Outcome {
  int error_number = 0;
  std::int32_t material_count = 0;
  std::int32_t total_face_count = 0;
  std::string failure;  // the first failure and its place
};

// Every file of the directory with its bytes, in the order of their names.
inline std::string directory_snapshot() {
  std::string snapshot;
  for (const std::string& name : directory_entries())
    snapshot += name + '\0' + read_raw(name.c_str()) + '\0';
  return snapshot;
}

// Stage 1 alone on the input as the model kMqoName, in the emptied directory, reading the
// model and the work files through a window of `read_window` bytes; its lines go nowhere.
// What it leaves stays in the directory.
inline Stage1Outcome run_stage1(const std::string& input, std::size_t read_window) {
  empty_directory();
  write_raw(kMqoName, input);
  conversion_runs::Stage1Run run = conversion_runs::run_stage1_here(
      kMqoName, kSurfName, read_window, scan::Stage1Output::kWorkFiles,
      core::ConsoleSink::Mode::kSilent);
  const core::Conversion& conversion = run.conversion;
  Stage1Outcome outcome;
  outcome.error_number = conversion.error_number;
  outcome.material_count = run.stage1.handover.material_count;
  outcome.total_face_count = run.stage1.handover.total_face_count;
  if (conversion.first_failure) {
    const core::FailurePlace& place = conversion.first_failure_place;
    outcome.failure = std::to_string(static_cast<int>(*conversion.first_failure)) + " " +
                      place.file + ":" + std::to_string(place.line) + ":" + place.text;
  }
  return outcome;
}

// The whole conversion of the input as the model kMqoName into kSurfName, in the emptied
// directory. Its lines go nowhere unless the options send them to the console.
inline convert::Result convert_input(
    const std::string& input,
    const convert::Options& options = {.console = core::ConsoleSink::Mode::kSilent},
    const convert::TestSwitches& switches = {}) {
  empty_directory();
  write_raw(kMqoName, input);
  convert::Result result = conversion_runs::convert_here(kMqoName, kSurfName, options, switches);
  if (result.failure && result.failure->kind == convert::Failure::Kind::kSurfNotCreated)
    fail("cannot create the SURF file", "");
  return result;
}

}  // namespace fuzz
