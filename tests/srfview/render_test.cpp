// srfview: properties of the rendered picture (colours at the view centres, background
// around the model, translucency blending, the empty model).
#include "srfview/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

#include "srfview/parse.h"

namespace {

constexpr int kSize = 256;

srfview::Model parsed(const std::string& text) {
  srfview::ParseResult r = srfview::parse_surf(text);
  EXPECT_TRUE(r.ok) << r.error_line << ": " << r.error;
  return r.model;
}

// A cube from -1 to 1 with one face block per side, in the order +z, +x, +y, -z, -x, -y.
std::string cube(const std::string (&face_lines)[6]) {
  std::string s = "SURF\n";
  for (int i = 0; i < 8; ++i)
    s += std::string("V ") + (i & 1 ? "1" : "-1") + (i & 2 ? " 1" : " -1") +
         (i & 4 ? " 1" : " -1") + " R\n";
  const char* sides[6] = {"4 5 7 6", "1 3 7 5", "2 6 7 3", "0 2 3 1", "0 4 6 2", "0 1 5 4"};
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
  srfview::Image image = srfview::render_picture(parsed(cube(faces)), kSize);
  srfview::Layout layout = srfview::picture_layout(kSize);
  const auto& area = layout.drawable;
  EXPECT_EQ(channels(centre_of(image, area[srfview::kFrontView])), "r--");
  EXPECT_EQ(channels(centre_of(image, area[srfview::kRightView])), "-g-");
  EXPECT_EQ(channels(centre_of(image, area[srfview::kTopView])), "--b");
  // In perspective the nearest corner is at the centre: +z to its lower left, +x to its
  // lower right, +y above it.
  int step = area[srfview::kPerspectiveView].width / 8;
  EXPECT_EQ(channels(centre_of(image, area[srfview::kPerspectiveView], -step, step)), "r--");
  EXPECT_EQ(channels(centre_of(image, area[srfview::kPerspectiveView], step, step)), "-g-");
  EXPECT_EQ(channels(centre_of(image, area[srfview::kPerspectiveView], 0, -step)), "--b");
  for (int v = 0; v < srfview::kViewCount; ++v) {
    const srfview::Rect& r = area[static_cast<std::size_t>(v)];
    for (auto [x, y] :
         {std::pair{r.x + 2, r.y + 2}, std::pair{r.x + r.width - 3, r.y + 2},
          std::pair{r.x + 2, r.y + r.height - 3}, std::pair{r.x + r.width - 3, r.y + r.height - 3}})
      EXPECT_EQ(image.at(x, y), srfview::kBackground) << "view " << v << " at " << x << "," << y;
  }
}

TEST(Render, BrightFacesKeepTheirExactColourInEveryView) {
  // Green 16, red 31, blue 5.
  const std::string bright = "C 17381\nB\n";
  const std::string faces[6] = {bright, bright, bright, bright, bright, bright};
  srfview::Image image = srfview::render_picture(parsed(cube(faces)), kSize);
  srfview::Layout layout = srfview::picture_layout(kSize);
  for (int v = 0; v < srfview::kViewCount; ++v)
    EXPECT_EQ(show(centre_of(image, layout.drawable[static_cast<std::size_t>(v)])),
              "(255, 132, 41)")
        << "view " << v;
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

void PrintTo(const BlendCase& c, std::ostream* os) {
  *os << c.name;
}

// Unlit squares from -1 to 1 in x and y, one behind the other along z.
std::string squares(const BlendCase& c) {
  std::string s = "SURF\n", faces;
  int vertices = 0;
  for (const Square& q : c.squares) {
    if (q.lines == nullptr)
      continue;
    std::string z = " " + std::to_string(q.z) + " R\n";
    s += "V -1 -1" + z + "V 1 -1" + z + "V 1 1" + z + "V -1 1" + z;
    faces += std::string("F\n") + q.lines + "V " + std::to_string(vertices) + " " +
             std::to_string(vertices + 1) + " " + std::to_string(vertices + 2) + " " +
             std::to_string(vertices + 3) + "\nE\n";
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
  srfview::Image image = srfview::render_picture(parsed(squares(GetParam())), kSize);
  srfview::Rgb got = centre_of(image, srfview::picture_layout(kSize).drawable[srfview::kFrontView]);
  srfview::Rgb want = GetParam().expected;
  EXPECT_LE(std::abs(got.r - want.r), 1) << show(got) << " instead of " << show(want);
  EXPECT_LE(std::abs(got.g - want.g), 1) << show(got) << " instead of " << show(want);
  EXPECT_LE(std::abs(got.b - want.b), 1) << show(got) << " instead of " << show(want);
}

INSTANTIATE_TEST_SUITE_P(Render, Blend, ::testing::ValuesIn(kBlendCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// The two triangles of a quad share its diagonal; a sample on it must be blended once.
TEST(Render, TranslucentQuadHasNoSeam) {
  srfview::Image image = srfview::render_picture(
      parsed("SURF\nV -1 -1 0 R\nV 1 -1 0 R\nV 1 1 0 R\nV -1 1 0 R\nF\nC 31\nB\nV 0 1 2 3\nE\n"
             "ZA 0 127\nE"),
      kSize);
  srfview::Layout layout = srfview::picture_layout(kSize);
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
  srfview::Layout layout = srfview::picture_layout(kSize);
  int caption_ink = 0, stray = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      srfview::Rgb c = image.at(x, y);
      if (inside(layout.caption, x, y)) {
        caption_ink += c == srfview::kInk;
        continue;
      }
      bool in_label = false;
      for (const srfview::Rect& label : layout.labels)
        in_label = in_label || inside(label, x, y);
      if (!in_label && c != srfview::kBackground && c != srfview::kRules)
        ++stray;
    }
  }
  EXPECT_EQ(stray, 0);
  EXPECT_GT(caption_ink, 0);
  EXPECT_EQ(srfview::caption_text(model), "2 VERTICES, 0 FACES");
}

TEST(Render, CaptionCountsInSingularForOne) {
  srfview::Model model = parsed("SURF\nV 0 0 0 R\nF\nC 1\nV 0 0 0\nE\nE");
  EXPECT_EQ(srfview::caption_text(model), "1 VERTEX, 1 FACE");
}

}  // namespace
