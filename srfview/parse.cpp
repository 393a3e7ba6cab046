// srfview: reading a SURF file into a Model, piece by piece as the file is read.
#include "srfview/parse.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "srfview/parallel.h"
#include "srfview/shown_text.h"

namespace srfview {

namespace {

constexpr std::uint64_t kMaxColourCode = 32767;
// The lines of a face block read at once: digits of a colour code and of an index (so that
// no index read so reaches kOutOfRange), and the block's lines.
constexpr std::uint32_t kColourDigits = 5;
constexpr std::uint32_t kPlainIndexDigits = 9;
constexpr std::int64_t kLinesOfAFaceBlock = 4;
constexpr std::int64_t kLinesOfABrightFaceBlock = 5;
constexpr std::uint64_t kMaxTranslucency = 255;
constexpr std::uint32_t kOutOfRange = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kExponentCap = 1'000'000'000;  // far past any float's exponent
constexpr std::string_view kHeader = "SURF";
// How far past an even cut of a text the reading looks for the start of a face block.
constexpr std::size_t kLookForFaceBlock = 64 << 10;

constexpr const char* kNotSurf = "not a SURF file (the first line is not SURF)";
constexpr const char* kBadVertex = "malformed vertex line (needs decimal coordinates)";
constexpr int kCoordinates = 3;
constexpr const char* kNonFiniteVertex =
    "malformed vertex line (a coordinate is not a finite single-precision number)";
constexpr const char* kBadPairs =
    "malformed translucency line (needs pairs of face number and value)";
constexpr const char* kBadColour = "malformed colour line (needs one code from 0 to 32767)";
constexpr const char* kBadIndices = "malformed vertex index line (needs decimal indices)";

// A blank, a tab, CR, VT or FF: the characters from tab to CR but the line feed.
bool is_blank(char c) {
  return c == ' ' || (static_cast<unsigned char>(c - '\t') <= '\r' - '\t' && c != '\n');
}

bool is_digit(char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}

// Eight characters at once, the first in the lowest byte.
constexpr std::size_t kWordBytes = 8;
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

std::uint64_t word_at(const char* at) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < kWordBytes; ++i)
    word |= std::uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
  return word;
}

// How many of the word's characters, from its first, are decimal digits: the high nibble of
// a digit is 3, and stays 3 with 6 added. A carry out of a byte reaches only later ones,
// past the first that is no digit.
int leading_digits(std::uint64_t word) {
  constexpr std::uint64_t kHigh = 0xf0 * kEveryByte, kThree = 0x30 * kEveryByte;
  std::uint64_t off = ((word & kHigh) ^ kThree) | (((word + 6 * kEveryByte) & kHigh) ^ kThree);
  return off == 0 ? static_cast<int>(kWordBytes) : std::countr_zero(off) / 8;
}

// The number that the first `count` (1 to 8) characters of the word, all digits, write:
// the digits moved to the top bytes, then summed in pairs, fours and eights.
std::uint32_t digits_value(std::uint64_t word, int count) {
  std::uint64_t v = (word & (0x0f * kEveryByte)) << (8 * (8 - count));
  v = ((v * 2561) >> 8) & 0x00ff00ff00ff00ffu;
  v = ((v * 6553601) >> 16) & 0x0000ffff0000ffffu;
  return static_cast<std::uint32_t>((v * 42949672960001u) >> 32);
}

// What is left of one line, read field by field. The line runs to its line feed, which is
// always there: a line is read only once it is whole.
struct Cursor {
  const char* at;

  void skip_blanks() {
    while (is_blank(*at))
      ++at;
  }
  bool at_end() {
    skip_blanks();
    return *at == '\n';
  }
  // The next blank-delimited field; empty at the end of the line.
  std::string_view field() {
    skip_blanks();
    const char* start = at;
    while (*at != '\n' && !is_blank(*at))
      ++at;
    return {start, static_cast<std::size_t>(at - start)};
  }
  // The field just read ended at a blank or at the end of the line.
  bool field_ended() const { return *at == '\n' || is_blank(*at); }
};

// A decimal integer with an optional minus sign, a whole field; a magnitude of twenty digits
// or more reads as kSaturated.
struct Integer {
  std::uint64_t magnitude = 0;
  bool negative = false;
};

constexpr int kExactDigits = 19;  // any 19 digits fit 64 bits

