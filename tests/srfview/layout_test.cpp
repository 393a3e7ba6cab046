// srfview: the names of the views and the caption fit at every picture size, in the longest
// of their forms that fits.
#include "srfview/layout.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

namespace {

bool inside(const srfview::Rect& inner, const srfview::Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

std::string shown(const srfview::Rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

TEST(Layout, NamesAndCaptionFitAtEverySize) {
  constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
  const std::pair<std::size_t, std::size_t> counts[] = {
      {0, 0}, {1, 1}, {14977, 14996}, {1000000, 999999}, {kMost, kMost}};
  for (auto [vertices, faces] : counts) {
    for (int size = srfview::kMinPictureSize; size <= srfview::kMaxPictureSize; ++size) {
      srfview::Layout layout = srfview::picture_layout(size, {vertices, faces, 0, true});
      std::string where = "size " + std::to_string(size) + ", " + std::to_string(vertices) +
                          " vertices, " + std::to_string(faces) + " faces: ";
      for (std::size_t v = 0; v < srfview::kViewCount; ++v) {
        const srfview::Rect& cell = layout.cells[v];
        // Above the part the model is drawn in, clear of the cell's right end.
        srfview::Rect room{cell.x, cell.y, cell.width - 1, layout.drawable[v].y - cell.y};
        const srfview::PlacedText& label = layout.labels[v];
        ASSERT_TRUE(inside(label.box, room))
            << where << label.text << " at " << shown(label.box) << " in " << shown(room);
        ASSERT_GT(layout.drawable[v].height, 0) << where;
      }
      const srfview::PlacedText& caption = layout.caption.counts;
      ASSERT_TRUE(inside(caption.box, layout.caption_band))
          << where << caption.text << " at " << shown(caption.box);
      ASSERT_TRUE(inside(layout.caption_band, {0, 0, size, size})) << where;
    }
  }
}

struct FormCase {
  int size;
  std::size_t vertices, faces;
  const char* front;        // the front view's name
  const char* perspective;  // the perspective view's name
  const char* caption;
};

void PrintTo(const FormCase& c, std::ostream* os) {
  *os << c.size << " pixels, " << c.vertices << " vertices, " << c.faces << " faces";
}

const FormCase kFormCases[] = {
    {1024, 14977, 14996, "FRONT (+Z)", "PERSPECTIVE", "14977 VERTICES, 14996 FACES"},
    {1024, 1, 1, "FRONT (+Z)", "PERSPECTIVE", "1 VERTEX, 1 FACE"},
    {160, 14977, 14996, "FRONT (+Z)", "PERSPECTIVE", "14977 V, 14996 F"},
    {128, 14977, 14996, "FRONT (+Z)", "PERSPECTIVE", "14977 VERTICES, 14996 FACES"},
    {96, 14977, 14996, "FRONT (+Z)", "PERSPECTIVE", "14977 V, 14996 F"},
    {80, 14977, 14996, "FRONT +Z", "PERSP", "14977 V, 14996 F"},
    {64, 14977, 14996, "F +Z", "PERSP", "14977V 14996F"},
    {64, 1, 1, "F +Z", "PERSP", "1 V, 1 F"},
    // Counts too long to show whole: at most four characters each, rounded.
    {64, 1049000000, 999499000000, "F +Z", "PERSP", "1.0GV 999GF"},
    {64, 1950, 999500000000000, "F +Z", "PERSP", "2.0KV 1.0PF"},
    {64, 14949999999, 99949999999, "F +Z", "PERSP", "15GV 100GF"},
};

class Forms : public ::testing::TestWithParam<FormCase> {};

TEST_P(Forms, LongestThatFits) {
  const FormCase& c = GetParam();
  srfview::Layout layout = srfview::picture_layout(c.size, {c.vertices, c.faces});
  EXPECT_EQ(layout.labels[srfview::kPerspectiveView].text, c.perspective);
  EXPECT_EQ(layout.labels[srfview::kFrontView].text, c.front);
  EXPECT_EQ(layout.caption.counts.text, c.caption);
}

INSTANTIATE_TEST_SUITE_P(Layout, Forms, ::testing::ValuesIn(kFormCases));

}  // namespace
