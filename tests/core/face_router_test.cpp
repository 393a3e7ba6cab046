// Face lines of the usual form are routed by a path of their own (FaceRouter::route_usual_line);
// every line gives what the character rules give it, whether that path takes it or leaves it
// to them: the same faces in the same passes with the same index text, and the same choice of
// whether the faces can be routed at all.
#include "core/face_router.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/face_store.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

constexpr std::int32_t kMaterials = 12;

struct Routed {
  bool routed = false;
  std::int32_t faces = 0;
  std::vector<std::string> passes;  // the records of each pass, the catch-all's last
  std::size_t usual = 0;            // lines the usual path took
};

// Two objects of 5 and 7 vertices, `lines` the face lines of the second group.
Routed route(const std::string& lines, bool usual_path) {
  core::FaceStore store;
  core::FaceRouter router(store, kMaterials);
  router.add_vertex_count(5);
  router.add_vertex_count(7);
  const std::string text = "fac 1 {\n3 V(0 1 2) M(3)\n}\nfac 2 {\n" + lines + "}\n";
  Routed r;
  if (usual_path) {
    std::string_view rest = text;
    while (!rest.empty()) {
      std::size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
      if (line.ends_with('\n') && router.route_usual_line(line))
        ++r.usual;
      else
        router.write(line);
      rest.remove_prefix(line.size());
    }
  } else {
    router.write(text);
  }
  router.end();
  r.routed = router.routed();
  r.faces = router.faces();
  if (!r.routed || !store.finish_writing())
    return r;
  for (std::uint32_t pass = 0; pass <= kMaterials; ++pass) {
    std::string records;
    EXPECT_TRUE(store.read(pass, [&records](std::string_view bytes) { records.append(bytes); }));
    r.passes.push_back(records);
  }
  return r;
}

void expect_same(const std::string& lines, bool taken_by_usual_path) {
  Routed characters = route(lines, false);
  Routed usual = route(lines, true);
  EXPECT_EQ(usual.routed, characters.routed);
  EXPECT_EQ(usual.faces, characters.faces);
  EXPECT_EQ(usual.passes, characters.passes);
  // The group header lines and the closers always go to the character rules.
  EXPECT_EQ(usual.usual > 1, taken_by_usual_path) << usual.usual;
}

struct LineCase {
  const char* name;
  const char* lines;
  bool usual;  // the usual path takes the second group's lines
};

const LineCase kLineCases[] = {
    {"Quad", "4 V(0 1 2 3) M(1) UV(0 0 1 0 1 1 0 1)\n", true},
    {"BlanksAroundIndices", "3 V( 0  1 2 ) M(2)\n", true},
    {"TagRightAfterTheList", "3 V(0 1 2)M(0)\n", true},
    {"LowestOfSeveralTags", "3 V(0 1 2) M(7) M(01) M(4) M(x) MM(2)\n", true},
    {"TagBeyondTheMaterials", "3 V(0 1 2) M(12) M(99)\n", true},
    {"NoTag", "3 V(0 1 2)\n", true},
    {"NoCountBeforeTheWord", "V(0 1 2) M(1)\n", true},
    {"BraceInTheRest", "3 V(0 1 2) M(1) } x\n", true},
    {"NineDigitIndex", "3 V(999999999 1 2) M(1)\n", true},
    {"TenDigitIndex", "3 V(1234567890 1 2) M(1)\n", false},
    {"IndexBeyondThirtyTwoBits", "3 V(999999999999 1 2) M(1)\n", false},
    {"OnlyAParenthesisBefore", "(0 1 2) M(1)\n", false},
    {"ListNeverCloses", "3 V(0 1 2 M(1)\n", false},
    {"CloserInsideTheList", "3 V(0 }1 2) M(1)\n3 V(0 1 2) M(2)\n", false},
    {"CloserBeforeTheList", "} 3 V(0 1 2) M(1)\n", false},
    {"OtherCharacterInTheList", "3 V(0 x 2) M(1)\n", false},
    {"EmptyList", "3 V() M(1)\n", false},
    {"NestedParentheses", "3 V((0 1 2)) M(1)\n", false},
};

class CoreUsualFaceLines : public testing::TestWithParam<LineCase> {};

TEST_P(CoreUsualFaceLines, RouteAsTheCharacterRulesRouteThem) {
  expect_same(GetParam().lines, GetParam().usual);
}

INSTANTIATE_TEST_SUITE_P(Lines, CoreUsualFaceLines, testing::ValuesIn(kLineCases),
                         test_support::CaseName());

// Lines made of the characters a face line holds, in any order.
TEST(CoreUsualFaceLines, RandomLinesRouteAsTheCharacterRulesRouteThem) {
  std::mt19937 rng(20270105);
  const std::vector<std::string> pieces = {"3", " ",  "V(",   "(",    ")", "0", "1",           "12",
                                           " ", "M(", "M(1)", "M(2)", "}", "x", "4 V(0 1 2 3)"};
  for (int round = 0; round < 3000; ++round) {
    std::string lines;
    for (int line = 0, count = 1 + static_cast<int>(rng() % 4); line < count; ++line) {
      for (int piece = 0, n = static_cast<int>(rng() % 9); piece < n; ++piece)
        lines += pieces[rng() % pieces.size()];
      lines += '\n';
    }
    Routed characters = route(lines, false);
    Routed usual = route(lines, true);
    ASSERT_EQ(usual.routed, characters.routed) << lines;
    ASSERT_EQ(usual.faces, characters.faces) << lines;
    ASSERT_EQ(usual.passes, characters.passes) << lines;
  }
}

}  // namespace
