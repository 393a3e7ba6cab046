// scan: stage 1, the MQO scanner. Copies the MQO document without tabs into "tmp.$$$",
// classifies that copy line by line and splits it into the work files "mat.$$$",
// "ver.$$$", "vern.$$$" and "face.$$$".
#include "scan/scanner.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/conversion.h"
#include "core/face_router.h"
#include "core/face_store.h"
#include "core/messages.h"
#include "core/vertex_lines.h"
#include "platform/clock.h"
#include "scan/line_heads.h"
#include "scan/messages.h"
#include "scan/tab_free_copy.h"
#include "text/numbers.h"
#include "text/primitives.h"

namespace scan {
namespace {

using core::Conversion;
using core::Failure;
using core::kErrorCannotCreateWork;
using core::kErrorNone;
using core::WorkFile;

// Read modes. The chunk limit of the next read on "tmp.$$$" names what the classifier
// looks at next. Lines are read whole in every mode (their head held, the rest streamed),
// so the limits bound no line: in the classify mode the keyword tests see the first piece
// of a new line, in the two header modes the chunk is the rest of the header line just
// classified, in the three chunk modes it is a whole new line. The limits still say how far
// a read in pieces would have gone, which the line count of a refused document follows.
constexpr int kLimitClassify = 7;
constexpr int kLimitMaterialHeaderRest = 15;
constexpr int kLimitVertexHeaderRest = 10;
constexpr int kLimitVertexChunk = 200;
constexpr int kLimitAfterVertexChunk = 225;
constexpr int kLimitFaceChunk = 256;
constexpr int kLimitMaterialLines = 256;  // whole lines of the material chunk, copied
static_assert(text::is_chunk_limit(kLimitClassify) && text::is_chunk_limit(kLimitFaceChunk) &&
              text::is_chunk_limit(kLimitMaterialLines) &&
              text::is_chunk_limit(kLimitMaterialHeaderRest) &&
              text::is_chunk_limit(kLimitVertexHeaderRest) &&
              text::is_chunk_limit(kLimitVertexChunk) &&
              text::is_chunk_limit(kLimitAfterVertexChunk));

// The first piece of a line: what a read with the classify limit would deliver.
constexpr std::size_t kPieceLength = kLimitClassify - 1;
// Whether the longest piece, after a first piece, reaches its line feed is told from a
// line's head alone.
static_assert(kPieceLength + kLimitFaceChunk - 1 < kLineHeadCapacity);

enum class ScannerState {
  kIdle,
  kMaterialHeader,
  kMaterialLines,
  kVertexHeader,
  kVertexChunk,
  kFaceChunk
};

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
constexpr std::string_view kSurfHeaderLine = "SURF\n";

// Where a reading of the model sends the vertex lines.
enum class VertexLinesTo { kSurf, kWorkFile, kNowhere };

// What a reading of the model writes. The first reading writes everything the conversion
// needs; a second one (rewrite_work_files) writes the face text, and where the SURF file
// must be begun again its header lines and "ver.$$$", leaving the rest as it stands.
struct Outputs {
  bool surf_header = true;
  VertexLinesTo vertex_lines = VertexLinesTo::kSurf;
  bool faces_routed = true;  // else into "face.$$$"
  bool model_parts = true;   // "mat.$$$", "vern.$$$", the console and the summary
};

// The vertex lines, as SURF vertex lines straight into the SURF file, or into "ver.$$$" for
// stage 2 to convert.
class VertexSink final : public TextSink {
 public:
  void write(std::string_view text) override {
    if (direct_)
      direct_->take(text);
    else if (file_ != nullptr)
      platform::write_text(file_, text);
  }
  void to_surf(platform::TextFile* surf) { direct_ = std::make_unique<core::VertexLines>(surf); }
  void to_file(platform::TextFile* file) { file_ = file; }
  // Ends the vertex lines; how many went into the SURF file.
  std::int32_t finish() {
    if (!direct_)
      return 0;
    direct_->finish();
    return direct_->converted();
  }
  bool any_written() const { return direct_ && wrote_; }
  void note_written() { wrote_ = direct_ != nullptr; }

