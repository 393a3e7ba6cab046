// core: the face text read once with the rules of a face pass, its faces routed to their
// passes or the text filtered as earlier passes leave it.
#include "core/face_router.h"

#include <algorithm>
#include <cstring>

#include "text/numbers.h"

namespace core {
namespace {

constexpr char kLineFeed = '\n';

// Decimal digits of any 32-bit value, with its sign.
constexpr std::size_t kDecimalCapacity = 12;

// " " and the value in decimal, written at `out`, which has room for kDecimalCapacity + 1
// characters; their count.
std::size_t put_index(char* out, std::int32_t value) {
  char* p = out;
  *p++ = ' ';
  std::int64_t v = value;
  if (v < 0)
    *p++ = '-';
  p += text::put_decimal(p, static_cast<std::uint32_t>(v < 0 ? -v : v));
  return static_cast<std::size_t>(p - out);
}

}  // namespace

FaceRouter::FaceRouter(FaceStore& store, std::int32_t material_count)
    : store_(&store), material_count_(material_count) {
  if (material_count < 0 || store.pass_count() == 0)
    give_up();  // no catch-all pass: a face's pass is any tag it holds
}

FaceRouter::FaceRouter(platform::TextFile* out, std::int32_t material_count, std::int32_t keep_from)
    : out_(out), material_count_(material_count), keep_from_(keep_from) {}

void FaceRouter::add_vertex_count(std::int32_t count) {
  if (!routed_)
    return;
  if (counts_.size() == kMaxCountsAhead) {
    give_up();
    return;
  }
  counts_.push_back(count);
}

// The offset after `boundaries` object boundaries: the vertex counts of the first
// `boundaries` vertex chunks added up. False when they are not all known yet.
bool FaceRouter::offset_for(std::int64_t boundaries, std::int32_t& offset) {
  while (first_count_ < boundaries_ && !counts_.empty()) {
    offset_before_ = text::saturating_add(offset_before_, counts_.front());
    counts_.pop_front();
    ++first_count_;
  }
  std::int64_t ahead = boundaries - first_count_;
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

bool FaceRouter::list_of(std::int64_t pass, std::int32_t& list) const {
  std::int32_t lists = store_->pass_count();
  if (pass == material_count_) {
    list = lists - 1;
    return true;
  }
  if (pass < lists - 1) {
    list = static_cast<std::int32_t>(pass);
    return true;
  }
  return false;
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
    index_text_length_ += put_index(index_text_ + index_text_length_, value);
    return;
  }
  char text[kDecimalCapacity + 1];
  append_index_text(std::string_view(text, put_index(text, value)));
}

void FaceRouter::index(std::int32_t value) {
  if (!routed_ || out_ != nullptr)
    return;
  index_text_estimate_ += kDecimalCapacity;
  if (index_text_estimate_ > kMaxRoutedIndexText) {
    give_up();
    return;
  }
  if (!boundary_faces_.empty()) {
    indices_.push_back({value, line_boundaries_});
    return;
  }
  if (line_boundaries_ != offset_boundaries_) {
    if (!offset_for(boundaries_ + line_boundaries_, line_offset_)) {
      give_up();
      return;
    }
    offset_boundaries_ = line_boundaries_;
  }
  append_index(text::saturating_add(value, line_offset_));
}

void FaceRouter::boundary() {
  line_boundaries_ = text::saturating_add(line_boundaries_, 1);
}

void FaceRouter::list_closed() {
  mode_ = Mode::kRest;
  rest_begun_ = false;
  tag_.reset();
}

void FaceRouter::route_face(std::int64_t pass) {
  std::int32_t list = 0;
  if (!list_of(pass, list)) {
    give_up();
    return;
  }
  std::int64_t before = boundaries_ + shift_in(pass);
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
  if (record_.empty()) {
    store_->append(list, std::string_view(index_text_, index_text_length_));
  } else {
    record_.append(index_text_, index_text_length_);
    store_->append(list, record_);
  }
  store_->count_record(list);
  faces_ = text::saturating_add(faces_, 1);
  if (line_boundaries_ > 0) {
    boundary_faces_.push_back({pass, line_boundaries_});
    if (boundary_faces_.size() > kMaxBoundaryFaces)
      give_up();
  }
}

void FaceRouter::end_face() {
  std::int64_t pass = pass_of_face(tag_.lowest(), material_count_);
  if (out_ != nullptr)
    decide_line(pass == kNoTag || pass >= keep_from_);
  else if (routed_)
    route_face(pass);
  mode_ = Mode::kCharacters;
  line_begun_ = false;
  next_field_ = kFieldRecordBegun;
}

// A line read character by character to its line feed without its list closing.
void FaceRouter::end_character_line() {
  switch (reader_.end_line(*this)) {
    case LineEnd::kCloser:
      boundaries_ += line_boundaries_;
      next_field_ = reader_.field();
      // The next line goes with this one, unread; the one after it is read with the field
      // count this line left. A count of 2 reads a line otherwise only where its first
      // character that is no blank or "}" is "(" (checked then); 3 or more always.
      field_handed_on_ = next_field_ == kFieldCountSeen;
      if (next_field_ > kFieldCountSeen && out_ == nullptr)
        give_up();
      // Filtering: the closer's line waits for the line that goes with it.
      waiting_closer_ = out_ != nullptr;
      mode_ = Mode::kWholeLine;
      line_begun_ = false;
      return;
    case LineEnd::kNoIndexList:
      field_handed_on_ = false;  // this line stays in every pass and ends the hand-on
      if (out_ != nullptr)
        decide_line(true);
      next_field_ = kFieldRecordBegun;
      line_begun_ = false;
      return;
    case LineEnd::kUnclosedFace:
      tag_.reset();
      end_face();
      return;
  }
}

void FaceRouter::begin_line() {
  line_begun_ = true;
  line_boundaries_ = 0;
  indices_.clear();
  record_.clear();
  index_text_length_ = 0;
  offset_boundaries_ = -1;
  index_text_estimate_ = 0;
  reader_.begin(next_field_);
  check_first_character_ = field_handed_on_;
  if (out_ != nullptr)
    line_.clear();
}

void FaceRouter::keep(std::string_view text) {
  if (out_ != nullptr)
    line_.append(text);
}

void FaceRouter::take_characters(std::string_view& text) {
  if (!line_begun_)
    begin_line();
  std::size_t i = 0;
  while (i < text.size() && mode_ == Mode::kCharacters) {
    char c = text[i];
    if (c == kLineFeed) {
      keep(text.substr(0, i + 1));
      text.remove_prefix(i + 1);
      end_character_line();
      return;
    }
    if (check_first_character_ && c != ' ' && c != '}') {
      check_first_character_ = false;
      if (c == '(' && out_ == nullptr)
        give_up();
    }
    if (std::size_t digits = reader_.take_digit_run(text.substr(i))) {
      i += digits;  // the indices' digits, taken at once
      continue;
    }
    reader_.take(c, *this);
    ++i;
  }
  keep(text.substr(0, i));
  text.remove_prefix(i);
}

void FaceRouter::take_rest(std::string_view& text) {
  rest_begun_ = true;
  std::size_t line_feed = text.find(kLineFeed);
  std::size_t end = line_feed == std::string_view::npos ? text.size() : line_feed;
  tag_.take(text.substr(0, end));
  if (line_feed == std::string_view::npos) {
    keep(text);
    text = {};
    return;
  }
  keep(text.substr(0, end + 1));
  text.remove_prefix(end + 1);
  end_face();
}

// A line read whole goes on, with the closer's line before it if it followed one.
void FaceRouter::end_whole_line() {
  if (out_ != nullptr) {
    waiting_closer_ = false;
    decide_line(true);
  }
  mode_ = Mode::kCharacters;
  line_begun_ = false;
}

void FaceRouter::take_whole_line(std::string_view& text) {
  if (!line_begun_) {
    line_begun_ = true;
    if (out_ != nullptr && !waiting_closer_)
      line_.clear();
  }
  std::size_t line_feed = text.find(kLineFeed);
  if (line_feed == std::string_view::npos) {
    keep(text);
    text = {};
    return;
  }
  keep(text.substr(0, line_feed + 1));
  text.remove_prefix(line_feed + 1);
  end_whole_line();
}

void FaceRouter::decide_line(bool kept) {
  if (kept && !line_.write_to(out_))
    written_ = false;
  line_.clear();
}

void FaceRouter::write(std::string_view text) {
  while (!text.empty() && (routed_ || out_ != nullptr)) {
    switch (mode_) {
      case Mode::kWholeLine:
        take_whole_line(text);
        break;
      case Mode::kCharacters:
        take_characters(text);
        break;
      case Mode::kRest:
        take_rest(text);
        break;
    }
  }
}

// What a face pass does at the end of its text: a line read whole, or the rest of a face
// of which a character was read, counts as read so far; a line read character by character
// is dropped, and so is a face whose index list closed at the text's last character (its
// rest is never read) and a closer's line that nothing followed.
void FaceRouter::end() {
  if (!line_begun_)
    return;
  if (mode_ == Mode::kWholeLine)
    end_whole_line();
  else if (mode_ == Mode::kRest && rest_begun_)
    end_face();
  else
    line_.clear();
}

}  // namespace core
