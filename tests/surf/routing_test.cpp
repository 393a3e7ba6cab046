// The routed passes against the face-file passes, and against themselves with the model read
// a byte at a time: the same error number, console output and files
// left (the SURF file and every work file, byte for byte) for every MQO fixture of the project and
// for generated documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/face_router.h"
#include "core/face_store.h"
#include "platform/console.h"
#include "tests/scan/fixtures.h"
#include "tests/support/cases.h"
#include "tests/support/conversion_runs.h"
#include "tests/support/test_support.h"
#include "tests/surf/fixture.h"

namespace {

using test_support::list_dir;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

struct Result {
  int error_number = 0;
  std::string console;
  std::map<std::string, std::string> files;  // every file left, with its bytes
};

Result convert_document(const std::string& mqo, convert::FacePasses passes,
                        std::size_t read_window = platform::kTextFileBufferSize) {
  TempDir dir;
  write_file("in.mqo", mqo);
  Result r;
  platform::console_flush();
  testing::internal::CaptureStdout();
  r.error_number = conversion_runs::convert_here(
                       "in.mqo", "out.srf", {}, {.face_passes = passes, .read_window = read_window})
                       .error_number();
  platform::console_flush();
  r.console = testing::internal::GetCapturedStdout();
  for (const std::string& name : list_dir("."))
    r.files[name] = read_file(name);
  return r;
}

void expect_same_both_ways(const std::string& mqo, const std::string& label) {
  Result routed = convert_document(mqo, convert::FacePasses::kRouted);
  Result face_file = convert_document(mqo, convert::FacePasses::kFaceFile);
  EXPECT_EQ(routed.error_number, face_file.error_number) << label;
  EXPECT_EQ(routed.console, face_file.console) << label;
  EXPECT_EQ(routed.files, face_file.files) << label;
  // Read a byte at a time, no line stands whole in a block: every line goes through the
  // keyword tests and the router's character rules, none through the paths of usual lines.
  Result by_bytes = convert_document(mqo, convert::FacePasses::kRouted, 1);
  EXPECT_EQ(routed.error_number, by_bytes.error_number) << label;
  EXPECT_EQ(routed.console, by_bytes.console) << label;
  EXPECT_EQ(routed.files, by_bytes.files) << label;
}

TEST(SurfRouting, EveryFixtureConvertsAsWithFaceFilePasses) {
  int fixtures = 0;
  for (const char* folder :
       {"examples", "tests/golden", "fuzz/regressions/conversion", "fuzz/regressions/routing"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(MQO2SRF_SOURCE_DIR) + "/" + folder)) {
      if (entry.path().extension() != ".mqo")
        continue;
      expect_same_both_ways(read_file(entry.path().string()), entry.path().string());
      ++fixtures;
    }
  }
  expect_same_both_ways(scan_fixtures::kOneTriangleModel, "one-triangle model");
  EXPECT_GT(fixtures, 20);
}

// Documents whose routed passes cannot finish as they began: the model is read a second time
// for the work files, and the outcome is still that of the face-file passes.
TEST(SurfRouting, DocumentsReadASecondTimeConvertAsWithFaceFilePasses) {
  const std::string object =
      "Object \"o\" {\n\tvertex 3 {\n\t\t0.0000 0.0000 0.0000\n\t\t1.0000 0.0000 0.0000\n"
      "\t\t0.0000 1.0000 0.0000\n\t}\n\tface 2 {\n\t\t3 V(0 1 2) M(1)\n\t\t3 V(0 2 1) "
      "M(0)\n\t}\n}\n";
  const std::string materials =
      "Material 2 {\n\t\"a\" col(1.000 0.000 0.000 1.000) emi(0.000)\n"
      "\t\"b\" col(0.000 1.000 0.000 0.500) emi(1.000)\n}\n";
  const std::string header = scan_fixtures::kHeader;
  const std::pair<const char*, std::string> documents[] = {
      {"document header after vertex lines",
       header + materials + object + header + object + "Eof\n"},
      {"material chunk after the faces", header + object + materials + object + "Eof\n"},
      {"closer in an index list that never closes",
       header + materials + object.substr(0, object.find("\t}\n}")) + "\t\t3 V(0 }1 2\n\t\tx\n" +
           "\t\t3 V(1 2 0) M(1)\n\t}\n}\n" + object + "Eof\n"},
      {"face counts larger than the faces",
       header + materials + object +
           "Object \"p\" {\n\tvertex 1 {\n\t\t0 0 0\n\t}\n\tface 5 {\n\t\t3 V(0 0 0) "
           "M(1)\n\t}\n}\nEof\n"},
      {"colour value failure after a face pass",
       header + "Material 2 {\n\t\"a\" col(1 0 0 1) emi(0)\n\t\"b\" col(1.0000 0 0 1) emi(0)\n}\n" +
           object + "Eof\n"},
  };
  for (const auto& [label, doc] : documents)
    expect_same_both_ways(doc, label);
}

