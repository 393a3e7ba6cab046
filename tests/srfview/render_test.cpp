// srfview: properties of the rendered picture (colours at the view centres, background
// around the model, translucency blending, edge lines and what hides them, thin parts, the
// caption of a small picture, the empty model).
#include "srfview/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "srfview/camera.h"
#include "srfview/layout.h"
#include "srfview/parse.h"
#include "tests/support/cases.h"

namespace {

constexpr int kSize = 256;

srfview::Model parsed(const std::string& text) {
  srfview::ParseResult r = srfview::parse_surf(text);
  EXPECT_TRUE(r.ok) << r.error_line << ": " << r.error;
  return r.model;
}

srfview::Layout layout_of(const srfview::Model& model, int size = kSize) {
  return srfview::render_layout(model, size);
}

// A cube from -1 to 1 with one face block per side, in the order +z, +x, +y, -z, -x, -y,
// each facing outwards (its corners clockwise seen from outside).
std::string cube(const std::string (&face_lines)[6]) {
  std::string s = "SURF\n";
  for (int i = 0; i < 8; ++i)
    s += std::string("V ") + (i & 1 ? "1" : "-1") + (i & 2 ? " 1" : " -1") +
         (i & 4 ? " 1" : " -1") + " R\n";
  const char* sides[6] = {"6 7 5 4", "5 7 3 1", "3 7 6 2", "1 3 2 0", "2 6 4 0", "4 5 1 0"};
  for (int i = 0; i < 6; ++i)
    s += "F\n" + face_lines[i] + "V " + sides[i] + "\nE\n";
  return s + "E";
}

srfview::Rgb centre_of(const srfview::Image& image, const srfview::Rect& r, int dx = 0,
                       int dy = 0) {
  return image.at(r.x + r.width / 2 + dx, r.y + r.height / 2 + dy);
}

std::string show(srfview::Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Which of red, green and blue are lit: the faces of the cube are told apart by these alone,
// whatever the shading makes of their brightness.
std::string channels(srfview::Rgb c) {
  std::string s;
  s += c.r > 0 ? "r" : "-";
  s += c.g > 0 ? "g" : "-";
  s += c.b > 0 ? "b" : "-";
  return s;
}

TEST(Render, CubeShowsTheSideEachViewFaces) {
  // +z red, +x green, +y blue, -z red + green, -x green + blue, -y red + blue.
  const std::string faces[6] = {"C 992\n",   "C 31744\n", "C 31\n",
                                "C 32736\n", "C 31775\n", "C 1023\n"};
  srfview::Model model = parsed(cube(faces));
  srfview::Image image = srfview::render_picture(model, kSize);
  srfview::Layout layout = layout_of(model);
  const auto& area = layout.drawable;
  EXPECT_EQ(channels(centre_of(image, area[srfview::kFrontView])), "r--");
  EXPECT_EQ(channels(centre_of(image, area[srfview::kSideView])), "-g-");
  EXPECT_EQ(channels(centre_of(image, area[srfview::kTopView])), "--b");
  // In perspective the nearest corner is at the centre: +z to its lower left, +x to its
  // lower right, +y above it.
  int step = area[srfview::kPerspectiveView].width / 8;
  EXPECT_EQ(channels(centre_of(image, area[srfview::kPerspectiveView], -step, step)), "r--");
  EXPECT_EQ(channels(centre_of(image, area[srfview::kPerspectiveView], step, step)), "-g-");
  EXPECT_EQ(channels(centre_of(image, area[srfview::kPerspectiveView], 0, -step)), "--b");
  for (std::size_t v = 0; v < srfview::kViewCount; ++v) {
    const srfview::Rect& r = area[v];
    for (auto [x, y] :
         {std::pair{r.x + 2, r.y + 2}, std::pair{r.x + r.width - 3, r.y + 2},
          std::pair{r.x + 2, r.y + r.height - 3}, std::pair{r.x + r.width - 3, r.y + r.height - 3}})
      EXPECT_EQ(image.at(x, y), srfview::kBackground) << "view " << v << " at " << x << "," << y;
  }
}

// A pixel of an edge line over a face of colour `face`: darker in every channel, and no
// mix of the face and the background.
bool edge_pixel(srfview::Rgb c, srfview::Rgb face) {
  bool darker = c.r <= face.r && c.g <= face.g && c.b <= face.b && c != face;
  auto between = [](int v, int a, int b) {
    return v >= std::min(a, b) - 1 && v <= std::max(a, b) + 1;
  };
  bool mix = between(c.r, face.r, srfview::kBackground.r) &&
             between(c.g, face.g, srfview::kBackground.g) &&
             between(c.b, face.b, srfview::kBackground.b);
  return darker && !mix;
}

// Whether the pixels from (x0, y0) to (x1, y1), along a row or a column, pass an edge line.
bool crosses_edge_line(const srfview::Image& image, int x0, int y0, int x1, int y1,
                       srfview::Rgb face) {
  int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= steps; ++i) {
    int x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
    if (edge_pixel(image.at(x, y), face))
      return true;
  }
  return false;
}

// A bright model of one colour shows its form through its edge lines alone, and the faces
// keep their exact colour away from the edges; without edge lines it is a silhouette.
TEST(Render, BrightSingleColourCubeShowsItsEdgesInEveryView) {
  // Green 16, red 31, blue 5.
  const std::string bright = "C 17381\nB\n";
  const std::string faces[6] = {bright, bright, bright, bright, bright, bright};
  const srfview::Rgb kColour{255, 132, 41};
  srfview::Model model = parsed(cube(faces));
  srfview::Layout layout = layout_of(model);
  for (bool edges : {true, false}) {
    srfview::Image image = srfview::render_picture(model, kSize, {.edges = edges});
    for (std::size_t v = 0; v < srfview::kViewCount; ++v) {
      const srfview::Rect& r = layout.drawable[v];
      int cx = r.x + r.width / 2, cy = r.y + r.height / 2;
      std::string where = "view " + std::to_string(v) + (edges ? "" : " without edges");
      if (v != srfview::kPerspectiveView) {
        EXPECT_EQ(show(image.at(cx, cy)), show(kColour)) << where;
        // From the middle of the square to the background beyond its border.
        EXPECT_EQ(crosses_edge_line(image, cx, cy, r.x + r.width - 1, cy, kColour), edges) << where;
        continue;
      }
      // In perspective the nearest corner is at the centre, the three faces around it.
      int step = r.width / 8;
      for (auto [dx, dy] : {std::pair{-step, step}, std::pair{step, step}, std::pair{0, -step}})
        EXPECT_EQ(show(image.at(cx + dx, cy + dy)), show(kColour))
            << where << " " << dx << "," << dy;
      // Front to right side, front to top, right side to top.
      EXPECT_EQ(crosses_edge_line(image, cx - step, cy + step, cx + step, cy + step, kColour),
                edges)
          << where;
      EXPECT_EQ(crosses_edge_line(image, cx - step, cy + step, cx - step, cy - step, kColour),
                edges)
          << where;
      EXPECT_EQ(crosses_edge_line(image, cx + step, cy + step, cx + step, cy - step, kColour),
                edges)
          << where;
    }
  }
}

struct Square {
  const char* lines;  // colour and bright lines of the face block
  int z;
};

struct BlendCase {
  const char* name;
  Square squares[3];  // in file order; a square with no lines is left out
  const char* translucency;
  srfview::Rgb expected;  // at the centre of the front view
};

// Unlit squares from -1 to 1 in x and y, one behind the other along z, facing +z.
std::string squares(const BlendCase& c) {
  std::string s = "SURF\n", faces;
  int vertices = 0;
  for (const Square& q : c.squares) {
    if (q.lines == nullptr)
      continue;
    std::string z = " " + std::to_string(q.z) + " R\n";
    s += "V -1 -1" + z + "V 1 -1" + z + "V 1 1" + z + "V -1 1" + z;
    faces += std::string("F\n") + q.lines + "V " + std::to_string(vertices + 3) + " " +
             std::to_string(vertices + 2) + " " + std::to_string(vertices + 1) + " " +
             std::to_string(vertices) + "\nE\n";
    vertices += 4;
  }
  return s + faces + c.translucency + "E";
}

constexpr const char* kRed = "C 992\nB\n";
constexpr const char* kGreen = "C 31744\nB\n";
constexpr const char* kBlue = "C 31\nB\n";

const BlendCase kBlendCases[] = {
    // Blue with alpha 128 over red: 127 red, 128 blue.
    {"TranslucentInFront", {{kRed, 0}, {kBlue, 1}, {}}, "ZA 1 127\n", {127, 0, 128}},
    {"TranslucentInFrontListedFirst", {{kBlue, 1}, {kRed, 0}, {}}, "ZA 0 127\n", {127, 0, 128}},
    {"TranslucentBehindOpaque", {{kRed, 0}, {kBlue, -1}, {}}, "ZA 1 127\n", {255, 0, 0}},
    // Farthest first, whatever the file order: blue (alpha 128) over red, then green
    // (alpha 200) over that.
    {"TwoTranslucentBackToFront",
     {{kGreen, 2}, {kBlue, 1}, {kRed, 0}},
     "ZA 0 55 1 127\n",
     {27, 200, 28}},
    {"TranslucentOverBackground",
     {{kBlue, 0}, {}, {}},
     "ZA 0 127\n",
     {static_cast<std::uint8_t>((36 * 127 + 127) / 255),
      static_cast<std::uint8_t>((40 * 127 + 127) / 255),
      static_cast<std::uint8_t>((255 * 128 + 48 * 127 + 127) / 255)}},
};

class Blend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blend, FrontViewCentreHasTheBlendedColour) {
  srfview::Model model = parsed(squares(GetParam()));
  srfview::Image image = srfview::render_picture(model, kSize);
  srfview::Rgb got = centre_of(image, layout_of(model).drawable[srfview::kFrontView]);
  srfview::Rgb want = GetParam().expected;
  EXPECT_LE(std::abs(got.r - want.r), 1) << show(got) << " instead of " << show(want);
  EXPECT_LE(std::abs(got.g - want.g), 1) << show(got) << " instead of " << show(want);
  EXPECT_LE(std::abs(got.b - want.b), 1) << show(got) << " instead of " << show(want);
}