bool read_integer(Cursor& c, Integer& value) {
  c.skip_blanks();
  value.negative = *c.at == '-';
  c.at += value.negative ? 1 : 0;
  const char* digits = c.at;
  while (*c.at == '0')
    ++c.at;  // leading zeros
  const char* significant = c.at;
  std::uint64_t magnitude = 0;
  while (is_digit(*c.at) && c.at - significant < kExactDigits) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(*c.at - '0');
    ++c.at;
  }
  // Twenty significant digits or more: past every count a file can hold, so one saturated
  // value.
  if (is_digit(*c.at)) {
    magnitude = kSaturated;
    while (is_digit(*c.at))
      ++c.at;
  }
  value.magnitude = magnitude;
  return c.at > digits && c.field_ended();
}

// Whether a number that is out of float's range is so by being too large (rather than so
// small that it is zero): the decimal order of its first significant digit.
bool too_large_for_float(std::string_view text) {
  std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  std::int64_t integer_digits = 0, leading_fraction_zeros = 0;
  bool significant = false;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    significant = significant || text[i] != '0';
    integer_digits += significant ? 1 : 0;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && is_digit(text[i]); ++i) {
      significant = significant || text[i] != '0';
      leading_fraction_zeros += significant ? 0 : 1;
    }
  }
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    bool minus = ++i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
      ++i;
    for (; i < text.size() && is_digit(text[i]); ++i)
      exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentCap);
    exponent = minus ? -exponent : exponent;
  }
  std::int64_t order =
      integer_digits > 0 ? integer_digits + exponent : exponent - leading_fraction_zeros;
  return order > 0;
}

enum class Number { kGood, kMalformed, kNotFinite };

// The plain decimals that mqo2srf writes ("-12.345"), read at once: digits, then a point
// and digits, whose digits taken as one whole number m (below 2^24) and whose fraction
// digits k (at most kPlainFractionDigits) are exact floats, as 10^k is, so that one
// division gives the nearest float, as std::from_chars does. False, with the cursor where it
// was, for any other form.
constexpr std::uint32_t kExactFloatInteger = std::uint32_t{1} << 24;
constexpr int kPlainFractionDigits = 10;
constexpr float kFloatPowersOfTen[kPlainFractionDigits + 1] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                               1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

bool read_plain_decimal(Cursor& c, float& value) {
  const char* at = c.at;
  bool negative = *at == '-';
  at += negative ? 1 : 0;
  std::uint32_t digits = 0;
  const char* whole = at;
  while (is_digit(*at) && digits < kExactFloatInteger) {
    digits = digits * 10 + static_cast<std::uint32_t>(*at - '0');
    ++at;
  }
  if (at == whole)
    return false;
  int fraction = 0;
  if (*at == '.') {
    ++at;
    while (is_digit(*at) && digits < kExactFloatInteger && fraction < kPlainFractionDigits) {
      digits = digits * 10 + static_cast<std::uint32_t>(*at - '0');
      ++at;
      ++fraction;
    }
    if (fraction == 0)
      return false;
  }
  if (digits >= kExactFloatInteger || !(*at == '\n' || is_blank(*at)))
    return false;
  float magnitude = static_cast<float>(digits) / kFloatPowersOfTen[fraction];
  value = negative ? -magnitude : magnitude;
  c.at = at;
  return true;
}

// One coordinate, a whole field, as the nearest float; a number too small for float reads
// as zero of its sign. The number ends before `bound`, at the latest at the line feed.
Number read_coordinate(Cursor& c, const char* bound, float& value) {
  c.skip_blanks();
  if (read_plain_decimal(c, value))
    return Number::kGood;
  const char* start = c.at;
  auto [end, ec] = std::from_chars(start, bound, value);
  if (end == start)
    return Number::kMalformed;
  c.at = end;
  if (!c.field_ended())
    return Number::kMalformed;
  if (ec == std::errc::result_out_of_range) {
    std::string_view text(start, static_cast<std::size_t>(end - start));
    if (too_large_for_float(text))
      return Number::kNotFinite;
    value = text[0] == '-' ? -0.0f : 0.0f;
    return Number::kGood;
  }
  return std::isfinite(value) ? Number::kGood : Number::kNotFinite;
}

// A face block being read: which of its lines have been seen.
struct OpenFace {
  Face face;
  bool has_colour = false;
  bool has_indices = false;
};

