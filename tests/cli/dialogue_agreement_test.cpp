// The two front ends convert alike: for every golden document and the shipped sample, the
// command line and the dialogue leave the same files with the same bytes, the SURF file
// among them, whether the conversion succeeds or fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::list_dir;
using test_support::read_file;

// Every file of the directory with its bytes.
std::map<std::string, std::string> files_left() {
  std::map<std::string, std::string> files;
  for (const std::string& name : list_dir("."))
    files[name] = read_file(name);
  return files;
}

std::map<std::string, std::string> converted_by(const std::string& model,
                                                const test_support::Launch& how) {
  test_support::TempDir dir;
  test_support::write_file("m.mqo", model);
  test_support::Launch run = how;
  run.dir = dir.path();
  test_support::Outcome outcome = test_support::launch(run);
  EXPECT_FALSE(outcome.timed_out);
  return files_left();
}

TEST(FrontEnds, CommandLineAndDialogueLeaveTheSameFiles) {
  std::vector<std::string> documents = {std::string(MQO2SRF_SOURCE_DIR) + "/examples/box.mqo"};
  for (const std::string& name : list_dir(test_support::golden_path(""))) {
    if (std::filesystem::path(name).extension() == ".mqo")
      documents.push_back(test_support::golden_path(name));
  }
  ASSERT_GT(documents.size(), 20u);
  int converted = 0;
  for (const std::string& document : documents) {
    SCOPED_TRACE(document);
    std::string model = read_file(document);
    auto dialogue = converted_by(model, {.input = "m\nm\nok\nn\n"});
    auto command_line = converted_by(
        model, {.arguments = {"-q", "m.mqo"}, .input_kind = test_support::Input::kClosed});
    EXPECT_TRUE(dialogue == command_line) << "the front ends left different files";
    EXPECT_EQ(dialogue.at("m.mqo"), model);
    if (dialogue.count("m.srf") == 1)
      ++converted;
  }
  EXPECT_GT(converted, 15);
}

}  // namespace
