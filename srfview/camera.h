// srfview: how each view maps model space to the samples of its cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "srfview/geometry.h"
#include "srfview/image.h"
#include "srfview/layout.h"
#include "srfview/model.h"
#include "srfview/parallel.h"

namespace srfview {

constexpr int kSupersample = 2;   // samples per pixel along each axis
constexpr int kSubpixelBits = 8;  // fixed-point precision of sample coordinates
constexpr std::int64_t kFixedOne = std::int64_t{1} << kSubpixelBits;  // one sample
constexpr std::int64_t kFixedHalf = kFixedOne / 2;

// `toward` points at the viewer; nearness grows toward the viewer (a coordinate for the
// orthographic views, 1 / distance for the perspective one), so that it is linear across a
// projected triangle.
struct Camera {
  bool perspective = false;
  Vec3 right, up, toward;
  Vec3 eye;          // perspective only
  double scale = 1;  // samples per model unit (orthographic) or focal length in samples
  // Model coordinates at the centre (orthographic); nearness is counted from the middle of
  // the model's depth, where single precision is finest.
  double offset_right = 0, offset_up = 0, offset_toward = 0;
  double centre_x = 0, centre_y = 0;  // sample coordinates of the drawable centre
  Vec3 light;                         // direction toward the light, in model space
  double nearness_span = 0;           // from the farthest used vertex to the nearest
};

// A vertex in a view: sample coordinates in fixed point (kSubpixelBits fraction bits). No
// member initialisers: a view's projections are allocated without being written twice.
struct Projected {
  std::int32_t x, y;
  float nearness;
};

// 1 for each vertex that a drawable face uses, else 0; the views are fitted to these alone.
// Found by `workers`, or on up to `threads` threads (0: one per processor).
using UsedVertices = std::vector<std::uint8_t>;
UsedVertices used_vertices(const Model& model, Workers& workers);
UsedVertices used_vertices(const Model& model, std::size_t threads = 0);

// The box around the used vertices, along the model's axes.
struct Bounds {
  Vec3 low, high;
  bool empty = true;  // no vertex is used
};
// Found by `workers`, or on the calling thread.
Bounds used_bounds(const Model& model, const UsedVertices& used, Workers& workers);
Bounds used_bounds(const Model& model, const UsedVertices& used);

// What the three flat views share, so that a length reads the same in each and a point lies
// on one line across them: the centre of the model's box, drawn at the centre of each
// view's drawable area, and one scale, the largest at which the model fits all three.
struct Framing {
  Vec3 centre;
  double scale = 1;     // samples per model unit
  bool fitted = false;  // false when the model has no extent in any flat view (no scale)
};

// The framing of the flat views, whose drawable areas are given for every view (the
// perspective one's is not looked at).
Framing flat_framing(const Bounds& bounds, const std::array<Rect, kViewCount>& drawable);

// The camera of view `view` (kFrontView...) for the drawable area `drawable`, a rectangle of
// the view's cell in pixels; the perspective view is fitted to the used vertices on its own.
Camera view_camera(std::size_t view, const Model& model, const UsedVertices& used,
                   const Bounds& bounds, const Framing& framing, const Rect& drawable);

Projected project(const Camera& camera, const Vertex& vertex);

// project() of each used vertex of [first, end), into out[i] for vertex i.
void project_vertices(const Camera& camera, const Model& model, const UsedVertices& used,
                      std::size_t first, std::size_t end, Projected* out);

}  // namespace srfview
