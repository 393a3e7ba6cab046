// srfview: reading a SURF file into a Model, piece by piece as the file is read.
#include "srfview/parse.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace srfview {

namespace {

constexpr std::uint64_t kMaxColourCode = 32767;
constexpr std::uint64_t kMaxTranslucency = 255;
constexpr std::uint32_t kOutOfRange = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();
constexpr long kExponentCap = 1'000'000'000;  // far past any float's exponent
constexpr std::string_view kHeader = "SURF";

constexpr const char* kNotSurf = "not a SURF file (the first line is not SURF)";
constexpr const char* kBadVertex = "malformed vertex line (needs three coordinates)";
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
  long integer_digits = 0, leading_fraction_zeros = 0;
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
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    bool minus = ++i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
      ++i;
    for (; i < text.size() && is_digit(text[i]); ++i)
      exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentCap);
    exponent = minus ? -exponent : exponent;
  }
  long order = integer_digits > 0 ? integer_digits + exponent : exponent - leading_fraction_zeros;
  return order > 0;
}

enum class Number { kGood, kMalformed, kNotFinite };

// One coordinate, a whole field, as the nearest float; a number too small for float reads
// as zero of its sign. The number ends before `bound`, at the latest at the line feed.
Number read_coordinate(Cursor& c, const char* bound, float& value) {
  c.skip_blanks();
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

}  // namespace

struct SurfReader::State {
  ParseResult result;
  int line_number = 0;
  bool in_face = false;
  bool ended = false;
  bool failed = false;
  OpenFace open;
  std::vector<std::pair<std::uint64_t, std::uint8_t>> pairs;  // face number, translucency
  std::string carry;  // the start of a line that the next piece goes on with

  bool fail(const char* what) {
    result.error_line = line_number;
    result.error = what;
    failed = true;
    return false;
  }

  bool read_vertex(Cursor& c, const char* bound) {
    float xyz[3];
    for (float& value : xyz) {
      Number number = read_coordinate(c, bound, value);
      if (number != Number::kGood)
        return fail(number == Number::kNotFinite ? kNonFiniteVertex : kBadVertex);
    }
    std::string_view rest = c.field();
    if (rest == "R")
      rest = c.field();
    if (!rest.empty())
      return fail(kBadVertex);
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
    std::vector<std::uint32_t>& indices = result.model.indices;
    open.face.first = static_cast<std::uint32_t>(indices.size());
    while (!c.at_end()) {
      Integer index;
      if (!read_integer(c, index))
        return fail(kBadIndices);
      // Out-of-range indices are checked once every vertex is known; keep a marker here.
      bool usable = !index.negative && index.magnitude < kOutOfRange;
      indices.push_back(usable ? static_cast<std::uint32_t>(index.magnitude) : kOutOfRange);
    }
    open.face.count = static_cast<std::uint32_t>(indices.size()) - open.face.first;
    if (open.face.count == 0)
      return fail(kBadIndices);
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

  // Whether the start of the first line, its line feed not read yet, can still be a header
  // line: blanks, then a beginning of SURF, and only blanks after the whole of it.
  static bool header_still_possible(std::string_view start) {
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

  bool done() const { return failed || ended; }

  // Keeps the unfinished last line of a piece for the next one.
  void keep(std::string_view rest) {
    if (rest.empty())
      return;
    carry.append(rest);
    if (line_number == 0 && !header_still_possible(carry)) {
      line_number = 1;
      fail(kNotSurf);
    }
  }

  // Reads the whole lines from `text` to the line feed `last_feed`, until done.
  void read_lines(const char* text, const char* last_feed) {
    while (!done() && text <= last_feed)
      text = read_line(text, last_feed + 1) + 1;
  }

  void feed(std::string_view piece) {
    const void* found = std::memchr(piece.data(), '\n', piece.size());
    if (found == nullptr) {
      keep(piece);
      return;
    }
    const char* first_feed = static_cast<const char*>(found);
    const char* rest = piece.data();
    if (!carry.empty()) {
      carry.append(rest, static_cast<std::size_t>(first_feed - rest) + 1);
      read_lines(carry.data(), carry.data() + carry.size() - 1);
      carry.clear();
      rest = first_feed + 1;
    }
    const char* last_feed = first_feed;
    const char* end = piece.data() + piece.size();
    for (const char* p = end; p > last_feed + 1; --p) {
      if (p[-1] == '\n') {
        last_feed = p - 1;
        break;
      }
    }
    if (rest <= last_feed)
      read_lines(rest, last_feed);
    if (!done())
      keep({last_feed + 1, static_cast<std::size_t>(end - last_feed - 1)});
  }

  // Faces whose indices name no vertex are kept (face numbers stay as in the file) but not
  // drawn.
  void mark_faces_out_of_range() {
    Model& model = result.model;
    for (Face& face : model.faces) {
      for (std::uint32_t i = 0; i < face.count; ++i) {
        if (model.indices[face.first + i] >= model.vertices.size()) {
          face.drawn = false;
          ++result.faces_out_of_range;
          break;
        }
      }
    }
  }

  void apply_pairs() {
    Model& model = result.model;
    for (const auto& [face, value] : pairs) {
      if (face < model.faces.size())
        model.faces[face].translucency = value;
      else
        ++result.pairs_out_of_range;
    }
  }

  ParseResult finish() {
    if (!done() && !carry.empty()) {
      carry += '\n';
      read_lines(carry.data(), carry.data() + carry.size() - 1);
    }
    if (!failed && line_number == 0) {
      line_number = 1;
      fail(kNotSurf);
    }
    if (!failed && in_face)
      fail("file ends inside a face block");
    if (!failed && !ended)
      fail("file ends without the end line E");
    if (failed) {
      result.model = Model{};
    } else {
      mark_faces_out_of_range();
      apply_pairs();
    }
    result.ok = !failed;
    return std::move(result);
  }
};

SurfReader::SurfReader() : state_(std::make_unique<State>()) {}

SurfReader::~SurfReader() = default;

bool SurfReader::feed(std::string_view piece) {
  if (!state_->done())
    state_->feed(piece);
  return !state_->done();
}

ParseResult SurfReader::finish() {
  return state_->finish();
}

ParseResult parse_surf(std::string_view text) {
  SurfReader reader;
  reader.feed(text);
  return reader.finish();
}

std::string file_message(const std::string& path, const std::string& what) {
  // Appended piece by piece: g++ 12 at -O3 warns falsely on literal + string temporaries.
  std::string line = "srfview: ";
  line += path;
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
  return lines;
}

}  // namespace srfview
