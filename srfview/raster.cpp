// srfview: the samples of one view, and filling triangles over them.
#include "srfview/raster.h"

#include <limits>
#include <utility>

namespace srfview {

namespace {

constexpr std::uint32_t kChannelMask = 0xff;
constexpr std::uint32_t kFullAlpha = 255;
// Keeps the operands of the integer divisions below positive, so that they round down.
constexpr std::int64_t kPositiveBias = kFixedOne << 16;
constexpr int kPositiveBiasSamples = 1 << 16;

// One edge of a triangle as a function of the sample position, positive inside.
struct Edge {
  std::int64_t step_x = 0, step_y = 0, at_origin = 0;
};

// The edge from a to b at the centre of sample (0, 0). Samples exactly on an edge belong to
// the triangle only on its top or left edges, so that triangles sharing an edge cover each
// sample once (translucent fans blend without seams).
Edge make_edge(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
  std::int64_t dx = bx - ax, dy = by - ay;
  Edge e;
  e.step_x = -dy * kFixedOne;
  e.step_y = dx * kFixedOne;
  e.at_origin = dx * (kFixedHalf - ay) - dy * (kFixedHalf - ax);
  bool top_left = dy < 0 || (dy == 0 && dx > 0);
  e.at_origin -= top_left ? 0 : 1;
  return e;
}

// The same edge moved out by the most it can vary over a sample's square, for conservative
// coverage (the tie-break taken back).
Edge widened(const Edge& e) {
  Edge w = e;
  bool top_left = e.step_x > 0 || (e.step_x == 0 && e.step_y > 0);
  w.at_origin += (top_left ? 0 : 1) + (std::abs(e.step_x) + std::abs(e.step_y)) / 2;
  return w;
}

// The first and last sample column (or row) whose centre lies in [low, high].
int first_centre_at_or_after(std::int64_t low) {
  return static_cast<int>((low - kFixedHalf + kFixedOne - 1 + kPositiveBias) / kFixedOne) -
         kPositiveBiasSamples;
}
int last_centre_at_or_before(std::int64_t high) {
  return static_cast<int>((high - kFixedHalf + kPositiveBias) / kFixedOne) - kPositiveBiasSamples;
}
// The sample column (or row) whose square holds `v`.
int sample_holding(std::int64_t v) {
  return static_cast<int>((v + kPositiveBias) / kFixedOne) - kPositiveBiasSamples;
}

// Nearness over the samples: a plane through the three corners, kept within their nearness
// (a conservative sample may lie outside the triangle, where the plane of a thin one runs
// far off). A triangle with no area is as near as its nearest corner.
struct DepthPlane {
  double at_origin = 0, step_x = 0, step_y = 0;
  float low = 0, high = 0;
};

DepthPlane depth_plane(const Triangle& t, const Edge& bc, const Edge& ca, const Edge& ab,
                       std::int64_t area) {
  DepthPlane plane;
  plane.low = std::min({t.a.nearness, t.b.nearness, t.c.nearness});
  plane.high = std::max({t.a.nearness, t.b.nearness, t.c.nearness});
  if (area == 0) {
    plane.at_origin = plane.high;
    return plane;
  }
  double inv = 1.0 / static_cast<double>(area);
  // The edge functions are the barycentric weights, scaled by the area.
  plane.step_x = (t.a.nearness * double(bc.step_x) + t.b.nearness * double(ca.step_x) +
                  t.c.nearness * double(ab.step_x)) *
                 inv;
  plane.step_y = (t.a.nearness * double(bc.step_y) + t.b.nearness * double(ca.step_y) +
                  t.c.nearness * double(ab.step_y)) *
                 inv;
  // From the exact edges: the conservative widening would shift the plane.
  plane.at_origin = (t.a.nearness * double(bc.at_origin) + t.b.nearness * double(ca.at_origin) +
                     t.c.nearness * double(ab.at_origin)) *
                    inv;
  return plane;
}

struct SampleRange {
  int x0, x1, y0, y1;
};

SampleRange samples_to_visit(const Samples& s, const Band& band, const Triangle& t) {
  std::int64_t low_x = std::min({t.a.x, t.b.x, t.c.x}), high_x = std::max({t.a.x, t.b.x, t.c.x});
  std::int64_t low_y = std::min({t.a.y, t.b.y, t.c.y}), high_y = std::max({t.a.y, t.b.y, t.c.y});
  SampleRange r;
  if (t.coverage == Coverage::kConservative) {
    r = {sample_holding(low_x), sample_holding(high_x), sample_holding(low_y),
         sample_holding(high_y)};
  } else {
    r = {first_centre_at_or_after(low_x), last_centre_at_or_before(high_x),
         first_centre_at_or_after(low_y), last_centre_at_or_before(high_y)};
  }
  r.x0 = std::max(r.x0, 0);
  r.x1 = std::min(r.x1, s.width - 1);
  r.y0 = std::max(r.y0, band.first);
  r.y1 = std::min(r.y1, band.end - 1);
  return r;
}

void paint_sample(Samples& s, std::size_t i, float depth, const Triangle& t) {
  if (!(depth > s.nearness[i]))
    return;
  if (t.paint == Paint::kOpaque) {
    s.nearness[i] = depth;
    s.colour[i] = t.colour;
    s.face[i] = t.face;
  } else {
    s.colour[i] = blend(t.colour, s.colour[i], t.alpha);
  }
}

}  // namespace

void Samples::reset(int w, int h, std::uint32_t background) {
  width = w;
  height = h;
  std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  colour.assign(count, background);
  nearness.assign(count, -std::numeric_limits<float>::infinity());
  face.assign(count, kNoFace);
}

std::uint32_t pack(Rgb c) {
  return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
         static_cast<std::uint32_t>(c.b) << 16;
}

std::uint32_t blend(std::uint32_t over, std::uint32_t under, std::uint32_t alpha) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    std::uint32_t a = (over >> shift) & kChannelMask, b = (under >> shift) & kChannelMask;
    out |= ((a * alpha + b * (kFullAlpha - alpha) + kFullAlpha / 2) / kFullAlpha) << shift;
  }
  return out;
}

