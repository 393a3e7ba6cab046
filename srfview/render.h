// srfview: drawing a Model as four views in a 2 x 2 grid with their names and a caption.
#pragma once

#include "srfview/image.h"
#include "srfview/layout.h"
#include "srfview/model.h"

namespace srfview {

struct RenderOptions {
  bool edges = true;  // lines along folds, colour changes and borders
};

// The whole picture, `size` x `size` pixels (kMinPictureSize..kMaxPictureSize).
Image render_picture(const Model& model, int size, const RenderOptions& options = {});

}  // namespace srfview
