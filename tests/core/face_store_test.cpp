// The per-pass lists of routed faces: every record comes back to its own pass, whole and in
// the order it was appended, whether the records stay in memory or go in runs to the scratch
// file, however many passes there are and however far apart their numbers lie.
#include "core/face_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

struct StoreCase {
  const char* name;
  std::uint64_t passes;  // the records' passes are numbers below this
  std::size_t records;
  std::size_t record_length;  // beside its number
  std::size_t memory;
  bool spilled;      // runs go to the scratch file
  bool every_other;  // only every other pass that has records is read
};

constexpr std::size_t kKiB = 1024;

const StoreCase kStoreCases[] = {
    {"OnePassInMemory", 1, 5000, 30, core::kFaceStoreMemory, false, false},
    {"FewPassesInMemory", 9, 20000, 40, core::kFaceStoreMemory, false, false},
    {"FewPassesInRuns", 9, 20000, 40, 64 * kKiB, true, false},
    {"ThousandPassesInRuns", 1001, 200000, 40, 1024 * kKiB, true, false},
    {"HundredThousandPassesInRuns", 100000, 300000, 20, 2048 * kKiB, true, false},
    {"PassNumbersOfAllThirtyTwoBits", 0xffffffffu, 50000, 20, 256 * kKiB, true, false},
    {"PassesLeftUnread", 500, 50000, 20, 256 * kKiB, true, true},
    {"RecordsLargerThanTheMemory", 3, 40, 70 * kKiB, 64 * kKiB, true, false},
};

class CoreFaceStore : public testing::TestWithParam<StoreCase> {};

TEST_P(CoreFaceStore, GivesEachPassItsRecordsInOrder) {
  const StoreCase& c = GetParam();
  test_support::TempDir dir;
  core::FaceStore store(c.memory);
  std::map<std::uint32_t, std::string> expected;
  for (std::size_t i = 0; i < c.records; ++i) {
    // Passes in an uneven turn, so that each run holds them in another order.
    auto pass = static_cast<std::uint32_t>((i * i * 2654435761u + 7 * i) % c.passes);
    std::string record = std::to_string(i) + std::string(c.record_length, 'x') + "\n";
    store.append(pass, record);
    expected[pass] += record;
  }
  ASSERT_TRUE(store.finish_writing());
  EXPECT_EQ(store.spilled(), c.spilled);
  bool read_this = true;
  for (const auto& [pass, records] : expected) {
    if (c.every_other)
      read_this = !read_this;
    if (!read_this)
      continue;
    std::string read;
    ASSERT_TRUE(store.read(pass, [&read](std::string_view bytes) { read.append(bytes); }));
    ASSERT_EQ(read, records) << "pass " << pass;
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, CoreFaceStore, testing::ValuesIn(kStoreCases),
                         test_support::CaseName());

}  // namespace
