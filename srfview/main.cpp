// srfview: the command line. Renders each SURF file it is given to a PNG picture of four
// views.
#include <chrono>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "generated/mqo2srf_version.h"
#include "srfview/options.h"
#include "srfview/parallel.h"
#include "srfview/parse.h"
#include "srfview/png_rows.h"
#include "srfview/render.h"
#include "srfview/shown_text.h"
#include "srfview/system.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitUsage = 1;
constexpr int kExitFile = 2;
constexpr const char* kPressKeyToClose = "Press a key to close this window\n";

void report(const std::string& line) {
  srfview::system::write_error(line + "\n");
}

// Reads the model as the file is read: a file that is no SURF file is left after its first
// bytes, and nothing past the end line is read.
bool read_model(const std::string& path, const srfview::Options& options,
                srfview::ParseResult& parsed) {
  srfview::SurfReader reader;
  std::string error;
  if (!srfview::system::read_file(
          path, [&reader] { return reader.space(); },
          [&reader](std::size_t count) { return reader.took(count); }, error)) {
    report(srfview::file_message(path, "cannot read: " + error));
    return false;
  }
  parsed = reader.finish();
  if (!parsed.ok) {
    report(srfview::parse_error_line(path, parsed));
    return false;
  }
  if (!options.quiet)
    srfview::system::write_error(srfview::parse_warning_lines(path, parsed));
  return true;
}

// A picture name under which stands something other than a regular file is refused before
// any work, and again when the picture is put in place.
bool picture_target_usable(const std::string& picture) {
  srfview::system::Existing existing = srfview::system::what_is_at(picture);
  if (existing == srfview::system::Existing::kNothing ||
      existing == srfview::system::Existing::kRegularFile)
    return true;
  report(srfview::file_message(picture,
                               "cannot write: " + srfview::system::not_a_regular_file(existing)));
  return false;
}

// The models of one run and the pictures written so far, so that no picture replaces a
// model of the run or a picture it wrote before.
struct Batch {
  const srfview::Options& options;
  std::vector<std::string> written;
};

bool same_name_or_file(const std::string& a, const std::string& b) {
  return a == b || srfview::system::same_file(a, b);
}

// Whether the picture of model `m` would take the place of a model of the run or of a
// picture it wrote before; says so when it would.
bool picture_clashes(const Batch& batch, std::size_t m, const std::string& picture) {
  const std::vector<std::string>& models = batch.options.models;
  for (std::size_t other = 0; other < models.size(); ++other) {
    if (srfview::system::same_file(models[other], picture)) {
      std::string what =
          other == m ? "would replace the model file itself"
                     : "would replace " + srfview::shown(models[other]) + ", a model of this run";
      report(srfview::file_message(picture, what));
      return true;
    }
  }
  for (const std::string& earlier : batch.written) {
    if (same_name_or_file(earlier, picture)) {
      report(srfview::file_message(
          picture, "already written for an earlier model of this run: not drawn again"));
      return true;
    }
  }
  return false;
}

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "MODEL -> PICTURE: N vertices, M faces (T ms)"
std::string picture_line(const std::string& model, const std::string& picture, std::size_t vertices,
                         std::size_t faces, std::int64_t milliseconds) {
  std::string line = srfview::shown(model);
  line += " -> ";
  line += srfview::shown(picture);
  line += ": ";
  line += counted(vertices, "vertex", "vertices");
  line += ", ";
  line += counted(faces, "face", "faces");
  line += " (";
  line += std::to_string(milliseconds);
  line += " ms)\n";
  return line;
}

// A square picture's PNG bytes, its rows encoded on a thread beside the drawing, each run as
// the drawing tells it is final.
class EncodedRows {
 public:
  explicit EncodedRows(int size) : rows_(size, size), size_(size) {}

