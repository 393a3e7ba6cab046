// srfview: drawing a Model as four views in a 2 x 2 grid with their names and a caption.
//
// Each view is drawn into samples of its own (kSupersample x kSupersample per pixel): the
// opaque faces with a depth test, then the feature edges as lines one pixel wide, tested
// against the depth of the faces, then the translucent faces back to front. The samples are
// averaged into the picture. Each view is split into bands of rows, each drawn by a thread
// of its own; every sample is drawn in the same order whatever the number of bands, so that
// the picture does not depend on it.
#include "srfview/render.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "srfview/camera.h"
#include "srfview/edges.h"
#include "srfview/font.h"
#include "srfview/geometry.h"
#include "srfview/parallel.h"
#include "srfview/raster.h"

namespace srfview {

namespace {

constexpr double kAmbient = 0.3;
constexpr double kDiffuse = 0.7;
// An edge line shows over a face other than its own when it is nearer, or behind it by at
// most this share of the view's depth (a part resting on a panel keeps its edges).
constexpr double kEdgeDepthTolerance = 1e-4;
// Faces narrower than a pixel are drawn with conservative coverage, so that they show.
constexpr double kThinFaceWidth = kSupersample * kFixedOne;
// Edge lines: darker by this factor (of 256) on faces at least this bright, else lighter by
// taking this share (of 256) of the way to white.
constexpr int kDarkFaceLuminance = 80;
constexpr int kDarkening = 140;
constexpr int kLightening = 80;
constexpr int kFullChannel = 255;
constexpr int kShare = 256;
// Luminance weights of red, green and blue, in thousandths.
constexpr int kRedWeight = 299, kGreenWeight = 587, kBlueWeight = 114, kWeightSum = 1000;

constexpr std::size_t kViewsAtOnce = 2;  // views drawn side by side; each has its samples
constexpr std::size_t kMaxBands = 8;     // per view

// What every view shares.
struct Scene {
  const Model& model;
  UsedVertices used;            // the vertices the views are fitted to
  std::vector<Normal> normals;  // per face
  std::vector<FeatureEdge> edges;
};

// One view being drawn. Its memory serves the next view drawn in its place.
struct View {
  const Scene& scene;
  Camera camera;
  std::unique_ptr<Projected[]> projected;  // per vertex; only used ones are written
  Samples samples;
  std::vector<Band> bands;  // the rows each thread draws
  // The opaque faces that reach each band, in file order: per part of the face list, per
  // band (found for the parts side by side).
  std::vector<std::vector<std::vector<std::uint32_t>>> opaque_by_band;
  std::vector<std::uint32_t> translucent;  // translucent faces, farthest first
};

// The 8-bit colour of a 15-bit code (green x 1024 + red x 32 + blue).
Rgb colour_of_code(std::uint16_t code) {
  auto eight_bits = [](unsigned five) { return static_cast<std::uint8_t>((five * 255 + 15) / 31); };
  return {eight_bits((code >> 5) & 31u), eight_bits((code >> 10) & 31u), eight_bits(code & 31u)};
}

// The colour of an edge line over a face of colour `face`: darker, or lighter on a dark face.
Rgb edge_colour(Rgb face) {
  int luminance = (kRedWeight * face.r + kGreenWeight * face.g + kBlueWeight * face.b) / kWeightSum;
  auto channel = [luminance](std::uint8_t c) {
    int value = luminance >= kDarkFaceLuminance ? c * kDarkening / kShare
                                                : c + (kFullChannel - c) * kLightening / kShare;
    return static_cast<std::uint8_t>(value);
  };
  return {channel(face.r), channel(face.g), channel(face.b)};
}

// Flat shading, lit on whichever side faces the viewer; bright faces keep their colour.
Rgb shaded_colour(const View& view, std::uint32_t f) {
  const Model& model = view.scene.model;
  const Face& face = model.faces[f];
  Rgb base = colour_of_code(face.colour);
  if (face.bright)
    return base;
  const Camera& camera = view.camera;
  Vec3 n = view.scene.normals[f].vec();
  Vec3 to_viewer = camera.toward;
  if (camera.perspective)
    to_viewer = camera.eye - position(model.vertices[model.indices[face.first]]);
  if (dot(n, to_viewer) < 0)
    n = n * -1;
  double light = kAmbient + kDiffuse * std::max(0.0, dot(n, camera.light));
  auto channel = [light](std::uint8_t c) {
    return static_cast<std::uint8_t>(std::min(double(kFullChannel), c * light + 0.5));
  };
  return {channel(base.r), channel(base.g), channel(base.b)};
}

// The projected face's bounds in fixed point, and twice its area.
struct FaceExtent {
  std::int64_t low_x, high_x, low_y, high_y;
  std::int64_t twice_area = 0;
};

FaceExtent face_extent(const View& view, const Face& face) {
  const std::uint32_t* index = &view.scene.model.indices[face.first];
  const Projected& first = view.projected[index[0]];
  FaceExtent e{first.x, first.x, first.y, first.y};
  for (std::uint32_t i = 1; i < face.count; ++i) {
    const Projected& p = view.projected[index[i]];
    e.low_x = std::min<std::int64_t>(e.low_x, p.x);
    e.high_x = std::max<std::int64_t>(e.high_x, p.x);
    e.low_y = std::min<std::int64_t>(e.low_y, p.y);
    e.high_y = std::max<std::int64_t>(e.high_y, p.y);
    if (i + 1 < face.count) {
      const Projected& q = view.projected[index[i + 1]];
      e.twice_area += (std::int64_t{p.x} - first.x) * (std::int64_t{q.y} - first.y) -
                      (std::int64_t{p.y} - first.y) * (std::int64_t{q.x} - first.x);
    }
  }
  return e;
}

// Whether the face's rows can reach the band's samples (with a sample to spare for
// conservative coverage).
bool reaches_band(const FaceExtent& e, const Band& band) {
  return e.high_y >= (band.first - 1) * kFixedOne && e.low_y <= (band.end + 1) * kFixedOne;
}

// Whether the projected face is narrower than a pixel: twice its area over the diagonal of
// its bounds is at most its width across.
bool is_thin(const FaceExtent& e) {
  double w = double(e.high_x - e.low_x), h = double(e.high_y - e.low_y);
  double diagonal = std::sqrt(w * w + h * h);
  return std::abs(double(e.twice_area)) < kThinFaceWidth * diagonal;
}

// Splits the face into a fan of triangles around its first vertex.
void draw_face(View& view, const Band& band, std::uint32_t f, Paint paint) {
  const Model& model = view.scene.model;
  const Face& face = model.faces[f];
  FaceExtent extent = face_extent(view, face);
  if (!reaches_band(extent, band))
    return;
  const std::uint32_t* index = &model.indices[face.first];
  Triangle t;
  t.colour = pack(shaded_colour(view, f));
  t.alpha = 255u - face.translucency;
  t.face = f;
  t.paint = paint;
  // Translucent faces keep exact coverage: overlapping triangles would blend twice.
  if (paint == Paint::kOpaque && is_thin(extent))
    t.coverage = Coverage::kConservative;
  for (std::uint32_t i = 1; i + 1 < face.count; ++i) {
    t.a = view.projected[index[0]];
    t.b = view.projected[index[i]];
    t.c = view.projected[index[i + 1]];
    draw_triangle(view.samples, band, t);
  }
}

// Sorts the opaque faces of part `part` of the face list into the bands they reach.
void sort_into_bands(View& view, std::size_t part, std::size_t parts) {
  const Model& model = view.scene.model;
  std::vector<std::vector<std::uint32_t>>& out = view.opaque_by_band[part];
  out.assign(view.bands.size(), {});
  auto [first, end] = share(model.faces.size(), part, parts);
  for (std::size_t f = first; f < end; ++f) {
    const Face& face = model.faces[f];
    if (!drawable(face) || face.translucency != 0)
      continue;
    FaceExtent extent = face_extent(view, face);
    for (std::size_t b = 0; b < view.bands.size(); ++b) {
      if (reaches_band(extent, view.bands[b]))
        out[b].push_back(static_cast<std::uint32_t>(f));
    }
  }
}

void draw_opaque_faces(View& view, std::size_t b) {
  for (const std::vector<std::vector<std::uint32_t>>& part : view.opaque_by_band) {
    for (std::uint32_t f : part[b])
      draw_face(view, view.bands[b], f, Paint::kOpaque);
  }
}

// Orders the translucent faces farthest first, by the mean nearness of their vertices.
void sort_translucent_faces(View& view) {
  const Model& model = view.scene.model;
  std::vector<std::pair<float, std::uint32_t>> keyed;
  for (std::uint32_t f = 0; f < model.faces.size(); ++f) {
    const Face& face = model.faces[f];
    if (!drawable(face) || face.translucency == 0)
      continue;
    double sum = 0;
    for (std::uint32_t i = 0; i < face.count; ++i)
      sum += view.projected[model.indices[face.first + i]].nearness;
    keyed.emplace_back(static_cast<float>(sum / face.count), f);
  }
  std::sort(keyed.begin(), keyed.end());
  view.translucent.reserve(keyed.size());
  for (const auto& key : keyed)
    view.translucent.push_back(key.second);
}

void draw_translucent_faces(View& view, const Band& band) {
  for (std::uint32_t f : view.translucent)
    draw_face(view, band, f, Paint::kBlended);
}

// Draws one edge over the samples of the pixels it crosses within the band. A sample takes
// the line when it shows one of the edge's own faces, or when the line is not behind what it
// shows; the line's colour is set off against the face seen there (the edge's own face where
// none is).
void draw_edge(View& view, const Band& band, const FeatureEdge& edge, float tolerance) {
  Samples& s = view.samples;
  const Projected& a = view.projected[edge.a];
  const Projected& b = view.projected[edge.b];
  int first_row = band.first / kSupersample, end_row = band.end / kSupersample;
  constexpr double kFixedPerPixel = double(kFixedOne) * kSupersample;
  double ay = a.y / kFixedPerPixel, by = b.y / kFixedPerPixel;
  if (std::max(ay, by) < first_row || std::min(ay, by) >= end_row)
    return;
  auto plot = [&](int px, int py, double t) {
    if (py < first_row || py >= end_row)
      return;
    float nearness = static_cast<float>(a.nearness + t * (b.nearness - a.nearness));
    for (int sy = 0; sy < kSupersample; ++sy) {
      for (int sx = 0; sx < kSupersample; ++sx) {
        std::size_t i = s.at(px * kSupersample + sx, py * kSupersample + sy);
        std::uint32_t seen = s.face[i];
        bool own = seen == edge.face || seen == edge.other_face;
        if (!own && nearness < s.nearness[i] - tolerance)
          continue;
        std::uint32_t under = seen == kNoFace ? edge.face : seen;
        s.colour[i] = pack(edge_colour(shaded_colour(view, under)));
      }
    }
  };
  walk_line(a.x / kFixedPerPixel, ay, b.x / kFixedPerPixel, by, s.width / kSupersample,
            s.height / kSupersample, plot);
}

void draw_edges(View& view, const Band& band) {
  float tolerance = static_cast<float>(kEdgeDepthTolerance * view.camera.nearness_span);
  for (const FeatureEdge& edge : view.scene.edges)
    draw_edge(view, band, edge, tolerance);
}

// Fits a view to cell `v`: its camera, its samples all background.
void prepare_view(View& view, std::size_t v, const Layout& layout) {
  const Rect& cell = layout.cells[v];
  const Rect& area = layout.drawable[v];
  Rect in_cell{area.x - cell.x, area.y - cell.y, area.width, area.height};
  view.camera = view_camera(v, view.scene.model, view.scene.used, in_cell);
  view.samples.reset(cell.width * kSupersample, cell.height * kSupersample, pack(kBackground));
  view.bands.clear();
  view.translucent.clear();
}

void project_vertices(View& view, std::size_t b, std::size_t parts) {
  const Model& model = view.scene.model;
  auto [first, end] = share(model.vertices.size(), b, parts);
  for (std::size_t i = first; i < end; ++i) {
    if (view.scene.used[i])
      view.projected[i] = project(view.camera, model.vertices[i]);
  }
}

// Splits the view's pixel rows into `count` bands that hold about as many projected vertices
// each, so that the threads share the work even where the model fills a few rows.
void choose_bands(View& view, std::size_t count) {
  const Model& model = view.scene.model;
  std::size_t rows = static_cast<std::size_t>(view.samples.height / kSupersample);
  std::vector<std::size_t> per_row(rows, 0);
  std::size_t total = 0;
  constexpr std::int64_t kFixedPerPixel = kFixedOne * kSupersample;
  for (std::size_t i = 0; i < model.vertices.size(); ++i) {
    if (!view.scene.used[i])
      continue;
    std::int64_t row = view.projected[i].y / kFixedPerPixel;
    if (row >= 0 && row < static_cast<std::int64_t>(rows)) {
      ++per_row[static_cast<std::size_t>(row)];
      ++total;
    }
  }
  view.bands.clear();
  std::size_t row = 0, seen = 0;
  for (std::size_t b = 1; b <= count; ++b) {
    std::size_t first = row;
    std::size_t wanted = total * b / count;
    while (row < rows && (seen < wanted || b == count)) {
      seen += per_row[row];
      ++row;
    }
    if (total == 0)
      row = share(rows, b - 1, count).second;
    view.bands.push_back(
        {static_cast<int>(first) * kSupersample, static_cast<int>(row) * kSupersample});
  }
}

std::size_t bands_per_view() {
  return std::clamp<std::size_t>(worker_count() / kViewsAtOnce, 1, kMaxBands);
}

// Draws views [first, first + kViewsAtOnce) into their cells.
void draw_views(std::size_t first, std::array<View, kViewsAtOnce>& views, const Layout& layout,
                Image& image) {
  std::size_t bands = bands_per_view();
  run_parallel(kViewsAtOnce, [&](std::size_t k) { prepare_view(views[k], first + k, layout); });
  run_parallel(kViewsAtOnce * bands, [&](std::size_t task) {
    project_vertices(views[task / bands], task % bands, bands);
  });
  run_parallel(kViewsAtOnce, [&](std::size_t k) {
    choose_bands(views[k], bands);
    views[k].opaque_by_band.resize(bands);
  });
  run_parallel(kViewsAtOnce * (bands + 1), [&](std::size_t task) {
    View& view = views[task / (bands + 1)];
    std::size_t part = task % (bands + 1);
    if (part == bands)
      sort_translucent_faces(view);
    else
      sort_into_bands(view, part, bands);
  });
  run_parallel(kViewsAtOnce * bands,
               [&](std::size_t task) { draw_opaque_faces(views[task / bands], task % bands); });
  run_parallel(kViewsAtOnce * bands, [&](std::size_t task) {
    View& view = views[task / bands];
    const Band& band = view.bands[task % bands];
    draw_edges(view, band);
    draw_translucent_faces(view, band);
    resolve(view.samples, band, layout.cells[first + task / bands], image);
  });
}

void draw_rules(const Layout& layout, Image& image) {
  int thickness = layout.rule_width;
  const Rect& right_top = layout.cells[kRightView];
  const Rect& left_bottom = layout.cells[kTopView];
  image.fill({right_top.x, 0, thickness, layout.caption_band.y}, kRules);
  image.fill({0, left_bottom.y, image.width, thickness}, kRules);
  image.fill({0, layout.caption_band.y, image.width, thickness}, kRules);
}

void draw_placed(Image& image, const PlacedText& text) {
  draw_text(image, *text.font, text.box.x, text.box.y, text.text, text.scale, kInk);
}

}  // namespace

Image render_picture(const Model& model, int size, const RenderOptions& options) {
  Layout layout = picture_layout(size, model.vertices.size(), model.faces.size());
  Image image(size, size, kBackground);
  Scene scene{model, used_vertices(model), std::vector<Normal>(model.faces.size()), {}};
  std::size_t parts = worker_count();
  run_parallel(parts, [&](std::size_t b) {
    auto [first, end] = share(model.faces.size(), b, parts);
    for (std::size_t f = first; f < end; ++f)
      scene.normals[f] = face_normal(model, model.faces[f]);
  });
  // Found before any view's samples exist, so that the memory of the search is back first.
  if (options.edges)
    scene.edges = feature_edges(model, scene.normals);
  auto make_view = [&] {
    return View{scene, {}, std::make_unique_for_overwrite<Projected[]>(model.vertices.size()),
                {},    {}, {},
                {}};
  };
  std::array<View, kViewsAtOnce> views{make_view(), make_view()};
  for (std::size_t first = 0; first < kViewCount; first += kViewsAtOnce)
    draw_views(first, views, layout, image);
  draw_rules(layout, image);
  for (const PlacedText& label : layout.labels)
    draw_placed(image, label);
  draw_placed(image, layout.caption);
  return image;
}

}  // namespace srfview
