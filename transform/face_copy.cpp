// transform: face lines, read and copied through their text.
#include "transform/face_copy.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace transform {
namespace {

constexpr std::size_t kIndexDigitsMax = 18;  // any index of fewer digits fits 64 bits
constexpr std::size_t kWindow = 64 * 1024;
// A stretch this short is searched byte by byte: faster than a call for it.
constexpr std::size_t kShortRange = 128;
constexpr std::string_view kTextureCoordinates = "UV";  // two numbers per vertex
constexpr std::string_view kVertexColours = "COL";      // one number per vertex
constexpr std::string_view kFaceId = "UID";
constexpr std::string_view kNormals = "N";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t numbers_per_vertex(std::string_view name) {
  if (name == kTextureCoordinates)
    return 2;
  if (name == kVertexColours)
    return 1;
  return 0;
}

// An index of the list in [from, to): decimal digits below `vertex_count`.
bool read_index(FaceText& text, std::size_t from, std::size_t to, std::int64_t vertex_count,
                std::int64_t& index) {
  if (to - from > kIndexDigitsMax)
    return false;
  index = 0;
  for (std::size_t k = from; k < to; ++k) {
    char c = text.at(k);
    if (!is_digit(c))
      return false;
    index = index * 10 + (c - '0');
  }
  return index < vertex_count;
}

// ---- lines held whole in memory ----

// The next blank-separated field of `text` from `pos`; false when there is none. Fields
// are short: they are looked for byte by byte.
bool next_field(std::string_view text, std::size_t& pos, std::string_view& field) {
  while (pos < text.size() && text[pos] == ' ')
    ++pos;
  if (pos == text.size())
    return false;
  std::size_t end = pos;
  while (end < text.size() && text[end] != ' ')
    ++end;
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
  std::size_t k = end;
  while (k > 0 && text[k - 1] == ' ')
    --k;
  if (k == 0)
    return false;
  std::size_t last = k;
  while (k > 0 && text[k - 1] != ' ')
    --k;
  field = text.substr(k, last - k);
  end = k;
  return true;
}

constexpr std::size_t kMaxNumbersPerVertex = 2;
// What one index of a copy takes at most: a blank and the digits of a 64-bit number.
constexpr std::size_t kIndexRoom = 21;

// Writes a copy into room made for it beforehand, as long as the copy can become.
class CopyWriter {
 public:
  explicit CopyWriter(char* at) : at_(at) {}
  void put(std::string_view bytes) {
    std::memcpy(at_, bytes.data(), bytes.size());
    at_ += bytes.size();
  }
  void put(char c) { *at_++ = c; }
  void put_number(std::int64_t n) { at_ = std::to_chars(at_, at_ + kIndexRoom, n).ptr; }
  char* at() const { return at_; }
  void back_to(char* at) { at_ = at; }

 private:
  char* at_;
};

// A per-vertex list in the order of the copy's vertices: each vertex's group of `group`
// numbers, last vertex first, a blank between numbers. Unchanged when the list does not hold
// one group per vertex. Never longer than `body`.
void append_reversed_list(CopyWriter& out, std::string_view body, std::size_t group,
                          std::size_t vertices) {
  if (group == 0 || field_count(body) != group * vertices) {
    out.put(body);
    return;
  }
  std::size_t end = body.size();
  for (std::size_t v = 0; v < vertices; ++v) {
    std::string_view numbers[kMaxNumbersPerVertex];
    for (std::size_t k = group; k-- > 0;)
      previous_field(body, end, numbers[k]);
    for (std::size_t k = 0; k < group; ++k) {
      if (v > 0 || k > 0)
        out.put(' ');
      out.put(numbers[k]);
    }
  }
}

// What follows a face's index list, for its copy: a row of "NAME(...)", each with the
// blanks before it. The text stays as it is when it is not such a row. Never longer than
// `rest`.
void append_mirrored_attributes(CopyWriter& out, std::string_view rest, std::size_t vertices,
                                bool reverse) {
  char* kept = out.at();
  std::size_t pos = 0;
  for (;;) {
    std::size_t start = pos;
    while (pos < rest.size() && rest[pos] == ' ')
      ++pos;
    if (pos == rest.size()) {
      out.put(rest.substr(start));
      return;
    }
    std::size_t open = pos;
    while (open < rest.size() && rest[open] != '(' && rest[open] != ' ' && rest[open] != ')')
      ++open;
    std::size_t close = open;
    if (open < rest.size() && rest[open] == '(') {
      close = open + 1;
      while (close < rest.size() && rest[close] != ')')
        ++close;
    }
    if (open == pos || open == rest.size() || rest[open] != '(' || close == rest.size()) {
      out.back_to(kept);
      out.put(rest);
      return;
    }
    std::string_view name = rest.substr(pos, open - pos);
    std::string_view body = rest.substr(open + 1, close - open - 1);
    pos = close + 1;
    if (name == kFaceId || name == kNormals)
      continue;
    out.put(rest.substr(start, open + 1 - start));
    if (reverse)
      append_reversed_list(out, body, numbers_per_vertex(name), vertices);
    else
      out.put(body);
    out.put(')');
  }
}

}  // namespace

