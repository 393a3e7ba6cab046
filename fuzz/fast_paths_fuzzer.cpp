// fuzz: the ways beside the exact rules, each against them on the input. The input as an MQO
// file, converted with the routed passes from whole blocks (where lines of the usual form take
// their own paths) and a byte at a time (where every line goes through the keyword tests and
// the router's character rules): the same error number, console output and files left. The
// input as a line: its body copied by every width this CPU has, as the byte-by-byte copy
// gives it. The input as face lines: routed by the path of usual lines where it takes them and
// by the character rules, the same faces in the same passes. The input's first bytes as a
// colour value: read plainly where that reading takes it, as the decimal reader reads it.
// How to build and run: fuzz/README.md.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/face_router.h"
#include "core/face_store.h"
#include "fuzz/conversion_support.h"
#include "scan/line_body.h"
#include "text/numbers.h"

namespace {

struct Outcome {
  int error_number = 0;
  std::string console;
  std::string files;
};

Outcome convert_reading(const std::string& input, std::size_t read_window) {
  fuzz::ConsoleCapture console;
  int error_number = fuzz::convert_input(input, {}, {.read_window = read_window}).error_number();
  return {error_number, console.text(), fuzz::directory_snapshot()};
}

void check_conversion(const std::string& input) {
  Outcome blocks = convert_reading(input, platform::kTextFileBufferSize);
  Outcome bytes = convert_reading(input, 1);
  if (blocks.error_number != bytes.error_number)
    fuzz::fail("error numbers differ read in blocks and a byte at a time:",
               std::to_string(blocks.error_number) + " " + std::to_string(bytes.error_number));
  if (blocks.console != bytes.console)
    fuzz::fail("console output differs read in blocks and a byte at a time", "");
  if (blocks.files != bytes.files)
    fuzz::fail("the files left differ read in blocks and a byte at a time", "");
}

void check_line_bodies(std::string_view input) {
  std::vector<char> expected(input.size() + scan::kLineBodySlack);
  scan::LineBody bytes = scan::copy_line_body(input, expected.data(), scan::LineBodyWidth::kBytes);
  for (scan::LineBodyWidth width : scan::line_body_widths()) {
    std::vector<char> out(input.size() + scan::kLineBodySlack);
    scan::LineBody body = scan::copy_line_body(input, out.data(), width);
    if (body.taken != bytes.taken || body.written != bytes.written ||
        body.line_end != bytes.line_end ||
        std::string_view(out.data(), body.written) !=
            std::string_view(expected.data(), bytes.written))
      fuzz::fail("a line body copied otherwise at width", std::to_string(static_cast<int>(width)));
  }
}

constexpr std::int32_t kMaterials = 6;

struct Routed {
  bool routed = false;
  std::int32_t faces = 0;
  std::vector<std::string> passes;
};

Routed route(std::string_view lines, bool usual_path) {
  core::FaceStore store;
  core::FaceRouter router(store, kMaterials);
  router.add_vertex_count(4);
  router.add_vertex_count(9);
  const std::string text = "fac 1 {\n" + std::string(lines) + "\n}\n";
  if (usual_path) {
    std::string_view rest = text;
    while (!rest.empty()) {
      std::size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
      if (!line.ends_with('\n') || !router.route_usual_line(line))
        router.write(line);
      rest.remove_prefix(line.size());
    }
  } else {
    router.write(text);
  }
  router.end();
  Routed r{router.routed(), router.faces(), {}};
  if (!r.routed || !store.finish_writing())
    return r;
  for (std::uint32_t pass = 0; pass <= kMaterials; ++pass) {
    std::string records;
    if (!store.read(pass, [&records](std::string_view bytes) { records.append(bytes); }))
      fuzz::fail("the face store could not be read", "");
    r.passes.push_back(records);
  }
  return r;
}

void check_face_lines(std::string_view input) {
  Routed characters = route(input, false);
  Routed usual = route(input, true);
  if (usual.routed != characters.routed || usual.faces != characters.faces ||
      usual.passes != characters.passes)
    fuzz::fail("face lines routed otherwise by the path of usual lines", "");
}

constexpr std::size_t kColourValueLength = 6;
constexpr int kColourValueDigits = 4;

void check_colour_value(std::string_view input) {
  std::string_view value = input.substr(0, kColourValueLength);
  std::int32_t thousandths = 0;
  if (text::plain_thousandths(value, kColourValueDigits, thousandths) &&
      thousandths != text::decimal_thousandths(value))
    fuzz::fail("a plain colour value read otherwise:", std::string(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshDirectory directory;
  std::string input(reinterpret_cast<const char*>(data), size);
  check_line_bodies(input);
  check_face_lines(input);
  check_colour_value(input);
  check_conversion(input);
  return 0;
}
