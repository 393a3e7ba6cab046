// srfview tests: runs of the real srfview executable, and PNG decoding with stb_image
// (Debian's libstb-dev), a decoder that shares no code with the encoder.
#include "tests/srfview/srfview_support.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "tests/support/test_support.h"

namespace srfview_test {

ToolRun run_srfview(const std::string& dir, const std::vector<std::string>& args) {
  test_support::Outcome outcome = test_support::launch(
      {.program = SRFVIEW_EXE, .arguments = args, .dir = dir, .capture_errors = true});
  return {outcome.status, outcome.output, outcome.errors};
}

bool decode_png(const std::string& bytes, srfview::Image& image) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                            static_cast<int>(bytes.size()), &width, &height, &channels, 3);
  if (pixels == nullptr)
    return false;
  image = srfview::Image(width, height, {});
  std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  bool ok = size == image.rgb.size();
  if (ok)
    image.rgb.assign(pixels, pixels + size);
  stbi_image_free(pixels);
  return ok;
}

}  // namespace srfview_test
