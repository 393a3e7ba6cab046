// surf: the face-file pass of stage 2. Reads "face.$$$" from its start, writes a face block
// for every face of the current material, carries every other line through "facd.$$$" back
// into "face.$$$", and reports what the material had. The routed passes (stored_faces.cpp)
// give the same results; the tests and a fuzz target check the two against each other.
//
// A face line is read by the rules of core/face_line.h. A line of any length is held whole
// (beyond 64 KiB in a scratch file); every index of its list is written, however many;
// a line whose index list never closes ends at its line feed and names no material; a line
// without an index list goes on unchanged. "vern.$$$" is read on, one line at every closer,
// through the pass.
#include <string>
#include <string_view>

#include "core/face_line.h"
#include "core/long_text.h"
#include "surf/face_blocks.h"
#include "surf/stage2_state.h"
#include "text/numbers.h"
#include "text/primitives.h"

namespace surf {
namespace {

// Read modes.
constexpr int kModeLine = 0;        // a whole line: a group header (after its closer)
constexpr int kModeCharacter = 1;   // one character of a face line or a closer
constexpr int kModeRestOfLine = 2;  // what follows the index list, to the line feed

constexpr int kLimitVertexCounts = 30;  // lines of "vern.$$$"
constexpr int kLimitCopyBack = 256;     // "facd.$$$" back into "face.$$$"
constexpr int kLimitLinePiece = 256;    // a group header or the rest of a face line, in pieces
static_assert(text::is_chunk_limit(kLimitVertexCounts) && text::is_chunk_limit(kLimitCopyBack) &&
              text::is_chunk_limit(kLimitLinePiece));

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
  Stage2State* s = nullptr;
  platform::TextFile* face = nullptr;
  platform::TextFile* facd = nullptr;
  platform::TextFile* vern = nullptr;
  int mode = kModeLine;
  core::LongText record;  // the line (or closer and header) read since the record began
  core::FaceLineReader reader;
  core::LongText index_text;  // " i j k": the indices read, offset already added
  std::int32_t objects_passed = 0;
  std::int32_t offset = 0;  // vertices of the objects before the current one
  std::int32_t face_count = 0;
  TagMatch tag;
  bool catch_all = false;

  // What the face-line reader tells of the line.
  void index(std::int32_t value) {
    index_text.append(' ');
    index_text.append(std::to_string(text::saturating_add(value, offset)));
  }
  void boundary();
  void list_closed() { mode = kModeRestOfLine; }
};

// The tag and the catch-all test use the zero-based material number.
bool set_up(Stage2State& s, FacePass& p) {
  p.s = &s;
  std::int32_t lowered = s.material_number - 1;
  p.tag.tag = "M(";
  p.tag.tag += std::to_string(lowered);
  p.tag.tag += ')';
  p.catch_all = s.handover.material_count == lowered;
  p.facd = write_anew_or_fail(s, core::WorkFile::kFacd);
  if (p.facd == nullptr)
    return false;
  p.face = read_back_or_fail(s, core::WorkFile::kFace);
  return p.face != nullptr;
}

// After the m-th closer the offset is the vertex count of the first m objects: the sum of
// the first m lines of "vern.$$$", which is read on through the pass and gives one more
// line at every closer.
void FacePass::boundary() {
  objects_passed = text::saturating_add(objects_passed, 1);
  if (vern == nullptr) {
    vern = read_back_or_fail(*s, core::WorkFile::kVern);
    if (vern == nullptr)
      return;
  }
  text::ChunkBuffer line;
  if (text::read_chunk(line, kLimitVertexCounts, vern))
    offset = text::saturating_add(offset, text::second_field_number(line.view()));
}

bool no_record(const FacePass& p) {
  return p.reader.field() == core::kFieldNoRecord;
}

void write_face(Stage2State& s, FacePass& p) {
  FaceBlockText block = face_block_text(s);
  platform::write_stored_text(s.surf_file, block.head);
  if (!p.index_text.write_to(s.surf_file))
    fail_create(s);
  platform::write_stored_text(s.surf_file, block.tail);
  count_face(s);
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
  p.reader.begin(core::kFieldNoRecord);
  p.mode = kModeCharacter;
  p.index_text.clear();
}

// A line feed read character by character: after a closer the next line is a group
// header; a line that never opened its index list is no face and goes on unchanged; a
// line whose index list never closed ends there, naming no material.
void end_character_line(Stage2State& s, FacePass& p) {
  switch (p.reader.end_line(p)) {
    case core::LineEnd::kCloser:
      p.mode = kModeLine;
      return;
    case core::LineEnd::kNoIndexList:
      carry_over(s, p);
      p.reader.begin(core::kFieldNoRecord);
      return;
    case core::LineEnd::kUnclosedFace:
      end_face(s, p, false);
      return;
  }
}

void begin_record(FacePass& p) {
  if (!no_record(p))
    return;
  p.record.clear();
  p.reader.begin(core::kFieldRecordBegun);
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
      p.reader.take(static_cast<char>(c), p);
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
  p.reader.go_on_after_closer();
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

}  // namespace

void emit_faces_from_face_file(Stage2State& s) {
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
