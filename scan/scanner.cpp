// scan: stage 1, the MQO scanner. Copies the MQO document without tabs into "tmp.$$$",
// classifies that copy line by line and splits it into the work files "mat.$$$",
// "ver.$$$", "vern.$$$" and "face.$$$".
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "scan/conversion.h"
#include "text/numbers.h"
#include "text/primitives.h"

namespace scan {
namespace {

// Read modes. The chunk limit of the next read on "tmp.$$$" names what the classifier
// looks at next. Lines are read whole in every mode, so the limits bound no line: in the
// classify mode the keyword tests see the first piece of a new line, in the two header
// modes the chunk is the rest of the header line just classified, in the three chunk
// modes it is a whole new line.
constexpr int kLimitClassify = 7;
constexpr int kLimitMaterialHeaderRest = 15;
constexpr int kLimitVertexHeaderRest = 10;
constexpr int kLimitVertexChunk = 200;
constexpr int kLimitAfterVertexChunk = 225;
constexpr int kLimitFaceChunk = 256;
constexpr int kLimitMaterialCopy = 2;
constexpr int kLimitTabFreeCopy = 2;

// The first piece of a line: what a read with the classify limit would deliver.
constexpr std::size_t kPieceLength = kLimitClassify - 1;

enum class ScannerState { kIdle, kMaterialHeader, kVertexHeader, kVertexChunk, kFaceChunk };

// Keywords and the texts they are compared with.
constexpr std::string_view kEndMarker = "Eof\n";
constexpr std::string_view kEndMarkerAtEndOfInput = "Eof";
constexpr std::string_view kMaterialPiece = "Materi";
constexpr std::string_view kMaterialHeaderLine = "Material ";
constexpr std::string_view kDocumentHeaderPiece = "Metase";
constexpr std::string_view kObjectPiece = "Object";
constexpr std::string_view kObjectLine = "Object ";
constexpr std::string_view kVertexHeaderLine = "vertex ";
constexpr std::string_view kBinaryVertexLine = "BVertex";
constexpr std::string_view kFaceHeaderLine = "face ";
constexpr std::string_view kChunkCloser = "}\n";
constexpr std::string_view kEmptyLine = "\n";
constexpr std::string_view kSurfHeaderLine = "SURF\n";

// Console messages of stage 1.
constexpr const char* kStartMessage = "\n\nStarting conversion stage 1/2";
constexpr const char* kCreatingTmp = "\n\nCreating temporary file";
constexpr const char* kFinishTmp = "\nFinish creating temporary file";
constexpr const char* kCannotCreateWork = "\n\nError!!\n\nCan't create temporary file";
constexpr const char* kCannotOpenTmp = "\n\nError!!\n\nCan't open temporary file.";
constexpr const char* kCreatingOthers = "\n\nCreating other temporary files";
constexpr const char* kFinishOthers = "\n\nFinish creating temporary files";
constexpr const char* kNotMetasequoia = "\n\nError!!\n\nIt is not Metasequoia file!!";
constexpr const char* kConvertingMaterials = "\n\nConverting material datas to temporary data";
constexpr const char* kMaterialsConverted = "\n%d material datas have been converted";
constexpr const char* kMaterialConverted = "\nA material data has been converted";
constexpr const char* kConvertingVertexes = "\n\nConverting vertexes group %d to temporary data";
constexpr const char* kVertexesConverted = "\nConverted %d vertexes";
constexpr const char* kVertexConverted = "\nConverted a vertex";
constexpr const char* kConvertingFaces = "\n\nConverting faces group %d to temporary data";
constexpr const char* kFacesConverted = "\nConverted %d faces";
constexpr const char* kFaceConverted = "\nConverted a face";
constexpr const char* kMaterialsFound = "\n\n\n%d materials have been found";
constexpr const char* kMaterialFound = "\n\n\nA material has been found";
constexpr const char* kNoMaterial = "\n\n\nNo material has been found";
constexpr const char* kObjectsFound = "\n\n%d objects have been found";
constexpr const char* kObjectFound = "\n\nAn object has been found";
constexpr const char* kNoObject = "\n\nError!!\n\nNo object have been found!!";
constexpr const char* kFacesFound = "\n\n%d faces have been totally found";
constexpr const char* kFaceFound = "\n\nA face has been totally found";
constexpr const char* kNoFaces = "\n\nNo faces!!";
constexpr const char* kVertexesFound = "\n\n%d vertexes have been totally found";
constexpr const char* kVertexFound = "\n\nA vertex has been totally found";
constexpr const char* kNoVertex = "\n\nError!!\n\nNo vertex has been found!!";
constexpr const char* kLinesConverted = "\n\n\nFinish converting %d lines to temporary datas";
constexpr const char* kStage1Completed = "\n\n\n\nConversion stage 1/2 completed!!";

struct OpenWorkFiles {
  platform::TextFile* tmp = nullptr;
  platform::TextFile* ver = nullptr;
  platform::TextFile* vern = nullptr;
  platform::TextFile* face = nullptr;
  platform::TextFile* mat = nullptr;
};

struct Scanner {
  Scanner(Conversion& c, platform::TextFile* surf_file) : conversion(c), surf(surf_file) {}

