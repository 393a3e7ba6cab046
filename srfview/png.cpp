// srfview: PNG encoding of a picture, with stb_image_write.
#include "srfview/png.h"

#include "srfview/stb_image_write_impl.h"

namespace srfview {

namespace {

constexpr int kChannels = 3;  // 8-bit RGB
// The rows are stored without PNG's prediction filters. The pictures are mostly flat colour,
// where filtering gains little (on the pictures of real models the files come out between 10 %
// smaller and 10 % larger than with a filter chosen row by row), and trying every filter on
// every row takes about half the encoding time.
constexpr int kNoFilter = 0;

// stb's writer hands the encoded bytes over in pieces.
void append_bytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool encode_png(const Image& image, std::vector<std::uint8_t>& png, std::string& error) {
  png.clear();
  stbi_write_force_png_filter = kNoFilter;  // the library's setting, the same for every call
  int stride = image.width * kChannels;
  int ok = stbi_write_png_to_func(append_bytes, &png, image.width, image.height, kChannels,
                                  image.rgb.data(), stride);
  if (ok == 0) {
    error = "PNG encoding failed";
    return false;
  }
  return true;
}

}  // namespace srfview
