// srfview: the scanline fill of a polygon against the triangle fill and against the winding
// number of each sample found on its own; which fans cover their polygon once; which thin
// faces may show.
#include "srfview/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/cases.h"

namespace {

constexpr int kWidth = 48, kHeight = 40;  // samples
constexpr std::uint32_t kFace = 7;

using Corners = std::vector<srfview::Projected>;

srfview::Projected corner(std::int64_t x, std::int64_t y, float nearness = 0) {
  return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), nearness};
}

// Corners in whole and half samples (so that corners and sides meet sample centres, where
// the tie rules decide) or anywhere in fixed point, within the samples and a little beyond.
class CornerSource {
 public:
  explicit CornerSource(std::uint32_t seed) : random_(seed) {}
  srfview::Projected next() {
    std::uniform_int_distribution<int> how(0, 2);
    std::uniform_int_distribution<std::int64_t> x(-4 * srfview::kFixedOne,
                                                  (kWidth + 4) * srfview::kFixedOne);
    std::uniform_int_distribution<std::int64_t> y(-4 * srfview::kFixedOne,
                                                  (kHeight + 4) * srfview::kFixedOne);
    std::int64_t px = x(random_), py = y(random_);
    if (how(random_) == 0) {
      px -= px % srfview::kFixedHalf;
      py -= py % srfview::kFixedHalf;
    }
    std::uniform_real_distribution<float> z(-1, 1);
    return corner(px, py, z(random_));
  }
  std::mt19937& random() { return random_; }

 private:
  std::mt19937 random_;
};

srfview::Samples fresh_samples() {
  srfview::Samples s;
  s.reset(kWidth, kHeight, 0);
  return s;
}

srfview::Paint paint(srfview::Coverage coverage = srfview::Coverage::kExact) {
  srfview::Paint p;
  p.colour = 0xffffff;
  p.face = kFace;
  p.coverage = coverage;
  return p;
}

const srfview::Band kAllRows{0, kHeight};

// The samples the face covers, as a picture of '#' and '.' rows.
std::string covered(const srfview::Samples& s) {
  std::string rows;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x)
      rows += s.sample[s.at(x, y)].face == kFace ? '#' : '.';
    rows += '\n';
  }
  return rows;
}

std::string by_polygon(const Corners& corners, srfview::Band band = kAllRows) {
  srfview::Samples s = fresh_samples();
  srfview::PolygonScratch scratch;
  srfview::draw_polygon(s, band, corners, paint(), scratch);
  return covered(s);
}

std::string by_fan(const Corners& corners) {
  srfview::Samples s = fresh_samples();
  for (std::size_t i = 1; i + 1 < corners.size(); ++i)
    srfview::draw_triangle(s, kAllRows, {corners[0], corners[i], corners[i + 1], paint()});
  return covered(s);
}

// The winding number of the sample centre (cx, cy) in fixed point, from every side at once:
// a side counts where it crosses the centre's row in [top, bottom) at or left of the centre.
int winding_at(const Corners& corners, std::int64_t cx, std::int64_t cy) {
  int winding = 0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const srfview::Projected& a = corners[i];
    const srfview::Projected& b = corners[(i + 1) % corners.size()];
    bool down = a.y < b.y;
    std::int64_t top_x = down ? a.x : b.x, top_y = down ? a.y : b.y;
    std::int64_t bottom_x = down ? b.x : a.x, bottom_y = down ? b.y : a.y;
    if (a.y == b.y || cy < top_y || cy >= bottom_y)
      continue;
    // The crossing lies at or left of the centre: top_x + (cy - top_y) dx / dy <= cx.
    std::int64_t dy = bottom_y - top_y, dx = bottom_x - top_x;
    if (top_x * dy + (cy - top_y) * dx <= cx * dy)
      winding += down ? 1 : -1;
  }
  return winding;
}

std::string by_winding(const Corners& corners) {
  std::string rows;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::int64_t cx = x * srfview::kFixedOne + srfview::kFixedHalf;
      std::int64_t cy = y * srfview::kFixedOne + srfview::kFixedHalf;
      rows += winding_at(corners, cx, cy) != 0 ? '#' : '.';
    }
    rows += '\n';
  }
  return rows;
}

