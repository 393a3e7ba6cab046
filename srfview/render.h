// srfview: drawing a Model as four views in a 2 x 2 grid with their names and a caption.
#pragma once

#include <cstddef>
#include <functional>

#include "srfview/image.h"
#include "srfview/layout.h"
#include "srfview/model.h"

namespace srfview {

struct RenderOptions {
  bool edges = true;        // lines along folds, colour changes and borders
  bool both_sides = false;  // the back of a face drawn like its front
  std::size_t threads = 0;  // at most this many threads; 0 for one per core
  // Told, each time more rows of the picture from its top are final, the picture and how many
  // rows: from one drawing thread or another, never two at once, the last time all of them.
  // Rows told of stay as they are until render_picture() returns.
  std::function<void(const Image& picture, int final_rows)> rows_final = nullptr;
};

// The whole picture, `size` x `size` pixels (kMinPictureSize..kMaxPictureSize).
Image render_picture(const Model& model, int size, const RenderOptions& options = {});

// The layout of that picture: its views, names and caption.
Layout render_layout(const Model& model, int size, const RenderOptions& options = {});

// The colours the back of a face is drawn in, over the colour its front would have there:
// a tinted fill and darker hatch lines.
Rgb back_fill(Rgb front);
Rgb back_hatch(Rgb front);

}  // namespace srfview
