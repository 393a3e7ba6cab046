// cli: finding the colour values that are too long.
#include "cli/colour_values.h"

#include "text/colour_value.h"

namespace cli {
namespace {

constexpr std::string_view kColourKeyword = "col";
constexpr std::string_view kEmissionKeyword = "emi";
constexpr std::size_t kKeywordLength = 3;
constexpr char kChunkEnd = '}';

}  // namespace

void ColourValueFinder::start_word() {
  word_.clear();
  at_boundary_ = true;
}

void ColourValueFinder::end_line() {
  if (state_ == State::kColour)
    end_value();
  state_ = State::kLineStart;
  ++line_;
  column_ = 0;
  only_blanks_so_far_ = true;
}

void ColourValueFinder::end_value() {
  if (value_length_ > 0 && text::colour_value_too_long(value_))
    too_long_.push_back({line_, value_column_, value_, value_length_ > value_.size()});
  value_.clear();
  value_length_ = 0;
}

void ColourValueFinder::step_watching(char c) {
  switch (c) {
    case ' ':
    case ')':
      start_word();
      return;
    case '"':
      state_ = State::kQuotedValue;
      at_boundary_ = false;
      return;
    case '(':
      if (at_boundary_ && word_ == kColourKeyword)
        state_ = State::kColour;
      else if (at_boundary_ && word_ == kEmissionKeyword)
        state_ = State::kEmission;
      else
        at_boundary_ = false;
      return;
    default:
      if (word_.size() <= kKeywordLength)
        word_.push_back(c);
      return;
  }
}

void ColourValueFinder::step_colour(char c) {
  if (c == ' ') {
    end_value();
    return;
  }
  if (c == ')') {
    end_value();
    state_ = State::kWatching;
    start_word();
    return;
  }
  if (value_length_ == 0)
    value_column_ = char_column_;
  ++value_length_;
  if (value_.size() < kShownColourValueMax)
    value_.push_back(c);
}

void ColourValueFinder::step(char c) {
  if (chunk_ended_)
    return;
  if (c == '\n') {
    end_line();
    return;
  }
  char_column_ = column_++;
  if (c == '\t')
    return;
  if (only_blanks_so_far_ && c == kChunkEnd) {
    chunk_ended_ = true;
    return;
  }
  if (c != ' ')
    only_blanks_so_far_ = false;
  switch (state_) {
    case State::kLineStart:
      if (c == '"')
        state_ = State::kName;
      return;
    case State::kName:
      if (c == '"') {
        state_ = State::kWatching;
        start_word();
      }
      return;
    case State::kWatching:
      step_watching(c);
      return;
    case State::kQuotedValue:
      if (c == '"') {
        state_ = State::kWatching;
        at_boundary_ = false;
      }
      return;
    case State::kColour:
      step_colour(c);
      return;
    case State::kEmission:
      if (c == ')')
        state_ = State::kInert;
      return;
    case State::kInert:
      return;
  }
}

void ColourValueFinder::finish() {
  if (!chunk_ended_ && state_ != State::kLineStart)
    end_line();
}

std::vector<ColourValue> too_long_colour_values(platform::TextFile* model,
                                                std::int64_t first_line) {
  std::int64_t line = 1;
  int c = platform::read_text_char(model);
  for (; c != platform::kEndOfText && line < first_line; c = platform::read_text_char(model)) {
    if (c == '\n')
      ++line;
  }
  ColourValueFinder finder(first_line);
  for (; c != platform::kEndOfText && !finder.chunk_ended(); c = platform::read_text_char(model))
    finder.step(static_cast<char>(c));
  finder.finish();
  return finder.too_long();
}

}  // namespace cli
