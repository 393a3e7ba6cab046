// scan: binary vertex chunks decoded into text vertex chunks.
#include "scan/binary_vertices.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace scan {
namespace {

constexpr std::string_view kVectorWord = "Vector";
constexpr std::string_view kTextVertexWord = "vertex ";
constexpr std::string_view kChunkOpener = " {\n";
constexpr std::string_view kChunkCloser = "}";
constexpr std::string_view kLineEnd = "\n";
constexpr int kDecimals = 4;
// The most vertices a chunk may declare: the counts are 32-bit everywhere after the copy.
constexpr std::int64_t kMaxVertexCount = 2147483647;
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

bool take_word(Lookahead& in, std::string_view word) {
  for (char expected : word) {
    if (!take(in, expected))
      return false;
  }
  return true;
}

// One or more decimal digits of a value no larger than `limit`.
bool take_count(Lookahead& in, std::int64_t limit, std::int64_t& count) {
  if (in.c < '0' || in.c > '9')
    return false;
  count = 0;
  while (in.c >= '0' && in.c <= '9') {
    count = count * 10 + (in.c - '0');
    if (count > limit)
      return false;
    in.advance();
  }
  return true;
}

// "N {" after the word "BVertex ", up to its line feed, which stays the current character.
bool take_header_rest(Lookahead& in, std::int64_t& vertices) {
  in.advance();
  skip_blanks(in);
  if (!take_count(in, kMaxVertexCount, vertices))
    return false;
  skip_blanks(in);
  if (!take(in, '{'))
    return false;
  skip_blanks(in);
  return in.c == '\n';
}

// "Vector n [b]" with its indentation, up to its line feed, which stays the current
// character: the raw bytes follow it.
bool take_vector_line(Lookahead& in, std::int64_t& vertices, std::int64_t& bytes) {
  in.advance();
  skip_blanks(in);
  if (!take_word(in, kVectorWord))
    return false;
  skip_blanks(in);
  if (!take_count(in, kMaxVertexCount, vertices))
    return false;
  skip_blanks(in);
  if (!take(in, '['))
    return false;
  constexpr auto kMaxBytes = kMaxVertexCount * static_cast<std::int64_t>(kBytesPerVertex);
  if (!take_count(in, kMaxBytes, bytes))
    return false;
  if (!take(in, ']'))
    return false;
  skip_blanks(in);
  return in.c == '\n';
}

// The line end right after the raw bytes, then the closer "}" with its indentation, up to
// its line feed (or the end of the document right after it), which stays the current
// character.
bool take_closer(Lookahead& in) {
  in.advance();
  if (!take(in, '\n'))
    return false;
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

// N vertices of raw bytes, one text line each.
bool copy_vertex_lines(platform::TextFile* mqo, platform::TextFile* tmp, std::int64_t vertices) {
  unsigned char raw[kVerticesPerRead][kBytesPerVertex];
  char line[kVertexLineCapacity];
  while (vertices > 0) {
    std::size_t batch = vertices < static_cast<std::int64_t>(kVerticesPerRead)
                            ? static_cast<std::size_t>(vertices)
                            : kVerticesPerRead;
    std::size_t wanted = batch * kBytesPerVertex;
    if (platform::read_raw_bytes(mqo, reinterpret_cast<char*>(raw), wanted) != wanted)
      return false;  // the document ends inside the bytes
    for (std::size_t v = 0; v < batch; ++v) {
      std::size_t length = format_vertex_line(raw[v], line);
      if (length == 0)
        return false;
      platform::write_text(tmp, std::string_view(line, length));
    }
    vertices -= static_cast<std::int64_t>(batch);
  }
  return true;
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

bool copy_binary_vertex_chunk(platform::TextFile* mqo, platform::TextFile* tmp) {
  Lookahead in{mqo};
  std::int64_t header_vertices = 0, vector_vertices = 0, bytes = 0;
  if (!take_header_rest(in, header_vertices) || !take_vector_line(in, vector_vertices, bytes))
    return false;
  if (vector_vertices != header_vertices ||
      bytes != header_vertices * static_cast<std::int64_t>(kBytesPerVertex))
    return false;
  platform::write_text(tmp, kTextVertexWord);
  platform::write_text(tmp, std::to_string(header_vertices));
  platform::write_text(tmp, kChunkOpener);
  if (!copy_vertex_lines(mqo, tmp, header_vertices) || !take_closer(in))
    return false;
  platform::write_text(tmp, kChunkCloser);
  if (in.c == '\n')
    platform::write_text(tmp, kLineEnd);
  return true;
}

}  // namespace scan
