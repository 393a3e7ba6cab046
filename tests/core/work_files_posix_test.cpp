// The work files against another user who can write the directory, through the real
// executable: each work file is private from the moment it exists, and the conversion reads
// and writes it only through the descriptor that created it. The executable runs traced and
// is held right after the open that creates a work file (tests/support/converter_process_posix.h),
// while the test swaps the file for a link to a file outside or reads its mode; let go, the
// conversion must go on as if nothing had happened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/app/hostile_support.h"
#include "tests/support/cases.h"
#include "tests/support/converter_process_posix.h"
#include "tests/support/test_support.h"

namespace {

using test_support::list_dir;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

constexpr const char* kModelName = "m.mqo";
constexpr const char* kSurfName = "s.srf";
constexpr std::array<const char*, 7> kWorkFileNames = {
    "tmp.$$$", "ver.$$$", "vern.$$$", "face.$$$", "mat.$$$", "facd.$$$", "sc.$$$"};
constexpr mode_t kPermissionBits = 0777;

// What a user sees of one conversion.
struct Seen {
  int status = -1;
  std::string console;
  std::string surf;
  std::vector<std::string> files;
};

Seen convert_in(const std::string& dir) {
  test_support::Outcome run = test_support::launch({.dir = dir, .input = hostile::kConvertAnswers});
  EXPECT_FALSE(run.timed_out);
  return {run.status, test_support::mask_elapsed(run.output), read_file(dir + "/" + kSurfName),
          list_dir(dir)};
}

// The conversion in `dir`, held right after the open that creates `work_file` while `act`
// runs, then let go to its end. `held` says whether it came to that moment.
Seen convert_held_at_creation(const std::string& dir, const std::string& work_file,
                              const std::function<void()>& act, bool& held) {
  converter_process::Converter c =
      converter_process::start({.dir = dir, .answers = hostile::kConvertAnswers, .traced = true});
  held = converter_process::hold_at(c, converter_process::created(work_file));
  if (held)
    act();
  converter_process::Finished f = converter_process::finish(c);
  int status = WIFEXITED(f.status) ? WEXITSTATUS(f.status) : -1;
  return {status, test_support::mask_elapsed(f.output), read_file(dir + "/" + kSurfName),
          list_dir(dir)};
}

// A model of some megabytes, so that every work file lives for milliseconds at least.
const std::string kLargeModel = hostile::generated_model(4, 80, 0);
// The same with a closer inside an index list that never closes, which hands the lines after
// it a field count that cannot be routed: every face pass is a face-file pass, reads "face.$$$" and
// "vern.$$$" from their start, reads "facd.$$$" back and writes "face.$$$" anew.
const std::string kFaceFilePassesModel =
    kLargeModel.substr(0, kLargeModel.rfind("Eof\n")) +
    "Object \"odd\" {\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n"
    "\tface 0 {\n\t\t3 V(0 }1 2\n\t\t3 V(0 1 2) M(0)\n\t}\n}\nEof\n";

// The file outside whose bytes must never reach the SURF file: a model of its own whose
// vertices, shifted far away, would show in any vertex line made of it.
const std::string kOutsideBytes = hostile::generated_model(1, 2, 4242);
constexpr const char* kOutsideMark = "4242.";

enum class LinkKind { kSymbolic, kHard };

enum class FaceWay { kRouted, kFaceFilePasses };

struct SwapCase {
  std::string name;
  const char* work_file;
  LinkKind kind;
  FaceWay way;
};

// Puts a link to `outside` under `dir`/`name` in one step, if the name is still there; the
// file that stood under it loses its name. True when the swap was made.
bool swap_for_link(const std::string& dir, const std::string& name, const std::string& outside,
                   LinkKind kind) {
  std::string path = dir + "/" + name;
  std::string link = path + ".link";
  int made = kind == LinkKind::kSymbolic ? ::symlink(outside.c_str(), link.c_str())
                                         : ::link(outside.c_str(), link.c_str());
  if (made != 0)
    return false;
  bool swapped = ::renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0;
  ::unlink(link.c_str());  // the link, or after the swap the work file under the link's name
  return swapped;
}

class WorkFileSwap : public testing::TestWithParam<SwapCase> {};

// The swapped name is a link the moment the conversion could first reopen it; the
// conversion must read and write only what it created, and remove only the name.
TEST_P(WorkFileSwap, ForALinkToAnOutsideFileChangesNothing) {
  const SwapCase& c = GetParam();
  TempDir dir;
  for (const char* sub : {"clean", "swapped", "outside"})
    ASSERT_TRUE(test_support::make_directory(sub));
  const std::string outside = dir.path() + "/outside/model.mqo";
  write_file(outside, kOutsideBytes);
  const std::string& model = c.way == FaceWay::kRouted ? kLargeModel : kFaceFilePassesModel;
  write_file("clean/m.mqo", model);
  Seen clean = convert_in(dir.path() + "/clean");
  ASSERT_EQ(clean.files, (std::vector<std::string>{kModelName, kSurfName}));

  const std::string swapped_dir = dir.path() + "/swapped";
  write_file(swapped_dir + "/" + kModelName, model);
  bool held = false, swap_made = false;
  Seen swapped = convert_held_at_creation(
      swapped_dir, c.work_file,
      [&] { swap_made = swap_for_link(swapped_dir, c.work_file, outside, c.kind); }, held);
  ASSERT_TRUE(held) << c.work_file << " was never created";
  ASSERT_TRUE(swap_made) << c.work_file << " could not be swapped";
  EXPECT_EQ(swapped.status, clean.status);
  EXPECT_EQ(swapped.console, clean.console);
  EXPECT_TRUE(swapped.surf == clean.surf) << "the SURF file differs from the clean run's";
  EXPECT_EQ(swapped.surf.find(kOutsideMark), std::string::npos);
  EXPECT_EQ(swapped.files, clean.files);
  EXPECT_EQ(read_file(outside), kOutsideBytes);
  EXPECT_EQ(list_dir(dir.path() + "/outside"), std::vector<std::string>{"model.mqo"});
}

// Every work file, swapped for either kind of link, in a conversion of either way of face
// passes.
std::vector<SwapCase> swap_cases() {
  std::vector<SwapCase> cases;
  for (const char* file : kWorkFileNames) {
    std::string stem(file, std::string_view(file).find('.'));
    stem[0] = static_cast<char>(stem[0] - 'a' + 'A');
    for (FaceWay way : {FaceWay::kRouted, FaceWay::kFaceFilePasses}) {
      std::string in_way = way == FaceWay::kRouted ? "Routed" : "FaceFilePasses";
      cases.push_back({stem + "ForASymbolicLink" + in_way, file, LinkKind::kSymbolic, way});
      cases.push_back({stem + "ForAHardLink" + in_way, file, LinkKind::kHard, way});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryWorkFile, WorkFileSwap, testing::ValuesIn(swap_cases()),
                         test_support::CaseName());

// Sets the file creation mask for the conversions a test starts, and restores it.
class FileCreationMask {
 public:
  explicit FileCreationMask(mode_t mask) : before_(::umask(mask)) {}
  ~FileCreationMask() { ::umask(before_); }
  FileCreationMask(const FileCreationMask&) = delete;
  FileCreationMask& operator=(const FileCreationMask&) = delete;

 private:
  mode_t before_;
};

// With no file creation mask at all, every work file is still made for its owner alone,
// while the SURF file, the user's own output, has every permission the mask allows.
TEST(WorkFileMode, EveryWorkFileIsPrivateFromItsCreation) {
  TempDir dir;
  FileCreationMask no_mask(0);
  for (const char* name : kWorkFileNames) {
    SCOPED_TRACE(name);
    std::remove(kSurfName);
    write_file(kModelName, kLargeModel);
    mode_t mode = 0;
    bool held = false, looked = false;
    Seen seen = convert_held_at_creation(
        dir.path(), name,
        [&] {
          struct stat st;
          looked = ::lstat((dir.path() + "/" + name).c_str(), &st) == 0;
          mode = st.st_mode & kPermissionBits;
        },
        held);
    ASSERT_TRUE(held) << name << " was never created";
    ASSERT_TRUE(looked) << name << " had no name when it was created";
    EXPECT_EQ(mode, 0600u);
    ASSERT_EQ(seen.files, (std::vector<std::string>{kModelName, kSurfName}));
  }
  // The SURF file gets its name only once it is whole, at the very end of the conversion:
  // its mode is read from the file left.
  struct stat surf;
  ASSERT_EQ(::stat((dir.path() + "/" + kSurfName).c_str(), &surf), 0);
  EXPECT_EQ(surf.st_mode & kPermissionBits, 0666u);
}

// A file creation mask that takes every read permission away leaves the work files
// write-only under their names; the conversion reads them back all the same, through its
// descriptors. Root reads any file, so a root test runs the program as "nobody".
TEST(WorkFileMode, WriteOnlyMaskStillReadsTheWorkFilesBack) {
  std::string why = test_support::unprivileged_unavailable();
  if (!why.empty())
    GTEST_SKIP() << "skipped: needs an unprivileged user, but " << why;
  TempDir dir;
  test_support::open_to_everyone(dir.path());
  write_file(kModelName, hostile::kModel);
  test_support::Outcome run;
  {
    FileCreationMask no_reading(S_IRUSR | S_IRGRP | S_IROTH);
    run = test_support::launch(
        {.dir = dir.path(), .input = hostile::kConvertAnswers, .unprivileged = true});
  }
  ASSERT_FALSE(run.timed_out);
  EXPECT_NE(run.output.find("\n\nConversion completed!!"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Error number"), std::string::npos);
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{kModelName, kSurfName}));
  EXPECT_EQ(read_file(kSurfName), hostile::kModelSurf);
}

}  // namespace
