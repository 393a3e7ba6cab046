// Binary vertex chunks: models generated twice, once with binary vertex chunks and once
// with the text chunks they stand for, must give the same SURF file and the same console
// output; chunks that cannot be read are refused with error number 1, leaving nothing.
#include "scan/binary_vertices.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scan/messages.h"
#include "tests/support/cases.h"
#include "tests/support/conversion_runs.h"
#include "tests/support/test_support.h"

namespace {

using test_support::list_dir;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

constexpr const char* kAnswers = "m\ns\nok\nn\n";

// A vertex as the bit patterns of its three single-precision numbers.
struct Vertex {
  std::uint32_t x, y, z;
};

struct ObjectSpec {
  std::vector<Vertex> vertices;
  bool binary;  // written as a binary vertex chunk in the binary form of the model
};

struct Layout {
  std::string line_end;  // "\n" or "\r\n"
  std::string indent;    // one level of indentation
};

const Layout kTabsLf{"\n", "\t"};
const Layout kTabsCrLf{"\r\n", "\t"};
const Layout kBlanksCrLf{"\r\n", "  "};

std::string number_text(std::uint32_t bits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(std::bit_cast<float>(bits)));
  return text;
}

std::string little_endian(std::uint32_t bits) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8)
    bytes += static_cast<char>((bits >> shift) & 0xff);
  return bytes;
}

std::string raw_bytes(const std::vector<Vertex>& vertices) {
  std::string bytes;
  for (const Vertex& v : vertices)
    bytes += little_endian(v.x) + little_endian(v.y) + little_endian(v.z);
  return bytes;
}

std::string binary_chunk(const std::vector<Vertex>& vertices, const Layout& l) {
  std::string n = std::to_string(vertices.size());
  std::string size = std::to_string(12 * vertices.size());
  return l.indent + "BVertex " + n + " {" + l.line_end + l.indent + l.indent + "Vector " + n +
         " [" + size + "]" + l.line_end + raw_bytes(vertices) + l.line_end + l.indent + "}" +
         l.line_end;
}

std::string text_chunk(const std::vector<Vertex>& vertices, const Layout& l) {
  std::string chunk = l.indent + "vertex " + std::to_string(vertices.size()) + " {" + l.line_end;
  for (const Vertex& v : vertices) {
    chunk += l.indent + l.indent + number_text(v.x) + " " + number_text(v.y) + " " +
             number_text(v.z) + l.line_end;
  }
  return chunk + l.indent + "}" + l.line_end;
}

// Faces over the object's vertices: a fan of triangles, or one edge for two vertices.
std::string face_chunk(std::size_t vertex_count, const Layout& l) {
  std::vector<std::string> faces;
  for (std::size_t k = 1; k + 1 < vertex_count; ++k) {
    faces.push_back("3 V(0 " + std::to_string(k) + " " + std::to_string(k + 1) + ") M(" +
                    std::to_string(k % 2) + ")");
  }
  if (vertex_count == 2)
    faces.push_back("2 V(0 1)");
  if (faces.empty())
    return "";
  std::string chunk = l.indent + "face " + std::to_string(faces.size()) + " {" + l.line_end;
  for (const std::string& f : faces)
    chunk += l.indent + l.indent + f + l.line_end;
  return chunk + l.indent + "}" + l.line_end;
}

// The model with its binary objects as binary chunks (`binary_form`) or as text chunks.
std::string model(const std::vector<ObjectSpec>& objects, const Layout& l, bool binary_form) {
  const std::string& e = l.line_end;
  std::string doc = "Metasequoia Document" + e + "Format Text Ver 1.1" + e + e + "Material 2 {" +
                    e + l.indent + "\"a\" col(1.000 0.502 0.000 1.000) emi(0.000)" + e + l.indent +
                    "\"b\" col(0.000 0.000 1.000 0.500) emi(0.250)" + e + "}" + e;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const ObjectSpec& o = objects[i];
    doc += "Object \"obj" + std::to_string(i) + "\" {" + e + l.indent + "depth 0" + e;
    doc += o.binary && binary_form ? binary_chunk(o.vertices, l) : text_chunk(o.vertices, l);
    doc += face_chunk(o.vertices.size(), l) + "}" + e;
  }
  return doc + "Eof" + e;
}