INSTANTIATE_TEST_SUITE_P(Render, Blend, ::testing::ValuesIn(kBlendCases), test_support::CaseName());

// The two triangles of a quad share its diagonal; a sample on it must be blended once.
TEST(Render, TranslucentQuadHasNoSeam) {
  srfview::Model model = parsed(
      "SURF\nV -1 -1 0 R\nV 1 -1 0 R\nV 1 1 0 R\nV -1 1 0 R\nF\nC 31\nB\nV 3 2 1 0\nE\n"
      "ZA 0 127\nE");
  srfview::Image image = srfview::render_picture(model, kSize);
  srfview::Layout layout = layout_of(model);
  const srfview::Rect& r = layout.drawable[srfview::kFrontView];
  srfview::Rgb centre = centre_of(image, r);
  int reach = std::min(r.width, r.height) * 3 / 10, differing = 0;
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx)
      differing += centre_of(image, r, dx, dy) != centre;
  }
  EXPECT_EQ(differing, 0) << "centre " << show(centre);
}

bool inside(const srfview::Rect& r, int x, int y) {
  return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

TEST(Render, EmptyModelGivesBackgroundAndCaptionOnly) {
  srfview::Model model = parsed("SURF\nV 1 2 3 R\nV 4 5 6 R\nE");
  srfview::Image image = srfview::render_picture(model, kSize);
  srfview::Layout layout = layout_of(model);
  int caption_ink = 0, stray = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      srfview::Rgb c = image.at(x, y);
      if (inside(layout.caption_band, x, y)) {
        caption_ink += c == srfview::kInk;
        continue;
      }
      bool in_label = false;
      for (const srfview::PlacedText& label : layout.labels)
        in_label = in_label || inside(label.box, x, y);
      if (!in_label && c != srfview::kBackground && c != srfview::kRules)
        ++stray;
    }
  }
  EXPECT_EQ(stray, 0);
  EXPECT_GT(caption_ink, 0);
  EXPECT_EQ(layout.caption.counts.text, "2 VERTICES, 0 FACES");
}

