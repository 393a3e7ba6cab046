// srfview: the command line, read the way GNU programs read theirs.
#include "srfview/options.h"

#include <string_view>

#include "srfview/shown_text.h"
#include "srfview/system.h"

namespace srfview {

const char* const kUsage =
    "usage: srfview [OPTIONS] MODEL.srf...\n"
    "\n"
    "Draws each SURF file MODEL.srf as a PNG picture of four views in a 2 x 2 grid, each\n"
    "named by where it looks from:\n"
    "  FRONT (+Z)   seen from +Z: +X to the right, +Y up\n"
    "  SIDE (+X)    seen from +X: -Z to the right, +Y up\n"
    "  TOP (+Y)     seen from +Y: +X to the right, +Z down\n"
    "  PERSPECTIVE  seen from the +X +Y +Z side, in perspective\n"
    "The three flat views share one scale, shown by the bar in the caption with its length in\n"
    "model units, and each has the centre of the model's box at its centre, so that a point\n"
    "lies on one line across them. The caption also gives the vertex and face counts.\n"
    "Faces have their SURF colours, lit from the viewer's upper left; bright faces (B) are\n"
    "drawn at full colour, unlit. The front of a face is the side from which its corners run\n"
    "clockwise; its back is drawn tinted and hatched, as the caption's legend shows. Thin\n"
    "lines, darker than the faces (lighter on dark ones), show where the surface folds by\n"
    "more than 30 degrees, changes colour, or ends; hidden ones stay hidden.\n"
    "\n"
    "  -o, --output=PICTURE.png  the picture to write, with exactly one model, a .png name\n"
    "                            (default: each model's name with .png)\n"
    "  --size=PIXELS             width and height of the pictures, 64 to 4096 (default 1024)\n"
    "  --no-edges                faces only, without the lines\n"
    "  --both-sides              the back of a face drawn like its front\n"
    "  -q, --quiet               errors only: no line for each picture, no warnings\n"
    "  -h, --help                this text\n"
    "  --version                 the version of srfview\n"
    "\n"
    "A long option may be shortened to any beginning that names it alone, and takes its\n"
    "value after = or as the next argument; short options may be bundled (-qo x.png).\n"
    "Each picture written prints one line, \"MODEL -> PICTURE: N vertices, M faces (T ms)\".\n"
    "\n"
    "Exit status: 0 every picture written, 1 usage error (nothing drawn), 2 a model that\n"
    "cannot be read or is not a SURF file, or a picture that cannot be written; a failure\n"
    "never stops the next model. Nothing is written for a model that fails; an existing\n"
    "picture is replaced only when it is a regular file.\n";

namespace {

constexpr std::string_view kPictureExtension = ".png";
constexpr int kMaxSizeDigits = 9;  // far past kMaxPictureSize, and no overflow
constexpr int kDecimalBase = 10;
constexpr std::uint32_t kProcessesOfAnOwnConsole = 1;

enum class Takes { kNothing, kValue };

enum class OptionId { kHelp, kVersion, kOutput, kSize, kNoEdges, kBothSides, kQuiet };

struct LongOption {
  std::string_view name;
  OptionId id;
  Takes takes;
};

constexpr LongOption kLongOptions[] = {
    {"help", OptionId::kHelp, Takes::kNothing},
    {"version", OptionId::kVersion, Takes::kNothing},
    {"output", OptionId::kOutput, Takes::kValue},
    {"size", OptionId::kSize, Takes::kValue},
    {"no-edges", OptionId::kNoEdges, Takes::kNothing},
    {"both-sides", OptionId::kBothSides, Takes::kNothing},
    {"quiet", OptionId::kQuiet, Takes::kNothing},
};

std::string usage_error(std::string_view what) {
  std::string line = "srfview: ";
  line += what;
  line += " (see srfview --help)";
  return line;
}

bool fail(std::string& error, std::string_view what) {
  error = usage_error(what);
  return false;
}

bool read_size(std::string_view text, int& size) {
  if (text.empty() || text.size() > kMaxSizeDigits)
    return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    value = value * kDecimalBase + (c - '0');
  }
  if (value < kMinPictureSize || value > kMaxPictureSize)
    return false;
  size = value;
  return true;
}

bool ends_in_picture_extension(std::string_view name) {
  if (name.size() < kPictureExtension.size())
    return false;
  std::string_view end = name.substr(name.size() - kPictureExtension.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = end[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != kPictureExtension[i])
      return false;
  }
  return true;
}

// Gives an option its value; `spelled` is the option as the user wrote it, for messages.
bool take_value(OptionId id, std::string_view spelled, std::string_view value, Options& options,
                std::string& error) {
  std::string option(spelled);
  if (id == OptionId::kSize) {
    if (!read_size(value, options.size))
      return fail(error, option + " needs a number of pixels from 64 to 4096");
    return true;
  }
  if (value.empty())
    return fail(error, option + " needs a file name");
  if (!ends_in_picture_extension(value))
    return fail(error,
                option + " needs a name ending in .png, the picture's format: " + shown(value));
  options.picture = value;
  return true;
}

// Sets an option that takes no value.
void set_flag(OptionId id, Options& options) {
  switch (id) {
    case OptionId::kHelp:
      options.help = true;
      break;
    case OptionId::kVersion:
      options.version = true;
      break;
    case OptionId::kNoEdges:
      options.edges = false;
      break;
    case OptionId::kBothSides:
      options.both_sides = true;
      break;
    default:
      options.quiet = true;
      break;
  }
}

// The long option that `name` names or begins; nullptr with `error` set when none does, or
// more than one (as the empty name does).
const LongOption* find_long_option(std::string_view name, std::string& error) {
  const LongOption* found = nullptr;
  int beginnings = 0;
  for (const LongOption& option : kLongOptions) {
    if (option.name == name)
      return &option;
    if (option.name.substr(0, name.size()) == name) {
      found = &option;
      ++beginnings;
    }
  }
  if (beginnings == 1)
    return found;
  fail(error, "unknown option --" + shown(name));
  return nullptr;
}

// A long option at arguments[i]; `i` moves past its value when that is the next argument.
bool read_long_option(const std::vector<std::string>& arguments, std::size_t& i, Options& options,
                      std::string& error) {
  std::string_view body = std::string_view(arguments[i]).substr(2);
  std::size_t equals = body.find('=');
  std::string_view name = body.substr(0, equals);
  const LongOption* option = find_long_option(name, error);
  if (option == nullptr)
    return false;
  std::string spelled = "--" + std::string(option->name);
  if (option->takes == Takes::kNothing) {
    if (equals != std::string_view::npos)
      return fail(error, spelled + " takes no value");
    set_flag(option->id, options);
    return true;
  }
  if (equals != std::string_view::npos)
    return take_value(option->id, spelled, body.substr(equals + 1), options, error);
  if (i + 1 >= arguments.size())
    return take_value(option->id, spelled, "", options, error);
  return take_value(option->id, spelled, arguments[++i], options, error);
}

// One or more short options at arguments[i] ("-h", "-q", "-o NAME", "-oNAME", "-qoNAME").
bool read_short_options(const std::vector<std::string>& arguments, std::size_t& i, Options& options,
                        std::string& error) {
  std::string_view letters = std::string_view(arguments[i]).substr(1);
  for (std::size_t k = 0; k < letters.size(); ++k) {
    char letter = letters[k];
    if (letter == 'h') {
      options.help = true;
      return true;
    }
    if (letter == 'q') {
      options.quiet = true;
      continue;
    }
    if (letter != 'o')
      return fail(error, "unknown option -" + shown(letters.substr(k, 1)));
    if (k + 1 < letters.size())
      return take_value(OptionId::kOutput, "-o", letters.substr(k + 1), options, error);
    if (i + 1 >= arguments.size())
      return take_value(OptionId::kOutput, "-o", "", options, error);
    return take_value(OptionId::kOutput, "-o", arguments[++i], options, error);
  }
  return true;
}

bool read_model_name(const std::string& argument, Options& options, std::string& error) {
  if (argument.empty())
    return fail(error, "an empty argument is no file name");
  options.models.push_back(argument);
  return true;
}

}  // namespace

