// srfview: an 8-bit RGB picture in memory, rows top to bottom.
#pragma once

#include <cstdint>
#include <vector>

namespace srfview {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes

  Image(int w, int h, Rgb fill);
  Rgb at(int x, int y) const;
  void set(int x, int y, Rgb colour);  // ignores points outside the picture
  void fill(const Rect& rect, Rgb colour);
};

}  // namespace srfview