struct HiddenCase {
  const char* name;
  const char* small_square_z;  // the small square's depth; the large one is at z = 0
  bool edges_seen;             // whether the small square's edges show inside the large one
};

const HiddenCase kHiddenCases[] = {
    {"BehindIsHidden", "-1", false},
    {"JustBehindIsHidden", "-0.01", false},
    {"InFrontIsShown", "1", true},
    // Lying on the large square, where it loses the depth tie, its outline still shows.
    {"OnTheSurfaceIsShown", "0", true},
};

class HiddenEdges : public ::testing::TestWithParam<HiddenCase> {};

// A large bright square in front of the viewer and a small one of another colour, behind it,
// in front of it or on it: inside the large square, the front view shows only its colour,
// the small square's colour and the small square's edge lines where they are not hidden.
TEST_P(HiddenEdges, EdgesBehindAFaceStayHidden) {
  std::string z = GetParam().small_square_z;
  srfview::Model model =
      parsed("SURF\nV -1 -1 0 R\nV 1 -1 0 R\nV 1 1 0 R\nV -1 1 0 R\nV -0.5 -0.5 " + z +
             " R\nV 0.5 -0.5 " + z + " R\nV 0.5 0.5 " + z + " R\nV -0.5 0.5 " + z +
             " R\nF\nC 17381\nB\nV 3 2 1 0\nE\nF\nC 31\nB\nV 7 6 5 4\nE\nE");
  const srfview::Rgb kLarge{255, 132, 41}, kSmall{0, 0, 255};
  srfview::Image image = srfview::render_picture(model, kSize);
  srfview::Rect r = layout_of(model).drawable[srfview::kFrontView];
  // The large square fills the view but for its margins; look well inside its border.
  int half = std::min(r.width, r.height) * 3 / 10;
  int cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  int others = 0;
  for (int y = cy - half; y <= cy + half; ++y) {
    for (int x = cx - half; x <= cx + half; ++x) {
      srfview::Rgb c = image.at(x, y);
      others += c != kLarge && c != kSmall;
    }
  }
  EXPECT_EQ(others > 0, GetParam().edges_seen) << others << " pixels of edge lines";
}