// A convex polygon: corners on an ellipse in order of angle, turning either way, starting at
// any of them.
Corners convex_polygon(CornerSource& source, int count) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::mt19937& r = source.random();
  double cx = unit(r) * kWidth, cy = unit(r) * kHeight;
  double rx = 2 + unit(r) * kWidth / 2, ry = 2 + unit(r) * kHeight / 2;
  std::vector<double> angles(static_cast<std::size_t>(count));
  for (double& a : angles)
    a = unit(r) * 6.283185307179586;
  std::sort(angles.begin(), angles.end());
  if (unit(r) < 0.5)
    std::reverse(angles.begin(), angles.end());
  Corners corners;
  for (double a : angles)
    corners.push_back(corner(static_cast<std::int64_t>((cx + rx * std::cos(a)) * 256),
                             static_cast<std::int64_t>((cy + ry * std::sin(a)) * 256)));
  std::rotate(corners.begin(), corners.begin() + static_cast<long>(unit(r) * count), corners.end());
  return corners;
}

TEST(Raster, TrianglesFilledAsPolygonsCoverTheSameSamples) {
  CornerSource source(1);
  for (int i = 0; i < 2000; ++i) {
    Corners corners{source.next(), source.next(), source.next()};
    ASSERT_EQ(by_polygon(corners), by_fan(corners)) << "triangle " << i;
  }
}

TEST(Raster, ConvexPolygonsFilledAsPolygonsCoverWhatTheirFansCover) {
  CornerSource source(2);
  for (int i = 0; i < 1000; ++i) {
    Corners corners = convex_polygon(source, 4 + i % 20);
    if (!srfview::fan_covers_once(corners))
      continue;  // corners rounded onto one point or one line
    ASSERT_EQ(by_polygon(corners), by_fan(corners)) << "polygon " << i;
  }
}

TEST(Raster, AnyPolygonCoversTheSamplesOfNonzeroWinding) {
  CornerSource source(3);
  for (int i = 0; i < 1000; ++i) {
    Corners corners;
    int count = 3 + i % 12;
    for (int k = 0; k < count; ++k)
      corners.push_back(source.next());
    ASSERT_EQ(by_polygon(corners), by_winding(corners)) << "polygon " << i;
  }
}

// Drawn band by band, a polygon covers what it covers drawn at once.
TEST(Raster, BandsTogetherCoverThePolygon) {
  CornerSource source(4);
  for (int i = 0; i < 200; ++i) {
    Corners corners;
    for (int k = 0; k < 3 + i % 9; ++k)
      corners.push_back(source.next());
    srfview::Samples s = fresh_samples();
    srfview::PolygonScratch scratch;
    for (int first = 0; first < kHeight; first += 7)
      srfview::draw_polygon(s, {first, std::min(first + 7, kHeight)}, corners, paint(), scratch);
    ASSERT_EQ(covered(s), by_polygon(corners)) << "polygon " << i;
  }
}

// A face whose corners run back and forth between two others: its sides cancel in pairs.
Corners back_and_forth(int corners_after_the_first) {
  const srfview::Projected a = corner(3 * 256, 4 * 256), b = corner(40 * 256 + 77, 9 * 256),
                           c = corner(20 * 256 + 13, 36 * 256 + 200);
  Corners corners{a};
  for (int k = 0; k < corners_after_the_first; ++k)
    corners.push_back(k % 2 == 0 ? b : c);
  return corners;
}

TEST(Raster, SidesRunningBackAlongThemselvesCancel) {
  Corners triangle = back_and_forth(2);
  std::string whole = by_fan(triangle);
  ASSERT_NE(whole.find('#'), std::string::npos);
  // a b c b c ... c: the triangle a b c; a b c b ... b: nothing inside.
  EXPECT_EQ(by_polygon(back_and_forth(100000)), whole);
  EXPECT_EQ(by_polygon(back_and_forth(99999)).find('#'), std::string::npos);
}

// Conservative coverage of a face that encloses nothing: the samples its sides touch, along
// both of them, and nothing between.
TEST(Raster, ConservativeCoverageOfAFaceWithoutAreaFollowsItsSides) {
  Corners corners = back_and_forth(9999);
  srfview::Samples s = fresh_samples();
  srfview::PolygonScratch scratch;
  srfview::draw_polygon(s, kAllRows, corners, paint(srfview::Coverage::kConservative), scratch);
  std::string traced = covered(s);
  auto at = [&traced](double x, double y) {
    return traced[static_cast<std::size_t>(y) * (kWidth + 1) + static_cast<std::size_t>(x)];
  };
  const srfview::Projected &a = corners[0], &b = corners[1], &c = corners[2];
  for (double t = 0; t <= 1; t += 0.01) {
    EXPECT_EQ(at((a.x + t * (b.x - a.x)) / 256, (a.y + t * (b.y - a.y)) / 256), '#') << t;
    EXPECT_EQ(at((b.x + t * (c.x - b.x)) / 256, (b.y + t * (c.y - b.y)) / 256), '#') << t;
  }
  // The middle of the triangle a b c lies away from both sides.
  EXPECT_EQ(at((a.x + b.x + c.x) / 768.0, (a.y + b.y + c.y) / 768.0), '.');
}

