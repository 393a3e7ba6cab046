// End to end: the features of real MQO files that needed care, one small hand-written
// document each, converted by the real executable. Each case gives the SURF file byte for
// byte, or the error number the converter refuses the document with.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

using test_support::list_dir;
using test_support::read_file;
using test_support::run_program;
using test_support::TempDir;
using test_support::write_file;

constexpr const char* kAnswers = "m\ns\nok\nn\n";
constexpr const char* kMqoName = "m.mqo";
constexpr const char* kSurfName = "s.srf";

// A text with "\n" line ends as the SURF file stores it: each line feed as CR LF.
std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

const std::string kHeader = "Metasequoia Document\nFormat Text Ver 1.0\n\n";
const std::string kMaterial =
    "Material 1 {\n"
    "\t\"mat1\" col(1.000 0.502 0.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) "
    "power(5.00)\n"
    "}\n";
const std::string kTriangleVertices =
    "\tvertex 3 {\n"
    "\t\t0.0000 0.0000 0.0000\n"
    "\t\t100.0000 0.0000 0.0000\n"
    "\t\t0.0000 100.0000 0.0000\n"
    "\t}\n";
const std::string kTriangleFace =
    "\tface 1 {\n"
    "\t\t3 V(0 1 2) M(0) UV(0.00000 0.00000 1.00000 0.00000 0.00000 1.00000)\n"
    "\t}\n";
const std::string kTriangleObject =
    "Object \"obj1\" {\n" + kTriangleVertices + kTriangleFace + "}\n";

// The SURF file of the triangle of material 1 (red 31, green 16, blue 0).
const std::string kTriangleVertexLines =
    "V 0.000 0.000 0.000 R\nV 100.000 0.000 0.000 R\nV 0.000 100.000 0.000 R\n";
const std::string kTriangleSurf = "SURF\n" + kTriangleVertexLines + "F\nC 17376\nV 0 1 2\nE\nE";

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += piece;
  return out;
}

// A face line of several hundred characters: UV, COL, N and UID attributes after M(0).
std::string long_face_line() {
  return "\t\t3 V(0 1 2) M(0) UV(" + repeated("0.12345678 ", 5) + "0.12345678) COL(" +
         repeated("4294967295 ", 2) + "4294967295) N(" + repeated("-0.57735027 ", 8) +
         "-0.57735027) UID(" + repeated("123456789 ", 12) + "1)\n";
}

struct FeatureCase {
  const char* name;
  std::string mqo;
  std::string surf;  // with "\n" line ends; empty when the document is refused
  int error_number;
};

