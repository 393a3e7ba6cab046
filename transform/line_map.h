// transform: which line of the user's document each line of the transformed document comes
// from, so that messages about the transformed document name the user's lines.
#pragma once

#include <cstdint>
#include <vector>

namespace transform {

class LineMap {
 public:
  // The user's line (from 1) that line `line` (from 1) of the transformed document comes
  // from: the line itself for a line passed through, the stored line for a mirrored copy,
  // the header line for a header whose count changed. 0 for a line the transformed
  // document does not have.
  std::int64_t user_line(std::int64_t line) const;

  // Lines of the transformed document (a last line without its line feed counts).
  std::int64_t lines() const;

  // Building: the next line of the transformed document comes from `user_line`.
  void append(std::int64_t user_line);

  // Building: the last line so far comes from `user_line` after all (a line that a copy
  // began and a stored line ended).
  void relabel_last(std::int64_t user_line);

 private:
  // Lines first .. first + count - 1 come from user_first + k * step; the step is 0 or 1.
  struct Run {
    std::int64_t first = 0;
    std::int64_t user_first = 0;
    std::int64_t count = 0;
    std::int64_t step = 0;
  };
  std::vector<Run> runs_;
};

}  // namespace transform