  Conversion& conversion;  // receives the error number and the work-file log
  platform::TextFile* surf;
  OpenWorkFiles files;
  std::string line;        // the line being classified, its line feed included
  std::string_view chunk;  // what the tests of this iteration look at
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
};

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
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
void write_group_header(platform::TextFile* face, std::int32_t group, const char* rest) {
  platform::write_text(face, "fac ");
  platform::write_text(face, decimal(group));
  platform::write_text(face, rest);
}

// Printed for a count of 2 or more, or of exactly 1; nothing for less.
void print_count(std::int32_t count, const char* plural, const char* singular) {
  if (count >= 2) {
    platform::console_print(plural, static_cast<int>(count));
  } else if (count == 1) {
    platform::console_print(singular);
  }
}

void fail_work_file(Conversion& c) {
  platform::console_print(kCannotCreateWork);
  c.error_number = kErrorCannotCreateWork;
}

// The count on a header line.
std::int32_t header_count(Scanner& s, std::string_view text) {
  remove_stale_search_file(s.conversion.work_files);
  return text::second_field_number(text);
}

// Step 1.
void start_stage1(Conversion& c) {
  platform::console_print(kStartMessage);
  c.start_time = platform::timeGetTime();
}

// Step 2: the MQO document into "tmp.$$$", every tab dropped and the blanks that indent
// a line dropped too, so that the keyword tests see a line from its first word.
void copy_without_tabs(platform::TextFile* mqo, platform::TextFile* tmp) {
  if (mqo == nullptr)
    return;
  text::ChunkBuffer character;
  bool at_line_start = true;
  while (text::read_chunk(character, kLimitTabFreeCopy, mqo)) {
    char c = character.text[0];
    if (c == '\t' || (c == ' ' && at_line_start))
      continue;
    platform::write_text(tmp, character.view());
    at_line_start = c == '\n';
  }
}

// Step 2. False when "tmp.$$$" cannot be created or opened again for reading.
bool make_tab_free_copy(Scanner& s, platform::TextFile* mqo) {
  Conversion& c = s.conversion;
  platform::TextFile* tmp = create_work_file(WorkFile::kTmp, c.work_files);
  if (tmp == nullptr) {
    fail_work_file(c);
    platform::close_text_file(mqo);
    return false;
  }
  platform::console_print(kCreatingTmp);
  copy_without_tabs(mqo, tmp);
  platform::console_print(kFinishTmp);
  bool copied = platform::close_text_file(tmp);
  platform::close_text_file(mqo);
  if (!copied) {
    fail_work_file(c);  // the disk took only part of the copy
    return false;
  }
  s.files.tmp = reopen_work_file(WorkFile::kTmp);
  if (s.files.tmp == nullptr) {
    platform::console_print(kCannotOpenTmp);
    c.error_number = kErrorCannotOpenWork;
    return false;
  }
  return true;
}

// Step 3. Stops at the first work file that cannot be created.
bool create_other_work_files(Scanner& s) {
  Conversion& c = s.conversion;
  platform::console_print(kCreatingOthers);
  s.files.ver = create_work_file(WorkFile::kVer, c.work_files);
  if (s.files.ver != nullptr)
    s.files.vern = create_work_file(WorkFile::kVern, c.work_files);
  if (s.files.vern != nullptr)
    s.files.face = create_work_file(WorkFile::kFace, c.work_files);
  if (s.files.face == nullptr) {
    fail_work_file(c);
    return false;
  }
  platform::console_print(kFinishOthers);
  return true;
}

// The next chunk for the current read mode; false at the end of "tmp.$$$".
bool next_chunk(Scanner& s) {
  if (s.header_rest_pending) {
    s.header_rest_pending = false;
    s.chunk = header_rest(s.line);
    return true;
  }
  if (!text::read_line(s.line, s.files.tmp))
    return false;
  s.line_count = text::count_line_end(s.line, s.line_count);  // test 1
  s.chunk = s.read_mode == kLimitClassify ? first_piece(s.line) : std::string_view(s.line);
  return true;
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

// Test 2. A last line "Eof" without a line feed is the end marker as well.
void test_end_marker(Scanner& s) {
  if (s.chunk == kEndMarker || (s.chunk == kEndMarkerAtEndOfInput && s.line == s.chunk)) {
    s.end_flag = true;
    s.state = ScannerState::kIdle;
  }
}

// Test 3. Only the first "Material N {" line opens the material copy; "MaterialEx2" and
// any later material chunk are passed over like any unknown chunk.
bool test_material_header(Scanner& s) {
  if (!classifying_first_piece(s) || s.chunk != kMaterialPiece)
    return false;
  if (s.material_chunk_seen || !starts_with(s.line, kMaterialHeaderLine))
    return false;
  s.material_chunk_seen = true;
  s.state = ScannerState::kMaterialHeader;
  s.read_mode = kLimitMaterialHeaderRest;
  s.header_rest_pending = true;
  return true;
}

// Test 4.
void test_document_header(Scanner& s) {
  if (!classifying_first_piece(s) || s.chunk != kDocumentHeaderPiece)
    return;
  if (s.surf != nullptr)
    platform::write_text(s.surf, kSurfHeaderLine);
  s.header_flag = true;
  s.state = ScannerState::kIdle;
}

// Test 5. After a vertex chunk an object line also ends the iteration and brings the
// classify mode back, since that object's own chunks follow.
bool test_object(Scanner& s) {
  if (classifying_first_piece(s) && s.chunk == kObjectPiece) {
    s.object_count = text::saturating_add(s.object_count, 1);
    return false;
  }
  if (s.read_mode == kLimitAfterVertexChunk && starts_with(s.line, kObjectLine)) {
    s.object_count = text::saturating_add(s.object_count, 1);
    s.read_mode = kLimitClassify;
    return true;
  }
  return false;
}

// Keeps face group k of "face.$$$" with vertex chunk k: an object without a face chunk
// gets an empty group before the next object's vertices are counted.
void pair_face_groups(Scanner& s) {
  if (s.files.face == nullptr)
    return;
  while (s.file_group_count < s.vertex_group_number) {
    s.file_group_count = text::saturating_add(s.file_group_count, 1);
    write_group_header(s.files.face, s.file_group_count, " {\n}\n");
  }
}

// Test 6. Binary vertex chunks cannot pass through text-mode reading: the document is
// refused as soon as one is met.
bool test_vertex_header(Scanner& s) {
  if (!vertex_header_mode(s))
    return false;
  if (starts_with(s.line, kBinaryVertexLine)) {
    s.conversion.error_number = kErrorUnreadable;
    return true;
  }
  if (!starts_with(s.line, kVertexHeaderLine))
    return false;
  if (s.object_count == 0)
    s.conversion.error_number = kErrorUnreadable;
  pair_face_groups(s);
  s.state = ScannerState::kVertexHeader;
  s.read_mode = kLimitVertexHeaderRest;
  s.header_rest_pending = true;
  return true;
}

// Test 7. The count is read from the whole header line.
bool test_face_header(Scanner& s) {
  if (!(classifying_first_piece(s) || reading_whole_line(s)))
    return false;
  if (!starts_with(s.line, kFaceHeaderLine))
    return false;
  std::int32_t n = header_count(s, s.line);
  s.total_face_count = text::saturating_add(s.total_face_count, n);
  s.face_group_number = text::saturating_add(s.face_group_number, 1);
  s.file_group_count = text::saturating_add(s.file_group_count, 1);
  write_group_header(s.files.face, s.file_group_count, " {\n");
  platform::console_print(kConvertingFaces, static_cast<int>(s.face_group_number));
  s.state = ScannerState::kFaceChunk;
  s.read_mode = kLimitFaceChunk;
  s.face_chunk_line_count = 0;
  return true;
}

// Step 5, item 4: one character at a time into "mat.$$$", never classified, until as
// many line feeds as the header declares have been copied or the input ends. The check
// follows each character, so at least one character is copied.
void copy_material_lines(Scanner& s) {
  text::ChunkBuffer character;
  do {
    if (!text::read_chunk(character, kLimitMaterialCopy, s.files.tmp))
      break;
    platform::write_text(s.files.mat, character.view());
    if (character.text[0] == '\n') {
      s.material_line_count = text::saturating_add(s.material_line_count, 1);
      s.line_count = text::saturating_add(s.line_count, 1);
    }
  } while (s.material_line_count != s.material_count);
}

// Step 5 (test 8): the chunk is the rest of the material header line, "al N {\n".
// False when "mat.$$$" cannot be created.
bool copy_materials(Scanner& s) {
  s.material_line_count = 0;
  platform::console_print(kConvertingMaterials);
  s.material_count = header_count(s, s.chunk);
  s.files.mat = create_work_file(WorkFile::kMat, s.conversion.work_files);
  if (s.files.mat == nullptr) {
    fail_work_file(s.conversion);
    return false;
  }
  copy_material_lines(s);
  std::int32_t catch_all = text::saturating_add(s.material_line_count, 1);
  platform::write_text(s.files.mat, "\"mat");
  platform::write_text(s.files.mat, decimal(catch_all));
  platform::write_text(s.files.mat, "\" col(0.000 0.000 1.000 1.000) emi(0.000)\n");
  print_count(s.material_count, kMaterialsConverted, kMaterialConverted);
  s.state = ScannerState::kIdle;
  s.read_mode = kLimitClassify;
  return true;
}

// Test 9: the chunk is the rest of the vertex header line, " N {\n".
void open_vertex_chunk(Scanner& s) {
  std::int32_t n = header_count(s, s.chunk);
  s.total_vertex_count = text::saturating_add(s.total_vertex_count, n);
  platform::write_text(s.files.vern, " ");
  platform::write_text(s.files.vern, decimal(n));
  platform::write_text(s.files.vern, "\n");
  s.state = ScannerState::kVertexChunk;
  s.read_mode = kLimitVertexChunk;
  s.vertex_chunk_line_count = 0;
  s.vertex_group_number = text::saturating_add(s.vertex_group_number, 1);
  platform::console_print(kConvertingVertexes, static_cast<int>(s.vertex_group_number));
}

// Tests 10 and 11. Empty lines are not copied: stage 2 would take an empty vertex line
// for a vertex and lose the face line after an empty face line.
void copy_chunk_line(Scanner& s) {
  if (s.chunk == kChunkCloser || s.chunk == kEmptyLine)
    return;
  if (s.state == ScannerState::kVertexChunk) {
    platform::write_text(s.files.ver, s.chunk);
    s.vertex_chunk_line_count = text::saturating_add(s.vertex_chunk_line_count, 1);
  } else if (s.state == ScannerState::kFaceChunk) {
    platform::write_text(s.files.face, s.chunk);
    s.face_chunk_line_count = text::saturating_add(s.face_chunk_line_count, 1);
  }
}

// Test 12. The state decides what a "}" line closes, so an empty chunk is closed by its
// own closer; the count of copied lines is reported only when there were any.
void close_chunk(Scanner& s) {
  if (s.chunk != kChunkCloser)
    return;
  if (s.state == ScannerState::kVertexChunk) {
    print_count(s.vertex_chunk_line_count, kVertexesConverted, kVertexConverted);
    s.read_mode = kLimitAfterVertexChunk;
    s.state = ScannerState::kIdle;
    s.vertex_chunk_line_count = 0;
  } else if (s.state == ScannerState::kFaceChunk) {
    print_count(s.face_chunk_line_count, kFacesConverted, kFaceConverted);
    s.read_mode = kLimitClassify;
    s.state = ScannerState::kIdle;
    s.face_chunk_line_count = 0;
    platform::write_text(s.files.face, kChunkCloser);
  }
}

void reject_document(Scanner& s) {
  platform::console_print(kNotMetasequoia);
  s.conversion.error_number = kErrorUnreadable;
}

// What one iteration of the classifier loop does after its next chunk.
enum class Classified { kNextChunk, kLeaveLoop };

// Tests 2 to 13 in their order on the current chunk (test 1 counted its line feed).
Classified classify_chunk(Scanner& s) {
  test_end_marker(s);
  if (test_material_header(s))
    return Classified::kNextChunk;
  test_document_header(s);
  if (test_object(s))
    return Classified::kNextChunk;
  if (test_vertex_header(s))
    return Classified::kNextChunk;
  if (test_face_header(s))
    return Classified::kNextChunk;
  if (s.state == ScannerState::kMaterialHeader && !copy_materials(s))
    return Classified::kLeaveLoop;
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

// Step 4. A document that never showed its header line, even one without any line, is
// refused here, so stage 2 never runs without "mat.$$$" and the SURF header line.
void run_classifier(Scanner& s) {
  while (s.conversion.error_number == kErrorNone && next_chunk(s)) {
    if (classify_chunk(s) == Classified::kLeaveLoop)
      break;
  }
  if (!s.header_flag && s.conversion.error_number == kErrorNone)
    reject_document(s);
}

// Step 6. A work file the disk did not take whole would give stage 2 part of the model,
// so it fails the conversion as a work file that cannot be created.
void close_work_files(Scanner& s) {
  bool written = platform::close_text_file(s.files.mat);
  written = platform::close_text_file(s.files.ver) && written;
  written = platform::close_text_file(s.files.vern) && written;
  written = platform::close_text_file(s.files.face) && written;
  platform::close_text_file(s.files.tmp);
  s.files = OpenWorkFiles{};
  remove_work_file(WorkFile::kTmp);
  if (!written && s.conversion.error_number != kErrorCannotCreateWork)
    fail_work_file(s.conversion);
}

// Step 7, item 1, with no material chunk: "mat.$$$" holds the catch-all material only.
void write_single_catch_all(Scanner& s) {
  platform::TextFile* mat = create_work_file(WorkFile::kMat, s.conversion.work_files);
  if (mat == nullptr) {
    fail_work_file(s.conversion);
    return;
  }
  platform::console_print(kNoMaterial);
  platform::write_text(mat, "\"mat1\" col(0.000 0.000 1.000 1.000) emi(0.000)\n");
  if (!platform::close_text_file(mat))
    fail_work_file(s.conversion);
}

// Step 7. The messages and errors for missing parts need the header; after a work file
// could not be created they would only hide that failure, so they are left out then.
void print_summary(Scanner& s) {
  Conversion& c = s.conversion;
  auto parts_known = [&] { return s.header_flag && c.error_number != kErrorCannotCreateWork; };
  print_count(s.material_count, kMaterialsFound, kMaterialFound);
  if (s.material_count == 0 && parts_known())
    write_single_catch_all(s);
  print_count(s.object_count, kObjectsFound, kObjectFound);
  if (s.object_count == 0 && parts_known()) {
    platform::console_print(kNoObject);
    c.error_number = kErrorUnreadable;
  }
  print_count(s.total_face_count, kFacesFound, kFaceFound);
  if (s.total_face_count == 0 && parts_known())
    platform::console_print(kNoFaces);
  print_count(s.total_vertex_count, kVertexesFound, kVertexFound);
  if (s.total_vertex_count == 0 && parts_known()) {
    platform::console_print(kNoVertex);
    c.error_number = kErrorUnreadable;
  }
  if (!s.end_flag && parts_known())
    c.error_number = kErrorUnreadable;
  platform::console_print(kLinesConverted, static_cast<int>(s.line_count));
  if (c.error_number == kErrorNone)
    platform::console_print(kStage1Completed);
}

}  // namespace

void run_stage1(platform::TextFile* mqo, platform::TextFile* surf, Conversion& conversion) {
  Scanner s(conversion, surf);
  start_stage1(conversion);
  if (make_tab_free_copy(s, mqo) && create_other_work_files(s))
    run_classifier(s);
  close_work_files(s);
  print_summary(s);
  conversion.material_count = s.material_count;
  conversion.total_face_count = s.total_face_count;
}

}  // namespace scan
