// The per-pass lists of routed faces: every record comes back to its own pass, whole and in
// the order it was appended, however many passes share the scratch file and however the
// records fall across the segments of their lists.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/face_store.h"
#include "tests/support/test_support.h"

namespace {

struct StoreCase {
  const char* name;
  std::int32_t passes;
  std::size_t records;
  std::size_t record_length;  // beside its number: longer than a segment in one case
};
// Each case holds more bytes per list than a list gathers in memory, so that segments go to
// the scratch file, many after one another in the same write block and many after the
// block before them was written.

void PrintTo(const StoreCase& c, std::ostream* os) {
  *os << c.name;
}

const StoreCase kStoreCases[] = {
    {"OnePass", 1, 5000, 30},
    {"FewPasses", 9, 20000, 40},
    {"ThousandPasses", 1001, 200000, 40},
    {"MostPasses", core::kMaxStoredPasses, 400000, 40},
    {"RecordsLongerThanASegment", 3, 40, core::kLargestSegment + 100},
};

class CoreFaceStore : public testing::TestWithParam<StoreCase> {};

TEST_P(CoreFaceStore, GivesEachPassItsRecordsInOrder) {
  const StoreCase& c = GetParam();
  test_support::TempDir dir;
  core::FaceStore store(c.passes);
  std::map<std::int32_t, std::string> expected;
  for (std::size_t i = 0; i < c.records; ++i) {
    // Passes in an uneven turn, so that lists fill at different times.
    auto pass = static_cast<std::int32_t>((i * i + 7 * i) % static_cast<std::size_t>(c.passes));
    std::string record = std::to_string(i) + std::string(c.record_length, 'x') + "\n";
    store.append(pass, record);
    store.count_record(pass);
    expected[pass] += record;
  }
  ASSERT_TRUE(store.finish_writing());
  for (std::int32_t pass = 0; pass < c.passes; ++pass) {
    std::int32_t records = 0;
    for (char ch : expected[pass])
      records += ch == '\n' ? 1 : 0;
    EXPECT_EQ(store.records(pass), records) << "pass " << pass;
    std::string read;
    ASSERT_TRUE(store.read(pass, [&read](std::string_view bytes) { read.append(bytes); }));
    ASSERT_EQ(read, expected[pass]) << "pass " << pass;
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, CoreFaceStore, testing::ValuesIn(kStoreCases),
                         [](const testing::TestParamInfo<StoreCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

}  // namespace
