// Stage 1 read through small windows against whole blocks: with a window of one byte every
// read of the model and of "tmp.$$$" meets the edge of its buffer, and one just below a
// line head's capacity cuts lines where the head ends. For every fixture of the project and
// for generated documents, all give the same work files, SURF header, counts, error number,
// files left and console output.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tests/scan/fixtures.h"
#include "tests/support/conversion_runs.h"
#include "tests/support/test_support.h"

namespace {

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

struct Stage1Outcome {
  int error_number = 0;
  std::int32_t material_count = 0;
  std::int32_t total_face_count = 0;
  std::int32_t object_count = 0;
  std::string place;  // where the first failure was found, as file:line:text
  std::string console, ver, vern, face, mat, surf;
  std::vector<std::string> files;
};

// Windows of the model and work files, against the whole buffer.
constexpr std::size_t kSmallWindows[] = {1, 263};

Stage1Outcome run_stage1(const std::string& mqo, std::size_t read_window) {
  TempDir dir;
  write_file("m.mqo", mqo);
  Stage1Outcome r;
  platform::console_flush();
  testing::internal::CaptureStdout();
  conversion_runs::Stage1Run run = conversion_runs::run_stage1_here("m.mqo", "s.srf", read_window);
  const core::Conversion& conversion = run.conversion;
  platform::console_flush();
  r.console = testing::internal::GetCapturedStdout();
  r.error_number = conversion.error_number;
  r.material_count = run.stage1.handover.material_count;
  r.total_face_count = run.stage1.handover.total_face_count;
  r.object_count = run.stage1.object_count;
  const core::FailurePlace& place = conversion.first_failure_place;
  r.place = place.file + ":" + std::to_string(place.line) + ":" + place.text;
  r.ver = read_file("ver.$$$");
  r.vern = read_file("vern.$$$");
  r.face = read_file("face.$$$");
  r.mat = read_file("mat.$$$");
  r.surf = read_file("s.srf");
  r.files = test_support::list_dir(".");
  return r;
}

void expect_same(const Stage1Outcome& blocks, const Stage1Outcome& windowed);

void expect_same_outcome(const std::string& mqo, const std::string& what) {
  Stage1Outcome blocks = run_stage1(mqo, platform::kTextFileBufferSize);
  for (std::size_t window : kSmallWindows) {
    SCOPED_TRACE(what + ", window of " + std::to_string(window));
    expect_same(blocks, run_stage1(mqo, window));
  }
}

void expect_same(const Stage1Outcome& blocks, const Stage1Outcome& windowed) {
  EXPECT_EQ(blocks.error_number, windowed.error_number);
  EXPECT_EQ(blocks.material_count, windowed.material_count);
  EXPECT_EQ(blocks.total_face_count, windowed.total_face_count);
  EXPECT_EQ(blocks.object_count, windowed.object_count);
  EXPECT_EQ(blocks.place, windowed.place);
  EXPECT_EQ(blocks.console, windowed.console);
  EXPECT_EQ(blocks.ver, windowed.ver);
  EXPECT_EQ(blocks.vern, windowed.vern);
  EXPECT_EQ(blocks.face, windowed.face);
  EXPECT_EQ(blocks.mat, windowed.mat);
  EXPECT_EQ(blocks.surf, windowed.surf);
  EXPECT_EQ(blocks.files, windowed.files);
}

TEST(Stage1ReadWindow, SmallWindowsGiveWhatWholeBlocksGiveForEveryFixture) {
  std::vector<std::filesystem::path> fixtures;
  for (const char* folder : {"tests/golden", "fuzz/regressions/conversion", "examples"}) {
    std::filesystem::path dir = std::filesystem::path(MQO2SRF_SOURCE_DIR) / folder;
    if (!std::filesystem::is_directory(dir))
      continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.is_regular_file() && entry.path().extension() == ".mqo")
        fixtures.push_back(entry.path());
    }
  }
  ASSERT_GT(fixtures.size(), 20u);
  for (const auto& path : fixtures)
    expect_same_outcome(read_file(path.string()), path.filename().string());
  expect_same_outcome(scan_fixtures::kOneTriangleModel, "one-triangle model");
}

// Random documents built from the pieces the scanner reacts to, from lines that begin as
// its keywords do and are none, and from pieces that cross its limits: lines longer than a line
// head, a file buffer or a piece; header lines whose counts are long, signed, zero-padded or
// missing; blanks, tabs, CR LF, NUL bytes, byte 26, binary vertex chunks.
class DocumentGenerator {
 public:
  explicit DocumentGenerator(unsigned seed) : random_(seed) {}

  std::string document() {
    std::string doc = pick({"Metasequoia Document\n", "Metasequoia Document\r\n", "Metase",
                            "Hello\n", "", "Material 1 {\n"});
    int pieces = uniform(0, 40);
    for (int i = 0; i < pieces; ++i)
      doc += piece();
    return doc;
  }

