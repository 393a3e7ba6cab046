// Hostile MQO files, through the real executable: tens of megabytes in one line, documents
// cut off inside every kind of chunk, carriage returns alone as line ends, a byte 26 in the
// middle. Each ends in a conversion or in the failure report of its error number, with
// nothing left behind but the user's own file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/messages.h"
#include "dialog/messages.h"
#include "tests/app/hostile_support.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

using hostile::kConvertAnswers;
using hostile::kModel;
using hostile::kModelSurf;
using test_support::list_dir;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

constexpr const char* kNotMetasequoia = core::kNotMetasequoiaError;
constexpr const char* kNoObject = core::kNoObjectError;
constexpr const char* kNoVertex = core::kNoVertexError;
constexpr std::size_t kHugeLineBytes = 25u << 20;
constexpr std::size_t kHugeFaceLineBytes = 4u << 20;
constexpr int kHugeTimeoutSeconds = 240;
constexpr char kEndOfFileMark = 26;
// Faces enough to pass the face store's budget in memory.
constexpr int kBulkSize = 300000;
// What a conversion may hold beyond a small one's: buffers and lines, not the model.
constexpr long kMemorySlackKb = 8 * 1024;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif
// A Windows process's peak working set counts the system's DLLs it maps (some megabytes
// more under wine), so only the comparison with a small model holds there.
#ifdef _WIN32
constexpr bool kOwnMemoryMeasured = false;
#else
constexpr bool kOwnMemoryMeasured = true;
#endif

bool holds(const std::string& output, const std::string& text) {
  return output.find(text) != std::string::npos;
}

struct Converted {
  test_support::Outcome outcome;
  std::string surf;  // the SURF file afterwards, "" when there is none
  std::vector<std::string> files;
};

Converted convert(const std::string& mqo, int timeout_seconds = 60,
                  const test_support::Environment& environment = {}) {
  TempDir dir;
  write_file("m.mqo", mqo);
  Converted result{test_support::launch({.dir = dir.path(),
                                         .input = kConvertAnswers,
                                         .environment = environment,
                                         .timeout_seconds = timeout_seconds}),
                   read_file("s.srf"), list_dir(".")};
  EXPECT_EQ(read_file("m.mqo"), mqo) << "the MQO file was changed";
  return result;
}

// The failure report of error number 1, and nothing left but the MQO file.
void expect_refused(const Converted& c, const std::string& stage_message) {
  ASSERT_FALSE(c.outcome.timed_out);
  EXPECT_EQ(c.outcome.signal, 0);
  EXPECT_EQ(c.outcome.status, hostile::kStatusNoKey);
  if (!stage_message.empty()) {
    EXPECT_TRUE(holds(c.outcome.output, stage_message)) << c.outcome.output;
  }
  EXPECT_TRUE(holds(c.outcome.output, test_support::error_header(1))) << c.outcome.output;
  EXPECT_TRUE(holds(c.outcome.output, dialog::kErrorLine1));
  EXPECT_TRUE(holds(c.outcome.output, dialog::kSurfRemoved));
  EXPECT_TRUE(holds(c.outcome.output, dialog::kContinueQuestion));
  EXPECT_EQ(c.files, std::vector<std::string>{"m.mqo"});
}

void expect_converted(const Converted& c, const std::string& surf) {
  ASSERT_FALSE(c.outcome.timed_out);
  EXPECT_EQ(c.outcome.signal, 0);
  EXPECT_EQ(c.outcome.status, hostile::kStatusNoKey);
  EXPECT_FALSE(holds(c.outcome.output, "Error number")) << c.outcome.output;
  EXPECT_EQ(c.surf, surf);
  EXPECT_EQ(c.files, (std::vector<std::string>{"m.mqo", "s.srf"}));
}

// A document of tens of megabytes without a single line feed, keywords and all.
std::string huge_one_line_document() {
  std::string doc = "Metasequoia Document ";
  const std::string pattern = "Object vertex face 1 { } Material 1 col(1 0 0 1) Eof V(0 1 2) ";
  doc.reserve(kHugeLineBytes + pattern.size());
  while (doc.size() < kHugeLineBytes)
    doc += pattern;
  return doc;
}

TEST(HostileInput, TensOfMegabytesInOneLineAreRefused) {
  Converted c = convert(huge_one_line_document(), kHugeTimeoutSeconds);
  expect_refused(c, kNoObject);
}

