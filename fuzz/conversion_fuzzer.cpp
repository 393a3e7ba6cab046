// fuzz: a whole conversion of the input as an MQO file, through the one conversion entry
// point as the dialogue runs it (stage 1, stage 2, the clean-up of a failure), in the
// directory in memory. Beyond "no crash", what the converter promises for any input: the error
// number is 0 to 4, with a failure exactly when it is above 0; with 0 the SURF file starts
// with "SURF" CR LF, ends with the end line E and holds a face block for each face counted;
// the MQO file is left as it was; and nothing else is left but what the outcome allows (the
// face work files when the SURF file holds fewer or more faces than the face chunks declared,
// "facd.$$$" after a stage 2 failure). Stage 1 alone tells the two apart.
// How to build and run: fuzz/README.md.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/conversion_support.h"

namespace {

constexpr std::string_view kSurfHeader = "SURF\r\n";
constexpr std::string_view kFaceLine = "\r\nF\r\n";
constexpr int kHighestErrorNumber = 4;

std::int64_t count_face_blocks(const std::string& surf) {
  std::int64_t count = 0;
  for (std::size_t at = surf.find(kFaceLine); at != std::string::npos;
       at = surf.find(kFaceLine, at + 1))
    ++count;
  return count;
}

std::set<std::string> allowed_leftovers(const convert::Result& result,
                                        const fuzz::Stage1Outcome& stage1,
                                        const std::string& surf) {
  std::set<std::string> allowed = {fuzz::kMqoName};
  if (result.error_number == core::kErrorNone) {
    allowed.insert(fuzz::kSurfName);
    if (count_face_blocks(surf) != stage1.total_face_count)
      allowed.insert({"face.$$$", "facd.$$$", "vern.$$$"});
  } else if (stage1.error_number == core::kErrorNone &&
             (result.error_number == core::kErrorUnreadable ||
              result.error_number == core::kErrorBadMaterialValue)) {
    allowed.insert("facd.$$$");
  }
  return allowed;
}

void check_surf_file(const convert::Result& result, const std::string& surf) {
  if (surf.compare(0, kSurfHeader.size(), kSurfHeader) != 0)
    fuzz::fail("SURF file does not start with the header line", "");
  if (surf.back() != 'E')
    fuzz::fail("SURF file does not end with the end line", "");
  if (count_face_blocks(surf) != result.counts.faces)
    fuzz::fail("the face count differs from the SURF file's face blocks", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshDirectory directory;
  std::string input(reinterpret_cast<const char*>(data), size);
  fuzz::Stage1Outcome stage1 = fuzz::run_stage1(input, platform::kTextFileBufferSize);
  convert::Result result = fuzz::convert_input(input);
  if (result.error_number < 0 || result.error_number > kHighestErrorNumber)
    fuzz::fail("error number out of range:", std::to_string(result.error_number));
  if ((result.error_number == core::kErrorNone) != !result.failure)
    fuzz::fail("a failure without an error number, or the other way round", "");
  std::string surf = fuzz::read_raw(fuzz::kSurfName);
  if (result.error_number == core::kErrorNone)
    check_surf_file(result, surf);
  if (fuzz::read_raw(fuzz::kMqoName) != input)
    fuzz::fail("the MQO file was changed", "");
  std::set<std::string> allowed = allowed_leftovers(result, stage1, surf);
  for (const std::string& name : fuzz::directory_entries()) {
    if (allowed.count(name) == 0)
      fuzz::fail("file left after the conversion:",
                 name + " (error number " + std::to_string(result.error_number) + ")");
  }
  return 0;
}
