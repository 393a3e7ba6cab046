// scan: the tab-free copy, block by block.
#include "scan/tab_free_copy.h"

#include <algorithm>
#include <limits>

namespace scan {
namespace {

constexpr char kCarriageReturn = static_cast<char>(platform::kCarriageReturn);
constexpr char kEndOfFileMark = static_cast<char>(platform::kEndOfFileMark);

// Room beyond a block's size: the copy of one read of the model never outgrows it, nor do the
// vertex lines of a binary chunk's last part.
constexpr std::size_t kBlockSlack = BinaryChunkReader::kVerticesPerPart * kVertexLineCapacity;

// What a character at the start of a line does.
enum class LineStart { kSkipped, kHeldBack, kBinaryChunk, kLineBegins };

}  // namespace

TabFreeCopy::TabFreeCopy(ModelBytes& model, platform::TextFile* tmp, CopyRecord& record)
    : model_(model), tmp_(tmp), record_(record), block_(kModelBlockSize + kBlockSlack) {}

std::int32_t TabFreeCopy::current_line() const {
  std::int64_t line = line_feeds_ + 1;
  return line < std::numeric_limits<std::int32_t>::max() ? static_cast<std::int32_t>(line)
                                                         : std::numeric_limits<std::int32_t>::max();
}

// The characters of kBinaryVertexWord held back at a line start are written after all,
// since the word turned out to be another.
void TabFreeCopy::release_held_back() {
  if (held_back_ == 0)
    return;
  block_.append(kBinaryVertexWord.substr(0, held_back_));
  held_back_ = 0;
}

// The characters of a line after its start, up to and with its line feed, without tabs and
// carriage returns. Returns how many characters of `text` were taken.
std::size_t TabFreeCopy::copy_line_body(std::string_view text) {
  LineBody body = scan::copy_line_body(text, block_.room(text.size()), width_);
  block_.grow(body.written);
  at_line_start_ = body.line_end;
  if (at_line_start_)
    ++line_feeds_;
  return body.taken;
}

// The binary vertex chunk whose word has just been read: its header and Vector lines.
void TabFreeCopy::begin_binary_chunk() {
  held_back_ = 0;
  at_line_start_ = true;
  chunk_first_line_ = current_line();
  chunk_ = BinaryChunkReader{};
  in_chunk_ = chunk_.begin(model_, block_);
  if (!in_chunk_) {
    record_.failed_chunk = chunk_.copy();
    record_.failed_chunk_line = record_.lines.model_line(chunk_first_line_);
    readable_ = false;
    done_ = true;
  }
}

// The vertices of the chunk, as many parts as fill a block; then its closer. The next line
// starts after it.
void TabFreeCopy::copy_chunk_vertices() {
  while (block_.size() < kModelBlockSize && chunk_.vertices_left()) {
    if (!chunk_.next(model_, block_))
      break;
  }
  if (chunk_.copy().copied() && chunk_.vertices_left())
    return;
  in_chunk_ = false;
  if (chunk_.copy().copied() && chunk_.end(model_, block_)) {
    const BinaryChunkCopy& copy = chunk_.copy();
    record_.lines.add_chunk(chunk_first_line_, copy.line_feeds_written, copy.line_feeds_read);
    line_feeds_ += copy.line_feeds_written;
    return;
  }
  record_.failed_chunk = chunk_.copy();
  record_.failed_chunk_line = record_.lines.model_line(chunk_first_line_);
  readable_ = false;
  done_ = true;
}

// The bytes of the model that one read gave, with the rules of text reading (carriage
// returns are dropped, a byte 26 ends the text) and of the copy: the start of a line
// character by character (indentation and the held-back word), the rest of the line in
// runs.
void TabFreeCopy::copy_model_bytes() {
  std::string_view bytes = model_.peek();
  std::size_t mark = bytes.find(kEndOfFileMark);
  bool ends = mark != std::string_view::npos;
  std::string_view text = ends ? bytes.substr(0, mark) : bytes;
  if (text.empty() && !ends) {
    release_held_back();
    done_ = true;
    return;
  }
  std::size_t taken = 0;
  while (taken < text.size()) {
    if (!at_line_start_) {
      taken += copy_line_body(text.substr(taken));
      continue;
    }
    char c = text[taken];
    if (c == kCarriageReturn) {
      ++taken;  // as if it were not there
      continue;
    }
    LineStart what = LineStart::kLineBegins;
    if (c == '\t' || (c == ' ' && held_back_ == 0)) {
      what = LineStart::kSkipped;  // indentation is dropped
    } else if (c == kBinaryVertexWord[held_back_]) {
      ++held_back_;  // the characters of "BVertex " are held back one by one
      what = held_back_ < kBinaryVertexWord.size() ? LineStart::kHeldBack : LineStart::kBinaryChunk;
    }
    if (what == LineStart::kSkipped || what == LineStart::kHeldBack) {
      ++taken;
      continue;
    }
    if (what == LineStart::kBinaryChunk) {
      model_.consume(taken + 1);
      begin_binary_chunk();
      return;
    }
    release_held_back();
    at_line_start_ = false;
  }
  model_.consume(taken);
  if (ends) {
    model_.end_text();
    release_held_back();
    done_ = true;
  }
}

bool TabFreeCopy::make_block() {
  block_.clear();
  taken_ = 0;
  while (block_.empty() && !done_) {
    if (in_chunk_)
      copy_chunk_vertices();
    else
      copy_model_bytes();
  }
  if (block_.empty())
    return false;
  platform::write_text(tmp_, block_.view());
  return true;
}

std::string_view TabFreeCopy::peek() {
  if (taken_ == block_.size() && !make_block())
    return {};
  return block_.view().substr(taken_);
}

void TabFreeCopy::copy_rest() {
  while (make_block()) {
  }
}

}  // namespace scan