// Reads whole lines in order: the header line, then the lines of vertices, face blocks and
// translucency pairs. A reader can also start after the header, outside any face block, to
// read a part of a file; what it read is then appended to the reader of the lines before.
struct LineReader {
  ParseResult result;
  // The indices of the model before the ones this reader keeps: a face's first index counts
  // them too, so that it holds where the index lies in the whole model.
  std::uint32_t index_base = 0;
  std::int64_t line_number = 0;
  bool in_face = false;
  bool ended = false;
  bool failed = false;
  OpenFace open;
  std::vector<std::pair<std::uint64_t, std::uint8_t>> pairs;  // face number, translucency

  // A reader for the lines after the header.
  static LineReader after_header() {
    LineReader reader;
    reader.line_number = 1;
    return reader;
  }

  // Starts again after the header, keeping the memory of its model for what it reads next.
  void restart_after_header() {
    Model kept = std::move(result.model);
    kept.vertices.clear();
    kept.faces.clear();
    kept.indices.clear();
    *this = after_header();
    result.model = std::move(kept);
  }

  bool fail(const char* what) {
    result.error_line = line_number;
    result.error = what;
    failed = true;
    return false;
  }

  // Counts a line read past; `count` is the passed_over member of its kind.
  void pass_over(std::size_t& count) {
    ++count;
    if (result.passed_over.first_line == 0)
      result.passed_over.first_line = line_number;
  }

  // Coordinates up to the final R or the end of the line: three as they should be; fewer
  // with 0 for each missing one, more with those past the third left out.
  bool read_vertex(Cursor& c, const char* bound) {
    float xyz[kCoordinates] = {0, 0, 0};
    int count = 0;
    for (;;) {
      c.skip_blanks();
      if (*c.at == '\n')
        break;
      Cursor before = c;
      if (c.field() == "R") {
        if (!c.at_end())
          return fail(kBadVertex);
        break;
      }
      c = before;
      float value = 0;
      Number number = read_coordinate(c, bound, value);
      if (number != Number::kGood)
        return fail(number == Number::kNotFinite ? kNonFiniteVertex : kBadVertex);
      if (count < kCoordinates)
        xyz[count] = value;
      ++count;
    }
    if (count == 0)
      return fail(kBadVertex);
    if (count != kCoordinates)
      pass_over(result.passed_over.vertex_lines);
    result.model.vertices.push_back({xyz[0], xyz[1], xyz[2]});
    return true;
  }

  bool read_pairs(Cursor& c) {
    std::size_t count = 0;
    while (!c.at_end()) {
      Integer face, value;
      if (!read_integer(c, face) || face.negative || !read_integer(c, value) || value.negative ||
          value.magnitude > kMaxTranslucency)
        return fail(kBadPairs);
      pairs.emplace_back(face.magnitude, static_cast<std::uint8_t>(value.magnitude));
      ++count;
    }
    return count > 0 || fail(kBadPairs);
  }

  bool read_colour(Cursor& c) {
    if (open.has_colour)
      return fail("second colour line in one face block");
    Integer code;
    if (!read_integer(c, code) || code.negative || code.magnitude > kMaxColourCode || !c.at_end())
      return fail(kBadColour);
    open.face.colour = static_cast<std::uint16_t>(code.magnitude);
    open.has_colour = true;
    return true;
  }

  bool read_indices(Cursor& c) {
    if (open.has_indices)
      return fail("second vertex index line in one face block");
    Array<std::uint32_t>& indices = result.model.indices;
    auto start = static_cast<std::uint32_t>(indices.size());
    open.face.first = index_base + start;
    while (!c.at_end()) {
      Integer index;
      if (!read_integer(c, index))
        return fail(kBadIndices);
      // Out-of-range indices are checked once every vertex is known; keep a marker here.
      bool usable = !index.negative && index.magnitude < kOutOfRange;
      indices.push_back(usable ? static_cast<std::uint32_t>(index.magnitude) : kOutOfRange);
    }
    open.face.count = static_cast<std::uint32_t>(indices.size()) - start;
    if (open.face.count == 0)
      pass_over(result.passed_over.empty_faces);
    open.has_indices = true;
    return true;
  }

  bool close_face() {
    if (!open.has_colour)
      return fail("face block without a colour line");
    if (!open.has_indices)
      return fail("face block without a vertex index line");
    result.model.faces.push_back(open.face);
    in_face = false;
    return true;
  }

  bool read_face_line(std::string_view key, Cursor& c) {
    if (key == "C")
      return read_colour(c);
    if (key == "V")
      return read_indices(c);
    bool alone = c.at_end();
    if (key == "B" && alone) {
      open.face.bright = true;
      return true;
    }
    if (key == "E" && alone)
      return close_face();
    if (key == "F")
      return fail("face block not ended before the next F");
    return fail("unexpected line in a face block");
  }

