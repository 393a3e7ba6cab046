// srfview: an 8-bit RGB picture in memory, rows top to bottom.
#include "srfview/image.h"

#include <algorithm>
#include <cstddef>

namespace srfview {

Image::Image(int w, int h, Rgb fill_colour)
    : width(w), height(h), rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3) {
  fill({0, 0, w, h}, fill_colour);
}

Rgb Image::at(int x, int y) const {
  std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)) *
                  3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

void Image::set(int x, int y, Rgb colour) {
  if (x < 0 || y < 0 || x >= width || y >= height)
    return;
  std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)) *
                  3;
  rgb[i] = colour.r;
  rgb[i + 1] = colour.g;
  rgb[i + 2] = colour.b;
}

void Image::fill(const Rect& rect, Rgb colour) {
  int x0 = std::max(rect.x, 0), x1 = std::min(rect.x + rect.width, width);
  int y0 = std::max(rect.y, 0), y1 = std::min(rect.y + rect.height, height);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x)
      set(x, y, colour);
  }
}

}  // namespace srfview
