// The face pass of stage 2: which faces each material line takes, their indices, the
// translucency pairs, the report lines, and what "face.$$$" holds between passes.
#include <gtest/gtest.h>

#include "surf/stage2_state.h"
#include "tests/support/cases.h"
#include "tests/surf/fixture.h"

namespace {

using surf_test::crlf;
using test_support::read_file;
using test_support::TempDir;

// Single face-file passes run by hand, as the material loop runs them, on the work files handed to
// the conversion.
struct PassHarness {
  core::Conversion conversion;
  surf::Stage2State state;
  platform::OwnedTextFile surf;

  PassHarness(std::int32_t material_count, std::int32_t total_face_count) {
    state.handover.material_count = material_count;
    state.handover.total_face_count = total_face_count;
    state.conversion = &conversion;
    surf = platform::open_owned_text_file(surf_test::kSurfName, platform::TextMode::kWrite);
    state.surf_file = surf.get();
  }
  PassHarness(const PassHarness&) = delete;
  PassHarness& operator=(const PassHarness&) = delete;

  void hand_over(core::WorkFile file, const std::string& text) {
    surf_test::hand_over(conversion, file, text);
  }

  void make_translucent(std::int32_t value) {
    if (state.translucency_file == nullptr) {
      state.translucency_file = conversion.work_files.create(core::WorkFile::kSc);
      state.translucency_file_flag = true;
    }
    state.translucency_state = surf::kTranslucencyTranslucent;
    state.translucency_value = value;
  }

  // Runs the pass of one material; returns what it printed.
  std::string pass(std::int32_t material_number, const char* colour_code, bool bright) {
    state.material_number = material_number;
    state.colour_code_text = colour_code;
    state.bright = bright;
    platform::console_flush();
    testing::internal::CaptureStdout();
    surf::emit_faces_from_face_file(state);
    platform::console_flush();
    return testing::internal::GetCapturedStdout();
  }

