// srfview: PNG encoding of a picture, with stb_image_write.
#include "srfview/png.h"

#include "srfview/stb_image_write_impl.h"

namespace srfview {

namespace {

constexpr int kChannels = 3;  // 8-bit RGB

// stb's writer hands the encoded bytes over in pieces.
void append_bytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool encode_png(const Image& image, std::vector<std::uint8_t>& png, std::string& error) {
  png.clear();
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
