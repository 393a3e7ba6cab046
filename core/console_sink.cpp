// core: the console sink of a conversion, and the lines it holds back.
#include "core/console_sink.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstring>
#include <string_view>

#include "platform/console.h"

namespace core {
namespace {

// How many numbers a format of a sink that holds its lines back takes.
int numbers_in(const char* format) {
  int count = 0;
  for (const char* p = std::strchr(format, '%'); p != nullptr; p = std::strchr(p + 1, '%'))
    ++count;
  return count;
}

}  // namespace

void ConsoleSink::print(const char* format, ...) const {
  if (held_back_ != nullptr) {
    va_list args;
    va_start(args, format);
    int numbers = numbers_in(format);
    std::int32_t first = numbers >= 1 ? va_arg(args, int) : 0;
    std::int32_t second = numbers >= 2 ? va_arg(args, int) : 0;
    va_end(args);
    held_back_->add(format, first, second);
    return;
  }
  if (mode_ == Mode::kSilent)
    return;
  va_list args;
  va_start(args, format);
  platform::console_vprint(format, args);
  va_end(args);
}

void ConsoleSink::print_text(std::string_view text) const {
  if (held_back_ != nullptr || mode_ == Mode::kSilent || text.empty())
    return;
  platform::console_print_text(text);
}

void ConsoleSink::hold() const {
  if (to_console())
    platform::console_hold_output();
}

void ConsoleSink::release() const {
  if (to_console())
    platform::console_release_output();
}

void ConsoleSink::show() const {
  if (to_console())
    platform::console_flush();
}

void ConsoleSink::keep_up() const {
  if (to_console())
    platform::console_keep_up();
}

void HeldBackLines::add(const char* format, std::int32_t first, std::int32_t second) {
  if (lines_.size() == kHeldBackInMemory)
    spill();
  lines_.push_back({format, first, second});
}

// The lines in memory go to the end of the scratch file, as the bytes they are in memory:
// only this process reads them back.
void HeldBackLines::spill() {
  if (!failed_ && !spilled_.is_open() && !spilled_.open())
    failed_ = true;
  if (!failed_ && !spilled_.write_at(spilled_lines_ * sizeof(Line),
                                     std::string_view(reinterpret_cast<const char*>(lines_.data()),
                                                      lines_.size() * sizeof(Line))))
    failed_ = true;
  spilled_lines_ += lines_.size();
  lines_.clear();
}

// A line held back, made as console_print makes it (its numbers in decimal, as "%d" gives
// them), onto `text`; text of kHeldBackText bytes goes out as one message.
void HeldBackLines::put(const Line& line, std::string& text, const ConsoleSink& sink) {
  const std::int32_t numbers[] = {line.first, line.second};
  std::size_t next = 0;
  const char* p = line.format;
  for (const char* mark = std::strchr(p, '%'); mark != nullptr && mark[1] == 'd' && next < 2;
       mark = std::strchr(p, '%')) {
    text.append(p, static_cast<std::size_t>(mark - p));
    char digits[16];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, numbers[next++]);
    text.append(digits, static_cast<std::size_t>(end - digits));
    p = mark + 2;
  }
  text.append(p);
  if (text.size() >= kHeldBackText) {
    sink.print_text(text);
    text.clear();
  }
}

bool HeldBackLines::print_to(const ConsoleSink& sink) {
  if (failed_) {
    clear();
    return false;
  }
  std::string text;
  std::vector<Line> batch;
  for (std::size_t read = 0; read < spilled_lines_;) {
    std::size_t count = std::min(kHeldBackInMemory, spilled_lines_ - read);
    batch.resize(count);
    std::size_t bytes = count * sizeof(Line);
    if (spilled_.read_at(read * sizeof(Line), reinterpret_cast<char*>(batch.data()), bytes) !=
        bytes) {
      clear();
      return false;
    }
    for (const Line& line : batch)
      put(line, text, sink);
    read += count;
  }
  for (const Line& line : lines_)
    put(line, text, sink);
  sink.print_text(text);
  clear();
  return true;
}

void HeldBackLines::clear() {
  lines_.clear();
  if (spilled_lines_ > 0 && !spilled_.clear())
    failed_ = true;
  spilled_lines_ = 0;
}

}  // namespace core
