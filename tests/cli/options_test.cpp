// The command line's decisions that need no conversion: which options and models the
// arguments give, the SURF file beside a model, and whether the program waits for a key.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/key_wait.h"
#include "cli/messages.h"
#include "cli/surf_name.h"
#include "tests/support/cases.h"

namespace {

using platform::Argument;

std::vector<Argument> arguments_of(const std::vector<std::string>& words) {
  std::vector<Argument> arguments;
  for (const std::string& word : words)
    arguments.push_back({word});
  return arguments;
}

std::vector<std::string> texts(const std::vector<Argument>& arguments) {
  std::vector<std::string> words;
  for (const Argument& argument : arguments)
    words.push_back(argument.text);
  return words;
}

// What the arguments give: each row names only what differs from a command line of no
// model, no option and no usage error.
struct ParseCase {
  const char* name = "";
  std::vector<std::string> arguments = {};
  std::string error = {};  // "" when the arguments are a command line
  std::vector<std::string> models = {};
  std::optional<std::string> output = {};
  bool force = false;
  bool quiet = false;
  bool verbose = false;
  bool help = false;
  bool version = false;
  bool freeze_mirror = false;
  bool skip_hidden = false;
};

const std::string kUnknown = cli::kUnknownOption;
const std::string kNeedsFile = cli::kOptionNeedsFile;
const std::string kNoValue = cli::kOptionTakesNoValue;

const ParseCase kParseCases[] = {
    {.name = "OneModel", .arguments = {"box.mqo"}, .models = {"box.mqo"}},
    {.name = "ModelsKeepTheirOrder",
     .arguments = {"b.mqo", "a.mqo", "b.mqo"},
     .models = {"b.mqo", "a.mqo", "b.mqo"}},
    {.name = "OutputSeparate",
     .arguments = {"-o", "out.srf", "box.mqo"},
     .models = {"box.mqo"},
     .output = "out.srf"},
    {.name = "OutputAttached",
     .arguments = {"-oout.srf", "box.mqo"},
     .models = {"box.mqo"},
     .output = "out.srf"},
    {.name = "LongOutputSeparate",
     .arguments = {"box.mqo", "--output", "out.srf"},
     .models = {"box.mqo"},
     .output = "out.srf"},
    {.name = "LongOutputWithEquals",
     .arguments = {"--output=out put.srf", "box.mqo"},
     .models = {"box.mqo"},
     .output = "out put.srf"},
    {.name = "OutputMayLookLikeAnOption",
     .arguments = {"-o", "-f", "box.mqo"},
     .models = {"box.mqo"},
     .output = "-f"},
    {.name = "FlagsAnywhere",
     .arguments = {"a.mqo", "-f", "b.mqo", "--quiet"},
     .models = {"a.mqo", "b.mqo"},
     .force = true,
     .quiet = true},
    {.name = "FlagsBundled",
     .arguments = {"-fv", "a.mqo"},
     .models = {"a.mqo"},
     .force = true,
     .verbose = true},
    {.name = "ModelOptions",
     .arguments = {"--skip-hidden", "a.mqo", "--freeze-mirror"},
     .models = {"a.mqo"},
     .freeze_mirror = true,
     .skip_hidden = true},
    {.name = "ModelOptionWithValue",
     .arguments = {"--freeze-mirror=yes", "a.mqo"},
     .error = kNoValue + "--freeze-mirror"},
    {.name = "BundleEndingInOutput",
     .arguments = {"-fo", "out.srf", "a.mqo"},
     .models = {"a.mqo"},
     .output = "out.srf",
     .force = true},
    {.name = "LongFlags",
     .arguments = {"--force", "--verbose", "a.mqo"},
     .models = {"a.mqo"},
     .force = true,
     .verbose = true},
    {.name = "NamesAfterTheEndOfOptions",
     .arguments = {"-f", "--", "-q.mqo", "--help", "-"},
     .models = {"-q.mqo", "--help", "-"},
     .force = true},
    {.name = "LoneDashIsAName", .arguments = {"-"}, .models = {"-"}},
    {.name = "NameWithBlanksIsOneModel", .arguments = {"my box.mqo"}, .models = {"my box.mqo"}},
    {.name = "HelpStopsTheReading", .arguments = {"--help", "--bogus"}, .help = true},
    {.name = "VersionStopsTheReading",
     .arguments = {"a.mqo", "--version", "-x"},
     .models = {"a.mqo"},
     .version = true},
    {.name = "UnknownLongOption",
     .arguments = {"--frobnicate", "a.mqo"},
     .error = kUnknown + "--frobnicate"},
    {.name = "UnknownShortOption",
     .arguments = {"-fx", "a.mqo"},
     .error = kUnknown + "-x",
     .force = true},
    // A long option may be shortened to a beginning that no other long option has.
    {.name = "ShortenedOutput",
     .arguments = {"--out", "x.srf", "a.mqo"},
     .models = {"a.mqo"},
     .output = "x.srf"},
    {.name = "ShortenedOutputWithEquals",
     .arguments = {"--o=x.srf", "a.mqo"},
     .models = {"a.mqo"},
     .output = "x.srf"},
    {.name = "ShortenedFlags",
     .arguments = {"--fo", "--q", "--fr", "--sk", "a.mqo"},
     .models = {"a.mqo"},
     .force = true,
     .quiet = true,
     .freeze_mirror = true,
     .skip_hidden = true},
    {.name = "ShortenedHelpAndVersion", .arguments = {"--he"}, .help = true},
    {.name = "ShortenedVersion", .arguments = {"--vers", "a.mqo"}, .version = true},
    {.name = "AmbiguousBeginning",
     .arguments = {"--f", "a.mqo"},
     .error = std::string(cli::kAmbiguousOption) + "--f: --force or --freeze-mirror"},
    {.name = "AmbiguousBeginningOfThree",
     .arguments = {"a.mqo", "--v"},
     .error = std::string(cli::kAmbiguousOption) + "--v: --verbose or --version",
     .models = {"a.mqo"}},
    {.name = "NoNameBeforeTheValue", .arguments = {"--=x.srf", "a.mqo"}, .error = kUnknown + "--"},
    {.name = "LongerThanAnyOption",
     .arguments = {"--forced", "a.mqo"},
     .error = kUnknown + "--forced"},
    {.name = "ShortenedFlagWithValue",
     .arguments = {"--fo=yes", "a.mqo"},
     .error = kNoValue + "--force"},
    {.name = "ShortHelp", .arguments = {"-h", "a.mqo"}, .help = true},
    {.name = "ShortHelpBundledEndsTheReading",
     .arguments = {"-fh", "--frobnicate"},
     .force = true,
     .help = true},
    {.name = "FlagWithValue", .arguments = {"--force=yes", "a.mqo"}, .error = kNoValue + "--force"},
    {.name = "OutputWithoutFile",
     .arguments = {"a.mqo", "-o"},
     .error = kNeedsFile + "-o",
     .models = {"a.mqo"}},
    {.name = "LongOutputWithEmptyFile",
     .arguments = {"--output=", "a.mqo"},
     .error = kNeedsFile + "--output"},
    {.name = "OutputTwice",
     .arguments = {"-o", "x.srf", "-o", "y.srf", "a.mqo"},
     .error = cli::kOutputTwice,
     .output = "x.srf"},
    {.name = "OutputWithTwoModels",
     .arguments = {"-o", "x.srf", "a.mqo", "b.mqo"},
     .error = cli::kOutputNeedsOneModel,
     .models = {"a.mqo", "b.mqo"},
     .output = "x.srf"},
    {.name = "QuietAndVerbose",
     .arguments = {"-q", "-v", "a.mqo"},
     .error = cli::kQuietAndVerbose,
     .models = {"a.mqo"},
     .quiet = true,
     .verbose = true},
    {.name = "OptionsButNoModel",
     .arguments = {"-f", "-q"},
     .error = cli::kNoModel,
     .force = true,
     .quiet = true},
    {.name = "OnlyTheEndOfOptions", .arguments = {"--"}, .error = cli::kNoModel},
    {.name = "EmptyName",
     .arguments = {"a.mqo", ""},
     .error = cli::kEmptyName,
     .models = {"a.mqo"}},
};

class ParseArguments : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseArguments, GivesTheOptionsAndModelsOrTheUsageError) {
  const ParseCase& c = GetParam();
  cli::ParsedArguments parsed = cli::parse_arguments(arguments_of(c.arguments));
  EXPECT_EQ(parsed.usage_error, c.error);
  EXPECT_EQ(parsed.ok(), c.error.empty());
  const cli::Options& o = parsed.options;
  EXPECT_EQ(texts(o.models), c.models);
  EXPECT_EQ(o.output ? std::optional<std::string>(o.output->text) : std::nullopt, c.output);
  EXPECT_EQ(o.force, c.force);
  EXPECT_EQ(o.quiet, c.quiet);
  EXPECT_EQ(o.verbose, c.verbose);
  EXPECT_EQ(o.help, c.help);
  EXPECT_EQ(o.version, c.version);
  EXPECT_EQ(o.freeze_mirror, c.freeze_mirror);
  EXPECT_EQ(o.skip_hidden, c.skip_hidden);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ParseArguments, testing::ValuesIn(kParseCases),
                         test_support::CaseName());

