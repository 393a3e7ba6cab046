// Whole SURF files written by stage 2 from hand-written work files, byte for byte.
#include <gtest/gtest.h>

#include "surf/messages.h"
#include "tests/surf/fixture.h"

namespace {

using surf_test::crlf;
using test_support::TempDir;

constexpr const char* kSquareVertices =
    "0.0000 0.0000 0.0000\n"
    "100.0000 0.0000 0.0000\n"
    "100.0000 100.0000 0.0000\n"
    "0.0000 100.0000 0.0000\n";

constexpr const char* kSquareFaces =
    "fac 1 {\n"
    "3 V(0 1 2) M(0) UV(0 0 1 0 1 1)\n"
    "4 V(0 2 3 1) M(1)\n"
    "}\n";

// One object of four vertices, a red opaque triangle and a blue quadrangle of the given
// alpha with a non-zero emission.
surf_test::WorkFileTexts square_model(const std::string& blue_alpha) {
  surf_test::WorkFileTexts w;
  w.ver = kSquareVertices;
  w.vern = " 4\n";
  w.face = kSquareFaces;
  w.mat =
      "\"red\" col(1.000 0.000 0.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) "
      "power(5.00)\n"
      "\"blue\" col(0.000 0.000 1.000 " +
      blue_alpha + ") dif(0.800) amb(0.600) emi(1.000) spc(0.000) power(5.00)\n" +
      surf_test::catch_all_line(2);
  w.material_count = 2;
  w.total_face_count = 2;
  return w;
}

TEST(SurfLayout, TranslucentSquareGivesThe19LineFileOf171Bytes) {
  TempDir dir;
  auto run = surf_test::convert(square_model("0.500"));
  std::string expected = crlf(std::string(surf_test::kSquareHead) + "\n\nZA 1 127\n\nE");
  EXPECT_EQ(run.surf, expected);
  EXPECT_EQ(run.surf.size(), 171u);
  EXPECT_EQ(run.conversion.error_number, 0);
  EXPECT_FALSE(run.conversion.work_files.holds(core::WorkFile::kSc));
  EXPECT_EQ(run.console, surf_test::kSquareStage2Console);
  // Every work file is gone; only the SURF file stays.
  EXPECT_EQ(test_support::list_dir(dir.path()), std::vector<std::string>{surf_test::kSurfName});
}

TEST(SurfLayout, OpaqueSquareGivesThe155ByteFile) {
  TempDir dir;
  auto run = surf_test::convert(square_model("1.000"));
  EXPECT_EQ(run.surf, crlf(std::string(surf_test::kSquareHead) + "E"));
  EXPECT_EQ(run.surf.size(), 155u);
  EXPECT_FALSE(run.conversion.work_files.created(core::WorkFile::kSc));
  EXPECT_EQ(test_support::list_dir(dir.path()), std::vector<std::string>{surf_test::kSurfName});
}

TEST(SurfLayout, ModelWithoutFacesIsHeaderVerticesAndEndLine) {
  TempDir dir;
  surf_test::WorkFileTexts w;
  w.ver = kSquareVertices;
  w.vern = " 4\n";
  w.mat = surf_test::catch_all_line(0);
  auto run = surf_test::convert(w);
  EXPECT_EQ(run.surf, crlf("SURF\n"
                           "V 0.000 0.000 0.000 R\n"
                           "V 100.000 0.000 0.000 R\n"
                           "V 100.000 100.000 0.000 R\n"
                           "V 0.000 100.000 0.000 R\n"
                           "E"));
  // The stop test ends the material loop at its first character: no material is opened.
  EXPECT_EQ(run.console.find("Converting faces"), std::string::npos);
  EXPECT_NE(run.console.find(surf::kConversionCompleted), std::string::npos);
  EXPECT_EQ(test_support::list_dir(dir.path()), std::vector<std::string>{surf_test::kSurfName});
}

TEST(SurfLayout, TranslucentMaterialWithoutFacesLeavesAnEmptyList) {
  TempDir dir;
  surf_test::WorkFileTexts w = surf_test::one_face_model("");
  w.face = "fac 1 {\n3 V(0 1 2) M(1)\n}\n";
  w.mat =
      "\"glass\" col(1.000 1.000 1.000 0.500) emi(0.000)\n"
      "\"red\" col(1.000 0.000 0.000 1.000) emi(0.000)\n" +
      surf_test::catch_all_line(2);
  w.material_count = 2;
  auto run = surf_test::convert(w);
  EXPECT_EQ(run.surf,
            crlf(std::string(surf_test::kOneFaceVertexLines) + "F\nC 992\nV 0 1 2\nE\n\n\n\nE"));
  EXPECT_NE(run.console.find("\nMaterial 1 had no face\nTotally converted 0/1 faces. (0.00%)"),
            std::string::npos);
  EXPECT_FALSE(test_support::file_exists("sc.$$$"));
}

}  // namespace