// A document of random size: materials opaque, translucent, bright or (rarely) failing;
// faces tagged within and beyond the material list, untagged, with several tags, with
// tags that only look alike; face chunks whose counts disagree with their lines; now and
// then a face line that changes how the lines after it are read.
std::string generated_document(std::mt19937& rng) {
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const int kMaterialCounts[] = {0, 1, 2, 3, 5, 8, 33, 40, 70};
  int materials = kMaterialCounts[pick(9)];
  std::string doc = scan_fixtures::kHeader;
  if (materials > 0 || pick(2) == 0) {
    doc += "Material " + std::to_string(materials) + " {\n";
    for (int m = 0; m < materials; ++m) {
      const char* alpha[] = {"1.000", "1.000", "0.500", "0.997"};
      std::string a = alpha[pick(4)];
      if (pick(60) == 0)
        a = pick(2) == 0 ? "1.002" : "1.0000";  // error number 1 or 4
      doc += "\t\"m" + std::to_string(m) + "\" col(0.250 0.500 0.750 " + a + ") dif(0.800) emi(" +
             (pick(4) == 0 ? "0.500" : "0.000") + ")\n";
    }
    doc += "}\n";
  }
  int objects = 1 + pick(5);
  for (int o = 0; o < objects; ++o) {
    int vertices = 3 + pick(6);
    doc += "Object \"o" + std::to_string(o) + "\" {\n\tvertex " + std::to_string(vertices) + " {\n";
    for (int v = 0; v < vertices; ++v)
      doc += "\t\t" + std::to_string(v) + ".0000 1.0000 -2.5000\n";
    doc += "\t}\n";
    int faces = pick(40);
    int declared = pick(8) == 0 ? faces + pick(3) - 1 : faces;
    doc += "\tface " + std::to_string(declared < 0 ? 0 : declared) + " {\n";
    for (int f = 0; f < faces; ++f) {
      std::string indices = std::to_string(pick(vertices)) + " " + std::to_string(pick(vertices)) +
                            " " + std::to_string(pick(vertices));
      std::string tag = "M(" + std::to_string(pick(materials + 4)) + ")";
      switch (pick(24)) {
        case 0:
          doc += "\t\t3 V(" + indices + ")\n";
          break;
        case 1:
          doc += "\t\t3 V(" + indices + ") M(" + std::to_string(pick(materials + 2)) + ") " + tag +
                 "\n";
          break;
        case 2:
          doc += "\t\t3 V(" + indices + ") M(0" + std::to_string(pick(3)) + ") MM(1) M(x)\n";
          break;
        case 3:
          doc += "\t\t3 V((" + indices + ")) " + tag + "\n";
          break;
        case 4:
          doc += "\t\t2 X " + tag + "\n";
          break;
        case 5:
          if (pick(4) == 0)
            doc += "\t\t3 V(0 }1 2) " + tag + "\n";  // a closer inside a face line
          else
            doc += "\t\t3 V(" + indices + " " + tag + "\n";  // no end to the index list
          break;
        default:
          doc += "\t\t3 V(" + indices + ") " + tag + " UV(0.1 0.2 0.3 0.4 0.5 0.6)\n";
          break;
      }
    }
    doc += "\t}\n}\n";
  }
  doc += "Eof\n";
  // Stage 1 reads on after the end line: now and then a face chunk there, its last line
  // ending at its index list, after it, or with its line feed.
  if (pick(6) == 0) {
    const char* kLastLines[] = {"3 V(0 1 2)", "V()", "3 V(0 1 2) ", "3 V(0 1 2)\n", "3 V(2 1 0"};
    doc += "face " + std::to_string(pick(3)) + "\n" + (pick(2) == 0 ? "3 V(0 1 2) M(0)\n" : "") +
           kLastLines[pick(5)];
  }
  return doc;
}

// The generated documents, each from a seed of its own, come in groups of seeds, one test
// each, so that the groups run side by side.
constexpr unsigned kGeneratedDocuments = 300;
constexpr unsigned kDocumentsInAGroup = 20;
constexpr unsigned kFirstSeed = 20261224;

class SurfRoutingGenerated : public testing::TestWithParam<unsigned> {};

