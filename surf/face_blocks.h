// surf: the face block of the SURF file ("F", "C" and the colour code, "B" when bright,
// "V" and the index text, "E"), what writing one does beside it (the translucency pair,
// the count of faces written), and the report of a face pass. Both ways of running the
// face passes write through these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "surf/stage2_state.h"

namespace surf {

// What stands before and after the index text of every face block of the current material,
// in the SURF file's stored form (CR LF line ends).
struct FaceBlockText {
  std::string head;  // "F", the colour line, "B" when bright, then "V"
  std::string tail;  // the line end after the index text, "E"
};
FaceBlockText face_block_text(const Stage2State& s);

// After a face block: its translucency pair while the material is translucent, and the
// face counted as written.
void count_face(Stage2State& s);

// The report lines of a face pass that wrote `face_count` faces; clears the bright flag
// and ends the current material's translucency.
void end_face_pass(Stage2State& s, std::int32_t face_count);

}  // namespace surf