 private:
  std::unique_ptr<core::VertexLines> direct_;
  platform::TextFile* file_ = nullptr;
  bool wrote_ = false;
};

// The face text, routed to the face passes as it comes, or into "face.$$$".
// The router begins with the first face text, with the material count known then.
class FaceSink final : public TextSink {
 public:
  void write(std::string_view text) override {
    if (routing_) {
      if (!router_)
        begin_routing();
      router_->write(text);
    } else if (file_ != nullptr) {
      platform::write_text(file_, text);
    }
  }
  void route(const std::int32_t* material_count) {
    routing_ = true;
    material_count_ = material_count;
  }
  void to_file(platform::TextFile* file) { file_ = file; }
  void vertex_count(std::int32_t count) {
    if (router_)
      router_->add_vertex_count(count);
    else if (routing_)
      counts_before_.push_back(count);
  }
  // A material count that comes after faces were routed would change their passes.
  void material_count_changed() {
    if (router_)
      router_->stop();
  }
  bool routing() const { return routing_; }
  // The face text goes somewhere: to the router or into "face.$$$".
  bool active() const { return routing_ || file_ != nullptr; }
  // Ends the face text; the routed faces, or none when they need the face-file passes.
  std::unique_ptr<core::FaceStore> finish() {
    if (!routing_)
      return nullptr;
    if (!router_)
      begin_routing();
    router_->end();
    if (!router_->routed() || !store_->finish_writing())
      return nullptr;
    return std::move(store_);
  }

 private:
  void begin_routing() {
    std::int32_t count = *material_count_;
    std::int32_t lists = count < 0 ? 0 : std::min(count, core::kMaxStoredPasses - 1) + 1;
    store_ = std::make_unique<core::FaceStore>(lists);
    router_ = std::make_unique<core::FaceRouter>(*store_, count);
    for (std::int32_t n : counts_before_)
      router_->add_vertex_count(n);
    counts_before_.clear();
  }

  bool routing_ = false;
  const std::int32_t* material_count_ = nullptr;
  std::vector<std::int32_t> counts_before_;
  std::unique_ptr<core::FaceStore> store_;
  std::unique_ptr<core::FaceRouter> router_;
  platform::TextFile* file_ = nullptr;
};

// The work files stage 1 writes, held by the conversion; none until created.
struct OpenWorkFiles {
  platform::TextFile* tmp = nullptr;  // read back once the copy is written
  platform::TextFile* ver = nullptr;
  platform::TextFile* vern = nullptr;
  platform::TextFile* face = nullptr;
  platform::TextFile* mat = nullptr;
};

struct Scanner {
  Scanner(Conversion& c, const core::ConsoleSink& sink, platform::TextFile* surf_file, Outputs what)
      : conversion(c), console(sink), surf(surf_file), outputs(what) {}

