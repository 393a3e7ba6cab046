// srfview: the samples of one view, and filling triangles and walking lines over them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "srfview/camera.h"
#include "srfview/image.h"
#include "srfview/model.h"

namespace srfview {

// The samples of one view's cell, kSupersample x kSupersample per pixel: the colour (packed
// r | g << 8 | b << 16), the nearness and the opaque face seen there.
struct Samples {
  int width = 0, height = 0;
  std::vector<std::uint32_t> colour;
  std::vector<float> nearness;
  std::vector<std::uint32_t> face;  // kNoFace where no opaque face is seen

  // Sized to w x h samples, every one the background seen at no nearness; the memory of
  // earlier use is kept.
  void reset(int w, int h, std::uint32_t background);
  std::size_t at(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
  }
};

std::uint32_t pack(Rgb c);

// `over` with opacity alpha / 255 over `under`, each channel rounded.
std::uint32_t blend(std::uint32_t over, std::uint32_t under, std::uint32_t alpha);

// Opaque triangles keep the nearest colour of each sample and write its nearness and face;
// blended ones are mixed into the colour where no opaque face lies nearer, and write
// nothing else.
enum class Paint { kOpaque, kBlended };

// Exact coverage takes the samples whose centre lies inside (those on a shared edge belong to
// one of the two triangles only). Conservative coverage takes every sample whose square the
// triangle touches, so that a triangle narrower than a sample still leaves its trace.
enum class Coverage { kExact, kConservative };

// The sample rows [first, end) that one thread draws into.
struct Band {
  int first = 0, end = 0;
};

struct Triangle {
  Projected a{}, b{}, c{};
  std::uint32_t colour = 0;
  std::uint32_t alpha = 255;
  std::uint32_t face = kNoFace;
  Paint paint = Paint::kOpaque;
  Coverage coverage = Coverage::kExact;
};

// Draws the part of the triangle within `band`.
void draw_triangle(Samples& s, const Band& band, Triangle t);

// Averages the samples of each pixel of `band` (whole pixel rows) into the picture at the
// cell's place.
void resolve(const Samples& s, const Band& band, const Rect& cell, Image& image);

// Visits the pixels a line from (x0, y0) to (x1, y1), in pixel coordinates, crosses: one
// per pixel step along its longer axis, so that the line is one pixel wide. `plot` gets the
// pixel and the share of the way from the start, 0 to 1. Pixels outside `width` x `height`
// are not visited.
template <typename Plot>
void walk_line(double x0, double y0, double x1, double y1, int width, int height, Plot plot) {
  bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
  double u0 = steep ? y0 : x0, u1 = steep ? y1 : x1;
  double v0 = steep ? x0 : y0, v1 = steep ? x1 : y1;
  bool reversed = u1 < u0;
  if (reversed) {
    std::swap(u0, u1);
    std::swap(v0, v1);
  }
  double length = u1 - u0;
  int u_limit = steep ? height : width, v_limit = steep ? width : height;
  int first = static_cast<int>(std::max(std::floor(u0), 0.0));
  int last = static_cast<int>(std::min(std::floor(u1), u_limit - 1.0));
  for (int u = first; u <= last; ++u) {
    double t = length > 0 ? std::clamp((u + 0.5 - u0) / length, 0.0, 1.0) : 0.0;
    double v = std::floor(v0 + t * (v1 - v0));
    if (v < 0 || v >= v_limit)
      continue;
    int vi = static_cast<int>(v);
    plot(steep ? vi : u, steep ? u : vi, reversed ? 1 - t : t);
  }
}

}  // namespace srfview
