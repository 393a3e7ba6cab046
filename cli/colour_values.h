// cli: the colour values of a model's material chunk that are too long, found all at once,
// so that a modeller can fix them in one go rather than one conversion at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"

namespace cli {

// Longest value text kept to be shown; a longer value is kept shortened.
inline constexpr std::size_t kShownColourValueMax = 24;

struct ColourValue {
  std::int64_t line = 0;   // of the model, as an editor counts its lines
  std::size_t column = 0;  // where it begins on its line, in bytes from the line's first
  std::string text;        // the value, shortened to kShownColourValueMax bytes
  bool shortened = false;
};

// Reads the material lines the way the material loop reads them and keeps each colour value
// that is too long (text::colour_value_too_long): on each line, after the quoted name, the
// values of a "col(" list, "col" being a whole word after a blank, a ")" or the name's
// closing quote; quoted values passed over; nothing after the ")" of "emi(", where the loop
// turns to the material's faces. Tabs count for nothing, as in the copy the loop reads.
class ColourValueFinder {
 public:
  explicit ColourValueFinder(std::int64_t first_line) : line_(first_line) {}

  // One character of the model's text (no carriage returns).
  void step(char c);
  // The end of the text: a last line without its line feed ends here.
  void finish();
  // True once a line that begins with "}" has ended the material chunk.
  bool chunk_ended() const { return chunk_ended_; }

  const std::vector<ColourValue>& too_long() const { return too_long_; }

 private:
  enum class State { kLineStart, kName, kWatching, kQuotedValue, kColour, kEmission, kInert };

  void end_line();
  void start_word();
  void step_watching(char c);
  void step_colour(char c);
  void end_value();

  State state_ = State::kLineStart;
  std::int64_t line_;
  std::size_t column_ = 0;       // of the next character on the line
  std::size_t char_column_ = 0;  // of the character being read
  std::size_t value_column_ = 0;
  bool only_blanks_so_far_ = true;  // of this line: a "}" there ends the chunk
  bool chunk_ended_ = false;
  bool at_boundary_ = false;  // the current word began after a blank, ")" or the name's quote
  std::string word_;          // held to one more character than a keyword has
  std::string value_;         // the current colour value, shortened
  std::size_t value_length_ = 0;
  std::vector<ColourValue> too_long_;
};

// The colour values that are too long from line `first_line` of the model (the line of the
// first one the conversion refused) to the end of its material chunk, read from the model's
// start through `model`.
std::vector<ColourValue> too_long_colour_values(platform::TextFile* model, std::int64_t first_line);

}  // namespace cli
