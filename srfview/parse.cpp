// srfview: reading a SURF file into a Model.
#include "srfview/parse.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace srfview {

namespace {

constexpr int kMaxColourCode = 32767;
constexpr int kMaxTranslucency = 255;
constexpr std::size_t kReadBlock = 1 << 20;

// A face block being read: which of its lines have been seen.
struct OpenFace {
  Face face;
  bool has_colour = false;
  bool has_indices = false;
};

struct Parser {
  ParseResult result;
  int line_number = 0;
  bool in_face = false;
  bool ended = false;
  OpenFace open;
  std::vector<std::pair<std::uint64_t, std::uint8_t>> pairs;  // face number, translucency
};

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The next blank-delimited field of `line` from `pos`; empty at the end of the line.
std::string_view next_field(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && is_blank(line[pos]))
    ++pos;
  std::size_t start = pos;
  while (pos < line.size() && !is_blank(line[pos]))
    ++pos;
  return line.substr(start, pos - start);
}

bool to_float(std::string_view field, float& value) {
  const char* end = field.data() + field.size();
  auto [ptr, ec] = std::from_chars(field.data(), end, value);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

// A decimal integer; `in_range` false when it does not fit 64 bits.
bool to_integer(std::string_view field, std::int64_t& value, bool& in_range) {
  const char* end = field.data() + field.size();
  auto [ptr, ec] = std::from_chars(field.data(), end, value);
  in_range = ec == std::errc();
  return ptr == end && !field.empty() && (in_range || ec == std::errc::result_out_of_range);
}

bool fail(Parser& p, const char* what) {
  p.result.error_line = p.line_number;
  p.result.error = what;
  return false;
}

bool read_vertex(Parser& p, std::string_view line, std::size_t pos) {
  float xyz[3];
  for (float& value : xyz) {
    if (!to_float(next_field(line, pos), value))
      return fail(p, "malformed vertex line (needs three coordinates)");
  }
  std::string_view rest = next_field(line, pos);
  if (rest == "R")
    rest = next_field(line, pos);
  if (!rest.empty())
    return fail(p, "malformed vertex line (needs three coordinates)");
  p.result.model.vertices.push_back({xyz[0], xyz[1], xyz[2]});
  return true;
}

bool read_pairs(Parser& p, std::string_view line, std::size_t pos) {
  std::size_t count = 0;
  for (std::string_view field = next_field(line, pos); !field.empty();
       field = next_field(line, pos)) {
    std::int64_t face = 0, value = 0;
    bool face_fits = false, value_fits = false;
    if (!to_integer(field, face, face_fits) || (face_fits && face < 0))
      return fail(p, "malformed translucency line (needs pairs of face number and value)");
    if (!to_integer(next_field(line, pos), value, value_fits) || !value_fits || value < 0 ||
        value > kMaxTranslucency)
      return fail(p, "malformed translucency line (needs pairs of face number and value)");
    std::uint64_t number = face_fits ? static_cast<std::uint64_t>(face) : UINT64_MAX;
    p.pairs.emplace_back(number, static_cast<std::uint8_t>(value));
    ++count;
  }
  if (count == 0)
    return fail(p, "malformed translucency line (needs pairs of face number and value)");
  return true;
}

bool read_colour(Parser& p, std::string_view line, std::size_t pos) {
  if (p.open.has_colour)
    return fail(p, "second colour line in one face block");
  std::int64_t code = 0;
  bool fits = false;
  if (!to_integer(next_field(line, pos), code, fits) || !fits || code < 0 ||
      code > kMaxColourCode || !next_field(line, pos).empty())
    return fail(p, "malformed colour line (needs one code from 0 to 32767)");
  p.open.face.colour = static_cast<std::uint16_t>(code);
  p.open.has_colour = true;
  return true;
}

bool read_indices(Parser& p, std::string_view line, std::size_t pos) {
  if (p.open.has_indices)
    return fail(p, "second vertex index line in one face block");
  Model& model = p.result.model;
  p.open.face.first = static_cast<std::uint32_t>(model.indices.size());
  for (std::string_view field = next_field(line, pos); !field.empty();
       field = next_field(line, pos)) {
    std::int64_t index = 0;
    bool fits = false;
    if (!to_integer(field, index, fits))
      return fail(p, "malformed vertex index line (needs decimal indices)");
    // Out-of-range indices are checked once every vertex is known; keep a marker here.
    bool usable = fits && index >= 0 && index < static_cast<std::int64_t>(UINT32_MAX);
    model.indices.push_back(usable ? static_cast<std::uint32_t>(index) : UINT32_MAX);
  }
  p.open.face.count = static_cast<std::uint32_t>(model.indices.size()) - p.open.face.first;
  if (p.open.face.count == 0)
    return fail(p, "malformed vertex index line (needs decimal indices)");
  p.open.has_indices = true;
  return true;
}

bool close_face(Parser& p) {
  if (!p.open.has_colour)
    return fail(p, "face block without a colour line");
  if (!p.open.has_indices)
    return fail(p, "face block without a vertex index line");
  p.result.model.faces.push_back(p.open.face);
  p.in_face = false;
  return true;
}

bool read_face_line(Parser& p, std::string_view key, std::string_view line, std::size_t pos) {
  if (key == "C")
    return read_colour(p, line, pos);
  if (key == "V")
    return read_indices(p, line, pos);
  bool alone = next_field(line, pos).empty();
  if (key == "B" && alone) {
    p.open.face.bright = true;
    return true;
  }
  if (key == "E" && alone)
    return close_face(p);
  if (key == "F")
    return fail(p, "face block not ended before the next F");
  return fail(p, "unexpected line in a face block");
}

bool read_outer_line(Parser& p, std::string_view key, std::string_view line, std::size_t pos) {
  if (key == "V")
    return read_vertex(p, line, pos);
  if (key == "ZA")
    return read_pairs(p, line, pos);
  bool alone = next_field(line, pos).empty();
  if (key == "F" && alone) {
    p.open = OpenFace{};
    p.in_face = true;
    return true;
  }
  if (key == "E" && alone) {
    p.ended = true;
    return true;
  }
  if (key == "C" || key == "B")
    return fail(p, "colour or bright line outside a face block");
  return fail(p, "unknown line");
}

bool read_line(Parser& p, std::string_view line) {
  std::size_t pos = 0;
  std::string_view key = next_field(line, pos);
  if (p.line_number == 1) {
    if (key != "SURF" || !next_field(line, pos).empty())
      return fail(p, "not a SURF file (the first line is not SURF)");
    return true;
  }
  if (key.empty())
    return true;
  return p.in_face ? read_face_line(p, key, line, pos) : read_outer_line(p, key, line, pos);
}

// Faces whose indices name no vertex are kept (face numbers stay as in the file) but not drawn.
void mark_faces_out_of_range(Parser& p) {
  Model& model = p.result.model;
  for (Face& face : model.faces) {
    for (std::uint32_t i = 0; i < face.count; ++i) {
      if (model.indices[face.first + i] >= model.vertices.size()) {
        face.drawn = false;
        ++p.result.faces_out_of_range;
        break;
      }
    }
  }
}

void apply_pairs(Parser& p) {
  Model& model = p.result.model;
  for (const auto& [face, value] : p.pairs) {
    if (face < model.faces.size())
      model.faces[face].translucency = value;
    else
      ++p.result.pairs_out_of_range;
  }
}

}  // namespace

