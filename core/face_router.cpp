// core: the faces routed to their passes as the face text is read.
#include "core/face_router.h"

#include <algorithm>
#include <cstring>

#include "text/numbers.h"

namespace core {
namespace {

constexpr char kLineFeed = '\n';

// Decimal digits of any 32-bit value, with its sign.
constexpr std::size_t kDecimalCapacity = 12;

}  // namespace

FaceRouter::FaceRouter(FaceStore& store, std::int32_t material_count)
    : FaceTextReader(material_count), store_(store) {
  if (material_count < 0)
    give_up();  // no catch-all pass: a face's pass is any tag it holds
}

void FaceRouter::add_vertex_count(std::int32_t count) {
  if (!routed_)
    return;
  if (counts_.size() == kMaxCountsAhead) {
    give_up();
    return;
  }
  counts_.push_back(count);
}

// The offset after `passed` object boundaries: the vertex counts of the first `passed` vertex
// chunks added up. False when they are not all known yet.
bool FaceRouter::offset_for(std::int64_t passed, std::int32_t& offset) {
  while (first_count_ < boundaries() && !counts_.empty()) {
    offset_before_ = text::saturating_add(offset_before_, counts_.front());
    counts_.pop_front();
    ++first_count_;
  }
  std::int64_t ahead = passed - first_count_;
  if (ahead < 0 || ahead > static_cast<std::int64_t>(counts_.size()))
    return false;
  offset = offset_before_;
  for (std::int64_t k = 0; k < ahead; ++k)
    offset = text::saturating_add(offset, counts_[static_cast<std::size_t>(k)]);
  return true;
}

// The boundaries that faces still present in pass `pass` add to the lines after them.
std::int32_t FaceRouter::shift_in(std::int64_t pass) const {
  std::int32_t shift = 0;
  for (const BoundaryFace& face : boundary_faces_) {
    if (face.pass >= pass)
      shift = text::saturating_add(shift, face.boundaries);
  }
  return shift;
}

// While no face before this line holds a boundary, a face's offsets are the same in every
// pass: its index text is written at once. Otherwise it waits for the face's pass.
// The index text goes on in place while it fits, then in record_.
void FaceRouter::append_index_text(std::string_view text) {
  if (index_text_length_ + text.size() > kIndexTextInPlace) {
    record_.append(index_text_, index_text_length_);
    index_text_length_ = 0;
  }
  std::memcpy(index_text_ + index_text_length_, text.data(), text.size());
  index_text_length_ += text.size();
}

void FaceRouter::append_index(std::int32_t value) {
  if (index_text_length_ + kDecimalCapacity + 1 <= kIndexTextInPlace) {
    index_text_length_ += text::put_blank_and_decimal(index_text_ + index_text_length_, value);
    return;
  }
  char text[kDecimalCapacity + 1];
  append_index_text(std::string_view(text, text::put_blank_and_decimal(text, value)));
}

void FaceRouter::index_read(std::int32_t value) {
  if (!routed_)
    return;
  index_text_estimate_ += kDecimalCapacity;
  if (index_text_estimate_ > kMaxRoutedIndexText) {
    give_up();
    return;
  }
  if (!boundary_faces_.empty()) {
    indices_.push_back({value, line_boundaries()});
    return;
  }
  if (line_boundaries() != offset_boundaries_) {
    if (!offset_for(boundaries() + line_boundaries(), line_offset_)) {
      give_up();
      return;
    }
    offset_boundaries_ = line_boundaries();
  }
  append_index(text::saturating_add(value, line_offset_));
}

// A face's pass is at most the material count: the catch-all pass's.
void FaceRouter::route_face(std::int64_t pass) {
  std::int64_t before = boundaries() + shift_in(pass);
  std::int32_t offset = 0;
  std::int32_t offset_boundaries = -1;  // the boundaries `offset` is for
  for (const Index& i : indices_) {
    if (i.boundaries != offset_boundaries) {
      if (!offset_for(before + i.boundaries, offset)) {
        give_up();
        return;
      }
      offset_boundaries = i.boundaries;
    }
    append_index(text::saturating_add(i.value, offset));
  }
  append_index_text(std::string_view(&kLineFeed, 1));
  auto list = static_cast<std::uint32_t>(pass);
  if (record_.empty()) {
    store_.append(list, std::string_view(index_text_, index_text_length_));
  } else {
    record_.append(index_text_, index_text_length_);
    store_.append(list, record_);
  }
  faces_ = text::saturating_add(faces_, 1);
  if (line_boundaries() > 0) {
    boundary_faces_.push_back({pass, line_boundaries()});
    if (boundary_faces_.size() > kMaxBoundaryFaces)
      give_up();
  }
}

namespace {

// Indices longer than this are left to the character rules, which hold them at the 32-bit
// limit.
constexpr std::size_t kMaxUsualIndexDigits = 9;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The part of a usual face line before its "(": a first character that is no blank, and no
// "}" (which would be an object boundary).
bool usual_head(std::string_view head) {
  bool counted = false;
  for (char c : head) {
    if (c == '}')
      return false;
    counted = counted || c != ' ';
  }
  return counted;
}

}  // namespace

bool FaceRouter::route_usual_line(std::string_view line) {
  if (!routed_ || !at_fresh_line() || !boundary_faces_.empty())
    return false;
  std::size_t open = line.find('(');
  if (open == std::string_view::npos || !usual_head(line.substr(0, open)))
    return false;
  std::int32_t offset = 0;
  if (!offset_for(boundaries(), offset))
    return false;
  index_text_length_ = 0;
  record_.clear();
  std::size_t at = open + 1;
  std::size_t indices = 0;
  for (;;) {
    while (at < line.size() && line[at] == ' ')
      ++at;
    if (at == line.size())
      return false;
    if (line[at] == ')')
      break;
    std::int32_t value = 0;
    std::size_t digits = 0;
    for (; at < line.size() && is_digit(line[at]); ++at) {
      if (++digits > kMaxUsualIndexDigits)
        return false;
      value = value * 10 + (line[at] - '0');
    }
    if (digits == 0 || (line[at] != ' ' && line[at] != ')'))
      return false;
    if (++indices * kDecimalCapacity > kMaxRoutedIndexText)
      return false;
    append_index(text::saturating_add(value, offset));
  }
  if (indices == 0)
    return false;
  std::string_view rest = line.substr(at + 1, line.size() - at - 2);  // without the line feed
  TagScan tag;
  tag.reset();
  tag.take(rest);
  std::int64_t pass = pass_of_face(tag.lowest(), material_count());
  append_index_text(std::string_view(&kLineFeed, 1));
  store_.append(static_cast<std::uint32_t>(pass),
                record_.empty() ? std::string_view(index_text_, index_text_length_)
                                : (record_.append(index_text_, index_text_length_), record_));
  faces_ = text::saturating_add(faces_, 1);
  return true;
}

void FaceRouter::face_ended(std::int64_t pass) {
  if (routed_)
    route_face(pass);
}

// A closer that hands on a field count of 3 or more reads the line after the next one
// otherwise than on its own, whichever faces earlier passes took.
void FaceRouter::closer_ended(std::int32_t field) {
  if (field > kFieldCountSeen)
    give_up();
}

void FaceRouter::line_begun() {
  indices_.clear();
  record_.clear();
  index_text_length_ = 0;
  offset_boundaries_ = -1;
  index_text_estimate_ = 0;
}

}  // namespace core
