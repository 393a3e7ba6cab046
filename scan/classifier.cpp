// scan: the classifier of stage 1. Each line of the tab-free copy is classified by its
// first characters, with the tests and moves of the scanner's states: the material chunk's
// lines go into "mat.$$$", vertex lines and face lines to their outputs, every other line
// is passed over.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/messages.h"
#include "scan/messages.h"
#include "scan/stage1_state.h"
#include "text/numbers.h"

namespace scan {
namespace {

using core::Failure;
using core::kErrorNone;
using core::WorkFile;

// Keywords and the texts they are compared with.
constexpr std::string_view kEndMarker = "Eof\n";
constexpr std::string_view kEndMarkerAtEndOfInput = "Eof";
constexpr std::string_view kMaterialPiece = "Materi";
constexpr std::string_view kMaterialHeaderLine = "Material ";
constexpr std::string_view kDocumentHeaderPiece = "Metase";
constexpr std::string_view kObjectPiece = "Object";
constexpr std::string_view kObjectLine = "Object ";
constexpr std::string_view kVertexHeaderLine = "vertex ";
constexpr std::string_view kFaceHeaderLine = "face ";
constexpr std::string_view kChunkCloser = "}\n";
constexpr std::string_view kEmptyLine = "\n";

// The scanner's moves: each sets the state, the read mode and what goes with them. The
// tests below say when a move is made.
enum class Move {
  kEndMarkerSeen,           // "Eof": idle, read mode unchanged
  kDocumentHeaderSeen,      // "Metase": idle, read mode unchanged
  kMaterialHeader,          // "Materi": the rest of the header line is the next chunk
  kMaterialLines,           // the count read: whole lines into "mat.$$$"
  kMaterialsCopied,         // end of the material copy: idle, classify
  kObjectAfterVertexChunk,  // an object line after a vertex chunk: classify again
  kVertexHeader,            // "vertex": the rest of the header line is the next chunk
  kVertexChunk,             // the count read: whole lines into "ver.$$$"
  kVertexChunkClosed,       // "}": idle, whole lines until a face chunk opens
  kFaceChunk,               // "face ": whole lines into "face.$$$"
  kFaceChunkClosed,         // "}": idle, classify
};

void enter(Scanner& s, Move move) {
  switch (move) {
    case Move::kEndMarkerSeen:
    case Move::kDocumentHeaderSeen:
      s.state = ScannerState::kIdle;
      break;
    case Move::kMaterialHeader:
      s.state = ScannerState::kMaterialHeader;
      s.reads.set_mode(ReadMode::kMaterialHeaderRest);
      break;
    case Move::kMaterialLines:
      s.state = ScannerState::kMaterialLines;
      s.reads.set_mode(ReadMode::kMaterialLines);
      break;
    case Move::kMaterialsCopied:
      s.state = ScannerState::kIdle;
      s.reads.set_mode(ReadMode::kClassify);
      break;
    case Move::kObjectAfterVertexChunk:
      s.reads.set_mode(ReadMode::kClassify);
      break;
    case Move::kVertexHeader:
      s.state = ScannerState::kVertexHeader;
      s.reads.set_mode(ReadMode::kVertexHeaderRest);
      break;
    case Move::kVertexChunk:
      s.state = ScannerState::kVertexChunk;
      s.reads.set_mode(ReadMode::kVertexChunk);
      s.vertex_chunk_line_count = 0;
      break;
    case Move::kVertexChunkClosed:
      s.state = ScannerState::kIdle;
      s.reads.set_mode(ReadMode::kAfterVertexChunk);
      s.vertex_chunk_line_count = 0;
      break;
    case Move::kFaceChunk:
      s.state = ScannerState::kFaceChunk;
      s.reads.set_mode(ReadMode::kFaceChunk);
      s.face_chunk_line_count = 0;
      break;
    case Move::kFaceChunkClosed:
      s.state = ScannerState::kIdle;
      s.reads.set_mode(ReadMode::kClassify);
      s.face_chunk_line_count = 0;
      break;
  }
}

// The first characters tell most lines apart at once.
bool starts_with(std::string_view text, std::string_view prefix) {
  return !text.empty() && text[0] == prefix[0] && text.substr(0, prefix.size()) == prefix;
}

std::string decimal(std::int32_t n) {
  return std::to_string(n);
}

// "fac N" and what follows it on the group header line.
void write_group_header(TextSink& face, std::int32_t group, const char* rest) {
  std::string line = "fac ";
  line += decimal(group);
  line += rest;
  face.write(line);
}

// The count on a header line, from character `from` on.
std::int32_t header_count(Scanner& s, std::size_t from) {
  s.search_file_due = true;
  return second_field_count(s.line, from);
}

// ---- Lines of the usual form
//
// Most lines of a model do in the classifier only what their first character already tells:
// a vertex line or a face line inside its chunk goes to its output, any other line of the
// document's parts is passed over, a material line is copied. Such lines, when they stand
// whole in the copy's current block with their line feed, are taken here in a row, without
// the keyword tests; any other line (one that opens or closes something, ends the text, or
// does not fit a head) goes to the tests, which give the same for these too.

// What lines of the usual form do in the current state.
enum class UsualLines { kNone, kVertexLines, kFaceLines, kPassedOver, kMaterialLines };

UsualLines usual_lines(const Scanner& s) {
  if (!s.header_flag)
    return UsualLines::kNone;  // every line may refuse the document
  switch (s.state) {
    case ScannerState::kVertexChunk:
      return s.reads.mode() == ReadMode::kVertexChunk ? UsualLines::kVertexLines
                                                      : UsualLines::kNone;
    case ScannerState::kFaceChunk:
      return s.reads.mode() == ReadMode::kFaceChunk ? UsualLines::kFaceLines : UsualLines::kNone;
    case ScannerState::kIdle:
      return s.reads.mode() == ReadMode::kClassify || s.reads.mode() == ReadMode::kAfterVertexChunk
                 ? UsualLines::kPassedOver
                 : UsualLines::kNone;
    case ScannerState::kMaterialLines:
      return UsualLines::kMaterialLines;
    default:
      return UsualLines::kNone;
  }
}

// Whether `line` (whole, with its line feed) is of the usual form: none of the keyword tests
// can fire on it ("Eof", "face ", and in the idle states "Materi", "Metase", "Object",
// "vertex "), and inside a chunk it neither closes the chunk nor is empty. Passed over, a
// line of an object's attributes that begins as a keyword does ("visible", "facet") is
// usual too, as the tests compare it with the whole keyword.
bool usual_line(UsualLines lines, std::string_view line) {
  char c = line[0];
  switch (lines) {
    case UsualLines::kVertexLines:
    case UsualLines::kFaceLines:
      return c != 'E' && c != 'f' && c != '}' && c != '\n';
    case UsualLines::kPassedOver:
      if (c == 'v')
        return !starts_with(line, kVertexHeaderLine);
      if (c == 'f')
        return !starts_with(line, kFaceHeaderLine);
      return c != 'E' && c != 'M' && c != 'O';
    case UsualLines::kMaterialLines:
      return c != '}';
    case UsualLines::kNone:
      break;
  }
  return false;
}

// A usual line, as the tests would take it; false for a material line that is the last
// of the header's count, which the tests take.
bool take_usual_line(Scanner& s, UsualLines lines, std::string_view line) {
  switch (lines) {
    case UsualLines::kVertexLines:
      s.vertex_lines.note_written();
      s.vertex_lines.write(line);
      s.vertex_chunk_line_count = text::saturating_add(s.vertex_chunk_line_count, 1);
      return true;
    case UsualLines::kFaceLines:
      s.faces.write_line(line);
      s.face_chunk_line_count = text::saturating_add(s.face_chunk_line_count, 1);
      return true;
    case UsualLines::kMaterialLines: {
      bool quoted = line.find('"') != std::string_view::npos;
      if (quoted && text::saturating_add(s.material_line_count, 1) == s.material_count)
        return false;
      if (s.files.mat != nullptr)
        platform::write_text(s.files.mat, line);
      if (quoted)
        s.material_line_count = text::saturating_add(s.material_line_count, 1);
      return true;
    }
    case UsualLines::kPassedOver:
    case UsualLines::kNone:
      break;
  }
  return true;
}

// The usual lines at the start of what the copy holds now, between two lines of the tests.
void take_usual_lines(Scanner& s) {
  UsualLines lines = usual_lines(s);
  if (lines == UsualLines::kNone)
    return;
  TextSource& source = *s.line.source;
  for (std::string_view text = source.peek(); !text.empty(); text = source.peek()) {
    std::size_t taken = 0;
    bool stopped = false;
    while (taken < text.size()) {
      std::string_view rest = text.substr(taken, kLineHeadCapacity);
      std::size_t line_feed = rest.find('\n');
      if (line_feed == std::string_view::npos ||
          !usual_line(lines, rest.substr(0, line_feed + 1)) ||
          !take_usual_line(s, lines, rest.substr(0, line_feed + 1))) {
        stopped = true;
        break;
      }
      taken += line_feed + 1;
      s.line_count = text::saturating_add(s.line_count, 1);
    }
    source.consume(taken);
    if (stopped)
      return;
  }
}

// The next chunk for the current read mode; false at the end of the copy. The line feed of
// each line read through is counted. Lines of the usual form are taken first, where the
// mode has them (take_usual_lines).
bool next_chunk(Scanner& s) {
  if (s.reads.header_rest_due()) {
    s.chunk = s.reads.take_header_rest(head(s));
    return true;
  }
  if (finish_line(s.line))
    s.line_count = text::saturating_add(s.line_count, 1);
  take_usual_lines(s);
  if (!read_line(s.line))
    return false;
  s.chunk = s.reads.take_line(head(s));
  return true;
}

// The line on which the loop ends counts its line feed when it went whole into a work file,
// or when the read of its last chunk would have reached it.
void count_line_feed_of_last_line(Scanner& s) {
  bool whole_line_known = !s.line.continues && s.line.line_feed;
  bool copied_whole = s.line_copied_whole && s.line.line_feed;
  if (copied_whole || (whole_line_known && s.reads.reaches_line_feed(s.line.head_length)))
    s.line_count = text::saturating_add(s.line_count, 1);
}

bool classifying_first_piece(const Scanner& s) {
  return s.reads.classifying();
}

bool reading_whole_line(const Scanner& s) {
  return s.reads.whole_lines();
}

// The modes in which a new line can open a vertex chunk.
bool vertex_header_mode(const Scanner& s) {
  return classifying_first_piece(s) || s.reads.mode() == ReadMode::kAfterVertexChunk;
}

// "Eof" ends the document; a last line "Eof" without a line feed does as well.
void test_end_marker(Scanner& s) {
  bool line_is_chunk = !s.line.continues && head(s) == s.chunk;
  if (s.chunk == kEndMarker || (s.chunk == kEndMarkerAtEndOfInput && line_is_chunk)) {
    s.end_flag = true;
    enter(s, Move::kEndMarkerSeen);
  }
}

// Only the first "Material N {" line opens the material copy; "MaterialEx2" and any later
// material chunk are passed over like any unknown chunk.
bool test_material_header(Scanner& s) {
  if (!classifying_first_piece(s) || s.chunk != kMaterialPiece)
    return false;
  if (s.material_chunk_seen || !starts_with(head(s), kMaterialHeaderLine))
    return false;
  s.material_chunk_seen = true;
  enter(s, Move::kMaterialHeader);
  return true;
}

// The document header line: the SURF file gets its own header line, and from here on the
// document counts as one the converter reads.
void test_document_header(Scanner& s) {
  if (!classifying_first_piece(s) || s.chunk != kDocumentHeaderPiece)
    return;
  // The SURF file's header lines stand before its vertex lines: one that comes after
  // vertex lines were written there takes the SURF file back to its start
  // (begin_surf_again).
  if (s.vertex_lines.any_written())
    s.late_document_header = true;
  else if (s.surf != nullptr && s.outputs.surf_header && s.outputs.surf_header_waits)
    s.surf_headers_due = text::saturating_add(s.surf_headers_due, 1);
  else if (s.surf != nullptr && s.outputs.surf_header)
    platform::write_text(s.surf, kSurfHeaderLine);
  s.header_flag = true;
  enter(s, Move::kDocumentHeaderSeen);
}

// An "Object" line is counted; right after a vertex chunk it also brings back the classify
// mode, since that object's own chunks follow.
bool test_object(Scanner& s) {
  if (classifying_first_piece(s) && s.chunk == kObjectPiece) {
    s.object_count = text::saturating_add(s.object_count, 1);
    return false;
  }
  if (s.reads.mode() == ReadMode::kAfterVertexChunk && starts_with(head(s), kObjectLine)) {
    s.object_count = text::saturating_add(s.object_count, 1);
    enter(s, Move::kObjectAfterVertexChunk);
    return true;
  }
  return false;
}

// Keeps face group k of "face.$$$" with vertex chunk k: an object without a face chunk
// gets an empty group before the next object's vertices are counted.
void pair_face_groups(Scanner& s) {
  if (!s.faces.active())
    return;
  while (s.file_group_count < s.vertex_group_number) {
    s.file_group_count = text::saturating_add(s.file_group_count, 1);
    write_group_header(s.faces, s.file_group_count, " {\n}\n");
  }
}

// A vertex header line opens a vertex chunk. Binary vertex chunks reach the classifier as the
// text chunks the copy made of them.
bool test_vertex_header(Scanner& s) {
  if (!vertex_header_mode(s))
    return false;
  if (!starts_with(head(s), kVertexHeaderLine))
    return false;
  if (s.object_count == 0)
    fail(s.conversion, Failure::kUnreadable, place_of_line(s, kVertexChunkOutsideObject));
  pair_face_groups(s);
  enter(s, Move::kVertexHeader);
  return true;
}

// A face header line opens a face group in "face.$$$"; its count is read from the whole
// header line.
bool test_face_header(Scanner& s) {
  if (!(classifying_first_piece(s) || reading_whole_line(s)))
    return false;
  if (!starts_with(head(s), kFaceHeaderLine))
    return false;
  std::int32_t n = header_count(s, 0);
  s.total_face_count = text::saturating_add(s.total_face_count, n);
  s.face_group_number = text::saturating_add(s.face_group_number, 1);
  s.file_group_count = text::saturating_add(s.file_group_count, 1);
  write_group_header(s.faces, s.file_group_count, " {\n");
  s.console.print(kConvertingFaces, static_cast<int>(s.face_group_number));
  enter(s, Move::kFaceChunk);
  return true;
}

// The end of the material copy: the catch-all material line after the materials.
void end_material_copy(Scanner& s) {
  if (platform::TextFile* mat = s.files.mat) {
    std::int32_t catch_all = text::saturating_add(s.material_line_count, 1);
    platform::write_text(mat, "\"mat");
    platform::write_text(mat, decimal(catch_all));
    platform::write_text(mat, "\" col(0.000 0.000 1.000 1.000) emi(0.000)\n");
  }
  print_count(s, s.material_count, kMaterialsConverted, kMaterialConverted);
  enter(s, Move::kMaterialsCopied);
}

// The material chunk: the chunk is the rest of the material header line, "al N {\n"; the
// lines after it go into "mat.$$$", never classified. A count of 0 copies none; a count that
// the copy never reaches, a negative one as one above the materials there are, copies them
// up to the chunk's closer. False when "mat.$$$" cannot be created.
bool begin_material_copy(Scanner& s) {
  s.material_line_count = 0;
  s.console.print(kConvertingMaterials);
  s.material_header_line = model_line(s, line_number(s));
  s.material_count = header_count(s, kFirstPieceLength);
  s.faces.material_count_changed();
  if (s.outputs.model_parts) {
    s.files.mat = s.conversion.work_files.create(WorkFile::kMat);
    if (s.files.mat == nullptr) {
      fail_to_create(s, WorkFile::kMat);
      return false;
    }
  }
  if (s.material_count == 0)
    end_material_copy(s);
  else
    enter(s, Move::kMaterialLines);
  return true;
}

bool is_closer_line(const Scanner& s) {
  return s.chunk == kChunkCloser || (s.chunk == "}" && !s.line.continues && !s.line.line_feed);
}

// A line of the material chunk. The chunk's closing "}" ends the copy whatever the header
// count says: the count becomes that of the materials copied, and the line is classified as
// any other. Any other line is copied as it stands; only a line with a double quote is a
// material, so that a blank line or one without a name shifts no material. The copy ends
// once the header count of materials has been copied.
enum class MaterialLine { kCopied, kLastCopied, kChunkClosed };
MaterialLine take_material_line(Scanner& s) {
  if (is_closer_line(s)) {
    s.material_count = s.material_line_count;
    end_material_copy(s);
    return MaterialLine::kChunkClosed;
  }
  MaterialSink sink(s.files.mat);
  copy_line(s.line, 0, sink);
  if (!sink.quoted())
    return MaterialLine::kCopied;
  s.material_line_count = text::saturating_add(s.material_line_count, 1);
  if (s.material_line_count != s.material_count)
    return MaterialLine::kCopied;
  end_material_copy(s);
  return MaterialLine::kLastCopied;
}

// Records the vertex count of the chunk in "vern.$$$"; the chunk is the rest of the vertex
// header line, " N {\n".
void open_vertex_chunk(Scanner& s) {
  std::int32_t n = header_count(s, kFirstPieceLength);
  s.total_vertex_count = text::saturating_add(s.total_vertex_count, n);
  if (platform::TextFile* vern = s.files.vern) {
    platform::write_text(vern, " ");
    platform::write_text(vern, decimal(n));
    platform::write_text(vern, "\n");
  }
  s.faces.vertex_count(n);
  enter(s, Move::kVertexChunk);
  s.vertex_group_number = text::saturating_add(s.vertex_group_number, 1);
  s.console.print(kConvertingVertexes, static_cast<int>(s.vertex_group_number));
}

// The chunk to its sink: in the whole-line modes the line to its end.
void write_chunk(Scanner& s, TextSink& sink) {
  if (reading_whole_line(s)) {
    copy_line(s.line, 0, sink);
  } else {
    sink.write(s.chunk);
  }
}

// A line inside a vertex or face chunk goes to its work file. Empty lines are not copied:
// stage 2 would take an empty vertex line for a vertex and lose the face line after an
// empty face line.
void copy_chunk_line(Scanner& s) {
  if (s.chunk == kChunkCloser || s.chunk == kEmptyLine)
    return;
  if (s.state == ScannerState::kVertexChunk) {
    s.vertex_lines.note_written();
    write_chunk(s, s.vertex_lines);
    s.vertex_chunk_line_count = text::saturating_add(s.vertex_chunk_line_count, 1);
  } else if (s.state == ScannerState::kFaceChunk) {
    write_chunk(s, s.faces);
    s.face_chunk_line_count = text::saturating_add(s.face_chunk_line_count, 1);
  }
}

// A "}" line closes the open chunk. The state decides what it closes, so an empty chunk is closed
// by its own closer; the count of copied lines is reported only when there were any.
void close_chunk(Scanner& s) {
  if (s.chunk != kChunkCloser)
    return;
  if (s.state == ScannerState::kVertexChunk) {
    print_count(s, s.vertex_chunk_line_count, core::kVertexesConverted, kVertexConverted);
    enter(s, Move::kVertexChunkClosed);
  } else if (s.state == ScannerState::kFaceChunk) {
    print_count(s, s.face_chunk_line_count, kFacesConverted, kFaceConverted);
    enter(s, Move::kFaceChunkClosed);
    s.faces.write(kChunkCloser);
  }
}

// The line that showed the document is none the converter reads.
void reject_document(Scanner& s) {
  fail(s.conversion, Failure::kNotMetasequoia, place_of_line(s, kLineBeforeHeader));
}

// What one iteration of the classifier loop does after its next chunk.
enum class Classified { kNextChunk, kLeaveLoop };

// A face header line read in pieces would give the rest of the line as the next chunk,
// which is refused before any document header: the document is refused at that rest.
Classified reject_header_rest(Scanner& s) {
  s.reads.take_rest_in_face_chunk();
  reject_document(s);
  return Classified::kLeaveLoop;
}

// A document whose header line has not been seen is refused once the material copy is
// done, at the line the copy ended on.
Classified after_material_line(Scanner& s, MaterialLine line) {
  if (line == MaterialLine::kLastCopied && !s.header_flag) {
    s.line_copied_whole = true;  // its line feed counts
    reject_document(s);
    return Classified::kLeaveLoop;
  }
  return Classified::kNextChunk;
}

// Every keyword test, in its order, on the current chunk (next_chunk counted its line feed).
Classified classify_chunk(Scanner& s) {
  if (s.state == ScannerState::kMaterialLines) {
    MaterialLine line = take_material_line(s);
    if (line != MaterialLine::kChunkClosed)
      return after_material_line(s, line);
    s.chunk = ChunkReads::first_piece(s.chunk);  // the closer is classified as any new line
  }
  test_end_marker(s);
  if (test_material_header(s))
    return Classified::kNextChunk;
  test_document_header(s);
  if (test_object(s))
    return Classified::kNextChunk;
  if (test_vertex_header(s))
    return Classified::kNextChunk;
  bool piece_of_a_longer_line =
      classifying_first_piece(s) && s.line.head_length > kFirstPieceLength;
  if (test_face_header(s)) {
    if (!s.header_flag && piece_of_a_longer_line)
      return reject_header_rest(s);
    return Classified::kNextChunk;
  }
  if (s.state == ScannerState::kMaterialHeader) {
    if (!begin_material_copy(s))
      return Classified::kLeaveLoop;
    if (s.state == ScannerState::kMaterialLines)
      return Classified::kNextChunk;
  }
  if (s.state == ScannerState::kVertexHeader) {
    open_vertex_chunk(s);
    return Classified::kNextChunk;
  }
  copy_chunk_line(s);
  close_chunk(s);
  if (!s.header_flag) {
    reject_document(s);
    return Classified::kLeaveLoop;
  }
  return Classified::kNextChunk;
}

}  // namespace

// Classifies "tmp.$$$" chunk by chunk until it ends or a failure stops it. A document that
// never showed its header line, even one without any line, is refused here, so stage 2
// never runs without "mat.$$$" and the SURF header line.
void run_classifier(Scanner& s) {
  while (s.conversion.error_number == kErrorNone && next_chunk(s)) {
    if (classify_chunk(s) == Classified::kLeaveLoop || s.conversion.error_number != kErrorNone) {
      count_line_feed_of_last_line(s);
      break;
    }
  }
  if (s.state == ScannerState::kMaterialLines)
    end_material_copy(s);  // the document ends inside the material chunk
  if (!s.header_flag && s.conversion.error_number == kErrorNone)
    fail(s.conversion, Failure::kNotMetasequoia, place_of_model(s));
}

}  // namespace scan
