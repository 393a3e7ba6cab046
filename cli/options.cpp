// cli: reading the options.
#include "cli/options.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "cli/messages.h"

namespace cli {
namespace {

constexpr std::string_view kOptionsEnd = "--";
constexpr std::string_view kLongPrefix = "--";
constexpr std::string_view kLongOutput = "--output";
constexpr std::string_view kLongForce = "--force";
constexpr std::string_view kLongQuiet = "--quiet";
constexpr std::string_view kLongVerbose = "--verbose";
constexpr std::string_view kLongHelp = "--help";
constexpr std::string_view kLongVersion = "--version";
constexpr std::string_view kLongFreezeMirror = "--freeze-mirror";
constexpr std::string_view kLongSkipHidden = "--skip-hidden";
constexpr char kShortOutput = 'o';
constexpr char kShortForce = 'f';
constexpr char kShortQuiet = 'q';
constexpr char kShortVerbose = 'v';
constexpr char kShortHelp = 'h';

// Where the reading stands: the arguments and the next one to read.
struct Reader {
  explicit Reader(const std::vector<platform::Argument>& all) : arguments(all) {}
  const std::vector<platform::Argument>& arguments;
  std::size_t next = 0;
  ParsedArguments parsed;
  bool stopped = false;  // --help or --version: nothing after it is read

  Options& options() { return parsed.options; }
  bool failed() const { return !parsed.ok(); }
  void fail(std::string error) {
    if (!failed())
      parsed.usage_error = std::move(error);
  }
};

void take_output(Reader& r, const platform::Argument& file, std::string_view option) {
  if (file.text.empty()) {
    r.fail(std::string(kOptionNeedsFile) + std::string(option));
    return;
  }
  if (r.options().output) {
    r.fail(kOutputTwice);
    return;
  }
  r.options().output = file;
}

// The file after an option that takes one, from the next argument.
void take_output_from_next(Reader& r, std::string_view option) {
  if (r.next == r.arguments.size()) {
    r.fail(std::string(kOptionNeedsFile) + std::string(option));
    return;
  }
  take_output(r, r.arguments[r.next++], option);
}

// A flag's option, or false when `option` is no flag.
bool set_flag(Options& options, char letter) {
  switch (letter) {
    case kShortForce:
      options.force = true;
      return true;
    case kShortQuiet:
      options.quiet = true;
      return true;
    case kShortVerbose:
      options.verbose = true;
      return true;
    default:
      return false;
  }
}

// What a long option does: set a flag, take the SURF file's name, or end the reading.
enum class LongKind { kFlag, kOutput, kHelp, kVersion };

struct LongOption {
  std::string_view name;
  LongKind kind;
  bool Options::*flag = nullptr;  // kFlag: the option it sets
};

constexpr LongOption kLongOptions[] = {
    {kLongOutput, LongKind::kOutput},
    {kLongForce, LongKind::kFlag, &Options::force},
    {kLongQuiet, LongKind::kFlag, &Options::quiet},
    {kLongVerbose, LongKind::kFlag, &Options::verbose},
    {kLongFreezeMirror, LongKind::kFlag, &Options::freeze_mirror},
    {kLongSkipHidden, LongKind::kFlag, &Options::skip_hidden},
    {kLongHelp, LongKind::kHelp},
    {kLongVersion, LongKind::kVersion},
};

// The long option that `name` spells whole, or else the only one it begins; nullptr, with
// the usage error, when it spells none or begins several.
const LongOption* find_long_option(Reader& r, std::string_view name) {
  const LongOption* found = nullptr;
  std::string candidates;
  int begun = 0;
  for (const LongOption& option : kLongOptions) {
    if (option.name == name)
      return &option;
    if (name == kLongPrefix || !option.name.starts_with(name))
      continue;
    found = &option;
    candidates += std::string(begun == 0 ? "" : kAmbiguousOr) + std::string(option.name);
    ++begun;
  }
  if (begun == 1)
    return found;
  if (begun == 0)
    r.fail(std::string(kUnknownOption) + std::string(name));
  else
    r.fail(std::string(kAmbiguousOption) + std::string(name) + ": " + candidates);
  return nullptr;
}

void read_long_option(Reader& r, const platform::Argument& argument) {
  std::string_view text = argument.text;
  std::size_t equals = text.find('=');
  bool has_value = equals != std::string_view::npos;
  const LongOption* option = find_long_option(r, text.substr(0, equals));
  if (option == nullptr)
    return;
  if (option->kind == LongKind::kOutput) {
    if (has_value)
      take_output(r, {std::string(text.substr(equals + 1))}, option->name);
    else
      take_output_from_next(r, option->name);
    return;
  }
  if (has_value) {
    r.fail(std::string(kOptionTakesNoValue) + std::string(option->name));
    return;
  }
  switch (option->kind) {
    case LongKind::kFlag:
      r.options().*(option->flag) = true;
      return;
    case LongKind::kHelp:
      r.options().help = true;
      break;
    case LongKind::kVersion:
      r.options().version = true;
      break;
    case LongKind::kOutput:
      return;
  }
  r.stopped = true;
}

// "-fqv", "-o FILE", "-oFILE", "-fo FILE".
void read_short_options(Reader& r, const platform::Argument& argument) {
  std::string_view text = argument.text;
  for (std::size_t i = 1; i < text.size(); ++i) {
    char letter = text[i];
    if (letter == kShortOutput) {
      std::string_view rest = text.substr(i + 1);
      if (rest.empty())
        take_output_from_next(r, "-o");
      else
        take_output(r, {std::string(rest)}, "-o");
      return;
    }
    if (letter == kShortHelp) {
      r.options().help = true;
      r.stopped = true;
      return;
    }
    if (!set_flag(r.options(), letter)) {
      r.fail(std::string(kUnknownOption) + "-" + letter);
      return;
    }
  }
}

void take_model(Reader& r, const platform::Argument& argument) {
  if (argument.text.empty()) {
    r.fail(kEmptyName);
    return;
  }
  r.options().models.push_back(argument);
}

bool is_option(std::string_view text) {
  return text.size() > 1 && text[0] == '-';
}

// What holds for the whole command line once every argument is read.
void check_together(Reader& r) {
  const Options& options = r.options();
  if (options.quiet && options.verbose)
    r.fail(kQuietAndVerbose);
  else if (options.models.empty())
    r.fail(kNoModel);
  else if (options.output && options.models.size() != 1)
    r.fail(kOutputNeedsOneModel);
}

}  // namespace

ParsedArguments parse_arguments(const std::vector<platform::Argument>& arguments) {
  Reader r(arguments);
  bool options_ended = false;
  while (r.next < arguments.size() && !r.failed() && !r.stopped) {
    const platform::Argument& argument = arguments[r.next++];
    std::string_view text = argument.text;
    if (options_ended || !is_option(text))
      take_model(r, argument);
    else if (text == kOptionsEnd)
      options_ended = true;
    else if (text.starts_with(kLongPrefix))
      read_long_option(r, argument);
    else
      read_short_options(r, argument);
  }
  if (!r.failed() && !r.stopped)
    check_together(r);
  return std::move(r.parsed);
}

}  // namespace cli
