// fuzz: a whole conversion (stage 1, stage 2, the clean-up of a failure) on the input as an
// MQO file.
//
// The conversion runs through the one conversion entry point, as the dialogue runs it, in a
// private directory that is emptied after every input. Beyond "no crash", it checks what
// the converter promises for any input: the error number is 0 to 4; with 0 the SURF file
// starts with "SURF" CR LF and ends with the end line E; the MQO file is left as it was; and
// nothing else is left in the directory but what the outcome allows (the face work files
// when the SURF file holds fewer or more faces than the face chunks declared, "facd.$$$"
// after a stage 2 failure). Stage 1 then runs alone, with whole blocks and through a read
// window of one byte, and both must leave the same files, counts and failure, all that
// stage 2 starts from. Then the input's first bytes become the raw bytes of a binary
// vertex chunk in a small model: converted, it must give the SURF file of its text form,
// where every number is written with four decimals, or error number 1 when one of its
// numbers is not finite. How to build and run: fuzz/README.md.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "tests/conversion_runs.h"

namespace {

constexpr const char* kMqoName = "in.mqo";
constexpr const char* kSurfName = "out.srf";
constexpr std::string_view kSurfHeader = "SURF\r\n";
constexpr std::string_view kFaceLine = "\r\nF\r\n";
constexpr int kHighestErrorNumber = 4;
constexpr std::size_t kBytesPerVertex = 12;
constexpr std::size_t kMaxTwinVertices = 16;

// What stage 1 alone leaves: everything stage 2 starts from.
struct Stage1Outcome {
  int error_number = 0;
  std::int32_t material_count = 0;
  std::int32_t total_face_count = 0;
  std::string failure;  // the first failure and its place
  std::string files;    // names and bytes of the directory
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

// Stage 1 alone on the input, in the emptied directory.
Stage1Outcome run_stage1(const std::string& input, std::size_t read_window) {
  fuzz::empty_directory();
  fuzz::write_raw(kMqoName, input);
  core::Conversion conversion = conversion_runs::run_stage1_here(kMqoName, kSurfName, read_window);
  Stage1Outcome outcome;
  outcome.error_number = conversion.error_number;
  outcome.material_count = conversion.material_count;
  outcome.total_face_count = conversion.total_face_count;
  if (conversion.first_failure) {
    const core::FailurePlace& place = conversion.first_failure_place;
    outcome.failure = std::to_string(static_cast<int>(*conversion.first_failure)) + " " +
                      place.file + ":" + std::to_string(place.line) + ":" + place.text;
  }
  outcome.files = directory_snapshot();
  return outcome;
}

// The whole conversion of the input, in the emptied directory.
convert::Result convert_input(const std::string& input) {
  fuzz::empty_directory();
  fuzz::write_raw(kMqoName, input);
  convert::Result result = conversion_runs::convert_here(kMqoName, kSurfName);
  if (result.surf_not_created)
    fuzz::fail("cannot create the SURF file", "");
  return result;
}

std::int64_t count_face_blocks(const std::string& surf) {
  std::int64_t count = 0;
  for (std::size_t at = surf.find(kFaceLine); at != std::string::npos;
       at = surf.find(kFaceLine, at + 1))
    ++count;
  return count;
}

std::set<std::string> allowed_leftovers(const convert::Result& result, const Stage1Outcome& stage1,
                                        const std::string& surf) {
  std::set<std::string> allowed = {kMqoName};
  if (result.error_number == core::kErrorNone) {
    allowed.insert(kSurfName);
    if (count_face_blocks(surf) != stage1.total_face_count) {
      allowed.insert("face.$$$");
      allowed.insert("facd.$$$");
      allowed.insert("vern.$$$");
    }
  } else if (stage1.error_number == core::kErrorNone &&
             (result.error_number == core::kErrorUnreadable ||
              result.error_number == core::kErrorBadMaterialValue)) {
    allowed.insert("facd.$$$");
  }
  return allowed;
}

void check_outcome(const convert::Result& result, const Stage1Outcome& stage1,
                   const std::string& input) {
  if (result.error_number < 0 || result.error_number > kHighestErrorNumber)
    fuzz::fail("error number out of range:", std::to_string(result.error_number));
  if ((result.error_number == core::kErrorNone) != !result.failure)
    fuzz::fail("a failure without an error number, or the other way round", "");
  std::string surf = fuzz::read_raw(kSurfName);
  if (result.error_number == core::kErrorNone) {
    if (surf.compare(0, kSurfHeader.size(), kSurfHeader) != 0)
      fuzz::fail("SURF file does not start with the header line", "");
    if (surf.back() != 'E')
      fuzz::fail("SURF file does not end with the end line", "");
    if (count_face_blocks(surf) != result.counts.faces)
      fuzz::fail("the face count differs from the SURF file's face blocks", "");
  }
  if (fuzz::read_raw(kMqoName) != input)
    fuzz::fail("the MQO file was changed", "");
  std::set<std::string> allowed = allowed_leftovers(result, stage1, surf);
  for (const std::string& name : fuzz::directory_entries()) {
    if (allowed.count(name) == 0)
      fuzz::fail("file left after the conversion:",
                 name + " (error number " + std::to_string(result.error_number) + ")");
  }
}

// Stage 1 through a read window of one byte, where every read meets the edge of its buffer,
// must leave what it leaves with whole blocks. Stage 2 starts from nothing else, so the
// whole conversion then ends alike.
void check_stage1_readings(const Stage1Outcome& blocks, const std::string& input) {
  Stage1Outcome reference = run_stage1(input, 1);
  if (reference.files != blocks.files)
    fuzz::fail("stage 1 through a one-byte window left other files than with whole blocks", "");
  if (reference.error_number != blocks.error_number ||
      reference.material_count != blocks.material_count ||
      reference.total_face_count != blocks.total_face_count || reference.failure != blocks.failure)
    fuzz::fail("stage 1 through a one-byte window ended otherwise than with whole blocks", "");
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
  convert::Result converted = convert_input(mqo);
  TwinResult result{converted.error_number, fuzz::read_raw(kSurfName)};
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
    if (from_binary.error_number != core::kErrorUnreadable)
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
  Stage1Outcome stage1 = run_stage1(input, platform::kTextFileBufferSize);
  check_stage1_readings(stage1, input);
  convert::Result result = convert_input(input);
  check_outcome(result, stage1, input);
  fuzz::empty_directory();
  check_binary_twin(input);
  return 0;
}
