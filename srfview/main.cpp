// srfview: the command line. Renders a SURF file to a PNG picture of four views.
#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "generated/mqo2srf_version.h"
#include "srfview/parse.h"
#include "srfview/png.h"
#include "srfview/render.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitUsage = 1;
constexpr int kExitFile = 2;

constexpr const char* kUsage =
    "usage: srfview MODEL.srf [-o PICTURE.png] [--size PIXELS]\n"
    "\n"
    "Draws the SURF file MODEL.srf as a PNG picture of four views in a 2 x 2 grid\n"
    "(front, right side, top, and a perspective view) with the vertex and face counts.\n"
    "\n"
    "  -o PICTURE.png   the picture to write (default: the model's name with .png)\n"
    "  --size PIXELS    width and height of the picture, 64 to 4096 (default 1024)\n"
    "  --help           this text\n"
    "  --version        the version of srfview\n"
    "\n"
    "Exit status: 0 done, 1 usage error, 2 a file that cannot be read, is not a SURF file\n"
    "or cannot be written. Nothing is written when it fails.\n";

struct Options {
  std::string model;
  std::string picture;
  int size = srfview::kDefaultPictureSize;
  bool help = false;
  bool version = false;
};

void report(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

bool parse_size(std::string_view text, int& size) {
  if (text.empty() || text.size() > 4)
    return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + (c - '0');
  }
  if (value < srfview::kMinPictureSize || value > srfview::kMaxPictureSize)
    return false;
  size = value;
  return true;
}

// Fills `options` from the arguments; false with the error line reported on a usage error.
bool parse_arguments(int argc, char** argv, Options& options) {
  bool only_names = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!only_names && arg == "--") {
      only_names = true;
    } else if (!only_names && (arg == "--help" || arg == "-h")) {
      options.help = true;
      return true;
    } else if (!only_names && arg == "--version") {
      options.version = true;
      return true;
    } else if (!only_names && arg == "-o") {
      if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
        report("srfview: -o needs a file name (see srfview --help)");
        return false;
      }
      options.picture = argv[++i];
    } else if (!only_names && arg == "--size") {
      if (i + 1 >= argc || !parse_size(argv[i + 1], options.size)) {
        report("srfview: --size needs a number of pixels from 64 to 4096 (see srfview --help)");
        return false;
      }
      ++i;
    } else if (!only_names && arg.size() > 1 && arg[0] == '-') {
      std::string line = "srfview: unknown option ";
      line += arg;
      line += " (see srfview --help)";
      report(line);
      return false;
    } else if (options.model.empty() && !arg.empty()) {
      options.model = arg;
    } else {
      report("srfview: one model file at a time (see srfview --help)");
      return false;
    }
  }
  if (options.model.empty()) {
    report("srfview: no model file given (see srfview --help)");
    return false;
  }
  return true;
}

// The model's name with its extension replaced by .png (or .png added when it has none).
std::string default_picture_name(const std::string& model) {
  std::size_t slash = model.rfind('/');
  std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = model.rfind('.');
  if (dot == std::string::npos || dot <= name_start)
    return model + ".png";
  return model.substr(0, dot) + ".png";
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

int run(const Options& options) {
  std::string text, error;
  if (!srfview::read_whole_file(options.model, text, error)) {
    report(srfview::file_message(options.model, "cannot read: " + error));
    return kExitFile;
  }
  srfview::ParseResult parsed = srfview::parse_surf(text);
  text = std::string();
  if (!parsed.ok) {
    report(srfview::parse_error_line(options.model, parsed));
    return kExitFile;
  }
  std::fputs(srfview::parse_warning_lines(options.model, parsed).c_str(), stderr);
  srfview::Image image = srfview::render_picture(parsed.model, options.size);
  std::vector<std::uint8_t> png;
  if (!srfview::encode_png(image, png, error) ||
      !srfview::write_file_whole(options.picture, png, error)) {
    report(srfview::file_message(options.picture, "cannot write: " + error));
    return kExitFile;
  }
  return kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse_arguments(argc, argv, options))
    return kExitUsage;
  if (options.help) {
    std::fputs(kUsage, stdout);
    return kExitSuccess;
  }
  if (options.version) {
    std::printf("srfview (mqo2srf) %s\n", mqo2srf::kVersion);
    return kExitSuccess;
  }
  if (options.picture.empty())
    options.picture = default_picture_name(options.model);
  if (same_file(options.model, options.picture)) {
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
