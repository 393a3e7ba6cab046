// platform: text-mode files. Line feeds are stored as CR LF, carriage returns are dropped
// and a byte 26 ends the input on reading, also across the edges of the file buffer; names
// are opened, tested and removed as the dialogue and the stages expect.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"
#include "tests/support/test_support.h"

namespace {

using platform::TextMode;

std::string read_all(const std::string& name) {
  platform::OwnedTextFile owned_file = platform::open_owned_text_file(name, TextMode::kRead);
  platform::TextFile* file = owned_file.get();
  if (file == nullptr)
    return "<cannot open>";
  std::string text;
  for (int c = platform::read_text_char(file); c != platform::kEndOfText;
       c = platform::read_text_char(file))
    text.push_back(static_cast<char>(c));
  EXPECT_EQ(platform::read_text_char(file), platform::kEndOfText);
  owned_file.discard();
  return text;
}

struct WriteCase {
  const char* name;
  std::vector<std::string> pieces;
  std::string stored;
};

const std::vector<WriteCase> kWriteCases = {
    {"LineFeedsBecomeCrLf", {"SURF\n", "E\n"}, "SURF\r\nE\r\n"},
    {"TextWithoutLineFeedStaysAsIs", {"V 1.000", " 2.000"}, "V 1.000 2.000"},
    {"EmptyLinesToo", {"\n\n"}, "\r\n\r\n"},
    {"OtherBytesPassThrough", {std::string("a\rb\x1a\0c\n", 7)}, std::string("a\rb\x1a\0c\r\n", 8)},
    {"NothingWritten", {}, ""},
};

TEST(PlatformTextFile, WritingStoresEachLineFeedAsCrLf) {
  test_support::TempDir dir;
  for (const WriteCase& c : kWriteCases) {
    test_support::write_file("out.srf", "old contents that must go\n");
    platform::OwnedTextFile owned_file =
        platform::open_owned_text_file("out.srf", TextMode::kWrite);
    platform::TextFile* file = owned_file.get();
    ASSERT_NE(file, nullptr) << c.name;
    for (const std::string& piece : c.pieces)
      platform::write_text(file, piece);
    EXPECT_TRUE(owned_file.close()) << c.name;
    EXPECT_EQ(test_support::read_file("out.srf"), c.stored) << c.name;
  }
}

TEST(PlatformTextFile, ManyLinesBeyondTheBufferWriteAndReadBack) {
  test_support::TempDir dir;
  std::string text;
  std::string stored;
  for (int i = 0; text.size() < 3 * platform::kTextFileBufferSize; ++i) {
    std::string line = "V " + std::to_string(i) + "\n";
    text += line;
    stored += line.substr(0, line.size() - 1) + "\r\n";
  }
  platform::OwnedTextFile owned_file = platform::open_owned_text_file("big.srf", TextMode::kWrite);
  platform::TextFile* file = owned_file.get();
  ASSERT_NE(file, nullptr);
  platform::write_text(file, text);
  ASSERT_TRUE(owned_file.close());
  EXPECT_EQ(test_support::read_file("big.srf"), stored);
  EXPECT_EQ(read_all("big.srf"), text);
}

struct ReadCase {
  std::string name;
  std::string stored;
  std::string read;
};

// The sizes of the reads of a file, one after another: its buffer starts at kFirstBufferSize
// and takes kTextFileBufferSize once a read fills it.
std::vector<std::size_t> read_sizes(std::size_t count) {
  std::vector<std::size_t> sizes = {platform::kFirstBufferSize};
  sizes.resize(count, platform::kTextFileBufferSize);
  return sizes;
}

// Where the first three reads end.
std::vector<std::size_t> read_edges() {
  std::vector<std::size_t> ends;
  std::size_t end = 0;
  for (std::size_t size : read_sizes(3))
    ends.push_back(end += size);
  return ends;
}

std::vector<ReadCase> read_cases() {
  std::vector<ReadCase> cases = {
      {"CarriageReturnsDropped", "a\r\nb\rc\r\r\n", "a\nbc\n"},
      {"CtrlZEndsTheInput",
       "ab\x1a"
       "cd\r\n",
       "ab"},
      {"CtrlZFirst",
       "\x1a"
       "abc",
       ""},
      {"HighBytesAsTheyAre", "\x83}\x83{\n", "\x83}\x83{\n"},
  };
  for (std::size_t edge : read_edges()) {
    const std::string before(edge - 1, 'a');
    const std::string at = " at " + std::to_string(edge);
    cases.push_back({"CrLfAcrossTheEdge" + at, before + "\r\nb", before + "\nb"});
    cases.push_back({"CtrlZAfterTheEdge" + at,
                     before + "bc\x1a"
                              "d",
                     before + "bc"});
    cases.push_back({"CarriageReturnsOnBothSides" + at, before + "\r\r\r\nb", before + "\nb"});
  }
  return cases;
}

TEST(PlatformTextFile, ReadingDropsCarriageReturnsAndStopsAtCtrlZ) {
  test_support::TempDir dir;
  for (const ReadCase& c : read_cases()) {
    test_support::write_file("in.mqo", c.stored);
    EXPECT_EQ(read_all("in.mqo"), c.read) << c.name;
  }
}

// What a read takes from the system at once: the buffer, which takes its full size once a
// read fills it whole; a read window below the buffer's size keeps it where it is.
TEST(PlatformTextFile, ReadsTakeTheBufferAsItGrows) {
  test_support::TempDir dir;
  const std::size_t first = platform::kFirstBufferSize;
  const std::size_t between = first + first / 2;
  struct WindowCase {
    const char* name;
    std::size_t window;
    std::vector<std::size_t> views;  // the sizes of the first blocks read
  };
  const WindowCase cases[] = {
      {"WholeBuffer", platform::kTextFileBufferSize, read_sizes(3)},
      {"WindowBetweenTwoSizes", between, {first, between, between, between}},
      {"OneByteWindow", 1, {1, 1, 1}},
  };
  test_support::write_file("big.mqo", std::string(4 * platform::kTextFileBufferSize, 'x'));
  for (const WindowCase& c : cases) {
    platform::OwnedTextFile file = platform::open_owned_text_file("big.mqo", TextMode::kRead);
    ASSERT_TRUE(file) << c.name;
    platform::set_read_window(file.get(), c.window);
    std::vector<std::size_t> views;
    while (views.size() < c.views.size())
      views.push_back(platform::read_text_block(file.get()).size());
    EXPECT_EQ(views, c.views) << c.name;
  }
}

// Written bytes are held while the buffer grows, and go to the system a full buffer at a time.
TEST(PlatformTextFile, WritesGoToTheSystemAFullBufferAtATime) {
  test_support::TempDir dir;
  platform::OwnedTextFile file = platform::open_owned_text_file("out.srf", TextMode::kWrite);
  ASSERT_TRUE(file);
  std::string stored;
  bool past_first_size = false;
  for (int i = 0; stored.size() <= platform::kTextFileBufferSize; ++i) {
    std::string line = "V " + std::to_string(i);
    platform::write_text(file.get(), line + "\n");
    stored += line + "\r\n";
    if (!past_first_size && stored.size() > platform::kFirstBufferSize) {
      past_first_size = true;
      EXPECT_EQ(test_support::read_file("out.srf"), "");
    }
  }
  EXPECT_EQ(test_support::read_file("out.srf"), stored.substr(0, platform::kTextFileBufferSize));
  ASSERT_TRUE(file.close());
  EXPECT_EQ(test_support::read_file("out.srf"), stored);
}

// Raw bytes between text: read as they stand, across the edges of the reads too, and text
// reading goes on right after them.
TEST(PlatformTextFile, RawBytesKeepCarriageReturnsAndByte26) {
  test_support::TempDir dir;
  const std::string raw("\r\x1a\n\0\t\r", 6);
  struct Case {
    std::string before;  // the bytes up to the raw bytes, a line feed last
    std::string text;    // what text reading gives of them
  };
  std::vector<Case> cases = {{"Vector 2 [6]\r\n", "Vector 2 [6]\n"}};
  for (std::size_t edge : read_edges()) {
    const std::string before_edge(edge - 3, 'a');
    cases.push_back({before_edge + "\n", before_edge + "\n"});
  }
  for (const Case& c : cases) {
    test_support::write_file("raw.mqo", c.before + raw + "\r\n}\r\n\x1a" + raw);
    platform::OwnedTextFile owned_file = platform::open_owned_text_file("raw.mqo", TextMode::kRead);
    platform::TextFile* file = owned_file.get();
    ASSERT_NE(file, nullptr);
    std::string text;
    while (text.empty() || text.back() != '\n')
      text.push_back(static_cast<char>(platform::read_text_char(file)));
    EXPECT_EQ(text, c.text);
    char got[8] = {};
    EXPECT_EQ(platform::read_raw_bytes(file, got, raw.size()), raw.size());
    EXPECT_EQ(std::string(got, raw.size()), raw);
    std::string after;
    for (int ch = platform::read_text_char(file); ch != platform::kEndOfText;
         ch = platform::read_text_char(file))
      after.push_back(static_cast<char>(ch));
    EXPECT_EQ(after, "\n}\n");
    EXPECT_EQ(platform::read_raw_bytes(file, got, raw.size()), 0u);
    owned_file.discard();
  }
}

// A file that ends inside the raw bytes gives what there is.
TEST(PlatformTextFile, RawBytesStopAtTheEndOfTheFile) {
  test_support::TempDir dir;
  test_support::write_file("raw.mqo", "x\n\x1a\r");
  platform::OwnedTextFile owned_file = platform::open_owned_text_file("raw.mqo", TextMode::kRead);
  platform::TextFile* file = owned_file.get();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(platform::read_text_char(file), 'x');
  EXPECT_EQ(platform::read_text_char(file), '\n');
  char got[12] = {};
  EXPECT_EQ(platform::read_raw_bytes(file, got, sizeof got), 2u);
  EXPECT_EQ(std::string(got, 2), "\x1a\r");
  EXPECT_EQ(platform::read_text_char(file), platform::kEndOfText);
  owned_file.discard();
}

TEST(PlatformTextFile, NamesThatCannotBeOpened) {
  test_support::TempDir dir;
  ASSERT_TRUE(test_support::make_directory("folder.mqo"));
  struct OpenCase {
    std::string name;
    TextMode mode;
  };
  const OpenCase cases[] = {
      {"missing.mqo", TextMode::kRead},
      {"folder.mqo", TextMode::kRead},
      {"folder.mqo", TextMode::kWrite},
      {"", TextMode::kRead},
      {"", TextMode::kWrite},
      {std::string("a\0b", 3), TextMode::kRead},
      {std::string("a\0b", 3), TextMode::kWrite},
      {"nowhere/out.srf", TextMode::kWrite},
  };
  for (const OpenCase& c : cases) {
    platform::OwnedTextFile owned_file = platform::open_owned_text_file(c.name, c.mode);
    platform::TextFile* file = owned_file.get();
    EXPECT_EQ(file, nullptr) << c.name;
    owned_file.discard();
  }
  EXPECT_EQ(test_support::list_dir(dir.path()), std::vector<std::string>{"folder.mqo"});
}

#ifndef _WIN32
TEST(PlatformTextFile, CloseReportsBytesThatDidNotReachTheDisk) {
  platform::OwnedTextFile owned_full =
      platform::open_owned_text_file("/dev/full", TextMode::kWrite);
  platform::TextFile* full = owned_full.get();
  ASSERT_NE(full, nullptr);
  platform::write_text(full, "SURF\n");
  EXPECT_FALSE(owned_full.close());
  EXPECT_TRUE(platform::close_text_file(nullptr));
}
#endif

TEST(PlatformTextFile, RemoveTakesFilesButNeverDirectories) {
  test_support::TempDir dir;
  test_support::write_file("tmp.$$$", "x");
  ASSERT_TRUE(test_support::make_directory("ver.$$$"));
  platform::remove_file("tmp.$$$");
  platform::remove_file("ver.$$$");
  platform::remove_file("missing.$$$");
  platform::remove_file("");
  EXPECT_EQ(test_support::list_dir(dir.path()), std::vector<std::string>{"ver.$$$"});
}

TEST(PlatformTextFile, AnythingUnderTheNameExists) {
  test_support::TempDir dir;
  test_support::write_file("file.srf", "");
  ASSERT_TRUE(test_support::make_directory("folder.srf"));
  struct ExistsCase {
    std::string name;
    bool exists;
  };
  std::vector<ExistsCase> cases = {
      {"file.srf", true},
      {"folder.srf", true},
      {"missing.srf", false},
      {"", false},
      {std::string("file.srf\0x", 10), false},
  };
#ifndef _WIN32
  ASSERT_EQ(symlink("nowhere", "dangling.srf"), 0);
  cases.push_back({"dangling.srf", true});
#endif
  for (const ExistsCase& c : cases)
    EXPECT_EQ(platform::name_exists(c.name), c.exists) << c.name;
}

TEST(PlatformTextFile, NamesOfTheOpenFileThemselves) {
  test_support::TempDir dir;
  test_support::write_file("box.mqo", "Metasequoia Document\n");
  test_support::write_file("other.srf", "Metasequoia Document\n");
  ASSERT_TRUE(test_support::make_hard_link("box.mqo", "hard.srf"));
  struct SameCase {
    const char* name;
    bool same;
  };
  std::vector<SameCase> cases = {
      {"box.mqo", true},    {"./box.mqo", true},    {"hard.srf", true},
      {"other.srf", false}, {"missing.srf", false}, {"", false},
  };
#ifndef _WIN32
  ASSERT_EQ(symlink("box.mqo", "soft.srf"), 0);
  ASSERT_EQ(symlink("nowhere", "dangling.srf"), 0);
  cases.push_back({"soft.srf", true});
  cases.push_back({"dangling.srf", false});
#endif
  platform::OwnedTextFile owned_box = platform::open_owned_text_file("box.mqo", TextMode::kRead);
  platform::TextFile* box = owned_box.get();
  ASSERT_NE(box, nullptr);
  for (const SameCase& c : cases)
    EXPECT_EQ(platform::names_open_file(box, c.name), c.same) << c.name;
  EXPECT_FALSE(platform::names_open_file(nullptr, "box.mqo"));
  owned_box.discard();
}

// The characters a file open for reading gives from where it stands to its end.
std::string read_rest(platform::TextFile* file) {
  std::string text;
  for (std::string_view block = platform::read_text_block(file); !block.empty();
       block = platform::read_text_block(file))
    text += block;
  return text;
}

// A private file is written, read back and written anew through the one handle it was
// made with, across the edges of the file buffer; a file opened by name is not read back so.
TEST(PlatformTextFile, PrivateFileIsReadBackAndWrittenAnewThroughItsHandle) {
  test_support::TempDir dir;
  std::string text;
  for (int i = 0; text.size() < 2 * platform::kTextFileBufferSize; ++i)
    text += "V " + std::to_string(i) + "\n";
  platform::OwnedTextFile owned_file(platform::create_private_text_file("work.$$$"));
  platform::TextFile* file = owned_file.get();
  ASSERT_NE(file, nullptr);
  platform::write_text(file, text);
  ASSERT_TRUE(platform::start_reading_text_file(file));
  EXPECT_EQ(read_rest(file), text);
  ASSERT_TRUE(platform::start_reading_text_file(file));
  EXPECT_EQ(platform::read_text_char(file), 'V');
  ASSERT_TRUE(platform::start_writing_text_file_anew(file));
  platform::write_text(file, "short\n");
  EXPECT_TRUE(platform::flush_text_file(file));
  EXPECT_EQ(test_support::read_file("work.$$$"), "short\r\n");
  ASSERT_TRUE(platform::start_reading_text_file(file));
  EXPECT_EQ(read_rest(file), "short\n");
  EXPECT_TRUE(owned_file.close());

  platform::OwnedTextFile owned_by_name =
      platform::open_owned_text_file("out.srf", TextMode::kWrite);
  platform::TextFile* by_name = owned_by_name.get();
  ASSERT_NE(by_name, nullptr);
  EXPECT_FALSE(platform::start_reading_text_file(by_name));
  EXPECT_FALSE(platform::start_writing_text_file_anew(by_name));
  EXPECT_FALSE(platform::start_reading_text_file(nullptr));
  owned_by_name.discard();
}

// A file opened by name is read again from its start through its handle, whatever now stands
// under its name (on POSIX, where an open file's name can be given to another); a file open
// for writing is not.
TEST(PlatformTextFile, FileOpenForReadingIsReadAgainThroughItsHandle) {
  test_support::TempDir dir;
  const std::string stored = "Metasequoia Document\r\n\x1a" + std::string(3, '\r');
  test_support::write_file("m.mqo", stored);
  platform::OwnedTextFile file = platform::open_owned_text_file("m.mqo", TextMode::kRead);
  ASSERT_TRUE(file);
  EXPECT_EQ(read_rest(file.get()), "Metasequoia Document\n");
#ifndef _WIN32
  platform::remove_file("m.mqo");
  test_support::write_file("m.mqo", "another model\n");
#endif
  ASSERT_TRUE(platform::read_text_file_again(file.get()));
  EXPECT_EQ(platform::read_text_char(file.get()), 'M');
  ASSERT_TRUE(platform::read_text_file_again(file.get()));
  std::string raw(stored.size(), '\0');
  EXPECT_EQ(platform::read_raw_bytes(file.get(), raw.data(), raw.size()), stored.size());
  EXPECT_EQ(raw, stored);

  platform::OwnedTextFile written = platform::open_owned_text_file("out.srf", TextMode::kWrite);
  ASSERT_TRUE(written);
  EXPECT_FALSE(platform::read_text_file_again(written.get()));
  EXPECT_FALSE(platform::read_text_file_again(nullptr));
}

#ifndef _WIN32
// Whatever is put under the name of a private file afterwards, its handle reads and writes
// the file it made; under a file creation mask that allows everything it is its owner's alone.
TEST(PlatformTextFile, PrivateFileKeepsToItsOwnBytes) {
  test_support::TempDir dir;
  mode_t mask_before = umask(0);
  platform::OwnedTextFile owned_file(platform::create_private_text_file("work.$$$"));
  platform::TextFile* file = owned_file.get();
  umask(mask_before);
  ASSERT_NE(file, nullptr);
  struct stat st;
  ASSERT_EQ(lstat("work.$$$", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  platform::write_text(file, "mine\n");
  test_support::write_file("other", "not mine\n");
  ASSERT_EQ(rename("other", "work.$$$"), 0);
  ASSERT_TRUE(platform::start_reading_text_file(file));
  EXPECT_EQ(read_rest(file), "mine\n");
  ASSERT_TRUE(platform::start_writing_text_file_anew(file));
  platform::write_text(file, "again\n");
  EXPECT_TRUE(owned_file.close());
  EXPECT_EQ(test_support::read_file("work.$$$"), "not mine\n");
}
#endif

}  // namespace
