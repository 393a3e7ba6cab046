// scan: the tab-free copy, block by block.
#include "scan/tab_free_copy.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "scan/binary_vertices.h"
#include "text/primitives.h"

namespace scan {
namespace {

// Where the copy stands in the current line, and in the copy.
struct CopyState {
  explicit CopyState(CopyRecord& r) : record(r) {}
  CopyRecord& record;
  bool at_line_start = true;
  std::size_t held_back = 0;    // characters of kBinaryVertexWord met at the line start
  std::int64_t line_feeds = 0;  // written to the copy
};

std::int32_t current_line(const CopyState& state) {
  std::int64_t line = state.line_feeds + 1;
  return line < INT32_MAX ? static_cast<std::int32_t>(line) : INT32_MAX;
}

// The characters of kBinaryVertexWord held back at a line start are written after all,
// since the word turned out to be another.
void release_held_back(CopyState& state, platform::TextFile* tmp) {
  platform::write_text(tmp, kBinaryVertexWord.substr(0, state.held_back));
  state.held_back = 0;
}

// What a character at the start of a line does.
enum class LineStart { kSkipped, kHeldBack, kBinaryChunk, kLineBegins };

// Indentation is dropped; the characters of "BVertex " are held back one by one.
LineStart line_start_character(CopyState& state, char c) {
  if (c == '\t' || (c == ' ' && state.held_back == 0))
    return LineStart::kSkipped;
  if (c == kBinaryVertexWord[state.held_back]) {
    ++state.held_back;
    return state.held_back < kBinaryVertexWord.size() ? LineStart::kHeldBack
                                                      : LineStart::kBinaryChunk;
  }
  return LineStart::kLineBegins;
}

// The binary vertex chunk whose word has just been read; the next line starts after it.
bool copy_binary_chunk(CopyState& state, platform::TextFile* mqo, platform::TextFile* tmp) {
  state.held_back = 0;
  state.at_line_start = true;
  std::int32_t first = current_line(state);
  BinaryChunkCopy copy = copy_binary_vertex_chunk(mqo, tmp);
  CopyRecord& record = state.record;
  if (!copy.copied()) {
    record.failed_chunk = copy;
    record.failed_chunk_line = record.lines.model_line(first);
    return false;
  }
  record.lines.add_chunk(first, copy.line_feeds_written, copy.line_feeds_read);
  state.line_feeds += copy.line_feeds_written;
  return true;
}

constexpr char kCarriageReturn = static_cast<char>(platform::kCarriageReturn);
constexpr char kEndOfFileMark = static_cast<char>(platform::kEndOfFileMark);

// The characters of a line after its start, up to and with its line feed: each run
// without tabs and carriage returns is written at once. Returns how many characters of
// `text` were taken.
std::size_t copy_line_body(CopyState& state, std::string_view text, platform::TextFile* tmp) {
  std::size_t line_feed = text.find('\n');
  std::size_t taken = line_feed == std::string_view::npos ? text.size() : line_feed + 1;
  std::string_view rest = text.substr(0, taken);
  for (;;) {
    std::size_t tab = rest.find('\t');
    std::size_t carriage_return = rest.substr(0, tab).find(kCarriageReturn);
    std::size_t dropped = std::min(tab, carriage_return);
    if (dropped == std::string_view::npos)
      break;
    platform::write_text(tmp, rest.substr(0, dropped));
    rest.remove_prefix(dropped + 1);
  }
  platform::write_text(tmp, rest);
  state.at_line_start = line_feed != std::string_view::npos;
  if (state.at_line_start)
    ++state.line_feeds;
  return taken;
}

// The next bytes of the model as they stand, up to a byte 26, which ends the text:
// `ends` tells whether one stands in them.
std::string_view next_bytes(platform::TextFile* mqo, bool& ends) {
  std::string_view bytes = platform::peek_bytes(mqo);
  std::size_t mark = bytes.find(kEndOfFileMark);
  ends = mark != std::string_view::npos;
  return ends ? bytes.substr(0, mark) : bytes;
}

// Block by block: each run of buffered bytes is walked with the rules of text reading
// (carriage returns are dropped, a byte 26 ends the text) and of the copy, the start of a
// line character by character (indentation and the held-back word), the rest of the line
// in runs.
bool copy_in_blocks(platform::TextFile* mqo, platform::TextFile* tmp, CopyRecord& record) {
  CopyState state(record);
  bool ends = false;
  for (std::string_view text = next_bytes(mqo, ends); !text.empty() || ends;
       text = next_bytes(mqo, ends)) {
    std::size_t taken = 0;
    while (taken < text.size()) {
      if (!state.at_line_start) {
        taken += copy_line_body(state, text.substr(taken), tmp);
        continue;
      }
      if (text[taken] == kCarriageReturn) {
        ++taken;  // as if it were not there
        continue;
      }
      LineStart what = line_start_character(state, text[taken]);
      if (what == LineStart::kSkipped || what == LineStart::kHeldBack) {
        ++taken;
        continue;
      }
      if (what == LineStart::kBinaryChunk) {
        platform::consume_text(mqo, taken + 1);
        if (!copy_binary_chunk(state, mqo, tmp))
          return false;
        taken = 0;
        text = next_bytes(mqo, ends);
        continue;
      }
      release_held_back(state, tmp);
      state.at_line_start = false;
    }
    platform::consume_text(mqo, taken);
    if (ends)
      break;
  }
  release_held_back(state, tmp);
  return true;
}

}  // namespace

bool copy_without_tabs(platform::TextFile* mqo, platform::TextFile* tmp, CopyRecord& record) {
  if (mqo == nullptr)
    return true;
  return copy_in_blocks(mqo, tmp, record);
}

}  // namespace scan
