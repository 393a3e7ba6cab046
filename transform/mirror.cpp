// transform: the geometry of a frozen mirror.
#include "transform/mirror.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "text/numbers.h"
#include "transform/transform.h"

namespace transform {
namespace {

constexpr std::size_t kBytesPerCoordinate = 4;
constexpr unsigned char kSignBit = 0x80;
// The smallest value whose thousandths, rounded half away from zero, pass the 32-bit limit.
constexpr double kFirstBeyondSurfRange = 2147483.6475;
// A coordinate needs at least this many digits before its decimal point, or an exponent, to
// reach the largest value a SURF file holds (2147483.647).
constexpr std::size_t kDigitsOfLargeCoordinates = 7;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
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

// Whether the converter reads the coordinate `field` (its own text: no tab, no carriage
// return) as the largest value a SURF file holds, or more.
bool at_largest_value(std::string_view field) {
  std::size_t point = std::min(field.find('.'), field.size());
  bool exponent = field.find_first_of("eE") != std::string_view::npos;
  if (!exponent && point < kDigitsOfLargeCoordinates)
    return false;
  return text::decimal_thousandths(field) == std::numeric_limits<std::int32_t>::max();
}

// Whether the coordinate from `start` of `raw` (its first byte the converter sees) is surely
// below the largest value a SURF file holds, seen in one pass up to the blank or line feed
// after it, which `end` is set to: too few digits before its point, no exponent, and no tab
// or carriage return that would take a closer look.
bool surely_below_largest(std::string_view raw, std::size_t start, std::size_t& end) {
  std::size_t point = std::string_view::npos;
  bool closer_look = false;
  std::size_t k = start;
  for (; k < raw.size(); ++k) {
    char c = raw[k];
    if (c == ' ' || c == '\n')
      break;
    if (c == '.' && point == std::string_view::npos)
      point = k - start;
    else if (c == 'e' || c == 'E' || c == '\t' || c == '\r')
      closer_look = true;
  }
  end = k;
  return !closer_look && std::min(point, end - start) < kDigitsOfLargeCoordinates;
}

// The raw field from `start` (its first byte the converter sees) up to the blank or line
// feed after it, and its text as the converter sees it; `storage` holds that text when it
// has to be built.
std::string_view raw_field(std::string_view raw, std::size_t start, std::size_t& end,
                           std::string& storage) {
  end = std::min(raw.find_first_of(" \n", start), raw.size());
  std::string_view field = raw.substr(start, end - start);
  if (field.find_first_of("\t\r") == std::string_view::npos)
    return field;
  storage.clear();
  for (char c : field) {
    if (c != '\t' && c != '\r')
      storage += c;
  }
  return storage;
}

}  // namespace

std::vector<std::string_view> blank_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  std::string_view field;
  while (next_field(text, pos, field))
    fields.push_back(field);
  return fields;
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

MirrorLayout::MirrorLayout(unsigned axes, PlaneTable* table)
    : axes_(axes & kAllAxes), table_(table), combinations_(mirror_combinations(axes_)) {
  for (unsigned c : combinations_)
    wanted_ |= 1u << c;
  if (table_ != nullptr)
    table_->start();
}

void MirrorLayout::add_vertex(unsigned on_planes) {
  if (table_ != nullptr)
    table_->add(on_planes & axes_);
  ++stored_;
}

void MirrorLayout::finish() {
  std::int64_t next = stored_;
  for (unsigned c : combinations_) {
    first_[c] = next;
    next += stored_ - (table_ != nullptr ? table_->shared(c) : 0);
  }
  added_ = next - stored_;
}

unsigned MirrorLayout::planes_of(std::int64_t v) const {
  return table_ != nullptr ? table_->planes_of(v) : 0;
}

bool MirrorLayout::has_own_vertex(std::int64_t v, unsigned combination) const {
  return (planes_of(v) & combination) == 0;
}

std::int64_t MirrorLayout::index(std::int64_t v, unsigned combination) const {
  unsigned own = combination & ~planes_of(v);
  if (own == 0)
    return v;
  std::int64_t before = table_ != nullptr ? table_->shared_before(v, own) : 0;
  return first_[own] + v - before;
}

void MirrorLayout::images(std::int64_t v, std::int64_t (&images)[kCombinations]) const {
  if (table_ == nullptr) {
    for (unsigned c : combinations_)
      images[c] = first_[c] + v;
    return;
  }
  // A copy's own vertices are those of the planes it negates that the vertex is not on: any
  // combination within the copies' planes may be asked for.
  PlaneTable::Vertex vertex = table_->vertex(v, wanted_);
  for (unsigned c : combinations_) {
    unsigned own = c & ~vertex.planes;
    images[c] = own == 0 ? v : first_[own] + v - vertex.shared_before[own];
  }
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
  std::string storage;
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
    std::size_t end = 0;
    if (!surely_below_largest(raw, k, end) && at_largest_value(raw_field(raw, k, end, storage))) {
      out += kNegatedLargestCoordinate;
      run = end;
      k = end - 1;
      continue;
    }
    if (c != '-')
      out += '-';
    run = c == '-' || c == '+' ? k + 1 : k;
    k = end - 1;
  }
  out.append(raw.substr(run));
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

bool beyond_surf_range(const double (&point)[kAxes], unsigned axes) {
  for (std::size_t a = 0; a < kAxes; ++a) {
    if ((axes >> a & 1u) != 0 && point[a] >= kFirstBeyondSurfRange)
      return true;
  }
  return false;
}

}  // namespace transform