  Conversion& conversion;  // receives the error number and holds the work files
  const core::ConsoleSink& console;
  platform::TextFile* surf;  // the caller's
  Outputs outputs;
  CopyRecord copy;  // the copy's lines against the model's
  OpenWorkFiles files;
  VertexSink vertex_lines;
  FaceSink faces;
  bool late_document_header = false;  // a header line after vertex lines went to the SURF
  bool line_copied_whole = false;     // the line the loop ends on went whole into a work file
  LineHeads line;                     // the line being classified
  std::string_view chunk;             // what the tests of this iteration look at
  // Where the chunk starts in its line and how many characters a read with the limit of
  // its mode would have taken there.
  std::size_t piece_start = 0;
  std::size_t piece_capacity = 0;
  bool header_rest_pending = false;
  int read_mode = kLimitClassify;
  ScannerState state = ScannerState::kIdle;
  bool header_flag = false;
  bool end_flag = false;
  bool material_chunk_seen = false;
  std::int32_t line_count = 0;
  std::int32_t object_count = 0;
  std::int32_t material_count = 0;
  std::int32_t total_vertex_count = 0;
  std::int32_t total_face_count = 0;
  std::int32_t vertex_group_number = 0;  // vertex chunks met
  std::int32_t face_group_number = 0;    // face chunks met, as the console numbers them
  std::int32_t file_group_count = 0;     // groups in "face.$$$", empty ones included
  std::int32_t vertex_chunk_line_count = 0;
  std::int32_t face_chunk_line_count = 0;
  std::int32_t material_line_count = 0;
  // The line of the model that opens its material chunk, 0 without one.
  std::int32_t material_header_line = 0;
};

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
      s.read_mode = kLimitMaterialHeaderRest;
      s.header_rest_pending = true;
      break;
    case Move::kMaterialLines:
      s.state = ScannerState::kMaterialLines;
      s.read_mode = kLimitMaterialLines;
      break;
    case Move::kMaterialsCopied:
      s.state = ScannerState::kIdle;
      s.read_mode = kLimitClassify;
      break;
    case Move::kObjectAfterVertexChunk:
      s.read_mode = kLimitClassify;
      break;
    case Move::kVertexHeader:
      s.state = ScannerState::kVertexHeader;
      s.read_mode = kLimitVertexHeaderRest;
      s.header_rest_pending = true;
      break;
    case Move::kVertexChunk:
      s.state = ScannerState::kVertexChunk;
      s.read_mode = kLimitVertexChunk;
      s.vertex_chunk_line_count = 0;
      break;
    case Move::kVertexChunkClosed:
      s.state = ScannerState::kIdle;
      s.read_mode = kLimitAfterVertexChunk;
      s.vertex_chunk_line_count = 0;
      break;
    case Move::kFaceChunk:
      s.state = ScannerState::kFaceChunk;
      s.read_mode = kLimitFaceChunk;
      s.face_chunk_line_count = 0;
      break;
    case Move::kFaceChunkClosed:
      s.state = ScannerState::kIdle;
      s.read_mode = kLimitClassify;
      s.face_chunk_line_count = 0;
      break;
  }
}

// The first characters tell most lines apart at once.
bool starts_with(std::string_view text, std::string_view prefix) {
  return !text.empty() && text[0] == prefix[0] && text.substr(0, prefix.size()) == prefix;
}

std::string_view first_piece(std::string_view line) {
  return line.substr(0, kPieceLength);
}

