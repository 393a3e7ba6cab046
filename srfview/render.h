// srfview: drawing a Model as four views in a 2 x 2 grid with labels and a caption.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "srfview/image.h"
#include "srfview/model.h"

namespace srfview {

constexpr int kMinPictureSize = 64;
constexpr int kMaxPictureSize = 4096;
constexpr int kDefaultPictureSize = 1024;

constexpr int kViewCount = 4;
// The cells of the grid, left to right and top to bottom.
constexpr int kFrontView = 0;        // seen from +z: x to the right, y up
constexpr int kRightView = 1;        // seen from +x: -z to the right, y up
constexpr int kTopView = 2;          // seen from +y: x to the right, -z up
constexpr int kPerspectiveView = 3;  // from the +x +y +z side, in perspective

constexpr Rgb kBackground{36, 40, 48};
constexpr Rgb kInk{214, 218, 226};  // labels and caption
constexpr Rgb kRules{70, 76, 88};   // lines between the cells

struct Layout {
  int font_scale = 1;
  std::array<Rect, kViewCount> cells;
  std::array<Rect, kViewCount> labels;    // where each view's name is drawn
  std::array<Rect, kViewCount> drawable;  // the part of each cell the model is fitted into
  Rect caption;                           // the strip below the grid
};

Layout picture_layout(int size);

// The 8-bit colour of a 15-bit code (green x 1024 + red x 32 + blue).
Rgb colour_of_code(std::uint16_t code);

// "N VERTICES, M FACES".
std::string caption_text(const Model& model);

// The whole picture, `size` x `size` pixels (kMinPictureSize..kMaxPictureSize).
Image render_picture(const Model& model, int size);

}  // namespace srfview
