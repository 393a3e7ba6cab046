// srfview: the command line, read the way GNU programs read theirs.
#include "srfview/options.h"

#include <string_view>

#include "srfview/system.h"

namespace srfview {

const char* const kUsage =
    "usage: srfview MODEL.srf [-o PICTURE.png] [--size PIXELS] [--no-edges]\n"
    "\n"
    "Draws the SURF file MODEL.srf as a PNG picture of four views in a 2 x 2 grid, with\n"
    "the vertex and face counts below them:\n"
    "  FRONT        seen from +Z: +X to the right, +Y up\n"
    "  RIGHT        the right side, seen from +X: -Z to the right (the front on the left),\n"
    "               +Y up\n"
    "  TOP          seen from +Y: +X to the right, the front (+Z) at the bottom\n"
    "  PERSPECTIVE  seen from above the front right, the +X +Y +Z side\n"
    "Each model is fitted to its view. Faces have their SURF colours, lit from the viewer's\n"
    "upper left; bright faces (B) are drawn at full colour, unlit. Thin lines, darker than\n"
    "the faces (lighter on dark ones), show where the surface folds by more than 30\n"
    "degrees, changes colour, or ends; hidden ones stay hidden.\n"
    "\n"
    "  -o, --output=PICTURE.png  the picture to write, a .png name (default: the model's\n"
    "                            name with .png)\n"
    "  --size=PIXELS             width and height of the picture, 64 to 4096 (default 1024)\n"
    "  --no-edges                faces only, without the lines\n"
    "  -h, --help                this text\n"
    "  --version                 the version of srfview\n"
    "\n"
    "A long option may be shortened to any beginning that names it alone, and takes its\n"
    "value after = or as the next argument.\n"
    "\n"
    "Exit status: 0 done, 1 usage error, 2 a file that cannot be read, is not a SURF file\n"
    "or cannot be written. Nothing is written when it fails; an existing picture is\n"
    "replaced only when it is a regular file.\n";

namespace {

constexpr std::string_view kPictureExtension = ".png";
constexpr int kMaxSizeDigits = 9;  // far past kMaxPictureSize, and no overflow
constexpr int kDecimalBase = 10;

enum class Takes { kNothing, kValue };

enum class OptionId { kHelp, kVersion, kOutput, kSize, kNoEdges };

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
    return fail(error, option + " needs a name ending in .png, the picture's format: " +
                           std::string(value));
  options.picture = value;
  return true;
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
  fail(error, "unknown option --" + std::string(name));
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
    if (option->id == OptionId::kHelp)
      options.help = true;
    else if (option->id == OptionId::kVersion)
      options.version = true;
    else
      options.edges = false;
    return true;
  }
  if (equals != std::string_view::npos)
    return take_value(option->id, spelled, body.substr(equals + 1), options, error);
  if (i + 1 >= arguments.size())
    return take_value(option->id, spelled, "", options, error);
  return take_value(option->id, spelled, arguments[++i], options, error);
}

// One or more short options at arguments[i] ("-h", "-o NAME", "-oNAME").
bool read_short_options(const std::vector<std::string>& arguments, std::size_t& i, Options& options,
                        std::string& error) {
  std::string_view letters = std::string_view(arguments[i]).substr(1);
  for (std::size_t k = 0; k < letters.size(); ++k) {
    char letter = letters[k];
    if (letter == 'h') {
      options.help = true;
      return true;
    }
    if (letter != 'o')
      return fail(error, "unknown option -" + std::string(1, letter));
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
  if (!options.model.empty())
    return fail(error, "one model file at a time");
  options.model = argument;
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
  if (options.model.empty())
    return fail(error, "no model file given");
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

}  // namespace srfview
