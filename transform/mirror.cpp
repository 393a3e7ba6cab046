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

// A per-vertex list in the order of the copy's vertices: each vertex's group of `group`
// numbers, last vertex first. Unchanged when the list does not hold one group per vertex.
std::string reversed_list(std::string_view body, std::size_t group, std::size_t vertices) {
  std::vector<std::string_view> numbers = blank_fields(body);
  if (group == 0 || numbers.size() != group * vertices)
    return std::string(body);
  std::string out;
  for (std::size_t v = vertices; v-- > 0;) {
    for (std::size_t k = 0; k < group; ++k) {
      if (!out.empty())
        out += ' ';
      out += numbers[v * group + k];
    }
  }
  return out;
}

std::size_t numbers_per_vertex(std::string_view name) {
  if (name == kTextureCoordinates)
    return 2;
  if (name == kVertexColours)
    return 1;
  return 0;
}

// One "NAME(...)" of what follows a face's index list, with the blanks before it.
struct FaceAttribute {
  std::string_view lead;
  std::string_view name;
  std::string_view body;
};

// The attributes after the index list; false when the text is not a row of them.
bool read_attributes(std::string_view rest, std::vector<FaceAttribute>& attributes,
                     std::string_view& tail) {
  std::size_t pos = 0;
  for (;;) {
    std::size_t start = pos;
    pos = rest.find_first_not_of(' ', pos);
    if (pos == std::string_view::npos) {
      tail = rest.substr(start);
      return true;
    }
    std::size_t open = rest.find('(', pos);
    if (open == std::string_view::npos || open == pos)
      return false;
    std::string_view name = rest.substr(pos, open - pos);
    if (name.find_first_of(" )") != std::string_view::npos)
      return false;
    std::size_t close = rest.find(')', open + 1);
    if (close == std::string_view::npos)
      return false;
    attributes.push_back(FaceAttribute{rest.substr(start, pos - start), name,
                                       rest.substr(open + 1, close - open - 1)});
    pos = close + 1;
  }
}

std::string mirrored_attributes(std::string_view rest, std::size_t vertices, bool reverse) {
  std::vector<FaceAttribute> attributes;
  std::string_view tail;
  if (!read_attributes(rest, attributes, tail))
    return std::string(rest);
  std::string out;
  for (const FaceAttribute& a : attributes) {
    if (a.name == kFaceId || a.name == kNormals)
      continue;
    out += a.lead;
    out += a.name;
    out += '(';
    if (reverse)
      out += reversed_list(a.body, numbers_per_vertex(a.name), vertices);
    else
      out += a.body;
    out += ')';
  }
  out += tail;
  return out;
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
  std::vector<std::string_view> fields = blank_fields(text);
  is_vertex = !fields.empty();
  if (!is_vertex)
    return true;
  if (fields.size() != kAxes)
    return false;
  for (std::size_t a = 0; a < kAxes; ++a) {
    if (!read_decimal(fields[a], point[a]))
      return false;
  }
  return true;
}

std::string mirrored_vertex_line(std::string_view raw, unsigned combination) {
  std::string out;
  out.reserve(raw.size() + kAxes);
  std::size_t field = 0;
  bool in_field = false;
  for (char c : raw) {
    if (c == '\r' || c == '\t') {  // the converter does not see them
      out += c;
      continue;
    }
    if (c == ' ' || c == '\n') {
      if (in_field)
        ++field;
      in_field = false;
      out += c;
      continue;
    }
    if (!in_field) {
      in_field = true;
      if (field < kAxes && (combination >> field & 1u) != 0) {
        if (c == '-')
          continue;
        out += '-';
        if (c == '+')
          continue;
      }
    }
    out += c;
  }
  return out;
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
  for (std::string_view field : blank_fields(text.substr(open + 1, close - open - 1))) {
    std::int64_t index = 0;
    if (!read_index(field, vertex_count, index))
      return false;
    face.indices.push_back(index);
  }
  face.rest = text.substr(close + 1);
  return !face.indices.empty();
}

std::string mirrored_face_line(const FaceLine& face, const MirrorLayout& layout,
                               unsigned combination, std::string_view indentation,
                               std::string_view line_end) {
  bool reverse = reverses_faces(combination);
  std::size_t n = face.indices.size();
  std::string out(indentation);
  out += face.head;
  out += '(';
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0)
      out += ' ';
    std::int64_t v = face.indices[reverse ? n - 1 - k : k];
    out += std::to_string(layout.index(v, combination));
  }
  out += ')';
  out += mirrored_attributes(face.rest, n, reverse);
  out += line_end;
  return out;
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
