// fuzz: srfview's SURF reader and renderer on any bytes.
//
// One input is a SURF file. It is parsed whole, in order, and again in pieces of a size
// chosen by the input's length, as a file is read, both with the reader's own plan and in
// small rounds read in parts; all must give the same model or the same fault. A failed parse
// must name a line of the input. A parsed model is checked for what the renderer relies on
// (every drawn face's indices name a vertex, the skipped faces and those without indices
// counted), then drawn at a small size chosen by the input's length, with edge lines or
// without, backs of faces marked or not, and encoded as PNG in memory; the picture and the
// PNG must have exactly that size, and the PNG encoded row by row as the drawing tells its
// rows final must have the bytes of the PNG encoded from the whole picture. Everything runs on the
// fuzzer's own thread: the parts are read one after another, as the picture's bands are drawn, so
// that a long run starts no thread (the address sanitizer keeps memory of every thread that ends).
// How to build and run: fuzz/README.md.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "srfview/parse.h"
#include "srfview/png.h"
#include "srfview/png_rows.h"
#include "srfview/render.h"

namespace {

constexpr int kSizeSpread = 64;           // picture sizes kMinPictureSize .. kMinPictureSize + 63
constexpr std::size_t kPieceSpread = 17;  // pieces of 1 .. 17 bytes
constexpr std::size_t kRoundSpread = 29;  // rounds of reading of 1 .. 29 bytes
constexpr std::size_t kPartSpread = 5;    // in 2 .. 6 parts
constexpr std::size_t kBytesPerPixel = 3;
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t kIhdrWidthAt = 16;  // after the signature, chunk length and "IHDR"
constexpr std::size_t kIhdrHeightAt = 20;
constexpr std::size_t kOneThread = 1;

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "invariant broken: %s %s\n", what, detail.c_str());
  std::abort();
}

// Lines as the parser counts them: each line feed ends one, and bytes after the last line
// feed form one more. An empty input is one empty line (the parser reports it as line 1).
std::size_t line_count(std::string_view text) {
  std::size_t lines = 0;
  for (char c : text) {
    if (c == '\n')
      ++lines;
  }
  if (text.empty() || text.back() != '\n')
    ++lines;
  return lines;
}

void check_failed_parse(const srfview::ParseResult& parsed, std::string_view text) {
  std::size_t lines = line_count(text);
  if (parsed.error.empty())
    fail("failed parse without an error message", "");
  if (parsed.error_line < 1 || static_cast<std::size_t>(parsed.error_line) > lines)
    fail("error line outside the input",
         std::to_string(parsed.error_line) + " of " + std::to_string(lines) + " lines");
  const srfview::Model& model = parsed.model;
  if (!model.vertices.empty() || !model.faces.empty() || !model.indices.empty())
    fail("failed parse keeps a model", parsed.error);
}

// Every face's indices lie in Model::indices; a face still drawn names only vertices that
// exist; the faces not drawn are exactly those counted as skipped.
void check_model(const srfview::ParseResult& parsed) {
  if (!parsed.error.empty() || parsed.error_line != 0)
    fail("successful parse with an error", parsed.error);
  const srfview::Model& model = parsed.model;
  std::size_t not_drawn = 0, without_indices = 0;
  for (std::size_t f = 0; f < model.faces.size(); ++f) {
    const srfview::Face& face = model.faces[f];
    std::size_t end = std::size_t{face.first} + face.count;
    if (end > model.indices.size())
      fail("face indices outside the index list", "face " + std::to_string(f));
    without_indices += face.count == 0 ? 1 : 0;
    if (!face.drawn) {
      ++not_drawn;
      continue;
    }
    for (std::size_t i = face.first; i < end; ++i) {
      if (model.indices[i] >= model.vertices.size())
        fail("drawn face names a missing vertex",
             "face " + std::to_string(f) + " index " + std::to_string(model.indices[i]));
    }
  }
  if (not_drawn != parsed.faces_out_of_range)
    fail("skipped faces miscounted", std::to_string(not_drawn) + " not drawn, " +
                                         std::to_string(parsed.faces_out_of_range) + " counted");
  if (without_indices != parsed.passed_over.empty_faces)
    fail("faces without indices miscounted", std::to_string(without_indices) + " found, " +
                                                 std::to_string(parsed.passed_over.empty_faces) +
                                                 " counted");
}

bool same_vertex(const srfview::Vertex& a, const srfview::Vertex& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;  // bit for bit: -0 and 0 differ
}

