// Hostile environments, through the real executable: directories that cannot be written,
// names taken by directories, files that cannot be read. Each case expects the program's own
// message for it, no crash or hang, and the user's other files untouched. Cases that need
// file permissions to bite run the program as user nobody (POSIX); on Windows the
// read-only attribute binds every user.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "core/messages.h"
#include "dialog/messages.h"
#include "scan/messages.h"
#include "surf/messages.h"
#include "tests/app/hostile_support.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

using hostile::kConvertAnswers;
using hostile::kModel;
using test_support::file_exists;
using test_support::list_dir;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

constexpr const char* kUserFile = "keep.txt";
// The standard streams, the directory's lock file, the model, the SURF file and the
// directory it is put into, and the work files open at once.
constexpr int kFewestOpenFiles = 12;
constexpr const char* kUserBytes = "the user's own file\n";

bool holds(const std::string& output, const std::string& text) {
  return output.find(text) != std::string::npos;
}

[[maybe_unused]] std::size_t occurrences(const std::string& output, const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
    ++count;
  return count;
}

void make_dir(const std::string& path) {
  ASSERT_TRUE(test_support::make_directory(path)) << path;
}

test_support::Outcome run(const std::string& dir, const std::string& input, bool unprivileged) {
  test_support::Outcome outcome =
      test_support::launch({.dir = dir, .input = input, .unprivileged = unprivileged});
  EXPECT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.signal, 0);
  return outcome;
}

// Expects the failure report of a work file that could not be created.
void expect_error_two(const test_support::Outcome& outcome) {
  EXPECT_TRUE(holds(outcome.output, core::kCannotCreateWorkError)) << outcome.output;
  EXPECT_TRUE(holds(outcome.output, test_support::error_header(2))) << outcome.output;
  EXPECT_TRUE(holds(outcome.output, dialog::kErrorLine2));
  EXPECT_TRUE(holds(outcome.output, dialog::kSurfRemoved));
  EXPECT_TRUE(holds(outcome.output, dialog::kFinishAll));
  EXPECT_EQ(outcome.status, hostile::kStatusNoKey);
}

#ifndef _WIN32
#define SKIP_WITHOUT_UNPRIVILEGED_USER()                                  \
  do {                                                                    \
    std::string why = test_support::unprivileged_unavailable();           \
    if (!why.empty())                                                     \
      GTEST_SKIP() << "skipped: needs an unprivileged user, but " << why; \
  } while (0)

// With as few descriptors as the work files need at the most, a conversion whose faces
// fill scratch segments, and one whose face work files stay, go as with any number of them.
TEST(HostileEnvironment, FewOpenFilesConvertAsMany) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "skipped: the sanitizers' runtime needs descriptors of its own";
#endif
  const std::string model = hostile::generated_model(4, 100, 0);
  std::string counts_disagree = model;
  counts_disagree.replace(counts_disagree.find("\tface 10000 {"), 13, "\tface 10001 {");
  for (const std::string& doc : {model, counts_disagree}) {
    std::vector<test_support::Outcome> outcomes;
    std::vector<std::vector<std::string>> files;
    std::vector<std::string> surfs;
    for (int limit : {0, kFewestOpenFiles}) {
      TempDir dir;
      write_file("m.mqo", doc);
      outcomes.push_back(test_support::launch(
          {.dir = dir.path(), .input = "m\ns\nok\nn\n", .open_file_limit = limit}));
      files.push_back(list_dir("."));
      surfs.push_back(read_file("s.srf"));
    }
    EXPECT_NE(outcomes[1].output.find(surf::kConversionCompleted), std::string::npos);
    EXPECT_EQ(test_support::mask_elapsed(outcomes[1].output),
              test_support::mask_elapsed(outcomes[0].output));
    EXPECT_EQ(outcomes[1].status, outcomes[0].status);
    EXPECT_EQ(files[1], files[0]);
    EXPECT_TRUE(surfs[1] == surfs[0]);
  }
}