void images_of_face(std::string_view text, const FaceShape& shape, const MirrorLayout& layout,
                    std::vector<std::int64_t>& images) {
  images.clear();
  std::string_view list = text.substr(shape.open + 1, shape.close - shape.open - 1);
  std::size_t pos = 0;
  std::string_view field;
  while (next_field(list, pos, field)) {
    std::int64_t v = 0;
    for (char c : field)
      v = v * 10 + (c - '0');
    std::int64_t of_vertex[kCombinations] = {};
    layout.images(v, of_vertex);
    images.insert(images.end(), of_vertex, of_vertex + kCombinations);
  }
}

void append_face_copy(std::string& out, std::string_view text, const FaceShape& shape,
                      const std::vector<std::int64_t>& images, unsigned combination,
                      std::string_view line_end) {
  std::size_t n = images.size() / kCombinations;
  bool reverse = reverses_faces(combination);
  std::string_view rest = text.substr(shape.close + 1);
  std::size_t start = out.size();
  out.resize(start + shape.open + 2 + n * kIndexRoom + rest.size() + line_end.size());
  CopyWriter copy(out.data() + start);
  copy.put(text.substr(0, shape.open));
  copy.put('(');
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0)
      copy.put(' ');
    copy.put_number(images[(reverse ? n - 1 - k : k) * kCombinations + combination]);
  }
  copy.put(')');
  append_mirrored_attributes(copy, rest, n, reverse);
  copy.put(line_end);
  out.resize(static_cast<std::size_t>(copy.at() - out.data()));
}

std::size_t FaceText::find(char c, std::size_t from, std::size_t to) {
  if (held_ == nullptr && to - from <= kShortRange) {
    for (std::size_t k = from; k < to; ++k) {
      if (bytes_[k] == c)
        return k;
    }
    return to;
  }
  if (held_ == nullptr) {
    if (from >= to)
      return to;
    const void* found = std::memchr(bytes_.data() + from, c, to - from);
    return found == nullptr
               ? to
               : static_cast<std::size_t>(static_cast<const char*>(found) - bytes_.data());
  }
  for (std::size_t k = from; k < to; ++k) {
    if (at(k) == c)
      return k;
  }
  return to;
}

std::size_t FaceText::find_not_blank(std::size_t from, std::size_t to) {
  for (std::size_t k = from; k < to; ++k) {
    if (at(k) != ' ')
      return k;
  }
  return to;
}

void FaceText::append(std::string& out, std::size_t from, std::size_t to) {
  if (held_ == nullptr) {
    out.append(bytes_.substr(from, to - from));
    return;
  }
  while (from < to) {
    if (from - window_start_ >= window_.size())
      load(from);
    std::size_t end = std::min(to, window_start_ + window_.size());
    out.append(window_.data() + (from - window_start_), end - from);
    from = end;
  }
}

