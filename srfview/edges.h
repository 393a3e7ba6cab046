// srfview: the edges that show a model's form, found once in model space: borders (an edge
// of one face), folds (two faces meeting at more than 30 degrees), changes of how the faces
// look (colour, brightness, translucency), and edges that three or more faces share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "srfview/geometry.h"
#include "srfview/model.h"
#include "srfview/parallel.h"

namespace srfview {

struct FeatureEdge {
  std::uint32_t a = 0, b = 0;          // its vertices
  std::uint32_t face = 0;              // a face it belongs to
  std::uint32_t other_face = kNoFace;  // a second one, or kNoFace on a border
};

// The feature edges among the edges of drawable faces, each once; `normals` as
// face_normal() gives them. Found by `workers`, or on up to `threads` threads (0: one per
// core).
std::vector<FeatureEdge> feature_edges(const Model& model, const Normals& normals,
                                       Workers& workers);
std::vector<FeatureEdge> feature_edges(const Model& model, const Normals& normals,
                                       std::size_t threads = 0);

}  // namespace srfview
