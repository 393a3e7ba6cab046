// srfview: how each view maps model space to the samples of its cell.
#include "srfview/camera.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <limits>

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

// The directions of a flat view's picture: to the right and up, in model space.
struct FlatAxes {
  Vec3 right, up;
};

FlatAxes flat_axes(std::size_t view) {
  switch (view) {
    case kFrontView:
      return {{1, 0, 0}, {0, 1, 0}};
    case kSideView:
      return {{0, 0, -1}, {0, 1, 0}};
    default:
      return {{1, 0, 0}, {0, 0, -1}};
  }
}

// The extent of the box along an axis of the model (a unit vector along one of its axes).
double extent_along(const Bounds& b, Vec3 axis) {
  return std::abs(dot(b.high - b.low, axis));
}

// Room for the model in a drawable area, in samples, its margins left free.
double room(int pixels) {
  return pixels * kSupersample * (1 - 2 * kMargin);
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

Camera flat_camera(std::size_t view, const Bounds& bounds, const Framing& framing,
                   const Rect& drawable) {
  FlatAxes axes = flat_axes(view);
  Camera camera;
  camera.right = axes.right;
  camera.up = axes.up;
  camera.toward = cross(axes.right, axes.up);
  set_view_centre(camera, drawable);
  if (!bounds.empty) {
    camera.offset_right = dot(framing.centre, camera.right);
    camera.offset_up = dot(framing.centre, camera.up);
    camera.offset_toward = dot(framing.centre, camera.toward);
    camera.scale = framing.scale;
    camera.nearness_span = extent_along(bounds, camera.toward);
  }
  camera.light = light_in_model_space(camera);
  return camera;
}

// Looks at the centre of the used vertices from the +x +y +z side, far enough that the
// sphere around them fits the drawable area.
Camera perspective_camera(const Model& model, const UsedVertices& used, const Bounds& b,
                          const Rect& drawable) {
  Camera camera;
  camera.perspective = true;
  camera.toward = normalized({1, 0.8, 1});
  camera.right = normalized(cross({0, 1, 0}, camera.toward));
  camera.up = cross(camera.toward, camera.right);
  set_view_centre(camera, drawable);
  Vec3 centre;
  double radius = 0;
  if (!b.empty) {
    centre = (b.low + b.high) * 0.5;
    // The square root of the largest square: the square root rounds without reversing order.
    double most = 0;
    for (std::size_t i = 0; i < model.vertices.size(); ++i) {
      if (used[i]) {
        Vec3 d = position(model.vertices[i]) - centre;
        most = std::max(most, dot(d, d));
      }
    }
    radius = std::sqrt(most);
  }
  if (!(radius > 0) || !std::isfinite(radius))
    radius = 1;
  double distance = radius / kSinHalfFieldOfView;
  camera.eye = centre + camera.toward * distance;
  double half_room = std::min(room(drawable.width), room(drawable.height)) / 2;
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

UsedVertices used_vertices(const Model& model, std::size_t threads) {
  Workers workers(threads);
  return used_vertices(model, workers);
}

UsedVertices used_vertices(const Model& model, Workers& workers) {
  UsedVertices used(model.vertices.size(), 0);
  std::size_t parts = workers.threads();
  // Faces of different parts may share a vertex; each marks it alike.
  workers.run(parts, [&](std::size_t part) {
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

namespace {

constexpr double kMost = std::numeric_limits<double>::max();

// `bounds` grown to hold the point: of equal values the one it holds is kept (the first one
// met, where points are met in order; only the sign of a zero can tell them apart).
void take_in(Bounds& bounds, Vec3 p) {
  bounds.low = {std::min(bounds.low.x, p.x), std::min(bounds.low.y, p.y),
                std::min(bounds.low.z, p.z)};
  bounds.high = {std::max(bounds.high.x, p.x), std::max(bounds.high.y, p.y),
                 std::max(bounds.high.z, p.z)};
}

}  // namespace

Bounds used_bounds(const Model& model, const UsedVertices& used) {
  Workers one(1);
  return used_bounds(model, used, one);
}

Bounds used_bounds(const Model& model, const UsedVertices& used, Workers& workers) {
  // Each part finds the bounds of its own vertices; the parts are then taken in in order, so
  // that the bounds are those of the vertices taken in one by one.
  std::size_t parts = workers.threads();
  std::vector<Bounds> found(parts, Bounds{{kMost, kMost, kMost}, {-kMost, -kMost, -kMost}, true});
  workers.run(parts, [&](std::size_t part) {
    auto [first, end] = share(model.vertices.size(), part, parts);
    Bounds own = found[part];  // kept apart until the end: the parts' bounds share memory
    for (std::size_t i = first; i < end; ++i) {
      if (used[i]) {
        take_in(own, position(model.vertices[i]));
        own.empty = false;
      }
    }
    found[part] = own;
  });
  Bounds bounds = found[0];
  for (std::size_t part = 1; part < parts; ++part) {
    if (found[part].empty)
      continue;
    take_in(bounds, found[part].low);
    take_in(bounds, found[part].high);
    bounds.empty = false;
  }
  if (bounds.empty)
    return Bounds{};
  return bounds;
}

Framing flat_framing(const Bounds& bounds, const std::array<Rect, kViewCount>& drawable) {
  Framing framing;
  if (bounds.empty)
    return framing;
  framing.centre = (bounds.low + bounds.high) * 0.5;
  double scale = std::numeric_limits<double>::max();
  for (std::size_t view : {kFrontView, kSideView, kTopView}) {
    FlatAxes axes = flat_axes(view);
    double across = extent_along(bounds, axes.right), upward = extent_along(bounds, axes.up);
    if (across > 0)
      scale = std::min(scale, room(drawable[view].width) / across);
    if (upward > 0)
      scale = std::min(scale, room(drawable[view].height) / upward);
  }
  framing.fitted = std::isfinite(scale) && scale < std::numeric_limits<double>::max();
  framing.scale = framing.fitted ? scale : 1;
  return framing;
}

Camera view_camera(std::size_t view, const Model& model, const UsedVertices& used,
                   const Bounds& bounds, const Framing& framing, const Rect& drawable) {
  if (view == kPerspectiveView)
    return perspective_camera(model, used, bounds, drawable);
  return flat_camera(view, bounds, framing, drawable);
}

namespace {

Projected project_in_perspective(const Camera& camera, const Vertex& vertex) {
  Vec3 v = position(vertex) - camera.eye;
  double distance = std::max(-dot(v, camera.toward), kNearestDistance);
  double x = camera.centre_x + camera.scale * dot(v, camera.right) / distance;
  double y = camera.centre_y - camera.scale * dot(v, camera.up) / distance;
  return {to_fixed(x), to_fixed(y), static_cast<float>(1 / distance)};
}

Projected project_flat(const Camera& camera, const Vertex& vertex) {
  Vec3 p = position(vertex);
  double x = camera.centre_x + camera.scale * (dot(p, camera.right) - camera.offset_right);
  double y = camera.centre_y - camera.scale * (dot(p, camera.up) - camera.offset_up);
  double nearness = dot(p, camera.toward) - camera.offset_toward;
  return {to_fixed(x), to_fixed(y), static_cast<float>(nearness)};
}

template <typename Project>
void project_used(const Model& model, const UsedVertices& used, std::size_t first, std::size_t end,
                  Projected* out, Project project_one) {
  const Vertex* vertices = model.vertices.data();
  for (std::size_t i = first; i < end; ++i) {
    if (used[i])
      out[i] = project_one(vertices[i]);
  }
}

}  // namespace

Projected project(const Camera& camera, const Vertex& vertex) {
  return camera.perspective ? project_in_perspective(camera, vertex) : project_flat(camera, vertex);
}

void project_vertices(const Camera& camera, const Model& model, const UsedVertices& used,
                      std::size_t first, std::size_t end, Projected* out) {
  if (camera.perspective) {
    project_used(model, used, first, end, out,
                 [&camera](const Vertex& v) { return project_in_perspective(camera, v); });
  } else {
    project_used(model, used, first, end, out,
                 [&camera](const Vertex& v) { return project_flat(camera, v); });
  }
}

}  // namespace srfview
