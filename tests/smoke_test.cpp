#include <gtest/gtest.h>

#include "text/primitives.h"

TEST(Smoke, RoundBiased) {
  EXPECT_EQ(text::round_biased(0.45), 1);
}
