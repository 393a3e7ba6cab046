// core: where a conversion's progress lines and failure messages go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scratch_file.h"

namespace core {

class HeldBackLines;

// Every line a conversion prints goes through its one sink: to the console as
// platform::console_print prints it, nowhere, or held back for later (HeldBackLines).
class ConsoleSink {
 public:
  enum class Mode { kConsole, kSilent };

  ConsoleSink() = default;
  explicit ConsoleSink(Mode mode) : mode_(mode) {}
  // A sink that holds back every line in `lines`, to be printed later through another sink.
  explicit ConsoleSink(HeldBackLines& lines) : held_back_(&lines) {}

  // printf-style, with the formats platform::console_print understands. A sink that holds
  // its lines back takes formats whose only conversions are %d, at most two of them.
  void print(const char* format, ...) const;
  // Text already made of such messages, printed as one (platform::console_print_text).
  void print_text(std::string_view text) const;

  // From hold() to release() the lines are held and written out in blocks
  // (platform::console_hold_output), as a conversion of many objects prints tens of
  // thousands of them.
  void hold() const;
  void release() const;
  // Before work that may take long without a line: what is held is written out now.
  void show() const;
  // Inside such work, now and then: what is held is written out when it is due.
  void keep_up() const;

 private:
  bool to_console() const { return held_back_ == nullptr && mode_ == Mode::kConsole; }

  Mode mode_ = Mode::kConsole;
  HeldBackLines* held_back_ = nullptr;
};

// Holds a sink's lines for as long as it lives.
class HeldConsole {
 public:
  explicit HeldConsole(const ConsoleSink& sink) : sink_(sink) { sink_.hold(); }
  ~HeldConsole() { sink_.release(); }
  HeldConsole(const HeldConsole&) = delete;
  HeldConsole& operator=(const HeldConsole&) = delete;

 private:
  const ConsoleSink& sink_;
};

// Lines held back, each its format and its numbers, in the order printed: in memory up to
// kHeldBackInMemory of them, the rest in an unnamed scratch file, so that the memory stays
// bounded however many there are.
class HeldBackLines {
 public:
  static constexpr std::size_t kHeldBackInMemory = 4096;
  // Text printed as one message when the lines held are printed.
  static constexpr std::size_t kHeldBackText = 64 * 1024;

  void add(const char* format, std::int32_t first, std::int32_t second);
  // Prints every line held, in order, through `sink`, many at a time, and forgets them;
  // false when the part in the scratch file could not be made or read back (then nothing is
  // printed).
  [[nodiscard]] bool print_to(const ConsoleSink& sink);
  // Forgets every line held.
  void clear();

 private:
  struct Line {
    const char* format;
    std::int32_t first;
    std::int32_t second;
  };
  void spill();
  void put(const Line& line, std::string& text, const ConsoleSink& sink);

  std::vector<Line> lines_;
  platform::ScratchFile spilled_;
  std::size_t spilled_lines_ = 0;
  bool failed_ = false;
};

}  // namespace core
