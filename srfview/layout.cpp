// srfview: where the four views, their names and the caption go in the picture.
#include "srfview/layout.h"

#include <algorithm>
#include <cmath>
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
// The scale bar: at most this share of the picture's width, and at least this many pixels.
constexpr int kPictureWidthPerBar = 5;
constexpr int kShortestBar = 4;
// Lengths of the bar written out in digits; beyond them, as "5E12".
constexpr int kLowestPlainExponent = -4;
constexpr int kHighestPlainExponent = 6;
// Far past any scale a single-precision model gives.
constexpr int kLowestExponent = -80;
constexpr int kHighestExponent = 80;
constexpr int kBarMultiples[] = {5, 2, 1};
// Font advances between the parts of the caption, and between a mark and its text.
constexpr int kCaptionGapAdvances = 2;
constexpr int kMarkGapAdvances = 1;

// The names of the views, longest form first: each says where the view looks from.
const std::vector<std::string_view> kViewNames[kViewCount] = {
    {"FRONT (+Z)", "FRONT +Z", "F +Z", "+Z"},
    {"SIDE (+X)", "SIDE +X", "S +X", "+X"},
    {"TOP (+Y)", "TOP +Y", "T +Y", "+Y"},
    {"PERSPECTIVE", "PERSP", "P"}};

const std::vector<std::string_view> kLegendNames = {"BACK OF A FACE", "BACK"};
constexpr std::string_view kUnitWord = " UNIT", kUnitsWord = " UNITS";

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

// The counts' longest form, "N VERTICES, M FACES".
std::string counts_text(std::size_t vertices, std::size_t faces) {
  return std::to_string(vertices) + (vertices == 1 ? " VERTEX, " : " VERTICES, ") +
         std::to_string(faces) + (faces == 1 ? " FACE" : " FACES");
}

// The counts' forms, longest first.
std::vector<std::string> counts_forms(std::size_t vertices, std::size_t faces) {
  std::string v = std::to_string(vertices), f = std::to_string(faces);
  return {counts_text(vertices, faces), v + " V, " + f + " F", v + "V " + f + "F",
          compact_count(vertices) + "V " + compact_count(faces) + "F"};
}

PlacedText text_of(std::string_view text, const TextStyle& style) {
  PlacedText placed;
  placed.text = text;
  placed.font = style.font;
  placed.scale = style.scale;
  placed.box.width = text_width(*style.font, text, style.scale);
  placed.box.height = style.font->glyph_height * style.scale;
  return placed;
}

// The first of `forms` that is at most `room` pixels wide, else the last.
PlacedText fitting_text(const std::vector<std::string_view>& forms, const TextStyle& style,
                        int room) {
  for (std::string_view form : forms) {
    if (text_width(*style.font, form, style.scale) <= room)
      return text_of(form, style);
  }
  return text_of(forms.back(), style);
}

double power_of_ten(int exponent) {
  double p = 1;
  for (int i = 0; i < std::abs(exponent); ++i)
    p *= kDecimalBase;
  return exponent < 0 ? 1 / p : p;
}

std::string length_text(int multiple, int exponent) {
  std::string digit = std::to_string(multiple);
  if (exponent < kLowestPlainExponent || exponent > kHighestPlainExponent)
    return digit + "E" + std::to_string(exponent);
  if (exponent >= 0)
    return digit + std::string(static_cast<std::size_t>(exponent), '0');
  return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digit;
}

// One way to fill the caption: a form of each part, or none of it.
struct CaptionChoice {
  std::string_view counts;
  const ScaleBar* scale = nullptr;
  bool units_word = false;
  std::optional<std::string_view> legend;
};

