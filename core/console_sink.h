// core: where a conversion's progress lines and failure messages go.
#pragma once

namespace core {

// Every line a conversion prints goes through its one sink: to the console as
// platform::console_print prints it, or nowhere.
class ConsoleSink {
 public:
  enum class Mode { kConsole, kSilent };

  ConsoleSink() = default;
  explicit ConsoleSink(Mode mode) : mode_(mode) {}

  // printf-style, with the formats platform::console_print understands.
  void print(const char* format, ...) const;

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
  Mode mode_ = Mode::kConsole;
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

}  // namespace core
