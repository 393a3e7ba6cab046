// End to end: the features of real MQO files that needed care, one small hand-written
// document each in tests/golden, converted by the real executable. For each NAME there:
//   NAME.mqo      the document
//   NAME.console  what the converter prints, the elapsed time masked
//   NAME.srf      the SURF file, byte for byte, when the document converts
//   NAME.error    the error number, when the converter refuses the document
// MQO2SRF_REGENERATE=1 rewrites the expected files from the current build, for review with
// git diff; the checks then run against what was written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::list_dir;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

constexpr const char* kAnswers = "m\ns\nok\nn\n";
constexpr const char* kMqoName = "m.mqo";
constexpr const char* kSurfName = "s.srf";

// The case names: every NAME.mqo in the folder, sorted.
std::vector<std::string> golden_names() {
  std::vector<std::string> names;
  for (const std::string& file : list_dir(test_support::golden_path(""))) {
    std::filesystem::path path(file);
    if (path.extension() == ".mqo")
      names.push_back(path.stem().string());
  }
  return names;
}

std::string golden(const std::string& name, const char* extension) {
  return test_support::golden_path(name + extension);
}

bool regenerating() {
  const char* value = std::getenv("MQO2SRF_REGENERATE");
  return value != nullptr && std::string(value) == "1";
}

// The error number the console reports, "" when it reports none.
std::string reported_error(const std::string& console) {
  static const std::regex error_line(R"(Error number (\d+))");
  std::smatch match;
  return std::regex_search(console, match, error_line) ? match[1].str() : "";
}

// Writes what the current build gave as the expected files of `name`.
void regenerate(const std::string& name, const std::string& console) {
  write_file(golden(name, ".console"), console);
  std::string error = reported_error(console);
  if (error.empty()) {
    write_file(golden(name, ".srf"), read_file(kSurfName));
    std::remove(golden(name, ".error").c_str());
  } else {
    write_file(golden(name, ".error"), error + "\n");
    std::remove(golden(name, ".srf").c_str());
  }
}

class CorpusFeature : public testing::TestWithParam<std::string> {};

TEST_P(CorpusFeature, ConvertsOrRefusesCleanly) {
  const std::string& name = GetParam();
  std::string mqo = read_file(golden(name, ".mqo"));
  ASSERT_FALSE(mqo.empty()) << golden(name, ".mqo");
  TempDir dir;
  write_file(kMqoName, mqo);
  auto run = test_support::launch({.dir = dir.path(), .input = kAnswers});
  ASSERT_FALSE(run.timed_out);
  std::string console = test_support::mask_elapsed(run.output);
  if (regenerating())
    regenerate(name, console);
  std::string error_number = read_file(golden(name, ".error"));
  if (error_number.empty()) {
    EXPECT_EQ(run.output.find("Error number"), std::string::npos) << run.output;
    EXPECT_EQ(read_file(kSurfName), read_file(golden(name, ".srf")));
    EXPECT_EQ(list_dir("."), (std::vector<std::string>{kMqoName, kSurfName}));
  } else {
    EXPECT_NE(run.output.find(test_support::error_header(std::stoi(error_number))),
              std::string::npos)
        << run.output;
    EXPECT_EQ(list_dir("."), std::vector<std::string>{kMqoName});
  }
  EXPECT_EQ(read_file(kMqoName), mqo);
  EXPECT_NE(run.output.find("Finish all processes!!"), std::string::npos);
  EXPECT_EQ(console, read_file(golden(name, ".console")));
}

INSTANTIATE_TEST_SUITE_P(RealWorld, CorpusFeature, testing::ValuesIn(golden_names()),
                         [](const testing::TestParamInfo<std::string>& case_info) {
                           return case_info.param;
                         });

}  // namespace
