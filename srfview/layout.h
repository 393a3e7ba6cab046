// srfview: where the four views, their names and the caption go in the picture.
#pragma once

#include <array>
#include <cstddef>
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
constexpr std::size_t kRightView = 1;        // seen from +x: -z to the right, y up
constexpr std::size_t kTopView = 2;          // seen from +y: x to the right, -z up
constexpr std::size_t kPerspectiveView = 3;  // from the +x +y +z side, in perspective

constexpr Rgb kBackground{36, 40, 48};
constexpr Rgb kInk{214, 218, 226};  // labels and caption
constexpr Rgb kRules{70, 76, 88};   // lines between the cells

// A line of text in its place: its top-left corner and size in pixels.
struct PlacedText {
  std::string text;
  const Font* font = &kStandardFont;
  int scale = 1;
  Rect box;
};

struct Layout {
  int rule_width = 1;
  std::array<Rect, kViewCount> cells;
  std::array<Rect, kViewCount> drawable;  // the part of each cell the model is fitted into
  std::array<PlacedText, kViewCount> labels;
  Rect caption_band;  // the strip below the grid
  PlacedText caption;
};

// The layout of a `size` x `size` picture (kMinPictureSize..kMaxPictureSize) of a model with
// these counts. Each name and the caption take the longest of their forms that fits.
Layout picture_layout(int size, std::size_t vertices, std::size_t faces);

}  // namespace srfview
