// transform: the line map, kept as runs of lines that follow each other in both documents
// or all come from one line, so that a document passed through is a single run.
#include "transform/line_map.h"

#include <algorithm>

namespace transform {

std::int64_t LineMap::user_line(std::int64_t line) const {
  auto after = std::upper_bound(runs_.begin(), runs_.end(), line,
                                [](std::int64_t l, const Run& run) { return l < run.first; });
  if (after == runs_.begin())
    return 0;
  const Run& run = *(after - 1);
  std::int64_t k = line - run.first;
  if (k >= run.count)
    return 0;
  return run.user_first + k * run.step;
}

std::int64_t LineMap::lines() const {
  if (runs_.empty())
    return 0;
  return runs_.back().first + runs_.back().count - 1;
}

void LineMap::append(std::int64_t user_line) {
  if (!runs_.empty()) {
    Run& last = runs_.back();
    if (last.count == 1 && (user_line == last.user_first || user_line == last.user_first + 1)) {
      last.step = user_line - last.user_first;
      last.count = 2;
      return;
    }
    if (last.count > 1 && user_line == last.user_first + last.count * last.step) {
      ++last.count;
      return;
    }
  }
  runs_.push_back(Run{lines() + 1, user_line, 1, 0});
}

void LineMap::relabel_last(std::int64_t user_line) {
  if (runs_.empty() || this->user_line(lines()) == user_line)
    return;
  Run& last = runs_.back();
  if (last.count == 1) {
    runs_.pop_back();
  } else {
    --last.count;
    if (last.count == 1)
      last.step = 0;
  }
  append(user_line);
}

}  // namespace transform