void FaceText::load(std::size_t i) {
  window_start_ = i / kWindow * kWindow;
  std::size_t n = std::min(kWindow, size_ - window_start_);
  window_.resize(n);
  if (held_->read_at(base_ + window_start_, window_.data(), n) != n)
    std::fill(window_.begin(), window_.end(), ' ');  // held_ says it failed
}

FaceShape shape_of_face(FaceText& text, std::size_t begin, std::int64_t vertex_count) {
  FaceShape shape;
  shape.begin = begin;
  std::size_t end = text.size();
  shape.open = text.find('(', begin, end);
  if (shape.open == end || shape.open == begin)
    return shape;
  // The converter would take "}" for the end of an object.
  if (text.find('}', begin, shape.open) != shape.open ||
      text.find(')', begin, shape.open) != shape.open)
    return shape;
  shape.close = text.find(')', shape.open + 1, end);
  if (shape.close == end)
    return shape;
  std::size_t pos = shape.open + 1;
  for (;;) {
    std::size_t first = text.find_not_blank(pos, shape.close);
    if (first == shape.close)
      break;
    pos = text.find(' ', first, shape.close);
    std::int64_t index = 0;
    if (!read_index(text, first, pos, vertex_count, index))
      return shape;
    ++shape.vertices;
  }
  shape.face = shape.vertices > 0;
  return shape;
}

FaceCopy::FaceCopy(FaceText& text, const FaceShape& shape, const MirrorLayout& layout,
                   unsigned combination, std::string_view line_end)
    : text_(text),
      shape_(shape),
      layout_(layout),
      combination_(combination),
      reverse_(reverses_faces(combination)),
      line_end_(line_end) {}

bool FaceCopy::write_some(ByteSink& out, std::size_t budget) {
  left_ = std::max<std::size_t>(budget, 1);
  piece_.clear();
  while (phase_ != Phase::kDone && left_ > 0) {
    if (range_from_ < range_to_)
      copy_range();
    else
      step();
  }
  out.write(piece_);
  return phase_ == Phase::kDone;
}

void FaceCopy::put(std::string_view bytes) {
  piece_ += bytes;
  left_ -= std::min(left_, bytes.size());
}

void FaceCopy::copy_range() {
  std::size_t n = std::min(range_to_ - range_from_, left_);
  text_.append(piece_, range_from_, range_from_ + n);
  range_from_ += n;
  left_ -= n;
}

void FaceCopy::step() {
  switch (phase_) {
    case Phase::kIndentation:
      range_from_ = 0;
      range_to_ = shape_.begin;
      phase_ = Phase::kHead;
      return;
    case Phase::kHead:
      range_from_ = shape_.begin;
      range_to_ = shape_.open;
      phase_ = Phase::kOpen;
      return;
    case Phase::kOpen:
      put("(");
      cursor_ = reverse_ ? shape_.close : shape_.open + 1;
      first_ = true;
      phase_ = Phase::kIndices;
      return;
    case Phase::kIndices:
      next_index();
      return;
    case Phase::kAttributes:
      begin_attributes();
      return;
    case Phase::kItem:
      begin_item();
      return;
    case Phase::kItemBody:
      range_from_ = item_open_ + 1;
      range_to_ = item_close_;
      phase_ = Phase::kItemClose;
      return;
    case Phase::kReversedBody:
      next_reversed_field();
      return;
    case Phase::kItemClose:
      put(")");
      cursor_ = item_close_ + 1;
      phase_ = Phase::kItem;
      return;
    case Phase::kLineEnd:
      put(line_end_);
      phase_ = Phase::kDone;
      return;
    case Phase::kDone:
      return;
  }
}

