// srfview: the normals of faces.
#include "srfview/geometry.h"

namespace srfview {

Normal face_normal(const Model& model, const Face& face) {
  if (!drawable(face))
    return {};
  const std::uint32_t* index = &model.indices[face.first];
  Vec3 n;
  Vec3 a = position(model.vertices[index[face.count - 1]]);
  for (std::uint32_t i = 0; i < face.count; ++i) {
    Vec3 b = position(model.vertices[index[i]]);
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
    a = b;
  }
  // Newell's sum points to the side from which the corners run counter-clockwise.
  Vec3 unit = normalized(n) * -1;
  return {static_cast<float>(unit.x), static_cast<float>(unit.y), static_cast<float>(unit.z)};
}

}  // namespace srfview
