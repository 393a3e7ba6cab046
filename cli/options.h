// cli: the command line's options and models, read from the program's arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/arguments.h"

namespace cli {

struct Options {
  std::vector<platform::Argument> models;
  std::optional<platform::Argument> output;  // -o: the SURF file of the one model
  bool force = false;                        // -f: overwrite an existing SURF file
  bool quiet = false;                        // -q: errors only
  bool verbose = false;                      // -v: the stages' log of each model
  bool freeze_mirror = false;                // --freeze-mirror: mirrored objects converted whole
  bool skip_hidden = false;                  // --skip-hidden: hidden objects left out
  bool help = false;
  bool version = false;
};

struct ParsedArguments {
  Options options;
  // A usage error in words, "" when there is none. The models met up to it are kept.
  std::string usage_error;

  bool ok() const { return usage_error.empty(); }
};

// Reads the arguments the GNU way: options and models in any order; "-o FILE", "-oFILE",
// "--output FILE" and "--output=FILE"; short flags may be bundled ("-fq"); a long option may
// be shortened to any beginning that no other long option has ("--fo", "--out=FILE"); "--"
// ends the options, and "-" alone is a name. Every argument that is no option is one model,
// whatever it holds. -h, --help and --version end the reading where they stand. An unknown
// or ambiguous option, an option without its file, a repeated -o, -o with other than one
// model, -q with -v, an empty name or no model at all is a usage error. --freeze-mirror and
// --skip-hidden have no letter.
ParsedArguments parse_arguments(const std::vector<platform::Argument>& arguments);

}  // namespace cli