struct TwinCase {
  const char* name;
  std::vector<ObjectSpec> objects;
  Layout layout;
};

// Bit patterns whose bytes hold a tab (09), CR (0D), LF (0A), byte 26 (1A) and NUL (00).
const std::vector<Vertex> kControlBytes = {
    {0x41090D0A, 0x421A0A09, 0xC00D1A00},
    {0x3F0A0D1A, 0x0000803F, 0x42C80000},
    {0x410D0A0D, 0x3E1A1A1A, 0xC1000A0A},
};
const std::vector<Vertex> kZerosAndTiny = {
    {0x80000000, 0x00000000, 0x00000001},  // -0.0, 0.0, the smallest subnormal
    {0x80000001, 0x3727C5AC, 0xB8D1B717},  // tiny negative, 1e-5, about -1e-4
    {0x3851B717, 0xB851B717, 0x3F800347},  // about 5e-5 either side, 1.0001
};
const std::vector<Vertex> kLarge = {
    {0x7F7FFFFF, 0xFF7FFFFF, 0x4E6E6B28},  // the largest finite either side, 1e9
    {0x461C4000, 0xC61C3FFF, 0x4B800001},  // 10000, just below -10000, 2^24 + 2
    {0x42C80000, 0x42C80000, 0x42C80000},
};
const std::vector<Vertex> kSquare = {
    {0x00000000, 0x00000000, 0x00000000},
    {0x42C80000, 0x00000000, 0x00000000},
    {0x42C80000, 0x42C80000, 0x00000000},
    {0x00000000, 0x42C80000, 0x00000000},
};

// Enough vertices that the copy of one chunk outgrows the first size of the copy's block
// several times, each vertex of other numbers.
std::vector<Vertex> many_vertices(std::size_t count) {
  std::vector<Vertex> vertices;
  for (std::size_t i = 0; i < count; ++i) {
    auto at = static_cast<float>(i);
    vertices.push_back({std::bit_cast<std::uint32_t>(at * 0.125f),
                        std::bit_cast<std::uint32_t>(-at * 3.5f),
                        std::bit_cast<std::uint32_t>(1000.0f - at)});
  }
  return vertices;
}

const TwinCase kTwinCases[] = {
    {"ControlBytesLf", {{kControlBytes, true}}, kTabsLf},
    {"ControlBytesCrLf", {{kControlBytes, true}}, kTabsCrLf},
    {"ZerosAndTinyValues", {{kZerosAndTiny, true}}, kTabsCrLf},
    {"LargeValues", {{kLarge, true}}, kTabsLf},
    {"BlankIndentation", {{kSquare, true}}, kBlanksCrLf},
    {"ObjectsMixingBinaryAndTextChunks",
     {{kSquare, true}, {kControlBytes, false}, {kLarge, true}, {kZerosAndTiny, false}},
     kTabsCrLf},
    {"EmptyAndTwoVertexBinaryChunks",
     {{{}, true}, {{kSquare[0], kSquare[2]}, true}, {kSquare, true}},
     kTabsLf},
    {"ManyVerticesPastTheFirstBlocks", {{many_vertices(12000), true}}, kTabsCrLf},
};

struct Converted {
  std::string console;  // elapsed time masked
  std::string surf;
  std::vector<std::string> files;
};

Converted convert(const std::string& mqo) {
  TempDir dir;
  write_file("m.mqo", mqo);
  test_support::Outcome run = test_support::launch({.dir = dir.path(), .input = kAnswers});
  EXPECT_FALSE(run.timed_out);
  return {test_support::mask_elapsed(run.output), read_file("s.srf"), list_dir(".")};
}