void PrintTo(const FeatureCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<FeatureCase> feature_cases() {
  return {
      {"TabIndentation", kHeader + kMaterial + kTriangleObject + "Eof\n", kTriangleSurf, 0},
      {"BlankIndentation",
       kHeader + kMaterial +
           "Object \"obj1\" {\n"
           "    vertex 3 {\n"
           "        0.0000 0.0000 0.0000\n"
           "        100.0000 0.0000 0.0000\n"
           "        0.0000 100.0000 0.0000\n"
           "    }\n"
           "    face 1 {\n"
           "        3 V(0 1 2) M(0)\n"
           "    }\n"
           "}\n"
           "Eof\n",
       kTriangleSurf, 0},
      {"CarriageReturnLineFeeds", crlf(kHeader + kMaterial + kTriangleObject + "Eof\n"),
       kTriangleSurf, 0},
      {"EofWithoutLineFeed", kHeader + kMaterial + kTriangleObject + "Eof", kTriangleSurf, 0},
      {"ChunksToPassOver",
       kHeader +
           "Scene {\n\tpos 15.8250275 31.7411652 1500\n\tdirlights 1 {\n\t\tlight {\n"
           "\t\t\tdir 0.408 0.408 0.816\n\t\t}\n\t}\n}\n"
           "IncludeXml \"model.xml\"\n"
           "CodePage 932\n"
           "BackImage {\n\tpers \"front.bmp\" 0.0 0.0 100.0 100.0\n}\n" +
           kMaterial + "Thumbnail 128 96 24 rgb raw {\n\t" + repeated("CF", 300) + "\n\t" +
           repeated("BF", 300) + "\n}\n" + kTriangleObject + "Eof\n",
       kTriangleSurf, 0},
      {"MaterialEx2AfterMaterial",
       kHeader + kMaterial +
           "MaterialEx2 1 {\n\tmaterial 0 {\n\t\tshadertype \"hlsl\"\n\t\tshadername \"glTF\"\n"
           "\t\tshaderparam 1 {\n\t\t\tMetallic float 0.25\n\t\t}\n\t}\n}\n" +
           kTriangleObject + "Eof\n",
       kTriangleSurf, 0},
      {"VertexattrBetweenVerticesAndFaces",
       kHeader + kMaterial + "Object \"obj1\" {\n" + kTriangleVertices +
           "\tvertexattr {\n\t\tuid {\n\t\t\t1\n\t\t\t2\n\t\t\t3\n\t\t}\n\t}\n" + kTriangleFace +
           "}\nEof\n",
       kTriangleSurf, 0},
      {"KeywordsInsideObjectNames",
       kHeader + kMaterial + "Object \"BodyMaterial\" {\n" + kTriangleVertices +
           "\tface 1 {\n\t\t3 V(0 1 2) M(0)\n\t}\n}\n" + "Object \"eye_face L\" {\n" +
           kTriangleVertices + "\tface 1 {\n\t\t3 V(2 1 0) M(0)\n\t}\n}\nEof\n",
       "SURF\n" + kTriangleVertexLines + kTriangleVertexLines +
           "F\nC 17376\nV 0 1 2\nE\nF\nC 17376\nV 5 4 3\nE\nE",
       0},
      {"ShiftJisNamesWithBraceTrailBytes",
       kHeader +
           "Material 1 {\n\t\"\x83\x7d\x83\x7b\" col(1.000 0.502 0.000 1.000) dif(0.800) "
           "amb(0.600) emi(0.000) spc(0.000) power(5.00)\n}\n"
           "Object \"\x83{\x83}\x83M\x83\\\" {\n" +
           kTriangleVertices + kTriangleFace + "}\nEof\n",
       kTriangleSurf, 0},
      {"NumbersWithAnyDecimalsAndExponents",
       kHeader + kMaterial +
           "Object \"obj1\" {\n\tvertex 3 {\n"
           "\t\t-100 100 100\n"
           "\t\t15.8250275 1.5e-005 0.0005\n"
           "\t\t12.3455 -0.0004 20.12345678901234567890\n"
           "\t}\n" +
           kTriangleFace + "}\nEof\n",
       "SURF\nV -100.000 100.000 100.000 R\nV 15.825 0.000 0.001 R\n"
       "V 12.346 0.000 20.123 R\nF\nC 17376\nV 0 1 2\nE\nE",
       0},
      {"BlankAfterParenthesisInVertexList",
       kHeader + kMaterial + "Object \"obj1\" {\n" + kTriangleVertices +
           "\tface 1 {\n\t\t3 V( 0 1 2) M(0)\n\t}\n}\nEof\n",
       kTriangleSurf, 0},
      {"NGonsAndEdges",
       kHeader + kMaterial + "Object \"obj1\" {\n\tvertex 12 {\n" +
           repeated("\t\t1.0000 2.0000 3.0000\n", 12) +
           "\t}\n\tface 3 {\n"
           "\t\t5 V(0 1 2 3 4) M(0)\n"
           "\t\t12 V(11 10 9 8 7 6 5 4 3 2 1 0) M(0)\n"
           "\t\t2 V(8 9) M(0)\n"
           "\t}\n}\nEof\n",
       "SURF\n" + repeated("V 1.000 2.000 3.000 R\n", 12) +
           "F\nC 17376\nV 0 1 2 3 4\nE\nF\nC 17376\nV 11 10 9 8 7 6 5 4 3 2 1 0\nE\n"
           "F\nC 17376\nV 8 9\nE\nE",
       0},
      {"LongFaceLine",
       kHeader + kMaterial + "Object \"obj1\" {\n" + kTriangleVertices + "\tface 1 {\n" +
           long_face_line() + "\t}\n}\nEof\n",
       kTriangleSurf, 0},
      {"ObjectWithoutFacesBeforeAnother",
       kHeader + kMaterial + "Object \"helper\" {\n" + kTriangleVertices + "}\n" +
           "Object \"obj2\" {\n" + kTriangleVertices + kTriangleFace + "}\nEof\n",
       "SURF\n" + kTriangleVertexLines + kTriangleVertexLines + "F\nC 17376\nV 3 4 5\nE\nE", 0},
      {"EmptyChunks",
       kHeader + kMaterial + "Object \"empty\" {\n\tvertex 0 {\n\t}\n\tface 0 {\n\t}\n}\n" +
           kTriangleObject + "Object \"empty2\" {\n\tvertex 0 {\n\t}\n\tface 0 {\n\t}\n}\nEof\n",
       kTriangleSurf, 0},
      {"FacesWithoutMaterialTag",
       kHeader + "Object \"obj1\" {\n" + kTriangleVertices +
           "\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\n" + "Eof\n",
       "SURF\n" + kTriangleVertexLines + "F\nC 31\nV 0 1 2\nE\nE", 0},
      {"MaterialLinesAsExportersWriteThem",
       kHeader +
           "Material 4 {\n"
           "\t\"a\" shader(3) uid(1) dbls(1) col(0.71 1 0.5 1) dif(0.8)\n"
           "\t\"b\" vcol(1) amb_col(0.5 0.5 0.5) col(1.000 0.000 0.000 1.000) tex(\"b.png\") "
           "emi(1.000)\n"
           "\t\"c\" dif(0.800) emi(0.000)\n"
           "\t\"d\" col(0.000 0.000 1.000 0.500) dif(0.800) amb(0.600) emi(0.000)\n"
           "}\n"
           "Object \"obj1\" {\n" +
           kTriangleVertices +
           "\tface 4 {\n\t\t3 V(0 1 2) M(3)\n\t\t3 V(0 1 2) M(2)\n\t\t3 V(0 1 2) M(1)\n"
           "\t\t3 V(0 1 2) M(0)\n\t}\n}\nEof\n",
       "SURF\n" + kTriangleVertexLines +
           "F\nC 32464\nV 0 1 2\nE\nF\nC 992\nB\nV 0 1 2\nE\nF\nC 32767\nV 0 1 2\nE\n"
           "F\nC 31\nV 0 1 2\nE\n\n\nZA 3 127\n\nE",
       0},
      {"TranslucentEmissiveMaterial",
       kHeader +
           "Material 1 {\n\t\"mat1\" vcol(1) col(1.000 0.282 0.298 0.762) dif(0.863) amb(0.625) "
           "emi(0.325) spc(0.325) power(3.75) reflect(0.188) refract(1.300)\n}\n" +
           kTriangleObject + "Eof\n",
       "SURF\n" + kTriangleVertexLines + "F\nC 10217\nB\nV 0 1 2\nE\n\n\nZA 0 61\n\nE", 0},
      {"BinaryVertexChunk",
       kHeader + kMaterial + kTriangleObject +
           "Object \"obj2\" {\n\tBVertex 3 {\n\t\tVector 3 [36]\n" +
           std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                       "\x00\x00\xc8\x42\x00\x00\x00\x00\x00\x00\x00\x00"
                       "\x00\x00\x00\x00\x00\x00\xc8\x42\x00\x00\x00\x00\n",
                       37) +
           "\t}\n" + kTriangleFace + "}\nEof\n",
       "SURF\n" + kTriangleVertexLines + kTriangleVertexLines +
           "F\nC 17376\nV 0 1 2\nE\nF\nC 17376\nV 3 4 5\nE\nE",
       0},
      {"NoEofLine", kHeader + kMaterial + kTriangleObject, "", 1},
      {"NoObject", kHeader + "Scene {\n\tpos 0.0000 0.0000 1500.0000\n}\n" + kMaterial + "Eof\n",
       "", 1},
      {"ColourValueOfFiveCharacters",
       kHeader +
           "Material 1 {\n\t\"m\" col(0.5648 0.5648 0.5648 1) dif(1) amb(0.353) emi(0) spc(0.15) "
           "power(5)\n}\n" +
           kTriangleObject + "Eof\n",
       "", 4},
  };
}

class CorpusFeature : public testing::TestWithParam<FeatureCase> {};

TEST_P(CorpusFeature, ConvertsOrRefusesCleanly) {
  const FeatureCase& c = GetParam();
  TempDir dir;
  write_file(kMqoName, c.mqo);
  auto run = run_program(dir.path(), kAnswers);
  ASSERT_FALSE(run.timed_out);
  std::string error_line = "Error number " + std::to_string(c.error_number);
  if (c.error_number == 0) {
    EXPECT_EQ(run.output.find("Error number"), std::string::npos) << run.output;
    EXPECT_EQ(read_file(kSurfName), crlf(c.surf));
    EXPECT_EQ(list_dir("."), (std::vector<std::string>{kMqoName, kSurfName}));
  } else {
    EXPECT_NE(run.output.find(error_line), std::string::npos) << run.output;
    EXPECT_EQ(list_dir("."), std::vector<std::string>{kMqoName});
  }
  EXPECT_EQ(read_file(kMqoName), c.mqo);
  EXPECT_NE(run.output.find("Finish all processes!!"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(RealWorld, CorpusFeature, testing::ValuesIn(feature_cases()),
                         [](const testing::TestParamInfo<FeatureCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

}  // namespace