INSTANTIATE_TEST_SUITE_P(Render, HiddenEdges, ::testing::ValuesIn(kHiddenCases),
                         test_support::CaseName());

struct SliverCase {
  const char* name;
  double dx, dy;  // the sliver's direction in the front view
  bool edges;
};

const SliverCase kSliverCases[] = {
    {"Across", 1, 0, true},    {"AcrossWithoutEdges", 1, 0, false},
    {"Upright", 0, 1, true},   {"UprightWithoutEdges", 0, 1, false},
    {"Slanting", 3, 1, true},  {"SlantingWithoutEdges", 3, 1, false},
    {"Diagonal", 1, -1, true}, {"DiagonalWithoutEdges", 1, -1, false},
};

class Sliver : public ::testing::TestWithParam<SliverCase> {};

std::string vertex_line(double x, double y) {
  char line[96];
  std::snprintf(line, sizeof line, "V %.9g %.9g 0 R\n", x, y);
  return line;
}

// Two small triangles at opposite corners fix the front view's scale; the sliver lies between
// them, `length` long and `width` wide (model units) along (dx, dy).
std::string sliver_model(const SliverCase& c, double length, double width) {
  double norm = std::hypot(c.dx, c.dy);
  double ux = c.dx / norm, uy = c.dy / norm;
  std::string s = "SURF\n" + vertex_line(-100, -100) + vertex_line(-99, -100) +
                  vertex_line(-100, -99) + vertex_line(100, 100) + vertex_line(99, 100) +
                  vertex_line(100, 99);
  s += vertex_line(-ux * length / 2, -uy * length / 2) +
       vertex_line(ux * length / 2, uy * length / 2) +
       vertex_line(ux * length / 2 - uy * width, uy * length / 2 + ux * width);
  return s + "F\nC 31\nB\nV 0 1 2\nE\nF\nC 31\nB\nV 3 4 5\nE\nF\nC 992\nB\nV 6 7 8\nE\nE";
}

// A sliver a tenth of a pixel wide and a hundred pixels long shows along its length, with or
// without edge lines.
TEST_P(Sliver, ThinFaceStaysVisible) {
  constexpr double kLengthPixels = 100, kWidthPixels = 0.1;
  const SliverCase& c = GetParam();
  // The scale of the front view in pixels per model unit, from its camera.
  srfview::Model frame = parsed(sliver_model(c, 1, 0));
  srfview::Layout layout = layout_of(frame);
  const srfview::Rect& cell = layout.cells[srfview::kFrontView];
  const srfview::Rect& area = layout.drawable[srfview::kFrontView];
  srfview::Rect in_cell{area.x - cell.x, area.y - cell.y, area.width, area.height};
  srfview::UsedVertices used = srfview::used_vertices(frame);
  srfview::Bounds bounds = srfview::used_bounds(frame, used);
  srfview::Camera camera =
      srfview::view_camera(srfview::kFrontView, frame, used, bounds,
                           srfview::flat_framing(bounds, layout.drawable), in_cell);
  double pixels_per_unit = camera.scale / srfview::kSupersample;
  srfview::Model model =
      parsed(sliver_model(c, kLengthPixels / pixels_per_unit, kWidthPixels / pixels_per_unit));

  // Its corners in picture pixels, and its length and width there.
  constexpr double kFixedPerPixel = double(srfview::kFixedOne) * srfview::kSupersample;
  double px[3], py[3];
  for (int i = 0; i < 3; ++i) {
    srfview::Projected p =
        srfview::project(camera, model.vertices[6 + static_cast<std::size_t>(i)]);
    px[i] = cell.x + p.x / kFixedPerPixel;
    py[i] = cell.y + p.y / kFixedPerPixel;
  }
  double length = std::hypot(px[1] - px[0], py[1] - py[0]);
  double width =
      std::abs((px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0])) / length;
  ASSERT_NEAR(length, kLengthPixels, 1);
  ASSERT_NEAR(width, kWidthPixels, 0.02);

  srfview::Image image = srfview::render_picture(model, kSize, {.edges = c.edges});
  int x0 = static_cast<int>(std::floor(*std::min_element(px, px + 3))) - 2;
  int x1 = static_cast<int>(std::ceil(*std::max_element(px, px + 3))) + 2;
  int y0 = static_cast<int>(std::floor(*std::min_element(py, py + 3))) - 2;
  int y1 = static_cast<int>(std::ceil(*std::max_element(py, py + 3))) + 2;
  int shown = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x)
      shown += image.at(x, y) != srfview::kBackground;
  }
  EXPECT_GE(shown, 90);
}