void FaceCopy::next_index() {
  Field field;
  bool more = reverse_ ? previous_field(shape_.open + 1, cursor_, field)
                       : next_field(cursor_, shape_.close, field);
  if (!more) {
    put(")");
    phase_ = Phase::kAttributes;
    return;
  }
  std::int64_t v = 0;
  read_index(text_, field.begin, field.end, layout_.stored(), v);
  char digits[24];
  std::size_t n = 0;
  if (!first_)
    digits[n++] = ' ';
  first_ = false;
  auto [end, error] =
      std::to_chars(digits + n, digits + sizeof digits, layout_.index(v, combination_));
  put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void FaceCopy::begin_attributes() {
  std::size_t rest = shape_.close + 1;
  if (!attribute_row(rest, text_.size())) {
    // Kept as it stands when it is not a row of NAME(...).
    range_from_ = rest;
    range_to_ = text_.size();
    phase_ = Phase::kLineEnd;
    return;
  }
  cursor_ = rest;
  phase_ = Phase::kItem;
}

void FaceCopy::begin_item() {
  std::size_t end = text_.size();
  std::size_t name = text_.find_not_blank(cursor_, end);
  if (name == end) {
    range_from_ = cursor_;
    range_to_ = end;
    phase_ = Phase::kLineEnd;
    return;
  }
  item_open_ = text_.find('(', name, end);
  item_close_ = text_.find(')', item_open_ + 1, end);
  char room[4];
  std::string_view name_text = short_text(name, item_open_, room);
  if (name_text == kFaceId || name_text == kNormals) {
    cursor_ = item_close_ + 1;  // with the blanks before it
    return;
  }
  range_from_ = cursor_;
  range_to_ = item_open_ + 1;
  group_ = numbers_per_vertex(name_text);
  if (reverse_ && group_ > 0 &&
      field_count(item_open_ + 1, item_close_) ==
          group_ * static_cast<std::size_t>(shape_.vertices)) {
    cursor_ = item_close_;
    groups_left_ = shape_.vertices;
    group_written_ = group_;
    first_ = true;
    phase_ = Phase::kReversedBody;
  } else {
    phase_ = Phase::kItemBody;
  }
}

// The groups of a per-vertex list from the last to the first, each in its stored order,
// one blank between fields.
void FaceCopy::next_reversed_field() {
  if (group_written_ == group_) {
    if (groups_left_ == 0) {
      phase_ = Phase::kItemClose;
      return;
    }
    for (std::size_t k = group_; k-- > 0;)
      previous_field(item_open_ + 1, cursor_, group_fields_[k]);
    group_written_ = 0;
    --groups_left_;
  }
  if (!first_)
    put(" ");
  first_ = false;
  range_from_ = group_fields_[group_written_].begin;
  range_to_ = group_fields_[group_written_].end;
  ++group_written_;
}

bool FaceCopy::next_field(std::size_t& pos, std::size_t to, Field& field) {
  field.begin = text_.find_not_blank(pos, to);
  if (field.begin == to)
    return false;
  field.end = text_.find(' ', field.begin, to);
  pos = field.end;
  return true;
}

bool FaceCopy::previous_field(std::size_t from, std::size_t& end, Field& field) {
  std::size_t k = end;
  while (k > from && text_.at(k - 1) == ' ')
    --k;
  if (k == from)
    return false;
  field.end = k;
  while (k > from && text_.at(k - 1) != ' ')
    --k;
  field.begin = k;
  end = k;
  return true;
}

std::size_t FaceCopy::field_count(std::size_t from, std::size_t to) {
  std::size_t count = 0;
  Field field;
  while (next_field(from, to, field))
    ++count;
  return count;
}

// A row of "NAME(...)", each after blanks, NAME without blanks or ")".
bool FaceCopy::attribute_row(std::size_t from, std::size_t to) {
  for (;;) {
    std::size_t name = text_.find_not_blank(from, to);
    if (name == to)
      return true;
    std::size_t open = text_.find('(', name, to);
    if (open == to || open == name)
      return false;
    std::size_t close = text_.find(')', open + 1, to);
    if (close == to)
      return false;
    if (text_.find(' ', name, open) != open || text_.find(')', name, open) != open)
      return false;
    from = close + 1;
  }
}

// The text of [from, to) when it is at most as long as `room`; "" otherwise (no name that
// matters is longer).
std::string_view FaceCopy::short_text(std::size_t from, std::size_t to, char (&room)[4]) {
  if (to - from > sizeof room)
    return {};
  for (std::size_t k = from; k < to; ++k)
    room[k - from] = text_.at(k);
  return std::string_view(room, to - from);
}

}  // namespace transform
