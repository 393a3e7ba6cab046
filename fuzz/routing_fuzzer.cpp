// fuzz: the input as an MQO file, converted once with the routed face passes and once pass
// by pass (their reference), each in the emptied private directory. Both must give the same
// error number, the same console output and the same files left, byte for byte.
// How to build and run: fuzz/README.md.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "fuzz/harness.h"
#include "tests/conversion_runs.h"

namespace {

constexpr const char* kMqoName = "in.mqo";
constexpr const char* kSurfName = "out.srf";

struct Result {
  int error_number = 0;
  std::string console;
  std::map<std::string, std::string> files;
};

// The console goes to an unnamed file outside the private directory while the conversion
// runs, then back to /dev/null.
Result convert_input(const std::string& input, surf::FaceWay way) {
  fuzz::empty_directory();
  fuzz::write_raw(kMqoName, input);
  int capture = ::open("/tmp", O_TMPFILE | O_RDWR, 0600);
  if (capture < 0)
    fuzz::fail("cannot make the console capture", "");
  std::fflush(stdout);
  int saved = ::dup(STDOUT_FILENO);
  ::dup2(capture, STDOUT_FILENO);
  Result r;
  r.error_number =
      conversion_runs::convert_here(kMqoName, kSurfName, {.face_way = way}).error_number;
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::lseek(capture, 0, SEEK_SET);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(capture, buf, sizeof buf)) > 0)
    r.console.append(buf, static_cast<std::size_t>(n));
  ::close(capture);
  for (const std::string& name : fuzz::directory_entries())
    r.files[name] = fuzz::read_raw(name.c_str());
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InPrivateDirectory private_directory;
  std::string input(reinterpret_cast<const char*>(data), size);
  Result routed = convert_input(input, surf::FaceWay::kRouted);
  Result reference = convert_input(input, surf::FaceWay::kPassByPass);
  if (routed.error_number != reference.error_number)
    fuzz::fail("error numbers differ:",
               std::to_string(routed.error_number) + " " + std::to_string(reference.error_number));
  if (routed.console != reference.console)
    fuzz::fail("console output differs", "");
  for (const auto& [name, bytes] : reference.files) {
    auto it = routed.files.find(name);
    if (it == routed.files.end())
      fuzz::fail("file missing after the routed passes:", name);
    if (it->second != bytes)
      fuzz::fail("file differs after the routed passes:", name);
  }
  if (routed.files.size() != reference.files.size())
    fuzz::fail("file left only after the routed passes", "");
  return 0;
}