  // Rows [0, final_rows) of `image` are final: those not yet taken are copied, then
  // compressed beside, and the PNG finished once they are all there.
  void take(const srfview::Image& image, int final_rows) {
    beside_.wait();
    std::size_t row_bytes = static_cast<std::size_t>(image.width) * 3;
    rows_.append(image.rgb.data() + static_cast<std::size_t>(taken_) * row_bytes,
                 final_rows - taken_);
    taken_ = final_rows;
    bool last = final_rows == size_;
    beside_.start([this, last] {
      rows_.compress();
      if (last)
        png_ = rows_.finish();
    });
  }

  // Once every row has been taken, the PNG bytes; throws what the encoding threw.
  std::vector<std::uint8_t> bytes() {
    beside_.wait();
    return std::move(png_);
  }

 private:
  srfview::PngRows rows_;
  int size_;
  int taken_ = 0;
  std::vector<std::uint8_t> png_;
  srfview::Beside beside_;  // last, so that it is waited for before the rest goes
};

// Draws model `m` of the run; false when it fails, with its error line written.
bool draw_one(Batch& batch, std::size_t m) {
  const srfview::Options& options = batch.options;
  const std::string& model = options.models[m];
  std::string picture =
      options.picture.empty() ? srfview::default_picture_name(model) : options.picture;
  auto start = std::chrono::steady_clock::now();
  if (picture_clashes(batch, m, picture) || !picture_target_usable(picture))
    return false;
  srfview::ParseResult parsed;
  if (!read_model(model, options, parsed))
    return false;
  // The picture's rows are encoded beside the drawing of the rest, as soon as they are final.
  EncodedRows encoded(options.size);
  srfview::RenderOptions render{.edges = options.edges,
                                .both_sides = options.both_sides,
                                .rows_final = [&encoded](const srfview::Image& image, int rows) {
                                  encoded.take(image, rows);
                                }};
  srfview::render_picture(parsed.model, options.size, render);
  std::size_t vertices = parsed.model.vertices.size(), faces = parsed.model.faces.size();
  parsed = srfview::ParseResult();  // the model's memory given back while the encoding ends
  std::vector<std::uint8_t> png = encoded.bytes();
  std::string error;
  if (!srfview::system::replace_file(picture, png, error)) {
    report(srfview::file_message(picture, "cannot write: " + error));
    return false;
  }
  batch.written.push_back(picture);
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  if (!options.quiet)
    srfview::system::write_output(picture_line(model, picture, vertices, faces, elapsed.count()));
  return true;
}

// Draws every model in turn; a model that fails never stops the next.
int draw_all(const srfview::Options& options) {
  Batch batch{options, {}};
  bool all_drawn = true;
  for (std::size_t m = 0; m < options.models.size(); ++m) {
    bool drawn = false;
    try {
      drawn = draw_one(batch, m);
    } catch (const std::bad_alloc&) {
      report(srfview::file_message(options.models[m], "out of memory"));
    } catch (const std::exception& e) {
      report(srfview::file_message(options.models[m], e.what()));
    }
    all_drawn = all_drawn && drawn;
  }
  return all_drawn ? kExitSuccess : kExitFile;
}

int run(const std::vector<std::string>& arguments, srfview::Options& options) {
  std::string error;
  if (!srfview::read_options(arguments, options, error)) {
    report(error);
    return kExitUsage;
  }
  if (options.help) {
    srfview::system::write_output(srfview::kUsage);
    return kExitSuccess;
  }
  if (options.version) {
    srfview::system::write_output(std::string("srfview (mqo2srf) ") + mqo2srf::kVersion + "\n");
    return kExitSuccess;
  }
  return draw_all(options);
}

}  // namespace

int main(int argc, char** argv) {
  srfview::system::claim_standard_streams();
  std::vector<std::string> arguments;
  std::string error;
  if (!srfview::system::program_arguments(argc, argv, arguments, error)) {
    report("srfview: " + error);
    return kExitUsage;
  }
  srfview::Options options;
  int status = run(arguments, options);
  if (srfview::waits_for_key(!options.models.empty(), srfview::system::console_process_count())) {
    srfview::system::write_output(kPressKeyToClose);
    srfview::system::wait_for_key();
  }
  return status;
}
