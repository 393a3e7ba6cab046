// scan: binary vertex chunks decoded into text vertex chunks.
#include "scan/binary_vertices.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace scan {
namespace {

constexpr std::string_view kTextVertexWord = "vertex ";
constexpr std::string_view kChunkOpener = " {\n";
constexpr std::string_view kChunkCloser = "}";
constexpr std::string_view kLineEnd = "\n";
constexpr int kDecimals = 4;
// The next character of a header or Vector line, tabs dropped as everywhere in the copy.
struct Lookahead {
  ModelBytes& in;
  int& c;
  void advance() {
    do {
      c = in.next_char();
    } while (c == '\t');
  }
};

void skip_blanks(Lookahead& in) {
  while (in.c == ' ')
    in.advance();
}

bool take(Lookahead& in, char expected) {
  if (in.c != expected)
    return false;
  in.advance();
  return true;
}

// The rest of a line that opens the chunk, read by `line` up to its line feed, which stays
// the current character.
bool take_opening_line(Lookahead& in, text::BinaryChunkLine& line) {
  in.advance();
  while (in.c != '\n' && in.c != platform::kEndOfText) {
    if (!line.take(static_cast<char>(in.c)))
      return false;
    in.advance();
  }
  return in.c == '\n' && line.complete();
}

// "N {" after the word "BVertex ".
bool take_header_rest(Lookahead& in, std::int64_t& vertices) {
  text::BinaryChunkLine header(text::BinaryChunkLine::Kind::kHeader);
  if (!take_opening_line(in, header))
    return false;
  vertices = header.vertices();
  return true;
}

// "Vector n [b]" with its indentation: the raw bytes follow its line feed.
bool take_vector_line(Lookahead& in, std::int64_t& vertices, std::int64_t& bytes) {
  text::BinaryChunkLine vector(text::BinaryChunkLine::Kind::kVector);
  if (!take_opening_line(in, vector))
    return false;
  vertices = vector.vertices();
  bytes = vector.bytes();
  return true;
}

// The line end right after the raw bytes.
bool take_line_end_after_bytes(Lookahead& in) {
  in.advance();
  return take(in, '\n');
}

// The closer "}" with its indentation, up to its line feed (or the end of the document right
// after it), which stays the current character.
bool take_closer(Lookahead& in) {
  skip_blanks(in);
  if (!take(in, '}'))
    return false;
  return in.c == '\n' || in.c == platform::kEndOfText;
}

float little_endian_float(const unsigned char* bytes) {
  std::uint32_t bits =
      static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return std::bit_cast<float>(bits);
}

// Line feed bytes among raw bytes: lines of the model, as a text editor counts them.
std::int64_t line_feeds_in(const unsigned char* bytes, std::size_t count) {
  return static_cast<std::int64_t>(std::count(bytes, bytes + count, '\n'));
}

}  // namespace

std::size_t format_vertex_line(const unsigned char (&bytes)[kBytesPerVertex],
                               char (&line)[kVertexLineCapacity]) {
  char* out = line;
  char* end = line + kVertexLineCapacity;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    float value = little_endian_float(bytes + 4 * axis);
    if (!std::isfinite(value))
      return 0;
    auto [next, error] =
        std::to_chars(out, end, static_cast<double>(value), std::chars_format::fixed, kDecimals);
    if (error != std::errc() || next == end)
      return 0;
    *next++ = axis < 2 ? ' ' : '\n';
    out = next;
  }
  return static_cast<std::size_t>(out - line);
}

bool BinaryChunkReader::failed_at(BinaryChunkProblem problem, std::int64_t line) {
  copy_.problem = problem;
  copy_.problem_line = line;
  return false;
}

bool BinaryChunkReader::begin(ModelBytes& in, TextBlock& out) {
  Lookahead ahead{in, lookahead_};
  if (!take_header_rest(ahead, copy_.header_vertices))
    return failed_at(BinaryChunkProblem::kHeaderLine, 0);
  copy_.line_feeds_read = 1;
  if (!take_vector_line(ahead, copy_.vector_vertices, copy_.bytes))
    return failed_at(BinaryChunkProblem::kVectorLine, 1);
  copy_.line_feeds_read = 2;
  if (copy_.vector_vertices != copy_.header_vertices ||
      copy_.bytes != copy_.header_vertices * static_cast<std::int64_t>(kBytesPerVertex))
    return failed_at(BinaryChunkProblem::kCountsDisagree, 1);
  out.append(kTextVertexWord);
  out.append(std::to_string(copy_.header_vertices));
  out.append(kChunkOpener);
  copy_.line_feeds_written = 1;
  return true;
}

// Raw bytes of whole vertices, one text line each.
bool BinaryChunkReader::next(ModelBytes& in, TextBlock& out) {
  if (done_ == copy_.header_vertices)
    return false;
  unsigned char raw[kVerticesPerPart][kBytesPerVertex];
  char line[kVertexLineCapacity];
  std::int64_t left = copy_.header_vertices - done_;
  std::size_t batch = left < static_cast<std::int64_t>(kVerticesPerPart)
                          ? static_cast<std::size_t>(left)
                          : kVerticesPerPart;
  std::size_t wanted = batch * kBytesPerVertex;
  std::size_t got = in.read_raw(reinterpret_cast<char*>(raw), wanted);
  copy_.line_feeds_read += line_feeds_in(&raw[0][0], got);
  if (got != wanted)
    return failed_at(BinaryChunkProblem::kEndsInsideBytes, 1);
  for (std::size_t v = 0; v < batch; ++v) {
    std::size_t length = format_vertex_line(raw[v], line);
    if (length == 0) {
      copy_.bad_vertex = done_ + static_cast<std::int64_t>(v) + 1;
      return failed_at(BinaryChunkProblem::kNotFinite, 1);
    }
    out.append(std::string_view(line, length));
  }
  copy_.line_feeds_written += static_cast<std::int64_t>(batch);
  done_ += static_cast<std::int64_t>(batch);
  return true;
}

bool BinaryChunkReader::end(ModelBytes& in, TextBlock& out) {
  Lookahead ahead{in, lookahead_};
  if (!take_line_end_after_bytes(ahead))
    return failed_at(BinaryChunkProblem::kNoCloser, copy_.line_feeds_read);
  copy_.line_feeds_read += 1;
  if (!take_closer(ahead))
    return failed_at(BinaryChunkProblem::kNoCloser, copy_.line_feeds_read);
  out.append(kChunkCloser);
  if (lookahead_ == '\n') {
    out.append(kLineEnd);
    copy_.line_feeds_read += 1;
    copy_.line_feeds_written += 1;
  }
  return true;
}

}  // namespace scan