std::string_view header_rest(std::string_view line) {
  return line.substr(kPieceLength);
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

// Printed for a count of 2 or more, or of exactly 1; nothing for less.
void print_count(const Scanner& s, std::int32_t count, const char* plural, const char* singular) {
  if (count >= 2) {
    s.console.print(plural, static_cast<int>(count));
  } else if (count == 1) {
    s.console.print(singular);
  }
}

// The count on a header line, from character `from` on.
std::int32_t header_count(Scanner& s, std::size_t from) {
  s.conversion.work_files.remove_stale_search_file();
  return second_field_count(s.line, from);
}

std::string_view head(const Scanner& s) {
  return line_head(s.line);
}

// The number of the line being classified, from 1: the lines before it have been counted.
std::int32_t line_number(const Scanner& s) {
  return text::saturating_add(s.line_count, 1);
}

// The model's number of a line of the tab-free copy, which differs from it after a binary
// vertex chunk.
std::int32_t model_line(const Scanner& s, std::int32_t copy_line) {
  return s.copy.lines.model_line(copy_line);
}

// A failure found on the line being classified, and what is wrong there.
core::FailurePlace place_of_line(const Scanner& s, const char* what) {
  core::FailurePlace place =
      core::place_in(s.conversion.model_name, model_line(s, line_number(s)), head(s));
  place.what = what;
  return place;
}

// A failure of the model as a whole, and what is wrong with it (nullptr: what the failure
// itself says).
core::FailurePlace place_of_model(const Scanner& s, const char* what = nullptr) {
  core::FailurePlace place = core::place_in(s.conversion.model_name);
  if (what != nullptr)
    place.what = what;
  return place;
}

// The binary vertex chunk that the copy could not read: the line of the problem, and the
// problem with its counts.
core::FailurePlace place_of_failed_chunk(const Scanner& s) {
  const BinaryChunkCopy& chunk = s.copy.failed_chunk;
  std::int64_t line = s.copy.failed_chunk_line + chunk.problem_line;
  core::FailurePlace place = core::place_in(
      s.conversion.model_name, line < INT32_MAX ? static_cast<std::int32_t>(line) : INT32_MAX);
  switch (chunk.problem) {
    case BinaryChunkProblem::kHeaderLine:
      place.what = kBinaryChunkHeaderLine;
      break;
    case BinaryChunkProblem::kVectorLine:
      place.what = kBinaryChunkVectorLine;
      break;
    case BinaryChunkProblem::kCountsDisagree:
      place.what = std::string(kBinaryChunkCountsDisagree) + " (BVertex " +
                   std::to_string(chunk.header_vertices) + ", Vector " +
                   std::to_string(chunk.vector_vertices) + " [" + std::to_string(chunk.bytes) +
                   "], " + std::to_string(kBytesPerVertex) + " bytes a vertex)";
      break;
    case BinaryChunkProblem::kEndsInsideBytes:
      place.what = kBinaryChunkEndsInsideBytes;
      break;
    case BinaryChunkProblem::kNotFinite:
      place.what = std::string(kBinaryChunkNotFinite) + " " + std::to_string(chunk.bad_vertex);
      break;
    case BinaryChunkProblem::kNoCloser:
    case BinaryChunkProblem::kNone:
      place.what = kBinaryChunkNoCloser;
      break;
  }
  return place;
}

void fail_to_create(Scanner& s, WorkFile file) {
  fail(s.conversion, Failure::kCannotCreateWork, s.conversion.work_files.failure_place(file));
}

// Announces stage 1 and reads the clock that the elapsed time counts from.
void start_stage1(Scanner& s) {
  s.console.print(kStage1Start);
  s.conversion.start_time = platform::milliseconds();
}

// Copies the document without its tabs into "tmp.$$$" and reads that copy back. False when
// "tmp.$$$" cannot be created or read back, or when the document holds a binary vertex
// chunk that cannot be read (error number 1: nothing is classified).
bool make_tab_free_copy(Scanner& s, platform::TextFile* mqo) {
  Conversion& c = s.conversion;
  platform::TextFile* tmp = c.work_files.create(WorkFile::kTmp);
  if (tmp == nullptr) {
    fail_to_create(s, WorkFile::kTmp);
    return false;
  }
  platform::keep_bare_line_feeds(tmp);  // read back by the classifier alone
  s.console.print(kCreatingTmp);
  s.console.show();  // the copy of a large model takes a while
  bool readable = copy_without_tabs(mqo, tmp, s.copy);
  s.console.print(kFinishTmp);
  bool copied = c.work_files.finish_writing(WorkFile::kTmp);
  if (!copied) {
    fail_to_create(s, WorkFile::kTmp);  // the disk took only part of the copy
    return false;
  }
  if (!readable) {
    fail(c, Failure::kUnreadable, place_of_failed_chunk(s));
    return false;
  }
  s.files.tmp = c.work_files.read_back(WorkFile::kTmp);
  s.line.file = s.files.tmp;
  if (s.files.tmp == nullptr) {
    fail(c, Failure::kCannotOpenWork, c.work_files.failure_place(WorkFile::kTmp));
    return false;
  }
  return true;
}

// Where the vertex lines and the face text go.
void direct_outputs(Scanner& s) {
  if (s.outputs.vertex_lines == VertexLinesTo::kSurf)
    s.vertex_lines.to_surf(s.surf);
  else if (s.outputs.vertex_lines == VertexLinesTo::kWorkFile)
    s.vertex_lines.to_file(s.files.ver);
  if (s.outputs.faces_routed)
    s.faces.route(&s.material_count);
  else
    s.faces.to_file(s.files.face);
}

// Creates "ver.$$$", "vern.$$$" and "face.$$$"; stops at the first that cannot be created.
// A second reading creates anew only the files it writes. All three are created whichever
// way the faces go, so that a directory where one cannot be made fails every conversion.
bool create_other_work_files(Scanner& s) {
  Conversion& c = s.conversion;
  s.console.print(kCreatingOthers);
  bool again = !s.outputs.model_parts;
  std::pair<WorkFile, platform::TextFile**> files[] = {{WorkFile::kVer, &s.files.ver},
                                                       {WorkFile::kVern, &s.files.vern},
                                                       {WorkFile::kFace, &s.files.face}};
  for (auto [file, held] : files) {
    if (again && (file == WorkFile::kVern ||
                  (file == WorkFile::kVer && s.outputs.vertex_lines != VertexLinesTo::kWorkFile)))
      continue;
    *held = c.work_files.create(file);
    if (*held == nullptr) {
      fail_to_create(s, file);
      return false;
    }
  }
  s.console.print(kFinishOthers);
  direct_outputs(s);
  // Nothing is written into "ver.$$$" and "face.$$$" while the vertex lines go into the
  // SURF file and the faces are routed: their descriptors are let go, so that no more files
  // are open than with kWorkFiles, which lets the model go instead. Their names stay, and so does
  // what the clean-up knows of them.
  if (s.outputs.vertex_lines == VertexLinesTo::kSurf) {
    c.work_files.close(WorkFile::kVer);
    s.files.ver = nullptr;
  }
  if (s.outputs.faces_routed) {
    c.work_files.close(WorkFile::kFace);
    s.files.face = nullptr;
  }
  return true;
}

// The next chunk for the current read mode; false at the end of "tmp.$$$". The line feed of
// each line read through is counted.
bool next_chunk(Scanner& s) {
  s.piece_capacity = static_cast<std::size_t>(s.read_mode - 1);
  if (s.header_rest_pending) {
    s.header_rest_pending = false;
    s.chunk = header_rest(head(s));
    s.piece_start = kPieceLength;
    return true;
  }
  bool had_line_feed = false;
  bool read = read_next_line(s.line, had_line_feed);
  if (had_line_feed)
    s.line_count = text::saturating_add(s.line_count, 1);
  if (!read)
    return false;
  s.chunk = s.read_mode == kLimitClassify ? first_piece(head(s)) : head(s);
  s.piece_start = 0;
  return true;
}

// Lines are read whole, but a read with the chunk limit would have stopped after the
// piece's capacity: the line on which the loop ends counts its line feed only when its
// piece reaches it.
void count_line_feed_of_last_piece(Scanner& s) {
  bool whole_line_known = !s.line.continues && s.line.line_feed;
  bool copied_whole = s.line_copied_whole && s.line.line_feed;
  if (copied_whole || (whole_line_known && s.line.head_length - s.piece_start <= s.piece_capacity))
    s.line_count = text::saturating_add(s.line_count, 1);
}

bool classifying_first_piece(const Scanner& s) {
  return s.read_mode == kLimitClassify;
}

bool reading_whole_line(const Scanner& s) {
  return s.read_mode == kLimitVertexChunk || s.read_mode == kLimitAfterVertexChunk ||
         s.read_mode == kLimitFaceChunk;
}

// The modes in which a new line can open a vertex chunk.
bool vertex_header_mode(const Scanner& s) {
  return classifying_first_piece(s) || s.read_mode == kLimitAfterVertexChunk;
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
  // vertex lines were written there takes the SURF file back to its start (end_stage1).
  if (s.vertex_lines.any_written())
    s.late_document_header = true;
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
  if (s.read_mode == kLimitAfterVertexChunk && starts_with(head(s), kObjectLine)) {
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
// lines after it go into "mat.$$$", never classified. False when "mat.$$$" cannot be
// created.
bool begin_material_copy(Scanner& s) {
  s.material_line_count = 0;
  s.console.print(kConvertingMaterials);
  s.material_header_line = model_line(s, line_number(s));
  s.material_count = header_count(s, kPieceLength);
  s.faces.material_count_changed();
  if (s.outputs.model_parts) {
    s.files.mat = s.conversion.work_files.create(WorkFile::kMat);
    if (s.files.mat == nullptr) {
      fail_to_create(s, WorkFile::kMat);
      return false;
    }
  }
  if (s.material_count <= 0)
    end_material_copy(s);
  else
    enter(s, Move::kMaterialLines);
  return true;
}

// A copied line that holds a double quote opens a material in stage 2.
class MaterialSink final : public TextSink {
 public:
  explicit MaterialSink(platform::TextFile* mat) : mat_(mat) {}
  void write(std::string_view text) override {
    if (text.find('"') != std::string_view::npos)
      quoted_ = true;
    if (mat_ != nullptr)
      platform::write_text(mat_, text);
  }
  bool quoted() const { return quoted_; }

 private:
  platform::TextFile* mat_;
  bool quoted_ = false;
};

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
  std::int32_t n = header_count(s, kPieceLength);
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
  s.piece_start = kPieceLength;
  s.piece_capacity = kLimitFaceChunk - 1;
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
    s.chunk = first_piece(s.chunk);  // the closer is classified as any new line
  }
  test_end_marker(s);
  if (test_material_header(s))
    return Classified::kNextChunk;
  test_document_header(s);
  if (test_object(s))
    return Classified::kNextChunk;
  if (test_vertex_header(s))
    return Classified::kNextChunk;
  bool piece_of_a_longer_line = classifying_first_piece(s) && s.line.head_length > kPieceLength;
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

// Classifies "tmp.$$$" chunk by chunk until it ends or a failure stops it. A document that
// never showed its header line, even one without any line, is refused here, so stage 2
// never runs without "mat.$$$" and the SURF header line.
void run_classifier(Scanner& s) {
  while (s.conversion.error_number == kErrorNone && next_chunk(s)) {
    if (classify_chunk(s) == Classified::kLeaveLoop || s.conversion.error_number != kErrorNone) {
      count_line_feed_of_last_piece(s);
      break;
    }
  }
  if (s.state == ScannerState::kMaterialLines)
    end_material_copy(s);  // the document ends inside the material chunk
  if (!s.header_flag && s.conversion.error_number == kErrorNone)
    fail(s.conversion, Failure::kNotMetasequoia, place_of_model(s));
}

// Ends the writing of the work files and removes "tmp.$$$". A work file the disk did not
// take whole would give stage 2 part of the model, so it fails the conversion as a work file
// that cannot be created.
void close_work_files(Scanner& s) {
  core::WorkFiles& files = s.conversion.work_files;
  std::pair<WorkFile, platform::TextFile*> written_by_stage1[] = {{WorkFile::kMat, s.files.mat},
                                                                  {WorkFile::kVer, s.files.ver},
                                                                  {WorkFile::kVern, s.files.vern},
                                                                  {WorkFile::kFace, s.files.face}};
  for (auto [file, held] : written_by_stage1) {
    if (held != nullptr && !files.finish_writing(file))
      fail_to_create(s, file);
  }
  files.remove(WorkFile::kTmp);
}

// A document without a material chunk: "mat.$$$" holds the catch-all material only.
void write_single_catch_all(Scanner& s) {
  platform::TextFile* mat = s.conversion.work_files.create(WorkFile::kMat);
  if (mat == nullptr) {
    fail_to_create(s, WorkFile::kMat);
    return;
  }
  s.console.print(kNoMaterial);
  platform::write_text(mat, "\"mat1\" col(0.000 0.000 1.000 1.000) emi(0.000)\n");
  if (!s.conversion.work_files.finish_writing(WorkFile::kMat))
    fail_to_create(s, WorkFile::kMat);
}

// What stage 1 found, and the failures of a document that lacks a part. The messages and
// errors for missing parts need the header; after a work file could not be created they
// would only hide that failure, so they are left out then.
void print_summary(Scanner& s) {
  Conversion& c = s.conversion;
  const core::ConsoleSink& console = s.console;
  auto parts_known = [&] { return s.header_flag && c.error_number != kErrorCannotCreateWork; };
  print_count(s, s.material_count, kMaterialsFound, kMaterialFound);
  if (s.material_count == 0 && parts_known())
    write_single_catch_all(s);
  print_count(s, s.object_count, kObjectsFound, kObjectFound);
  if (s.object_count == 0 && parts_known())
    fail(c, Failure::kNoObject, place_of_model(s));
  print_count(s, s.total_face_count, kFacesFound, kFaceFound);
  if (s.total_face_count == 0 && parts_known())
    console.print(kNoFaces);
  print_count(s, s.total_vertex_count, kVertexesFound, kVertexFound);
  if (s.total_vertex_count == 0 && parts_known())
    fail(c, Failure::kNoVertex, place_of_model(s));
  if (!s.end_flag && parts_known())
    fail(c, Failure::kUnreadable, place_of_model(s, kNoEndLine));
  console.print(kLinesConverted, static_cast<int>(s.line_count));
  if (c.error_number == kErrorNone)
    console.print(kStage1Completed);
}

// Where stage 1 left the vertex lines and the faces for stage 2: the vertex lines it wrote
// into the SURF file, the faces it routed.
core::Handover hand_over(Scanner& s) {
  core::Handover handover;
  handover.vertices_in_surf = s.outputs.vertex_lines == VertexLinesTo::kSurf;
  if (handover.vertices_in_surf)
    handover.vertices_written = s.vertex_lines.finish();
  handover.routed_faces = s.faces.finish();
  handover.face_text_written = !s.outputs.faces_routed;
  return handover;
}

// The counts stage 2 works with.
void hand_over_counts(const Scanner& s, core::Handover& handover) {
  handover.material_count = s.material_count;
  handover.total_face_count = s.total_face_count;
  handover.material_header_line = s.material_header_line;
}

// A document header line after vertex lines went into the SURF file: the SURF file is begun
// again, with its header lines, from a second reading that writes the vertex lines into
// "ver.$$$" and the faces into "face.$$$", as the work files have them.
void begin_surf_again(Scanner& s, platform::TextFile* mqo, core::Handover& handover) {
  Conversion& c = s.conversion;
  if (!s.late_document_header || c.error_number != kErrorNone)
    return;
  if (!platform::empty_text_file(s.surf)) {
    fail(c, Failure::kSurfNotWhole);
    return;
  }
  handover.vertices_in_surf = false;
  handover.routed_faces.reset();
  if (rewrite_work_files(mqo, s.surf, c))
    handover.face_text_written = true;
}

Outputs outputs_of(Stage1Output output) {
  Outputs outputs;
  if (output == Stage1Output::kWorkFiles) {
    outputs.vertex_lines = VertexLinesTo::kWorkFile;
    outputs.faces_routed = false;
  }
  return outputs;
}

}  // namespace

Stage1Result run_stage1(platform::OwnedTextFile& mqo, platform::TextFile* surf,
                        Conversion& conversion, Stage1Output output) {
  Scanner s(conversion, conversion.console, surf, outputs_of(output));
  start_stage1(s);
  bool copied = make_tab_free_copy(s, mqo.get());
  if (output == Stage1Output::kWorkFiles)
    mqo.discard();  // read whole: its descriptor is free for the work files
  if (copied && create_other_work_files(s))
    run_classifier(s);
  Stage1Result result;
  result.handover = hand_over(s);
  close_work_files(s);
  print_summary(s);
  hand_over_counts(s, result.handover);
  result.object_count = s.object_count;
  begin_surf_again(s, mqo.get(), result.handover);
  if (result.handover.face_text_written)
    mqo.discard();  // nothing reads it again
  return result;
}

namespace {

bool rewrite_work_files_now(platform::TextFile* mqo, platform::TextFile* surf,
                            Conversion& conversion) {
  if (!platform::read_text_file_again(mqo)) {
    fail(conversion, Failure::kCannotOpenWork, core::place_in(conversion.model_name));
    return false;
  }
  Outputs outputs;
  outputs.model_parts = false;
  outputs.faces_routed = false;
  outputs.surf_header = surf != nullptr;
  outputs.vertex_lines = surf != nullptr ? VertexLinesTo::kWorkFile : VertexLinesTo::kNowhere;
  core::ConsoleSink silent(core::ConsoleSink::Mode::kSilent);
  Scanner s(conversion, silent, surf, outputs);
  if (make_tab_free_copy(s, mqo) && create_other_work_files(s))
    run_classifier(s);
  close_work_files(s);
  return conversion.error_number == kErrorNone;
}

}  // namespace

bool rewrite_work_files(platform::TextFile* mqo, platform::TextFile* surf, Conversion& conversion) {
  // A conversion that failed in stage 2 may still leave work files, written here: the
  // reading runs as in a conversion that has not failed, and only a failure of its own
  // replaces the error number.
  int error_before = conversion.error_number;
  conversion.error_number = kErrorNone;
  bool written = rewrite_work_files_now(mqo, surf, conversion);
  if (written)
    conversion.error_number = error_before;
  return written;
}

}  // namespace scan
