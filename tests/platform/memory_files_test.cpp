// The converter's files kept in memory (platform/memory_files.h), which the fuzz targets and
// the in-process tests convert in: they must do what the POSIX backend does on a real
// directory, or those runs would prove nothing. Each golden document converts in memory to
// its golden SURF file or error number, and the file layer, the output file and the lock
// keep their promises there.
#include "platform/memory_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/conversion_guard.h"
#include "platform/output_file.h"
#include "platform/scratch_file.h"
#include "platform/text_file.h"
#include "tests/support/conversion_runs.h"
#include "tests/support/test_support.h"

namespace {

namespace memory = platform::memory_files;
using platform::OutputFile;
using platform::OwnedTextFile;
using platform::Placement;
using platform::Replacing;
using platform::TargetCheck;
using test_support::golden_path;
using test_support::read_file;
using test_support::TempDir;

std::string read_all(platform::TextFile* file) {
  std::string text;
  for (std::string_view block; !(block = platform::read_text_block(file)).empty();)
    text += block;
  return text;
}

TEST(MemoryFiles, EveryGoldenDocumentConvertsToItsGoldenSurfFileOrErrorNumber) {
  int documents = 0;
  for (const auto& entry : std::filesystem::directory_iterator(golden_path(""))) {
    if (entry.path().extension() != ".mqo")
      continue;
    std::string stem = golden_path(entry.path().stem().string());
    SCOPED_TRACE(entry.path().filename().string());
    TempDir dir;
    memory::put_file("m.mqo", read_file(entry.path().string()));
    convert::Result result = conversion_runs::convert_here(
        "m.mqo", "s.srf", {.console = core::ConsoleSink::Mode::kSilent});
    if (std::filesystem::exists(stem + ".error")) {
      EXPECT_EQ(std::to_string(result.error_number()) + "\n", read_file(stem + ".error"));
      EXPECT_FALSE(memory::file_bytes("s.srf"));
    } else {
      EXPECT_EQ(result.error_number(), core::kErrorNone);
      EXPECT_EQ(memory::file_bytes("s.srf").value_or("(none)"), read_file(stem + ".srf"));
    }
    EXPECT_EQ(memory::file_bytes("m.mqo"), read_file(entry.path().string()));
    ++documents;
  }
  EXPECT_GT(documents, 20);
}

TEST(MemoryFiles, PrivateFileIsMadeAnewAndReadBackThroughItsHandleWhateverTheNameHoldsLater) {
  TempDir dir;
  memory::put_file("w.$$$", "what stood there");
  OwnedTextFile file(platform::create_private_text_file("w.$$$"));
  ASSERT_TRUE(file);
  EXPECT_EQ(memory::file_bytes("w.$$$"), "");
  platform::write_text(file.get(), "a\nb\n");
  ASSERT_TRUE(platform::flush_text_file(file.get()));
  EXPECT_EQ(memory::file_bytes("w.$$$"), "a\r\nb\r\n");
  // Removed and put anew under its name: the handle still reads what it wrote.
  platform::remove_file("w.$$$");
  EXPECT_FALSE(platform::name_exists("w.$$$"));
  memory::put_file("w.$$$", "another file");
  EXPECT_FALSE(platform::names_open_file(file.get(), "w.$$$"));
  ASSERT_TRUE(platform::start_reading_text_file(file.get()));
  EXPECT_EQ(read_all(file.get()), "a\nb\n");
  EXPECT_EQ(memory::file_bytes("w.$$$"), "another file");
}

TEST(MemoryFiles, NamesThatHoldNothingOrADirectoryAreRefusedWithTheSystemsReasons) {
  TempDir dir;
  memory::put_directory("d");
  int error = platform::kNoFileError;
  EXPECT_EQ(platform::create_private_text_file("d", &error), nullptr);
  EXPECT_EQ(error, EISDIR);
  EXPECT_FALSE(platform::open_owned_text_file("d", platform::TextMode::kWrite, &error));
  EXPECT_EQ(error, EISDIR);
  EXPECT_FALSE(platform::open_owned_text_file("none", platform::TextMode::kRead, &error));
  EXPECT_EQ(platform::file_error_text(error), "No such file or directory");
  platform::remove_file("d");  // never a directory
  EXPECT_TRUE(platform::names_directory("d"));
  EXPECT_EQ(memory::names(), std::vector<std::string>{"d"});
}

TEST(MemoryFiles, ScratchFileHasNoName) {
  TempDir dir;
  platform::ScratchFile scratch;
  ASSERT_TRUE(scratch.open());
  scratch.write("one\ntwo");
  ASSERT_TRUE(scratch.written());
  ASSERT_TRUE(scratch.write_at(0, "ONE"));
  ASSERT_TRUE(scratch.start_reading());
  std::string line;
  ASSERT_TRUE(scratch.read_line(line));
  EXPECT_EQ(line, "ONE");
  ASSERT_TRUE(scratch.read_line(line));
  EXPECT_EQ(line, "two");
  EXPECT_FALSE(scratch.read_line(line));
  EXPECT_TRUE(memory::names().empty());
}

TEST(MemoryFiles, OutputFileAppearsUnderItsNameOnlyWholeAndAsTheTargetAllows) {
  TempDir dir;
  OutputFile surf;
  ASSERT_EQ(surf.create({.name = "s.srf"}), TargetCheck::kReady);
  platform::write_text(surf.get(), "SURF\n");
  ASSERT_TRUE(platform::flush_text_file(surf.get()));
  EXPECT_TRUE(memory::names().empty());
  ASSERT_EQ(surf.place(), Placement::kPlaced);
  EXPECT_EQ(memory::file_bytes("s.srf"), "SURF\r\n");

  // A name that had to stay free, or had to hold the file agreed to be replaced.
  OutputFile taken;
  EXPECT_EQ(taken.create({.name = "s.srf"}), TargetCheck::kTaken);
  std::optional<platform::FileIdentity> agreed = platform::identify_name("s.srf");
  ASSERT_TRUE(agreed);
  OutputFile known;
  ASSERT_EQ(known.create({.name = "s.srf", .replacing = Replacing::kKnownFile, .known = *agreed}),
            TargetCheck::kReady);
  memory::put_file("s.srf", "put there meanwhile");
  EXPECT_EQ(known.place(), Placement::kChanged);
  EXPECT_EQ(memory::file_bytes("s.srf"), "put there meanwhile");

  // Anything but a directory is replaced, and removed after a failure.
  OutputFile anything;
  ASSERT_EQ(anything.create({.name = "s.srf", .replacing = Replacing::kAnything}),
            TargetCheck::kReady);
  anything.remove_target();
  EXPECT_FALSE(platform::name_exists("s.srf"));
  memory::put_directory("s.srf");
  OutputFile over_directory;
  EXPECT_EQ(over_directory.create({.name = "s.srf", .replacing = Replacing::kAnything}),
            TargetCheck::kRefused);
  EXPECT_EQ(over_directory.error(), EISDIR);
}

TEST(MemoryFiles, DirectoryLockIsALockFileWhileItIsHeld) {
  TempDir dir;
  platform::DirectoryLock lock, second;
  ASSERT_EQ(platform::try_lock_current_directory(lock), platform::LockAttempt::kTaken);
  EXPECT_EQ(memory::names(), std::vector<std::string>{platform::kDirectoryLockName});
  EXPECT_EQ(platform::try_lock_current_directory(second), platform::LockAttempt::kBusy);
  platform::unlock_directory(lock);
  EXPECT_TRUE(memory::names().empty());
  memory::put_directory(platform::kDirectoryLockName);
  EXPECT_EQ(platform::try_lock_current_directory(second), platform::LockAttempt::kUnavailable);
}

// A directory named by its path has a lock of its own, its lock file that path's name.
TEST(MemoryFiles, DirectoryLockOfAGivenDirectoryIsItsOwn) {
  TempDir dir;
  const std::string in_models = std::string("models/") + platform::kDirectoryLockName;
  platform::DirectoryLock models, again, here;
  ASSERT_EQ(platform::try_lock_directory(models, "models"), platform::LockAttempt::kTaken);
  EXPECT_EQ(platform::try_lock_directory(again, "models/"), platform::LockAttempt::kBusy);
  EXPECT_EQ(platform::try_lock_current_directory(here), platform::LockAttempt::kTaken);
  EXPECT_EQ(memory::names(), (std::vector<std::string>{platform::kDirectoryLockName, in_models}));
  platform::unlock_directory(models);
  EXPECT_EQ(platform::wait_for_directory_lock(again, std::chrono::milliseconds(0)),
            platform::LockAttempt::kTaken);
  platform::unlock_directory(here);
  EXPECT_EQ(memory::names(), std::vector<std::string>{in_models});
  platform::unlock_directory(again);
  EXPECT_TRUE(memory::names().empty());
}

}  // namespace
