#include <gtest/gtest.h>

#include "tests/test_support.h"

TEST(Smoke, FinishAtTheFirstPromptEndsWithStatusOne) {
  test_support::TempDir dir;
  auto run = test_support::run_program(dir.path(), "finish\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(test_support::cp932_to_utf8(run.output).find("srfに変換するmqoファイル:"),
            std::string::npos);
}
