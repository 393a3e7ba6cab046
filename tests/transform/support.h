// Test support for the model transform: a document transformed in memory, converted by
// the real executable in a private directory, and the SURF file read back as numbers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/transform_runs.h"
#include "transform/transform.h"

namespace transform_support {

using transform_runs::run_transform;
using transform_runs::Transformed;

inline transform::Options freeze() {
  return {.freeze_mirror = true, .skip_hidden = false};
}

// A SURF coordinate in thousandths: "-12.346" is -12346.
inline std::int64_t thousandths(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c != '.')
      digits += c;
  }
  return std::stoll(digits);
}

using Point = std::array<std::int64_t, 3>;

struct SurfFace {
  std::string colour;  // the code of its "C" line
  std::vector<std::int64_t> indices;
  bool operator==(const SurfFace&) const = default;
};

inline void PrintTo(const SurfFace& face, std::ostream* os) {
  *os << "C " << face.colour << " V";
  for (std::int64_t i : face.indices)
    *os << ' ' << i;
}

struct Surf {
  std::vector<Point> vertices;
  std::vector<SurfFace> faces;
  bool ends = false;  // the end line was read
};

// The vertex lines "V x y z R" and the face blocks "F", "C n", ["B"], "V i j ...", "E".
inline Surf parse_surf(const std::string& bytes) {
  Surf surf;
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos)
      end = bytes.size();
    std::string line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
    pos = end + 1;
  }
  SurfFace face;
  bool in_face = false;
  for (const std::string& line : lines) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
      std::size_t blank = line.find(' ', at);
      if (blank == std::string::npos)
        blank = line.size();
      if (blank > at)
        words.push_back(line.substr(at, blank - at));
      at = blank + 1;
    }
    if (words.empty())
      continue;
    if (!in_face && words[0] == "V" && words.size() == 5 && words[4] == "R") {
      surf.vertices.push_back(
          {thousandths(words[1]), thousandths(words[2]), thousandths(words[3])});
    } else if (words[0] == "F") {
      in_face = true;
      face = SurfFace{};
    } else if (in_face && words[0] == "C" && words.size() == 2) {
      face.colour = words[1];
    } else if (in_face && words[0] == "V") {
      for (std::size_t k = 1; k < words.size(); ++k)
        face.indices.push_back(std::stoll(words[k]));
    } else if (words[0] == "E") {
      if (in_face)
        surf.faces.push_back(face);
      else
        surf.ends = true;
      in_face = false;
    }
  }
  return surf;
}

// The document converted by the executable through its dialogue, in a private directory;
// the SURF file's bytes, "" when the conversion failed (the console is then in `console`).
inline std::string convert_with_executable(const std::string& document, std::string* console) {
  test_support::TempDir dir;
  test_support::write_file("m.mqo", document);
  auto run = test_support::launch({.dir = dir.path(), .input = "m\ns\nok\nn\n"});
  if (console != nullptr)
    *console = run.output;
  if (run.timed_out)
    return "";
  return test_support::read_file("s.srf");
}

}  // namespace transform_support