TEST_P(SurfRoutingGenerated, DocumentsConvertAsWithFaceFilePasses) {
  unsigned first = GetParam() * kDocumentsInAGroup;
  for (unsigned document = first; document < first + kDocumentsInAGroup; ++document) {
    std::mt19937 rng(kFirstSeed + document);
    std::string doc = generated_document(rng);
    expect_same_both_ways(doc, "document " + std::to_string(document) + ":\n" + doc);
    if (testing::Test::HasFailure())
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SurfRoutingGenerated,
                         testing::Range(0u, kGeneratedDocuments / kDocumentsInAGroup),
                         [](const testing::TestParamInfo<unsigned>& group) {
                           unsigned first = group.param * kDocumentsInAGroup;
                           return "From" + std::to_string(first) + "To" +
                                  std::to_string(first + kDocumentsInAGroup - 1);
                         });

// Which face lines stage 1 routes and which send the faces to the face-file passes. Two
// materials, so that the first pass is no catch-all.
struct WayCase {
  const char* name;
  const char* face_lines;  // between the group header and the closer
  bool routed;
};

const WayCase kWayCases[] = {
    {"TaggedFaces", "3 V(0 1 2) M(0)\n3 V(0 2 1) M(1)\n", true},
    {"UntaggedAndUnclosedFaces", "3 V(0 1 2)\n3 V(0 1 2 M(1)\n", true},
    {"LinesWithoutIndexList", "\n2 X M(1)\n", true},
    {"NestedParentheses", "3 V((0 1 2)) M(1)\n", true},
    {"CloserInsideTheIndexList", "3 V(0 }1 2) M(1)\n3 V(0 1 2) M(1)\n", true},
    {"CloserBeforeTheIndexList", "} 3 V(0 1 2) M(1)\n", true},
    {"CloserLineWithMore", "} x\n3 V(0 1 2) M(1)\n", true},
    {"CloserInsideAListThatNeverCloses", "3 V(0 }1 2\n3 V(0 1 2) M(1)\n", false},
    {"HandedOnFieldCountBeforeAParenthesis", "} x\nswallowed\n(3 V(0 1 2)) M(1)\n", false},
    {"TwoClosersInsideIndexLists", "3 V(0 }1 2) M(1)\n3 V(0 }1 2) M(1)\n3 V(0 1 2) M(0)\n", false},
};

// However many materials the document names, its faces are routed, each to the pass of its
// lowest tag or to the catch-all pass, with the counts a face pass reads them with.
TEST(SurfRouting, FacesOfAnyNumberOfMaterialsAreRouted) {
  for (std::int32_t materials : {2, 16383, 16384, 100000, 2147483646}) {
    SCOPED_TRACE(materials);
    std::string last = std::to_string(materials - 1);
    core::FaceStore store;
    core::FaceRouter router(store, materials);
    router.add_vertex_count(3);
    router.write("fac 1 {\n3 V(0 1 2) M(" + last + ")\n3 V(0 2 1)\n3 V(1 2 0) M(" +
                 std::to_string(materials) + ") M(" + last + ")\n}\n");
    router.end();
    EXPECT_TRUE(router.routed());
    ASSERT_TRUE(store.finish_writing());
    std::string tagged, catch_all;
    ASSERT_TRUE(store.read(static_cast<std::uint32_t>(materials - 1),
                           [&tagged](std::string_view bytes) { tagged.append(bytes); }));
    ASSERT_TRUE(store.read(static_cast<std::uint32_t>(materials),
                           [&catch_all](std::string_view bytes) { catch_all.append(bytes); }));
    EXPECT_EQ(tagged, " 0 1 2\n 1 2 0\n");
    EXPECT_EQ(catch_all, " 0 2 1\n");
  }
}

// A document of more materials than the face store once had lists for converts with the
// routed passes as with the face-file passes.
TEST(SurfRouting, DocumentOfManyMaterialsConvertsAsWithFaceFilePasses) {
  constexpr int kMaterials = 17000;
  std::string doc = scan_fixtures::kHeader + "Material " + std::to_string(kMaterials) + " {\n";
  for (int m = 0; m < kMaterials; ++m)
    doc += "\t\"m" + std::to_string(m) + "\" col(0.250 0.500 0.750 " +
           (m % 7 == 0 ? "0.500" : "1.000") + ") emi(0.000)\n";
  doc += "}\nObject \"o\" {\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n\tface 5 {\n";
  for (int tag : {16999, 0, 16383, 20000, 16384})
    doc += "\t\t3 V(0 1 2) M(" + std::to_string(tag) + ")\n";
  doc += "\t}\n}\nEof\n";
  expect_same_both_ways(doc, "17000 materials");
}

class SurfRoutingWay : public testing::TestWithParam<WayCase> {};

TEST_P(SurfRoutingWay, IsChosenFromTheFaceLines) {
  const WayCase& c = GetParam();
  core::FaceStore store;
  core::FaceRouter router(store, 2);
  router.add_vertex_count(3);
  router.write(std::string("fac 1 {\n") + c.face_lines + "}\n");
  router.end();
  EXPECT_EQ(router.routed(), c.routed);
}

INSTANTIATE_TEST_SUITE_P(FaceLines, SurfRoutingWay, testing::ValuesIn(kWayCases),
                         test_support::CaseName());

}  // namespace
