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

struct BarCase {
  double pixels_per_unit;
  int most_pixels;
  bool shown;
  const char* units;  // the bar's length as written
};

void PrintTo(const BarCase& c, std::ostream* os) {
  *os << c.pixels_per_unit << " pixels a unit, at most " << c.most_pixels;
}

// The bar is 1, 2 or 5 times a power of ten units, the longest such within its room.
const BarCase kBarCases[] = {
    {1, 204, true, "200"},      {3.7, 204, true, "50"},
    {0.01, 204, true, "20000"}, {2.5e4, 100, true, "0.002"},
    {1e-6, 100, true, "1E8"},   {1e-9, 12, true, "1E10"},
    {3e7, 204, true, "5E-6"},   {1.5e38, 100, true, "5E-37"},
    {10, 10, true, "1"},        {9.99, 10, true, "1"},
    {10.01, 10, true, "0.5"},   {0, 204, false, ""},
    {-1, 204, false, ""},       {1, 3, false, ""},
};

class Bar : public ::testing::TestWithParam<BarCase> {};

TEST_P(Bar, LongestRoundLengthWithinItsRoom) {
  const BarCase& c = GetParam();
  double units = 0;
  std::string text;
  ASSERT_EQ(srfview::scale_bar_length(c.pixels_per_unit, c.most_pixels, units, text), c.shown);
  if (!c.shown)
    return;
  EXPECT_EQ(text, c.units);
  EXPECT_DOUBLE_EQ(units, std::stod(text));
  // Within the room, and the next longer round length is not.
  double pixels = units * c.pixels_per_unit;
  EXPECT_LE(pixels, c.most_pixels);
  char digit = text[text.find_first_of("125")];
  double next = digit == '1' ? 2 : digit == '2' ? 2.5 : 2;
  EXPECT_GT(pixels * next, c.most_pixels);
}

INSTANTIATE_TEST_SUITE_P(Layout, Bar, ::testing::ValuesIn(kBarCases));

// At every size, the caption's parts that are shown lie in the caption band, one after
// another without overlapping, the bar as long as its length is there; the counts are always
// shown, the legend and the bar where they fit, the bar kept longer than the legend.
TEST(Layout, CaptionPartsFitWithoutOverlapping) {
  for (double pixels_per_unit : {0.0, 0.37, 4.0, 1234.5}) {
    bool legend_seen = false, bar_seen = false;
    for (int size = srfview::kMinPictureSize; size <= srfview::kMaxPictureSize; ++size) {
      srfview::Layout layout = srfview::picture_layout(size, {14977, 14996, pixels_per_unit, true});
      const srfview::Caption& caption = layout.caption;
      std::string where = "size " + std::to_string(size) + ", " + std::to_string(pixels_per_unit) +
                          " pixels a unit";
      ASSERT_TRUE(inside(caption.counts.box, layout.caption_band)) << where;
      int end = caption.counts.box.x + caption.counts.box.width;
      if (caption.scale) {
        const srfview::ScaleBar& bar = *caption.scale;
        ASSERT_GT(pixels_per_unit, 0) << where;
        ASSERT_LT(end, bar.bar.x) << where;
        ASSERT_TRUE(inside(bar.bar, layout.caption_band)) << where;
        ASSERT_LT(bar.bar.x + bar.bar.width, bar.length.box.x) << where;
        ASSERT_TRUE(inside(bar.length.box, layout.caption_band)) << where;
        ASSERT_NEAR(bar.bar.width, std::stod(bar.units) * pixels_per_unit, 0.5) << where;
        end = bar.length.box.x + bar.length.box.width;
        bar_seen = true;
      }
      if (caption.legend) {
        ASSERT_TRUE(caption.scale.has_value() || pixels_per_unit == 0) << where;
        ASSERT_LT(end, caption.legend->swatch.x) << where;
        ASSERT_TRUE(inside(caption.legend->swatch, layout.caption_band)) << where;
        ASSERT_LT(caption.legend->swatch.x + caption.legend->swatch.width,
                  caption.legend->name.box.x)
            << where;
        ASSERT_TRUE(inside(caption.legend->name.box, layout.caption_band)) << where;
        legend_seen = true;
      }
    }
    EXPECT_TRUE(legend_seen);
    EXPECT_EQ(bar_seen, pixels_per_unit > 0);
  }
}

}  // namespace
