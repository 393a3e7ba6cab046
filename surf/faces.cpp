// surf: the face pass of stage 2, pass by pass. Reads "face.$$$" from its start, writes a
// face block for every face of the current material, carries every other line through
// "facd.$$$" back into "face.$$$", and reports what the material had. The routed passes
// (face_routing.cpp) give the same results in one read and are checked against this one.
//
// Where this pass reads a face line otherwise than its character counts would: a line of
// any length is held whole (beyond 64 KiB in a scratch file), with every index of its
// list, however many, and each of them is written, not only as many as the line's first
// character gives; a blank right after "(" or a second blank between two indices ends no
// index; a line whose index list never closes ends at its line feed and names no material;
// a line without an index list goes on unchanged; "vern.$$$" is read on line by line
// through the pass instead of from its start at every closer.
#include <string>
#include <string_view>

#include "surf/long_text.h"
#include "surf/messages.h"
#include "surf/stage2_state.h"
#include "text/numbers.h"
#include "text/primitives.h"

namespace surf {
namespace {

// Read modes.
constexpr int kModeLine = 0;        // a whole line: a group header (after its closer)
constexpr int kModeCharacter = 1;   // one character of a face line or a closer
constexpr int kModeRestOfLine = 2;  // what follows the index list, to the line feed

// Field counter of the face record.
constexpr std::int32_t kFieldNoRecord = 0;
constexpr std::int32_t kFieldRecordBegun = 1;  // vertex count not seen yet
constexpr std::int32_t kFieldCountSeen = 2;
constexpr std::int32_t kFieldIndexList = 3;  // inside V(...); each further '(' adds 1

constexpr int kLimitVertexCounts = 30;  // lines of "vern.$$$"
constexpr int kLimitCopyBack = 256;     // "facd.$$$" back into "face.$$$"
constexpr int kLimitLinePiece = 256;    // a group header or the rest of a face line, in pieces
static_assert(text::is_chunk_limit(kLimitVertexCounts) && text::is_chunk_limit(kLimitCopyBack) &&
              text::is_chunk_limit(kLimitLinePiece));
constexpr const char* kFaceTail = "\nE\n";
constexpr double kShareScale = 10000.0;
constexpr double kShareUnit = 0.01;

// Whether a text given piece by piece holds the material tag. The tag's first character,
// "M", stands nowhere else in it, so a failed match starts again at that character.
struct TagMatch {
  std::string tag;  // "M(n)" with the zero-based material number
  std::size_t matched = 0;
  bool found = false;

