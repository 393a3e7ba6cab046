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
// Raw bytes decoded per read: a whole number of vertices.
constexpr std::size_t kVerticesPerRead = 1024;

// The next character of a header or Vector line, tabs dropped as everywhere in the copy.
struct Lookahead {
  platform::TextFile* file;
  int c = platform::kEndOfText;
  void advance() {
    do {
      c = platform::read_text_char(file);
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

// N vertices of raw bytes, one text line each.
void copy_vertex_lines(platform::TextFile* mqo, platform::TextFile* tmp, BinaryChunkCopy& copy) {
  unsigned char raw[kVerticesPerRead][kBytesPerVertex];
  char line[kVertexLineCapacity];
  std::int64_t done = 0;
  while (done < copy.header_vertices) {
    std::int64_t left = copy.header_vertices - done;
    std::size_t batch = left < static_cast<std::int64_t>(kVerticesPerRead)
                            ? static_cast<std::size_t>(left)
                            : kVerticesPerRead;
    std::size_t wanted = batch * kBytesPerVertex;
    std::size_t got = platform::read_raw_bytes(mqo, reinterpret_cast<char*>(raw), wanted);
    copy.line_feeds_read += line_feeds_in(&raw[0][0], got);
    if (got != wanted) {
      copy.problem = BinaryChunkProblem::kEndsInsideBytes;
      return;
    }
    for (std::size_t v = 0; v < batch; ++v) {
      std::size_t length = format_vertex_line(raw[v], line);
      if (length == 0) {
        copy.problem = BinaryChunkProblem::kNotFinite;
        copy.bad_vertex = done + static_cast<std::int64_t>(v) + 1;
        return;
      }
      platform::write_text(tmp, std::string_view(line, length));
    }
    copy.line_feeds_written += static_cast<std::int64_t>(batch);
    done += static_cast<std::int64_t>(batch);
  }
}

BinaryChunkCopy failed_at(BinaryChunkCopy copy, BinaryChunkProblem problem, std::int64_t line) {
  copy.problem = problem;
  copy.problem_line = line;
  return copy;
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

BinaryChunkCopy copy_binary_vertex_chunk(platform::TextFile* mqo, platform::TextFile* tmp) {
  Lookahead in{mqo};
  BinaryChunkCopy copy;
  if (!take_header_rest(in, copy.header_vertices))
    return failed_at(copy, BinaryChunkProblem::kHeaderLine, 0);
  copy.line_feeds_read = 1;
  if (!take_vector_line(in, copy.vector_vertices, copy.bytes))
    return failed_at(copy, BinaryChunkProblem::kVectorLine, 1);
  copy.line_feeds_read = 2;
  if (copy.vector_vertices != copy.header_vertices ||
      copy.bytes != copy.header_vertices * static_cast<std::int64_t>(kBytesPerVertex))
    return failed_at(copy, BinaryChunkProblem::kCountsDisagree, 1);
  platform::write_text(tmp, kTextVertexWord);
  platform::write_text(tmp, std::to_string(copy.header_vertices));
  platform::write_text(tmp, kChunkOpener);
  copy.line_feeds_written = 1;
  copy_vertex_lines(mqo, tmp, copy);
  if (!copy.copied())
    return failed_at(copy, copy.problem, 1);
  if (!take_line_end_after_bytes(in))
    return failed_at(copy, BinaryChunkProblem::kNoCloser, copy.line_feeds_read);
  copy.line_feeds_read += 1;
  if (!take_closer(in))
    return failed_at(copy, BinaryChunkProblem::kNoCloser, copy.line_feeds_read);
  platform::write_text(tmp, kChunkCloser);
  if (in.c == '\n') {
    platform::write_text(tmp, kLineEnd);
    copy.line_feeds_read += 1;
    copy.line_feeds_written += 1;
  }
  return copy;
}

}  // namespace scan
