// srfview: drawing a Model as four views in a 2 x 2 grid with labels and a caption.
#include "srfview/render.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "srfview/font.h"

namespace srfview {

namespace {

constexpr int kSupersample = 2;           // samples per pixel along each axis
constexpr int kFontPixelsPerScale = 512;  // picture size per step of the font scale
constexpr int kLabelPadding = 3;          // font pixels around a label or the caption
constexpr double kMargin = 0.08;          // share of the drawable area left free on each side
constexpr double kAmbient = 0.3;
constexpr double kDiffuse = 0.7;
constexpr double kFieldOfView = 0.6;         // radians, of the perspective view
constexpr int kSubpixelBits = 8;             // fixed-point precision of sample coordinates
constexpr float kCoordinateLimit = 1 << 14;  // samples; keeps fixed-point maths in range
constexpr const char* kViewNames[kViewCount] = {"FRONT", "RIGHT", "TOP", "PERSPECTIVE"};

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

Vec3 operator-(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator+(Vec3 a, Vec3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(Vec3 a, double s) {
  return {a.x * s, a.y * s, a.z * s};
}
double dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 normalized(Vec3 a) {
  double length = std::sqrt(dot(a, a));
  return length > 0 ? a * (1 / length) : a;
}
Vec3 position(const Vertex& v) {
  return {v.x, v.y, v.z};
}

// How one view maps model space to its cell's samples. `toward` points at the viewer;
// nearness grows toward the viewer (a coordinate for the orthographic views, 1 / distance
// for the perspective one), so that it is linear across a projected triangle.
struct Camera {
  bool perspective = false;
  Vec3 right, up, toward;
  Vec3 eye;          // perspective only
  double scale = 1;  // samples per model unit (orthographic) or focal length in samples
  double offset_right = 0, offset_up = 0;  // model coordinates at the centre (orthographic)
  double centre_x = 0, centre_y = 0;       // sample coordinates of the drawable centre
  Vec3 light;                              // direction toward the light, in model space
};

// A vertex in a view: sample coordinates in fixed point (kSubpixelBits fraction bits).
struct Projected {
  std::int32_t x = 0, y = 0;
  float nearness = 0;
};

// The samples of one cell: packed colour (r | g << 8 | b << 16) and nearness.
struct Samples {
  int width = 0, height = 0;
  std::vector<std::uint32_t> colour;
  std::vector<float> nearness;
};

std::uint32_t pack(Rgb c) {
  return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
         static_cast<std::uint32_t>(c.b) << 16;
}

// The vertices that drawable faces use; the views are fitted to these alone.
std::vector<bool> used_vertices(const Model& model) {
  std::vector<bool> used(model.vertices.size(), false);
  for (const Face& face : model.faces) {
    if (!face.drawn || face.count < 3)
      continue;
    for (std::uint32_t i = 0; i < face.count; ++i)
      used[model.indices[face.first + i]] = true;
  }
  return used;
}

struct Bounds {
  Vec3 low{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
           std::numeric_limits<double>::max()};
  Vec3 high{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest(),
            std::numeric_limits<double>::lowest()};
  bool empty = true;
};

// Bounds of the used vertices along the three axes of a basis.
Bounds bounds_along(const Model& model, const std::vector<bool>& used, Vec3 a, Vec3 b, Vec3 c) {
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

Camera orthographic_camera(const Model& model, const std::vector<bool>& used, Vec3 right, Vec3 up,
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
    double room_x = drawable.width * kSupersample * (1 - 2 * kMargin);
    double room_y = drawable.height * kSupersample * (1 - 2 * kMargin);
    double extent_x = b.high.x - b.low.x, extent_y = b.high.y - b.low.y;
    double scale = std::numeric_limits<double>::max();
    if (extent_x > 0)
      scale = std::min(scale, room_x / extent_x);
    if (extent_y > 0)
      scale = std::min(scale, room_y / extent_y);
    camera.scale = std::isfinite(scale) && scale < std::numeric_limits<double>::max() ? scale : 1;
  }
  camera.light = light_in_model_space(camera);
  return camera;
}

// Looks at the centre of the used vertices from the +x +y +z side, far enough that the
// sphere around them fits the drawable area.
Camera perspective_camera(const Model& model, const std::vector<bool>& used, const Rect& drawable) {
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
  double distance = radius / std::sin(kFieldOfView / 2);
  camera.eye = centre + camera.toward * distance;
  double half_room =
      std::min(drawable.width, drawable.height) * kSupersample * (1 - 2 * kMargin) / 2;
  camera.scale = half_room / std::tan(kFieldOfView / 2);
  camera.light = light_in_model_space(camera);
  return camera;
}

// Rounds to the nearest fixed-point step, within a range that keeps the edge products of the
// rasteriser far from overflow.
std::int32_t to_fixed(double v) {
  constexpr double kOne = 1 << kSubpixelBits;
  constexpr double kBias =
      2 * kCoordinateLimit * kOne;  // makes the value positive: truncation rounds down
  double clamped = std::clamp(v, -double(kCoordinateLimit), double(kCoordinateLimit));
  return static_cast<std::int32_t>(static_cast<std::int64_t>(clamped * kOne + 0.5 + kBias) -
                                   static_cast<std::int64_t>(kBias));
}

Projected project(const Camera& camera, const Vertex& vertex) {
  Vec3 p = position(vertex);
  double x = 0, y = 0, nearness = 0;
  if (camera.perspective) {
    Vec3 v = p - camera.eye;
    double distance = std::max(-dot(v, camera.toward), 1e-9);
    x = camera.centre_x + camera.scale * dot(v, camera.right) / distance;
    y = camera.centre_y - camera.scale * dot(v, camera.up) / distance;
    nearness = 1 / distance;
  } else {
    x = camera.centre_x + camera.scale * (dot(p, camera.right) - camera.offset_right);
    y = camera.centre_y - camera.scale * (dot(p, camera.up) - camera.offset_up);
    nearness = dot(p, camera.toward);
  }
  return {to_fixed(x), to_fixed(y), static_cast<float>(nearness)};
}

// Newell's normal of a polygon: robust for n-gons that are not quite flat.
Vec3 face_normal(const Model& model, const Face& face) {
  Vec3 n;
  for (std::uint32_t i = 0; i < face.count; ++i) {
    Vec3 a = position(model.vertices[model.indices[face.first + i]]);
    Vec3 b = position(model.vertices[model.indices[face.first + (i + 1) % face.count]]);
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return normalized(n);
}

// What every view shares: the vertices the views are fitted to, and each face's normal.
struct Scene {
  const Model& model;
  std::vector<bool> used;
  std::vector<Vec3> normals;  // per face; zero for faces that are not drawn
};

// Flat shading, lit on whichever side faces the viewer; bright faces keep their colour.
std::uint32_t shaded_colour(const Model& model, const Face& face, Vec3 n, const Camera& camera) {
  Rgb base = colour_of_code(face.colour);
  if (face.bright)
    return pack(base);
  Vec3 to_viewer = camera.toward;
  if (camera.perspective)
    to_viewer = camera.eye - position(model.vertices[model.indices[face.first]]);
  if (dot(n, to_viewer) < 0)
    n = n * -1;
  double light = kAmbient + kDiffuse * std::max(0.0, dot(n, camera.light));
  auto channel = [light](std::uint8_t c) {
    return static_cast<std::uint8_t>(std::min(255.0, c * light + 0.5));  // rounded
  };
  return pack({channel(base.r), channel(base.g), channel(base.b)});
}

std::uint32_t blend(std::uint32_t over, std::uint32_t under, std::uint32_t alpha) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    std::uint32_t a = (over >> shift) & 0xff, b = (under >> shift) & 0xff;
    out |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
  }
  return out;
}

// One edge of a triangle as a function of the sample position, positive inside.
struct Edge {
  std::int64_t step_x = 0, step_y = 0, at_origin = 0;
};

// Samples exactly on an edge belong to the triangle only on its top or left edges, so that
// triangles sharing an edge cover each sample once (translucent fans blend without seams).
Edge make_edge(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
  std::int64_t dx = bx - ax, dy = by - ay;
  bool top_left = dy < 0 || (dy == 0 && dx > 0);
  constexpr std::int64_t kOne = 1 << kSubpixelBits, kHalf = kOne / 2;
  Edge e;
  e.step_x = -dy * kOne;
  e.step_y = dx * kOne;
  // Value at the centre of sample (0, 0).
  e.at_origin = dx * (kHalf - ay) - dy * (kHalf - ax) - (top_left ? 0 : 1);
  return e;
}

constexpr int kOpaque = 0;
constexpr int kBlended = 1;

struct Triangle {
  Projected a, b, c;
  std::uint32_t colour = 0;
  std::uint32_t alpha = 255;
  int mode = kOpaque;
};

void draw_triangle(Samples& s, Triangle t) {
  std::int64_t ax = t.a.x, ay = t.a.y, bx = t.b.x, by = t.b.y, cx = t.c.x, cy = t.c.y;
  std::int64_t area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  if (area == 0)
    return;
  if (area < 0) {
    std::swap(bx, cx);
    std::swap(by, cy);
    std::swap(t.b, t.c);
    area = -area;
  }
  constexpr std::int64_t kOne = 1 << kSubpixelBits, kHalf = kOne / 2;
  auto first = [](std::int64_t low) {
    return static_cast<int>((low - kHalf + kOne - 1 + (kOne << 16)) / kOne - (1 << 16));
  };
  auto last = [](std::int64_t high) {
    return static_cast<int>((high - kHalf + (kOne << 16)) / kOne - (1 << 16));
  };
  int x0 = std::max(first(std::min({ax, bx, cx})), 0);
  int x1 = std::min(last(std::max({ax, bx, cx})), s.width - 1);
  int y0 = std::max(first(std::min({ay, by, cy})), 0);
  int y1 = std::min(last(std::max({ay, by, cy})), s.height - 1);
  if (x0 > x1 || y0 > y1)
    return;
  Edge e_bc = make_edge(bx, by, cx, cy), e_ca = make_edge(cx, cy, ax, ay),
       e_ab = make_edge(ax, ay, bx, by);
  // Nearness as a plane over sample positions, from the barycentric weights.
  double inv = 1.0 / static_cast<double>(area);
  double dz_dx = (t.a.nearness * double(e_bc.step_x) + t.b.nearness * double(e_ca.step_x) +
                  t.c.nearness * double(e_ab.step_x)) *
                 inv;
  double dz_dy = (t.a.nearness * double(e_bc.step_y) + t.b.nearness * double(e_ca.step_y) +
                  t.c.nearness * double(e_ab.step_y)) *
                 inv;
  double z_origin = (t.a.nearness * double(e_bc.at_origin) + t.b.nearness * double(e_ca.at_origin) +
                     t.c.nearness * double(e_ab.at_origin)) *
                    inv;
  for (int y = y0; y <= y1; ++y) {
    std::int64_t w0 = e_bc.at_origin + e_bc.step_y * y + e_bc.step_x * x0;
    std::int64_t w1 = e_ca.at_origin + e_ca.step_y * y + e_ca.step_x * x0;
    std::int64_t w2 = e_ab.at_origin + e_ab.step_y * y + e_ab.step_x * x0;
    double z = z_origin + dz_dy * y + dz_dx * x0;
    std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width);
    for (int x = x0; x <= x1; ++x) {
      if ((w0 | w1 | w2) >= 0) {
        std::size_t i = row + static_cast<std::size_t>(x);
        float depth = static_cast<float>(z);
        if (depth > s.nearness[i]) {
          if (t.mode == kOpaque) {
            s.nearness[i] = depth;
            s.colour[i] = t.colour;
          } else {
            s.colour[i] = blend(t.colour, s.colour[i], t.alpha);
          }
        }
      }
      w0 += e_bc.step_x;
      w1 += e_ca.step_x;
      w2 += e_ab.step_x;
      z += dz_dx;
    }
  }
}

// Splits the face into a fan of triangles around its first vertex.
void draw_face(Samples& s, const Model& model, const Face& face,
               const std::vector<Projected>& projected, std::uint32_t colour, int mode) {
  const std::uint32_t* index = &model.indices[face.first];
  Triangle t;
  t.colour = colour;
  t.mode = mode;
  t.alpha = 255u - face.translucency;
  for (std::uint32_t i = 1; i + 1 < face.count; ++i) {
    t.a = projected[index[0]];
    t.b = projected[index[i]];
    t.c = projected[index[i + 1]];
    draw_triangle(s, t);
  }
}

bool drawable(const Face& face) {
  return face.drawn && face.count >= 3;
}

// Translucent faces, farthest first, by the mean nearness of their vertices.
std::vector<std::uint32_t> translucent_back_to_front(const Model& model,
                                                     const std::vector<Projected>& projected) {
  std::vector<std::pair<float, std::uint32_t>> keyed;
  for (std::uint32_t f = 0; f < model.faces.size(); ++f) {
    const Face& face = model.faces[f];
    if (!drawable(face) || face.translucency == 0)
      continue;
    double sum = 0;
    for (std::uint32_t i = 0; i < face.count; ++i)
      sum += projected[model.indices[face.first + i]].nearness;
    keyed.emplace_back(static_cast<float>(sum / face.count), f);
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::uint32_t> order;
  order.reserve(keyed.size());
  for (const auto& k : keyed)
    order.push_back(k.second);
  return order;
}

// Averages each pixel's samples into the picture at the cell's place.
void resolve(const Samples& s, const Rect& cell, Image& image) {
  for (int y = 0; y < cell.height; ++y) {
    for (int x = 0; x < cell.width; ++x) {
      std::uint32_t sum[3] = {2, 2, 2};
      for (int sy = 0; sy < kSupersample; ++sy) {
        for (int sx = 0; sx < kSupersample; ++sx) {
          std::uint32_t c = s.colour[static_cast<std::size_t>(y * kSupersample + sy) *
                                         static_cast<std::size_t>(s.width) +
                                     static_cast<std::size_t>(x * kSupersample + sx)];
          sum[0] += c & 0xff;
          sum[1] += (c >> 8) & 0xff;
          sum[2] += (c >> 16) & 0xff;
        }
      }
      constexpr std::uint32_t kSamples = kSupersample * kSupersample;
      image.set(cell.x + x, cell.y + y,
                {static_cast<std::uint8_t>(sum[0] / kSamples),
                 static_cast<std::uint8_t>(sum[1] / kSamples),
                 static_cast<std::uint8_t>(sum[2] / kSamples)});
    }
  }
}

Camera camera_for(int view, const Model& model, const std::vector<bool>& used,
                  const Rect& drawable_in_cell) {
  switch (view) {
    case kFrontView:
      return orthographic_camera(model, used, {1, 0, 0}, {0, 1, 0}, drawable_in_cell);
    case kRightView:
      return orthographic_camera(model, used, {0, 0, -1}, {0, 1, 0}, drawable_in_cell);
    case kTopView:
      return orthographic_camera(model, used, {1, 0, 0}, {0, 0, -1}, drawable_in_cell);
    default:
      return perspective_camera(model, used, drawable_in_cell);
  }
}

// Renders one view into its cell of the picture: opaque faces first, with the depth test,
// then the translucent ones back to front, blended over what lies behind them.
void render_view(int view, const Scene& scene, const Layout& layout, Image& image) {
  const Model& model = scene.model;
  const std::vector<bool>& used = scene.used;
  const Rect& cell = layout.cells[static_cast<std::size_t>(view)];
  const Rect& area = layout.drawable[static_cast<std::size_t>(view)];
  Rect in_cell{area.x - cell.x, area.y - cell.y, area.width, area.height};
  Camera camera = camera_for(view, model, used, in_cell);

  std::vector<Projected> projected(model.vertices.size());
  for (std::size_t i = 0; i < model.vertices.size(); ++i) {
    if (used[i])
      projected[i] = project(camera, model.vertices[i]);
  }
  Samples s;
  s.width = cell.width * kSupersample;
  s.height = cell.height * kSupersample;
  std::size_t count = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height);
  s.colour.assign(count, pack(kBackground));
  s.nearness.assign(count, -std::numeric_limits<float>::infinity());

  for (std::size_t f = 0; f < model.faces.size(); ++f) {
    const Face& face = model.faces[f];
    if (drawable(face) && face.translucency == 0)
      draw_face(s, model, face, projected, shaded_colour(model, face, scene.normals[f], camera),
                kOpaque);
  }
  for (std::uint32_t f : translucent_back_to_front(model, projected)) {
    const Face& face = model.faces[f];
    draw_face(s, model, face, projected, shaded_colour(model, face, scene.normals[f], camera),
              kBlended);
  }
  resolve(s, cell, image);
}

void draw_rules(const Layout& layout, Image& image) {
  int thickness = layout.font_scale;
  const Rect& right_top = layout.cells[kRightView];
  const Rect& left_bottom = layout.cells[kTopView];
  image.fill({right_top.x, 0, thickness, layout.caption.y}, kRules);
  image.fill({0, left_bottom.y, image.width, thickness}, kRules);
  image.fill({0, layout.caption.y, image.width, thickness}, kRules);
}

}  // namespace

Layout picture_layout(int size) {
  Layout layout;
  layout.font_scale = std::max(1, size / kFontPixelsPerScale);
  int pad = kLabelPadding * layout.font_scale;
  int band = 2 * pad + kGlyphHeight * layout.font_scale;
  int grid_height = size - band;
  int left = size / 2, top = grid_height / 2;
  layout.cells = {Rect{0, 0, left, top}, Rect{left, 0, size - left, top},
                  Rect{0, top, left, grid_height - top},
                  Rect{left, top, size - left, grid_height - top}};
  for (std::size_t v = 0; v < layout.cells.size(); ++v) {
    const Rect& c = layout.cells[v];
    layout.labels[v] = {c.x + pad, c.y + pad, text_width(kViewNames[v], layout.font_scale),
                        kGlyphHeight * layout.font_scale};
    layout.drawable[v] = {c.x, c.y + band, c.width, c.height - band};
  }
  layout.caption = {0, grid_height, size, band};
  return layout;
}

Rgb colour_of_code(std::uint16_t code) {
  auto eight_bits = [](unsigned five) { return static_cast<std::uint8_t>((five * 255 + 15) / 31); };
  return {eight_bits((code >> 5) & 31u), eight_bits((code >> 10) & 31u), eight_bits(code & 31u)};
}

std::string caption_text(const Model& model) {
  std::size_t v = model.vertices.size(), f = model.faces.size();
  return std::to_string(v) + (v == 1 ? " VERTEX, " : " VERTICES, ") + std::to_string(f) +
         (f == 1 ? " FACE" : " FACES");
}

Image render_picture(const Model& model, int size) {
  Layout layout = picture_layout(size);
  Image image(size, size, kBackground);
  Scene scene{model, used_vertices(model), {}};
  scene.normals.resize(model.faces.size());
  for (std::size_t f = 0; f < model.faces.size(); ++f) {
    if (drawable(model.faces[f]))
      scene.normals[f] = face_normal(model, model.faces[f]);
  }
  // The views are independent and each writes only its own cell.
  std::vector<std::thread> workers;
  for (int v = 0; v < kViewCount; ++v)
    workers.emplace_back(render_view, v, std::cref(scene), std::cref(layout), std::ref(image));
  for (std::thread& worker : workers)
    worker.join();
  draw_rules(layout, image);
  for (std::size_t v = 0; v < layout.labels.size(); ++v)
    draw_text(image, layout.labels[v].x, layout.labels[v].y, kViewNames[v], layout.font_scale,
              kInk);
  int pad = kLabelPadding * layout.font_scale;
  draw_text(image, pad, layout.caption.y + pad, caption_text(model), layout.font_scale, kInk);
  return image;
}

}  // namespace srfview