  bool read_outer_line(std::string_view key, Cursor& c, const char* bound) {
    if (key == "V")
      return read_vertex(c, bound);
    if (key == "ZA")
      return read_pairs(c);
    bool alone = c.at_end();
    if (key == "F" && alone) {
      open = OpenFace{};
      in_face = true;
      return true;
    }
    if (key == "E" && alone) {
      ended = true;
      return true;
    }
    if (key == kHeader && alone) {
      pass_over(result.passed_over.header_lines);
      return true;
    }
    if (key == "C" || key == "B")
      return fail("colour or bright line outside a face block");
    return fail("unknown line");
  }

  // One whole line, which ends in a line feed at or before `bound`; gives the position of
  // that line feed, where every line read without a fault leaves the cursor.
  const char* read_line(const char* line, const char* bound) {
    ++line_number;
    Cursor c{line};
    std::string_view key = c.field();
    if (line_number == 1) {
      if (key != kHeader || !c.at_end())
        fail(kNotSurf);
    } else if (!key.empty()) {
      if (in_face)
        read_face_line(key, c);
      else
        read_outer_line(key, c, bound);
    }
    return c.at;
  }

  bool done() const { return failed || ended; }

  // The position after the line end (CR LF or LF) at `at`, or nullptr when there is none.
  static const char* past_line_end(const char* at) {
    if (*at == '\r')
      ++at;
    return *at == '\n' ? at + 1 : nullptr;
  }

  // A vertex line of the form mqo2srf writes, "V x y z R" with one blank between fields
  // and plain decimals, read at once: the position after its line end, or nullptr, with
  // nothing read, for any other form (which read_line reads).
  const char* read_plain_vertex(const char* line) {
    if (line[0] != 'V' || line[1] != ' ')
      return nullptr;
    Cursor c{line + 2};
    float xyz[kCoordinates];
    for (float& value : xyz) {
      if (!read_plain_decimal(c, value) || *c.at != ' ')
        return nullptr;
      ++c.at;
    }
    if (*c.at != 'R')
      return nullptr;
    const char* next = past_line_end(c.at + 1);
    if (next == nullptr)
      return nullptr;
    ++line_number;
    result.model.vertices.push_back({xyz[0], xyz[1], xyz[2]});
    return next;
  }

  // A face block of the form mqo2srf writes, "F", "C code", an optional "B", "V" and its
  // indices after one blank each, "E", read at once: the position after its last line end,
  // or nullptr, with nothing read, for any other form (which read_line reads line by line).
  // The text holds whole lines up to `bound`.
  const char* read_plain_face_block(const char* at, const char* bound) {
    // A whole number of at most `most_digits` digits, followed by no digit; eight characters
    // at once where they all lie within the text.
    auto digits = [&at, bound](std::uint32_t most_digits, std::uint32_t& value) {
      if (bound - at >= static_cast<std::ptrdiff_t>(kWordBytes)) {
        std::uint64_t word = word_at(at);
        int count = leading_digits(word);
        if (count < static_cast<int>(kWordBytes)) {
          if (count == 0 || static_cast<std::uint32_t>(count) > most_digits)
            return false;
          value = digits_value(word, count);
          at += count;
          return true;
        }
      }
      const char* start = at;
      value = 0;
      while (is_digit(*at) && static_cast<std::uint32_t>(at - start) < most_digits)
        value = value * 10 + static_cast<std::uint32_t>(*at++ - '0');
      return at > start && !is_digit(*at);
    };
    auto line_end = [&at] {
      const char* next = past_line_end(at);
      at = next;
      return next != nullptr;
    };
    if (at[0] != 'F' || !(at += 1, line_end()) || at >= bound || at[0] != 'C' || at[1] != ' ')
      return nullptr;
    at += 2;
    std::uint32_t colour = 0;
    if (!digits(kColourDigits, colour) || colour > kMaxColourCode || !line_end() || at >= bound)
      return nullptr;
    bool bright = at[0] == 'B';
    if (bright && (!(at += 1, line_end()) || at >= bound))
      return nullptr;
    if (at[0] != 'V' || at[1] != ' ')
      return nullptr;
    at += 1;
    Array<std::uint32_t>& indices = result.model.indices;
    auto start = static_cast<std::uint32_t>(indices.size());
    auto give_back = [&indices, start] {
      indices.truncate(start);
      return nullptr;
    };
    while (*at == ' ') {
      ++at;
      std::uint32_t index = 0;
      if (!digits(kPlainIndexDigits, index))
        return give_back();
      indices.push_back(index);
    }
    auto count = static_cast<std::uint32_t>(indices.size()) - start;
    if (count == 0 || !line_end() || at >= bound || at[0] != 'E' || !(at += 1, line_end()))
      return give_back();
    Face face;
    face.first = index_base + start;
    face.count = count;
    face.colour = static_cast<std::uint16_t>(colour);
    face.bright = bright;
    result.model.faces.push_back(face);
    line_number += bright ? kLinesOfABrightFaceBlock : kLinesOfAFaceBlock;
    return at;
  }