void draw_triangle(Samples& s, const Band& band, Triangle t) {
  std::int64_t area = (std::int64_t{t.b.x} - t.a.x) * (std::int64_t{t.c.y} - t.a.y) -
                      (std::int64_t{t.b.y} - t.a.y) * (std::int64_t{t.c.x} - t.a.x);
  if (area == 0 && t.coverage == Coverage::kExact)
    return;
  if (area < 0) {
    std::swap(t.b, t.c);
    area = -area;
  }
  SampleRange r = samples_to_visit(s, band, t);
  if (r.x0 > r.x1 || r.y0 > r.y1)
    return;
  Edge bc = make_edge(t.b.x, t.b.y, t.c.x, t.c.y);
  Edge ca = make_edge(t.c.x, t.c.y, t.a.x, t.a.y);
  Edge ab = make_edge(t.a.x, t.a.y, t.b.x, t.b.y);
  DepthPlane plane = depth_plane(t, bc, ca, ab, area);
  bool clamp_depth = t.coverage == Coverage::kConservative;
  if (clamp_depth) {
    bc = widened(bc);
    ca = widened(ca);
    ab = widened(ab);
  }
  for (int y = r.y0; y <= r.y1; ++y) {
    std::int64_t w0 = bc.at_origin + bc.step_y * y + bc.step_x * r.x0;
    std::int64_t w1 = ca.at_origin + ca.step_y * y + ca.step_x * r.x0;
    std::int64_t w2 = ab.at_origin + ab.step_y * y + ab.step_x * r.x0;
    double z = plane.at_origin + plane.step_y * y + plane.step_x * r.x0;
    std::size_t row = s.at(0, y);
    for (int x = r.x0; x <= r.x1; ++x) {
      if ((w0 | w1 | w2) >= 0) {
        float depth = static_cast<float>(z);
        if (clamp_depth)
          depth = std::clamp(depth, plane.low, plane.high);
        paint_sample(s, row + static_cast<std::size_t>(x), depth, t);
      }
      w0 += bc.step_x;
      w1 += ca.step_x;
      w2 += ab.step_x;
      z += plane.step_x;
    }
  }
}

void resolve(const Samples& s, const Band& band, const Rect& cell, Image& image) {
  constexpr std::uint32_t kSamples = kSupersample * kSupersample;
  for (int y = band.first / kSupersample; y < band.end / kSupersample; ++y) {
    for (int x = 0; x < cell.width; ++x) {
      std::uint32_t sum[3] = {kSamples / 2, kSamples / 2, kSamples / 2};  // rounds the mean
      for (int sy = 0; sy < kSupersample; ++sy) {
        for (int sx = 0; sx < kSupersample; ++sx) {
          std::uint32_t c = s.colour[s.at(x * kSupersample + sx, y * kSupersample + sy)];
          sum[0] += c & kChannelMask;
          sum[1] += (c >> 8) & kChannelMask;
          sum[2] += (c >> 16) & kChannelMask;
        }
      }
      image.set(cell.x + x, cell.y + y,
                {static_cast<std::uint8_t>(sum[0] / kSamples),
                 static_cast<std::uint8_t>(sum[1] / kSamples),
                 static_cast<std::uint8_t>(sum[2] / kSamples)});
    }
  }
}

}  // namespace srfview