TEST(HostileEnvironment, CurrentDirectoryNotWritableGivesErrorTwo) {
  SKIP_WITHOUT_UNPRIVILEGED_USER();
  TempDir dir;
  test_support::open_to_everyone(dir.path());
  make_dir("out");
  ASSERT_EQ(::chmod("out", 0777), 0);
  make_dir("model");
  write_file("model/m.mqo", kModel);
  write_file(std::string("model/") + kUserFile, kUserBytes);
  ASSERT_EQ(::chmod("model", 0555), 0);

  auto outcome = run(dir.path() + "/model", "m\n../out/s\nok\nn\n", true);
  expect_error_two(outcome);
  EXPECT_EQ(list_dir("out"), std::vector<std::string>{});
  EXPECT_EQ(list_dir("model"), (std::vector<std::string>{kUserFile, "m.mqo"}));
  EXPECT_EQ(read_file("model/m.mqo"), kModel);
  EXPECT_EQ(read_file(std::string("model/") + kUserFile), kUserBytes);
}

TEST(HostileEnvironment, CurrentDirectoryNotWritableRefusesTheSurfFile) {
  SKIP_WITHOUT_UNPRIVILEGED_USER();
  TempDir dir;
  test_support::open_to_everyone(dir.path());
  write_file("m.mqo", kModel);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);

  auto outcome = run(dir.path(), "m\ns\nok\nfinish\n", true);
  EXPECT_TRUE(holds(outcome.output, dialog::kSurfCannotCreate)) << outcome.output;
  EXPECT_FALSE(holds(outcome.output, scan::kStage1Start));
  EXPECT_EQ(occurrences(outcome.output, dialog::kMqoPrompt), 2u);
  EXPECT_EQ(outcome.status, hostile::kStatusFinish);
  EXPECT_EQ(list_dir("."), std::vector<std::string>{"m.mqo"});
}

TEST(HostileEnvironment, MqoFileNotReadableCannotBeOpened) {
  SKIP_WITHOUT_UNPRIVILEGED_USER();
  TempDir dir;
  test_support::open_to_everyone(dir.path());
  write_file("m.mqo", kModel);
  ASSERT_EQ(::chmod("m.mqo", 0), 0);

  auto outcome = run(dir.path(), "m\nfinish\n", true);
  EXPECT_TRUE(holds(outcome.output, dialog::kMqoCannotOpen)) << outcome.output;
  EXPECT_FALSE(holds(outcome.output, dialog::kSurfPrompt));
  EXPECT_EQ(occurrences(outcome.output, dialog::kMqoPrompt), 2u);
  EXPECT_EQ(outcome.status, hostile::kStatusFinish);
  EXPECT_EQ(list_dir("."), std::vector<std::string>{"m.mqo"});
  ASSERT_EQ(::chmod("m.mqo", 0644), 0);
  EXPECT_EQ(read_file("m.mqo"), kModel);
}

TEST(HostileEnvironment, SurfFileNotWritableIsLeftAsItWas) {
  SKIP_WITHOUT_UNPRIVILEGED_USER();
  TempDir dir;
  test_support::open_to_everyone(dir.path());
  write_file("m.mqo", kModel);
  write_file("s.srf", kUserBytes);
  ASSERT_EQ(::chmod("s.srf", 0444), 0);

  auto outcome = run(dir.path(), "m\ns\ny\nok\nfinish\n", true);
  EXPECT_TRUE(holds(outcome.output, dialog::kOverwriteQuestion)) << outcome.output;
  EXPECT_TRUE(holds(outcome.output, dialog::kSurfCannotCreate));
  EXPECT_EQ(outcome.status, hostile::kStatusFinish);
  EXPECT_EQ(read_file("s.srf"), kUserBytes);
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{"m.mqo", "s.srf"}));
}
// Memory that runs out during a conversion fails it like any other failure, with its message
// and the clean-up of error number 2, and the dialogue goes on. The limit is the address space
// the program had at the confirmation, in a first run, with a little room to spare: less than
// the buffers of the work files and the SURF file need.
TEST(HostileEnvironment, MemoryRunningOutFailsTheConversionAndLeavesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "skipped: the address sanitizer needs an address space without limit";
#endif
  constexpr long kRoomBeyondTheConfirmationKb = 128;
  constexpr long kBytesPerKb = 1024;
  TempDir dir;
  write_file("m.mqo", hostile::generated_model(1, 20, 0));
  test_support::Outcome confirmation = test_support::launch(
      {.dir = dir.path(), .input = "m\ns\n", .sample_memory_at = dialog::kStartConversion});
  ASSERT_GT(confirmation.peak_address_space_kb, 0);
  long limit = (confirmation.peak_address_space_kb + kRoomBeyondTheConfirmationKb) * kBytesPerKb;

  test_support::Outcome outcome = test_support::launch(
      {.dir = dir.path(), .input = kConvertAnswers, .address_space_limit = limit});
  ASSERT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.signal, 0) << outcome.output;
  EXPECT_TRUE(holds(outcome.output, core::kOutOfMemoryError)) << outcome.output;
  EXPECT_TRUE(holds(outcome.output, test_support::error_header(2)));
  EXPECT_TRUE(holds(outcome.output, dialog::kSurfRemoved));
  EXPECT_TRUE(holds(outcome.output, dialog::kContinueQuestion));
  EXPECT_EQ(outcome.status, hostile::kStatusNoKey);
  EXPECT_EQ(list_dir("."), std::vector<std::string>{"m.mqo"});
}

