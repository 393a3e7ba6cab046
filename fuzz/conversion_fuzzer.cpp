// fuzz: a whole conversion (stage 1, stage 2, failure report) on the input as an MQO file.
//
// The conversion runs as the dialogue runs it, in a private directory that is emptied after
// every input. Beyond "no crash", it checks what the converter promises for any input:
// the error number is 0 to 4; with 0 the SURF file starts with "SURF" CR LF and ends with
// the end line E; the MQO file is left as it was; and nothing else is left in the directory
// but what the outcome allows (the face work files when the SURF file holds fewer or more
// faces than the face chunks declared, "facd.$$$" after a stage 2 failure).
// Stage 1 then runs again one character at a time, the literal procedure, and must leave
// the same files. Then the input's first bytes become the raw bytes of a binary vertex chunk in a
// small model: converted, it must give the SURF file of its text form, where every number is
// written with four decimals, or error number 1 when one of its numbers is not finite.
// How to build and run: fuzz/README.md.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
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
constexpr std::size_t kBytesPerVertex = 12;
constexpr std::size_t kMaxTwinVertices = 16;

struct Outcome {
  int stage1_error = 0;
  int error_number = 0;
  std::int32_t total_face_count = 0;
  std::string stage1_files;  // names and bytes of the directory right after stage 1
};

// Every file of the directory with its bytes, in the order of the listing.
std::string directory_snapshot() {
  std::set<std::string> names;
  for (const std::string& name : fuzz::directory_entries())
    names.insert(name);
  std::string snapshot;
  for (const std::string& name : names)
    snapshot += name + '\0' + fuzz::read_raw(name.c_str()) + '\0';
  return snapshot;
}

// The same order of steps as the dialogue's run of the two stages.
Outcome convert(scan::Reading reading = scan::Reading::kBlocks) {
  Outcome outcome;
  platform::TextFile* mqo = platform::open_text_file(kMqoName, platform::TextMode::kRead);
  platform::TextFile* surf_file = platform::open_text_file(kSurfName, platform::TextMode::kWrite);
  if (mqo == nullptr || surf_file == nullptr)
    fuzz::fail("cannot open the conversion's files", "");
  scan::Conversion conversion;
  scan::run_stage1(platform::OwnedTextFile(mqo), surf_file, conversion, reading);
  outcome.stage1_error = conversion.error_number;
  platform::flush_text_file(surf_file);
  outcome.stage1_files = directory_snapshot();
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

// Stage 1 one character at a time, the literal procedure, must leave what the block-wise
// reading left, and the whole conversion must end alike.
void check_reading_procedures(const Outcome& blocks, const std::string& input) {
  std::string after_blocks = directory_snapshot();
  fuzz::empty_directory();
  fuzz::write_raw(kMqoName, input);
  Outcome reference = convert(scan::Reading::kCharacterAtATime);
  if (reference.stage1_files != blocks.stage1_files)
    fuzz::fail("stage 1 block by block left other files than character by character", "");
  if (reference.error_number != blocks.error_number || directory_snapshot() != after_blocks)
    fuzz::fail("the conversion ended otherwise after stage 1 character by character", "");
  fuzz::empty_directory();
}

// The single-precision number of four little-endian bytes.
float number_at(std::string_view bytes, std::size_t at) {
  std::uint32_t bits = 0;
  for (int k = 3; k >= 0; --k)
    bits = bits << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
  return std::bit_cast<float>(bits);
}

// A model of one object whose vertex chunk is given, with one face, in LF or CR LF lines.
std::string twin_model(const std::string& vertex_chunk, const std::string& e) {
  return "Metasequoia Document" + e + "Format Text Ver 1.1" + e + "Object \"o\" {" + e +
         vertex_chunk + "\tface 1 {" + e + "\t\t3 V(0 1 2)" + e + "\t}" + e + "}" + e + "Eof" + e;
}

struct TwinResult {
  int error_number;
  std::string surf;
};

TwinResult convert_model(const std::string& mqo) {
  fuzz::empty_directory();
  fuzz::write_raw(kMqoName, mqo);
  Outcome outcome = convert();
  TwinResult result{outcome.error_number, fuzz::read_raw(kSurfName)};
  fuzz::empty_directory();
  return result;
}

// The binary vertex chunk made of the input's first bytes against its text form.
void check_binary_twin(std::string_view input) {
  std::size_t vertices = std::min(input.size() / kBytesPerVertex, kMaxTwinVertices);
  std::string raw(input.substr(0, vertices * kBytesPerVertex));
  std::string e = vertices % 2 == 1 ? "\n" : "\r\n";
  std::string n = std::to_string(vertices);
  std::string binary = "\tBVertex " + n + " {" + e + "\t\tVector " + n + " [" +
                       std::to_string(raw.size()) + "]" + e + raw + e + "\t}" + e;
  std::string text = "\tvertex " + n + " {" + e;
  bool finite = true;
  for (std::size_t v = 0; v < vertices; ++v) {
    text += "\t\t";
    for (std::size_t axis = 0; axis < 3; ++axis) {
      float value = number_at(raw, v * kBytesPerVertex + 4 * axis);
      finite = finite && std::isfinite(value);
      char number[64];
      std::snprintf(number, sizeof number, axis < 2 ? "%.4f " : "%.4f", static_cast<double>(value));
      text += number;
    }
    text += e;
  }
  text += "\t}" + e;
  TwinResult from_binary = convert_model(twin_model(binary, e));
  if (!finite) {
    if (from_binary.error_number != scan::kErrorUnreadable)
      fuzz::fail("a binary vertex that is not finite was not refused with error 1", "");
    return;
  }
  TwinResult from_text = convert_model(twin_model(text, e));
  if (from_binary.error_number != from_text.error_number || from_binary.surf != from_text.surf)
    fuzz::fail("binary vertex chunk and its text form differ:",
               "error " + std::to_string(from_binary.error_number) + " against " +
                   std::to_string(from_text.error_number));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InPrivateDirectory private_directory;
  std::string input(reinterpret_cast<const char*>(data), size);
  fuzz::write_raw(kMqoName, input);
  Outcome outcome = convert();
  check_outcome(outcome, input);
  check_reading_procedures(outcome, input);
  check_binary_twin(input);
  return 0;
}