bool same_face(const srfview::Face& a, const srfview::Face& b) {
  return a.first == b.first && a.count == b.count && a.colour == b.colour &&
         a.translucency == b.translucency && a.bright == b.bright && a.drawn == b.drawn;
}

// The text read in pieces of `piece` bytes with `plan` gives what the whole text gave.
void check_pieces(const srfview::ParseResult& whole, std::string_view text, std::size_t piece,
                  const srfview::ReadingPlan& plan) {
  srfview::SurfReader reader(plan);
  for (std::size_t at = 0; at < text.size(); at += piece) {
    if (!reader.feed(text.substr(at, piece)))
      break;
  }
  srfview::ParseResult r = reader.finish();
  const srfview::Model& a = whole.model;
  const srfview::Model& b = r.model;
  std::string where = "in pieces of " + std::to_string(piece);
  if (r.ok != whole.ok || r.error_line != whole.error_line || r.error != whole.error)
    fail("pieces read otherwise", where + ": " + r.error + " / " + whole.error);
  const srfview::PassedOver& p = r.passed_over;
  const srfview::PassedOver& q = whole.passed_over;
  if (p.vertex_lines != q.vertex_lines || p.empty_faces != q.empty_faces ||
      p.header_lines != q.header_lines || p.first_line != q.first_line)
    fail("pieces pass over other lines", where);
  if (r.faces_out_of_range != whole.faces_out_of_range ||
      r.pairs_out_of_range != whole.pairs_out_of_range || a.indices != b.indices ||
      a.vertices.size() != b.vertices.size() || a.faces.size() != b.faces.size() ||
      !std::equal(a.vertices.begin(), a.vertices.end(), b.vertices.begin(), same_vertex) ||
      !std::equal(a.faces.begin(), a.faces.end(), b.faces.begin(), same_face))
    fail("pieces give another model", where);
}

std::uint32_t big_endian_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
}

void check_picture(const srfview::Model& model, int size, bool edges, bool both_sides) {
  srfview::PngRows rows(size, size);
  int rows_taken = 0;
  srfview::RenderOptions options{.edges = edges, .both_sides = both_sides, .threads = kOneThread};
  options.rows_final = [&rows, &rows_taken](const srfview::Image& picture, int final_rows) {
    std::size_t row_bytes = static_cast<std::size_t>(picture.width) * kBytesPerPixel;
    rows.add(picture.rgb.data() + static_cast<std::size_t>(rows_taken) * row_bytes,
             final_rows - rows_taken);
    rows_taken = final_rows;
  };
  srfview::Image image = srfview::render_picture(model, size, options);
  std::size_t side = static_cast<std::size_t>(size);
  if (image.width != size || image.height != size ||
      image.rgb.size() != side * side * kBytesPerPixel)
    fail("picture of the wrong size", std::to_string(image.width) + " x " +
                                          std::to_string(image.height) + " for " +
                                          std::to_string(size));
  std::vector<std::uint8_t> png;
  std::string error;
  if (!srfview::encode_png(image, png, error))
    fail("PNG encoding failed", error);
  if (png.size() < kIhdrHeightAt + 4 ||
      !std::equal(std::begin(kPngSignature), std::end(kPngSignature), png.begin()))
    fail("PNG without its signature and header", std::to_string(png.size()) + " bytes");
  std::uint32_t width = big_endian_at(png, kIhdrWidthAt);
  std::uint32_t height = big_endian_at(png, kIhdrHeightAt);
  if (width != side || height != side)
    fail("PNG of the wrong size", std::to_string(width) + " x " + std::to_string(height));
  if (rows_taken != size)
    fail("rows told final short of the picture", std::to_string(rows_taken) + " rows");
  if (rows.finish() != png)
    fail("PNG encoded row by row differs from the whole picture's", std::to_string(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  srfview::ParseResult parsed = srfview::parse_surf(text, srfview::kInOrder);
  check_pieces(parsed, text, 1 + size % kPieceSpread, {.threads = kOneThread});
  check_pieces(parsed, text, 1 + size % kPieceSpread,
               {1 + size % kRoundSpread, 2 + size % kPartSpread, 0, kOneThread});
  if (!parsed.ok) {
    check_failed_parse(parsed, text);
    return 0;
  }
  check_model(parsed);
  bool edges = size % 2 == 0;
  bool both_sides = size % 4 >= 2;
  check_picture(parsed.model, srfview::kMinPictureSize + static_cast<int>(size % kSizeSpread),
                edges, both_sides);
  return 0;
}
