// scan: what one conversion carries from the dialogue through stage 1 and stage 2 to the
// failure report.
#pragma once

#include <cstdint>

#include "platform/text_file.h"
#include "scan/tab_free_copy.h"
#include "scan/work_files.h"

namespace scan {

// Error numbers of a conversion; 0 lets stage 2 run.
inline constexpr int kErrorNone = 0;
inline constexpr int kErrorUnreadable = 1;        // not a document the converter can read
inline constexpr int kErrorCannotCreateWork = 2;  // a work file cannot be created
inline constexpr int kErrorCannotOpenWork = 3;    // a work file cannot be opened again
inline constexpr int kErrorBadMaterialValue = 4;  // a colour value too long

struct Conversion {
  int error_number = kErrorNone;
  double start_time = 0.0;  // clock reading at the start of stage 1, in milliseconds
  std::int32_t material_count = 0;
  std::int32_t total_face_count = 0;
  WorkFileLog work_files;
  // The SURF file did not reach the disk whole (error number 2 with it).
  bool surf_write_failed = false;
  // One bit per scan::Failure whose message has been printed (scan/failure.cpp).
  unsigned failures_printed = 0;
  // The translucency work file "sc.$$$": created by stage 2 at its first translucent
  // material and open for writing until the SURF file is finished or the conversion fails.
  bool translucency_file_flag = false;
  platform::OwnedTextFile translucency_file;
};

// The one closer of "sc.$$$": false when some of its pairs did not reach the disk.
[[nodiscard]] inline bool close_translucency_file(Conversion& conversion) {
  return conversion.translucency_file.close();
}

// Stage 1: takes the open MQO file, reads it and closes it; writes "SURF\n" to the open
// SURF file, which stays the caller's, and splits the model into the work files. The files
// are read block by block, or with kCharacterAtATime by the literal procedure that the
// block-wise reading is checked against.
void run_stage1(platform::OwnedTextFile mqo, platform::TextFile* surf, Conversion& conversion,
                Reading reading = Reading::kBlocks);

}  // namespace scan
