// The SURF file's name through the real executable, against a directory that others change
// while the program converts: a link planted under a name that was new at the question, the
// file the user agreed to overwrite replaced by another, a link the user chose (followed to
// its target, which is replaced whole) and turned elsewhere, an interrupt. The SURF file
// appears only whole, and only while the name leads to what the user saw; a file the user did
// not choose never receives a byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "convert/messages.h"
#include "dialog/messages.h"
#include "tests/app/hostile_support.h"
#include "tests/support/cases.h"
#include "tests/support/conversion_runs.h"
#include "tests/support/converter_process_posix.h"
#include "tests/support/test_support.h"

namespace {

using converter_process::Converter;
using converter_process::finish;
using converter_process::Finished;
using converter_process::start_converter;
using test_support::file_exists;
using test_support::list_dir;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

constexpr const char* kVictim = "victim.txt";  // beside the directory the program converts in
constexpr const char* kVictimBytes = "a file of the user's, outside the directory\n";
constexpr const char* kVictimFromTheDirectory = "../victim.txt";
constexpr const char* kOther = "other.txt";  // beside the victim
constexpr const char* kOtherFromTheDirectory = "../other.txt";
constexpr const char* kUserBytes = "the SURF file the user saw\r\n";
constexpr const char* kOtherBytes = "what another program put there\r\n";
constexpr const char* kCompleted = "\n\nConversion completed!!";

// What stands under s.srf when the user answers the questions.
enum class AtTheQuestion { kNothing, kUserFile, kLinkToVictim };
// What happens to the directory while the program converts.
enum class Meanwhile { kNothing, kLinkPlanted, kFileReplaced, kLinkTurned, kInterrupt };
// What s.srf is afterwards, and the file outside the directory that a link may lead to.
enum class After {
  kSurfFile,
  kUserFile,
  kOtherFile,
  kLinkToVictim,       // the victim keeps its bytes
  kLinkToTheSurfFile,  // the victim, chosen by the user, is now the SURF file
  kLinkToAnotherFile,  // as turned meanwhile; both files keep their bytes
  kGone,               // the victim keeps its bytes
};

struct TargetCase {
  const char* name;
  AtTheQuestion at_question;
  bool model_converts;  // otherwise a colour value too long fails stage 2 (error number 4)
  Meanwhile meanwhile;
  const char* message;  // what the program must print about it, if anything
  After after;
};

// A message of the dialogue about a name, with the name in it.
std::string about(const char* format, const std::string& name) {
  std::string text = format;
  std::size_t at = text.find("%s");
  return at == std::string::npos ? text : text.replace(at, 2, name);
}

const TargetCase kCases[] = {
    {"LinkPlantedAfterTheSummary", AtTheQuestion::kNothing, true, Meanwhile::kLinkPlanted,
     dialog::kSurfNameTaken, After::kLinkToVictim},
    {"AgreedFileReplacedAfterTheQuestion", AtTheQuestion::kUserFile, true, Meanwhile::kFileReplaced,
     dialog::kSurfNameChanged, After::kOtherFile},
    // A link the user agreed to overwrite leads the SURF file to its target, which is
    // replaced whole; the link stays.
    {"LinkChosenByTheUserLeadsToItsTarget", AtTheQuestion::kLinkToVictim, true, Meanwhile::kNothing,
     kCompleted, After::kLinkToTheSurfFile},
    {"LinkChosenByTheUserTurnedElsewhere", AtTheQuestion::kLinkToVictim, true,
     Meanwhile::kLinkTurned, dialog::kSurfNameChanged, After::kLinkToAnotherFile},
    // After a failure the name goes, as the report says; its target is not the unfinished
    // SURF file and keeps its own bytes.
    {"LinkChosenByTheUserIsRemovedAfterAFailure", AtTheQuestion::kLinkToVictim, false,
     Meanwhile::kNothing, dialog::kSurfRemoved, After::kGone},
    // An interrupt removes the unfinished SURF file; what the user had under the name stays.
    {"LinkChosenByTheUserStaysAfterAnInterrupt", AtTheQuestion::kLinkToVictim, true,
     Meanwhile::kInterrupt, convert::kConversionInterrupted, After::kLinkToVictim},
    {"AgreedFileStaysAfterAnInterrupt", AtTheQuestion::kUserFile, true, Meanwhile::kInterrupt,
     convert::kConversionInterrupted, After::kUserFile},
};

// The second material's colour value has too many characters: stage 2 fails after it has
// written the faces of the first.
std::string failing_model() {
  std::string model = hostile::generated_model(4, 100, 0);
  std::string glass = "col(0.000 0.500 1.000 0.500)";
  model.replace(model.find(glass), glass.size(), "col(0.000 0.50000 1.000 0.500)");
  return model;
}

void prepare(AtTheQuestion at_question) {
  if (at_question == AtTheQuestion::kUserFile) {
    write_file("work/s.srf", kUserBytes);
  } else if (at_question == AtTheQuestion::kLinkToVictim) {
    ASSERT_EQ(::symlink(kVictimFromTheDirectory, "work/s.srf"), 0);
  }
}

// Holds the program still once it has begun to convert (its first work file made, so its
// SURF file is being written beside the name) and changes the directory under it.
void change_while_converting(Converter& c, Meanwhile meanwhile) {
  ASSERT_TRUE(converter_process::hold_at(c, converter_process::created("tmp.$$$")))
      << "the conversion never began";
  if (meanwhile == Meanwhile::kInterrupt) {
    converter_process::let_go(c, SIGINT);
    return;
  }
  if (meanwhile == Meanwhile::kLinkPlanted) {
    EXPECT_EQ(::symlink(kVictimFromTheDirectory, "work/s.srf"), 0);
  } else if (meanwhile == Meanwhile::kLinkTurned) {
    EXPECT_EQ(::symlink(kOtherFromTheDirectory, "work/turned"), 0);
    EXPECT_EQ(::rename("work/turned", "work/s.srf"), 0);
  } else {
    write_file("work/other.tmp", kOtherBytes);
    EXPECT_EQ(::rename("work/other.tmp", "work/s.srf"), 0);
  }
  converter_process::let_go(c);
}

std::string link_target(const char* path) {
  char target[256];
  ssize_t n = ::readlink(path, target, sizeof target);
  return n < 0 ? "" : std::string(target, static_cast<std::size_t>(n));
}

void expect_surf_name(After after, const std::string& surf) {
  struct stat st;
  bool present = ::lstat("work/s.srf", &st) == 0;
  switch (after) {
    case After::kSurfFile:
      EXPECT_TRUE(present && S_ISREG(st.st_mode));
      EXPECT_TRUE(read_file("work/s.srf") == surf) << "s.srf is not the model's SURF file";
      break;
    case After::kUserFile:
      EXPECT_EQ(read_file("work/s.srf"), kUserBytes);
      break;
    case After::kOtherFile:
      EXPECT_EQ(read_file("work/s.srf"), kOtherBytes);
      break;
    case After::kLinkToVictim:
    case After::kLinkToTheSurfFile:
      EXPECT_TRUE(present && S_ISLNK(st.st_mode));
      EXPECT_EQ(link_target("work/s.srf"), kVictimFromTheDirectory);
      break;
    case After::kLinkToAnotherFile:
      EXPECT_TRUE(present && S_ISLNK(st.st_mode));
      EXPECT_EQ(link_target("work/s.srf"), kOtherFromTheDirectory);
      break;
    case After::kGone:
      EXPECT_FALSE(present);
      break;
  }
  if (after == After::kLinkToTheSurfFile) {
    EXPECT_TRUE(read_file(kVictim) == surf) << "the link's target is not the SURF file";
  } else {
    EXPECT_EQ(read_file(kVictim), kVictimBytes);
  }
  EXPECT_EQ(read_file(kOther), kOtherBytes);
}

class SurfTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(SurfTarget, OnlyWhatTheUserSawIsReplacedAndNothingOutside) {
  const TargetCase& c = GetParam();
  const std::string model =
      c.model_converts ? hostile::generated_model(4, 100, 0) : failing_model();
  std::string surf;
  {
    TempDir undisturbed;
    write_file("m.mqo", model);
    test_support::launch({.dir = undisturbed.path(), .input = "m\ns\nok\nn\n"});
    surf = read_file("s.srf");
  }
  TempDir dir;
  write_file(kVictim, kVictimBytes);
  write_file(kOther, kOtherBytes);
  ASSERT_TRUE(test_support::make_directory("work"));
  write_file("work/m.mqo", model);
  prepare(c.at_question);
  std::string answers = c.at_question == AtTheQuestion::kNothing ? "m\ns\nok\n" : "m\ns\ny\nok\n";
  Converter converter =
      start_converter(dir.path() + "/work", answers, c.meanwhile != Meanwhile::kNothing);
  ASSERT_GT(converter.pid, 0);
  if (c.meanwhile != Meanwhile::kNothing)
    change_while_converting(converter, c.meanwhile);
  Finished f = finish(converter);
  if (c.meanwhile == Meanwhile::kInterrupt) {
    EXPECT_TRUE(WIFSIGNALED(f.status) && WTERMSIG(f.status) == SIGINT) << f.output;
    EXPECT_TRUE(f.output.ends_with(c.message)) << f.output;
  } else {
    EXPECT_TRUE(WIFEXITED(f.status)) << f.output;
    EXPECT_NE(f.output.find(about(c.message, "s.srf")), std::string::npos) << f.output;
  }
  expect_surf_name(c.after, surf);
  // Nothing of the conversion beside the files either, a temporary file above all.
  EXPECT_EQ(list_dir("."), (std::vector<std::string>{kOther, kVictim, "work"}));
  std::vector<std::string> left = list_dir("work");
  std::erase(left, "facd.$$$");  // what the faces of the failure's earlier material left
  std::vector<std::string> expected = {"m.mqo"};
  if (c.after != After::kGone)
    expected.push_back("s.srf");
  EXPECT_EQ(left, expected);
}

INSTANTIATE_TEST_SUITE_P(Names, SurfTarget, testing::ValuesIn(kCases), test_support::CaseName());

// A file the user agreed to overwrite passes its permission bits on to the SURF file that
// replaces it, as a file written anew keeps them.
TEST(SurfTargetAttributes, ReplacedFileKeepsItsPermissionBits) {
  constexpr mode_t kUnusualMode = 0604;
  TempDir dir;
  write_file("m.mqo", hostile::kModel);
  write_file("s.srf", kUserBytes);
  ASSERT_EQ(::chmod("s.srf", kUnusualMode), 0);
  test_support::Outcome run =
      test_support::launch({.dir = dir.path(), .input = "m\ns\ny\nok\nn\n"});
  EXPECT_NE(run.output.find(kCompleted), std::string::npos) << run.output;
  EXPECT_EQ(read_file("s.srf"), hostile::kModelSurf);
  struct stat st;
  ASSERT_EQ(::stat("s.srf", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, kUnusualMode);
}

// Two converters in two directories that write one SURF name, new to both when they were
// asked: the first to finish puts its SURF file there, the other finds the name taken and
// leaves it as it is, so that the file is one model's output whole.
TEST(SurfTargetShared, TwoConvertersOfOneNameNeverMixTheirFiles) {
  TempDir dir;
  std::string surfs[2];
  for (int i = 0; i < 2; ++i) {
    std::string sub = i == 0 ? "a" : "b";
    ASSERT_TRUE(test_support::make_directory(sub));
    write_file(sub + "/m.mqo", hostile::generated_model(2 + i, 100, i));
    test_support::launch({.dir = dir.path() + "/" + sub, .input = "m\nsolo\nok\nn\n"});
    surfs[i] = read_file(sub + "/solo.srf");
    std::remove((sub + "/solo.srf").c_str());
  }
  ASSERT_TRUE(test_support::make_directory("out"));
  Converter converters[2] = {start_converter(dir.path() + "/a", "m\n../out/same\n", true),
                             start_converter(dir.path() + "/b", "m\n../out/same\n", true)};
  // Both are held at the confirmation, both names new, then both confirm at once.
  for (Converter& c : converters)
    ASSERT_TRUE(
        converter_process::hold_at(c, converter_process::printed(dialog::kStartConversion)));
  for (Converter& c : converters) {
    ASSERT_EQ(::write(c.input, "ok\n", 3), 3);
    converter_process::let_go(c);
  }
  Finished finished[2] = {finish(converters[0]), finish(converters[1])};
  int taken = 0;
  for (const Finished& f : finished)
    taken += f.output.find(about(dialog::kSurfNameTaken, "../out/same.srf")) != std::string::npos;
  EXPECT_EQ(taken, 1) << finished[0].output << finished[1].output;
  std::string same = read_file("out/same.srf");
  EXPECT_TRUE(same == surfs[0] || same == surfs[1]) << "out/same.srf is neither model's";
  EXPECT_EQ(list_dir("out"), std::vector<std::string>{"same.srf"});
}

}  // namespace

namespace {

// Everything a FIFO's reader gets of a conversion into it: the FIFO is open for reading (so
// that the conversion may open it) before the conversion starts, and read in a thread of its
// own; a writer of the test's own keeps it from ending before the conversion is over.
std::string read_through_fifo(const std::string& model) {
  write_file("m.mqo", model);
  EXPECT_EQ(::mkfifo("s.srf", 0600), 0);
  int reader = ::open("s.srf", O_RDONLY | O_NONBLOCK);
  int writer = ::open("s.srf", O_WRONLY);
  EXPECT_GE(reader, 0);
  EXPECT_GE(writer, 0);
  ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
  std::string bytes;
  std::thread reading([reader, &bytes] {
    char block[4096];
    for (ssize_t n; (n = ::read(reader, block, sizeof block)) > 0;)
      bytes.append(block, static_cast<std::size_t>(n));
  });
  conversion_runs::convert_here("m.mqo", "s.srf", {.console = core::ConsoleSink::Mode::kSilent});
  ::close(writer);
  reading.join();
  ::close(reader);
  return bytes;
}

// A FIFO shows what is written at once, so stage 1 writes nothing into it before the copy of
// the model is known to be whole: a copy that fails after megabytes gives its reader nothing,
// and a model that converts gives it the SURF file's bytes.
TEST(SurfTargetFifo, GetsTheSurfFileOrNothingOfACopyThatFailsLate) {
  const std::string model = hostile::generated_model(4, 120, 0);
  std::string surf;
  {
    TempDir dir;
    write_file("m.mqo", model);
    conversion_runs::convert_here("m.mqo", "s.srf", {.console = core::ConsoleSink::Mode::kSilent});
    surf = read_file("s.srf");
  }
  ASSERT_GT(surf.size(), 1000000u);
  {
    TempDir dir;
    EXPECT_TRUE(read_through_fifo(model) == surf);
  }
  TempDir dir;
  std::string broken = model.substr(0, model.rfind("Eof\n")) +
                       "Object \"b\" {\n\tBVertex 1 {\n\t\tVector 1 [12]\nxyz\n\t}\n}\nEof\n";
  EXPECT_EQ(read_through_fifo(broken), "");
}

}  // namespace