INSTANTIATE_TEST_SUITE_P(Render, Sliver, ::testing::ValuesIn(kSliverCases),
                         test_support::CaseName());

// At the smallest size the caption takes its short form and is drawn whole, within the
// picture.
TEST(Render, CaptionOfTheSmallestPictureIsDrawnWhole) {
  std::string text = "SURF\n";
  for (int i = 0; i < 14977; ++i)
    text += "V 0 0 0 R\n";
  for (int i = 0; i < 14996; ++i)
    text += "F\nC 0\nV 0\nE\n";
  srfview::Model model = parsed(text + "E");
  constexpr int kSmallest = srfview::kMinPictureSize;
  srfview::Layout layout = layout_of(model, kSmallest);
  ASSERT_EQ(layout.caption.counts.text, "14977V 14996F");
  srfview::Image image = srfview::render_picture(model, kSmallest);
  const srfview::Rect& band = layout.caption_band;
  int first = kSmallest, last = -1;
  for (int y = band.y; y < band.y + band.height; ++y) {
    for (int x = 0; x < kSmallest; ++x) {
      if (image.at(x, y) == srfview::kInk) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  }
  // Ink from the first glyph's first column to the last glyph's last one, none cut off.
  EXPECT_EQ(first, layout.caption.counts.box.x);
  EXPECT_EQ(last, layout.caption.counts.box.x + layout.caption.counts.box.width - 1);
  EXPECT_LT(last, kSmallest - 1);
}

// The box around the pixels of `r` that are neither background nor the rules between the
// cells: left, top, width, height.
srfview::Rect ink_box(const srfview::Image& image, const srfview::Rect& r) {
  int left = r.x + r.width, right = r.x - 1, top = r.y + r.height, bottom = r.y - 1;
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) {
      if (image.at(x, y) == srfview::kBackground || image.at(x, y) == srfview::kRules)
        continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

struct BoxCase {
  const char* name;
  double half_x, half_y, half_z;  // half the box's size along each axis
};

// A closed bright box of these half sizes around (10, -5, 3), its faces outward.
std::string box_model(const BoxCase& c) {
  const double centre[3] = {10, -5, 3};
  std::string s = "SURF\n";
  for (int i = 0; i < 8; ++i) {
    char line[128];
    std::snprintf(
        line, sizeof line, "V %.4f %.4f %.4f R\n", centre[0] + (i & 1 ? c.half_x : -c.half_x),
        centre[1] + (i & 2 ? c.half_y : -c.half_y), centre[2] + (i & 4 ? c.half_z : -c.half_z));
    s += line;
  }
  const std::string bright = "C 17381\nB\n";
  const std::string faces[6] = {bright, bright, bright, bright, bright, bright};
  std::string sides = cube(faces);
  return s + sides.substr(sides.find("\nF\n") + 1);
}

const BoxCase kBoxCases[] = {
    {"WidestAlongX", 6, 1, 1}, {"TallestAlongY", 1, 6, 1}, {"DeepestAlongZ", 1, 1, 6},
    {"AllDifferent", 4, 2, 3}, {"FlatInY", 5, 0.5, 4},     {"Cube", 2, 2, 2},
};

class OneScale : public ::testing::TestWithParam<BoxCase> {};

// The three flat views draw the box at one scale, the largest that fits it in all of them,
// each with its centre at the view's centre, the scale bar as long as its units are there.
TEST_P(OneScale, LengthsReadAlikeInEveryFlatView) {
  const BoxCase& c = GetParam();
  srfview::Model model = parsed(box_model(c));
  constexpr int kPictureSize = 512;
  srfview::Image image = srfview::render_picture(model, kPictureSize, {.edges = false});
  srfview::Layout layout = srfview::render_layout(model, kPictureSize);
  const auto& area = layout.drawable;
  srfview::Rect front = ink_box(image, area[srfview::kFrontView]);
  srfview::Rect side = ink_box(image, area[srfview::kSideView]);
  srfview::Rect top = ink_box(image, area[srfview::kTopView]);
  // Heights of y alike in front and side, widths of x alike in front and top, z across the
  // side and down the top.
  EXPECT_NEAR(front.height, side.height, 1);
  EXPECT_NEAR(front.width, top.width, 1);
  EXPECT_NEAR(side.width, top.height, 1);
  // A point on one line across views: front and side share rows, front and top columns.
  EXPECT_NEAR(front.y, side.y, 1);
  EXPECT_NEAR(front.x, top.x, 1);
  for (auto [box, r] :
       {std::pair{front, area[srfview::kFrontView]}, std::pair{side, area[srfview::kSideView]},
        std::pair{top, area[srfview::kTopView]}}) {
    EXPECT_NEAR(2 * box.x + box.width, 2 * r.x + r.width, 2) << "centred across";
    EXPECT_NEAR(2 * box.y + box.height, 2 * r.y + r.height, 2) << "centred upward";
  }
  // The scale the bar shows is the one the box is drawn at.
  ASSERT_TRUE(layout.caption.scale.has_value());
  const srfview::ScaleBar& bar = *layout.caption.scale;
  double pixels_per_unit = bar.bar.width / std::stod(bar.units);
  EXPECT_NEAR(front.width, 2 * c.half_x * pixels_per_unit, 2);
  EXPECT_NEAR(front.height, 2 * c.half_y * pixels_per_unit, 2);
  EXPECT_NEAR(side.width, 2 * c.half_z * pixels_per_unit, 2);
  // The largest scale that fits: in one view the box reaches the margins (8% each side).
  double fill = 0;
  for (auto [box, r] :
       {std::pair{front, area[srfview::kFrontView]}, std::pair{side, area[srfview::kSideView]},
        std::pair{top, area[srfview::kTopView]}})
    fill = std::max({fill, double(box.width) / r.width, double(box.height) / r.height});
  EXPECT_NEAR(fill, 0.84, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Render, OneScale, ::testing::ValuesIn(kBoxCases),
                         test_support::CaseName());

// The cube of CubeShowsTheSideEachViewFaces with every face turned round.
std::string reversed_cube(const std::string (&face_lines)[6]) {
  std::string s = cube(face_lines);
  std::string out;
  std::size_t at = 0;
  bool in_face = false;
  while (at < s.size()) {
    std::size_t end = s.find('\n', at);
    end = end == std::string::npos ? s.size() : end;
    std::string line = s.substr(at, end - at);
    if (line == "F")
      in_face = true;
    else if (line == "E")
      in_face = false;
    if (in_face && line.rfind("V ", 0) == 0) {
      std::vector<std::string> indices;
      for (std::size_t k = 2; k < line.size();) {
        std::size_t blank = line.find(' ', k);
        blank = blank == std::string::npos ? line.size() : blank;
        indices.push_back(line.substr(k, blank - k));
        k = blank + 1;
      }
      // Its first corner kept, so that its fan of triangles is the same one turned round.
      line = "V " + indices.front();
      for (auto i = indices.rbegin(); i + 1 != indices.rend(); ++i)
        line += " " + *i;
    }
    out += line + (end < s.size() ? "\n" : "");
    at = end + 1;
  }
  return out;
}

struct SidesCase {
  const char* name;
  const char* colour_lines;  // of every face
  bool edges;
  bool translucent = false;  // every face in the translucency list
};

const SidesCase kSidesCases[] = {
    {"Lit", "C 17381\n", true},
    {"LitWithoutEdges", "C 17381\n", false},
    {"Bright", "C 992\nB\n", true},
    {"DarkAndBright", "C 1057\nB\n", true},
    // Seen through its near side, the far side of a translucent cube facing outwards is no
    // back that shows; of one facing inwards, the near side is.
    {"Translucent", "C 17381\n", true, true},
    {"TranslucentAndBright", "C 992\nB\n", false, true},
};

// The cube's text with every face in the translucency list.
std::string all_translucent(std::string cube_text) {
  return cube_text.substr(0, cube_text.size() - 1) + "ZA 0 120 1 120 2 120 3 120 4 120 5 120\nE";
}

class BackOfAFace : public ::testing::TestWithParam<SidesCase> {};

// Pixels of the views that differ between two pictures, and those that are not background
// in the first.
std::pair<int, int> differing_in_views(const srfview::Image& a, const srfview::Image& b,
                                       const srfview::Layout& layout) {
  int differing = 0, covered = 0;
  for (const srfview::Rect& r : layout.drawable) {
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) {
        bool face = a.at(x, y) != srfview::kBackground;
        covered += face;
        differing += face && a.at(x, y) != b.at(x, y);
      }
    }
  }
  return {differing, covered};
}

// A cube whose faces all face inwards differs from the cube on nearly every pixel of its
// faces; drawn with both sides alike, it is the cube.
TEST_P(BackOfAFace, ReversedCubeShowsItsBacks) {
  const SidesCase& c = GetParam();
  const std::string faces[6] = {c.colour_lines, c.colour_lines, c.colour_lines,
                                c.colour_lines, c.colour_lines, c.colour_lines};
  std::string outward_text = cube(faces), inward_text = reversed_cube(faces);
  if (c.translucent) {
    outward_text = all_translucent(outward_text);
    inward_text = all_translucent(inward_text);
  }
  srfview::Model outward = parsed(outward_text), inward = parsed(inward_text);
  srfview::Image front_out = srfview::render_picture(outward, kSize, {.edges = c.edges});
  srfview::Image back_out = srfview::render_picture(inward, kSize, {.edges = c.edges});
  srfview::Layout layout = layout_of(outward);
  auto [differing, covered] = differing_in_views(front_out, back_out, layout);
  ASSERT_GT(covered, 0);
  EXPECT_GE(differing, covered * 9 / 10) << differing << " of " << covered;
  srfview::Image alike =
      srfview::render_picture(inward, kSize, {.edges = c.edges, .both_sides = true});
  EXPECT_EQ(differing_in_views(front_out, alike, layout).first, 0);
  // The cube facing outwards shows no back: drawing both sides alike changes nothing.
  srfview::Image outward_alike =
      srfview::render_picture(outward, kSize, {.edges = c.edges, .both_sides = true});
  EXPECT_EQ(differing_in_views(front_out, outward_alike, layout).first, 0);
}

INSTANTIATE_TEST_SUITE_P(Render, BackOfAFace, ::testing::ValuesIn(kSidesCases),
                         test_support::CaseName());

// Inside a square seen from behind every pixel is the back's fill, its hatch or a mix of
// their samples, and both show.
TEST(Render, BackIsTintedAndHatched) {
  srfview::Model model =
      parsed("SURF\nV -1 -1 0 R\nV 1 -1 0 R\nV 1 1 0 R\nV -1 1 0 R\nF\nC 992\nB\nV 0 1 2 3\nE\nE");
  srfview::Image image = srfview::render_picture(model, kSize, {.edges = false});
  const srfview::Rgb red{255, 0, 0};
  srfview::Rgb fill = srfview::back_fill(red), hatch = srfview::back_hatch(red);
  ASSERT_NE(fill, red);
  ASSERT_NE(hatch, fill);
  auto mix = [](std::uint8_t a, std::uint8_t b, int k) {
    return static_cast<std::uint8_t>((b * k + a * (4 - k) + 2) / 4);
  };
  srfview::Rect r = layout_of(model).drawable[srfview::kFrontView];
  int reach = std::min(r.width, r.height) * 3 / 10, others = 0;
  std::array<int, 5> seen{};
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      srfview::Rgb c = centre_of(image, r, dx, dy);
      int found = -1;
      for (int k = 0; k <= 4; ++k) {
        if (c ==
            srfview::Rgb{mix(fill.r, hatch.r, k), mix(fill.g, hatch.g, k), mix(fill.b, hatch.b, k)})
          found = k;
      }
      if (found < 0)
        ++others;
      else
        ++seen[static_cast<std::size_t>(found)];
    }
  }
  EXPECT_EQ(others, 0);
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[4], 0);
}

