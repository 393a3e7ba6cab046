// The command file shipped beside mqo2srf.exe, started as Windows starts it for the models
// dropped on it (cmd /c FILE MODEL...): it converts each model with --freeze-mirror
// --skip-hidden, then waits for a key as Command Prompt's pause does, and ends with the
// program's exit status.
#include <gtest/gtest.h>
#include <windows.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/app/hostile_support.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

using test_support::list_dir;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

constexpr const char* kCommandFile = "mqo2srf-whole.cmd";
constexpr const char* kKey = "x\r\n";

// A path in UTF-8 from the system's UTF-16.
std::string utf8(const std::wstring& wide) {
  int length = static_cast<int>(wide.size());
  int needed = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data(), needed, nullptr, nullptr);
  return out;
}

// The build's copy of the command file, beside mqo2srf.exe and the test program.
std::string command_file() {
  wchar_t buffer[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
  std::wstring path(buffer, n);
  return utf8(path.substr(0, path.find_last_of(L"\\/") + 1)) + kCommandFile;
}

std::string command_prompt() {
  wchar_t buffer[MAX_PATH];
  UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
  return utf8(std::wstring(buffer, n)) + "\\cmd.exe";
}

// A model with a mirrored object and a hidden one: the options change its SURF file.
std::string mirrored_and_hidden_model() {
  std::string model = hostile::kModel;
  const std::string object = "Object \"obj1\" {\n";
  std::size_t at = model.find(object);
  std::string hidden = model.substr(at, model.find("Eof") - at);
  hidden.replace(0, object.size(), "Object \"hidden\" {\n\tvisible 0\n");
  model.insert(at + object.size(), "\tmirror 1\n");
  model.insert(model.find("Eof"), hidden);
  return model;
}

// Every conversion time, which the clock decides, as "(* ms)".
std::string mask_times(const std::string& output) {
  static const std::regex time(R"(\(\d+ ms\))");
  return std::regex_replace(output, time, "(* ms)");
}

// Runs `program` with `arguments` on a key of input in a fresh directory holding `models`.
struct Ran {
  test_support::Outcome outcome;
  std::vector<std::string> files;
  std::vector<std::string> surfs;  // the SURF file of each model, in order
};

Ran run_on(const std::vector<std::string>& models, const std::string& program,
           const std::vector<std::string>& arguments) {
  TempDir dir;
  for (const std::string& model : models)
    write_file(model, mirrored_and_hidden_model());
  Ran ran;
  ran.outcome = test_support::launch({.program = program,
                                      .arguments = arguments,
                                      .dir = dir.path(),
                                      .input = kKey,
                                      .capture_errors = true});
  ran.outcome.output = mask_times(ran.outcome.output);
  ran.files = list_dir(".");
  for (const std::string& model : models)
    ran.surfs.push_back(read_file(model.substr(0, model.rfind('.')) + ".srf"));
  return ran;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct DropCase {
  const char* name;
  std::vector<std::string> models;
  int status;
};

const DropCase kDropCases[] = {
    {"OneModel", {"m.mqo"}, 0},
    {"TwoModelsOneWithBlanks", {"a.mqo", "my model.mqo"}, 0},
};

class CommandFile : public testing::TestWithParam<DropCase> {};

TEST_P(CommandFile, ConvertsTheDroppedModelsWholeAndWaitsForAKey) {
  const DropCase& c = GetParam();
  Ran pause = run_on({}, command_prompt(), {"/c", "pause"});
  ASSERT_FALSE(pause.outcome.output.empty());
  Ran plain = run_on(c.models, "", c.models);
  Ran whole = run_on(c.models, "", joined({"--freeze-mirror", "--skip-hidden"}, c.models));
  Ran dropped = run_on(c.models, command_prompt(), joined({"/c", command_file()}, c.models));
  EXPECT_FALSE(dropped.outcome.timed_out);
  EXPECT_EQ(dropped.outcome.status, c.status);
  EXPECT_TRUE(dropped.outcome.output.starts_with(whole.outcome.output)) << dropped.outcome.output;
  EXPECT_TRUE(dropped.outcome.output.ends_with(pause.outcome.output)) << dropped.outcome.output;
  EXPECT_EQ(dropped.files, whole.files);
  for (std::size_t i = 0; i < c.models.size(); ++i) {
    EXPECT_FALSE(whole.surfs[i].empty());
    EXPECT_NE(whole.surfs[i], plain.surfs[i]);  // the options change the SURF file
    EXPECT_EQ(dropped.surfs[i], whole.surfs[i]) << c.models[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Drops, CommandFile, testing::ValuesIn(kDropCases),
                         test_support::CaseName());

// Started without a model (a double-click), it says what it is for, waits for a key and
// converts nothing; a model that fails gives the program's status after the key.
TEST(CommandFile, WithoutAModelSaysWhatItIsForAndWithAFailureEndsAsTheProgram) {
  Ran pause = run_on({}, command_prompt(), {"/c", "pause"});
  Ran alone = run_on({}, command_prompt(), {"/c", command_file()});
  EXPECT_EQ(alone.outcome.status, 1);
  EXPECT_NE(alone.outcome.output.find("--freeze-mirror --skip-hidden"), std::string::npos)
      << alone.outcome.output;
  EXPECT_TRUE(alone.outcome.output.ends_with(pause.outcome.output)) << alone.outcome.output;
  EXPECT_EQ(alone.files, std::vector<std::string>{});
  Ran missing = run_on({}, command_prompt(), {"/c", command_file(), "none.mqo"});
  EXPECT_EQ(missing.outcome.status, 2);
  EXPECT_TRUE(missing.outcome.output.ends_with(pause.outcome.output)) << missing.outcome.output;
}

}  // namespace
