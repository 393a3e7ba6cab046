// srfview: PNG encoding of a picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "srfview/image.h"

namespace srfview {

// The picture as PNG bytes (8-bit RGB); false with `error` set when encoding fails.
bool encode_png(const Image& image, std::vector<std::uint8_t>& png, std::string& error);

}  // namespace srfview
