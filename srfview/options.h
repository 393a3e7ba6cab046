// srfview: the command line, read the way GNU programs read theirs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "srfview/layout.h"

namespace srfview {

struct Options {
  std::vector<std::string> models;  // in the order given
  std::string picture;  // as given with -o (exactly one model); empty for each model's name
                        // with .png
  int size = kDefaultPictureSize;  // the picture's width and height in pixels
  bool edges = true;               // lines along folds, colour changes and borders
  bool both_sides = false;         // the back of a face drawn like its front
  bool quiet = false;              // errors only
  bool help = false;
  bool version = false;
};

// The text of --help.
extern const char* const kUsage;

// Reads the arguments after the program's name. Options and the models' names may come in
// any order; "--" ends the options. A long option takes its value after "=" or as the next
// argument, and may be shortened to any beginning that names it alone; short options may be
// bundled, and -o takes its value joined to it or as the next argument. False with `error`
// set to the whole error line on a usage error; true at once when --help or --version is
// met.
bool read_options(const std::vector<std::string>& arguments, Options& options, std::string& error);

// The model's name with its extension replaced by .png (or .png added when it has none).
std::string default_picture_name(const std::string& model);

// A console window that the system opened for the program alone (one process shares it, as
// when files are dropped on the program's icon) closes when the program ends, before its
// messages can be read; with models given, the program then waits for a key. A console that
// others share (a command prompt, a script) stays, and the program never waits there, nor
// where the system has no such count (0).
bool waits_for_key(bool given_models, std::uint32_t console_processes);

}  // namespace srfview
