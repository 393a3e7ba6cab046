// srfview: the samples of one view, and filling triangles and polygons and walking lines
// over them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "srfview/camera.h"
#include "srfview/image.h"
#include "srfview/model.h"

namespace srfview {

// One sample: the colour seen there (packed r | g << 8 | b << 16), and the nearness and
// number of the opaque face seen there, together, since a face drawn touches all three.
struct Sample {
  std::uint32_t colour;
  float nearness;
  std::uint32_t face;  // kNoFace where no opaque face is seen
};

// The samples of one view's cell, kSupersample x kSupersample per pixel, and where
// translucent faces are drawn, the nearness of the nearest of them.
struct Samples {
  int width = 0, height = 0;
  std::vector<Sample> sample;
  std::vector<float> nearest_layer;  // of translucent faces nearer than the opaque one

  // Sized to w x h samples, every one the background seen at no nearness; the memory of
  // earlier use is kept.
  void reset(int w, int h, std::uint32_t background);
  // Every sample without a translucent face.
  void reset_layers();
  std::size_t at(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
  }
};

std::uint32_t pack(Rgb c);
Rgb unpack(std::uint32_t packed);

// `over` with opacity alpha / 255 over `under`, each channel rounded.
std::uint32_t blend(std::uint32_t over, std::uint32_t under, std::uint32_t alpha);

// Opaque faces keep the nearest colour of each sample and write its nearness and face;
// blended ones are mixed into the colour where no opaque face lies nearer, and write
// nothing else; layered ones write only the nearness of the nearest translucent face where
// no opaque face lies nearer.
enum class Mix { kOpaque, kBlended, kLayer };

// Where a face is drawn in the colours of its back: nowhere (its front is seen, or it is
// seen edge on), everywhere, or where it is the nearest translucent face (so that the far
// side of a translucent body, seen through its near side, is no back that shows).
enum class BackMarks { kNone, kEverywhere, kWhereNearest };

// Exact coverage takes the samples whose centre lies inside (one on an edge belongs to the
// side of the edge with the greater x, or below a level edge, so that faces sharing an edge
// cover each sample once and translucent ones blend without seams). Conservative coverage
// takes every sample whose square the face touches, so that a face narrower than a sample
// still leaves its trace.
enum class Coverage { kExact, kConservative };

// Diagonal hatch lines across the back of a face: samples where (x + y) modulo the period
// is below the width, x and y counted in samples of the view's cell.
constexpr int kHatchPeriod = 16;
constexpr int kHatchWidth = 4;
static_assert((kHatchPeriod & (kHatchPeriod - 1)) == 0, "the period is a power of two");

inline bool on_hatch_line(int x, int y) {
  return ((x + y) & (kHatchPeriod - 1)) < kHatchWidth;
}

// How a face is painted over the samples it covers.
struct Paint {
  std::uint32_t colour = 0;
  BackMarks marks = BackMarks::kNone;
  std::uint32_t back = 0, hatch = 0;  // the back's fill and hatch lines, where it is marked
  std::uint32_t alpha = 255;
  std::uint32_t face = kNoFace;
  Mix mix = Mix::kOpaque;
  Coverage coverage = Coverage::kExact;
};

// The sample rows [first, end) that one thread draws into.
struct Band {
  int first = 0, end = 0;
};

struct Triangle {
  Projected a{}, b{}, c{};
  Paint paint;
};

// Draws the part of the triangle within `band`.
void draw_triangle(Samples& s, const Band& band, const Triangle& t);

// Draws the fan of triangles around the first corner within `band`, opaque with
// conservative coverage, as draw_triangle() draws each in turn: a face narrower than a pixel.
void draw_thin_fan(Samples& s, const Band& band, std::span<const Projected> corners,
                   const Paint& paint);

// Keeps the operands of integer divisions of coordinates positive, so that they round down.
constexpr std::int64_t kPositiveBias = kFixedOne << 16;
constexpr int kPositiveBiasSamples = 1 << 16;

// The sample column (or row) whose square holds `v`, a coordinate in fixed point.
inline int sample_holding(std::int64_t v) {
  return static_cast<int>((v + kPositiveBias) / kFixedOne) - kPositiveBiasSamples;
}

// The box of a face's corners in fixed point, and the nearness of its nearest corner.
struct CornerBox {
  std::int64_t low_x, high_x, low_y, high_y;
  float nearest;
};

// The most samples may_show() looks at.
constexpr int kMostSamplesLookedAt = 16;

// False where drawing a face of these corners opaque with conservative coverage within
// `band` surely leaves every sample as it is: each sample of the band that its box reaches
// shows something at least as near as its nearest corner (conservative coverage keeps a
// face's nearness within its corners'). True, without looking, where that box holds more
// than kMostSamplesLookedAt samples.
inline bool may_show(const Samples& s, const Band& band, const CornerBox& box) {
  int x0 = std::max(sample_holding(box.low_x), 0);
  int x1 = std::min(sample_holding(box.high_x), s.width - 1);
  int y0 = std::max(sample_holding(box.low_y), band.first);
  int y1 = std::min(sample_holding(box.high_y), band.end - 1);
  if (x0 > x1 || y0 > y1)
    return false;
  if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMostSamplesLookedAt)
    return true;
  for (int y = y0; y <= y1; ++y) {
    const Sample* row = &s.sample[s.at(0, y)];
    for (int x = x0; x <= x1; ++x) {
      // Not "<": a face whose nearness is not a number may always show.
      if (!(row[x].nearness >= box.nearest))
        return true;
    }
  }
  return false;
}

// Whether the triangles of a polygon's fan around its first corner cover each point of the
// polygon once: they all turn one way (or have no area, without turning back) and go round
// the first corner less than once. Then drawing the fan is drawing the polygon.
bool fan_covers_once(std::span<const Projected> corners);

// One side of a polygon for the scanline fill, from its upper end to its lower one (or from
// left to right when level); `winding` counts the sides with these ends, +1 for each that
// runs downward and -1 for each that runs upward.
struct PolygonSide {
  std::int64_t top_x, top_y, bottom_x, bottom_y;
  float top_nearness, bottom_nearness;
  int winding;
};

// A side crossing the row being filled: its first sample row, last one, and where it crosses
// the row as the numerator of a fraction with a fixed denominator.
struct ActiveSide {
  int first_row, last_row;
  std::int64_t numerator, row_step, denominator;
  int winding;
};

struct Crossing {
  int column;  // the first sample column past the side
  int winding;
};

// Memory that one thread keeps from polygon to polygon.
struct PolygonScratch {
  std::vector<PolygonSide> sides;
  std::vector<ActiveSide> waiting, active;
  std::vector<Crossing> crossings;
};

// Draws the part of the polygon with these corners within `band` in one pass over its sides
// and the samples it covers: the samples of nonzero winding number, at the nearness of the
// plane that fits its corners. Sides that run back along each other cancel.
void draw_polygon(Samples& s, const Band& band, std::span<const Projected> corners,
                  const Paint& paint, PolygonScratch& scratch);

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