  // Reads the whole lines from `text` to the line feed `last_feed`, until done: the lines
  // of the usual forms at once, any other line by line.
  void read_lines(const char* text, const char* last_feed) {
    const char* bound = last_feed + 1;
    while (!done() && text <= last_feed) {
      if (!in_face && line_number > 0) {
        const char* next =
            text[0] == 'F' ? read_plain_face_block(text, bound) : read_plain_vertex(text);
        if (next != nullptr) {
          text = next;
          continue;
        }
      }
      text = read_line(text, bound) + 1;
    }
  }

  // Takes on the state in which `part`, a reader after the header that was given the lines
  // following this one's from where this one stands outside any face block, left off; the
  // part's model is kept apart. `base` is the count of the indices before the part's.
  void follow(LineReader& part, std::uint32_t base) {
    pairs.insert(pairs.end(), part.pairs.begin(), part.pairs.end());
    std::int64_t before = line_number - 1;  // the part counted its lines after a header
    PassedOver& passed = result.passed_over;
    const PassedOver& more_passed = part.result.passed_over;
    passed.vertex_lines += more_passed.vertex_lines;
    passed.empty_faces += more_passed.empty_faces;
    passed.header_lines += more_passed.header_lines;
    if (passed.first_line == 0 && more_passed.first_line != 0)
      passed.first_line = before + more_passed.first_line;
    line_number = before + part.line_number;
    in_face = part.in_face;
    open = part.open;
    if (open.has_indices)
      open.face.first += base;
    ended = part.ended;
    failed = part.failed;
    if (failed) {
      result.error = std::move(part.result.error);
      result.error_line = before + part.result.error_line;
    }
  }
};

// Whether the start of the first line, its line feed not read yet, can still be a header
// line: blanks, then a beginning of SURF, and only blanks after the whole of it.
bool header_still_possible(std::string_view start) {
  std::size_t key_start = 0;
  while (key_start < start.size() && is_blank(start[key_start]))
    ++key_start;
  std::size_t key_end = key_start;
  while (key_end < start.size() && !is_blank(start[key_end]))
    ++key_end;
  std::string_view key = start.substr(key_start, key_end - key_start);
  for (std::size_t i = key_end; i < start.size(); ++i) {
    if (!is_blank(start[i]))
      return false;
  }
  if (key_end == start.size())
    return kHeader.substr(0, key.size()) == key;
  return key == kHeader;
}

// The line after the one that holds `at`, or `end` past the last one.
const char* next_line(const char* at, const char* end) {
  const void* feed = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
  return feed == nullptr ? end : static_cast<const char*>(feed) + 1;
}

// Whether the line at `line` is an F line, the start of a face block.
bool starts_face_block(const char* line) {
  Cursor c{line};
  return c.field() == "F" && c.at_end();
}

// Where to cut the whole lines [text, end) into at most `parts` parts of about one size: at
// the start of a line, and where one is near, at the start of a face block, where the reading
// surely stands outside any block.
std::vector<const char*> cuts_into_parts(const char* text, const char* end, std::size_t parts) {
  std::vector<const char*> cuts{text};
  std::size_t size = static_cast<std::size_t>(end - text);
  for (std::size_t k = 1; k < parts; ++k) {
    const char* at = text + size * k / parts;
    if (at <= cuts.back())
      continue;
    at = next_line(at - 1, end);
    const char* look_end =
        at + std::min<std::size_t>(kLookForFaceBlock, static_cast<std::size_t>(end - at));
    for (const char* line = at; line < look_end; line = next_line(line, end)) {
      if (starts_face_block(line)) {
        at = line;
        break;
      }
    }
    if (at < end && at > cuts.back())
      cuts.push_back(at);
  }
  cuts.push_back(end);
  return cuts;
}

}  // namespace

