// srfview: the samples of one view, and filling triangles and polygons over them.
#include "srfview/raster.h"

#include <bit>
#include <limits>
#include <tuple>
#include <utility>

namespace srfview {

namespace {

constexpr std::uint32_t kChannelMask = 0xff;
constexpr std::uint32_t kFullAlpha = 255;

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

SampleRange samples_to_visit(const Samples& s, const Band& band, const Triangle& t,
                             bool conservative) {
  std::int64_t low_x = std::min({t.a.x, t.b.x, t.c.x}), high_x = std::max({t.a.x, t.b.x, t.c.x});
  std::int64_t low_y = std::min({t.a.y, t.b.y, t.c.y}), high_y = std::max({t.a.y, t.b.y, t.c.y});
  SampleRange r;
  if (conservative) {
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

// Paints sample (x, y), whose index is `i`, where the face lies nearer than what it shows.
void paint_sample(Samples& s, std::size_t i, int x, int y, float depth, const Paint& p) {
  Sample& at = s.sample[i];
  if (!(depth > at.nearness))
    return;
  if (p.mix == Mix::kLayer) {
    s.nearest_layer[i] = std::max(s.nearest_layer[i], depth);
    return;
  }
  std::uint32_t colour = p.colour;
  if (p.marks == BackMarks::kEverywhere ||
      (p.marks == BackMarks::kWhereNearest && depth >= s.nearest_layer[i]))
    colour = on_hatch_line(x, y) ? p.hatch : p.back;
  if (p.mix == Mix::kOpaque) {
    at = {colour, depth, p.face};
  } else {
    at.colour = blend(colour, at.colour, p.alpha);
  }
}

}  // namespace

void Samples::reset(int w, int h, std::uint32_t background) {
  width = w;
  height = h;
  std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  sample.assign(count, {background, -std::numeric_limits<float>::infinity(), kNoFace});
  nearest_layer.clear();
}

void Samples::reset_layers() {
  nearest_layer.assign(sample.size(), -std::numeric_limits<float>::infinity());
}

std::uint32_t pack(Rgb c) {
  return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
         static_cast<std::uint32_t>(c.b) << 16;
}

Rgb unpack(std::uint32_t packed) {
  return {static_cast<std::uint8_t>(packed & kChannelMask),
          static_cast<std::uint8_t>((packed >> 8) & kChannelMask),
          static_cast<std::uint8_t>((packed >> 16) & kChannelMask)};
}

std::uint32_t blend(std::uint32_t over, std::uint32_t under, std::uint32_t alpha) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    std::uint32_t a = (over >> shift) & kChannelMask, b = (under >> shift) & kChannelMask;
    out |= ((a * alpha + b * (kFullAlpha - alpha) + kFullAlpha / 2) / kFullAlpha) << shift;
  }
  return out;
}

namespace {

// The samples of the triangle's range whose edge functions are all positive, each painted
// at the depth of its plane (kept within the corners' nearness for conservative coverage).
template <bool kClampDepth>
void fill_triangle(Samples& s, const SampleRange& r, const Edge& bc, const Edge& ca, const Edge& ab,
                   const DepthPlane& plane, const Paint& paint) {
  for (int y = r.y0; y <= r.y1; ++y) {
    std::int64_t w0 = bc.at_origin + bc.step_y * y + bc.step_x * r.x0;
    std::int64_t w1 = ca.at_origin + ca.step_y * y + ca.step_x * r.x0;
    std::int64_t w2 = ab.at_origin + ab.step_y * y + ab.step_x * r.x0;
    double z = plane.at_origin + plane.step_y * y + plane.step_x * r.x0;
    std::size_t row = s.at(0, y);
    for (int x = r.x0; x <= r.x1; ++x) {
      if ((w0 | w1 | w2) >= 0) {
        float depth = static_cast<float>(z);
        if constexpr (kClampDepth)
          depth = std::clamp(depth, plane.low, plane.high);
        paint_sample(s, row + static_cast<std::size_t>(x), x, y, depth, paint);
      }
      w0 += bc.step_x;
      w1 += ca.step_x;
      w2 += ab.step_x;
      z += plane.step_x;
    }
  }
}

}  // namespace

void draw_triangle(Samples& s, const Band& band, const Triangle& triangle) {
  Triangle t{triangle.a, triangle.b, triangle.c, {}};
  const Paint& paint = triangle.paint;
  std::int64_t area = (std::int64_t{t.b.x} - t.a.x) * (std::int64_t{t.c.y} - t.a.y) -
                      (std::int64_t{t.b.y} - t.a.y) * (std::int64_t{t.c.x} - t.a.x);
  bool conservative = paint.coverage == Coverage::kConservative;
  if (area == 0 && !conservative)
    return;
  if (area < 0) {
    std::swap(t.b, t.c);
    area = -area;
  }
  SampleRange r = samples_to_visit(s, band, t, conservative);
  if (r.x0 > r.x1 || r.y0 > r.y1)
    return;
  Edge bc = make_edge(t.b.x, t.b.y, t.c.x, t.c.y);
  Edge ca = make_edge(t.c.x, t.c.y, t.a.x, t.a.y);
  Edge ab = make_edge(t.a.x, t.a.y, t.b.x, t.b.y);
  DepthPlane plane = depth_plane(t, bc, ca, ab, area);
  if (!conservative) {
    fill_triangle<false>(s, r, bc, ca, ab, plane, paint);
    return;
  }
  fill_triangle<true>(s, r, widened(bc), widened(ca), widened(ab), plane, paint);
}

namespace {

// One edge of a thin triangle at the centre of sample (0, 0): the exact edge function of
// make_edge() and the same widened as widened() widens it (its tie-break taken back and
// moved out by half its steps).
struct ThinEdge {
  std::int64_t step_x, step_y, exact_at_origin, widened_at_origin;
};

ThinEdge thin_edge(const Projected& a, const Projected& b) {
  std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
  std::int64_t at_origin = dx * (kFixedHalf - a.y) - dy * (kFixedHalf - a.x);
  bool top_left = dy < 0 || (dy == 0 && dx > 0);
  return {-dy * kFixedOne, dx * kFixedOne, at_origin - (top_left ? 0 : 1),
          at_origin + (std::abs(dx) + std::abs(dy)) * kFixedHalf};
}

// The triangle drawn opaque with conservative coverage, as draw_triangle() draws it.
void draw_thin_triangle(Samples& s, const Band& band, const Projected& a, Projected b, Projected c,
                        const Paint& paint) {
  std::int64_t area = (std::int64_t{b.x} - a.x) * (std::int64_t{c.y} - a.y) -
                      (std::int64_t{b.y} - a.y) * (std::int64_t{c.x} - a.x);
  if (area < 0) {
    std::swap(b, c);
    area = -area;
  }
  int x0 = std::max(sample_holding(std::min({a.x, b.x, c.x})), 0);
  int x1 = std::min(sample_holding(std::max({a.x, b.x, c.x})), s.width - 1);
  int y0 = std::max(sample_holding(std::min({a.y, b.y, c.y})), band.first);
  int y1 = std::min(sample_holding(std::max({a.y, b.y, c.y})), band.end - 1);
  if (x0 > x1 || y0 > y1)
    return;
  ThinEdge bc = thin_edge(b, c), ca = thin_edge(c, a), ab = thin_edge(a, b);
  float low = std::min({a.nearness, b.nearness, c.nearness});
  float high = std::max({a.nearness, b.nearness, c.nearness});
  double z_origin = high, z_x = 0, z_y = 0;
  if (area != 0) {
    double inv = 1.0 / static_cast<double>(area);
    z_x = (a.nearness * double(bc.step_x) + b.nearness * double(ca.step_x) +
           c.nearness * double(ab.step_x)) *
          inv;
    z_y = (a.nearness * double(bc.step_y) + b.nearness * double(ca.step_y) +
           c.nearness * double(ab.step_y)) *
          inv;
    z_origin = (a.nearness * double(bc.exact_at_origin) + b.nearness * double(ca.exact_at_origin) +
                c.nearness * double(ab.exact_at_origin)) *
               inv;
  }
  bool marked = paint.marks == BackMarks::kEverywhere;
  for (int y = y0; y <= y1; ++y) {
    std::int64_t w0 = bc.widened_at_origin + bc.step_y * y + bc.step_x * x0;
    std::int64_t w1 = ca.widened_at_origin + ca.step_y * y + ca.step_x * x0;
    std::int64_t w2 = ab.widened_at_origin + ab.step_y * y + ab.step_x * x0;
    double z = z_origin + z_y * y + z_x * x0;
    Sample* row = &s.sample[s.at(0, y)];
    for (int x = x0; x <= x1; ++x) {
      if ((w0 | w1 | w2) >= 0) {
        float depth = std::clamp(static_cast<float>(z), low, high);
        Sample& at = row[x];
        if (depth > at.nearness) {
          std::uint32_t colour = paint.colour;
          if (marked)
            colour = on_hatch_line(x, y) ? paint.hatch : paint.back;
          at = {colour, depth, paint.face};
        }
      }
      w0 += bc.step_x;
      w1 += ca.step_x;
      w2 += ab.step_x;
      z += z_x;
    }
  }
}

}  // namespace

void draw_thin_fan(Samples& s, const Band& band, std::span<const Projected> corners,
                   const Paint& paint) {
  for (std::size_t i = 1; i + 1 < corners.size(); ++i)
    draw_thin_triangle(s, band, corners[0], corners[i], corners[i + 1], paint);
}

namespace {

// Crossing lists up to this long are sorted by insertion.
constexpr std::size_t kShortCrossingList = 16;

// n / d rounded down and up, for d > 0.
std::int64_t floor_div(std::int64_t n, std::int64_t d) {
  std::int64_t q = n / d;
  return n % d != 0 && n < 0 ? q - 1 : q;
}
std::int64_t ceil_div(std::int64_t n, std::int64_t d) {
  return -floor_div(-n, d);
}

// A corner seen from the first corner, in fixed point.
struct Ray {
  std::int64_t x, y;
  bool zero() const { return x == 0 && y == 0; }
};
std::int64_t cross(Ray a, Ray b) {
  return a.x * b.y - a.y * b.x;
}
std::int64_t dot(Ray a, Ray b) {
  return a.x * b.x + a.y * b.y;
}

// A total order of sides by their ends (nearness by its bits, so that every order agrees),
// so that sides with the same ends come together.
auto side_key(const PolygonSide& side) {
  return std::tuple(side.top_y, side.top_x, side.bottom_y, side.bottom_x,
                    std::bit_cast<std::uint32_t>(side.top_nearness),
                    std::bit_cast<std::uint32_t>(side.bottom_nearness));
}

// The polygon's sides, each pair of ends once with the windings of all its sides summed.
void gather_sides(std::span<const Projected> corners, std::vector<PolygonSide>& sides) {
  sides.clear();
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Projected& a = corners[i];
    const Projected& b = corners[i + 1 < corners.size() ? i + 1 : 0];
    if (a.x == b.x && a.y == b.y)
      continue;
    bool down = a.y < b.y || (a.y == b.y && a.x < b.x);
    const Projected& top = down ? a : b;
    const Projected& bottom = down ? b : a;
    sides.push_back(
        {top.x, top.y, bottom.x, bottom.y, top.nearness, bottom.nearness, down ? 1 : -1});
  }
  std::sort(sides.begin(), sides.end(),
            [](const PolygonSide& a, const PolygonSide& b) { return side_key(a) < side_key(b); });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < sides.size(); ++i) {
    if (kept > 0 && side_key(sides[kept - 1]) == side_key(sides[i]))
      sides[kept - 1].winding += sides[i].winding;
    else
      sides[kept++] = sides[i];
  }
  sides.resize(kept);
}