 private:
  int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::string pick(std::initializer_list<const char*> choices) {
    auto it = choices.begin();
    std::advance(it, uniform(0, static_cast<int>(choices.size()) - 1));
    return *it;
  }

  std::string indent() { return pick({"", "", "\t", "\t\t", "  ", " \t "}); }

  std::string count() {
    switch (uniform(0, 6)) {
      case 0:
        return std::to_string(uniform(0, 5));
      case 1:
        return std::string(static_cast<std::size_t>(uniform(1, 300)), '0') + "7";
      case 2:
        return std::string(static_cast<std::size_t>(uniform(10, 400)), '9');
      case 3:
        return "-" + std::to_string(uniform(1, 9));
      case 4:
        return "\v+3x";
      case 5:
        return "";
      default:
        return std::to_string(uniform(0, 3)) +
               std::string(static_cast<std::size_t>(uniform(0, 500)), ' ');
    }
  }

  // Longer than a piece, a line head or a file buffer, or just about as long.
  std::string long_text() {
    static const std::size_t kLengths[] = {250, 255, 256, 261, 262, 263, 264, 265, 300, 70000};
    std::size_t length = kLengths[uniform(0, static_cast<int>(std::size(kLengths)) - 1)];
    std::string text(length, 'a');
    for (std::size_t i = 0; i < length; i += static_cast<std::size_t>(uniform(1, 40)))
      text[i] = pick({" ", "\t", "1", "x", "{", "}"})[0];
    return text;
  }

  std::string binary_chunk() {
    int n = uniform(0, 3);
    std::string raw;
    for (int i = 0; i < 12 * n; ++i)
      raw += static_cast<char>(pick({"\x00", "\x0a", "\x0d", "\x1a", "\x09", "\x42", "\x3f"})[0]);
    std::string e = pick({"\n", "\r\n"});
    return indent() + "BVertex " + std::to_string(n) + " {" + e + indent() + "Vector " +
           std::to_string(n) + " [" + std::to_string(12 * n) + "]" + e + raw + e + indent() + "}" +
           e;
  }

  std::string piece() {
    std::string e = pick({"\n", "\n", "\r\n"});
    switch (uniform(0, 17)) {
      case 0:
        return indent() + "Material " + count() + " {" + e;
      case 1:
        return indent() + "\"m\" col(1 0 0 1) emi(0.5)" + e;
      case 2:
        return indent() + "Object \"o\" {" + e;
      case 3:
        return indent() + "vertex " + count() + " {" + e;
      case 4:
        return indent() + "1.0000 -2.5000 3" + e;
      case 5:
        return indent() + "face " + count() + " {" + e;
      case 6:
        return indent() + "3 V(0 1 2) M(" + std::to_string(uniform(0, 2)) + ")" + e;
      case 7:
        return indent() + "}" + e;
      case 8:
        return indent() + pick({"Eof", "Eof\n", "EOF\n"});
      case 9:
        return indent() + long_text() + e;
      case 10:
        return indent() + "face " + count() + " {" + long_text() + e;
      case 11:
        return indent() + "vertex" + long_text() + e;
      case 12:
        return std::string(static_cast<std::size_t>(uniform(1, 8)), '\0') + e;
      case 13:
        return e;
      case 14:
        return binary_chunk();
      case 15:
        return uniform(0, 9) == 0 ? "\x1a" : "Metasequoia" + e;
      case 16:
        return indent() + "Materi" + long_text() + e;
      default:
        return indent() +
               pick({"Scene {", "MaterialEx2 1 {", "vertexattr {", "BVertex", "B", "visible 15",
                     "facet 59.5", "faces 2 {", "face", "vertex", "v", "f", "fac 1 {"}) +
               e;
    }
  }

  std::mt19937 random_;
};

// The generated documents come in groups of seeds, one test each, so that the groups run
// side by side.
constexpr unsigned kDocuments = 300;
constexpr unsigned kDocumentsInAGroup = 10;

class Stage1ReadWindowGenerated : public testing::TestWithParam<unsigned> {};

TEST_P(Stage1ReadWindowGenerated, SmallWindowsGiveWhatWholeBlocksGive) {
  unsigned first = GetParam() * kDocumentsInAGroup + 1;
  for (unsigned seed = first; seed < first + kDocumentsInAGroup; ++seed) {
    DocumentGenerator generator(seed);
    expect_same_outcome(generator.document(), "seed " + std::to_string(seed));
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Stage1ReadWindowGenerated,
                         testing::Range(0u, kDocuments / kDocumentsInAGroup),
                         [](const testing::TestParamInfo<unsigned>& group) {
                           unsigned first = group.param * kDocumentsInAGroup + 1;
                           return "From" + std::to_string(first) + "To" +
                                  std::to_string(first + kDocumentsInAGroup - 1);
                         });

}  // namespace
