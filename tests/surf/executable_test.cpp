// Whole conversions through the real executable: an MQO document in, the SURF file's
// bytes and stage 2's console messages out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/messages.h"
#include "scan/messages.h"
#include "tests/support/cases.h"
#include "tests/surf/fixture.h"

namespace {

constexpr const char* kAnswers = "square\nout\nok\nn\n";

std::string square_document(const std::string& blue_alpha) {
  return "Metasequoia Document\n"
         "Format Text Ver 1.0\n"
         "\n"
         "Material 2 {\n"
         "\t\"red\" col(1.000 0.000 0.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) "
         "power(5.00)\n"
         "\t\"blue\" col(0.000 0.000 1.000 " +
         blue_alpha +
         ") dif(0.800) amb(0.600) emi(1.000) spc(0.000) power(5.00)\n"
         "}\n"
         "Object \"square\" {\n"
         "\tvertex 4 {\n"
         "\t\t0.0000 0.0000 0.0000\n"
         "\t\t100.0000 0.0000 0.0000\n"
         "\t\t100.0000 100.0000 0.0000\n"
         "\t\t0.0000 100.0000 0.0000\n"
         "\t}\n"
         "\tface 2 {\n"
         "\t\t3 V(0 1 2) M(0) UV(0 0 1 0 1 1)\n"
         "\t\t4 V(0 2 3 1) M(1)\n"
         "\t}\n"
         "}\n"
         "Eof\n";
}

struct SquareCase {
  const char* name;
  const char* blue_alpha;
  const char* ending;  // what follows the face blocks
  std::size_t size;
};

const SquareCase kSquareCases[] = {
    {"Translucent", "0.500", "\n\nZA 1 127\n\nE", 171},
    {"Opaque", "1.000", "E", 155},
};

class SurfExecutable : public testing::TestWithParam<SquareCase> {};

TEST_P(SurfExecutable, ConvertsTheSquare) {
  const SquareCase& c = GetParam();
  test_support::TempDir dir;
  test_support::write_file("square.mqo", square_document(c.blue_alpha));
  auto run = test_support::launch({.dir = dir.path(), .input = kAnswers});
  ASSERT_FALSE(run.timed_out);
  std::string surf = test_support::read_file("out.srf");
  EXPECT_EQ(surf, surf_test::crlf(std::string(surf_test::kSquareHead) + c.ending));
  EXPECT_EQ(surf.size(), c.size);
  EXPECT_EQ(test_support::list_dir(dir.path()),
            (std::vector<std::string>{"out.srf", "square.mqo"}));
  EXPECT_NE(run.output.find(scan::kStage1Completed + surf_test::kSquareStage2Console +
                            dialog::kFinishAll),
            std::string::npos)
      << run.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, SurfExecutable, testing::ValuesIn(kSquareCases),
                         test_support::CaseName());

// A material chunk cut off right after "Eof" leaves the catch-all material glued to an
// unfinished line, whose face pass then comes at the last character of "mat.$$$". Every
// face is written, so no work file may stay behind. (The glued line has no colour list
// outside quotes, so its faces are white.)
TEST(LastMaterialLine, FacePassAtTheEndOfTheFileStillEndsTheFaceWork) {
  test_support::TempDir dir;
  test_support::write_file("m.mqo",
                           "Metase\nObject\nvertex 3\nface 1\no()M(0)\n}\nEof\nMaterial 1\n\"");
  test_support::Outcome run = test_support::launch({.dir = dir.path(), .input = "m\ns\nok\nn\n"});
  ASSERT_FALSE(run.timed_out);
  EXPECT_NE(run.output.find(surf::kConversionCompleted), std::string::npos);
  EXPECT_EQ(test_support::list_dir("."), (std::vector<std::string>{"m.mqo", "s.srf"}));
  EXPECT_EQ(test_support::read_file("s.srf"), "SURF\r\nF\r\nC 32767\r\nV\r\nE\r\nE");
}

}  // namespace