struct FanCase {
  const char* name;
  Corners corners;
  bool covers_once;
};

srfview::Projected at(int x, int y) {
  return corner(x * 256, y * 256);
}

const FanCase kFanCases[] = {
    {"Triangle", {at(0, 0), at(4, 0), at(0, 4)}, true},
    {"Square", {at(0, 0), at(4, 0), at(4, 4), at(0, 4)}, true},
    {"SquareTurningTheOtherWay", {at(0, 0), at(0, 4), at(4, 4), at(4, 0)}, true},
    // Concave at the first or third corner: the diagonal from the first runs inside.
    {"ConcaveAtTheThirdCorner", {at(0, 0), at(4, 0), at(1, 1), at(0, 4)}, true},
    // Concave at the second or fourth: the diagonal runs outside, the triangles overlap.
    {"ConcaveAtTheSecondCorner", {at(0, 0), at(1, 2), at(4, 4), at(0, 4)}, false},
    {"ConcaveAtTheFourthCorner", {at(0, 0), at(4, 0), at(4, 4), at(3, 1)}, false},
    {"BowTie", {at(0, 0), at(4, 4), at(4, 0), at(0, 4)}, false},
    {"ConvexHexagon", {at(2, 0), at(4, 1), at(4, 3), at(2, 4), at(0, 3), at(0, 1)}, true},
    {"Pentagram", {at(5, 0), at(8, 9), at(0, 3), at(10, 3), at(2, 9)}, false},
    {"TwiceAroundTheMiddle",
     {at(4, 0), at(8, 4), at(4, 8), at(0, 4), at(4, 1), at(7, 4), at(4, 7), at(1, 4)},
     false},
    // Round the first corner, one way all along, past the ray to the second corner.
    {"SpiralRoundTheFirst", {at(0, 0), at(4, 0), at(0, 4), at(-4, 0), at(0, -4), at(2, 1)}, false},
    {"FullCircleBackToTheSecondCorner",
     {at(0, 0), at(4, 0), at(0, 4), at(-4, 0), at(0, -4), at(3, 0)},
     false},
    {"ThreeQuartersRound", {at(0, 0), at(4, 0), at(0, 4), at(-4, 0), at(0, -4)}, true},
    // Corners where the first one lies start or end triangles without area only.
    {"SecondCornerOnTheFirst", {at(0, 0), at(0, 0), at(4, 4), at(0, 4)}, true},
    {"LaterCornerOnTheFirst", {at(0, 0), at(4, 0), at(4, 4), at(0, 0), at(-4, 4), at(-4, 0)}, true},
    {"LaterCornerOnTheFirstThenOverlapping",
     {at(0, 0), at(4, 0), at(4, 4), at(0, 0), at(4, 1), at(4, 3)},
     false},
    {"AllCornersOnTheFirst", {at(1, 1), at(1, 1), at(1, 1), at(1, 1)}, true},
    {"RepeatedLaterCorner", {at(0, 0), at(4, 0), at(4, 4), at(4, 4), at(0, 4)}, true},
    {"ThreeCornersInALine", {at(0, 0), at(2, 0), at(4, 0), at(4, 4)}, true},
    {"TurningBackAlongALine", {at(0, 0), at(4, 0), at(2, 0), at(0, 4)}, true},
    {"RunningBackPastTheFirst", {at(0, 0), at(4, 4), at(-4, -4), at(0, 4)}, false},
    {"BackAndForth", back_and_forth(6), false},
};

class Fan : public ::testing::TestWithParam<FanCase> {};

TEST_P(Fan, CoversItsPolygonOnceOrNot) {
  EXPECT_EQ(srfview::fan_covers_once(GetParam().corners), GetParam().covers_once);
}

// The cases whose fan covers its polygon once.
std::vector<FanCase> fans_covering_once() {
  std::vector<FanCase> cases;
  for (const FanCase& c : kFanCases) {
    if (c.covers_once)
      cases.push_back(c);
  }
  return cases;
}

class CoveringFan : public ::testing::TestWithParam<FanCase> {};

// Where the fan covers its polygon once, drawing the fan is drawing the polygon (moved into
// the samples and made larger, so that its parts cover samples).
TEST_P(CoveringFan, CoversWhatThePolygonCovers) {
  Corners corners = GetParam().corners;
  for (srfview::Projected& c : corners) {
    c.x = c.x * 3 + 20 * 256 + 77;
    c.y = c.y * 3 + 18 * 256 + 31;
  }
  EXPECT_EQ(by_polygon(corners), by_fan(corners));
}

