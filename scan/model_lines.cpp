// scan: the lines of the tab-free copy against the model's.
#include "scan/model_lines.h"

#include <limits>

namespace scan {
namespace {

constexpr std::int64_t kLastLine = std::numeric_limits<std::int32_t>::max();

std::int32_t as_line(std::int64_t line) {
  return static_cast<std::int32_t>(line < kLastLine ? line : kLastLine);
}

}  // namespace

void ModelLines::add_chunk(std::int32_t copy_first, std::int64_t copy_lines,
                           std::int64_t model_lines) {
  std::int64_t model_first = model_line(copy_first);
  chunks_.push_back({copy_first, copy_lines, model_first, model_lines});
}

std::int32_t ModelLines::model_line(std::int32_t copy_line) const {
  if (copy_line <= 0)
    return copy_line;
  std::int64_t shift = 0;  // model line minus copy line after the chunks passed
  for (const Chunk& chunk : chunks_) {
    std::int64_t copy_end = chunk.copy_first + chunk.copy_lines;
    if (copy_line < chunk.copy_first)
      break;
    if (copy_line < copy_end) {
      bool closer = chunk.copy_lines > 0 && copy_line == copy_end - 1;
      return as_line(closer ? chunk.model_first + chunk.model_lines - 1 : chunk.model_first);
    }
    shift = chunk.model_first + chunk.model_lines - copy_end;
  }
  return as_line(copy_line + shift);
}

}  // namespace scan