// Nearness over the samples of a polygon: the plane through the mean of its corners across
// Newell's normal of its sides, kept within the corners' nearness. A polygon without area is
// as near as its nearest corner.
struct PolygonPlane {
  double at_origin = 0, step_x = 0, step_y = 0;  // per sample column and row
  float low = 0, high = 0;
};

PolygonPlane polygon_plane(std::span<const Projected> corners,
                           const std::vector<PolygonSide>& sides) {
  PolygonPlane plane;
  plane.low = plane.high = corners[0].nearness;
  double mean_x = 0, mean_y = 0, mean_z = 0;
  for (const Projected& p : corners) {
    plane.low = std::min(plane.low, p.nearness);
    plane.high = std::max(plane.high, p.nearness);
    mean_x += p.x;
    mean_y += p.y;
    mean_z += p.nearness;
  }
  double count = static_cast<double>(corners.size());
  mean_x /= count;
  mean_y /= count;
  mean_z /= count;
  double nx = 0, ny = 0, nz = 0;
  for (const PolygonSide& side : sides) {
    double w = side.winding;
    double xa = double(side.top_x), ya = double(side.top_y), za = side.top_nearness;
    double xb = double(side.bottom_x), yb = double(side.bottom_y), zb = side.bottom_nearness;
    nx += w * (ya - yb) * (za + zb);
    ny += w * (za - zb) * (xa + xb);
    nz += w * (xa - xb) * (ya + yb);
  }
  if (nz == 0) {
    plane.at_origin = plane.high;
    return plane;
  }
  double one = double(kFixedOne), half = double(kFixedHalf);
  plane.step_x = -nx / nz * one;
  plane.step_y = -ny / nz * one;
  plane.at_origin = mean_z - (nx * (half - mean_x) + ny * (half - mean_y)) / nz;
  return plane;
}