  void reset() {
    matched = 0;
    found = false;
  }
  void take(std::string_view piece) {
    for (char c : piece) {
      if (found)
        return;
      if (c != tag[matched])
        matched = 0;
      if (c == tag[matched] && ++matched == tag.size())
        found = true;
    }
  }
};

// The work files of a pass are the conversion's: "face.$$$" read from its start, "facd.$$$"
// written anew, "vern.$$$" read from its start at the first closer.
struct FacePass {
  platform::TextFile* face = nullptr;
  platform::TextFile* facd = nullptr;
  platform::TextFile* vern = nullptr;
  int mode = kModeLine;
  LongText record;  // the line (or closer and header) read since the record began
  bool record_is_closer = false;
  std::int32_t field = kFieldNoRecord;
  LongText index_text;      // " i j k": the indices read, offset already added
  text::AtoiReader digits;  // the index being read
  bool have_digits = false;
  std::int32_t objects_passed = 0;
  std::int32_t offset = 0;  // vertices of the objects before the current one
  std::int32_t face_count = 0;
  TagMatch tag;
  bool catch_all = false;
};

// The tag and the catch-all test use the zero-based material number.
bool set_up(Stage2State& s, FacePass& p) {
  std::int32_t lowered = s.material_number - 1;
  p.tag.tag = "M(";
  p.tag.tag += std::to_string(lowered);
  p.tag.tag += ')';
  p.catch_all = s.conversion->material_count == lowered;
  p.facd = write_anew_or_fail(s, core::WorkFile::kFacd);
  if (p.facd == nullptr)
    return false;
  p.face = read_back_or_fail(s, core::WorkFile::kFace);
  return p.face != nullptr;
}

// After the m-th closer the offset is the vertex count of the first m objects: the sum of
// the first m lines of "vern.$$$", which is read on through the pass and gives one more
// line at every closer.
void object_boundary(Stage2State& s, FacePass& p) {
  p.record_is_closer = true;
  p.objects_passed = text::saturating_add(p.objects_passed, 1);
  if (p.vern == nullptr) {
    p.vern = read_back_or_fail(s, core::WorkFile::kVern);
    if (p.vern == nullptr)
      return;
  }
  text::ChunkBuffer line;
  if (text::read_chunk(line, kLimitVertexCounts, p.vern))
    p.offset = text::saturating_add(p.offset, text::second_field_number(line.view()));
}

void end_index(FacePass& p) {
  if (!p.have_digits)
    return;  // a blank right after '(' or a run of blanks ends no index
  p.index_text.append(' ');
  p.index_text.append(std::to_string(text::saturating_add(p.digits.value(), p.offset)));
  p.digits = text::AtoiReader{};
  p.have_digits = false;
}

void recognise(Stage2State& s, FacePass& p, char c) {
  if (p.field == kFieldIndexList && (c == ')' || c == ' ')) {
    end_index(p);
    if (c == ')')
      p.mode = kModeRestOfLine;
    return;
  }
  if (c == ' ')
    return;
  if (c == '(') {
    p.field = text::saturating_add(p.field, 1);
    return;
  }
  if (c == '}') {
    object_boundary(s, p);
    return;
  }
  if (p.field == kFieldRecordBegun)
    p.field = kFieldCountSeen;  // the vertex count
  if (p.field == kFieldIndexList) {
    p.digits.take(c);
    p.have_digits = true;
  }
}

void write_face(Stage2State& s, FacePass& p) {
  begin_face_block(s);
  if (!p.index_text.write_to(s.surf_file))
    fail_create(s);
  end_face_block(s);
  p.face_count = text::saturating_add(p.face_count, 1);
}

void carry_over(Stage2State& s, FacePass& p) {
  if (!p.record.write_to(p.facd))
    fail_create(s);
}

// The face is written when the text after its index list holds the material tag, or in
// the catch-all pass; otherwise the whole line goes on to the next pass.
void end_face(Stage2State& s, FacePass& p, bool tag_found) {
  if (p.catch_all || tag_found)
    write_face(s, p);
  else
    carry_over(s, p);
  p.field = kFieldNoRecord;
  p.mode = kModeCharacter;
  p.index_text.clear();
  p.digits = text::AtoiReader{};
  p.have_digits = false;
}

// A line feed read character by character: after a closer the next line is a group
// header; a line that never opened its index list is no face and goes on unchanged; a
// line whose index list never closed ends there, naming no material.
void end_character_line(Stage2State& s, FacePass& p) {
  if (p.record_is_closer) {
    p.mode = kModeLine;
    return;
  }
  if (p.field < kFieldIndexList) {
    carry_over(s, p);
    p.field = kFieldNoRecord;
    return;
  }
  end_index(p);
  end_face(s, p, false);
}

void begin_record(FacePass& p) {
  if (p.field != kFieldNoRecord)
    return;
  p.record.clear();
  p.record_is_closer = false;
  p.field = kFieldRecordBegun;
}

// Line mode and rest-of-line mode: the rest of the line, read in pieces onto the record
// (the rest of line also looked through for the tag). False at the end of the file
// before its first character.
bool take_rest_of_line(FacePass& p) {
  bool any = false;
  text::ChunkBuffer piece;
  while (text::read_chunk(piece, kLimitLinePiece, p.face)) {
    any = true;
    p.record.append(piece.view());
    if (p.mode == kModeRestOfLine)
      p.tag.take(piece.view());
    if (piece.text[piece.length - 1] == '\n')
      break;
  }
  return any;
}

// One read of the pass; false at the end of "face.$$$".
bool take_next(Stage2State& s, FacePass& p) {
  if (p.mode == kModeCharacter) {
    int c = platform::read_text_char(p.face);
    if (c == platform::kEndOfText)
      return false;
    begin_record(p);
    p.record.append(static_cast<char>(c));
    if (c == '\n')
      end_character_line(s, p);
    else
      recognise(s, p, static_cast<char>(c));
    return true;
  }
  begin_record(p);
  p.tag.reset();
  if (!take_rest_of_line(p))
    return false;
  if (p.mode == kModeRestOfLine) {
    end_face(s, p, p.tag.found);
    return true;
  }
  carry_over(s, p);
  p.record.clear();
  p.record_is_closer = false;
  p.mode = kModeCharacter;
  return true;
}

// "face.$$$" becomes what this pass carried over. What the record still holds, the closer
// of the last group, is dropped.
void copy_back(Stage2State& s) {
  if (!finish_writing_or_fail(s, core::WorkFile::kFacd))
    return;
  platform::TextFile* in = read_back_or_fail(s, core::WorkFile::kFacd);
  if (in == nullptr)
    return;
  platform::TextFile* out = write_anew_or_fail(s, core::WorkFile::kFace);
  if (out == nullptr)
    return;
  text::ChunkBuffer chunk;
  while (text::read_chunk(chunk, kLimitCopyBack, in))
    platform::write_text(out, chunk.view());
  static_cast<void>(finish_writing_or_fail(s, core::WorkFile::kFace));
}

void append_face_head(const Stage2State& s, std::string& out) {
  out += "F\nC ";
  out += s.colour_code_text;
  out += '\n';
  if (s.bright)
    out += "B\n";
  out += 'V';
}

void count_face(Stage2State& s) {
  if (s.translucency_state == kTranslucencyTranslucent) {
    platform::TextFile* sc = s.translucency_file;
    if (s.pair_counter == 0)
      platform::write_text(sc, "\nZA");
    std::string pair = " ";
    pair += std::to_string(s.faces_written);
    pair += ' ';
    pair += std::to_string(s.translucency_value);
    platform::write_text(sc, pair);
    s.pair_counter = text::saturating_add(s.pair_counter, 1);
    if (s.pair_counter == kPairsPerLine)
      s.pair_counter = 0;
  }
  s.faces_written = text::saturating_add(s.faces_written, 1);
}

}  // namespace

void begin_face_block(Stage2State& s) {
  std::string head;
  append_face_head(s, head);
  platform::write_text(s.surf_file, head);
}

void end_face_block(Stage2State& s) {
  platform::write_text(s.surf_file, kFaceTail);
  count_face(s);
}

void append_face_block(Stage2State& s, std::string& out, std::string_view index_text) {
  append_face_head(s, out);
  out += index_text;
  out += kFaceTail;
  count_face(s);
}

void end_face_pass(Stage2State& s, std::int32_t face_count) {
  int n = static_cast<int>(s.material_number);
  int t = static_cast<int>(face_count);
  if (s.material_number > s.conversion->material_count) {
    if (t == 1)
      s.conversion->console.print(kCatchAllFace);
    else
      s.conversion->console.print(kCatchAllFaces, t);
  } else if (t == 0) {
    s.conversion->console.print(kMaterialNoFace, n);
  } else if (t == 1) {
    s.conversion->console.print(kMaterialFace, n);
  } else {
    s.conversion->console.print(kMaterialFaces, n, t);
  }
  double q = static_cast<double>(s.faces_written) /
             static_cast<double>(s.conversion->total_face_count) * kShareScale;
  double share = text::round_biased(q) * kShareUnit;
  s.conversion->console.print(kFaceShare, static_cast<int>(s.faces_written),
                              static_cast<int>(s.conversion->total_face_count), share);
  s.bright = false;
  if (s.translucency_state == kTranslucencyTranslucent)
    s.translucency_state = kTranslucencyOpaque;
}

void emit_faces_pass_by_pass(Stage2State& s) {
  FacePass p;
  if (!set_up(s, p))
    return;
  for (;;) {
    if (!take_next(s, p)) {
      copy_back(s);
      break;
    }
    if (failed(s))
      return;
  }
  if (failed(s))
    return;
  end_face_pass(s, p.face_count);
}

}  // namespace surf