  std::string surf_bytes() {
    surf.discard();
    state.surf_file = nullptr;
    return read_file(surf_test::kSurfName);
  }
};

TEST(SurfFaces, TwoMaterialsTwoPasses) {
  TempDir dir;
  PassHarness h(2, 2);
  h.hand_over(core::WorkFile::kVern, " 4\n");
  h.hand_over(core::WorkFile::kFace,
              "fac 1 {\n3 V(0 1 2) M(0) UV(0 0 1 0 1 1)\n4 V(0 2 3 1) M(1)\n}\n");

  std::string first = h.pass(1, "992", false);
  EXPECT_EQ(first,
            "\nConverted a face\nMaterial 1 had a face\nTotally converted 1/2 faces. (50.00%)");
  EXPECT_EQ(read_file("face.$$$"), crlf("fac 1 {\n4 V(0 2 3 1) M(1)\n"));
  EXPECT_EQ(h.state.faces_written, 1);

  h.make_translucent(127);
  std::string second = h.pass(2, "31", true);
  EXPECT_EQ(second,
            "\nConverted a face\nMaterial 2 had a face\nTotally converted 2/2 faces. (100.00%)");
  EXPECT_EQ(read_file("face.$$$"), crlf("fac 1 {\n"));
  EXPECT_EQ(h.state.faces_written, 2);
  EXPECT_EQ(h.state.pair_counter, 1);
  EXPECT_FALSE(h.state.bright);
  EXPECT_EQ(h.state.translucency_state, surf::kTranslucencyOpaque);

  EXPECT_EQ(h.surf_bytes(), crlf("F\nC 992\nV 0 1 2\nE\nF\nC 31\nB\nV 0 2 3 1\nE\n"));
  EXPECT_TRUE(h.conversion.work_files.finish_writing(core::WorkFile::kSc));
  EXPECT_EQ(read_file("sc.$$$"), crlf("\nZA 1 127"));
}

TEST(SurfFaces, LongLinesAreCarriedWholeAndTheirTagFound) {
  TempDir dir;
  std::string uv = "UV(";
  for (int i = 0; i < 40; ++i)
    uv += "0.12345 0.67890 ";
  uv += ")";
  std::string indices;
  std::string v_line = "V";
  for (int i = 0; i < 40; ++i) {
    indices += (i == 0 ? "" : " ") + std::to_string(100000 + i);
    v_line += " " + std::to_string(100000 + i);
  }
  std::string tagged_late = "4 V(0 1 2 3) " + uv + " M(1)\n";
  std::string many_vertices = "40 V(" + indices + ") M(0) " + uv + "\n";
  ASSERT_GT(tagged_late.size(), 600u);
  PassHarness h(2, 2);
  h.hand_over(core::WorkFile::kVern, " 4\n");
  h.hand_over(core::WorkFile::kFace, "fac 1 {\n" + tagged_late + many_vertices + "}\n");

  h.pass(1, "992", false);
  EXPECT_EQ(read_file("face.$$$"), crlf("fac 1 {\n" + tagged_late));
  h.pass(2, "31", false);
  EXPECT_EQ(read_file("face.$$$"), crlf("fac 1 {\n"));
  EXPECT_EQ(h.surf_bytes(), crlf("F\nC 992\n" + v_line + "\nE\nF\nC 31\nV 0 1 2 3\nE\n"));
}

struct IndexCase {
  const char* name;
  const char* face_line;
  const char* v_line;
};

const IndexCase kIndexCases[] = {
    {"BlankAfterTheParenthesis", "3 V( 0 1 2) M(0)", "V 0 1 2"},
    {"RunsOfBlanks", "3 V(0  1   2 ) M(0)", "V 0 1 2"},
    {"TwelveVertices", "12 V(0 1 2 3 4 5 6 7 8 9 10 11) M(0)", "V 0 1 2 3 4 5 6 7 8 9 10 11"},
    {"TwoVertexEdge", "2 V(8 9)", "V 8 9"},
    {"EveryIndexReadWhateverTheCount", "3 V(0 1 2 3) M(0)", "V 0 1 2 3"},
    {"HugeIndexSaturates", "3 V(99999999999 0 1) M(0)", "V 2147483647 0 1"},
    {"IndexListNeverClosed", "3 V(5 6 7", "V 5 6 7"},
};

class SurfFaceIndices : public testing::TestWithParam<IndexCase> {};

// The catch-all pass writes every face, so the face line alone decides the V line.
TEST_P(SurfFaceIndices, VLineListsTheIndicesRead) {
  const IndexCase& c = GetParam();
  TempDir dir;
  surf_test::WorkFileTexts w;
  w.vern = " 20\n";
  w.face = std::string("fac 1 {\n") + c.face_line + "\n}\n";
  w.mat = surf_test::catch_all_line(0);
  w.total_face_count = 1;
  auto run = surf_test::convert(w);
  EXPECT_EQ(run.surf, crlf(std::string("SURF\nF\nC 31\n") + c.v_line + "\nE\nE"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SurfFaceIndices, testing::ValuesIn(kIndexCases),
                         test_support::CaseName());

std::string material_lines(int count) {
  std::string lines;
  for (int i = 1; i <= count; ++i)
    lines += "\"m" + std::to_string(i) + "\" col(1.000 0.000 0.000 1.000) emi(0.000)\n";
  return lines + surf_test::catch_all_line(count);
}

// The V lines of the face blocks, in file order.
std::vector<std::string> v_lines(const std::string& surf) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while ((at = surf.find("\r\nV ", at)) != std::string::npos) {
    std::size_t end = surf.find("\r\n", at + 2);
    lines.push_back(surf.substr(at + 2, end - at - 2));
    at = end;
  }
  return lines;
}

// Face passes over several materials and objects: which pass takes each face, the index
// offset of each object, and the bright flag of each material.
struct PassCase {
  const char* name;
  int material_count;
  int total_face_count;
  const char* vern;
  const char* face;
  std::string mat;
  const char* face_blocks;   // the SURF file after its header, "\n" line ends
  const char* console_text;  // a text the console must hold, or nullptr
};

const std::string kLampAndWall =
    "\"lamp\" col(1.000 1.000 1.000 1.000) emi(0.500)\n"
    "\"wall\" col(1.000 0.000 0.000 1.000) emi(0.000)\n" +
    surf_test::catch_all_line(2);

const std::vector<PassCase> kPassCases = {
    {"TagM1TakesNeitherM10NorM11", 12, 3, " 9\n",
     "fac 1 {\n3 V(0 1 2) M(11)\n3 V(3 4 5) M(10)\n3 V(6 7 8) M(1)\n}\n", material_lines(12),
     "F\nC 992\nV 6 7 8\nE\nF\nC 992\nV 3 4 5\nE\nF\nC 992\nV 0 1 2\nE\nE",
     "\nMaterial 1 had no face\nTotally converted 0/3 faces. (0.00%)"
     "\n\n\nConverting faces, having material 2/12\nConverted a face\nMaterial 2 had a face"},
    {"IndicesOfLaterObjectsAreOffset", 1, 3, " 4\n 3\n 5\n",
     "fac 1 {\n3 V(0 1 2) M(0)\n}\nfac 2 {\n3 V(0 1 2) M(0)\n}\nfac 3 {\n3 V(0 1 2) M(0)\n}\n",
     material_lines(1), "F\nC 992\nV 0 1 2\nE\nF\nC 992\nV 4 5 6\nE\nF\nC 992\nV 7 8 9\nE\nE",
     nullptr},
    {"ObjectEmptiedByAnEarlierPassStillCountsForTheOffsets", 2, 3, " 4\n 3\n 5\n",
     "fac 1 {\n3 V(0 1 2) M(1)\n}\nfac 2 {\n3 V(0 1 2) M(0)\n}\nfac 3 {\n3 V(0 1 2) M(1)\n}\n",
     material_lines(2), "F\nC 992\nV 4 5 6\nE\nF\nC 992\nV 0 1 2\nE\nF\nC 992\nV 7 8 9\nE\nE",
     nullptr},
    {"BrightOnlyOnFacesOfEmissiveMaterials", 2, 3, " 3\n",
     "fac 1 {\n3 V(0 1 2) M(1)\n3 V(2 1 0) M(0)\n3 V(1 2 0) M(0)\n}\n", kLampAndWall,
     "F\nC 32767\nB\nV 2 1 0\nE\nF\nC 32767\nB\nV 1 2 0\nE\nF\nC 992\nV 0 1 2\nE\nE", nullptr},
};

class SurfFacePasses : public testing::TestWithParam<PassCase> {};

TEST_P(SurfFacePasses, WriteEachFaceInItsMaterialsBlock) {
  const PassCase& c = GetParam();
  TempDir dir;
  auto run = surf_test::convert({.vern = c.vern,
                                 .face = c.face,
                                 .mat = c.mat,
                                 .material_count = c.material_count,
                                 .total_face_count = c.total_face_count});
  EXPECT_EQ(run.surf, crlf(std::string("SURF\n") + c.face_blocks));
  if (c.console_text != nullptr) {
    EXPECT_NE(run.console.find(c.console_text), std::string::npos) << run.console;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SurfFacePasses, testing::ValuesIn(kPassCases),
                         test_support::CaseName());

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += piece;
  return out;
}

struct PairCase {
  const char* name;
  int first_faces;   // faces of a material of translucency value 127
  int second_faces;  // faces of the next material, translucency value 191
  const char* list;  // the translucency list
};

const PairCase kPairCases[] = {
    {"SevenAndFive", 7, 5,
     "\nZA 0 127 1 127 2 127 3 127 4 127 5 127 6 127 7 191 8 191 9 191\nZA 10 191 11 191"},
    {"NineAndThree", 9, 3,
     "\nZA 0 127 1 127 2 127 3 127 4 127 5 127 6 127 7 127 8 127 9 191\nZA 10 191 11 191"},
    {"TwelveOfOne", 12, 0,
     "\nZA 0 127 1 127 2 127 3 127 4 127 5 127 6 127 7 127 8 127 9 127\nZA 10 127 11 127"},
};

const std::string kHalfAndQuarter =
    "\"half\" col(1.000 1.000 1.000 0.500) emi(0.000)\n"
    "\"quarter\" col(1.000 1.000 1.000 0.250) emi(0.000)\n" +
    surf_test::catch_all_line(2);

class SurfTranslucencyPairs : public testing::TestWithParam<PairCase> {};

TEST_P(SurfTranslucencyPairs, TenPairsToAZaLineAcrossMaterials) {
  const PairCase& c = GetParam();
  TempDir dir;
  int faces = c.first_faces + c.second_faces;
  auto run =
      surf_test::convert({.vern = " 3\n",
                          .face = "fac 1 {\n" + repeated("3 V(0 1 2) M(0)\n", c.first_faces) +
                                  repeated("3 V(0 1 2) M(1)\n", c.second_faces) + "}\n",
                          .mat = kHalfAndQuarter,
                          .material_count = 2,
                          .total_face_count = faces});
  std::string tail = crlf(std::string("V 0 1 2\nE\n\n") + c.list + "\n\nE");
  ASSERT_GE(run.surf.size(), tail.size());
  EXPECT_EQ(run.surf.substr(run.surf.size() - tail.size()), tail);
  EXPECT_EQ(v_lines(run.surf).size(), static_cast<std::size_t>(faces));
}

INSTANTIATE_TEST_SUITE_P(Cases, SurfTranslucencyPairs, testing::ValuesIn(kPairCases),
                         test_support::CaseName());

struct CatchAllCase {
  const char* name;
  int faces;  // faces naming no material, or one beyond the list
  int total;  // the face count of stage 1
  const char* report;
};

const CatchAllCase kCatchAllCases[] = {
    {"OneFace", 1, 1,
     "\nConverted a face had been having no mterial\nTotally converted 1/1 faces. (100.00%)"},
    {"SeveralFaces", 3, 3,
     "\nConverted faces\n3 faces had no material\nTotally converted 3/3 faces. (100.00%)"},
    {"SeventeenOfEighteen", 17, 18,
     "\nConverted faces\n17 faces had no material\nTotally converted 17/18 faces. (94.44%)"},
    {"FourOfNine", 4, 9,
     "\nConverted faces\n4 faces had no material\nTotally converted 4/9 faces. (44.45%)"},
};

class SurfCatchAll : public testing::TestWithParam<CatchAllCase> {};

TEST_P(SurfCatchAll, TakesEveryFaceLeft) {
  const CatchAllCase& c = GetParam();
  TempDir dir;
  // Faces without a tag and faces of material 8 of a list of none, by turns.
  auto run = surf_test::convert({.vern = " 3\n",
                                 .face = "fac 1 {\n" +
                                         repeated("3 V(0 1 2)\n3 V(0 1 2) M(7)\n", c.faces / 2) +
                                         repeated("3 V(0 1 2)\n", c.faces % 2) + "}\n",
                                 .mat = surf_test::catch_all_line(0),
                                 .total_face_count = c.total});
  EXPECT_EQ(run.console.find("having material"), std::string::npos);
  EXPECT_NE(run.console.find(surf::kConvertingCatchAllFaces + std::string(c.report)),
            std::string::npos)
      << run.console;
  EXPECT_EQ(v_lines(run.surf).size(), static_cast<std::size_t>(c.faces));
  // When fewer faces were found than counted, the face work files stay.
  bool left = c.faces != c.total;
  EXPECT_EQ(test_support::file_exists("face.$$$"), left);
  EXPECT_EQ(test_support::file_exists("facd.$$$"), left);
  EXPECT_EQ(test_support::file_exists("vern.$$$"), left);
  EXPECT_TRUE(run.surf.ends_with("\r\nE\r\nE"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SurfCatchAll, testing::ValuesIn(kCatchAllCases),
                         test_support::CaseName());

TEST(SurfFaces, MoreFacesThanCountedShowAShareAbove100) {
  TempDir dir;
  surf_test::WorkFileTexts w;
  w.vern = " 3\n";
  w.face = "fac 1 {\n3 V(0 1 2) M(0)\n3 V(0 1 2) M(0)\n3 V(0 1 2) M(0)\n}\n";
  w.mat = material_lines(1);
  w.material_count = 1;
  w.total_face_count = 2;
  auto run = surf_test::convert(w);
  EXPECT_NE(run.console.find("\nConverted faces\nMaterial 1 had 3 faces\n"
                             "Totally converted 3/2 faces. (150.00%)"
                             "\n\n\nConverting faces, having no material"
                             "\nConverted faces\n0 faces had no material\n"
                             "Totally converted 3/2 faces. (150.00%)"),
            std::string::npos)
      << run.console;
  EXPECT_EQ(v_lines(run.surf).size(), 3u);
  EXPECT_TRUE(test_support::file_exists("face.$$$"));
}

}  // namespace