// Paints the samples [first, end) of one row.
void paint_span(Samples& s, int row, int first, int end, const PolygonPlane& plane,
                const Paint& paint) {
  first = std::max(first, 0);
  end = std::min(end, s.width);
  if (first >= end)
    return;
  double z = plane.at_origin + plane.step_y * row + plane.step_x * first;
  std::size_t at = s.at(0, row);
  for (int x = first; x < end; ++x) {
    float depth = std::clamp(static_cast<float>(z), plane.low, plane.high);
    paint_sample(s, at + static_cast<std::size_t>(x), x, row, depth, paint);
    z += plane.step_x;
  }
}

// The sides that cross sample rows within the band, in the order of their first row.
void sides_crossing_rows(const std::vector<PolygonSide>& sides, const Band& band,
                         std::vector<ActiveSide>& waiting) {
  waiting.clear();
  for (const PolygonSide& side : sides) {
    if (side.winding == 0 || side.top_y == side.bottom_y)
      continue;
    // The rows whose centre lies in [top, bottom).
    int first = std::max(first_centre_at_or_after(side.top_y), band.first);
    int last = std::min(first_centre_at_or_after(side.bottom_y) - 1, band.end - 1);
    if (first > last)
      continue;
    std::int64_t dx = side.bottom_x - side.top_x, dy = side.bottom_y - side.top_y;
    // The first column whose centre lies at or past the crossing of a row's centre line:
    // ceil(((x at the row) - half) / one), over the denominator dy * one.
    std::int64_t centre_y = std::int64_t{first} * kFixedOne + kFixedHalf;
    waiting.push_back({first, last, (side.top_x - kFixedHalf) * dy + (centre_y - side.top_y) * dx,
                       kFixedOne * dx, dy * kFixedOne, side.winding});
  }
}

