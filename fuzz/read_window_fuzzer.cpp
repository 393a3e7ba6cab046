// fuzz: stage 1 on the input as an MQO file, once with whole blocks and once through a read
// window of one byte, where every read meets the edge of its buffer. Both must leave the same
// files, counts and first failure: all that stage 2 starts from, so that the whole conversion
// then ends alike. How to build and run: fuzz/README.md.
#include <cstdint>
#include <string>

#include "fuzz/conversion_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshDirectory directory;
  std::string input(reinterpret_cast<const char*>(data), size);
  fuzz::Stage1Outcome blocks = fuzz::run_stage1(input, platform::kTextFileBufferSize);
  std::string blocks_files = fuzz::directory_snapshot();
  fuzz::Stage1Outcome bytes = fuzz::run_stage1(input, 1);
  if (fuzz::directory_snapshot() != blocks_files)
    fuzz::fail("stage 1 through a one-byte window left other files than with whole blocks", "");
  if (bytes.error_number != blocks.error_number || bytes.material_count != blocks.material_count ||
      bytes.total_face_count != blocks.total_face_count || bytes.failure != blocks.failure)
    fuzz::fail("stage 1 through a one-byte window ended otherwise than with whole blocks", "");
  return 0;
}
