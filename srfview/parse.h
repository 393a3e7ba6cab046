// srfview: reading a SURF file into a Model, piece by piece as the file is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "srfview/model.h"

namespace srfview {

// Lines read past without a fault, as mqo2srf can write them: what of them could be read
// is kept.
struct PassedOver {
  std::size_t vertex_lines = 0;  // with other than three coordinates: a missing one read as 0,
                                 // those past the third left out
  std::size_t empty_faces = 0;   // face blocks whose vertex index line lists no index: no face
  std::size_t header_lines = 0;  // SURF lines after the first
  std::int64_t first_line = 0;   // the first of them, 1-based; 0 when there is none
};

struct ParseResult {
  Model model;
  bool ok = false;
  std::int64_t error_line = 0;  // 1-based line of the fault; 0 when the fault is not one line's
  std::string error;            // what is wrong, empty when ok
  std::size_t faces_out_of_range = 0;  // faces not drawn: a vertex index out of range
  std::size_t pairs_out_of_range = 0;  // translucency pairs naming no face block
  PassedOver passed_over;
};

// How a SurfReader reads the lines after the header: in rounds, once at least `round` bytes
// wait, each round's whole lines cut into up to `parts` parts read side by side while the
// next round is taken in (rounds shorter than `side_by_side_from` are read in order, before
// more is taken). The model and the faults found are the same whatever the plan.
struct ReadingPlan {
  std::size_t round = std::size_t{4} << 20;
  std::size_t parts = 0;  // 0: one for each thread
  std::size_t side_by_side_from = std::size_t{256} << 10;
  std::size_t threads = 0;  // the parts are read on up to this many threads; 0: one per core
};

// In order, each line as soon as it is whole, on the caller's thread: what the tests read the
// other plans against.
inline constexpr ReadingPlan kInOrder{0, 1, 0, 1};

// The most bytes a SurfReader takes at once.
constexpr std::size_t kReadPiece = std::size_t{1} << 20;

// Reads a SURF text given in pieces of any size: line ends CR LF or LF, any run of blanks or
// tabs between fields. A text whose first line is not SURF is refused as soon as its first
// bytes show it, and nothing is read past the round that holds the end line. The text is
// written straight into the reader's memory (space(), then took()) or copied there (feed()).
class SurfReader {
 public:
  explicit SurfReader(const ReadingPlan& plan = {});
  ~SurfReader();
  SurfReader(const SurfReader&) = delete;
  SurfReader& operator=(const SurfReader&) = delete;

  // Room for the next `most` bytes of the text (kReadPiece at most), valid until the next
  // call.
  std::span<char> space(std::size_t most = kReadPiece);
  // The first `count` bytes of space() hold the next bytes of the text; false once no more
  // is needed (the end line has been read, or a fault found).
  bool took(std::size_t count);

  // Takes the next piece of the text, as space() and took() would; false once no more is
  // needed.
  bool feed(std::string_view piece);

  // The model read, or the fault; called once, after the last piece.
  ParseResult finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A whole SURF text at once.
ParseResult parse_surf(std::string_view text, const ReadingPlan& plan = {});

// "srfview: FILE: WHAT", the form of every message about a file; the name as shown() shows
// it.
std::string file_message(const std::string& path, const std::string& what);

// The error line for a failed parse: "srfview: FILE:LINE: WHAT" (or "srfview: FILE: WHAT").
std::string parse_error_line(const std::string& path, const ParseResult& result);

// The warning lines for skipped faces and pairs, one per kind, and one for the lines passed
// over, each ending in a line feed.
std::string parse_warning_lines(const std::string& path, const ParseResult& result);

}  // namespace srfview