TEST(HostileInput, FaceLineOfMegabytesIsConverted) {
  std::string model = kModel;
  std::string attributes = " UV(";
  while (attributes.size() < kHugeFaceLineBytes)
    attributes += "0.12345 0.67890 ";
  attributes += "1)";
  std::string first_face = "3 V(0 1 2) M(0)";
  model.insert(model.find(first_face) + first_face.size(), attributes);
  Converted c = convert(model, kHugeTimeoutSeconds);
  expect_converted(c, kModelSurf);
}

// A model of tens of megabytes in short lines, `size` vertices and faces: one material, one
// object.
std::string bulk_model(int size, std::string& surf) {
  std::string mqo =
      "Metasequoia Document\nFormat Text Ver 1.0\n\nMaterial 1 {\n"
      "\t\"m\" col(1.000 0.000 0.000 1.000) dif(0.800) amb(0.600) emi(0.000)\n}\n"
      "Object \"bulk\" {\n\tvertex " +
      std::to_string(size) + " {\n";
  surf = "SURF\r\n";
  for (int i = 0; i < size; ++i) {
    mqo += "\t\t1.0000 -2.0000 3.0000\n";
    surf += "V 1.000 -2.000 3.000 R\r\n";
  }
  mqo += "\t}\n\tface " + std::to_string(size) + " {\n";
  for (int i = 0; i < size; ++i) {
    std::string v = std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2);
    mqo += "\t\t3 V(" + v + ") M(0) UV(0 0 1 0 0 1)\n";
    surf += "F\r\nC 992\r\nV " + v + "\r\nE\r\n";
  }
  mqo += "\t}\n}\nEof\n";
  surf += "E";
  return mqo;
}

// The peak memory of a conversion of the document, read while the program waits at the
// continue question. The sanitizer's quarantine of freed memory is switched off, since it
// would keep every freed line.
long conversion_memory_kb(const std::string& mqo, const std::string& surf) {
  TempDir dir;
  write_file("m.mqo", mqo);
  const char* options = std::getenv("ASAN_OPTIONS");
  test_support::Launch how;
  how.dir = dir.path();
  how.input = "m\ns\nok\n";
  how.timeout_seconds = kHugeTimeoutSeconds;
  how.sample_memory_at = dialog::kContinueQuestion;
  how.environment = {
      {"ASAN_OPTIONS", std::string(options ? options : "") +
                           ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0"}};
  test_support::Outcome outcome = test_support::launch(how);
  EXPECT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.status, hostile::kStatusFinish);
  EXPECT_EQ(read_file("s.srf"), surf);
  EXPECT_GT(outcome.peak_rss_kb, 0) << "no peak memory in /proc";
  return outcome.peak_rss_kb;
}

// Bulk data waits in memory only up to a budget, and in work files beyond it: a model whose
// faces pass the face store's budget, and one twice as large, need the same memory, and
// neither more than 16 MiB (where the program's own memory is measured, without a sanitizer).
TEST(HostileInput, MemoryDoesNotGrowWithTheModel) {
  constexpr long kMemoryBoundKb = 16 * 1024;
  constexpr long kGrowthSlackKb = 2 * 1024;
  std::string surf;
  std::string mqo = bulk_model(kBulkSize, surf);
  long big = conversion_memory_kb(mqo, surf);
  mqo = bulk_model(2 * kBulkSize, surf);
  long twice = conversion_memory_kb(mqo, surf);
  EXPECT_LT(twice, big + kGrowthSlackKb) << "the model half as large: " << big << " kB";
  if (!kSanitizerBuild && kOwnMemoryMeasured) {
    EXPECT_LE(twice, kMemoryBoundKb);
  }
}

// Stage 1 holds no line whole: a line of tens of megabytes, or a file of nothing but NUL
// bytes, needs no more memory than a small model, and never more than 16 MiB (a sanitizer
// build has its own overhead, and a Windows working set counts the system's DLLs, so there
// only the first holds).
TEST(HostileInput, LongLinesNeedNoMoreMemoryThanASmallModel) {
  constexpr long kMemoryBoundKb = 16 * 1024;
  const std::string model = kModel;
  const std::string blanks(kHugeLineBytes, ' ');
  struct Case {
    const char* name;
    std::string mqo;
    std::string surf;  // "" when the document is refused
  } cases[] = {
      {"NulBytes", std::string(kHugeLineBytes, '\0'), ""},
      {"OneLineWithoutLineFeed", huge_one_line_document(), ""},
      {"HeaderLine", "Metasequoia Document" + blanks + model.substr(model.find('\n')), kModelSurf},
      {"FaceHeaderLine",
       model.substr(0, model.find("\tface 2 {") + 9) + blanks +
           model.substr(model.find("\tface 2 {") + 9),
       kModelSurf},
  };
  long small = conversion_memory_kb(kModel, kModelSurf);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    long peak = conversion_memory_kb(c.mqo, c.surf);
    EXPECT_LT(peak, small + kMemorySlackKb) << "small model: " << small << " kB";
    if (!kSanitizerBuild && kOwnMemoryMeasured) {
      EXPECT_LE(peak, kMemoryBoundKb);
    }
  }
}