// The caption names the back's look only where backs are drawn so.
TEST(Render, LegendOnlyWhereBacksAreMarked) {
  srfview::Model model = parsed(box_model(kBoxCases[0]));
  EXPECT_TRUE(srfview::render_layout(model, kSize).caption.legend.has_value());
  EXPECT_FALSE(
      srfview::render_layout(model, kSize, {.both_sides = true}).caption.legend.has_value());
}

// The bounds of the used vertices found side by side are those found one by one, down to
// the sign of a zero where both zeros lie at a bound, and leave out the unused ones.
TEST(Render, BoundsFoundSideBySideAreThoseFoundInOrder) {
  std::string text = "SURF\n";
  constexpr int kVertices = 3000;
  for (int i = 0; i < kVertices; ++i) {
    const char* zero = (i * 7) % 3 == 0 ? "-0.000" : "0.000";
    text += std::string("V ") + std::to_string(i % 17) + ".500 " + zero + " " +
            ((i / 5) % 2 == 0 ? "0.000" : "-0.000") + " R\n";
  }
  text += "V 1000 1000 1000 R\n";  // used by no face
  for (int i = 0; i + 2 < kVertices; i += 3)
    text += "F\nC 1\nV " + std::to_string(i) + " " + std::to_string(i + 1) + " " +
            std::to_string(i + 2) + "\nE\n";
  srfview::Model model = parsed(text + "E");
  srfview::UsedVertices used = srfview::used_vertices(model);
  auto bits = [](const srfview::Bounds& b) {
    std::vector<std::uint64_t> out;
    for (double v : {b.low.x, b.low.y, b.low.z, b.high.x, b.high.y, b.high.z})
      out.push_back(std::bit_cast<std::uint64_t>(v));
    return out;
  };
  srfview::Bounds in_order = srfview::used_bounds(model, used);
  EXPECT_EQ(in_order.high.x, 16.5);
  for (std::size_t threads : {2u, 3u, 7u, 16u}) {
    srfview::Workers workers(threads);
    EXPECT_EQ(bits(srfview::used_bounds(model, used, workers)), bits(in_order))
        << threads << " threads";
  }
}