class BinaryVertexTwins : public testing::TestWithParam<TwinCase> {};

TEST_P(BinaryVertexTwins, GiveTheSameSurfFileAndConsoleAsTheTextForm) {
  const TwinCase& c = GetParam();
  Converted binary = convert(model(c.objects, c.layout, true));
  Converted text = convert(model(c.objects, c.layout, false));
  EXPECT_EQ(text.console.find("Error number"), std::string::npos) << text.console;
  EXPECT_EQ(text.files, (std::vector<std::string>{"m.mqo", "s.srf"}));
  EXPECT_EQ(binary.files, text.files);
  EXPECT_EQ(binary.surf, text.surf);
  EXPECT_EQ(binary.console, text.console);
}

INSTANTIATE_TEST_SUITE_P(Generated, BinaryVertexTwins, testing::ValuesIn(kTwinCases),
                         test_support::CaseName());

// A binary chunk that cannot be read: the document in which it stands is refused, and the
// failure names the line of the model where the chunk goes wrong and what is wrong there.
struct BadChunkCase {
  const char* name;
  std::string chunk;  // stands in the object in place of its vertex chunk
  int line;           // in the document below, whose line 5 opens the chunk
  std::string what;
};

const std::string kOneVertex = raw_bytes({{0x3F800000, 0x40000000, 0x40400000}});
const std::string kTwoVertices = kOneVertex + kOneVertex;

const std::string kDisagree = scan::kBinaryChunkCountsDisagree;
const std::string kNotFinite = std::string(scan::kBinaryChunkNotFinite) + " 1";

const BadChunkCase kBadChunkCases[] = {
    {"ByteCountNotTwelvePerVertex",
     "\tBVertex 1 {\n\t\tVector 1 [11]\n" + kOneVertex.substr(0, 11) + "\n\t}\n", 6,
     kDisagree + " (BVertex 1, Vector 1 [11], 12 bytes a vertex)"},
    {"ByteCountOfTheWrongVertexCount",
     "\tBVertex 2 {\n\t\tVector 2 [12]\n" + kOneVertex + "\n\t}\n", 6,
     kDisagree + " (BVertex 2, Vector 2 [12], 12 bytes a vertex)"},
    {"HeaderAndVectorCountsDisagree", "\tBVertex 2 {\n\t\tVector 1 [12]\n" + kOneVertex + "\n\t}\n",
     6, kDisagree + " (BVertex 2, Vector 1 [12], 12 bytes a vertex)"},
    // The face chunk after it is taken for the rest of the bytes, a line feed among them.
    {"DocumentEndsInsideTheBytes", "\tBVertex 2 {\n\t\tVector 2 [24]\n" + kOneVertex, 8,
     scan::kBinaryChunkNoCloser},
    {"DocumentEndsInsideTheBytesForGood", "\tBVertex 9 {\n\t\tVector 9 [108]\n" + kOneVertex, 6,
     scan::kBinaryChunkEndsInsideBytes},
    // The closer stands on the line of the bytes' end.
    {"CloserWithoutLineEndBeforeIt", "\tBVertex 2 {\n\t\tVector 2 [24]\n" + kTwoVertices + "\t}\n",
     7, scan::kBinaryChunkNoCloser},
    {"NoCloserAfterTheBytes", "\tBVertex 2 {\n\t\tVector 2 [24]\n" + kTwoVertices + "\n", 8,
     scan::kBinaryChunkNoCloser},
    // A line feed byte among the raw bytes is a line of the model.
    {"NoCloserAfterBytesHoldingLineFeeds",
     "\tBVertex 1 {\n\t\tVector 1 [12]\n" + raw_bytes({{0x3F80000A, 0x0A0A0A0A, 0}}) + "\n", 13,
     scan::kBinaryChunkNoCloser},
    {"MoreBytesThanTheCount", "\tBVertex 1 {\n\t\tVector 1 [12]\n" + kTwoVertices + "\n\t}\n", 7,
     scan::kBinaryChunkNoCloser},
    {"NoVectorLine", "\tBVertex 1 {\n" + kOneVertex + "\n\t}\n", 6, scan::kBinaryChunkVectorLine},
    {"HeaderWithoutBrace", "\tBVertex 1\n\t\tVector 1 [12]\n" + kOneVertex + "\n\t}\n", 5,
     scan::kBinaryChunkHeaderLine},
    {"NotANumber",
     "\tBVertex 1 {\n\t\tVector 1 [12]\n" + raw_bytes({{0x3F800000, 0x7FC00000, 0}}) + "\n\t}\n", 6,
     kNotFinite},
    {"Infinity", "\tBVertex 1 {\n\t\tVector 1 [12]\n" + raw_bytes({{0, 0, 0xFF800000}}) + "\n\t}\n",
     6, kNotFinite},
};

