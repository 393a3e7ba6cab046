// fuzz: a whole conversion of the input as an MQO file, through the one conversion entry
// point as the dialogue runs it (stage 1, stage 2, the clean-up of a failure), in the
// directory in memory. Beyond "no crash", what the converter promises for any input: the error
// number is 0 to 4, with a failure exactly when it is above 0; with 0 the SURF file starts
// with "SURF" CR LF, ends with the end line E and holds a face block for each face counted;
// the MQO file is left as it was; and nothing else is left but what the outcome allows (the
// face work files when the SURF file holds fewer or more faces than the face chunks declared,
// "facd.$$$" after a stage 2 failure, which stage 1 alone tells from a stage 1 failure).
// How to build and run: fuzz/README.md.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

// What the outcome allows to be left beside the model and a converted SURF file: the face
// work files when the SURF file holds another number of faces than the face chunks declared,
// "facd.$$$" after a failure of stage 2, which stage 1 alone tells from one of its own.
std::set<std::string> allowed_beyond(const convert::Result& result, const std::string& input,
                                     const std::string& surf) {
  fuzz::Stage1Outcome stage1 = fuzz::run_stage1(input, platform::kTextFileBufferSize);
  if (result.error_number() == core::kErrorNone) {
    if (count_face_blocks(surf) != stage1.total_face_count)
      return {"face.$$$", "facd.$$$", "vern.$$$"};
  } else if (stage1.error_number == core::kErrorNone &&
             (result.error_number() == core::kErrorUnreadable ||
              result.error_number() == core::kErrorBadMaterialValue)) {
    return {"facd.$$$"};
  }
  return {};
}

// No file is left but the model, a converted SURF file and what the outcome allows; stage 1
// runs alone only when something else is there.
void check_files_left(const convert::Result& result, const std::string& input,
                      const std::string& surf) {
  std::vector<std::string> others;
  for (const std::string& name : fuzz::directory_entries()) {
    if (name != fuzz::kMqoName &&
        (name != fuzz::kSurfName || result.error_number() != core::kErrorNone))
      others.push_back(name);
  }
  if (others.empty())
    return;
  std::set<std::string> allowed = allowed_beyond(result, input, surf);
  for (const std::string& name : others) {
    if (allowed.count(name) == 0)
      fuzz::fail("file left after the conversion:",
                 name + " (error number " + std::to_string(result.error_number()) + ")");
  }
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
  convert::Result result = fuzz::convert_input(input);
  if (result.error_number() < 0 || result.error_number() > kHighestErrorNumber)
    fuzz::fail("error number out of range:", std::to_string(result.error_number()));
  if ((result.error_number() == core::kErrorNone) != !(result.failure && result.failure->cause))
    fuzz::fail("a failure without an error number, or the other way round", "");
  std::string surf = fuzz::read_raw(fuzz::kSurfName);
  if (result.error_number() == core::kErrorNone)
    check_surf_file(result, surf);
  if (fuzz::read_raw(fuzz::kMqoName) != input)
    fuzz::fail("the MQO file was changed", "");
  check_files_left(result, input, surf);
  return 0;
}
