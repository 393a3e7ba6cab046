// srfview: where the four views, their names and the caption go in the picture.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "srfview/font.h"
#include "srfview/image.h"

namespace srfview {

constexpr int kMinPictureSize = 64;
constexpr int kMaxPictureSize = 4096;
constexpr int kDefaultPictureSize = 1024;

constexpr std::size_t kViewCount = 4;
// The cells of the grid, left to right and top to bottom.
constexpr std::size_t kFrontView = 0;        // seen from +z: x to the right, y up
constexpr std::size_t kSideView = 1;         // seen from +x: -z to the right, y up
constexpr std::size_t kTopView = 2;          // seen from +y: x to the right, -z up
constexpr std::size_t kPerspectiveView = 3;  // from the +x +y +z side, in perspective

constexpr Rgb kBackground{36, 40, 48};
constexpr Rgb kInk{214, 218, 226};  // labels, caption and scale bar
constexpr Rgb kRules{70, 76, 88};   // lines between the cells

// A line of text in its place: its top-left corner and size in pixels.
struct PlacedText {
  std::string text;
  const Font* font = &kStandardFont;
  int scale = 1;
  Rect box;
};

// A length of the flat views: a bar as long as `units` model units are there, its ends
// marked, and that length written after it.
struct ScaleBar {
  Rect bar;
  int thickness = 1;  // of its line and end marks, in pixels
  std::string units;  // the length in model units, as written
  PlacedText length;
};

// The key to how the back of a face is drawn: a square drawn that way, and its name.
struct BackLegend {
  Rect swatch;
  PlacedText name;
};

struct Caption {
  PlacedText counts;  // the vertex and face counts
  std::optional<ScaleBar> scale;
  std::optional<BackLegend> legend;
};

// What the caption tells.
struct CaptionFacts {
  std::size_t vertices = 0, faces = 0;
  double pixels_per_unit = 0;  // the flat views' scale; 0 when they have none
  bool back_legend = false;    // the back of a face is drawn in a way of its own
};

struct Layout {
  int rule_width = 1;
  std::array<Rect, kViewCount> cells;
  std::array<Rect, kViewCount> drawable;  // the part of each cell the model is fitted into
  std::array<PlacedText, kViewCount> labels;
  Rect caption_band;  // the strip below the grid
  Caption caption;
};

// The layout of a `size` x `size` picture (kMinPictureSize..kMaxPictureSize), its caption
// placed for `facts`. Each name takes the longest of its forms that fits; the caption takes
// the counts, the scale bar and the legend in the longest forms that fit, leaving out the
// legend, then the scale bar, where even their shortest forms do not.
Layout picture_layout(int size, const CaptionFacts& facts);

// The length of the scale bar for a scale of `pixels_per_unit`: 1, 2 or 5 times a power of
// ten model units, the longest such that is at most `most_pixels` long. Its text is that
// length as written ("0.05", "200", "1E12"); false when there is no scale.
bool scale_bar_length(double pixels_per_unit, int most_pixels, double& units, std::string& text);

}  // namespace srfview