void sort_crossings(std::vector<Crossing>& crossings) {
  auto by_column = [](const Crossing& a, const Crossing& b) { return a.column < b.column; };
  if (crossings.size() > kShortCrossingList) {
    std::sort(crossings.begin(), crossings.end(), by_column);
    return;
  }
  for (std::size_t i = 1; i < crossings.size(); ++i) {
    Crossing c = crossings[i];
    std::size_t j = i;
    for (; j > 0 && c.column < crossings[j - 1].column; --j)
      crossings[j] = crossings[j - 1];
    crossings[j] = c;
  }
}

// Paints the samples of nonzero winding number, row by row: the sides crossing a row give
// where the winding number changes along it.
void fill_inside(Samples& s, const Band& band, const PolygonPlane& plane, const Paint& paint,
                 PolygonScratch& scratch) {
  std::vector<ActiveSide>& waiting = scratch.waiting;
  std::vector<ActiveSide>& active = scratch.active;
  std::vector<Crossing>& crossings = scratch.crossings;
  sides_crossing_rows(scratch.sides, band, waiting);
  std::sort(waiting.begin(), waiting.end(),
            [](const ActiveSide& a, const ActiveSide& b) { return a.first_row < b.first_row; });
  active.clear();
  std::size_t next = 0;
  int row = waiting.empty() ? 0 : waiting.front().first_row;
  while (next < waiting.size() || !active.empty()) {
    if (active.empty() && waiting[next].first_row > row)
      row = waiting[next].first_row;
    while (next < waiting.size() && waiting[next].first_row == row)
      active.push_back(waiting[next++]);
    crossings.clear();
    for (std::size_t k = 0; k < active.size();) {
      ActiveSide& side = active[k];
      crossings.push_back(
          {static_cast<int>(ceil_div(side.numerator, side.denominator)), side.winding});
      side.numerator += side.row_step;
      if (side.last_row == row) {
        side = active.back();
        active.pop_back();
      } else {
        ++k;
      }
    }
    sort_crossings(crossings);
    int winding = 0;
    for (std::size_t k = 0; k < crossings.size(); ++k) {
      if (winding != 0)
        paint_span(s, row, crossings[k - 1].column, crossings[k].column, plane, paint);
      winding += crossings[k].winding;
    }
    ++row;
  }
}

