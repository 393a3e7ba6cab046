// fuzz: the input as an MQO file, converted once the fast way (vertex lines into the SURF
// file, faces routed while stage 1 reads them) and once the work files way with its face
// passes pass by pass, each in the emptied directory in memory. Both must give the same error
// number, the same console output and the same files left, byte for byte.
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

Outcome convert_way(const std::string& input, surf::FaceWay way) {
  fuzz::ConsoleCapture console;
  int error_number = fuzz::convert_input(input, {.face_way = way}).error_number;
  return {error_number, console.text(), fuzz::directory_snapshot()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshDirectory directory;
  std::string input(reinterpret_cast<const char*>(data), size);
  Outcome routed = convert_way(input, surf::FaceWay::kRouted);
  Outcome reference = convert_way(input, surf::FaceWay::kPassByPass);
  if (routed.error_number != reference.error_number)
    fuzz::fail("error numbers differ:",
               std::to_string(routed.error_number) + " " + std::to_string(reference.error_number));
  if (routed.console != reference.console)
    fuzz::fail("console output differs", "");
  if (routed.files != reference.files)
    fuzz::fail("the files left differ after the routed passes", "");
  return 0;
}