#else
TEST(HostileEnvironment, ReadOnlySurfFileIsLeftAsItWas) {
  TempDir dir;
  write_file("m.mqo", kModel);
  write_file("s.srf", kUserBytes);
  ASSERT_TRUE(test_support::make_read_only("s.srf"));

  auto outcome = run(dir.path(), "m\ns\ny\nok\nfinish\n", false);
  EXPECT_TRUE(holds(outcome.output, dialog::kOverwriteQuestion)) << outcome.output;
  EXPECT_TRUE(holds(outcome.output, dialog::kSurfCannotCreate));
  EXPECT_FALSE(holds(outcome.output, "Starting conversion stage 1/2"));
  EXPECT_EQ(outcome.status, hostile::kStatusFinish);
  EXPECT_EQ(read_file("s.srf"), kUserBytes);
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{"m.mqo", "s.srf"}));
}
#endif

// Japanese names (Shift_JIS bytes as typed) reach the files under those names, also with
// characters whose second byte is that of '\' ("ソ").
TEST(HostileEnvironment, JapaneseNamesConvertIntoTheirSurfFile) {
  for (const std::string model : {"\x83\x82\x83\x66\x83\x8b", "\x83\x5c\x83\x74\x83\x67"}) {
    TempDir dir;
    const std::string file = test_support::typed_name(model);  // "model", "soft" in katakana
    write_file(file + ".mqo", kModel);

    auto outcome = run(dir.path(), model + "\n" + model + "\nok\nn\n", false);
    EXPECT_TRUE(holds(outcome.output, model + ".mqo")) << outcome.output;
    EXPECT_EQ(outcome.status, hostile::kStatusNoKey);
    EXPECT_EQ(read_file(file + ".srf"), hostile::kModelSurf);
    EXPECT_EQ(list_dir("."), (std::vector<std::string>{file + ".mqo", file + ".srf"}));
  }
}

// Cases that need no other user: the names themselves are in the way.
struct NameCase {
  const char* name;
  const char* answers;
  const char* message;  // the dialogue's message for the case
};

class HostileName : public testing::TestWithParam<NameCase> {};