// The parts of the caption in their places, or nothing when they do not fit in `room`
// pixels from `left`: the counts at the left, the scale bar and the legend at the right.
std::optional<Caption> place_choice(const CaptionChoice& choice, const TextStyle& style, int left,
                                    int top, int room) {
  Caption caption;
  caption.counts = text_of(choice.counts, style);
  int gap = kCaptionGapAdvances * style.font->advance() * style.scale;
  int mark_gap = kMarkGapAdvances * style.font->advance() * style.scale;
  int height = style.font->glyph_height * style.scale;
  int right = left + room;  // the parts at the right are placed from here leftwards
  if (choice.legend) {
    BackLegend legend;
    legend.name = text_of(*choice.legend, style);
    legend.name.box.x = right - legend.name.box.width;
    legend.swatch = {legend.name.box.x - mark_gap - height, top, height, height};
    right = legend.swatch.x - gap;
    caption.legend = legend;
  }
  if (choice.scale != nullptr) {
    ScaleBar scale = *choice.scale;
    std::string text = scale.units;
    if (choice.units_word)
      text += text == "1" ? kUnitWord : kUnitsWord;
    scale.length = text_of(text, style);
    scale.length.box.x = right - scale.length.box.width;
    scale.bar.x = scale.length.box.x - mark_gap - scale.bar.width;
    scale.bar.y = top;
    scale.bar.height = height;
    right = scale.bar.x - gap;
    caption.scale = scale;
  }
  // `right` is now where the counts must end: a gap before the parts at the right, or the
  // end of the room.
  bool more = choice.legend || choice.scale != nullptr;
  int limit = more ? right : left + room;
  if (left + caption.counts.box.width > limit)
    return std::nullopt;
  caption.counts.box.x = left;
  caption.counts.box.y = top;
  if (caption.legend)
    caption.legend->name.box.y = top;
  if (caption.scale)
    caption.scale->length.box.y = top;
  return caption;
}

Caption place_caption(const CaptionFacts& facts, int size, const TextStyle& style, int left,
                      int top, int room) {
  std::optional<ScaleBar> scale;
  double units = 0;
  std::string text;
  if (scale_bar_length(facts.pixels_per_unit, size / kPictureWidthPerBar, units, text)) {
    scale = ScaleBar{};
    scale->bar.width = static_cast<int>(std::lround(units * facts.pixels_per_unit));
    scale->thickness = style.scale;
    scale->units = text;
  }
  std::vector<std::string> counts = counts_forms(facts.vertices, facts.faces);
  std::vector<std::optional<std::string_view>> legends;
  if (facts.back_legend)
    legends.assign(kLegendNames.begin(), kLegendNames.end());
  // With every part, then without the legend, then the counts alone.
  const bool with_scale[] = {true, true, false};
  const bool with_legend[] = {true, false, false};
  for (std::size_t presence = 0; presence < std::size(with_scale); ++presence) {
    const ScaleBar* bar = with_scale[presence] && scale ? &*scale : nullptr;
    std::vector<std::optional<std::string_view>> legend_forms{std::nullopt};
    if (with_legend[presence] && !legends.empty())
      legend_forms = legends;
    for (const std::string& form : counts) {
      for (bool units_word : {true, false}) {
        if (!units_word && bar == nullptr)
          continue;
        for (const std::optional<std::string_view>& legend : legend_forms) {
          CaptionChoice choice{form, bar, units_word && bar != nullptr, legend};
          if (std::optional<Caption> placed = place_choice(choice, style, left, top, room))
            return *placed;
        }
      }
    }
  }
  Caption last;
  last.counts = text_of(counts.back(), style);
  last.counts.box.x = left;
  last.counts.box.y = top;
  return last;
}

}  // namespace

bool scale_bar_length(double pixels_per_unit, int most_pixels, double& units, std::string& text) {
  if (!(pixels_per_unit > 0) || !std::isfinite(pixels_per_unit) || most_pixels < kShortestBar)
    return false;
  // The power of ten at most `most_pixels` long whose tenfold is longer.
  int exponent = 0;
  while (power_of_ten(exponent) * pixels_per_unit > most_pixels && exponent > kLowestExponent)
    --exponent;
  while (power_of_ten(exponent + 1) * pixels_per_unit <= most_pixels && exponent < kHighestExponent)
    ++exponent;
  for (int multiple : kBarMultiples) {
    double length = multiple * power_of_ten(exponent);
    if (length * pixels_per_unit <= most_pixels &&
        std::lround(length * pixels_per_unit) >= kShortestBar) {
      units = length;
      text = length_text(multiple, exponent);
      return true;
    }
  }
  return false;
}

Layout picture_layout(int size, const CaptionFacts& facts) {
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
    PlacedText& label = layout.labels[v];
    label = fitting_text(kViewNames[v], style, c.width - pad - kRightMargin);
    label.box.x = c.x + pad;
    label.box.y = c.y + pad;
    layout.drawable[v] = {c.x, c.y + band, c.width, c.height - band};
  }
  layout.caption_band = {0, grid_height, size, band};
  layout.caption = place_caption(facts, size, style, pad, grid_height + pad, size - 2 * pad);
  return layout;
}

}  // namespace srfview
