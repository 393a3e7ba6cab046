// srfview: the command line. Renders a SURF file to a PNG picture of four views.
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "generated/mqo2srf_version.h"
#include "srfview/options.h"
#include "srfview/parse.h"
#include "srfview/png.h"
#include "srfview/render.h"
#include "srfview/system.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitUsage = 1;
constexpr int kExitFile = 2;

void report(const std::string& line) {
  srfview::system::write_error(line + "\n");
}

// Reads the model as the file is read: a file that is no SURF file is left after its first
// bytes, and nothing past the end line is read.
bool read_model(const std::string& path, srfview::ParseResult& parsed) {
  srfview::SurfReader reader;
  std::string error;
  if (!srfview::system::read_file(
          path, [&reader](std::string_view piece) { return reader.feed(piece); }, error)) {
    report(srfview::file_message(path, "cannot read: " + error));
    return false;
  }
  parsed = reader.finish();
  if (!parsed.ok) {
    report(srfview::parse_error_line(path, parsed));
    return false;
  }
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

int run(const srfview::Options& options) {
  if (!picture_target_usable(options.picture))
    return kExitFile;
  srfview::ParseResult parsed;
  if (!read_model(options.model, parsed))
    return kExitFile;
  srfview::Image image =
      srfview::render_picture(parsed.model, options.size, {.edges = options.edges});
  parsed = srfview::ParseResult();  // the model's memory back before the picture's bytes
  std::vector<std::uint8_t> png;
  std::string error;
  if (!srfview::encode_png(image, png, error) ||
      !srfview::system::replace_file(options.picture, png, error)) {
    report(srfview::file_message(options.picture, "cannot write: " + error));
    return kExitFile;
  }
  return kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  std::string error;
  if (!srfview::system::program_arguments(argc, argv, arguments, error)) {
    report("srfview: " + error);
    return kExitUsage;
  }
  srfview::Options options;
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
  if (options.picture.empty())
    options.picture = srfview::default_picture_name(options.model);
  if (srfview::system::same_file(options.model, options.picture)) {
    report(srfview::file_message(options.picture,
                                 "would replace the model file (see srfview --help)"));
    return kExitUsage;
  }
  try {
    return run(options);
  } catch (const std::bad_alloc&) {
    report(srfview::file_message(options.model, "out of memory"));
  } catch (const std::exception& e) {
    report(srfview::file_message(options.model, e.what()));
  }
  return kExitFile;
}
