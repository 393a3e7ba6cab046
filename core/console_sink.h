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

 private:
  Mode mode_ = Mode::kConsole;
};

}  // namespace core