bool read_options(const std::vector<std::string>& arguments, Options& options, std::string& error) {
  bool only_names = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    bool ok = true;
    if (only_names || argument.size() < 2 || argument[0] != '-')
      ok = read_model_name(argument, options, error);
    else if (argument == "--")
      only_names = true;
    else if (argument[1] == '-')
      ok = read_long_option(arguments, i, options, error);
    else
      ok = read_short_options(arguments, i, options, error);
    if (!ok)
      return false;
    if (options.help || options.version)
      return true;
  }
  if (options.models.empty())
    return fail(error, "no model file given");
  if (!options.picture.empty() && options.models.size() != 1)
    return fail(error, "-o takes exactly one model");
  return true;
}

std::string default_picture_name(const std::string& model) {
  std::size_t separator = model.find_last_of(system::kNameSeparators);
  std::size_t name_start = separator == std::string::npos ? 0 : separator + 1;
  std::size_t dot = model.rfind('.');
  if (dot == std::string::npos || dot <= name_start)
    return model + std::string(kPictureExtension);
  return model.substr(0, dot) + std::string(kPictureExtension);
}

bool waits_for_key(bool given_models, std::uint32_t console_processes) {
  return given_models && console_processes == kProcessesOfAnOwnConsole;
}

}  // namespace srfview
