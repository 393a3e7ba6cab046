// core: what both stages of one conversion change, from its start to its clean-up: its
// console, its failures and its work files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/console_sink.h"
#include "core/failure.h"
#include "core/work_files.h"

namespace core {

// Error numbers of a conversion; 0 lets stage 2 run.
inline constexpr int kErrorNone = 0;
inline constexpr int kErrorUnreadable = 1;        // not a document the converter can read
inline constexpr int kErrorCannotCreateWork = 2;  // a work file cannot be created
inline constexpr int kErrorCannotOpenWork = 3;    // a work file cannot be read back
inline constexpr int kErrorBadMaterialValue = 4;  // a colour value too long

struct Conversion {
  ConsoleSink console;  // every line the conversion prints
  std::string model_name;
  int error_number = kErrorNone;
  // The clock at the start of stage 1, in milliseconds: where the elapsed time counts from,
  // whatever ends the conversion.
  std::uint32_t start_time = 0;
  WorkFiles work_files;
  // The SURF file did not reach the disk whole (error number 2 with it).
  bool surf_write_failed = false;
  // One bit per core::Failure whose message has been printed (core/failure.cpp).
  unsigned failures_printed = 0;
  // The first failure of the conversion and where it was found.
  std::optional<Failure> first_failure;
  FailurePlace first_failure_place;
};

}  // namespace core