// A height field over a grid of quads in many colours, some bright, a few translucent.
std::string height_field() {
  std::string text = "SURF\n";
  constexpr int kSide = 60;
  for (int i = 0; i <= kSide; ++i) {
    for (int j = 0; j <= kSide; ++j) {
      char line[96];
      std::snprintf(line, sizeof line, "V %d %d %.3f R\n", i, j, 3 * std::sin(i * 0.3 + j * 0.2));
      text += line;
    }
  }
  for (int i = 0; i < kSide; ++i) {
    for (int j = 0; j < kSide; ++j) {
      int a = i * (kSide + 1) + j;
      text += "F\nC " + std::to_string((i * 977 + j * 131) % 32768) + "\n" +
              (j % 5 == 0 ? "B\n" : "") + "V " + std::to_string(a) + " " +
              std::to_string(a + kSide + 1) + " " + std::to_string(a + kSide + 2) + " " +
              std::to_string(a + 1) + "\nE\n";
    }
  }
  return text + "ZA 5 100 6 100 70 50\nE";
}

// A torus of quads narrower than a pixel at 128 pixels, in blocks of colour (whose borders
// are edge lines), a band of them bright and one translucent, so that many faces lie hidden
// behind others, some of them along the outline.
std::string thin_torus() {
  constexpr int kRings = 160, kSegments = 120, kBlock = 10;
  constexpr double kTurn = 6.283185307179586;
  std::string text = "SURF\n";
  for (int i = 0; i < kRings; ++i) {
    for (int j = 0; j < kSegments; ++j) {
      double u = kTurn * i / kRings, v = kTurn * j / kSegments, r = 100 + 40 * std::cos(v);
      char line[96];
      std::snprintf(line, sizeof line, "V %.3f %.3f %.3f R\n", r * std::cos(u), 40 * std::sin(v),
                    r * std::sin(u));
      text += line;
    }
  }
  std::string pairs;
  for (int i = 0; i < kRings; ++i) {
    for (int j = 0; j < kSegments; ++j) {
      int a = i * kSegments + j, b = i * kSegments + (j + 1) % kSegments;
      int c = (i + 1) % kRings * kSegments + (j + 1) % kSegments,
          d = (i + 1) % kRings * kSegments + j;
      text += "F\nC " + std::to_string((i / kBlock * 4099 + j / kBlock * 977) % 32768) + "\n" +
              (i / kBlock % 5 == 4 ? "B\n" : "") + "V " + std::to_string(a) + " " +
              std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d) + "\nE\n";
      if (i < kBlock)
        pairs += "ZA " + std::to_string(a) + " 127\n";
    }
  }
  return text + pairs + "E";
}