INSTANTIATE_TEST_SUITE_P(Raster, Fan, ::testing::ValuesIn(kFanCases), test_support::CaseName());
INSTANTIATE_TEST_SUITE_P(Raster, CoveringFan, ::testing::ValuesIn(fans_covering_once()),
                         test_support::CaseName());

// A face drawn opaque with conservative coverage, as a view draws a face narrower than a
// pixel: its fan where it has at most a few corners, else as one polygon.
void draw_thin_face(srfview::Samples& s, const srfview::Band& band, const Corners& corners) {
  srfview::Paint p = paint(srfview::Coverage::kConservative);
  if (corners.size() > 4) {
    srfview::PolygonScratch scratch;
    srfview::draw_polygon(s, band, corners, p, scratch);
    return;
  }
  for (std::size_t i = 1; i + 1 < corners.size(); ++i)
    srfview::draw_triangle(s, band, {corners[0], corners[i], corners[i + 1], p});
}

srfview::CornerBox box_of(const Corners& corners) {
  srfview::CornerBox box{corners[0].x, corners[0].x, corners[0].y, corners[0].y,
                         corners[0].nearness};
  for (const srfview::Projected& c : corners) {
    box.low_x = std::min<std::int64_t>(box.low_x, c.x);
    box.high_x = std::max<std::int64_t>(box.high_x, c.x);
    box.low_y = std::min<std::int64_t>(box.low_y, c.y);
    box.high_y = std::max<std::int64_t>(box.high_y, c.y);
    box.nearest = std::max(box.nearest, c.nearness);
  }
  return box;
}

bool same_samples(const srfview::Samples& a, const srfview::Samples& b) {
  for (std::size_t i = 0; i < a.sample.size(); ++i) {
    const srfview::Sample &x = a.sample[i], &y = b.sample[i];
    if (x.colour != y.colour || x.face != y.face ||
        std::memcmp(&x.nearness, &y.nearness, sizeof x.nearness) != 0)
      return false;
  }
  return true;
}

// A face whose corners lie within a few samples of a point, at nearness from -1 to 1.
Corners small_face(std::mt19937& random) {
  std::uniform_int_distribution<int> count(3, 6);
  std::uniform_int_distribution<std::int64_t> centre_x(-2 * srfview::kFixedOne,
                                                       (kWidth + 2) * srfview::kFixedOne);
  std::uniform_int_distribution<std::int64_t> centre_y(-2 * srfview::kFixedOne,
                                                       (kHeight + 2) * srfview::kFixedOne);
  std::uniform_int_distribution<std::int64_t> spread(-srfview::kFixedOne, srfview::kFixedOne);
  std::uniform_real_distribution<float> nearness(-1, 1);
  std::int64_t x = centre_x(random), y = centre_y(random);
  Corners corners;
  for (int k = count(random); k > 0; --k)
    corners.push_back(corner(x + spread(random), y + spread(random), nearness(random)));
  return corners;
}

// Wherever a thin face may not show, drawing it changes no sample: over samples drawn at
// many nearnesses, in bands and across the edges of the samples.
TEST(Raster, ThinFaceThatMayNotShowLeavesEverySampleAsItIs) {
  std::mt19937 random(5);
  srfview::Samples s = fresh_samples();
  CornerSource source(6);
  for (int i = 0; i < 60; ++i) {
    Corners cover{source.next(), source.next(), source.next()};
    srfview::draw_triangle(s, kAllRows, {cover[0], cover[1], cover[2], paint()});
  }
  std::uniform_int_distribution<int> band_start(0, kHeight - 1), band_rows(1, kHeight);
  int hidden = 0, shown = 0;
  for (int i = 0; i < 20000; ++i) {
    Corners corners = small_face(random);
    int first = band_start(random);
    srfview::Band band{first, std::min(kHeight, first + band_rows(random))};
    srfview::Samples drawn = s;
    draw_thin_face(drawn, band, corners);
    bool changed = !same_samples(drawn, s);
    if (!srfview::may_show(s, band, box_of(corners))) {
      ++hidden;
      ASSERT_FALSE(changed) << "face " << i;
    } else if (changed) {
      ++shown;
      s = drawn;  // the samples become more varied as faces are drawn
    }
  }
  // Both answers are given often.
  EXPECT_GT(hidden, 2000);
  EXPECT_GT(shown, 2000);
}

