// srfview tests: runs of the real srfview executable, and PNG decoding with libspng.
#include "tests/srfview/srfview_support.h"

#include <spng.h>

#include "tests/test_support.h"

namespace srfview_test {

ToolRun run_srfview(const std::string& dir, const std::vector<std::string>& args) {
  test_support::Outcome outcome = test_support::launch(
      {.program = SRFVIEW_EXE, .arguments = args, .dir = dir, .capture_errors = true});
  return {outcome.status, outcome.output, outcome.errors};
}

bool decode_png(const std::string& bytes, srfview::Image& image) {
  spng_ctx* ctx = spng_ctx_new(0);
  if (ctx == nullptr)
    return false;
  spng_ihdr ihdr{};
  std::size_t size = 0;
  bool ok = spng_set_png_buffer(ctx, bytes.data(), bytes.size()) == 0 &&
            spng_get_ihdr(ctx, &ihdr) == 0 &&
            spng_decoded_image_size(ctx, SPNG_FMT_RGB8, &size) == 0;
  if (ok) {
    image = srfview::Image(static_cast<int>(ihdr.width), static_cast<int>(ihdr.height), {});
    ok = size == image.rgb.size() &&
         spng_decode_image(ctx, image.rgb.data(), size, SPNG_FMT_RGB8, 0) == 0;
  }
  spng_ctx_free(ctx);
  return ok;
}

}  // namespace srfview_test
