// scan: where the lines of the tab-free copy stand in the model. The copy holds the model's
// lines one for one, except where a binary vertex chunk became a text chunk of another
// number of lines.
#pragma once

#include <cstdint>
#include <vector>

namespace scan {

class ModelLines {
 public:
  // A binary vertex chunk that the copy wrote from line `copy_first` on, as `copy_lines`
  // lines (its line feeds), where the model spans `model_lines` from the line that holds
  // copy line `copy_first` now; chunks are added in their order.
  void add_chunk(std::int32_t copy_first, std::int64_t copy_lines, std::int64_t model_lines);

  // The model's line (from 1) of a line of the copy (from 1). A line of a chunk's text is
  // the line of the model that opens the chunk, or its closer's line for the closer. 0
  // stays 0 (no line).
  std::int32_t model_line(std::int32_t copy_line) const;

 private:
  struct Chunk {
    std::int64_t copy_first;
    std::int64_t copy_lines;
    std::int64_t model_first;
    std::int64_t model_lines;
  };
  std::vector<Chunk> chunks_;
};

}  // namespace scan
