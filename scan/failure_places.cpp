// scan: where stage 1 found what fails the conversion: the line being classified, the model
// as a whole, a binary vertex chunk that could not be read, a work file.
#include <cstdint>
#include <string>

#include "scan/messages.h"
#include "scan/stage1_state.h"
#include "text/numbers.h"

namespace scan {

// The number of the line being classified, from 1: the lines before it have been counted.
std::int32_t line_number(const Scanner& s) {
  return text::saturating_add(s.line_count, 1);
}

// The model's number of a line of the tab-free copy, which differs from it after a binary
// vertex chunk.
std::int32_t model_line(const Scanner& s, std::int32_t copy_line) {
  return s.copy.lines.model_line(copy_line);
}

// A failure found on the line being classified, and what is wrong there.
core::FailurePlace place_of_line(const Scanner& s, const char* what) {
  core::FailurePlace place =
      core::place_in(s.conversion.model_name, model_line(s, line_number(s)), head(s));
  place.what = what;
  return place;
}

// A failure of the model as a whole, and what is wrong with it (nullptr: what the failure
// itself says).
core::FailurePlace place_of_model(const Scanner& s, const char* what) {
  core::FailurePlace place = core::place_in(s.conversion.model_name);
  if (what != nullptr)
    place.what = what;
  return place;
}

// The binary vertex chunk that the copy could not read: the line of the problem, and the
// problem with its counts.
core::FailurePlace place_of_failed_chunk(const Scanner& s) {
  const BinaryChunkCopy& chunk = s.copy.failed_chunk;
  std::int64_t line = s.copy.failed_chunk_line + chunk.problem_line;
  core::FailurePlace place = core::place_in(
      s.conversion.model_name, line < INT32_MAX ? static_cast<std::int32_t>(line) : INT32_MAX);
  switch (chunk.problem) {
    case BinaryChunkProblem::kHeaderLine:
      place.what = kBinaryChunkHeaderLine;
      break;
    case BinaryChunkProblem::kVectorLine:
      place.what = kBinaryChunkVectorLine;
      break;
    case BinaryChunkProblem::kCountsDisagree:
      place.what = std::string(kBinaryChunkCountsDisagree) + " (BVertex " +
                   std::to_string(chunk.header_vertices) + ", Vector " +
                   std::to_string(chunk.vector_vertices) + " [" + std::to_string(chunk.bytes) +
                   "], " + std::to_string(kBytesPerVertex) + " bytes a vertex)";
      break;
    case BinaryChunkProblem::kEndsInsideBytes:
      place.what = kBinaryChunkEndsInsideBytes;
      break;
    case BinaryChunkProblem::kNotFinite:
      place.what = std::string(kBinaryChunkNotFinite) + " " + std::to_string(chunk.bad_vertex);
      break;
    case BinaryChunkProblem::kNoCloser:
    case BinaryChunkProblem::kNone:
      place.what = kBinaryChunkNoCloser;
      break;
  }
  return place;
}

void fail_to_create(Scanner& s, core::WorkFile file) {
  fail(s.conversion, core::Failure::kCannotCreateWork, s.conversion.work_files.failure_place(file));
}

}  // namespace scan