TEST(DefaultSurfName, ReplacesTheExtensionOfTheFileNameBesideTheModel) {
  using platform::PathSyntax;
  struct Case {
    const char* model;
    PathSyntax syntax;
    std::string surf;
  } cases[] = {
      {"box.mqo", PathSyntax::kPosix, "box.srf"},
      {"box.MQO", PathSyntax::kPosix, "box.srf"},
      {"box", PathSyntax::kPosix, "box.srf"},
      {"box.tar.mqo", PathSyntax::kPosix, "box.tar.srf"},
      {"models/box.mqo", PathSyntax::kPosix, "models/box.srf"},
      {"my models.d/box", PathSyntax::kPosix, "my models.d/box.srf"},
      {".mqo", PathSyntax::kPosix, ".mqo.srf"},
      {"dir/.hidden", PathSyntax::kPosix, "dir/.hidden.srf"},
      {"a\\b.c\\box", PathSyntax::kPosix, "a\\b.srf"},
      {"a\\b.c\\box", PathSyntax::kWindows, "a\\b.c\\box.srf"},
      {"C:box.mqo", PathSyntax::kWindows, "C:box.srf"},
      {"C:.mqo", PathSyntax::kWindows, "C:.mqo.srf"},
      {"d.x/box", PathSyntax::kWindows, "d.x/box.srf"},
      // Windows names are spelled in UTF-8: "ソ.d\ソ", "모델.mqo".
      {"\xe3\x82\xbd.d\\\xe3\x82\xbd", PathSyntax::kWindows, "\xe3\x82\xbd.d\\\xe3\x82\xbd.srf"},
      {"\xeb\xaa\xa8\xeb\x8d\xb8.mqo", PathSyntax::kWindows, "\xeb\xaa\xa8\xeb\x8d\xb8.srf"},
      // UTF-8 names on POSIX are bytes, whatever they hold: "あ.mqo".
      {"\xe3\x81\x82.mqo", PathSyntax::kPosix, "\xe3\x81\x82.srf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cli::default_surf_name(c.model, c.syntax), c.surf) << c.model;
}

TEST(KeyWait, OnlyAConsoleWindowOfTheProgramsOwnWaitsAndOnlyWithModels) {
  struct Case {
    bool models = false;
    std::uint32_t processes = 0;
    bool waits = false;
  } cases[] = {
      // dropped on the icon: the window is the program's alone
      {.models = true, .processes = 1, .waits = true},
      // started from a command prompt or a script
      {.models = true, .processes = 2, .waits = false},
      // a script under a command prompt
      {.models = true, .processes = 3, .waits = false},
      // no console, or no such count (POSIX)
      {.models = true, .processes = 0, .waits = false},
      // a usage error or --help that names no model
      {.models = false, .processes = 1, .waits = false},
      {.models = false, .processes = 2, .waits = false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cli::waits_for_key(c.models, c.processes), c.waits)
        << c.models << " models, " << c.processes << " processes";
}

// The usage text fits a console of 80 columns, and names every long option it reads.
TEST(Usage, FitsEightyColumnsAndNamesEveryOption) {
  std::string usage = cli::kUsage;
  std::size_t start = 0;
  while (start < usage.size()) {
    std::size_t end = usage.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "the text ends without a line feed";
    EXPECT_LT(end - start, 80u) << usage.substr(start, end - start);
    start = end + 1;
  }
  for (const char* option : {"-o, --output", "-f, --force", "-q, --quiet", "-v, --verbose",
                             "--freeze-mirror", "--skip-hidden", "-h, --help", "--version"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
