// srfview: PNG encoding of a picture and writing it without leaving half a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "srfview/image.h"

namespace srfview {

// The picture as PNG bytes (8-bit RGB); false with `error` set when encoding fails.
bool encode_png(const Image& image, std::vector<std::uint8_t>& png, std::string& error);

// Writes `bytes` to a new file beside `path` and renames it to `path`, so that `path` is
// either left as it was or holds all of `bytes`.
bool write_file_whole(const std::string& path, const std::vector<std::uint8_t>& bytes,
                      std::string& error);

}  // namespace srfview
