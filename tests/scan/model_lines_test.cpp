// The lines of the tab-free copy against the model's, past binary vertex chunks whose text
// has another number of lines than their bytes.
#include "scan/model_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "tests/support/cases.h"

namespace {

// A binary vertex chunk as the copy records it: the copy's line of its header, then the
// line feeds of its text in the copy and of its bytes in the model.
struct Chunk {
  std::int32_t copy_first = 0;
  std::int64_t copy_lines = 0;
  std::int64_t model_lines = 0;
};

// A model whose lines 4 to 8 hold a chunk of two vertices, a line feed among their bytes:
//   model: 4 "BVertex 2 {", 5 "Vector 2 [24]", 6-7 the bytes, 8 "}", 9 "face 1 {"
//   copy:  4 "vertex 2 {",  5 and 6 the vertices,             7 "}", 8 "face 1 {"
const Chunk kTwoVertices = {.copy_first = 4, .copy_lines = 4, .model_lines = 5};
// After it, from the copy's line 10 (the model's 11), a chunk of one vertex without a line
// feed among its bytes: header, Vector line and bytes, closer against the copy's header,
// vertex, closer.
const Chunk kOneVertex = {.copy_first = 10, .copy_lines = 3, .model_lines = 4};
// A chunk whose closer ends the document, without a line feed after it: the copy's lines
// 4 "vertex 2 {", 5 and 6 the vertices, 7 "}" against the model's 4 header, 5 Vector line,
// 6 the bytes and 7 "}".
const Chunk kClosingTheDocument = {.copy_first = 4, .copy_lines = 3, .model_lines = 3};
// A chunk whose bytes hold more line feeds than a line number can count.
const Chunk kEndlessBytes = {.copy_first = 2, .copy_lines = 2, .model_lines = 3'000'000'000};

constexpr std::int32_t kLastLine = std::numeric_limits<std::int32_t>::max();

struct LineCase {
  const char* name = "";
  std::vector<Chunk> chunks = {};
  std::int32_t copy_line = 0;
  std::int32_t model_line = 0;
};

const LineCase kLineCases[] = {
    {.name = "NoChunk", .copy_line = 7, .model_line = 7},
    {.name = "NoLine", .chunks = {kTwoVertices}, .copy_line = 0, .model_line = 0},
    {.name = "BeforeTheChunk", .chunks = {kTwoVertices}, .copy_line = 3, .model_line = 3},
    {.name = "ChunkHeader", .chunks = {kTwoVertices}, .copy_line = 4, .model_line = 4},
    {.name = "VertexLine", .chunks = {kTwoVertices}, .copy_line = 5, .model_line = 4},
    {.name = "LastVertexLine", .chunks = {kTwoVertices}, .copy_line = 6, .model_line = 4},
    {.name = "Closer", .chunks = {kTwoVertices}, .copy_line = 7, .model_line = 8},
    {.name = "AfterTheChunk", .chunks = {kTwoVertices}, .copy_line = 8, .model_line = 9},
    {.name = "SecondChunkHeader",
     .chunks = {kTwoVertices, kOneVertex},
     .copy_line = 10,
     .model_line = 11},
    {.name = "SecondChunkVertexLine",
     .chunks = {kTwoVertices, kOneVertex},
     .copy_line = 11,
     .model_line = 11},
    {.name = "SecondChunkCloser",
     .chunks = {kTwoVertices, kOneVertex},
     .copy_line = 12,
     .model_line = 14},
    {.name = "AfterTheSecondChunk",
     .chunks = {kTwoVertices, kOneVertex},
     .copy_line = 13,
     .model_line = 15},
    {.name = "CloserThatEndsTheDocument",
     .chunks = {kClosingTheDocument},
     .copy_line = 7,
     .model_line = 7},
    {.name = "PastTheLastLineNumber",
     .chunks = {kEndlessBytes},
     .copy_line = 4,
     .model_line = kLastLine},
};

class ModelLinesOfTheCopy : public testing::TestWithParam<LineCase> {};

TEST_P(ModelLinesOfTheCopy, AreTheModelsLinesPastEachChunk) {
  const LineCase& c = GetParam();
  scan::ModelLines lines;
  for (const Chunk& chunk : c.chunks)
    lines.add_chunk(chunk.copy_first, chunk.copy_lines, chunk.model_lines);
  EXPECT_EQ(lines.model_line(c.copy_line), c.model_line);
}

INSTANTIATE_TEST_SUITE_P(Chunks, ModelLinesOfTheCopy, testing::ValuesIn(kLineCases),
                         test_support::CaseName());

}  // namespace
