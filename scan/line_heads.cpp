// scan: the classifier's lines, each held up to its head, block by block with bounded memory.
#include "scan/line_heads.h"

#include <algorithm>
#include <cstring>

#include "text/numbers.h"
#include "text/primitives.h"

namespace scan {
namespace {

// The second field of a text read piece by piece, as second_field_number reads it: the
// characters after the first separator, up to the next, taken by the atoi rules.
struct SecondField {
  int separators = 0;
  text::AtoiReader number;
};

bool is_separator(char c) {
  return c == ' ' || c == '\n';
}

void feed(SecondField& field, std::string_view piece) {
  for (char c : piece) {
    if (is_separator(c)) {
      ++field.separators;
    } else if (field.separators == 1) {
      field.number.take(c);
    }
  }
}

// The line's characters from the source up to and with its line feed, handed to
// `take` in runs.
template <typename Take>
void stream_rest(LineHeads& reader, Take take) {
  while (reader.rest_unread) {
    std::string_view text = reader.source->peek();
    if (text.empty()) {
      reader.rest_unread = false;
      break;
    }
    std::size_t line_feed = text.find('\n');
    std::size_t length = line_feed == std::string_view::npos ? text.size() : line_feed + 1;
    take(text.substr(0, length));
    reader.source->consume(length);
    if (line_feed != std::string_view::npos) {
      reader.line_feed = true;
      reader.rest_unread = false;
    }
  }
}

// The head of the next line; false at the end of the text. A line that stands whole in
// the block is viewed there.
bool read_head(LineHeads& reader) {
  reader.head = reader.head_text;
  reader.head_length = 0;
  reader.line_feed = false;
  reader.continues = false;
  std::string_view first = reader.source->peek();
  std::size_t whole = first.substr(0, kLineHeadCapacity).find('\n');
  if (whole != std::string_view::npos) {
    reader.head = first.data();
    reader.head_length = whole + 1;
    reader.line_feed = true;
    reader.source->consume(whole + 1);
    return true;
  }
  for (;;) {
    std::string_view text = reader.source->peek();
    if (text.empty())
      return reader.head_length > 0;
    std::size_t room = kLineHeadCapacity - reader.head_length;
    std::size_t length = std::min(room, text.size());
    std::size_t line_feed = text.substr(0, length).find('\n');
    if (line_feed != std::string_view::npos)
      length = line_feed + 1;
    std::memcpy(reader.head_text + reader.head_length, text.data(), length);
    reader.head_length += length;
    reader.source->consume(length);
    if (line_feed != std::string_view::npos) {
      reader.line_feed = true;
      return true;
    }
    if (reader.head_length == kLineHeadCapacity) {
      reader.continues = true;
      reader.rest_unread = true;
      return true;
    }
  }
}

}  // namespace

std::string_view line_head(const LineHeads& reader) {
  return {reader.head, reader.head_length};
}

bool finish_line(LineHeads& reader) {
  if (!reader.line_open)
    return false;
  stream_rest(reader, [](std::string_view) {});
  reader.line_open = false;
  return reader.line_feed;
}

bool read_line(LineHeads& reader) {
  bool read = read_head(reader);
  reader.line_open = read;
  return read;
}

void copy_line(LineHeads& reader, std::size_t from, TextSink& out) {
  out.write(line_head(reader).substr(from));
  stream_rest(reader, [&out](std::string_view run) { out.write(run); });
}

std::int32_t second_field_count(LineHeads& reader, std::size_t from) {
  if (!reader.continues)
    return text::second_field_number(line_head(reader).substr(from));
  SecondField field;
  feed(field, line_head(reader).substr(from));
  stream_rest(reader, [&field](std::string_view run) { feed(field, run); });
  return field.number.value();
}

}  // namespace scan
