// convert: what only the tests and the fuzz targets choose in a conversion, beside its
// options: the face-file passes in place of the routed ones, a read window of a few
// bytes, and a hook where each work file is created. The front ends never include this header.
#pragma once

#include <cstddef>
#include <functional>

#include "convert/convert.h"
#include "core/work_files.h"
#include "platform/text_file.h"

namespace convert {

enum class FacePasses {
  // Stage 1 writes the vertex lines into the SURF file and routes each face to its pass;
  // stage 2 writes every pass from the routed faces.
  kRouted,
  // Stage 1 writes "ver.$$$" and "face.$$$"; stage 2 runs its vertex pass and every face
  // pass from them, each face pass reading "face.$$$" through.
  kFaceFile,
};

struct TestSwitches {
  FacePasses face_passes = FacePasses::kRouted;
  // The model is read this many bytes at a time (at most its usual block), and every work
  // file through a window of this many bytes (platform::set_read_window); one byte makes
  // every block-wise read meet the edge of its buffer.
  std::size_t read_window = platform::kTextFileBufferSize;
  // Told of each work file once it exists, to hold a conversion at that moment.
  std::function<void(core::WorkFile)> on_work_file_created = nullptr;
};

// convert() with the switches.
Result convert_with_switches(Model model, const SurfTarget& target, const Options& options,
                             const TestSwitches& switches);

}  // namespace convert
