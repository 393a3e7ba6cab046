// transform: the geometry of a frozen mirror.
#include "transform/mirror.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "transform/transform.h"

namespace transform {
namespace {

constexpr std::size_t kBytesPerCoordinate = 4;
constexpr unsigned char kSignBit = 0x80;
constexpr std::size_t kIndexDigitsMax = 18;             // any index of fewer digits fits 64 bits
constexpr std::string_view kTextureCoordinates = "UV";  // two numbers per vertex
constexpr std::string_view kVertexColours = "COL";      // one number per vertex
constexpr std::string_view kFaceId = "UID";
constexpr std::string_view kNormals = "N";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool read_index(std::string_view text, std::int64_t vertex_count, std::int64_t& index) {
  if (text.empty() || text.size() > kIndexDigitsMax)
    return false;
  index = 0;
  for (char c : text) {
    if (!is_digit(c))
      return false;
    index = index * 10 + (c - '0');
  }
  return index < vertex_count;
}

// The next blank-separated field of `text` from `pos`; false when there is none.
bool next_field(std::string_view text, std::size_t& pos, std::string_view& field) {
  pos = text.find_first_not_of(' ', pos);
  if (pos == std::string_view::npos) {
    pos = text.size();
    return false;
  }
  std::size_t end = std::min(text.find(' ', pos), text.size());
  field = text.substr(pos, end - pos);
  pos = end;
  return true;
}

std::size_t field_count(std::string_view text) {
  std::size_t count = 0, pos = 0;
  std::string_view field;
  while (next_field(text, pos, field))
    ++count;
  return count;
}

// The field that ends before `end`, walking backwards; false when there is none.
bool previous_field(std::string_view text, std::size_t& end, std::string_view& field) {
  std::size_t last = end == 0 ? std::string_view::npos : text.find_last_not_of(' ', end - 1);
  if (last == std::string_view::npos)
    return false;
  std::size_t before = text.find_last_of(' ', last);
  std::size_t first = before == std::string_view::npos ? 0 : before + 1;
  field = text.substr(first, last + 1 - first);
  end = first;
  return true;
}

constexpr std::size_t kMaxNumbersPerVertex = 2;

// A per-vertex list in the order of the copy's vertices: each vertex's group of `group`
// numbers, last vertex first. Unchanged when the list does not hold one group per vertex.
void append_reversed_list(std::string& out, std::string_view body, std::size_t group,
                          std::size_t vertices) {
  if (group == 0 || field_count(body) != group * vertices) {
    out += body;
    return;
  }
  std::size_t end = body.size();
  for (std::size_t v = 0; v < vertices; ++v) {
    std::string_view numbers[kMaxNumbersPerVertex];
    for (std::size_t k = group; k-- > 0;)
      previous_field(body, end, numbers[k]);
    for (std::size_t k = 0; k < group; ++k) {
      if (v > 0 || k > 0)
        out += ' ';
      out += numbers[k];
    }
  }
}

std::size_t numbers_per_vertex(std::string_view name) {
  if (name == kTextureCoordinates)
    return 2;
  if (name == kVertexColours)
    return 1;
  return 0;
}

// What follows a face's index list, for its copy: a row of "NAME(...)", each with the
// blanks before it. The text stays as it is when it is not such a row.
void append_mirrored_attributes(std::string& out, std::string_view rest, std::size_t vertices,
                                bool reverse) {
  std::size_t kept = out.size();
  std::size_t pos = 0;
  for (;;) {
    std::size_t start = pos;
    pos = rest.find_first_not_of(' ', pos);
    if (pos == std::string_view::npos) {
      out += rest.substr(start);
      return;
    }
    std::size_t open = rest.find('(', pos);
    std::size_t close = open == std::string_view::npos ? open : rest.find(')', open + 1);
    std::string_view name =
        open == std::string_view::npos ? std::string_view() : rest.substr(pos, open - pos);
    if (close == std::string_view::npos || name.empty() ||
        name.find_first_of(" )") != std::string_view::npos) {
      out.resize(kept);
      out += rest;
      return;
    }
    std::string_view body = rest.substr(open + 1, close - open - 1);
    pos = close + 1;
    if (name == kFaceId || name == kNormals)
      continue;
    out += rest.substr(start, open + 1 - start);
    if (reverse)
      append_reversed_list(out, body, numbers_per_vertex(name), vertices);
    else
      out += body;
    out += ')';
  }
}

void append_number(std::string& out, std::int64_t n) {
  char digits[24];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace

std::vector<std::string_view> blank_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  for (;;) {
    pos = text.find_first_not_of(' ', pos);
    if (pos == std::string_view::npos)
      return fields;
    std::size_t end = std::min(text.find(' ', pos), text.size());
    fields.push_back(text.substr(pos, end - pos));
    pos = end;
  }
}

std::vector<unsigned> mirror_combinations(unsigned axes) {
  std::vector<unsigned> combinations;
  for (unsigned c = 1; c < kCombinations; ++c) {
    if ((c & ~axes) == 0)
      combinations.push_back(c);
  }
  return combinations;
}

bool reverses_faces(unsigned combination) {
  return std::popcount(combination) % 2 == 1;
}

unsigned planes_through(const double (&point)[kAxes], unsigned axes, double within) {
  unsigned planes = 0;
  for (std::size_t a = 0; a < kAxes; ++a) {
    unsigned plane = 1u << a;
    if ((axes & plane) != 0 && std::fabs(point[a]) <= within)
      planes |= plane;
  }
  return planes;
}

MirrorLayout::MirrorLayout(unsigned axes, bool connected)
    : axes_(axes & kAllAxes), connected_(connected), combinations_(mirror_combinations(axes_)) {}

void MirrorLayout::add_vertex(unsigned on_planes) {
  on_planes &= axes_;
  if (connected_ && on_planes != 0) {
    on_planes_.emplace_back(stored_, on_planes);
    for (unsigned c : combinations_) {
      if ((c & on_planes) != 0)
        shared_[c].push_back(stored_);
    }
  }
  ++stored_;
}

void MirrorLayout::finish() {
  std::int64_t next = stored_;
  for (unsigned c : combinations_) {
    first_[c] = next;
    next += stored_ - static_cast<std::int64_t>(shared_[c].size());
  }
  added_ = next - stored_;
}

unsigned MirrorLayout::planes_of(std::int64_t v) const {
  auto it = std::lower_bound(on_planes_.begin(), on_planes_.end(), v,
                             [](const std::pair<std::int64_t, unsigned>& entry,
                                std::int64_t vertex) { return entry.first < vertex; });
  return it != on_planes_.end() && it->first == v ? it->second : 0;
}

bool MirrorLayout::has_own_vertex(std::int64_t v, unsigned combination) const {
  return (planes_of(v) & combination) == 0;
}

std::int64_t MirrorLayout::index(std::int64_t v, unsigned combination) const {
  unsigned own = combination & ~planes_of(v);
  if (own == 0)
    return v;
  const std::vector<std::int64_t>& shared = shared_[own];
  auto before = std::lower_bound(shared.begin(), shared.end(), v) - shared.begin();
  return first_[own] + v - static_cast<std::int64_t>(before);
}

bool read_decimal(std::string_view text, double& value) {
  std::size_t digits_from = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (digits_from >= text.size() || !(is_digit(text[digits_from]) || text[digits_from] == '.'))
    return false;
  if (text[0] == '+')
    text.remove_prefix(1);  // from_chars takes no plus sign
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
  return error == std::errc() && stop == end && std::isfinite(value);
}

bool read_vertex_line(std::string_view text, double (&point)[kAxes], bool& is_vertex) {
  std::size_t pos = 0, count = 0;
  std::string_view field;
  while (next_field(text, pos, field)) {
    if (count == kAxes || !read_decimal(field, point[count]))
      return false;
    ++count;
  }
  is_vertex = count > 0;
  return count == 0 || count == kAxes;
}

void append_mirrored_vertex_line(std::string& out, std::string_view raw, unsigned combination) {
  std::size_t field = 0;
  bool in_field = false;
  std::size_t run = 0;  // the first byte not yet appended
  for (std::size_t k = 0; k < raw.size(); ++k) {
    char c = raw[k];
    if (c == '\r' || c == '\t')  // the converter does not see them
      continue;
    if (c == ' ' || c == '\n') {
      if (in_field)
        ++field;
      in_field = false;
      continue;
    }
    if (in_field)
      continue;
    in_field = true;
    if (field >= kAxes || (combination >> field & 1u) == 0)
      continue;
    out.append(raw.substr(run, k - run));
    out += c == '-' ? "" : "-";
    run = c == '-' || c == '+' ? k + 1 : k;
  }
  out.append(raw.substr(run));
}

bool read_face_line(std::string_view text, std::int64_t vertex_count, FaceLine& face) {
  std::size_t open = text.find('(');
  if (open == std::string_view::npos || open == 0)
    return false;
  face.head = text.substr(0, open);
  if (face.head.find_first_of("})") != std::string_view::npos)
    return false;  // the converter would take "}" for the end of an object
  std::size_t close = text.find(')', open + 1);
  if (close == std::string_view::npos)
    return false;
  face.indices.clear();
  std::string_view list = text.substr(open + 1, close - open - 1);
  std::size_t pos = 0;
  std::string_view field;
  while (next_field(list, pos, field)) {
    std::int64_t index = 0;
    if (!read_index(field, vertex_count, index))
      return false;
    face.indices.push_back(index);
  }
  face.rest = text.substr(close + 1);
  return !face.indices.empty();
}

void append_mirrored_face_line(std::string& out, const FaceLine& face, const MirrorLayout& layout,
                               unsigned combination, std::string_view indentation,
                               std::string_view line_end) {
  bool reverse = reverses_faces(combination);
  std::size_t n = face.indices.size();
  out += indentation;
  out += face.head;
  out += '(';
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0)
      out += ' ';
    append_number(out, layout.index(face.indices[reverse ? n - 1 - k : k], combination));
  }
  out += ')';
  append_mirrored_attributes(out, face.rest, n, reverse);
  out += line_end;
}

void read_binary_vertex(const char* bytes, double (&point)[kAxes]) {
  for (std::size_t a = 0; a < kAxes; ++a) {
    std::uint32_t bits = 0;
    for (std::size_t k = kBytesPerCoordinate; k-- > 0;) {
      bits = bits << 8 | static_cast<unsigned char>(bytes[a * kBytesPerCoordinate + k]);
    }
    point[a] = static_cast<double>(std::bit_cast<float>(bits));
  }
}

void mirror_binary_vertex(char* bytes, unsigned combination) {
  for (std::size_t a = 0; a < kAxes; ++a) {
    if ((combination >> a & 1u) != 0) {
      char& top = bytes[a * kBytesPerCoordinate + kBytesPerCoordinate - 1];
      top = static_cast<char>(static_cast<unsigned char>(top) ^ kSignBit);
    }
  }
}

}  // namespace transform