// Paints every sample whose square a side touches.
void trace_sides(Samples& s, const Band& band, const PolygonPlane& plane, const Paint& paint,
                 const std::vector<PolygonSide>& sides) {
  for (const PolygonSide& side : sides) {
    int first = std::max(sample_holding(side.top_y), band.first);
    int last = std::min(sample_holding(side.bottom_y), band.end - 1);
    std::int64_t dx = side.bottom_x - side.top_x, dy = side.bottom_y - side.top_y;
    for (int row = first; row <= last; ++row) {
      std::int64_t low = side.top_x, high = side.bottom_x;
      if (dy > 0) {
        // Where the side enters and leaves the row's squares.
        std::int64_t y0 = std::max(side.top_y, std::int64_t{row} * kFixedOne);
        std::int64_t y1 = std::min(side.bottom_y, std::int64_t{row + 1} * kFixedOne);
        std::int64_t x0 = side.top_x * dy + (y0 - side.top_y) * dx;
        std::int64_t x1 = side.top_x * dy + (y1 - side.top_y) * dx;
        low = floor_div(std::min(x0, x1), dy);
        high = ceil_div(std::max(x0, x1), dy);
      }
      paint_span(s, row, sample_holding(std::min(low, high)),
                 sample_holding(std::max(low, high)) + 1, plane, paint);
    }
  }
}

}  // namespace

bool fan_covers_once(std::span<const Projected> corners) {
  auto ray = [&corners](std::size_t i) {
    return Ray{std::int64_t{corners[i].x} - corners[0].x,
               std::int64_t{corners[i].y} - corners[0].y};
  };
  if (corners.size() <= 3)
    return true;
  // A corner where the first one lies only starts or ends triangles without area, which
  // the fan leaves out as the polygon does: it is passed over.
  std::size_t i = 1;
  while (i < corners.size() && ray(i).zero())
    ++i;
  if (i == corners.size())
    return true;
  Ray first = ray(i);
  Ray previous = first;
  int turn = 0;  // the sign of every turn so far
  for (++i; i < corners.size(); ++i) {
    Ray next = ray(i);
    if (next.zero())
      continue;
    std::int64_t step = cross(previous, next);
    if (step == 0) {
      if (dot(previous, next) < 0)
        return false;  // turns back along itself
    } else {
      int sign = step > 0 ? 1 : -1;
      if (turn != 0 && sign != turn)
        return false;
      turn = sign;
      // Past the first ray again: round the first corner once or more.
      if (sign * cross(previous, first) > 0 && sign * cross(first, next) > 0)
        return false;
      if (cross(first, next) == 0 && dot(first, next) > 0)
        return false;
    }
    previous = next;
  }
  return true;
}

void draw_polygon(Samples& s, const Band& band, std::span<const Projected> corners,
                  const Paint& paint, PolygonScratch& scratch) {
  if (corners.size() < 3)
    return;
  gather_sides(corners, scratch.sides);
  if (scratch.sides.empty() && paint.coverage == Coverage::kExact)
    return;
  PolygonPlane plane = polygon_plane(corners, scratch.sides);
  fill_inside(s, band, plane, paint, scratch);
  if (paint.coverage == Coverage::kConservative)
    trace_sides(s, band, plane, paint, scratch.sides);
}

void resolve(const Samples& s, const Band& band, const Rect& cell, Image& image) {
  constexpr std::uint32_t kSamples = kSupersample * kSupersample;
  for (int y = band.first / kSupersample; y < band.end / kSupersample; ++y) {
    for (int x = 0; x < cell.width; ++x) {
      std::uint32_t sum[3] = {kSamples / 2, kSamples / 2, kSamples / 2};  // rounds the mean
      for (int sy = 0; sy < kSupersample; ++sy) {
        for (int sx = 0; sx < kSupersample; ++sx) {
          std::uint32_t c = s.sample[s.at(x * kSupersample + sx, y * kSupersample + sy)].colour;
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
