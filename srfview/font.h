// srfview: two small built-in bitmap fonts for labels and the caption.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "srfview/image.h"

namespace srfview {

constexpr int kMaxGlyphHeight = 7;

// One glyph: its rows from the top, bit (width - 1) the leftmost column.
struct Glyph {
  char character;
  std::array<std::uint8_t, kMaxGlyphHeight> rows;
};

struct Font {
  int glyph_width;
  int glyph_height;
  std::span<const Glyph> glyphs;                   // holds "?", drawn for characters the font lacks
  int advance() const { return glyph_width + 1; }  // one column of spacing
};

extern const Font kStandardFont;  // 5 x 7
extern const Font kSmallFont;     // 3 x 5, for the smallest pictures

// Width in pixels of `text` drawn at `scale` (each font pixel a scale x scale square).
int text_width(const Font& font, std::string_view text, int scale);

// Draws `text` with its top-left corner at (x, y). Lower-case letters are drawn as capitals,
// characters the font lacks as "?"; pixels outside the picture are left out.
void draw_text(Image& image, const Font& font, int x, int y, std::string_view text, int scale,
               Rgb colour);

}  // namespace srfview
