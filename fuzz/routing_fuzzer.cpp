// fuzz: the input as an MQO file, converted once with the routed passes (vertex lines into
// the SURF file, faces routed while stage 1 reads them) and once with the face-file passes
// (stage 1 writes "ver.$$$" and "face.$$$", each face pass reads "face.$$$" through), each in
// the emptied directory in memory. Both must give the same error number, the same console
// output and the same files left, byte for byte.
// How to build and run: fuzz/README.md.
#include <cstdint>
#include <string>

#include "fuzz/conversion_support.h"

namespace {

struct Outcome {
  int error_number = 0;
  std::string console;
  std::string files;
};

Outcome convert_with(const std::string& input, convert::FacePasses passes) {
  fuzz::ConsoleCapture console;
  int error_number = fuzz::convert_input(input, {}, {.face_passes = passes}).error_number();
  return {error_number, console.text(), fuzz::directory_snapshot()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshDirectory directory;
  std::string input(reinterpret_cast<const char*>(data), size);
  Outcome routed = convert_with(input, convert::FacePasses::kRouted);
  Outcome face_file = convert_with(input, convert::FacePasses::kFaceFile);
  if (routed.error_number != face_file.error_number)
    fuzz::fail("error numbers differ:",
               std::to_string(routed.error_number) + " " + std::to_string(face_file.error_number));
  if (routed.console != face_file.console)
    fuzz::fail("console output differs", "");
  if (routed.files != face_file.files)
    fuzz::fail("the files left differ after the routed passes", "");
  return 0;
}
