// The model transform where no scratch file can be made: a frozen mirror or a hidden object
// whose held lines are long needs one, and without it the transform says it failed rather
// than give a document cut short; a document that needs none is still given back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/transform/support.h"
#include "transform/held_bytes.h"

namespace {

// Works in a directory that no longer exists, with the directory for temporary files
// pointing nowhere, so that no scratch file can be made anywhere.
class NoScratchFiles {
 public:
  NoScratchFiles() {
    const char* tmpdir = std::getenv("TMPDIR");
    had_tmpdir_ = tmpdir != nullptr;
    if (had_tmpdir_)
      tmpdir_ = tmpdir;
    EXPECT_TRUE(test_support::make_directory("gone"));
    EXPECT_EQ(::chdir("gone"), 0);
    EXPECT_EQ(::rmdir((dir_.path() + "/gone").c_str()), 0);
    ::setenv("TMPDIR", (dir_.path() + "/nowhere").c_str(), 1);
  }
  ~NoScratchFiles() {
    if (had_tmpdir_)
      ::setenv("TMPDIR", tmpdir_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    static_cast<void>(::chdir(dir_.path().c_str()));
  }

 private:
  test_support::TempDir dir_;
  bool had_tmpdir_ = false;
  std::string tmpdir_;
};

constexpr const char* kHeader = "Metasequoia Document\nFormat Text Ver 1.0\n\n";

// A hidden mirrored object with `vertices` vertex lines after `attribute_lines` lines of its
// first lines.
std::string document(std::size_t vertices, std::size_t attribute_lines) {
  std::string text = std::string(kHeader) + "Object \"m\" {\n\tvisible 0\n\tmirror 1\n";
  for (std::size_t k = 0; k < attribute_lines; ++k)
    text += "\tdepth 0\n";
  text += "\tvertex " + std::to_string(vertices) + " {\n";
  for (std::size_t k = 0; k < vertices; ++k)
    text += "\t\t1.0 2.0 3.0\n";
  return text + "\t}\n}\nEof\n";
}

// What waits for its turn is held in memory while it is short, and in a scratch file beyond
// that: without one, the transform fails rather than give a document cut short.
TEST(TransformScratchPosix, FailsWhenWhatWaitsNeedsAScratchFile) {
  NoScratchFiles no_scratch;
  const std::size_t many = transform::kHeldInMemory / 8;
  const transform::Options kSkip{.freeze_mirror = false, .skip_hidden = true};
  struct Case {
    const char* name;
    std::string document;
    transform::Options options;
    bool ok;
  } cases[] = {
      {"ShortHead", document(1, 1), kSkip, true},
      {"ShortChunk", document(1, 1), transform_support::freeze(), true},
      {"LongHead", document(1, many), kSkip, false},
      {"LongChunk", document(many, 1), transform_support::freeze(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = transform_support::run_transform(c.document, c.options);
    EXPECT_EQ(t.ok, c.ok);
    if (!c.ok) {
      EXPECT_LT(t.bytes.size(), c.document.size());
    }
    auto plain = transform_support::run_transform(c.document, transform::Options{});
    EXPECT_TRUE(plain.ok);
    EXPECT_EQ(plain.bytes, c.document);
  }
}

}  // namespace