ParseResult parse_surf(std::string_view text) {
  Parser p;
  std::size_t start = 0;
  bool ok = true;
  while (ok && !p.ended && start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    ++p.line_number;
    ok = read_line(p, text.substr(start, end - start));
    start = end + 1;
  }
  if (ok && p.line_number == 0) {
    p.line_number = 1;
    ok = fail(p, "not a SURF file (the first line is not SURF)");
  }
  if (ok && p.in_face)
    ok = fail(p, "file ends inside a face block");
  if (ok && !p.ended)
    ok = fail(p, "file ends without the end line E");
  if (ok) {
    mark_faces_out_of_range(p);
    apply_pairs(p);
  } else {
    p.result.model = Model{};
  }
  p.result.ok = ok;
  return std::move(p.result);
}

bool read_whole_file(const std::string& path, std::string& content, std::string& error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = std::strerror(errno);
    close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file";
    close(fd);
    return false;
  }
  content.clear();
  content.reserve(static_cast<std::size_t>(st.st_size));
  std::vector<char> block(kReadBlock);
  for (;;) {
    ssize_t got = read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      error = std::strerror(errno);
      close(fd);
      return false;
    }
    if (got == 0)
      break;
    content.append(block.data(), static_cast<std::size_t>(got));
  }
  close(fd);
  return true;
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
