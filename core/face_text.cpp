// core: the face text read with the rules of a face pass.
#include "core/face_text.h"

#include "text/numbers.h"

namespace core {
namespace {

constexpr char kLineFeed = '\n';

}  // namespace

void FaceTextReader::boundary() {
  line_boundaries_ = text::saturating_add(line_boundaries_, 1);
}

void FaceTextReader::list_closed() {
  mode_ = Mode::kRest;
  rest_begun_ = false;
  tag_.reset();
}

void FaceTextReader::end_face() {
  face_ended(pass_of_face(tag_.lowest(), material_count_));
  mode_ = Mode::kCharacters;
  line_begun_ = false;
  next_field_ = kFieldRecordBegun;
}

// A line read character by character to its line feed without its list closing.
void FaceTextReader::end_character_line() {
  switch (reader_.end_line(*this)) {
    case LineEnd::kCloser:
      boundaries_ += line_boundaries_;
      next_field_ = reader_.field();
      // The next line goes with this one, unread; the one after it is read with the field
      // count this line left. A count of 2 reads a line otherwise only where its first
      // character that is no blank or "}" is "(" (checked then); 3 or more always.
      field_handed_on_ = next_field_ == kFieldCountSeen;
      after_closer_ = true;
      closer_ended(next_field_);
      mode_ = Mode::kWholeLine;
      line_begun_ = false;
      return;
    case LineEnd::kNoIndexList:
      field_handed_on_ = false;  // this line stays in every pass and ends the hand-on
      line_without_list_ended();
      next_field_ = kFieldRecordBegun;
      line_begun_ = false;
      return;
    case LineEnd::kUnclosedFace:
      tag_.reset();
      end_face();
      return;
  }
}

void FaceTextReader::begin_line() {
  line_begun_ = true;
  line_boundaries_ = 0;
  reader_.begin(next_field_);
  check_first_character_ = field_handed_on_;
  line_begun();
}

void FaceTextReader::take_characters(std::string_view& text) {
  if (!line_begun_)
    begin_line();
  std::size_t i = 0;
  while (i < text.size() && mode_ == Mode::kCharacters) {
    char c = text[i];
    if (c == kLineFeed) {
      kept(text.substr(0, i + 1));
      text.remove_prefix(i + 1);
      end_character_line();
      return;
    }
    if (check_first_character_ && c != ' ' && c != '}') {
      check_first_character_ = false;
      if (c == '(')
        opened_with_count_handed_on();
    }
    if (std::size_t digits = reader_.take_digit_run(text.substr(i))) {
      i += digits;  // the indices' digits, taken at once
      continue;
    }
    reader_.take(c, *this);
    ++i;
  }
  kept(text.substr(0, i));
  text.remove_prefix(i);
}

void FaceTextReader::take_rest(std::string_view& text) {
  rest_begun_ = true;
  std::size_t line_feed = text.find(kLineFeed);
  std::size_t end = line_feed == std::string_view::npos ? text.size() : line_feed;
  tag_.take(text.substr(0, end));
  if (line_feed == std::string_view::npos) {
    kept(text);
    text = {};
    return;
  }
  kept(text.substr(0, end + 1));
  text.remove_prefix(end + 1);
  end_face();
}

// A line read whole goes on, with the closer's line before it if it followed one.
void FaceTextReader::end_whole_line() {
  after_closer_ = false;
  whole_line_ended();
  mode_ = Mode::kCharacters;
  line_begun_ = false;
}

void FaceTextReader::take_whole_line(std::string_view& text) {
  if (!line_begun_) {
    line_begun_ = true;
    whole_line_begun(after_closer_);
  }
  std::size_t line_feed = text.find(kLineFeed);
  if (line_feed == std::string_view::npos) {
    kept(text);
    text = {};
    return;
  }
  kept(text.substr(0, line_feed + 1));
  text.remove_prefix(line_feed + 1);
  end_whole_line();
}

void FaceTextReader::write(std::string_view text) {
  while (!text.empty() && reading()) {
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
void FaceTextReader::end() {
  if (!line_begun_)
    return;
  if (mode_ == Mode::kWholeLine)
    end_whole_line();
  else if (mode_ == Mode::kRest && rest_begun_)
    end_face();
  else
    line_dropped();
}

}  // namespace core
