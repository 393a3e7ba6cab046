// Stage 1 through the real executable: its console messages, byte for byte and in order,
// from "Starting conversion stage 1/2" up to its completion line or the failure report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/messages.h"
#include "scan/messages.h"
#include "tests/scan/fixtures.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

using namespace scan_fixtures;

constexpr const char* kAnswers = "name\nout\nok\nn\n";
const std::string kStart = scan::kStage1Start;
const std::string kFilesReady =
    kStart + scan::kCreatingTmp + scan::kFinishTmp + scan::kCreatingOthers + scan::kFinishOthers;
const std::string kCompleted = scan::kStage1Completed;
const std::string kReportStart = "\n\n\nError!!\n\nError number ";
const std::string kMaterialCopied =
    std::string(scan::kConvertingMaterials) + scan::kMaterialConverted;
const std::string kTriangleGroup1 =
    "\n\nConverting vertexes group 1 to temporary data\nConverted 3 vertexes"
    "\n\nConverting faces group 1 to temporary data\nConverted a face";
const std::string kNoMaterial = scan::kNoMaterial;
const std::string kNoObject = core::kNoObjectError;
const std::string kNoFaces = scan::kNoFaces;
const std::string kNoVertex = core::kNoVertexError;
const std::string kNotMetasequoia = core::kNotMetasequoiaError;
const std::string kCannotCreate = core::kCannotCreateWorkError;

// An object of a vertex chunk of some megabytes: more than one block of the copy.
std::string object_of_megabytes(const std::string& name) {
  constexpr int kVertices = 120000;
  std::string object = "Object \"" + name + "\" {\n\tvertex " + std::to_string(kVertices) + " {\n";
  for (int v = 0; v < kVertices; ++v)
    object += "\t\t123.4567 -234.5678 345.6789\n";
  return object + "\t}\n\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\n";
}

std::string lines(int count) {
  return "\n\n\nFinish converting " + std::to_string(count) + " lines to temporary datas";
}

// Stage 1's messages in the output, starting at the `nth` conversion (0 for the first):
// up to its completion line, or up to the failure report that follows a failed stage 1.
std::string stage1_part(const std::string& output, int nth = 0) {
  std::size_t begin = output.find(kStart);
  for (int i = 0; i < nth && begin != std::string::npos; ++i)
    begin = output.find(kStart, begin + 1);
  if (begin == std::string::npos)
    return "<stage 1 not started>";
  std::size_t completed = output.find(kCompleted, begin);
  std::size_t report = output.find(kReportStart, begin);
  if (completed != std::string::npos && completed < report)
    return output.substr(begin, completed + kCompleted.size() - begin);
  return output.substr(begin, report - begin);
}

// The number the failure report prints; 0 when there is no report.
int reported_error(const std::string& output) {
  std::size_t at = output.find(kReportStart);
  if (at == std::string::npos)
    return 0;
  return std::stoi(output.substr(at + kReportStart.size(), 1));
}

struct TranscriptCase {
  const char* name;
  std::string mqo;
  std::string stage1;      // the expected messages
  int error_number;        // as the failure report names it
  const char* blocked_by;  // a directory taking this work-file name, or nullptr
};

class Stage1Transcript : public testing::TestWithParam<TranscriptCase> {};

TEST_P(Stage1Transcript, PrintsTheMessagesInOrder) {
  const TranscriptCase& c = GetParam();
  test_support::TempDir dir;
  test_support::write_file("name.mqo", c.mqo);
  if (c.blocked_by != nullptr) {
    ASSERT_TRUE(std::filesystem::create_directory(c.blocked_by));
  }
  test_support::Outcome run = test_support::launch({.dir = dir.path(), .input = kAnswers});
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(stage1_part(run.output), c.stage1);
  EXPECT_EQ(reported_error(run.output), c.error_number);
}

const std::string kLongVertexLine = "1." + std::string(240, '1') + " 2.5 3.5\n";
const std::string kLongFaceLine = "3 V(0 1 2) M(0) UV(" + std::string(300, '0') + ")\n";
const std::string kFacelessObject = "Object \"points\" {\n" + kTriangleVertices + "}\n";