TEST(HostileInput, CarriageReturnsAloneMakeOneLine) {
  std::string model = kModel;
  for (char& ch : model) {
    if (ch == '\n')
      ch = '\r';
  }
  expect_refused(convert(model), kNoObject);
}

struct CutCase {
  const char* name;
  const char* cut_after;  // the document ends right after the first occurrence of this text
  const char* stage_message;
};

class CutOff : public testing::TestWithParam<CutCase> {};

TEST_P(CutOff, IsRefusedWithErrorOne) {
  const CutCase& c = GetParam();
  std::string model = kModel;
  std::size_t at = model.find(c.cut_after);
  ASSERT_NE(at, std::string::npos) << c.cut_after;
  expect_refused(convert(model.substr(0, at + std::string(c.cut_after).size())), c.stage_message);
}

INSTANTIATE_TEST_SUITE_P(
    InsideEveryChunkKind, CutOff,
    testing::Values(CutCase{"BeforeTheFirstByte", "", kNotMetasequoia},
                    CutCase{"InsideTheHeaderLine", "Metasequoia Doc", kNoObject},
                    CutCase{"InsideTheFormatLine", "Format Te", kNoObject},
                    CutCase{"InsideTheMaterialHeader", "Mater", kNoObject},
                    CutCase{"InsideAMaterialLine", "\"red\" col(1.000 0.0", kNoObject},
                    CutCase{"BeforeTheMaterialChunkCloses", "emi(0.500) spc(0.000) power(5.00)\n",
                            kNoObject},
                    CutCase{"InsideTheObjectLine", "Object \"ob", kNoVertex},
                    CutCase{"InsideTheVertexHeader", "\tvertex 4 ", ""},
                    CutCase{"InsideAVertexLine", "100.0000 100.00", ""},
                    CutCase{"BeforeTheVertexChunkCloses", "\t\t0.0000 100.0000 0.0000\n", ""},
                    CutCase{"InsideTheFaceHeader", "\tface 2", ""},
                    CutCase{"InsideAFaceLine", "4 V(0 2 3", ""},
                    CutCase{"BeforeTheFaceChunkCloses", "M(1)\n", ""},
                    CutCase{"BeforeTheObjectCloses", "M(1)\n\t}\n", ""},
                    CutCase{"BeforeTheEndLine", "M(1)\n\t}\n}\n", ""},
                    CutCase{"InsideTheEndLine", "}\nEo", ""}),
    test_support::CaseName());

struct MarkCase {
  const char* name;
  const char* mark_after;  // a byte 26 goes right after the first occurrence of this text
  bool converts;
};

class EndOfFileMark : public testing::TestWithParam<MarkCase> {};

// Text mode ends the input at a byte 26: what follows it is never read.
TEST_P(EndOfFileMark, EndsTheDocumentWhereItStands) {
  const MarkCase& c = GetParam();
  std::string model = std::string(kModel) + "Object \"after the end\" {\n\tvertex 1 {\n\t\t1 2 3\n";
  std::size_t at = model.find(c.mark_after);
  ASSERT_NE(at, std::string::npos);
  model.insert(at + std::string(c.mark_after).size(), 1, kEndOfFileMark);
  Converted converted = convert(model);
  if (c.converts) {
    expect_converted(converted, kModelSurf);
  } else {
    expect_refused(converted, "");
  }
}

INSTANTIATE_TEST_SUITE_P(InTheMiddle, EndOfFileMark,
                         testing::Values(MarkCase{"InsideAMaterialLine", "\"glass\" col(", false},
                                         MarkCase{"InsideTheVertexChunk",
                                                  "100.0000 0.0000 0.0000\n", false},
                                         MarkCase{"InsideAFaceLine", "3 V(0 1", false},
                                         MarkCase{"AfterTheEndLine", "Eof\n", true}),
                         test_support::CaseName());

}  // namespace