// The directories "d.mqo" and "s.srf" hold a file of their own; "nodir" does not exist.
TEST_P(HostileName, IsRefusedAndNothingIsTouched) {
  const NameCase& c = GetParam();
  TempDir dir;
  write_file("m.mqo", kModel);
  write_file("a.srf.mqo", kModel);
  make_dir("d.mqo");
  write_file(std::string("d.mqo/") + kUserFile, kUserBytes);
  make_dir("s.srf");
  write_file(std::string("s.srf/") + kUserFile, kUserBytes);
  std::vector<std::string> before = list_dir(".");

  auto outcome = run(dir.path(), c.answers, false);
  EXPECT_TRUE(holds(outcome.output, c.message)) << outcome.output;
  EXPECT_FALSE(holds(outcome.output, scan::kStage1Start));
  EXPECT_EQ(outcome.status, hostile::kStatusFinish);
  EXPECT_EQ(list_dir("."), before);
  EXPECT_EQ(read_file("m.mqo"), kModel);
  EXPECT_EQ(read_file("a.srf.mqo"), kModel);
  EXPECT_EQ(read_file(std::string("d.mqo/") + kUserFile), kUserBytes);
  EXPECT_EQ(read_file(std::string("s.srf/") + kUserFile), kUserBytes);
  EXPECT_FALSE(file_exists("nodir"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileName,
    testing::Values(NameCase{"MqoNameIsADirectory", "d\nfinish\n", dialog::kMqoCannotOpen},
                    NameCase{"SurfNameInAMissingDirectory", "m\nnodir/s\nok\nfinish\n",
                             dialog::kSurfCannotCreate},
                    NameCase{"SurfNameIsADirectory", "m\ns\ny\nok\nfinish\n",
                             dialog::kSurfCannotCreate},
                    NameCase{"SurfNameIsTheMqoFileItself", "a.srf\na.srf.mqo\ny\nok\nfinish\n",
                             dialog::kSurfCannotCreate}),
    test_support::CaseName());

// The second-field search works on the text alone: whatever stands under the name
// "serch.$$$" does not fail a conversion. A stale file or link goes, as when the search
// still replaced and removed it, and the file a link points to stays untouched; a
// directory stays with what it holds.
struct SearchNameCase {
  const char* name;
  const char* what;  // "file", "directory", "link" (to the user's file) or "device"
  bool kept;
};

class SearchWorkFileName : public testing::TestWithParam<SearchNameCase> {};

TEST_P(SearchWorkFileName, DoesNotChangeTheConversion) {
  const SearchNameCase& c = GetParam();
  const std::string search = "serch.$$$";
  TempDir dir;
  write_file("m.mqo", kModel);
  write_file(kUserFile, kUserBytes);
  std::string what = c.what;
  if (what == "file") {
    write_file(search, "old 99 text\n");
  } else if (what == "directory") {
    make_dir(search);
    write_file(search + "/" + kUserFile, kUserBytes);
  } else {
#ifdef _WIN32
    FAIL() << "no symbolic links in the Windows cases";
#else
    const char* target = what == "link" ? kUserFile : "/dev/full";
    ASSERT_EQ(::symlink(target, search.c_str()), 0);
#endif
  }
  auto outcome = run(dir.path(), kConvertAnswers, false);
  EXPECT_TRUE(holds(outcome.output, "Conversion completed!!")) << outcome.output;
  EXPECT_FALSE(holds(outcome.output, "Error!!")) << outcome.output;
  EXPECT_EQ(read_file("s.srf"), hostile::kModelSurf);
  std::vector<std::string> expected = {"m.mqo", "s.srf", kUserFile};
  if (c.kept)
    expected.push_back(search);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(list_dir("."), expected);
  EXPECT_EQ(read_file(kUserFile), kUserBytes);
  if (what == "directory") {
    EXPECT_EQ(list_dir(search), std::vector<std::string>{kUserFile});
  }
}

std::vector<SearchNameCase> search_name_cases() {
  return {
      {"StaleFile", "file", false},
      {"Directory", "directory", true},
#ifndef _WIN32
      {"LinkToAFile", "link", false},
      {"LinkToAFullDevice", "device", false},
#endif
  };
}

INSTANTIATE_TEST_SUITE_P(Takers, SearchWorkFileName, testing::ValuesIn(search_name_cases()),
                         test_support::CaseName());

class WorkFileTakenByDirectory : public testing::TestWithParam<const char*> {};

TEST_P(WorkFileTakenByDirectory, GivesErrorTwoAndKeepsTheDirectory) {
  const std::string work_file = GetParam();
  TempDir dir;
  write_file("m.mqo", kModel);
  make_dir(work_file);
  write_file(work_file + "/" + kUserFile, kUserBytes);

  auto outcome = run(dir.path(), kConvertAnswers, false);
  expect_error_two(outcome);
  std::vector<std::string> expected = {"m.mqo", work_file};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(list_dir("."), expected);
  EXPECT_EQ(list_dir(work_file), std::vector<std::string>{kUserFile});
  EXPECT_EQ(read_file(work_file + "/" + kUserFile), kUserBytes);
  EXPECT_EQ(read_file("m.mqo"), kModel);
}

INSTANTIATE_TEST_SUITE_P(EveryWorkFile, WorkFileTakenByDirectory,
                         testing::Values("tmp.$$$", "ver.$$$", "vern.$$$", "face.$$$", "mat.$$$",
                                         "facd.$$$", "sc.$$$"),
                         [](const testing::TestParamInfo<const char*>& case_info) {
                           std::string name = case_info.param;
                           return name.substr(0, name.find('.'));
                         });

// A link under a work file's name, to a file outside the directory or to /dev/full, or a
// second name (hard link) of a file outside it: the conversion removes the name and creates
// its work file anew, so the file the name led to keeps its bytes and the SURF file is right.
enum class Link { kSymbolicToFile, kSymbolicToFullDisk, kHard };

struct WorkFileLinkCase {
  std::string name;  // the work file's and the link's
  const char* work_file;
  Link link;
};

WorkFileLinkCase link_case(const char* work_file, Link link) {
  const char* kinds[] = {"ToAFile", "ToAFullDisk", "HardLink"};
  std::string name = work_file;
  return {name.substr(0, name.find('.')) + kinds[static_cast<int>(link)], work_file, link};
}

#ifndef _WIN32
constexpr const char* kFullDevice = "/dev/full";
#endif

void make_link(const WorkFileLinkCase& c) {
  std::string name = std::string("work/") + c.work_file;
  switch (c.link) {
#ifndef _WIN32
    case Link::kSymbolicToFile:
      ASSERT_EQ(::symlink("../victim.txt", name.c_str()), 0);
      break;
    case Link::kSymbolicToFullDisk:
      ASSERT_EQ(::symlink(kFullDevice, name.c_str()), 0);
      break;
#else
    case Link::kSymbolicToFile:
    case Link::kSymbolicToFullDisk:
      FAIL() << "no symbolic links in the Windows cases";
#endif
    case Link::kHard:
      ASSERT_TRUE(test_support::make_hard_link("victim.txt", name));
      break;
  }
}

class WorkFileTakenByLink : public testing::TestWithParam<WorkFileLinkCase> {};

TEST_P(WorkFileTakenByLink, IsNotWrittenThrough) {
  const WorkFileLinkCase& c = GetParam();
  TempDir dir;
  write_file("victim.txt", kUserBytes);
  make_dir("work");
  write_file("work/m.mqo", kModel);
  make_link(c);

  auto outcome = run(dir.path() + "/work", kConvertAnswers, false);
  EXPECT_TRUE(holds(outcome.output, "\n\nConversion completed!!")) << outcome.output;
  EXPECT_EQ(outcome.status, hostile::kStatusNoKey);
  EXPECT_EQ(read_file("victim.txt"), kUserBytes);
  EXPECT_EQ(read_file("work/s.srf"), hostile::kModelSurf);
  EXPECT_EQ(list_dir("work"), (std::vector<std::string>{"m.mqo", "s.srf"}));
#ifndef _WIN32
  struct stat device;
  EXPECT_TRUE(::stat(kFullDevice, &device) == 0 && S_ISCHR(device.st_mode));
#endif
}

// Windows has hard links under every user; its symbolic links need a privilege.
std::vector<WorkFileLinkCase> link_cases() {
  return {
#ifndef _WIN32
      link_case("tmp.$$$", Link::kSymbolicToFile),
      link_case("ver.$$$", Link::kSymbolicToFile),
      link_case("vern.$$$", Link::kSymbolicToFile),
      link_case("face.$$$", Link::kSymbolicToFile),
      link_case("mat.$$$", Link::kSymbolicToFile),
      link_case("facd.$$$", Link::kSymbolicToFile),
      link_case("sc.$$$", Link::kSymbolicToFile),
      link_case("serch.$$$", Link::kSymbolicToFile),
      link_case("ver.$$$", Link::kSymbolicToFullDisk),
      link_case("sc.$$$", Link::kSymbolicToFullDisk),
#endif
      link_case("face.$$$", Link::kHard),
      link_case("serch.$$$", Link::kHard),
  };
}

INSTANTIATE_TEST_SUITE_P(EveryWorkFile, WorkFileTakenByLink, testing::ValuesIn(link_cases()),
                         test_support::CaseName());

}  // namespace
