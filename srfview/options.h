// srfview: the command line, read the way GNU programs read theirs.
#pragma once

#include <string>
#include <vector>

#include "srfview/layout.h"

namespace srfview {

struct Options {
  std::string model;
  std::string picture;             // as given with -o; empty for the model's name with .png
  int size = kDefaultPictureSize;  // the picture's width and height in pixels
  bool edges = true;               // lines along folds, colour changes and borders
  bool help = false;
  bool version = false;
};

// The text of --help.
extern const char* const kUsage;

// Reads the arguments after the program's name. Options and the model's name may come in
// any order; "--" ends the options. A long option takes its value after "=" or as the next
// argument, and may be shortened to any beginning that names it alone; -o takes its value
// joined to it or as the next argument. False with `error` set to the whole error line on a
// usage error; true at once when --help or --version is met.
bool read_options(const std::vector<std::string>& arguments, Options& options, std::string& error);

// The model's name with its extension replaced by .png (or .png added when it has none).
std::string default_picture_name(const std::string& model);

}  // namespace srfview
