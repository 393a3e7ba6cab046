// transform: the stored lines. Lines that lie within one block of the input are handed out
// where they stand; only a line that crosses blocks is put together.
#include "transform/stored_lines.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace transform {
namespace {

constexpr char kLineFeed = '\n';

std::size_t find_byte(const char* bytes, std::size_t from, std::size_t end, char byte) {
  const void* found = std::memchr(bytes + from, byte, end - from);
  return found == nullptr ? end : static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
}

}  // namespace

StoredLines::StoredLines(platform::ByteSource& source)
    : source_(source), block_(new char[kReadBlockSize]) {}

bool StoredLines::refill() {
  if (input_ended_)
    return false;
  len_ = source_.read(block_.get(), kReadBlockSize);
  pos_ = 0;
  if (len_ == 0) {
    input_ended_ = true;
    error_ = source_.error();
    return false;
  }
  next_end_of_text_ = find_byte(block_.get(), 0, len_, kEndOfTextByte);
  return true;
}

std::size_t StoredLines::line_end_from(std::size_t from) {
  if (next_end_of_text_ < from)
    next_end_of_text_ = find_byte(block_.get(), from, len_, kEndOfTextByte);
  return std::min(find_byte(block_.get(), from, len_, kLineFeed), next_end_of_text_);
}

void StoredLines::count_line_feeds(std::string_view bytes) {
  line_feeds_ += std::count(bytes.begin(), bytes.end(), kLineFeed);
}

bool StoredLines::next() {
  line_ = RawLine{};
  line_.number = next_line_number();
  if (text_ended_)
    return false;
  assembled_.clear();
  for (;;) {
    if (pos_ == len_ && !refill()) {
      text_ended_ = true;
      if (assembled_.empty())
        return false;
      line_.bytes = assembled_;
      line_.whole = true;
      return true;
    }
    std::size_t end = line_end_from(pos_);
    bool found = end < len_;
    bool line_feed = found && block_[end] == kLineFeed;
    std::size_t stop = line_feed ? end + 1 : end;  // a byte 26 stays for after_text_piece
    std::size_t room = kLineCapacity - assembled_.size();
    if (stop - pos_ > room) {
      assembled_.append(block_.get() + pos_, room);
      pos_ += room;
      rest_pending_ = true;
      line_.bytes = assembled_;
      return true;
    }
    std::string_view piece(block_.get() + pos_, stop - pos_);
    pos_ = stop;
    if (!found) {
      assembled_.append(piece);
      continue;
    }
    if (line_feed)
      ++line_feeds_;
    else
      text_ended_ = true;
    if (assembled_.empty()) {
      line_.bytes = piece;
    } else {
      assembled_.append(piece);
      line_.bytes = assembled_;
    }
    if (line_.bytes.empty())
      return false;  // the byte 26 starts a line
    line_.whole = true;
    line_.line_feed = line_feed;
    return true;
  }
}

std::string_view StoredLines::rest_piece() {
  if (!rest_pending_)
    return {};
  for (;;) {
    if (pos_ == len_ && !refill()) {
      text_ended_ = true;
      rest_pending_ = false;
      return {};
    }
    std::size_t end = line_end_from(pos_);
    bool found = end < len_;
    bool line_feed = found && block_[end] == kLineFeed;
    std::size_t stop = line_feed ? end + 1 : end;
    std::string_view piece(block_.get() + pos_, stop - pos_);
    pos_ = stop;
    if (found) {
      rest_pending_ = false;
      if (line_feed)
        ++line_feeds_;
      else
        text_ended_ = true;
      line_.line_feed = line_feed;
    }
    if (!piece.empty() || !rest_pending_)
      return piece;
  }
}

void StoredLines::finish_line(ByteSink* to) {
  while (rest_pending_) {
    std::string_view piece = rest_piece();
    if (to != nullptr && !piece.empty())
      to->write(piece);
  }
}

std::string_view StoredLines::raw_piece(std::uint64_t most) {
  if (most == 0 || (pos_ == len_ && !refill()))
    return {};
  std::size_t n = static_cast<std::size_t>(
      std::min<std::uint64_t>(most, static_cast<std::uint64_t>(len_ - pos_)));
  std::string_view piece(block_.get() + pos_, n);
  count_line_feeds(piece);
  pos_ += n;
  return piece;
}

