// srfview on POSIX: a picture name under which stands something other than a regular file (a
// FIFO, a device, a link) is refused and left as it is, and such a model is not read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/srfview/srfview_support.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

using test_support::list_dir;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

const std::string kGood = "SURF\nV 0 0 0 R\nV 1 0 0 R\nV 0 1 0 R\nF\nC 992\nV 0 1 2\nE\nE";
const std::string kOutside = "a file the picture must not reach";

struct TargetCase {
  const char* name;
  std::function<bool()> make;  // makes "p.png"; false when it cannot be made here
  std::vector<std::string> args;
  std::string err;
};

// What "p.png" is, as a string to compare before and after.
std::string kind_of_target() {
  struct stat st;
  if (lstat("p.png", &st) != 0)
    return "nothing";
  if (S_ISLNK(st.st_mode)) {
    char target[256];
    ssize_t n = readlink("p.png", target, sizeof target);
    return "link to " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  if (S_ISFIFO(st.st_mode))
    return "fifo";
  if (S_ISCHR(st.st_mode))
    return "character device " + std::to_string(major(st.st_rdev)) + "," +
           std::to_string(minor(st.st_rdev));
  return "other";
}

const TargetCase kTargetCases[] = {
    {"Fifo",
     [] { return mkfifo("p.png", 0644) == 0; },
     {"m.srf", "-o", "p.png"},
     "srfview: p.png: cannot write: is not a regular file\n"},
    {"LinkToAFile",
     [] { return symlink("outside.txt", "p.png") == 0; },
     {"m.srf", "-o", "p.png"},
     "srfview: p.png: cannot write: is a link (give the name of a regular file)\n"},
    {"LinkToNothing",
     [] { return symlink("missing.png", "p.png") == 0; },
     {"m.srf", "-o", "p.png"},
     "srfview: p.png: cannot write: is a link (give the name of a regular file)\n"},
    {"CharacterDevice",
     [] { return mknod("p.png", S_IFCHR | 0644, makedev(1, 3)) == 0; },
     {"m.srf", "-o", "p.png"},
     "srfview: p.png: cannot write: is not a regular file\n"},
    // The default name, from a model called p.srf, is refused alike.
    {"DefaultNameIsALink",
     [] { return symlink("outside.txt", "p.png") == 0; },
     {"p.srf"},
     "srfview: p.png: cannot write: is a link (give the name of a regular file)\n"},
};

class Target : public ::testing::TestWithParam<TargetCase> {};

TEST_P(Target, NotARegularFileIsRefusedAndLeftAlone) {
  TempDir dir;
  write_file("m.srf", kGood);
  write_file("p.srf", kGood);
  write_file("outside.txt", kOutside);
  if (!GetParam().make())
    GTEST_SKIP() << "cannot make it here: " << std::strerror(errno);
  std::string before = kind_of_target();
  srfview_test::ToolRun run = srfview_test::run_srfview(dir.path(), GetParam().args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, GetParam().err);
  EXPECT_EQ(kind_of_target(), before);
  EXPECT_EQ(read_file("outside.txt"), kOutside);
  EXPECT_EQ(list_dir(dir.path()),
            (std::vector<std::string>{"m.srf", "outside.txt", "p.png", "p.srf"}));
}

INSTANTIATE_TEST_SUITE_P(Srfview, Target, ::testing::ValuesIn(kTargetCases),
                         test_support::CaseName());

TEST(Srfview, ModelThatIsAFifoIsNotRead) {
  TempDir dir;
  ASSERT_EQ(mkfifo("m.srf", 0644), 0);
  srfview_test::ToolRun run = srfview_test::run_srfview(dir.path(), {"m.srf"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "srfview: m.srf: cannot read: is not a regular file\n");
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"m.srf"});
}

struct NameCase {
  const char* name;
  std::string model;  // a file of kGood, or missing when `exists` is false
  bool exists;
  std::string out;  // standard output, the time as "* ms"
  std::string err;
};

const NameCase kNameCases[] = {
    {"LineFeedInTheName", "a\nb.srf", true, "a\\nb.srf -> a\\nb.png: 3 vertices, 1 face (* ms)\n",
     ""},
    {"TitleSequenceInTheName", "o\x1b]0;PWNED\a.srf", true,
     "o\\x1b]0;PWNED\\x07.srf -> o\\x1b]0;PWNED\\x07.png: 3 vertices, 1 face (* ms)\n", ""},
    {"ControlSequenceIntroducerInUtf8",
     "m\xc2\x9b"
     "2J.srf",
     true, "m\\u009b2J.srf -> m\\u009b2J.png: 3 vertices, 1 face (* ms)\n", ""},
    {"MissingModelWithEscape", "gone\x1b[2J.srf", false, "",
     "srfview: gone\\x1b[2J.srf: cannot read: No such file or directory\n"},
    {"MissingModelWithLoneC1Byte",
     "gone\x9b"
     "2J\x7f.srf",
     false, "", "srfview: gone\\x9b2J\\x7f.srf: cannot read: No such file or directory\n"},
};

class Names : public ::testing::TestWithParam<NameCase> {};

// Control characters of file names reach the terminal only as visible escapes: the bytes
// written hold none of them.
TEST_P(Names, ShowTheirControlCharactersAsEscapes) {
  const NameCase& c = GetParam();
  TempDir dir;
  if (c.exists)
    write_file(c.model, kGood);
  srfview_test::ToolRun run = srfview_test::run_srfview(dir.path(), {c.model});
  EXPECT_EQ(run.status, c.exists ? 0 : 2);
  EXPECT_EQ(std::regex_replace(run.out, std::regex(R"(\([0-9]+ ms\))"), "(* ms)"), c.out);
  EXPECT_EQ(run.err, c.err);
  for (const std::string* text : {&run.out, &run.err}) {
    for (char byte : *text)
      EXPECT_TRUE(byte == '\n' || (byte >= ' ' && byte <= '~')) << int(byte);
  }
}

INSTANTIATE_TEST_SUITE_P(Srfview, Names, ::testing::ValuesIn(kNameCases), test_support::CaseName());

// A picture whose name is as long as a name may be is written, and written over: the
// temporary file it is made in has a short name of its own beside it.
TEST(Srfview, PictureOfTheLongestNameIsWrittenAndReplaced) {
  TempDir dir;
  write_file("m.srf", kGood);
  const std::string picture = std::string(NAME_MAX - 4, 'p') + ".png";
  for (int round = 0; round < 2; ++round) {
    srfview_test::ToolRun run =
        srfview_test::run_srfview(dir.path(), {"-q", "m.srf", "-o", picture});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"m.srf", picture}));
  }
}

}  // namespace
