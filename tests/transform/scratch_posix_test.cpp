// The model transform where no scratch file can be made: a frozen mirror or a hidden object
// needs one, and without it the transform says it failed rather than give a document cut
// short; a document that needs none is still given back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/transform/support.h"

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

const std::string kDocument =
    "Metasequoia Document\nFormat Text Ver 1.0\n\nObject \"m\" {\n\tvisible 0\n\tmirror 1\n"
    "\tvertex 1 {\n\t\t1.0 2.0 3.0\n\t}\n}\nEof\n";

TEST(TransformScratchPosix, FailsWhenAnOptionNeedsAScratchFile) {
  NoScratchFiles no_scratch;
  for (const transform::Options& options :
       {transform_support::freeze(),
        transform::Options{.freeze_mirror = false, .skip_hidden = true}})
    EXPECT_FALSE(transform_support::run_transform(kDocument, options).result.ok);
  auto plain = transform_support::run_transform(kDocument, transform::Options{});
  EXPECT_TRUE(plain.result.ok);
  EXPECT_EQ(plain.bytes, kDocument);
}

}  // namespace
