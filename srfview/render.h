// srfview: drawing a Model as four views in a 2 x 2 grid with their names and a caption.
#pragma once

#include <cstdint>

#include "srfview/image.h"
#include "srfview/layout.h"
#include "srfview/model.h"

namespace srfview {

struct RenderOptions {
  bool edges = true;  // lines along folds, colour changes and borders
};

// The 8-bit colour of a 15-bit code (green x 1024 + red x 32 + blue).
Rgb colour_of_code(std::uint16_t code);

// The colour of an edge line over a face of colour `face`: darker, or lighter on a dark face.
Rgb edge_colour(Rgb face);

// The whole picture, `size` x `size` pixels (kMinPictureSize..kMaxPictureSize).
Image render_picture(const Model& model, int size, const RenderOptions& options = {});

}  // namespace srfview