// Bytes of text in memory: bytes[0, size) of room for `capacity`.
struct TextBuffer {
  std::unique_ptr<char[]> bytes;
  std::size_t capacity = 0, size = 0;

  char* data() { return bytes.get(); }

  // Room for `wanted` bytes in all, what it holds kept.
  void reserve(std::size_t wanted) {
    if (wanted <= capacity)
      return;
    auto more = std::make_unique_for_overwrite<char[]>(wanted);
    if (size > 0)
      std::memcpy(more.get(), bytes.get(), size);
    bytes = std::move(more);
    capacity = wanted;
  }
};

struct SurfReader::State {
  explicit State(const ReadingPlan& reading) : plan(reading), workers(reading.threads) {
    if (plan.parts == 0)
      plan.parts = workers.threads();
  }
  ~State() {
    try {
      beside.wait();
    } catch (...) {
      // What the round read beside threw matters no more: the reader is given up.
    }
  }

  ReadingPlan plan;
  Workers workers;  // read the parts of a round, by the thread that reads the round
  // Reads in order; its model is the whole model read so far, to which the parts read side
  // by side are added.
  LineReader lines;
  std::vector<LineReader> parts;  // their models' memory serves round after round
  // The text not read yet, whole lines up to whole_end.
  TextBuffer text;
  std::size_t whole_end = 0;
  // A round read in parts side by side on a thread of its own while the next is taken in,
  // and its text. While it runs, nothing but `text` is touched.
  TextBuffer round_beside;
  Beside beside;

  bool done() const { return lines.done(); }

  // Whether more of the text is wanted: always while a round is read beside, which may yet
  // find the end line.
  bool wants_more() const { return beside.busy() || !done(); }

  std::span<char> space(std::size_t most) {
    most = std::min(most, kReadPiece);
    if (text.capacity - text.size < most) {
      // A whole piece: a file is being read, so room for a round and a piece at once.
      std::size_t first = most == kReadPiece ? plan.round + kReadPiece : 0;
      text.reserve(std::max({2 * text.capacity, text.size + most, first}));
    }
    return {text.data() + text.size, most};
  }

  // Drops the first `count` bytes of the text, whole lines that have been read.
  void drop(std::size_t count) {
    std::memmove(text.data(), text.data() + count, text.size - count);
    text.size -= count;
    whole_end = whole_end > count ? whole_end - count : 0;
  }

  // Waits for the round read beside, if one is, and throws what it threw.
  void wait_for_round_beside() { beside.wait(); }

  // Reads the header line once it is whole, refusing the file as soon as its first line
  // cannot be one.
  void read_header() {
    const void* found = std::memchr(text.data(), '\n', text.size);
    if (found == nullptr) {
      if (!header_still_possible({text.data(), text.size})) {
        lines.line_number = 1;
        lines.fail(kNotSurf);
      }
      return;
    }
    const char* feed = static_cast<const char*>(found);
    lines.read_lines(text.data(), feed);
    if (!done())
      drop(static_cast<std::size_t>(feed + 1 - text.data()));
  }

  void took(std::size_t count) {
    std::size_t before = text.size;
    text.size += count;
    for (std::size_t i = text.size; i > before; --i) {
      if (text.bytes[i - 1] == '\n') {
        whole_end = i;
        break;
      }
    }
    // While a round is read beside, its thread owns the line reader's state: only the
    // round's end, waited for, tells whether the end line has come.
    if (beside.busy()) {
      if (text.size >= plan.round)
        read_round();
      return;
    }
    if (lines.line_number == 0)
      read_header();
    if (!done() && lines.line_number > 0 && text.size >= plan.round)
      read_round();
  }

  // Whether a round of `length` bytes is read in parts side by side.
  bool side_by_side(std::size_t length) const {
    return plan.parts > 1 && length >= plan.side_by_side_from;
  }

  // Reads the round of whole lines waiting, once the one before is read: in order, or, where
  // it is read in parts, beside the taking of the next.
  void read_round() {
    wait_for_round_beside();
    if (done())
      return;
    std::size_t end = round_end();
    if (end == 0)
      return;
    if (!side_by_side(end)) {
      read_text(text.data(), text.data() + end);
      drop(end);
      return;
    }
    // The round's text goes to round_beside; what follows it starts the text again.
    std::swap(text, round_beside);
    text.reserve(std::max(plan.round + kReadPiece, round_beside.size - end));
    text.size = round_beside.size - end;
    std::memcpy(text.data(), round_beside.data() + end, text.size);
    whole_end -= end;
    beside.start([this, end] { read_text(round_beside.data(), round_beside.data() + end); });
  }

