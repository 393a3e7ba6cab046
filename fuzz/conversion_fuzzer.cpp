// fuzz: a whole conversion (stage 1, stage 2, failure report) on the input as an MQO file.
//
// The conversion runs as the dialogue runs it, in a private directory that is emptied after
// every input. Beyond "no crash", it checks what the converter promises for any input:
// the error number is 0 to 4; with 0 the SURF file starts with "SURF" CR LF and ends with
// the end line E; the MQO file is left as it was; and nothing else is left in the directory
// but what the outcome allows (the face work files when the SURF file holds fewer or more
// faces than the face chunks declared, "facd.$$$" after a stage 2 failure).
// How to build and run: fuzz/README.md.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "dialog/failure_report.h"
#include "fuzz/harness.h"
#include "platform/text_file.h"
#include "scan/conversion.h"
#include "surf/stage2.h"

namespace {

constexpr const char* kMqoName = "in.mqo";
constexpr const char* kSurfName = "out.srf";
constexpr std::string_view kSurfHeader = "SURF\r\n";
constexpr std::string_view kFaceLine = "\r\nF\r\n";
constexpr int kHighestErrorNumber = 4;

struct Outcome {
  int stage1_error = 0;
  int error_number = 0;
  std::int32_t total_face_count = 0;
};

// The same order of steps as the dialogue's run of the two stages.
Outcome convert() {
  Outcome outcome;
  platform::TextFile* mqo = platform::open_text_file(kMqoName, platform::TextMode::kRead);
  platform::TextFile* surf_file = platform::open_text_file(kSurfName, platform::TextMode::kWrite);
  if (mqo == nullptr || surf_file == nullptr)
    fuzz::fail("cannot open the conversion's files", "");
  scan::Conversion conversion;
  scan::run_stage1(mqo, surf_file, conversion);
  outcome.stage1_error = conversion.error_number;
  if (conversion.error_number == scan::kErrorNone)
    surf::run_stage2(surf_file, conversion);
  platform::close_text_file(surf_file);
  if (conversion.error_number > scan::kErrorNone)
    dialog::report_failure(conversion, kSurfName);
  outcome.error_number = conversion.error_number;
  outcome.total_face_count = conversion.total_face_count;
  return outcome;
}

std::int64_t count_face_blocks(const std::string& surf) {
  std::int64_t count = 0;
  for (std::size_t at = surf.find(kFaceLine); at != std::string::npos;
       at = surf.find(kFaceLine, at + 1))
    ++count;
  return count;
}

std::set<std::string> allowed_leftovers(const Outcome& outcome, const std::string& surf) {
  std::set<std::string> allowed = {kMqoName};
  if (outcome.error_number == scan::kErrorNone) {
    allowed.insert(kSurfName);
    if (count_face_blocks(surf) != outcome.total_face_count) {
      allowed.insert("face.$$$");
      allowed.insert("facd.$$$");
      allowed.insert("vern.$$$");
    }
  } else if (outcome.stage1_error == scan::kErrorNone &&
             (outcome.error_number == scan::kErrorUnreadable ||
              outcome.error_number == scan::kErrorBadMaterialValue)) {
    allowed.insert("facd.$$$");
  }
  return allowed;
}

void check_outcome(const Outcome& outcome, const std::string& input) {
  if (outcome.error_number < 0 || outcome.error_number > kHighestErrorNumber)
    fuzz::fail("error number out of range:", std::to_string(outcome.error_number));
  std::string surf = fuzz::read_raw(kSurfName);
  if (outcome.error_number == scan::kErrorNone) {
    if (surf.compare(0, kSurfHeader.size(), kSurfHeader) != 0)
      fuzz::fail("SURF file does not start with the header line", "");
    if (surf.back() != 'E')
      fuzz::fail("SURF file does not end with the end line", "");
  }
  if (fuzz::read_raw(kMqoName) != input)
    fuzz::fail("the MQO file was changed", "");
  std::set<std::string> allowed = allowed_leftovers(outcome, surf);
  for (const std::string& name : fuzz::directory_entries()) {
    if (allowed.count(name) == 0)
      fuzz::fail("file left after the conversion:",
                 name + " (error number " + std::to_string(outcome.error_number) + ")");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InPrivateDirectory private_directory;
  std::string input(reinterpret_cast<const char*>(data), size);
  fuzz::write_raw(kMqoName, input);
  Outcome outcome = convert();
  check_outcome(outcome, input);
  return 0;
}
