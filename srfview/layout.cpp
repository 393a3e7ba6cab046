// srfview: where the four views, their names and the caption go in the picture.
#include "srfview/layout.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

namespace srfview {

namespace {

constexpr int kFontPixelsPerScale = 512;  // picture size per step of the standard font's scale
constexpr int kSmallFontBelow = 160;      // pictures smaller than this use the small font
constexpr int kStandardPadding = 3;       // font pixels around a name or the caption
constexpr int kSmallPadding = 2;
constexpr int kRightMargin = 1;  // pixels kept free between a name and the cell's end
constexpr std::size_t kThousand = 1000;
constexpr std::size_t kDecimalBase = 10;
constexpr char kThousandPowers[] = {'K', 'M', 'G', 'T', 'P', 'E'};

// The names of the views, longest form first.
const std::vector<std::string_view> kViewNames[kViewCount] = {
    {"FRONT", "F"}, {"RIGHT", "R"}, {"TOP", "T"}, {"PERSPECTIVE", "PERSP", "P"}};

// The text style of a picture size: the font, its scale and the padding around text.
struct TextStyle {
  const Font* font;
  int scale;
  int padding;
};

TextStyle text_style(int size) {
  if (size < kSmallFontBelow)
    return {&kSmallFont, 1, kSmallPadding};
  int scale = std::max(1, size / kFontPixelsPerScale);
  return {&kStandardFont, scale, kStandardPadding * scale};
}

// A count in at most four characters: 999, 1.5K, 15K, 150K, 1.5M...
std::string compact_count(std::size_t n) {
  if (n < kThousand)
    return std::to_string(n);
  std::size_t unit = kThousand, power = 0;
  // The largest unit in which the count rounds to less than a thousand.
  while (power + 1 < std::size(kThousandPowers) && n >= unit * kThousand - unit / 2) {
    unit *= kThousand;
    ++power;
  }
  std::size_t tenths = n / unit * kDecimalBase + (n % unit * kDecimalBase + unit / 2) / unit;
  std::string digits;
  if (tenths < kDecimalBase * kDecimalBase)
    digits = std::to_string(tenths / kDecimalBase) + "." + std::to_string(tenths % kDecimalBase);
  else
    digits = std::to_string(n / unit + (n % unit * 2 >= unit ? 1 : 0));
  return digits + kThousandPowers[power];
}

// The caption's longest form, "N VERTICES, M FACES".
std::string caption_text(std::size_t vertices, std::size_t faces) {
  return std::to_string(vertices) + (vertices == 1 ? " VERTEX, " : " VERTICES, ") +
         std::to_string(faces) + (faces == 1 ? " FACE" : " FACES");
}

// The caption's forms, longest first.
std::vector<std::string> caption_forms(std::size_t vertices, std::size_t faces) {
  std::string v = std::to_string(vertices), f = std::to_string(faces);
  return {caption_text(vertices, faces), v + " V, " + f + " F", v + "V " + f + "F",
          compact_count(vertices) + "V " + compact_count(faces) + "F"};
}

// The first of `forms` that is at most `room` pixels wide, else the last.
PlacedText fitting_text(const std::vector<std::string>& forms, const TextStyle& style, int room) {
  PlacedText placed;
  placed.font = style.font;
  placed.scale = style.scale;
  for (const std::string& form : forms) {
    placed.text = form;
    if (text_width(*style.font, form, style.scale) <= room)
      break;
  }
  placed.box.width = text_width(*style.font, placed.text, style.scale);
  placed.box.height = style.font->glyph_height * style.scale;
  return placed;
}

}  // namespace

Layout picture_layout(int size, std::size_t vertices, std::size_t faces) {
  Layout layout;
  TextStyle style = text_style(size);
  layout.rule_width = style.scale;
  int pad = style.padding;
  int band = 2 * pad + style.font->glyph_height * style.scale;
  int grid_height = size - band;
  int left = size / 2, top = grid_height / 2;
  layout.cells = {Rect{0, 0, left, top}, Rect{left, 0, size - left, top},
                  Rect{0, top, left, grid_height - top},
                  Rect{left, top, size - left, grid_height - top}};
  for (std::size_t v = 0; v < kViewCount; ++v) {
    const Rect& c = layout.cells[v];
    std::vector<std::string> names(kViewNames[v].begin(), kViewNames[v].end());
    PlacedText& label = layout.labels[v];
    label = fitting_text(names, style, c.width - pad - kRightMargin);
    label.box.x = c.x + pad;
    label.box.y = c.y + pad;
    layout.drawable[v] = {c.x, c.y + band, c.width, c.height - band};
  }
  layout.caption_band = {0, grid_height, size, band};
  layout.caption = fitting_text(caption_forms(vertices, faces), style, size - 2 * pad);
  layout.caption.box.x = pad;
  layout.caption.box.y = grid_height + pad;
  return layout;
}

}  // namespace srfview
