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

struct ParseCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string error;  // "" when the arguments are a command line
  std::vector<std::string> models;
  std::optional<std::string> output;
  bool force, quiet, verbose, help, version;
  bool freeze_mirror = false, skip_hidden = false;
};

const std::string kUnknown = cli::kUnknownOption;
const std::string kNeedsFile = cli::kOptionNeedsFile;
const std::string kNoValue = cli::kOptionTakesNoValue;

const ParseCase kParseCases[] = {
    {"OneModel", {"box.mqo"}, "", {"box.mqo"}, {}, false, false, false, false, false},
    {"ModelsKeepTheirOrder",
     {"b.mqo", "a.mqo", "b.mqo"},
     "",
     {"b.mqo", "a.mqo", "b.mqo"},
     {},
     false,
     false,
     false,
     false,
     false},
    {"OutputSeparate",
     {"-o", "out.srf", "box.mqo"},
     "",
     {"box.mqo"},
     "out.srf",
     false,
     false,
     false,
     false,
     false},
    {"OutputAttached",
     {"-oout.srf", "box.mqo"},
     "",
     {"box.mqo"},
     "out.srf",
     false,
     false,
     false,
     false,
     false},
    {"LongOutputSeparate",
     {"box.mqo", "--output", "out.srf"},
     "",
     {"box.mqo"},
     "out.srf",
     false,
     false,
     false,
     false,
     false},
    {"LongOutputWithEquals",
     {"--output=out put.srf", "box.mqo"},
     "",
     {"box.mqo"},
     "out put.srf",
     false,
     false,
     false,
     false,
     false},
    {"OutputMayLookLikeAnOption",
     {"-o", "-f", "box.mqo"},
     "",
     {"box.mqo"},
     "-f",
     false,
     false,
     false,
     false,
     false},
    {"FlagsAnywhere",
     {"a.mqo", "-f", "b.mqo", "--quiet"},
     "",
     {"a.mqo", "b.mqo"},
     {},
     true,
     true,
     false,
     false,
     false},
    {"FlagsBundled", {"-fv", "a.mqo"}, "", {"a.mqo"}, {}, true, false, true, false, false},
    {"ModelOptions",
     {"--skip-hidden", "a.mqo", "--freeze-mirror"},
     "",
     {"a.mqo"},
     {},
     false,
     false,
     false,
     false,
     false,
     true,
     true},
    {"ModelOptionWithValue",
     {"--freeze-mirror=yes", "a.mqo"},
     kNoValue + "--freeze-mirror",
     {},
     {},
     false,
     false,
     false,
     false,
     false},
    {"BundleEndingInOutput",
     {"-fo", "out.srf", "a.mqo"},
     "",
     {"a.mqo"},
     "out.srf",
     true,
     false,
     false,
     false,
     false},
    {"LongFlags",
     {"--force", "--verbose", "a.mqo"},
     "",
     {"a.mqo"},
     {},
     true,
     false,
     true,
     false,
     false},
    {"NamesAfterTheEndOfOptions",
     {"-f", "--", "-q.mqo", "--help", "-"},
     "",
     {"-q.mqo", "--help", "-"},
     {},
     true,
     false,
     false,
     false,
     false},
    {"LoneDashIsAName", {"-"}, "", {"-"}, {}, false, false, false, false, false},
    {"NameWithBlanksIsOneModel",
     {"my box.mqo"},
     "",
     {"my box.mqo"},
     {},
     false,
     false,
     false,
     false,
     false},
    {"HelpStopsTheReading", {"--help", "--bogus"}, "", {}, {}, false, false, false, true, false},
    {"VersionStopsTheReading",
     {"a.mqo", "--version", "-x"},
     "",
     {"a.mqo"},
     {},
     false,
     false,
     false,
     false,
     true},
    {"UnknownLongOption",
     {"--frobnicate", "a.mqo"},
     kUnknown + "--frobnicate",
     {},
     {},
     false,
     false,
     false,
     false,
     false},
    {"UnknownShortOption",
     {"-fx", "a.mqo"},
     kUnknown + "-x",
     {},
     {},
     true,
     false,
     false,
     false,
     false},
    // A long option may be shortened to a beginning that no other long option has.
    {"ShortenedOutput",
     {"--out", "x.srf", "a.mqo"},
     "",
     {"a.mqo"},
     "x.srf",
     false,
     false,
     false,
     false,
     false},
    {"ShortenedOutputWithEquals",
     {"--o=x.srf", "a.mqo"},
     "",
     {"a.mqo"},
     "x.srf",
     false,
     false,
     false,
     false,
     false},
    {"ShortenedFlags",
     {"--fo", "--q", "--fr", "--sk", "a.mqo"},
     "",
     {"a.mqo"},
     {},
     true,
     true,
     false,
     false,
     false,
     true,
     true},
    {"ShortenedHelpAndVersion", {"--he"}, "", {}, {}, false, false, false, true, false},
    {"ShortenedVersion", {"--vers", "a.mqo"}, "", {}, {}, false, false, false, false, true},
    {"AmbiguousBeginning",
     {"--f", "a.mqo"},
     std::string(cli::kAmbiguousOption) + "--f: --force or --freeze-mirror",
     {},
     {},
     false,
     false,
     false,
     false,
     false},
    {"AmbiguousBeginningOfThree",
     {"a.mqo", "--v"},
     std::string(cli::kAmbiguousOption) + "--v: --verbose or --version",
     {"a.mqo"},
     {},
     false,
     false,
     false,
     false,
     false},
    {"NoNameBeforeTheValue",
     {"--=x.srf", "a.mqo"},
     kUnknown + "--",
     {},
     {},
     false,
     false,
     false,
     false,
     false},
    {"LongerThanAnyOption",
     {"--forced", "a.mqo"},
     kUnknown + "--forced",
     {},
     {},
     false,
     false,
     false,
     false,
     false},
    {"ShortenedFlagWithValue",
     {"--fo=yes", "a.mqo"},
     kNoValue + "--force",
     {},
     {},
     false,
     false,
     false,
     false,
     false},
    {"ShortHelp", {"-h", "a.mqo"}, "", {}, {}, false, false, false, true, false},
    {"ShortHelpBundledEndsTheReading",
     {"-fh", "--frobnicate"},
     "",
     {},
     {},
     true,
     false,
     false,
     true,
     false},
    {"FlagWithValue",
     {"--force=yes", "a.mqo"},
     kNoValue + "--force",
     {},
     {},
     false,
     false,
     false,
     false,
     false},
    {"OutputWithoutFile",
     {"a.mqo", "-o"},
     kNeedsFile + "-o",
     {"a.mqo"},
     {},
     false,
     false,
     false,
     false,
     false},
    {"LongOutputWithEmptyFile",
     {"--output=", "a.mqo"},
     kNeedsFile + "--output",
     {},
     {},
     false,
     false,
     false,
     false,
     false},
    {"OutputTwice",
     {"-o", "x.srf", "-o", "y.srf", "a.mqo"},
     cli::kOutputTwice,
     {},
     "x.srf",
     false,
     false,
     false,
     false,
     false},
    {"OutputWithTwoModels",
     {"-o", "x.srf", "a.mqo", "b.mqo"},
     cli::kOutputNeedsOneModel,
     {"a.mqo", "b.mqo"},
     "x.srf",
     false,
     false,
     false,
     false,
     false},
    {"QuietAndVerbose",
     {"-q", "-v", "a.mqo"},
     cli::kQuietAndVerbose,
     {"a.mqo"},
     {},
     false,
     true,
     true,
     false,
     false},
    {"OptionsButNoModel", {"-f", "-q"}, cli::kNoModel, {}, {}, true, true, false, false, false},
    {"OnlyTheEndOfOptions", {"--"}, cli::kNoModel, {}, {}, false, false, false, false, false},
    {"EmptyName", {"a.mqo", ""}, cli::kEmptyName, {"a.mqo"}, {}, false, false, false, false, false},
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
    bool models;
    std::uint32_t processes;
    bool waits;
  } cases[] = {
      {true, 1, true},    // dropped on the icon: the window is the program's alone
      {true, 2, false},   // started from a command prompt or a script
      {true, 3, false},   // a script under a command prompt
      {true, 0, false},   // no console, or no such count (POSIX)
      {false, 1, false},  // a usage error or --help that names no model
      {false, 2, false},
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