const TranscriptCase kTranscriptCases[] = {
    {"OneTriangleModel", kOneTriangleModel,
     kFilesReady + kMaterialCopied + kTriangleGroup1 +
         "\n\n\nA material has been found\n\nAn object has been found"
         "\n\nA face has been totally found\n\n3 vertexes have been totally found" +
         lines(17) + kCompleted,
     0, nullptr},
    {"NotMetasequoia", "Hello world\n" + triangle_object("o") + "Eof\n",
     kFilesReady + kNotMetasequoia + lines(0), 1, nullptr},
    {"VertexChunkBeforeObject", kHeader + kTriangleVertices + triangle_object("o") + "Eof\n",
     kFilesReady + kNoMaterial + kNoObject + kNoFaces + kNoVertex + lines(3), 1, nullptr},
    {"NoObject", kHeader + kOneMaterial + "Eof\n",
     kFilesReady + kMaterialCopied + "\n\n\nA material has been found" + kNoObject + kNoFaces +
         kNoVertex + lines(7),
     1, nullptr},
    {"NoVertex", kHeader + "Object \"o\" {\n}\nEof\n",
     kFilesReady + kNoMaterial + "\n\nAn object has been found" + kNoFaces + kNoVertex + lines(6),
     1, nullptr},
    {"NoEofLine", kHeader + kOneMaterial + triangle_object("o"),
     kFilesReady + kMaterialCopied + kTriangleGroup1 +
         "\n\n\nA material has been found\n\nAn object has been found"
         "\n\nA face has been totally found\n\n3 vertexes have been totally found" +
         lines(16),
     1, nullptr},
    {"NoFacesIsNoError", kHeader + kFacelessObject + "Eof\n",
     kFilesReady + "\n\nConverting vertexes group 1 to temporary data\nConverted 3 vertexes" +
         kNoMaterial + "\n\nAn object has been found" + kNoFaces +
         "\n\n3 vertexes have been totally found" + lines(11) + kCompleted,
     0, nullptr},
    {"ChunkCloserEndsTheMaterialCopy", kHeader + "Material 3 {\n\t" + kMaterialLine + "}\n",
     kFilesReady +
         "\n\nConverting material datas to temporary data\nA material data has been converted"
         "\n\n\nA material has been found" +
         kNoObject + kNoFaces + kNoVertex + lines(6),
     1, nullptr},
    {"EmptyChunksReportNoConvertedLines",
     kHeader + "Object \"e\" {\n\tvertex 0 {\n\t}\n\tface 0 {\n\t}\n}\n" + triangle_object("b") +
         "Eof\n",
     kFilesReady +
         "\n\nConverting vertexes group 1 to temporary data"
         "\n\nConverting faces group 1 to temporary data"
         "\n\nConverting vertexes group 2 to temporary data\nConverted 3 vertexes"
         "\n\nConverting faces group 2 to temporary data\nConverted a face" +
         kNoMaterial +
         "\n\n2 objects have been found\n\nA face has been totally found"
         "\n\n3 vertexes have been totally found" +
         lines(20) + kCompleted,
     0, nullptr},
    {"ObjectWithoutFacesAdvancesNoFaceGroupNumber",
     kHeader + kFacelessObject + triangle_object("eye_face R") + "Eof\n",
     kFilesReady +
         "\n\nConverting vertexes group 1 to temporary data\nConverted 3 vertexes"
         "\n\nConverting vertexes group 2 to temporary data\nConverted 3 vertexes"
         "\n\nConverting faces group 1 to temporary data\nConverted a face" +
         kNoMaterial +
         "\n\n2 objects have been found\n\nA face has been totally found"
         "\n\n6 vertexes have been totally found" +
         lines(21) + kCompleted,
     0, nullptr},
    {"UnreadableBinaryVertexChunkStopsAtTheCopy",
     kHeader + "Object \"b\" {\n\tBVertex 1 {\n\t\tVector 1 [12]\nxyz\n\t}\n" + kTriangleFace +
         "}\nEof\n",
     kStart + "\n\nCreating temporary file\nFinish creating temporary file" + lines(0), 1, nullptr},
    // Met after megabytes that the classifier read while they were copied: none of what it
    // found shows.
    {"UnreadableBinaryVertexChunkAfterMegabytes",
     kHeader + kOneMaterial + object_of_megabytes("big") + "Object \"b\" {\n\tBVertex 1 {\n" +
         "\t\tVector 1 [12]\nxyz\n\t}\n" + kTriangleFace + "}\nEof\n",
     kStart + "\n\nCreating temporary file\nFinish creating temporary file" + lines(0), 1, nullptr},
    {"EmptyFile", "", kFilesReady + kNotMetasequoia + lines(0), 1, nullptr},
    {"BlanksAndTabsOnly", " \t  \t ", kFilesReady + kNotMetasequoia + lines(0), 1, nullptr},
    {"LineEndsOnly", "\n \t\n\n", kFilesReady + kNotMetasequoia + lines(1), 1, nullptr},
    {"LongLinesCountedAsOneLineEach",
     kHeader + "Object \"o\" {\n\tvertex 1 {\n\t\t" + kLongVertexLine + "\t}\n\tface 1 {\n\t\t" +
         kLongFaceLine + "\t}\n}\nEof\n",
     kFilesReady +
         "\n\nConverting vertexes group 1 to temporary data\nConverted a vertex"
         "\n\nConverting faces group 1 to temporary data\nConverted a face" +
         kNoMaterial +
         "\n\nAn object has been found\n\nA face has been totally found"
         "\n\nA vertex has been totally found" +
         lines(12) + kCompleted,
     0, nullptr},
    {"EmptyLinesInChunksNotConvertedButCounted",
     kHeader + "Object \"o\" {\n\tvertex 3 {\n\t\t0 0 0\n\n\t\t1 0 0\n\t \t\n\t\t0 1 0\n\t}\n" +
         "\tface 2 {\n\n\t\t3 V(0 1 2) M(0)\n\t\t\n\t\t3 V(2 1 0) M(0)\n\t}\n}\nEof\n",
     kFilesReady +
         "\n\nConverting vertexes group 1 to temporary data\nConverted 3 vertexes"
         "\n\nConverting faces group 1 to temporary data\nConverted 2 faces" +
         kNoMaterial +
         "\n\nAn object has been found\n\n2 faces have been totally found"
         "\n\n3 vertexes have been totally found" +
         lines(19) + kCompleted,
     0, nullptr},
    {"EofWithoutLineFeed", kHeader + triangle_object("o") + "Eof",
     kFilesReady + kTriangleGroup1 + kNoMaterial +
         "\n\nAn object has been found\n\nA face has been totally found"
         "\n\n3 vertexes have been totally found" +
         lines(13) + kCompleted,
     0, nullptr},
    {"TmpCannotBeCreated", kOneTriangleModel, kStart + kCannotCreate + lines(0), 2, "tmp.$$$"},
    {"VerCannotBeCreated", kOneTriangleModel,
     kStart +
         "\n\nCreating temporary file\nFinish creating temporary file"
         "\n\nCreating other temporary files" +
         kCannotCreate + lines(0),
     2, "ver.$$$"},
    {"MatCannotBeCreated", kOneTriangleModel,
     kFilesReady + "\n\nConverting material datas to temporary data" + kCannotCreate +
         "\n\n\nA material has been found" + lines(4),
     2, "mat.$$$"},
};

