// scan: the lines of the tab-free copy as the classifier sees them, block by block. A line is held
// only up to its head, enough for every keyword test and for every chunk limit; the rest is
// streamed where it goes (a work file, a header count, nowhere), so that memory stays
// bounded whatever the line's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace scan {

// Longer than the longest piece a chunk limit reads (255 characters) after the six of a
// first piece, so that whether a piece reaches its line feed can be told from the head.
inline constexpr std::size_t kLineHeadCapacity = 264;

// Where the scanner sends text: a work file, the SURF file's vertex lines, the face router.
class TextSink {
 public:
  virtual void write(std::string_view text) = 0;

 protected:
  ~TextSink() = default;
};

// Text given in blocks.
class TextSource {
 public:
  // The next characters, as many as the current block holds (at least one); empty at the
  // end. The view stays valid until the next call.
  virtual std::string_view peek() = 0;
  // Marks the first `count` characters of the last peek as read.
  virtual void consume(std::size_t count) = 0;

 protected:
  ~TextSource() = default;
};

// The lines of a text read one after another, the current one held up to its head.
struct LineHeads {
  TextSource* source = nullptr;
  // The head: in the source's block itself while the whole line stands there and nothing
  // else is read, else in head_text.
  const char* head = head_text;
  std::size_t head_length = 0;
  char head_text[kLineHeadCapacity] = {};
  bool continues = false;    // the line is longer than its head
  bool rest_unread = false;  // characters after the head are still to be read
  bool line_feed = false;    // the line ends with a line feed (known once it is read through)
  bool line_open = false;    // a line has been read and not yet finished
};

// The first kLineHeadCapacity characters of the current line.
std::string_view line_head(const LineHeads& reader);

// Finishes the current line, if one is open: its unread rest is skipped. True when it ended
// with a line feed.
bool finish_line(LineHeads& reader);

// Reads the next line, none being open; false at the end of the text.
bool read_line(LineHeads& reader);

// Writes the current line from character `from` on to `out`, to its end.
void copy_line(LineHeads& reader, std::size_t from, TextSink& out);

// second_field_number of the current line from character `from` on, read to the line's
// end; a line longer than its head is read through in runs, in constant memory.
std::int32_t second_field_count(LineHeads& reader, std::size_t from);

}  // namespace scan
