// surf: the material loop of stage 2. Each line of "mat.$$$" that a double quote opens is
// one material: its colour list gives the colour code and the translucency, its emission
// list the bright flag, and its face pass writes the faces that name it.
//
// - "col" and "emi" open their lists only as whole words right after a blank, a ")" or the
//   name's closing quote: "vcol(", "amb_col(" and "emi_col(" open none.
// - A quoted value such as tex("a.png") is passed over.
// - The face pass runs at the ")" of the emission list, or at the line feed of a line that
//   has none, so that every material line has one; a line without any double quote (a blank
//   one among them) is no material.
// - A line without a colour list is white and opaque.
// - A colour value is the decimal number it is, rounded to thousandths (0.50 is 0.500); a
//   negative one counts as 0; a run of blanks adds no value; a colour list still open at the
//   line feed ends there.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "surf/messages.h"
#include "surf/stage2_state.h"
#include "text/colour_value.h"
#include "text/numbers.h"
#include "text/primitives.h"

namespace surf {
namespace {

// Where the loop stands in the current material line.
constexpr int kLineStart = 0;      // before the material name's opening quote
constexpr int kInName = 1;         // inside the quoted material name
constexpr int kWatching = 2;       // after the name: the keywords are recognised
constexpr int kInQuotedValue = 3;  // inside a quoted value such as tex("a.png")
constexpr int kInColour = 4;       // inside "col(": the colour values
constexpr int kInEmission = 5;     // inside "emi(": the emission value
constexpr int kInert = 6;          // after the face pass, until the line feed

constexpr int kKeywordLength = 3;
constexpr const char* kColourKeyword = "col";
constexpr const char* kEmissionKeyword = "emi";

constexpr std::ptrdiff_t kPointsThatCount = 2;
constexpr int kColourComponents = 3;  // red, green, blue
constexpr int kRed = 0;
constexpr int kGreen = 1;
constexpr int kBlue = 2;
constexpr std::int32_t kFullIntensity = 255;
constexpr double kColourScale = 255.0;
constexpr int kThousandthsToTenThousandths = 10;
constexpr std::int32_t kEightToFiveBits = 8;  // halved three times
constexpr std::int32_t kGreenWeight = 1024;
constexpr std::int32_t kRedWeight = 32;

// The word being read in the recogniser state; a keyword counts only when its word began
// right after a blank, a ')' or the name's closing quote.
struct Word {
  bool at_boundary = false;
  int length = 0;  // held at kKeywordLength + 1: longer words match no keyword
  char text[kKeywordLength] = {};
};

struct ColourList {
  std::string value_text;                          // the current value, decimal points included
  std::int32_t values_ended = 0;                   // values ended by a blank
  std::int32_t component[kColourComponents] = {};  // 5-bit red, green, blue
  std::int32_t last_value = 0;                     // 8-bit value of the last blank-ended value
};

struct MaterialLine {
  int state = kLineStart;
  bool pending = false;     // characters of this line have been read
  bool opened = false;      // the material number is raised and announced
  bool faces_done = false;  // the face pass of this line has run
  Word word;
  ColourList colour;
};

void begin_line(Stage2State& s, MaterialLine& line) {
  line = MaterialLine{};
  s.colour_code_text = kWhiteColourCode;
  s.bright = false;
}

void open_material(Stage2State& s, MaterialLine& line) {
  line.opened = true;
  s.material_number = text::saturating_add(s.material_number, 1);
  std::int32_t count = s.handover.material_count;
  if (s.material_number <= count)
    s.conversion->console.print(kConvertingMaterialFaces, static_cast<int>(s.material_number),
                                static_cast<int>(count));
  else
    s.conversion->console.print(kConvertingCatchAllFaces);
}

void run_face_pass(Stage2State& s, MaterialLine& line) {
  line.faces_done = true;
  line.state = kInert;
  emit_faces(s);
}

// The line feed (or the end of the file) ends the material: a line whose emission list
// never closed, or that has none, gets its face pass here. A line that no double quote
// opened is no material.
void end_line(Stage2State& s, MaterialLine& line) {
  if (line.opened && !line.faces_done)
    run_face_pass(s, line);
  if (failed(s))
    return;
  s.material_line = text::saturating_add(s.material_line, 1);
  begin_line(s, line);
}

void start_word(MaterialLine& line) {
  line.word = Word{};
  line.word.at_boundary = true;
}

void append_to_word(Word& word, char c) {
  if (!word.at_boundary || word.length > kKeywordLength)
    return;
  if (word.length < kKeywordLength)
    word.text[word.length] = c;
  ++word.length;
}

bool word_is(const Word& word, const char* keyword) {
  return word.at_boundary && word.length == kKeywordLength &&
         std::memcmp(word.text, keyword, kKeywordLength) == 0;
}

// A failure on the current material's line of the model, at the value `value_text`, and
// what is wrong there (nullptr: what the failure itself says). The lines of "mat.$$$" are the
// lines after the material header line, in their order; the catch-all material that stage 1
// adds stands on no line of the model.
core::FailurePlace place_of_value(const Stage2State& s, std::string_view value_text,
                                  const char* what = nullptr) {
  const core::Handover& h = s.handover;
  bool on_a_line = h.material_header_line > 0 && s.material_number <= h.material_count;
  std::int32_t line = on_a_line ? text::saturating_add(h.material_header_line, s.material_line) : 0;
  core::FailurePlace place = core::place_in(s.conversion->model_name, line, value_text);
  if (what != nullptr)
    place.what = what;
  return place;
}

// The 8-bit value, before its limits, of a colour value of `thousandths`.
std::int32_t scaled_value(std::int32_t thousandths) {
  double scaled =
      text::to_surf_coordinate(static_cast<double>(thousandths) * kThousandthsToTenThousandths) *
      kColourScale;
  return text::round_biased(scaled);
}

// The colour values from 0 to 1, in thousandths, as scaled_value gives them, made once.
constexpr std::int32_t kTabledThousandths = 1000;
std::int32_t tabled_value(std::int32_t thousandths) {
  static const auto kValues = [] {
    std::array<std::int32_t, kTabledThousandths + 1> values{};
    for (std::int32_t t = 0; t <= kTabledThousandths; ++t)
      values[static_cast<std::size_t>(t)] = scaled_value(t);
    return values;
  }();
  return kValues[static_cast<std::size_t>(thousandths)];
}

// 8-bit value of a colour value; false with error number 1 when it is above 255.
bool convert_value(Stage2State& s, const std::string& value_text, std::int32_t& eight_bit) {
  std::int32_t thousandths = 0;
  bool plain = text::plain_thousandths(value_text, text::kColourValueCharacterLimit, thousandths);
  if (!plain)
    thousandths = text::decimal_thousandths(value_text);
  std::int32_t value = plain && thousandths <= kTabledThousandths ? tabled_value(thousandths)
                                                                  : scaled_value(thousandths);
  if (value > kFullIntensity) {
    fail(*s.conversion, core::Failure::kUnreadable,
         place_of_value(s, value_text, kColourValueAboveOne));
    return false;
  }
  eight_bit = value < 0 ? 0 : value;
  return true;
}

// A value of more characters than text::kColourValueCharacterLimit is not one the converter
// reads.
bool too_many_value_characters(Stage2State& s, const ColourList& colour) {
  // No more characters than the limit in all, decimal points included, are never too many.
  if (colour.value_text.size() <= static_cast<std::size_t>(text::kColourValueCharacterLimit) ||
      !text::colour_value_too_long(colour.value_text))
    return false;
  fail(*s.conversion, core::Failure::kBadMaterialValue, place_of_value(s, colour.value_text));
  return true;
}

// A blank ends red, green or blue; further blank-ended values are not stored.
void end_blank_value(Stage2State& s, ColourList& colour) {
  if (colour.value_text.empty())
    return;  // a run of blanks adds no value
  std::int32_t eight_bit = 0;
  if (!convert_value(s, colour.value_text, eight_bit))
    return;
  colour.values_ended = text::saturating_add(colour.values_ended, 1);
  if (colour.values_ended <= kColourComponents)
    colour.component[colour.values_ended - 1] = eight_bit / kEightToFiveBits;
  colour.last_value = eight_bit;
  colour.value_text.clear();
}

// The alpha: the value closed by ')', or the last blank-ended value when nothing stands
// between the last blank and ')', which then is no colour.
bool alpha_of(Stage2State& s, ColourList& colour, std::int32_t& alpha) {
  if (!colour.value_text.empty() || colour.values_ended == 0)
    return convert_value(s, colour.value_text, alpha);
  alpha = colour.last_value;
  if (colour.values_ended <= kColourComponents)
    colour.component[colour.values_ended - 1] = 0;
  return true;
}

// An alpha below full intensity makes the material translucent; "sc.$$$" is created at
// the first translucent material of the conversion.
void make_translucent(Stage2State& s, std::int32_t alpha) {
  if (s.translucency_state == kTranslucencyNoFile) {
    s.translucency_file = create_or_fail(s, core::WorkFile::kSc);
    if (s.translucency_file == nullptr)
      return;
    s.translucency_file_flag = true;
    s.translucency_state = kTranslucencyOpaque;
  }
  s.translucency_value = kFullIntensity - alpha;
  s.translucency_state = kTranslucencyTranslucent;
}

void close_colour_list(Stage2State& s, MaterialLine& line) {
  ColourList& colour = line.colour;
  std::int32_t alpha = 0;
  if (!alpha_of(s, colour, alpha))
    return;
  if (alpha < kFullIntensity) {
    make_translucent(s, alpha);
    if (failed(s))
      return;
  }
  std::int32_t code = colour.component[kGreen] * kGreenWeight +
                      colour.component[kRed] * kRedWeight + colour.component[kBlue];
  s.colour_code_text = std::to_string(code);
  line.state = kWatching;
  start_word(line);
}

void step_colour(Stage2State& s, MaterialLine& line, char c) {
  ColourList& colour = line.colour;
  if (c == '.') {
    // The value's number ends at its second decimal point: further ones change nothing.
    if (std::count(colour.value_text.begin(), colour.value_text.end(), '.') < kPointsThatCount)
      colour.value_text.push_back(c);
    return;
  }
  if (too_many_value_characters(s, colour))
    return;
  if (c == ' ') {
    end_blank_value(s, colour);
    return;
  }
  if (c == ')' || c == '\n') {
    close_colour_list(s, line);  // a list still open at the line feed closes there
    if (c == '\n' && !failed(s))
      end_line(s, line);
    return;
  }
  colour.value_text.push_back(c);
}

void step_emission(Stage2State& s, MaterialLine& line, char c) {
  if (c == '\n')
    end_line(s, line);
  else if (c == ')')
    run_face_pass(s, line);
  else if (c != '0' && c != '.')
    s.bright = true;
}

// "col(" begins the colour list and "emi(" the emission list; any other word's list is
// passed over.
void open_list(MaterialLine& line) {
  if (word_is(line.word, kColourKeyword)) {
    line.colour = ColourList{};
    line.state = kInColour;
  } else if (word_is(line.word, kEmissionKeyword)) {
    line.state = kInEmission;
  } else {
    line.word.at_boundary = false;
  }
}

void step_watching(Stage2State& s, MaterialLine& line, char c) {
  switch (c) {
    case '\n':
      end_line(s, line);
      break;
    case ' ':
    case ')':
      start_word(line);
      break;
    case '"':
      line.state = kInQuotedValue;
      line.word.at_boundary = false;
      break;
    case '(':
      open_list(line);
      break;
    default:
      append_to_word(line.word, c);
      break;
  }
}

void step_name(Stage2State& s, MaterialLine& line, char c) {
  if (c == '\n') {
    end_line(s, line);
  } else if (c == '"') {
    line.state = kWatching;
    start_word(line);  // the name's closing quote: a keyword may follow at once
  }
}

void step_quoted_value(Stage2State& s, MaterialLine& line, char c) {
  if (c == '\n') {
    end_line(s, line);
  } else if (c == '"') {
    line.state = kWatching;
    line.word.at_boundary = false;  // a value's closing quote begins no keyword
  }
}

void step_line_start(Stage2State& s, MaterialLine& line, char c) {
  if (c == '\n') {
    end_line(s, line);
  } else if (c == '"') {
    open_material(s, line);
    line.state = kInName;
  }
}

void step(Stage2State& s, MaterialLine& line, char c) {
  line.pending = true;
  switch (line.state) {
    case kLineStart:
      step_line_start(s, line, c);
      break;
    case kInName:
      step_name(s, line, c);
      break;
    case kWatching:
      step_watching(s, line, c);
      break;
    case kInQuotedValue:
      step_quoted_value(s, line, c);
      break;
    case kInColour:
      step_colour(s, line, c);
      break;
    case kInEmission:
      step_emission(s, line, c);
      break;
    default:  // kInert
      if (c == '\n')
        end_line(s, line);
      break;
  }
}

// The characters that end a word after the name: the ones step_watching does more with than
// adding them to the word.
bool ends_word(char c) {
  return c == '\n' || c == ' ' || c == ')' || c == '"' || c == '(';
}

// How many characters from the start of `text` change nothing in the line but that it has
// begun: before the name's opening quote, in the name and in a quoted value all but a double
// quote and the line feed; after a word that can be no keyword all but the characters that
// end it, open a list or a quoted value; after the face pass all but the line feed.
std::size_t inert_run(const MaterialLine& line, std::string_view text) {
  auto run_before = [&text](auto stops) {
    std::size_t i = 0;
    while (i < text.size() && !stops(text[i]))
      ++i;
    return i;
  };
  switch (line.state) {
    case kLineStart:
    case kInName:
    case kInQuotedValue:
      return run_before([](char c) { return c == '"' || c == '\n'; });
    case kWatching:
      if (line.word.at_boundary && line.word.length <= kKeywordLength)
        return 0;
      return run_before(ends_word);
    case kInert:
      return run_before([](char c) { return c == '\n'; });
    default:
      return 0;
  }
}

// How many characters from the start of `text` are read as step reads them, each by the same
// call, where they change only the word being read or the open colour list: the letters of
// a word, and the values and blanks of a colour list up to its ')' or the line feed. A value
// that fails ends the run after it.
std::size_t word_or_colour_run(Stage2State& s, MaterialLine& line, std::string_view text) {
  std::size_t i = 0;
  if (line.state == kWatching) {
    while (i < text.size() && !ends_word(text[i]))
      append_to_word(line.word, text[i++]);
  } else if (line.state == kInColour) {
    while (i < text.size() && text[i] != ')' && text[i] != '\n' && !failed(s))
      step_colour(s, line, text[i++]);
  }
  return i;
}

void end_material_loop(Stage2State& s) {
  core::WorkFiles& files = s.conversion->work_files;
  files.remove(core::WorkFile::kMat);
  if (!s.stop) {
    settle_stored_faces(s);
    return;
  }
  files.remove(core::WorkFile::kFacd);
  files.remove(core::WorkFile::kFace);
  files.remove(core::WorkFile::kVern);
}

}  // namespace

void decode_materials(Stage2State& s) {
  platform::TextFile* mat = read_back_or_fail(s, core::WorkFile::kMat);
  if (mat == nullptr)
    return;
  s.faces_written = 0;
  MaterialLine line;
  begin_line(s, line);
  // The file's characters one after another, as many at once as its buffer holds; before
  // each, the loop stops once every face counted by stage 1 is written.
  bool done = false;
  while (!done) {
    std::string_view block = platform::read_text_block(mat);
    if (block.empty()) {
      // A last line without its line feed is still a material.
      if (!line.pending)
        break;
      if (s.faces_written == s.handover.total_face_count) {
        s.stop = true;
        break;
      }
      step(s, line, '\n');
      break;
    }
    for (std::size_t i = 0; i < block.size();) {
      if (s.faces_written == s.handover.total_face_count) {
        s.stop = true;
        done = true;
        break;
      }
      if (std::size_t run = inert_run(line, block.substr(i))) {
        line.pending = true;
        i += run;
        continue;
      }
      if (std::size_t run = word_or_colour_run(s, line, block.substr(i))) {
        line.pending = true;
        i += run;
        if (failed(s)) {
          done = true;
          break;
        }
        continue;
      }
      step(s, line, block[i++]);
      if (failed(s)) {
        done = true;
        break;
      }
    }
  }
  // A last line without a line feed has its face pass at the file's last character; with
  // every face written then, the face work files go as after any other last pass.
  if (!failed(s) && s.faces_written == s.handover.total_face_count)
    s.stop = true;
  end_material_loop(s);
}

}  // namespace surf