struct ThreadsCase {
  const char* name;
  std::string (*text)();
  int size;
};

const ThreadsCase kThreadsCases[] = {
    {"HeightField", height_field, kSize},
    {"ThinTorus", thin_torus, 128},
};

class Threads : public ::testing::TestWithParam<ThreadsCase> {};

// The picture is the same whatever the number of threads that draw it: the views drawn whole
// one after another or side by side in bands, and the parts of the face list, change, not a
// pixel.
TEST_P(Threads, PictureDoesNotDependOnTheThreads) {
  srfview::Model model = parsed(GetParam().text());
  int size = GetParam().size;
  srfview::Image one = srfview::render_picture(model, size, {.threads = 1});
  for (std::size_t threads : {2u, 3u, 4u, 7u, 16u})
    EXPECT_TRUE(srfview::render_picture(model, size, {.threads = threads}).rgb == one.rgb)
        << threads << " threads";
}

// The rows told final, more each time and all of them the last time, are those of the
// picture returned, whatever the threads.
TEST_P(Threads, RowsToldFinalStayAsTheyAre) {
  srfview::Model model = parsed(GetParam().text());
  int size = GetParam().size;
  for (std::size_t threads : {1u, 2u, 3u, 4u, 7u}) {
    std::mutex told;
    std::vector<std::pair<int, std::vector<std::uint8_t>>> seen;
    srfview::RenderOptions options{.threads = threads};
    options.rows_final = [&](const srfview::Image& image, int rows) {
      std::lock_guard lock(told);
      auto end = image.rgb.begin() + static_cast<std::ptrdiff_t>(rows) * image.width * 3;
      seen.emplace_back(rows, std::vector<std::uint8_t>(image.rgb.begin(), end));
    };
    srfview::Image image = srfview::render_picture(model, size, options);
    // The rows of the top row of views, then all of them.
    ASSERT_EQ(seen.size(), 2u) << threads << " threads";
    EXPECT_EQ(seen.back().first, size) << threads << " threads";
    for (std::size_t i = 0; i < seen.size(); ++i) {
      const auto& [rows, bytes] = seen[i];
      EXPECT_TRUE(i == 0 || rows > seen[i - 1].first) << threads << " threads, call " << i;
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.rgb.begin()))
          << threads << " threads: rows 0 to " << rows << " changed after they were told final";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Render, Threads, ::testing::ValuesIn(kThreadsCases),
                         test_support::CaseName());

}  // namespace
