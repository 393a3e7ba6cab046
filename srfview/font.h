// srfview: a small built-in bitmap font for labels and the caption.
#pragma once

#include <string_view>

#include "srfview/image.h"

namespace srfview {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = 6;  // glyph width and one column of spacing

// Width in pixels of `text` drawn at `scale` (each font pixel a scale x scale square).
int text_width(std::string_view text, int scale);

// Draws `text` with its top-left corner at (x, y). Lower-case letters are drawn as capitals,
// characters the font lacks as "?"; pixels outside the picture are left out.
void draw_text(Image& image, int x, int y, std::string_view text, int scale, Rgb colour);

}  // namespace srfview
