// srfview: which edges of a model are feature edges: borders, folds past 30 degrees, changes
// of colour, brightness or translucency, and edges of three or more faces.
#include "srfview/edges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "srfview/parse.h"
#include "tests/support/cases.h"

namespace {

srfview::Model parsed(const std::string& text) {
  srfview::ParseResult r = srfview::parse_surf(text);
  EXPECT_TRUE(r.ok) << r.error_line << ": " << r.error;
  return r.model;
}

std::vector<srfview::FeatureEdge> edges_of(const srfview::Model& model) {
  srfview::Normals normals;
  for (const srfview::Face& face : model.faces)
    normals.push_back(srfview::face_normal(model, face));
  return srfview::feature_edges(model, normals);
}

// Whether the edge between vertices a and b, either way round, is a feature edge.
bool has_edge(const std::vector<srfview::FeatureEdge>& edges, std::uint32_t a, std::uint32_t b) {
  for (const srfview::FeatureEdge& e : edges) {
    if ((e.a == a && e.b == b) || (e.a == b && e.b == a))
      return true;
  }
  return false;
}

struct FoldCase {
  const char* name = "";
  double degrees = 0;             // how far the second face turns away from the first one's plane
  const char* second = "";        // the second face's colour and bright lines
  bool reversed = false;          // the second face wound against the first
  bool feature = false;           // whether the shared edge is a feature edge
  const char* translucency = "";  // the translucency lines after the two faces
};

const FoldCase kFoldCases[] = {
    {.name = "Flat", .degrees = 0, .second = "C 31\n"},
    {.name = "GentleFold", .degrees = 25, .second = "C 31\n"},
    {.name = "SharpFold", .degrees = 35, .second = "C 31\n", .feature = true},
    {.name = "RightAngle", .degrees = 90, .second = "C 31\n", .feature = true},
    {.name = "FoldedBack", .degrees = 170, .second = "C 31\n", .feature = true},
    {.name = "FlatButOtherColour", .degrees = 0, .second = "C 992\n", .feature = true},
    {.name = "FlatButBright", .degrees = 0, .second = "C 31\nB\n", .feature = true},
    // Wound against each other, the two normals point apart; the faces still lie flat.
    {.name = "FlatWoundAgainst", .degrees = 0, .second = "C 31\n", .reversed = true},
    {.name = "SharpFoldWoundAgainst",
     .degrees = 35,
     .second = "C 31\n",
     .reversed = true,
     .feature = true},
    {.name = "FlatButTranslucent",
     .degrees = 0,
     .second = "C 31\n",
     .feature = true,
     .translucency = "ZA 1 127\n"},
    {.name = "FlatAndAlikeTranslucent",
     .degrees = 0,
     .second = "C 31\n",
     .translucency = "ZA 0 127 1 127\n"},
    {.name = "FlatButOtherTranslucency",
     .degrees = 0,
     .second = "C 31\n",
     .feature = true,
     .translucency = "ZA 0 127 1 128\n"},
};

class Fold : public ::testing::TestWithParam<FoldCase> {};

// Two squares share the edge from (0, 0, 0) to (1, 0, 0): the first lies in the xy plane,
// the second leaves the edge turned by the fold angle about the x axis.
TEST_P(Fold, SharedEdgeIsAFeatureWhenTheFacesPart) {
  const FoldCase& c = GetParam();
  double turn = c.degrees * std::numbers::pi / 180;
  char far[96];
  std::snprintf(far, sizeof far, "%.9f %.9f", -std::cos(turn), std::sin(turn));
  std::string text = "SURF\nV 0 0 0 R\nV 1 0 0 R\nV 1 1 0 R\nV 0 1 0 R\nV 0 " + std::string(far) +
                     " R\nV 1 " + std::string(far) + " R\nF\nC 31\nV 0 1 2 3\nE\nF\n" + c.second +
                     (c.reversed ? "V 0 1 5 4\n" : "V 0 4 5 1\n") + "E\n" + c.translucency + "E";
  std::vector<srfview::FeatureEdge> edges = edges_of(parsed(text));
  EXPECT_EQ(has_edge(edges, 0, 1), c.feature);
  // The other edges border one face each.
  for (auto [a, b] : {std::pair{1, 2}, std::pair{2, 3}, std::pair{3, 0}, std::pair{0, 4},
                      std::pair{4, 5}, std::pair{5, 1}})
    EXPECT_TRUE(has_edge(edges, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)))
        << a << "-" << b;
  EXPECT_EQ(edges.size(), c.feature ? 7u : 6u);
}

INSTANTIATE_TEST_SUITE_P(Edges, Fold, ::testing::ValuesIn(kFoldCases), test_support::CaseName());

