// fuzz: the model transform on the input as an MQO document, the first byte choosing the
// options (bit 0: freeze mirrors, bit 1: leave hidden objects out).
//
// Beyond "no crash" and the memory limit: without options the document comes back byte
// for byte with every line its own, and with them whenever nothing changed; the line map
// covers the transformed document and names only lines the user's document has; leaving
// objects out only drops lines, each kept line naming itself; freezing drops none; every
// notice names a line of the document, in order, and formats as one line.
// How to build and run: fuzz/README.md.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"
#include "transform/transform.h"

namespace {

constexpr unsigned kFreezeBit = 1;
constexpr unsigned kSkipBit = 2;
constexpr char kEndOfText = 26;

std::vector<std::string_view> lines_of(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::size_t take = end == std::string_view::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(0, take));
    bytes.remove_prefix(take);
  }
  return lines;
}

// A line kept as the user's: the same bytes, or, where the text ends inside an object left
// out, what follows the end of the text (from its byte 26 on).
bool kept_line(std::string_view line, std::string_view user_line) {
  if (line == user_line)
    return true;
  return !line.empty() && line[0] == kEndOfText && user_line.size() > line.size() &&
         user_line.substr(user_line.size() - line.size()) == line;
}

struct Run {
  transform::Result result;
  std::string bytes;
};

Run transform_with(std::string_view document, const transform::Options& options) {
  transform::MemorySource source(document);
  transform::StringSink sink;
  Run run{transform::transform_model(source, sink, options), ""};
  run.bytes = sink.bytes();
  if (!run.result.ok)
    fuzz::fail("the transform failed", "");
  return run;
}

void check_notices(const Run& run, std::int64_t user_lines) {
  std::int64_t previous = 0;
  for (const transform::Notice& notice : run.result.notices) {
    if (notice.line < 1 || notice.line > user_lines || notice.line < previous)
      fuzz::fail("a notice names line", std::to_string(notice.line));
    previous = notice.line;
    if (transform::format_notice("in.mqo", notice).find('\n') != std::string::npos)
      fuzz::fail("a notice takes more than one line", "");
  }
}

void check_line_map(const Run& run, const std::vector<std::string_view>& user,
                    const transform::Options& options) {
  const transform::LineMap& map = run.result.line_map;
  std::vector<std::string_view> lines = lines_of(run.bytes);
  if (map.lines() != static_cast<std::int64_t>(lines.size()))
    fuzz::fail("the line map counts", std::to_string(map.lines()));
  std::vector<bool> named(user.size() + 1, false);
  std::int64_t previous = 0;
  for (std::int64_t line = 1; line <= map.lines(); ++line) {
    std::int64_t from = map.user_line(line);
    if (from < 1 || from > static_cast<std::int64_t>(user.size()))
      fuzz::fail("a line comes from line", std::to_string(from));
    named[static_cast<std::size_t>(from)] = true;
    if (!options.freeze_mirror) {
      if (from <= previous || !kept_line(lines[static_cast<std::size_t>(line - 1)],
                                         user[static_cast<std::size_t>(from - 1)]))
        fuzz::fail("a kept line is not the user's line", std::to_string(from));
      previous = from;
    }
  }
  if (!options.skip_hidden) {
    for (std::size_t from = 1; from <= user.size(); ++from) {
      if (!named[from])
        fuzz::fail("a line was dropped:", std::to_string(from));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  fuzz::FreshDirectory directory;
  unsigned choice = data[0];
  std::string_view document(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string_view> user = lines_of(document);

  Run plain = transform_with(document, transform::Options{});
  if (plain.bytes != document || plain.result.changed)
    fuzz::fail("without options the document changed", "");
  check_line_map(plain, user, transform::Options{});
  check_notices(plain, static_cast<std::int64_t>(user.size()));

  transform::Options options{.freeze_mirror = (choice & kFreezeBit) != 0,
                             .skip_hidden = (choice & kSkipBit) != 0};
  Run chosen = transform_with(document, options);
  if (!chosen.result.changed && chosen.bytes != document)
    fuzz::fail("the document changed without a change", "");
  check_line_map(chosen, user, options);
  check_notices(chosen, static_cast<std::int64_t>(user.size()));
  return 0;
}