  // Reads the whole lines [text, end), which ends in a line feed: in order, or in parts side
  // by side, each part read from outside any face block, then joined in order. A part that
  // follows lines ending inside a face block was read from the wrong state, so it is read
  // again, in order, after what came before it.
  void read_text(const char* start, const char* end) {
    std::size_t length = static_cast<std::size_t>(end - start);
    if (plan.parts <= 1 || length < plan.side_by_side_from) {
      lines.read_lines(start, end - 1);
      return;
    }
    std::vector<const char*> cuts = cuts_into_parts(start, end, plan.parts);
    std::size_t count = cuts.size() - 1;
    if (parts.size() < count)
      parts.resize(count);
    workers.run(count, [&](std::size_t k) {
      if (k == 0) {
        lines.read_lines(cuts[0], cuts[1] - 1);
        return;
      }
      parts[k].restart_after_header();
      parts[k].read_lines(cuts[k], cuts[k + 1] - 1);
    });
    std::size_t k = 1;
    while (k < count && !done()) {
      if (lines.in_face) {
        lines.read_lines(cuts[k], cuts[k + 1] - 1);
        ++k;
        continue;
      }
      // The parts that each begin where the one before leaves off, outside any face block.
      std::size_t run_end = k + 1;
      while (run_end < count && !parts[run_end - 1].in_face && !parts[run_end - 1].done())
        ++run_end;
      join(k, run_end);
      k = run_end;
    }
  }

  // Follows the lines read before them with parts [first, end), their models added to the
  // whole model, each copied to its place side by side.
  void join(std::size_t first, std::size_t end) {
    Model& whole = lines.result.model;
    struct Place {
      std::size_t vertex = 0, face = 0, index = 0;
    };
    std::vector<Place> places(end - first + 1);
    places[0] = {whole.vertices.size(), whole.faces.size(), whole.indices.size()};
    for (std::size_t k = first; k < end; ++k) {
      const Place& at = places[k - first];
      lines.follow(parts[k], static_cast<std::uint32_t>(at.index));
      const Model& m = parts[k].result.model;
      places[k - first + 1] = {at.vertex + m.vertices.size(), at.face + m.faces.size(),
                               at.index + m.indices.size()};
    }
    whole.vertices.resize_for_overwrite(places.back().vertex);
    whole.faces.resize_for_overwrite(places.back().face);
    whole.indices.resize_for_overwrite(places.back().index);
    workers.run(end - first, [&](std::size_t i) {
      const Model& m = parts[first + i].result.model;
      const Place& at = places[i];
      std::copy(m.vertices.begin(), m.vertices.end(), whole.vertices.begin() + at.vertex);
      std::copy(m.indices.begin(), m.indices.end(), whole.indices.begin() + at.index);
      Face* out = whole.faces.data() + at.face;
      auto shift = static_cast<std::uint32_t>(at.index);
      for (Face face : m.faces) {
        face.first += shift;
        *out++ = face;
      }
    });
  }

  // The whole lines waiting, up to the last face block that begins near their end, so that
  // the next round begins outside any face block.
  std::size_t round_end() const {
    std::size_t look = std::min(whole_end, kLookForFaceBlock);
    const char* end = text.bytes.get() + whole_end;
    const char* last_block = nullptr;
    for (const char* line = next_line(end - look, end); line < end; line = next_line(line, end)) {
      if (starts_face_block(line))
        last_block = line;
    }
    return last_block == nullptr ? whole_end
                                 : static_cast<std::size_t>(last_block - text.bytes.get());
  }

  // Reads all the text that is left, the unfinished last line too, once the round read
  // beside is read.
  void read_the_rest() {
    wait_for_round_beside();
    if (done())
      return;
    if (whole_end > 0) {
      read_text(text.data(), text.data() + whole_end);
      drop(whole_end);
    }
    if (text.size > 0 && !done()) {
      space(1)[0] = '\n';
      ++text.size;
      lines.read_lines(text.data(), text.data() + text.size - 1);
    }
  }