TEST(Edges, FlatFanBordersOnlyOnItsRim) {
  // Four triangles of one colour around a centre, in one plane.
  std::vector<srfview::FeatureEdge> fan = edges_of(
      parsed("SURF\nV 0 0 0 R\nV 1 0 0 R\nV 0 1 0 R\nV -1 0 0 R\nV 0 -1 0 R\n"
             "F\nC 1\nV 0 1 2\nE\nF\nC 1\nV 0 2 3\nE\nF\nC 1\nV 0 3 4\nE\nF\nC 1\nV 0 4 1\nE\nE"));
  EXPECT_EQ(fan.size(), 4u);
  for (std::uint32_t rim = 1; rim <= 4; ++rim)
    EXPECT_FALSE(has_edge(fan, 0, rim)) << "spoke " << rim;
}

TEST(Edges, EdgeOfThreeFacesIsAFeature) {
  // Two triangles of one colour in one plane, and a third standing up from their edge.
  std::vector<srfview::FeatureEdge> edges =
      edges_of(parsed("SURF\nV 0 0 0 R\nV 1 0 0 R\nV 0 1 0 R\nV 0 -1 0 R\nV 0 0 1 R\n"
                      "F\nC 1\nV 0 1 2\nE\nF\nC 1\nV 1 0 3\nE\nF\nC 1\nV 0 1 4\nE\nE"));
  EXPECT_TRUE(has_edge(edges, 0, 1));
}

TEST(Edges, FacesNotDrawnGiveNoEdges) {
  // A line (two vertices), a point and a face naming a missing vertex.
  std::vector<srfview::FeatureEdge> edges =
      edges_of(parsed("SURF\nV 0 0 0 R\nV 1 0 0 R\nV 0 1 0 R\nF\nC 1\nV 0 1\nE\nF\nC 1\nV 2\nE\n"
                      "F\nC 1\nV 0 1 7\nE\nE"));
  EXPECT_TRUE(edges.empty());
}

// A grid of quads in a few colours over a bumpy height field, with faces laid over it twice,
// fans of three faces along one edge, faces that repeat a corner or name no vertex, in an
// order that scatters them.
srfview::Model scattered_mesh() {
  constexpr int kSide = 40;
  std::string text = "SURF\n";
  for (int i = 0; i <= kSide; ++i) {
    for (int j = 0; j <= kSide; ++j) {
      char line[80];
      std::snprintf(line, sizeof line, "V %d %d %.3f R\n", i, j,
                    (i * 7 + j * 3) % 5 == 0 ? 1.5 : 0.1 * ((i * j) % 3));
      text += line;
    }
  }
  std::vector<std::string> blocks;
  for (int i = 0; i < kSide; ++i) {
    for (int j = 0; j < kSide; ++j) {
      int a = i * (kSide + 1) + j, b = a + 1, c = a + kSide + 2, d = a + kSide + 1;
      std::string colour = "C " + std::to_string((i / 8 + j / 8) % 3) + "\n";
      std::string corners = std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
                            " " + std::to_string(d);
      blocks.push_back("F\n" + colour + "V " + corners + "\nE\n");
      if ((i + j) % 11 == 0)
        blocks.push_back("F\n" + colour + "V " + corners + "\nE\n");
      if ((i * j) % 13 == 1)
        blocks.push_back("F\n" + colour + "V " + std::to_string(a) + " " + std::to_string(b) + " " +
                         std::to_string(a + 2 * (kSide + 1)) + "\nE\n");
      if ((i + 2 * j) % 17 == 0)
        blocks.push_back("F\n" + colour + "V " + std::to_string(a) + " " + std::to_string(a) + " " +
                         std::to_string(c) + " " + std::to_string(d) + "\nE\n");
      if ((i + j) % 29 == 0)
        blocks.push_back("F\n" + colour + "V " + std::to_string(a) + " 99999 " + std::to_string(c) +
                         "\nE\n");
    }
  }
  for (std::size_t k = 0; k < blocks.size(); ++k)
    std::swap(blocks[k], blocks[(k * 7919) % blocks.size()]);
  for (const std::string& block : blocks)
    text += block;
  return parsed(text + "E");
}

// The same edges in the same order, however many threads list and judge them.
TEST(Edges, SameWhateverTheThreads) {
  srfview::Model model = scattered_mesh();
  srfview::Normals normals;
  for (const srfview::Face& face : model.faces)
    normals.push_back(srfview::face_normal(model, face));
  auto listed = [&](std::size_t threads) {
    std::vector<std::uint32_t> out;
    for (const srfview::FeatureEdge& e : srfview::feature_edges(model, normals, threads))
      out.insert(out.end(), {e.a, e.b, e.face, e.other_face});
    return out;
  };
  std::vector<std::uint32_t> one = listed(1);
  ASSERT_GT(one.size(), 4u * 100);
  for (std::size_t threads : {2u, 3u, 4u, 5u, 8u, 16u})
    EXPECT_TRUE(listed(threads) == one) << threads << " threads";
}

}  // namespace
