// Stage 1 run in-process on small MQO documents: the work files it leaves, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/conversion.h"
#include "tests/scan/fixtures.h"
#include "tests/support/cases.h"
#include "tests/support/conversion_runs.h"
#include "tests/support/test_support.h"

namespace {

using namespace scan_fixtures;
using test_support::crlf;
using test_support::list_dir;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

struct Stage1Files {
  conversion_runs::Stage1Run run;
  std::string ver, vern, face, mat, surf;
  std::vector<std::string> names;  // the directory afterwards
};

// Writes the document as model.mqo in the current directory and runs stage 1 on it.
Stage1Files run_stage1_on(const std::string& mqo) {
  write_file("model.mqo", mqo);
  Stage1Files r;
  r.run = conversion_runs::run_stage1_here("model.mqo", "model.srf");
  r.ver = read_file("ver.$$$");
  r.vern = read_file("vern.$$$");
  r.face = read_file("face.$$$");
  r.mat = read_file("mat.$$$");
  r.surf = read_file("model.srf");
  r.names = list_dir(".");
  return r;
}

const std::string kCatchAll1 = "\"mat1\" col(0.000 0.000 1.000 1.000) emi(0.000)\n";
const std::string kCatchAll2 = "\"mat2\" col(0.000 0.000 1.000 1.000) emi(0.000)\n";
const std::string kCatchAll3 = "\"mat3\" col(0.000 0.000 1.000 1.000) emi(0.000)\n";
const std::string kVerTriangle = "0 0 0\n1 0 0\n0 1 0\n";
const std::string kFaceGroupTriangle = "3 V(0 1 2) M(0)\n}\n";

TEST(Stage1OneTriangleModel, SplitsTheModelIntoTheFourWorkFiles) {
  TempDir dir;
  Stage1Files r = run_stage1_on(kOneTriangleModel);
  EXPECT_EQ(r.run.conversion.error_number, core::kErrorNone);
  EXPECT_EQ(r.run.stage1.handover.material_count, 1);
  EXPECT_EQ(r.run.stage1.handover.total_face_count, 1);
  EXPECT_EQ(r.run.stage1.object_count, 1);
  EXPECT_EQ(r.run.stage1.handover.material_header_line, 4);
  EXPECT_FALSE(r.run.conversion.first_failure);
  EXPECT_EQ(r.ver, crlf("0.0000 0.0000 0.0000\n100.0000 0.0000 0.0000\n0.0000 100.0000 0.0000\n"));
  EXPECT_EQ(r.vern, crlf(" 3\n"));
  EXPECT_EQ(r.face, crlf("fac 1 {\n3 V(0 1 2) M(0) UV(0.00000 0.00000 1.00000 0.00000 0.00000 "
                         "1.00000)\n}\n"));
  EXPECT_EQ(r.mat, crlf("\"mat1\" col(1.000 1.000 1.000 1.000) dif(0.800) amb(0.600) emi(0.000) "
                        "spc(0.000) power(5.00)\n" +
                        kCatchAll2));
  EXPECT_EQ(r.surf, "SURF\r\n");
  EXPECT_EQ(r.names, (std::vector<std::string>{"face.$$$", "mat.$$$", "model.mqo", "model.srf",
                                               "ver.$$$", "vern.$$$"}));
}

TEST(Stage1OneTriangleModel, ReadsCarriageReturnLineEndsAsLineFeeds) {
  TempDir dir;
  Stage1Files r = run_stage1_on(crlf(kOneTriangleModel));
  EXPECT_EQ(r.run.conversion.error_number, core::kErrorNone);
  EXPECT_EQ(r.vern, crlf(" 3\n"));
  EXPECT_EQ(r.ver, crlf("0.0000 0.0000 0.0000\n100.0000 0.0000 0.0000\n0.0000 100.0000 0.0000\n"));
}

TEST(Stage1Counts, FaceTotalSaturatesInsteadOfWrapping) {
  TempDir dir;
  const std::string huge_faces =
      "Object \"o\" {\n" + kTriangleVertices + "\tface 2147483647 {\n\t\t3 V(0 1 2)\n\t}\n}\n";
  Stage1Files r = run_stage1_on(kHeader + huge_faces + "Object \"p\" {\n" + kTriangleVertices +
                                "\tface 5 {\n\t\t3 V(0 1 2)\n\t}\n}\nEof\n");
  EXPECT_EQ(r.run.conversion.error_number, core::kErrorNone);
  EXPECT_EQ(r.run.stage1.handover.total_face_count, 2147483647);
}

// Every work file stage 1 leaves, for one document.
struct WorkFilesCase {
  const char* name;
  std::string mqo;
  int error_number;
  std::string ver, vern, face, mat;  // as written, line feeds only
};

class Stage1WorkFiles : public testing::TestWithParam<WorkFilesCase> {};

TEST_P(Stage1WorkFiles, HoldExactlyTheModelParts) {
  const WorkFilesCase& c = GetParam();
  TempDir dir;
  Stage1Files r = run_stage1_on(c.mqo);
  EXPECT_EQ(r.run.conversion.error_number, c.error_number);
  EXPECT_EQ(r.ver, crlf(c.ver));
  EXPECT_EQ(r.vern, crlf(c.vern));
  EXPECT_EQ(r.face, crlf(c.face));
  EXPECT_EQ(r.mat, crlf(c.mat));
  EXPECT_FALSE(test_support::file_exists("tmp.$$$"));
}

const std::string kLongVertexLine = "1." + std::string(240, '1') + " 2.5 3.5\n";
const std::string kLongFaceLine =
    "3 V(0 1 2) M(0) UV(" + std::string(120, '0') + ") COL(" + std::string(150, '1') + ")\n";

const WorkFilesCase kWorkFilesCases[] = {
    {"TabsRemovedEverywhere",
     kHeader + "Material 2 {\n\t\"re\td\" col(1 0 0 1)\t\n\t\"b\" col(0 0 1 1)\n}\n" +
         "Object \"o\" {\n\tvertex 2 {\n\t\t1.0000 2.0000 3.0000\t\n\t\t4.0000\t 5.0000 6.0000\n"
         "\t}\n\tface 1 {\n\t\t2 V(0 1) \tM(0)\n\t}\n}\nEof\n",
     0, "1.0000 2.0000 3.0000\n4.0000 5.0000 6.0000\n", " 2\n", "fac 1 {\n2 V(0 1) M(0)\n}\n",
     "\"red\" col(1 0 0 1)\n\"b\" col(0 0 1 1)\n" + kCatchAll3},
    {"NoMaterialChunkGivesTheSingleCatchAllLine", kHeader + triangle_object("o") + "Eof\n", 0,
     kVerTriangle, " 3\n", "fac 1 {\n" + kFaceGroupTriangle, kCatchAll1},
    {"NegativeCountCopiesUpToTheCloser",
     kHeader + "Material -1 {\n\t" + kMaterialLine + "\t\"b\" col(0 0 1 1)\n}\n" +
         triangle_object("o") + "Eof\n",
     0, kVerTriangle, " 3\n", "fac 1 {\n" + kFaceGroupTriangle,
     kMaterialLine + "\"b\" col(0 0 1 1)\n" + kCatchAll3},
    {"ChunkCloserEndsTheMaterialCopy", kHeader + "Material 3 {\n\t" + kMaterialLine + "}\n", 1, "",
     "", "", kMaterialLine + kCatchAll2},
    {"InputEndingInsideTheMaterialCopy", kHeader + "Material 3 {\n\t" + kMaterialLine, 1, "", "",
     "", kMaterialLine + kCatchAll2},
    {"KeywordsInsideObjectNamesAreNoKeywords",
     kHeader + kOneMaterial + "Object \"BodyMaterial\" {\n\tfacet 59.5\n" + kTriangleVertices +
         kTriangleFace + "}\n" + triangle_object("eye_face L") + "Eof\n",
     0, kVerTriangle + kVerTriangle, " 3\n 3\n",
     "fac 1 {\n" + kFaceGroupTriangle + "fac 2 {\n" + kFaceGroupTriangle,
     kMaterialLine + kCatchAll2},
    {"VertexCountOfSixDigitsAndMoreReadWhole",
     kHeader + "Object \"a\" {\n\tvertex 123456 {\n\t\t1 2 3\n\t\t4 5 6\n\t}\n" + kTriangleFace +
         "}\nObject \"b\" {\n\tvertex 99999999999 {\n\t\t7 8 9\n\t}\n}\nEof\n",
     0, "1 2 3\n4 5 6\n7 8 9\n", " 123456\n 2147483647\n", "fac 1 {\n" + kFaceGroupTriangle,
     kCatchAll1},
    {"EmptyChunksClosedByTheirOwnCloser",
     kHeader + "Object \"empty\" {\n\tvertex 0 {\n\t}\n\tface 0 {\n\t}\n}\n" +
         triangle_object("b") + "Eof\n",
     0, kVerTriangle, " 0\n 3\n", "fac 1 {\n}\nfac 2 {\n" + kFaceGroupTriangle, kCatchAll1},
    {"ObjectWithoutFacesKeepsTheGroupsPaired",
     kHeader + "Object \"points\" {\n" + kTriangleVertices +
         "\tvertexattr {\n\t\tuid {\n\t\t\t1\n" + "\t\t}\n\t}\n}\n" + "Object \"eye_face R\" {\n" +
         kTriangleVertices + "\tvertexattr {\n\t}\n" + kTriangleFace + "}\nEof\n",
     0, kVerTriangle + kVerTriangle, " 3\n 3\n", "fac 1 {\n}\nfac 2 {\n" + kFaceGroupTriangle,
     kCatchAll1},
    {"OnlyTheFirstMaterialHeaderOpensTheCopy",
     kHeader + kOneMaterial + "MaterialEx2 1 {\n\tmaterial 0 {\n\t\tshadertype \"x\"\n\t}\n}\n" +
         "Material 1 {\n\t\"other\" col(0 1 0 1)\n}\n" + triangle_object("o") + "Eof\n",
     0, kVerTriangle, " 3\n", "fac 1 {\n" + kFaceGroupTriangle, kMaterialLine + kCatchAll2},
    {"LongLinesCopiedWhole",
     kHeader + "Object \"o\" {\n\tvertex 1 {\n\t\t" + kLongVertexLine + "\t}\n\tface 1 {\n\t\t" +
         kLongFaceLine + "\t}\n}\nEof\n",
     0, kLongVertexLine, " 1\n", "fac 1 {\n" + kLongFaceLine + "}\n", kCatchAll1},
    {"EofWithoutLineFeedEndsTheDocument", kHeader + triangle_object("o") + "Eof", 0, kVerTriangle,
     " 3\n", "fac 1 {\n" + kFaceGroupTriangle, kCatchAll1},
    {"UpperCaseEofIsNoEndMarker", kHeader + triangle_object("o") + "EOF\n", 1, kVerTriangle, " 3\n",
     "fac 1 {\n" + kFaceGroupTriangle, kCatchAll1},
    {"IndentationWithBlanks",
     kHeader + "  Material 1 {\n    " + kMaterialLine + "  }\nObject \"o\" {\n    vertex 2 {\n" +
         "        1 2 3\n        4  5 6\n    }\n    face 1 {\n        2 V(0 1)\n    }\n}\n  Eof\n",
     0, "1 2 3\n4  5 6\n", " 2\n", "fac 1 {\n2 V(0 1)\n}\n", kMaterialLine + kCatchAll2},
    {"EmptyLinesInsideChunksSkipped",
     kHeader + "Object \"o\" {\n\tvertex 3 {\n\t\t0 0 0\n\n\t\t1 0 0\n\t \t\n\t\t0 1 0\n\t}\n" +
         "\tface 2 {\n\n\t\t3 V(0 1 2) M(0)\n\t\t\n\t\t3 V(2 1 0) M(0)\n\t}\n}\nEof\n",
     0, kVerTriangle, " 3\n", "fac 1 {\n3 V(0 1 2) M(0)\n3 V(2 1 0) M(0)\n}\n", kCatchAll1},
    {"BinaryVertexChunkAsItsTextForm",
     kHeader + "Object \"b\" {\n\tBVertex 1 {\n\t\tVector 1 [12]\n" +
         std::string("\x00\x00\x80\x3f\x00\x00\x00\x80\x0a\x1a\x0d\x42\n", 13) + "\t}\n" +
         kTriangleFace + "}\nEof\n",
     0, "1.0000 -0.0000 35.2754\n", " 1\n", "fac 1 {\n" + kFaceGroupTriangle, kCatchAll1},
    {"UnreadableBinaryVertexChunk",
     kHeader + "Object \"b\" {\n\tBVertex 1 {\n\t\tVector 1 [12]\nxyz\x01\x02\n\t}\n" +
         kTriangleFace + "}\nEof\n",
     1, "", "", "", ""},
    {"VertexChunkBeforeAnyObject", kHeader + kTriangleVertices + triangle_object("o") + "Eof\n", 1,
     "", "", "", kCatchAll1},
};

INSTANTIATE_TEST_SUITE_P(Documents, Stage1WorkFiles, testing::ValuesIn(kWorkFilesCases),
                         test_support::CaseName());

TEST(Stage1Header, DocumentWithoutHeaderWritesNoSurfLine) {
  TempDir dir;
  Stage1Files r = run_stage1_on("Some text\n" + triangle_object("o") + "Eof\n");
  EXPECT_EQ(r.run.conversion.error_number, core::kErrorUnreadable);
  EXPECT_EQ(r.surf, "");
  EXPECT_EQ(r.ver, "");
}

// Input that is no model, or a model cut off anywhere, still ends in an error number, and
// a line of any length passes whole.
TEST(Stage1BadInput, EndsInAnOutcomeWhateverTheBytes) {
  std::string bytes_up_to_ctrl_z;
  for (int b = 0; b <= 26; ++b)
    bytes_up_to_ctrl_z += static_cast<char>(b);
  const std::string megabyte_line = std::string(1 << 20, '7') + " 1 2\n";
  struct Case {
    const char* name;
    std::string mqo;
    int error_number;
    std::size_t ver_size;  // bytes of "ver.$$$" on disk
  } cases[] = {
      {"ControlBytesAndNul", bytes_up_to_ctrl_z + kOneTriangleModel, 1, 0},
      {"HeaderThenNulBytes", kHeader + std::string("\0\0}\n\0vertex \0\n", 13), 1, 0},
      {"CutOffInsideTheFaceChunk", kOneTriangleModel.substr(0, kOneTriangleModel.find("M(0)")), 1,
       70},
      {"CutOffAfterTheVertexKeyword", kHeader + "Object \"o\" {\nvertex ", 1, 0},
      {"MegabyteVertexLine",
       kHeader + "Object \"o\" {\n\tvertex 1 {\n\t\t" + megabyte_line + "\t}\n" + kTriangleFace +
           "}\nEof\n",
       0, megabyte_line.size() + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Stage1Files r = run_stage1_on(c.mqo);
    EXPECT_EQ(r.run.conversion.error_number, c.error_number);
    EXPECT_EQ(r.ver.size(), c.ver_size);
    EXPECT_FALSE(test_support::file_exists("tmp.$$$"));
  }
}

// A work-file name taken by a directory: nothing after it is created, "tmp.$$$" is gone.
struct BlockedWorkFileCase {
  const char* name;
  const char* blocked;
  std::string mqo;
  std::set<core::WorkFile> created;
};

class Stage1BlockedWorkFile : public testing::TestWithParam<BlockedWorkFileCase> {};

TEST_P(Stage1BlockedWorkFile, FailsWithErrorTwoAndCreatesNothingMore) {
  const BlockedWorkFileCase& c = GetParam();
  TempDir dir;
  ASSERT_TRUE(std::filesystem::create_directory(c.blocked));
  Stage1Files r = run_stage1_on(c.mqo);
  EXPECT_EQ(r.run.conversion.error_number, core::kErrorCannotCreateWork);
  for (std::size_t i = 0; i < core::kWorkFileCount; ++i) {
    auto file = static_cast<core::WorkFile>(i);
    EXPECT_EQ(r.run.conversion.work_files.created(file), c.created.count(file) == 1)
        << core::work_file_name(file);
  }
  EXPECT_EQ(r.run.conversion.first_failure_place.file, c.blocked);
  std::set<std::string> expected{"model.mqo", "model.srf", c.blocked};
  for (core::WorkFile file : c.created) {
    if (file != core::WorkFile::kTmp)
      expected.insert(std::string(core::work_file_name(file)));
  }
  EXPECT_EQ(std::set<std::string>(r.names.begin(), r.names.end()), expected);
  EXPECT_TRUE(std::filesystem::is_directory(c.blocked));
}

using core::WorkFile;
const BlockedWorkFileCase kBlockedWorkFileCases[] = {
    {"Tmp", "tmp.$$$", kOneTriangleModel, {}},
    {"Ver", "ver.$$$", kOneTriangleModel, {WorkFile::kTmp}},
    {"Vern", "vern.$$$", kOneTriangleModel, {WorkFile::kTmp, WorkFile::kVer}},
    {"Face", "face.$$$", kOneTriangleModel, {WorkFile::kTmp, WorkFile::kVer, WorkFile::kVern}},
    {"MatAtTheMaterialChunk",
     "mat.$$$",
     kOneTriangleModel,
     {WorkFile::kTmp, WorkFile::kVer, WorkFile::kVern, WorkFile::kFace}},
    {"MatWithoutMaterialChunk",
     "mat.$$$",
     kHeader + triangle_object("o") + "Eof\n",
     {WorkFile::kTmp, WorkFile::kVer, WorkFile::kVern, WorkFile::kFace}},
};

INSTANTIATE_TEST_SUITE_P(WorkFiles, Stage1BlockedWorkFile, testing::ValuesIn(kBlockedWorkFileCases),
                         test_support::CaseName());

}  // namespace
