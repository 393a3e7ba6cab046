// scan: what stage 1 keeps while it reads the model, and the steps its files share: the
// classifier (scan/classifier.cpp), the places of its failures (scan/failure_places.cpp), the
// summary and the hand-over (scan/summary.cpp), the second reading (scan/second_reading.cpp),
// and the reading itself (scan/scanner.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/conversion.h"
#include "core/failure.h"
#include "core/handover.h"
#include "platform/byte_source.h"
#include "scan/chunk_reads.h"
#include "scan/line_heads.h"
#include "scan/outputs.h"
#include "scan/tab_free_copy.h"

namespace scan {

// The SURF file's first line, written where the document header line stands.
inline constexpr std::string_view kSurfHeaderLine = "SURF\n";

enum class ScannerState {
  kIdle,
  kMaterialHeader,
  kMaterialLines,
  kVertexHeader,
  kVertexChunk,
  kFaceChunk
};

// The work files stage 1 writes, held by the conversion; none until created.
struct OpenWorkFiles {
  platform::TextFile* tmp = nullptr;
  platform::TextFile* ver = nullptr;
  platform::TextFile* vern = nullptr;
  platform::TextFile* face = nullptr;
  platform::TextFile* mat = nullptr;
};

// What stage 1 keeps while it reads the model: where its outputs go, the line being classified,
// the scanner's state, and the counts of what it found.
struct Scanner {
  Scanner(core::Conversion& c, const core::ConsoleSink& sink, platform::TextFile* surf_file,
          Outputs what)
      : conversion(c), console(sink), surf(surf_file), outputs(what) {}

  core::Conversion& conversion;  // receives the error number and holds the work files
  const core::ConsoleSink& console;
  platform::TextFile* surf;  // the caller's
  Outputs outputs;
  CopyRecord copy;  // the copy's lines against the model's
  OpenWorkFiles files;
  VertexSink vertex_lines;
  FaceSink faces;
  bool late_document_header = false;  // a header line after vertex lines went to the SURF
  bool line_copied_whole = false;     // the line the loop ends on went whole into a work file
  bool search_file_due = false;       // a count was read: "serch.$$$" goes once the copy is whole
  std::int32_t surf_headers_due = 0;  // SURF header lines that wait for the copy
  LineHeads line;                     // the line being classified
  std::string_view chunk;             // what the tests of this iteration look at
  ChunkReads reads;                   // the read mode, and where the chunk stands in its line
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

// The head of the line being classified.
inline std::string_view head(const Scanner& s) {
  return line_head(s.line);
}

// ---- the reading (scan/scanner.cpp)
// Creates "ver.$$$", "vern.$$$" and "face.$$$" and points the outputs at them; the file that
// could not be created, if one could not.
std::optional<core::WorkFile> create_other_work_files(Scanner& s);
// The model, from where its source stands, copied into "tmp.$$$" and classified; false when
// that failed, with nothing of the classifier counting.
bool read_model(Scanner& s, platform::ByteSource& model, std::size_t block_size);
// Ends the writing of the work files and removes "tmp.$$$".
void close_work_files(Scanner& s);

// ---- the classifier (scan/classifier.cpp)
void run_classifier(Scanner& s);

// ---- the places of failures (scan/failure_places.cpp)
// The number of the line being classified, from 1.
std::int32_t line_number(const Scanner& s);
// The model's number of a line of the tab-free copy.
std::int32_t model_line(const Scanner& s, std::int32_t copy_line);
core::FailurePlace place_of_line(const Scanner& s, const char* what);
core::FailurePlace place_of_model(const Scanner& s, const char* what = nullptr);
core::FailurePlace place_of_failed_chunk(const Scanner& s);
// Fails the conversion for a work file that cannot be created or written.
void fail_to_create(Scanner& s, core::WorkFile file);

// ---- the summary and the hand-over (scan/summary.cpp)
void print_count(const Scanner& s, std::int32_t count, const char* plural, const char* singular);
void print_summary(Scanner& s);
core::Handover hand_over(Scanner& s);
void hand_over_counts(const Scanner& s, core::Handover& handover);

// ---- the second reading (scan/second_reading.cpp)
void begin_surf_again(Scanner& s, platform::ByteSource& model, std::size_t block_size,
                      core::Handover& handover);

}  // namespace scan
