// surf: face blocks, translucency pairs and the report of a face pass.
#include "surf/face_blocks.h"

#include "surf/messages.h"
#include "text/numbers.h"
#include "text/primitives.h"

namespace surf {
namespace {

constexpr const char* kLineEnd = "\r\n";
// Decimal digits of any 32-bit value, with its sign.
constexpr std::size_t kDecimalCapacity = 11;

constexpr double kShareScale = 10000.0;
constexpr double kShareUnit = 0.01;

}  // namespace

FaceBlockText face_block_text(const Stage2State& s) {
  FaceBlockText text;
  text.head.append("F").append(kLineEnd).append("C ").append(s.colour_code_text).append(kLineEnd);
  if (s.bright)
    text.head.append("B").append(kLineEnd);
  text.head.append("V");
  text.tail.append(kLineEnd).append("E").append(kLineEnd);
  return text;
}

void count_face(Stage2State& s) {
  if (s.translucency_state == kTranslucencyTranslucent) {
    platform::TextFile* sc = s.translucency_file;
    if (s.pair_counter == 0)
      platform::write_text(sc, "\nZA");
    // " %d %d": the face's number and the translucency value.
    char pair[2 * kDecimalCapacity + 2];
    std::size_t length = text::put_blank_and_decimal(pair, s.faces_written);
    length += text::put_blank_and_decimal(pair + length, s.translucency_value);
    platform::write_stored_text(sc, std::string_view(pair, length));
    s.pair_counter = text::saturating_add(s.pair_counter, 1);
    if (s.pair_counter == kPairsPerLine)
      s.pair_counter = 0;
  }
  s.faces_written = text::saturating_add(s.faces_written, 1);
}

void end_face_pass(Stage2State& s, std::int32_t face_count) {
  int n = static_cast<int>(s.material_number);
  int t = static_cast<int>(face_count);
  const core::ConsoleSink& console = s.conversion->console;
  if (s.material_number > s.handover.material_count) {
    if (t == 1)
      console.print(kCatchAllFace);
    else
      console.print(kCatchAllFaces, t);
  } else if (t == 0) {
    console.print(kMaterialNoFace, n);
  } else if (t == 1) {
    console.print(kMaterialFace, n);
  } else {
    console.print(kMaterialFaces, n, t);
  }
  double q = static_cast<double>(s.faces_written) /
             static_cast<double>(s.handover.total_face_count) * kShareScale;
  double share = text::round_biased(q) * kShareUnit;
  console.print(kFaceShare, static_cast<int>(s.faces_written),
                static_cast<int>(s.handover.total_face_count), share);
  s.bright = false;
  if (s.translucency_state == kTranslucencyTranslucent)
    s.translucency_state = kTranslucencyOpaque;
}

}  // namespace surf
