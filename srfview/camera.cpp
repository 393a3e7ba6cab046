// srfview: how each view maps model space to the samples of its cell.
#include "srfview/camera.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <limits>

#include "srfview/layout.h"
#include "srfview/parallel.h"

namespace srfview {

namespace {

constexpr double kMargin = 0.08;  // share of the drawable area left free on each side
// The perspective view's field of view is 0.6 radians; its sine and tangent of the half
// angle are written out, so that no build's own sin and tan can change the picture.
constexpr double kSinHalfFieldOfView = 0.29552020666133955;
constexpr double kTanHalfFieldOfView = 0.30933624960962325;
constexpr float kCoordinateLimit = 1 << 14;  // samples; keeps fixed-point maths in range
constexpr double kNearestDistance = 1e-9;    // of a vertex at or behind the eye

struct Bounds {
  Vec3 low{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
           std::numeric_limits<double>::max()};
  Vec3 high{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest(),
            std::numeric_limits<double>::lowest()};
  bool empty = true;
};

// Bounds of the used vertices along the three axes of a basis.
Bounds bounds_along(const Model& model, const UsedVertices& used, Vec3 a, Vec3 b, Vec3 c) {
  Bounds bounds;
  for (std::size_t i = 0; i < model.vertices.size(); ++i) {
    if (!used[i])
      continue;
    Vec3 p = position(model.vertices[i]);
    Vec3 q{dot(p, a), dot(p, b), dot(p, c)};
    bounds.low = {std::min(bounds.low.x, q.x), std::min(bounds.low.y, q.y),
                  std::min(bounds.low.z, q.z)};
    bounds.high = {std::max(bounds.high.x, q.x), std::max(bounds.high.y, q.y),
                   std::max(bounds.high.z, q.z)};
    bounds.empty = false;
  }
  return bounds;
}

Vec3 light_in_model_space(const Camera& camera) {
  // Fixed relative to the viewer: from the upper left, in front.
  Vec3 in_view = normalized({-0.35, 0.55, 0.76});
  return normalized(camera.right * in_view.x + camera.up * in_view.y + camera.toward * in_view.z);
}

void set_view_centre(Camera& camera, const Rect& drawable) {
  camera.centre_x = (drawable.x + drawable.width / 2.0) * kSupersample;
  camera.centre_y = (drawable.y + drawable.height / 2.0) * kSupersample;
}

Camera orthographic_camera(const Model& model, const UsedVertices& used, Vec3 right, Vec3 up,
                           const Rect& drawable) {
  Camera camera;
  camera.right = right;
  camera.up = up;
  camera.toward = cross(right, up);
  set_view_centre(camera, drawable);
  Bounds b = bounds_along(model, used, right, up, camera.toward);
  if (!b.empty) {
    camera.offset_right = (b.low.x + b.high.x) / 2;
    camera.offset_up = (b.low.y + b.high.y) / 2;
    camera.offset_toward = (b.low.z + b.high.z) / 2;
    double room_x = drawable.width * kSupersample * (1 - 2 * kMargin);
    double room_y = drawable.height * kSupersample * (1 - 2 * kMargin);
    double extent_x = b.high.x - b.low.x, extent_y = b.high.y - b.low.y;
    double scale = std::numeric_limits<double>::max();
    if (extent_x > 0)
      scale = std::min(scale, room_x / extent_x);
    if (extent_y > 0)
      scale = std::min(scale, room_y / extent_y);
    camera.scale = std::isfinite(scale) && scale < std::numeric_limits<double>::max() ? scale : 1;
    camera.nearness_span = b.high.z - b.low.z;
  }
  camera.light = light_in_model_space(camera);
  return camera;
}

// Looks at the centre of the used vertices from the +x +y +z side, far enough that the
// sphere around them fits the drawable area.
Camera perspective_camera(const Model& model, const UsedVertices& used, const Rect& drawable) {
  Camera camera;
  camera.perspective = true;
  camera.toward = normalized({1, 0.8, 1});
  camera.right = normalized(cross({0, 1, 0}, camera.toward));
  camera.up = cross(camera.toward, camera.right);
  set_view_centre(camera, drawable);
  Bounds b = bounds_along(model, used, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  Vec3 centre;
  double radius = 0;
  if (!b.empty) {
    centre = (b.low + b.high) * 0.5;
    for (std::size_t i = 0; i < model.vertices.size(); ++i) {
      if (used[i]) {
        Vec3 d = position(model.vertices[i]) - centre;
        radius = std::max(radius, std::sqrt(dot(d, d)));
      }
    }
  }
  if (!(radius > 0) || !std::isfinite(radius))
    radius = 1;
  double distance = radius / kSinHalfFieldOfView;
  camera.eye = centre + camera.toward * distance;
  double half_room =
      std::min(drawable.width, drawable.height) * kSupersample * (1 - 2 * kMargin) / 2;
  camera.scale = half_room / kTanHalfFieldOfView;
  camera.light = light_in_model_space(camera);
  camera.nearness_span = 1 / (distance - radius) - 1 / (distance + radius);
  return camera;
}

// Rounds to the nearest fixed-point step, within a range that keeps the edge products of the
// rasteriser far from overflow.
std::int32_t to_fixed(double v) {
  constexpr double kOne = double(kFixedOne);
  constexpr double kBias =
      2 * kCoordinateLimit * kOne;  // makes the value positive: truncation rounds down
  double clamped = std::clamp(v, -double(kCoordinateLimit), double(kCoordinateLimit));
  return static_cast<std::int32_t>(static_cast<std::int64_t>(clamped * kOne + 0.5 + kBias) -
                                   static_cast<std::int64_t>(kBias));
}

}  // namespace

UsedVertices used_vertices(const Model& model) {
  UsedVertices used(model.vertices.size(), 0);
  std::size_t parts = worker_count();
  // Faces of different parts may share a vertex; each marks it alike.
  run_parallel(parts, [&](std::size_t part) {
    auto [first, end] = share(model.faces.size(), part, parts);
    for (std::size_t f = first; f < end; ++f) {
      const Face& face = model.faces[f];
      if (!drawable(face))
        continue;
      for (std::uint32_t i = 0; i < face.count; ++i)
        std::atomic_ref<std::uint8_t>(used[model.indices[face.first + i]])
            .store(1, std::memory_order_relaxed);
    }
  });
  return used;
}

Camera view_camera(std::size_t view, const Model& model, const UsedVertices& used,
                   const Rect& drawable) {
  switch (view) {
    case kFrontView:
      return orthographic_camera(model, used, {1, 0, 0}, {0, 1, 0}, drawable);
    case kRightView:
      return orthographic_camera(model, used, {0, 0, -1}, {0, 1, 0}, drawable);
    case kTopView:
      return orthographic_camera(model, used, {1, 0, 0}, {0, 0, -1}, drawable);
    default:
      return perspective_camera(model, used, drawable);
  }
}

Projected project(const Camera& camera, const Vertex& vertex) {
  Vec3 p = position(vertex);
  double x = 0, y = 0, nearness = 0;
  if (camera.perspective) {
    Vec3 v = p - camera.eye;
    double distance = std::max(-dot(v, camera.toward), kNearestDistance);
    x = camera.centre_x + camera.scale * dot(v, camera.right) / distance;
    y = camera.centre_y - camera.scale * dot(v, camera.up) / distance;
    nearness = 1 / distance;
  } else {
    x = camera.centre_x + camera.scale * (dot(p, camera.right) - camera.offset_right);
    y = camera.centre_y - camera.scale * (dot(p, camera.up) - camera.offset_up);
    nearness = dot(p, camera.toward) - camera.offset_toward;
  }
  return {to_fixed(x), to_fixed(y), static_cast<float>(nearness)};
}

}  // namespace srfview