std::string document_with(const BadChunkCase& c) {
  return "Metasequoia Document\nFormat Text Ver 1.1\n\nObject \"o\" {\n" + c.chunk +
         "\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\nEof\n";
}

class BadBinaryVertexChunk : public testing::TestWithParam<BadChunkCase> {};

TEST_P(BadBinaryVertexChunk, IsRefusedWithErrorOneLeavingNothing) {
  const BadChunkCase& c = GetParam();
  Converted run = convert(document_with(c));
  EXPECT_NE(run.console.find("Error number 1"), std::string::npos) << run.console;
  EXPECT_EQ(run.console.find("Conversion stage 1/2 completed"), std::string::npos);
  EXPECT_EQ(run.files, std::vector<std::string>{"m.mqo"});
}

TEST_P(BadBinaryVertexChunk, NamesTheLineOfTheModelAndWhatIsWrong) {
  const BadChunkCase& c = GetParam();
  TempDir dir;
  write_file("m.mqo", document_with(c));
  convert::Result result = conversion_runs::convert_here(
      "m.mqo", "m.srf", {.console = core::ConsoleSink::Mode::kSilent});
  ASSERT_EQ(result.error_number(), core::kErrorUnreadable);
  EXPECT_EQ(result.failure->place.file, "m.mqo");
  EXPECT_EQ(result.failure->place.line, c.line);
  EXPECT_EQ(result.failure->place.what, c.what);
}

INSTANTIATE_TEST_SUITE_P(Documents, BadBinaryVertexChunk, testing::ValuesIn(kBadChunkCases),
                         test_support::CaseName());

// One vertex's text line, from its bytes.
TEST(BinaryVertexLine, IsFourDecimalsOfEachSinglePrecisionNumber) {
  struct Case {
    Vertex v;
    const char* line;  // nullptr: refused
  } cases[] = {
      {{0x3F800000, 0x80000000, 0x3851B718}, "1.0000 -0.0000 0.0001\n"},
      {{0x7F7FFFFF, 0x00000001, 0xC2C80A3D},
       "340282346638528859811704183484516925440.0000 0.0000 -100.0200\n"},
      {{0x3F800000, 0x7F800000, 0}, nullptr},
      {{0xFFC00001, 0, 0}, nullptr},
  };
  for (const Case& c : cases) {
    std::string bytes = raw_bytes({c.v});
    unsigned char raw[scan::kBytesPerVertex];
    for (std::size_t i = 0; i < scan::kBytesPerVertex; ++i)
      raw[i] = static_cast<unsigned char>(bytes[i]);
    char line[scan::kVertexLineCapacity];
    std::size_t length = scan::format_vertex_line(raw, line);
    if (c.line == nullptr) {
      EXPECT_EQ(length, 0u);
    } else {
      EXPECT_EQ(std::string(line, length), c.line);
    }
  }
}

}  // namespace
