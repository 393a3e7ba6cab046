// core: the face text as earlier passes leave it.
#include "core/face_filter.h"

namespace core {

// A line read whole after a closer's line goes with that line.
void FaceTextFilter::whole_line_begun(bool after_closer) {
  if (!after_closer)
    line_.clear();
}

void FaceTextFilter::decide_line(bool kept) {
  if (kept && !line_.write_to(out_))
    written_ = false;
  line_.clear();
}

}  // namespace core