INSTANTIATE_TEST_SUITE_P(Documents, Stage1Transcript, testing::ValuesIn(kTranscriptCases),
                         test_support::CaseName());

// A document refused at its first line: the count holds the line feeds that reads of six
// characters at a time would have taken before the refusal, and the line's own only when
// its first piece reaches it.
TEST(Stage1TranscriptFirstLine, CountsTheLineFeedsTheFirstPieceReached) {
  struct Case {
    const char* name;
    std::string first_line;
    int count;
  } cases[] = {
      {"Short", "Hello\n", 1},
      {"LineFeedOnly", "\n", 1},
      {"ExactlySixCharacters", "Hello!\n", 0},
      {"Longer", "Hello world\n", 0},
      {"IndentedLonger", "\t  Hello world\n", 0},
      {"WithoutLineFeed", "Hello", 0},
      {"VertexHeaderBeforeAnyObject", "vertex 3 {\n", 0},
      {"FaceHeader", "face 1 {\nxyz\n", 1},
      {"FaceHeaderOfMoreThanAPiece", "face 1 {" + std::string(260, ' ') + "\nxyz\n", 0},
      {"FaceHeaderInOnePiece", "face \nxyz\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    test_support::write_file("name.mqo", c.first_line + triangle_object("o") + "Eof\n");
    test_support::Outcome run = test_support::launch({.dir = dir.path(), .input = kAnswers});
    ASSERT_FALSE(run.timed_out);
    std::string stage1 = stage1_part(run.output);
    EXPECT_EQ(stage1.substr(stage1.size() - lines(c.count).size()), lines(c.count)) << stage1;
    EXPECT_EQ(reported_error(run.output), 1);
  }
}

TEST(Stage1TranscriptRuns, SecondConversionOfTheRunStartsFromZero) {
  test_support::TempDir dir;
  test_support::write_file("first.mqo", kHeader + kOneMaterial + kFacelessObject +
                                            triangle_object("a") + triangle_object("b") + "Eof\n");
  test_support::write_file("name.mqo", kOneTriangleModel);
  test_support::Outcome run =
      test_support::launch({.dir = dir.path(), .input = "first\nout\nok\ny\nname\nout2\nok\nn\n"});
  ASSERT_FALSE(run.timed_out);
  ASSERT_NE(stage1_part(run.output, 0).find("\n\n3 objects have been found"), std::string::npos);
  EXPECT_EQ(stage1_part(run.output, 1), kTranscriptCases[0].stage1);
}

}  // namespace
