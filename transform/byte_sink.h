// transform: where the transform's bytes go, piece by piece.
#pragma once

#include <string_view>

namespace transform {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

}  // namespace transform
