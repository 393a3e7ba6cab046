// The command line on the shared corpus of real MQO files (see tests/support/corpus_support.h):
// without options every model converts as the dialogue converts it, with the transform's
// warning lines on standard error; with --freeze-mirror the mirrored models convert whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "cli/shown_text.h"
#include "cli/warnings.h"
#include "tests/support/corpus_support.h"
#include "tests/support/test_support.h"
#include "tests/transform/support.h"

namespace {

using test_support::read_file;

// One run of the executable on a corpus model, in a private directory of its own.
struct Converted {
  test_support::Outcome run;
  std::vector<std::string> left;   // the directory afterwards
  std::vector<std::string> bytes;  // of each file left
};

Converted convert_in_private_dir(const std::string& name, const std::string& document,
                                 const test_support::Launch& how) {
  test_support::TempDir dir;
  test_support::write_file(name, document);
  test_support::Launch launch = how;
  launch.dir = dir.path();
  Converted converted;
  converted.run = test_support::launch(launch);
  converted.left = test_support::list_dir(".");
  for (const std::string& file : converted.left)
    converted.bytes.push_back(read_file(file));
  return converted;
}

Converted by_command_line(const std::string& name, const std::string& document,
                          std::vector<std::string> arguments) {
  arguments.push_back(name);
  return convert_in_private_dir(name, document,
                                {.arguments = arguments,
                                 .input_kind = test_support::Input::kClosed,
                                 .environment = test_support::kUtf8Locale,
                                 .capture_errors = true});
}

Converted by_dialogue(const std::string& name, const std::string& document) {
  std::string stem = name.substr(0, name.size() - 4);
  return convert_in_private_dir(name, document, {.input = stem + "\n" + stem + "\nok\nn\n"});
}

std::string surf_of(const Converted& converted, const std::string& name) {
  std::string surf = name.substr(0, name.size() - 4) + ".srf";
  for (std::size_t k = 0; k < converted.left.size(); ++k) {
    if (converted.left[k] == surf)
      return converted.bytes[k];
  }
  return "";
}

// The warning lines the command line prints for a model with `options`, in UTF-8: those
// written out for the mirrored models without options, the transform's own for the others.
std::string expected_warnings(const std::string& name, const std::string& document,
                              const transform::Options& options = {}) {
  for (const corpus_support::WarningCase& c : corpus_support::kWarningCases) {
    if (name == c.model && !options.freeze_mirror && !options.skip_hidden)
      return c.counted;
  }
  auto t = transform_support::run_transform(document, options);
  cli::Warnings warnings(name, false, cli::encoding_of_document(document));
  for (const transform::Notice& notice : t.notices)
    warnings.notice(notice);
  std::string lines;
  for (const cli::Line& line : warnings.counted_lines())
    lines += line.shown(platform::LineCharset::kUtf8) + "\n";
  return lines;
}

constexpr const char* kWarningMark = ": warning: ";

// Without options the model itself is converted: the same files with the same bytes as the
// dialogue leaves, whether it converts or fails, and its warnings before anything else.
TEST(CommandLineCorpus, WithoutOptionsConvertsAsTheDialogueAndWarns) {
  SKIP_WITHOUT_CORPUS();
  std::vector<std::string> models = corpus_support::corpus_models();
  ASSERT_FALSE(models.empty());
  int warned = 0;
  for (const std::string& name : models) {
    SCOPED_TRACE(name);
    std::string document = corpus_support::corpus_file(name);
    Converted command_line = by_command_line(name, document, {});
    Converted dialogue = by_dialogue(name, document);
    ASSERT_FALSE(command_line.run.timed_out || dialogue.run.timed_out);
    EXPECT_EQ(command_line.left, dialogue.left);
    EXPECT_TRUE(command_line.bytes == dialogue.bytes) << "the front ends left other bytes";
    std::string errors = test_support::utf8_of_command_line(command_line.run.errors);
    std::string warnings = expected_warnings(name, document);
    EXPECT_EQ(errors.substr(0, warnings.size()), warnings);
    EXPECT_EQ(errors.find(kWarningMark, warnings.size()), std::string::npos) << errors;
    if (!warnings.empty())
      ++warned;
  }
  EXPECT_GE(warned, 4);
}

std::int64_t faces_in_line(const std::string& output) {
  static const std::regex counts(R"(: \d+ vertices, (\d+) faces,)");
  std::smatch found;
  if (!std::regex_search(output, found, counts))
    return -1;
  return std::stoll(found[1].str());
}

// With --freeze-mirror the command line converts the transform's copy, as the dialogue
// converts it; the SURF file has every mirrored object whole and symmetric, and only the
// warnings that the option does not answer remain.
TEST(CommandLineCorpus, FreezeMirrorConvertsTheMirroredModelsWhole) {
  SKIP_WITHOUT_CORPUS();
  for (const corpus_support::MirroredModel& model : corpus_support::kMirroredModels) {
    SCOPED_TRACE(model.name);
    std::string document = corpus_support::convertible(model);
    Converted frozen = by_command_line(model.name, document, {"--freeze-mirror"});
    ASSERT_FALSE(frozen.run.timed_out);
    EXPECT_EQ(frozen.run.status, 0) << frozen.run.errors;
    auto t = transform_support::run_transform(document, transform_support::freeze());
    EXPECT_EQ(test_support::utf8_of_command_line(frozen.run.errors),
              expected_warnings(model.name, document, transform_support::freeze()));
    EXPECT_EQ(frozen.run.errors.find("is mirrored"), std::string::npos);
    std::string surf = surf_of(frozen, model.name);
    std::int64_t whole_faces = corpus_support::expect_whole_and_symmetric(
        document, t.bytes, transform_support::parse_surf(surf));
    EXPECT_EQ(faces_in_line(frozen.run.output), whole_faces) << frozen.run.output;
    std::string console;
    EXPECT_TRUE(surf == transform_support::convert_with_executable(t.bytes, &console))
        << "not the SURF file of the transformed document";
    if (model.add_end_line) {
      // As stored, the model fails with the option as without it.
      std::string stored = corpus_support::corpus_file(model.name);
      Converted failed = by_command_line(model.name, stored, {"--freeze-mirror"});
      Converted plain = by_command_line(model.name, stored, {"-q"});
      EXPECT_EQ(failed.run.status, 2);
      EXPECT_EQ(failed.left, plain.left);
      std::string error_line = plain.run.errors;
      ASSERT_FALSE(error_line.empty());
      EXPECT_TRUE(failed.run.errors.ends_with(error_line)) << failed.run.errors;
    }
  }
}

}  // namespace