// Drawn as a thin face's fan, opaque with conservative coverage, any face leaves the samples
// as drawing its triangles one by one does: corners anywhere (narrow or not, wound either way,
// on one line or one point, past the edges of the samples), in bands, over samples drawn at
// many nearnesses, with its back marked or not.
TEST(Raster, ThinFanDrawsWhatItsTrianglesDraw) {
  std::mt19937 random(7);
  CornerSource source(8);
  srfview::Samples s = fresh_samples();
  for (int i = 0; i < 40; ++i) {
    Corners cover{source.next(), source.next(), source.next()};
    srfview::draw_triangle(s, kAllRows, {cover[0], cover[1], cover[2], paint()});
  }
  std::uniform_int_distribution<int> band_start(0, kHeight - 1), band_rows(1, kHeight);
  for (int i = 0; i < 20000; ++i) {
    Corners corners = i % 2 == 0 ? small_face(random) : Corners{source.next(), source.next()};
    if (i % 2 != 0) {
      for (int k = i % 3; k >= 0; --k)
        corners.push_back(k == 0 ? corners[0] : source.next());
    }
    srfview::Paint p = paint(srfview::Coverage::kConservative);
    if (i % 3 == 0) {
      p.marks = srfview::BackMarks::kEverywhere;
      p.back = 0x102030;
      p.hatch = 0x405060;
    }
    p.face = static_cast<std::uint32_t>(i);
    int first = band_start(random);
    srfview::Band band{first, std::min(kHeight, first + band_rows(random))};
    srfview::Samples by_triangles = s;
    for (std::size_t k = 1; k + 1 < corners.size(); ++k)
      srfview::draw_triangle(by_triangles, band, {corners[0], corners[k], corners[k + 1], p});
    srfview::draw_thin_fan(s, band, corners, p);
    ASSERT_TRUE(same_samples(s, by_triangles)) << "face " << i;
  }
}

struct ShowCase {
  const char* name;
  Corners face;
  srfview::Band band;
  bool may_show;
  bool changes;  // drawing it changes a sample
};

// Corners in samples at nearness `z`.
Corners at_nearness(std::initializer_list<std::pair<double, double>> points, float z) {
  Corners corners;
  for (auto [x, y] : points)
    corners.push_back(corner(static_cast<std::int64_t>(x * srfview::kFixedOne),
                             static_cast<std::int64_t>(y * srfview::kFixedOne), z));
  return corners;
}

// Over a square of samples [10, 20) x [10, 20) at nearness 0.5, the rest background.
const ShowCase kShowCases[] = {
    {"Behind", at_nearness({{12.2, 12.1}, {13.6, 12.4}, {13.1, 13.8}}, 0.25f), kAllRows, false,
     false},
    {"AsNear", at_nearness({{12.2, 12.1}, {13.6, 12.4}, {13.1, 13.8}}, 0.5f), kAllRows, false,
     false},
    {"InFront", at_nearness({{12.2, 12.1}, {13.6, 12.4}, {13.1, 13.8}}, 0.75f), kAllRows, true,
     true},
    {"BehindButReachingTheBackground",
     at_nearness({{19.2, 12.1}, {20.6, 12.4}, {20.1, 13.8}}, 0.25f), kAllRows, true, true},
    {"OverTheBackgroundOutsideTheBand",
     at_nearness({{19.2, 12.1}, {20.6, 12.4}, {20.1, 13.8}}, 0.25f),
     {15, 40},
     false,
     false},
    {"OutsideTheSamples", at_nearness({{-3.5, 12.1}, {-2.6, 12.4}, {-2.1, 13.8}}, 0.75f), kAllRows,
     false, false},
    // Not looked at: it may show, though it does not.
    {"BehindOverMoreSamplesThanItLooksAt",
     at_nearness({{11.5, 11.5}, {16.5, 11.5}, {16.5, 16.5}}, 0.25f), kAllRows, true, false},
};

class Show : public ::testing::TestWithParam<ShowCase> {};

TEST_P(Show, MayShowOrNot) {
  srfview::Samples s = fresh_samples();
  for (int y = 10; y < 20; ++y) {
    for (int x = 10; x < 20; ++x)
      s.sample[s.at(x, y)] = {0x808080, 0.5f, kFace + 1};
  }
  const ShowCase& c = GetParam();
  EXPECT_EQ(srfview::may_show(s, c.band, box_of(c.face)), c.may_show);
  srfview::Samples drawn = s;
  draw_thin_face(drawn, c.band, c.face);
  EXPECT_EQ(!same_samples(drawn, s), c.changes);
}

INSTANTIATE_TEST_SUITE_P(Raster, Show, ::testing::ValuesIn(kShowCases), test_support::CaseName());

}  // namespace
