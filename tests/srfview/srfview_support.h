// srfview tests: runs of the real srfview executable, and PNG decoding.
#pragma once

#include <string>
#include <vector>

#include "srfview/image.h"

namespace srfview_test {

struct ToolRun {
  int status = -1;  // exit status; -1 when the program did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs srfview with `args` in directory `dir`.
ToolRun run_srfview(const std::string& dir, const std::vector<std::string>& args);

// Decodes PNG bytes to 8-bit RGB; false when they are no PNG picture.
bool decode_png(const std::string& bytes, srfview::Image& image);

}  // namespace srfview_test