std::uint64_t StoredLines::take_raw(std::uint64_t count, ByteSink* to) {
  std::uint64_t taken = 0;
  while (taken < count) {
    std::string_view piece = raw_piece(count - taken);
    if (piece.empty())
      break;
    if (to != nullptr)
      to->write(piece);
    taken += piece.size();
  }
  return taken;
}

std::string_view StoredLines::take_lines_until(std::string_view stops, std::size_t most,
                                               std::int64_t& lines) {
  lines = 0;
  if (text_ended_ || rest_pending_)
    return {};
  const char* bytes = block_.get();
  std::size_t start = pos_;
  if (next_end_of_text_ < pos_)
    next_end_of_text_ = find_byte(bytes, pos_, len_, kEndOfTextByte);
  std::size_t end = next_end_of_text_;  // a line with a byte 26 is never whole here
  while (pos_ < end && (lines == 0 || pos_ - start < most)) {
    std::size_t first = pos_;
    while (first < end && (bytes[first] == ' ' || bytes[first] == '\t' || bytes[first] == '\r'))
      ++first;
    if (first < end && std::find(stops.begin(), stops.end(), bytes[first]) != stops.end())
      break;
    std::size_t line_feed = find_byte(bytes, first, end, kLineFeed);
    if (line_feed == end)
      break;  // not whole here
    pos_ = line_feed + 1;
    ++lines;
  }
  line_feeds_ += lines;
  return std::string_view(bytes + start, pos_ - start);
}

std::string_view StoredLines::after_text_piece() {
  text_ended_ = true;
  if (pos_ == len_ && !refill())
    return {};
  std::string_view piece(block_.get() + pos_, len_ - pos_);
  count_line_feeds(piece);
  pos_ = len_;
  return piece;
}

namespace {

bool invisible(char c) {
  return c == '\r' || c == '\t';
}

}  // namespace

std::string_view converter_text(std::string_view raw, std::string& storage) {
  if (!raw.empty() && raw.back() == kLineFeed)
    raw.remove_suffix(1);
  // Indentation and a carriage return before the line feed are the usual invisible bytes;
  // only a line that holds others inside is built anew.
  std::size_t first = 0;
  while (first < raw.size() && (raw[first] == ' ' || invisible(raw[first])))
    ++first;
  raw.remove_prefix(first);
  if (!raw.empty() && raw.back() == '\r')
    raw.remove_suffix(1);
  std::size_t inside = std::min(raw.find('\t'), raw.find('\r'));
  if (inside == std::string_view::npos)
    return raw;
  storage.assign(raw.substr(0, inside));
  for (char c : raw.substr(inside)) {
    if (!invisible(c))
      storage += c;
  }
  return storage;
}

void LineText::look_at(std::string_view raw) {
  raw_ = raw;
  built_ = false;
  size_ = 0;
  more_ = false;
  std::size_t k = 0;
  while (k < raw.size() && (raw[k] == ' ' || invisible(raw[k])))
    ++k;
  for (; k < raw.size() && raw[k] != kLineFeed; ++k) {
    if (invisible(raw[k]))
      continue;
    if (size_ == kHead) {
      more_ = true;
      break;
    }
    head_[size_++] = raw[k];
  }
  if (size_ == 0)
    return;
  std::size_t end = raw.size();
  while (end > 0 && (raw[end - 1] == kLineFeed || invisible(raw[end - 1])))
    --end;
  last_ = raw[end - 1];
}

bool LineText::starts_with(std::string_view prefix) const {
  if (size_ < prefix.size())
    return false;
  for (std::size_t k = 0; k < prefix.size(); ++k) {
    if (head_[k] != prefix[k])
      return false;
  }
  return true;
}

bool LineText::is(std::string_view word) const {
  return !more_ && size_ == word.size() && starts_with(word);
}

std::string_view LineText::text() {
  if (!built_) {
    text_ = converter_text(raw_, storage_);
    built_ = true;
  }
  return text_;
}

std::string_view indentation_of(std::string_view raw) {
  return raw.substr(0, std::min(raw.find_first_not_of(" \t"), raw.size()));
}

std::string_view line_end_of(std::string_view raw) {
  if (raw.size() >= 2 && raw.substr(raw.size() - 2) == "\r\n")
    return "\r\n";
  if (!raw.empty() && raw.back() == '\n')
    return "\n";
  return "";
}

}  // namespace transform
