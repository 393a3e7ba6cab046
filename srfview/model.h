// srfview: the model as read from a SURF file, the shared state of parsing and rendering.
#pragma once

#include <cstdint>
#include <limits>

#include "srfview/array.h"

namespace srfview {

// A face number that names no face.
constexpr std::uint32_t kNoFace = std::numeric_limits<std::uint32_t>::max();

struct Vertex {
  float x = 0, y = 0, z = 0;
};

// One face block. Its vertex indices are `count` entries of Model::indices from `first`.
struct Face {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  std::uint16_t colour = 0;       // 15-bit code: green in bits 10-14, red 5-9, blue 0-4
  std::uint8_t translucency = 0;  // 0 opaque, else 255 minus the alpha, from the ZA list
  bool bright : 1 = false;        // drawn at full colour, unlit
  bool drawn : 1 = true;          // false when an index is out of range
};
static_assert(sizeof(Face) == 12, "a face block's entry packed in twelve bytes");

struct Model {
  Array<Vertex> vertices;
  Array<Face> faces;  // every face block, numbered as in the file
  Array<std::uint32_t> indices;
};

}  // namespace srfview