  // Faces whose indices name no vertex are kept (face numbers stay as in the file) but not
  // drawn.
  void mark_faces_out_of_range() {
    Model& model = lines.result.model;
    std::size_t count = workers.threads();
    std::vector<std::size_t> skipped(count, 0);
    workers.run(count, [&](std::size_t part) {
      auto [first, end] = share(model.faces.size(), part, count);
      for (std::size_t f = first; f < end; ++f) {
        Face& face = model.faces[f];
        for (std::uint32_t i = 0; i < face.count; ++i) {
          if (model.indices[face.first + i] >= model.vertices.size()) {
            face.drawn = false;
            ++skipped[part];
            break;
          }
        }
      }
    });
    for (std::size_t n : skipped)
      lines.result.faces_out_of_range += n;
  }

  void apply_pairs() {
    Model& model = lines.result.model;
    for (const auto& [face, value] : lines.pairs) {
      if (face < model.faces.size())
        model.faces[face].translucency = value;
      else
        ++lines.result.pairs_out_of_range;
    }
  }

  ParseResult finish() {
    if (!done() && lines.line_number == 0 && text.size > 0) {
      space(1)[0] = '\n';
      whole_end = ++text.size;  // the header line, ended now
      read_header();
    }
    read_the_rest();
    text = TextBuffer();
    round_beside = TextBuffer();
    parts.clear();
    if (!lines.failed && lines.line_number == 0) {
      lines.line_number = 1;
      lines.fail(kNotSurf);
    }
    if (!lines.failed && lines.in_face)
      lines.fail("file ends inside a face block");
    if (!lines.failed && !lines.ended)
      lines.fail("file ends without the end line E");
    if (lines.failed) {
      lines.result.model = Model{};
    } else {
      mark_faces_out_of_range();
      apply_pairs();
    }
    lines.result.ok = !lines.failed;
    return std::move(lines.result);
  }
};

SurfReader::SurfReader(const ReadingPlan& plan) : state_(std::make_unique<State>(plan)) {}

SurfReader::~SurfReader() = default;

std::span<char> SurfReader::space(std::size_t most) {
  return state_->space(most);
}

bool SurfReader::took(std::size_t count) {
  if (state_->wants_more())
    state_->took(count);
  return state_->wants_more();
}

bool SurfReader::feed(std::string_view piece) {
  while (!piece.empty() && state_->wants_more()) {
    std::span<char> room = space(piece.size());
    std::size_t count = room.size();
    std::memcpy(room.data(), piece.data(), count);
    took(count);
    piece.remove_prefix(count);
  }
  return state_->wants_more();
}

ParseResult SurfReader::finish() {
  return state_->finish();
}

ParseResult parse_surf(std::string_view text, const ReadingPlan& plan) {
  SurfReader reader(plan);
  reader.feed(text);
  return reader.finish();
}

std::string file_message(const std::string& path, const std::string& what) {
  // Appended piece by piece: g++ 12 at -O3 warns falsely on literal + string temporaries.
  std::string line = "srfview: ";
  line += shown(path);
  line += ": ";
  line += what;
  return line;
}

std::string parse_error_line(const std::string& path, const ParseResult& result) {
  if (result.error_line == 0)
    return file_message(path, result.error);
  std::string where = path;
  where += ":";
  where += std::to_string(result.error_line);
  return file_message(where, result.error);
}

std::string parse_warning_lines(const std::string& path, const ParseResult& result) {
  std::string lines;
  if (result.faces_out_of_range > 0) {
    std::string what = "warning: ";
    what += std::to_string(result.faces_out_of_range);
    what += " face(s) skipped: vertex index out of range";
    lines += file_message(path, what);
    lines += "\n";
  }
  if (result.pairs_out_of_range > 0) {
    std::string what = "warning: ";
    what += std::to_string(result.pairs_out_of_range);
    what += " translucency pair(s) skipped: face number out of range";
    lines += file_message(path, what);
    lines += "\n";
  }
  const PassedOver& passed = result.passed_over;
  if (passed.first_line != 0) {
    std::string what = "warning: passed over";
    const char* separator = " ";
    auto add = [&what, &separator](std::size_t count, const char* kind) {
      if (count == 0)
        return;
      what += separator;
      what += std::to_string(count);
      what += kind;
      separator = ", ";
    };
    add(passed.vertex_lines,
        " vertex line(s) without three coordinates (a missing one read as 0, more left out)");
    add(passed.empty_faces, " face block(s) without vertex indices (no face)");
    add(passed.header_lines, " SURF line(s) after the first");
    std::string where = path;
    where += ":";
    where += std::to_string(passed.first_line);
    lines += file_message(where, what);
    lines += "\n";
  }
  return lines;
}

}  // namespace srfview
