// srfview: drawing a Model as four views in a 2 x 2 grid with their names and a caption.
//
// Each view is drawn into samples of its own (kSupersample x kSupersample per pixel): the
// opaque faces with a depth test, then the feature edges as lines one pixel wide, tested
// against the depth of the faces, then the translucent faces back to front. The samples are
// averaged into the picture. With a few threads each draws whole views, one after another;
// with more, each view is split into bands of rows, each drawn by a thread of its own. Every
// sample is drawn in the same order either way, so that the picture does not depend on the
// threads. An opaque face narrower than a pixel that every sample it could reach already
// shows nearer is passed over: drawing it would change nothing.
#include "srfview/render.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "srfview/camera.h"
#include "srfview/edges.h"
#include "srfview/font.h"
#include "srfview/geometry.h"
#include "srfview/parallel.h"
#include "srfview/raster.h"
#include "srfview/sorting.h"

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
// The back of a face: its colour taken this share (of 256) of the way to the tint, and hatch
// lines darker by this factor (of 256).
constexpr Rgb kBackTint{230, 40, 170};
constexpr int kBackTinting = 100;
constexpr int kBackHatchDarkening = 110;
// The legend's square shows the back of a face of this colour.
constexpr Rgb kLegendFace{150, 150, 150};
// A face of more corners than this is filled as one polygon, whatever its shape: drawing it
// as a fan of triangles could cost as many passes over its area as it has corners.
constexpr std::uint32_t kMostFanCorners = 16;
// The corners of a face of at most this many are read into the drawing loop's own memory.
constexpr std::uint32_t kFewCorners = 4;
// What a view notes of a face beside its colour (packed in the low 24 bits): its back is
// seen and marked; it is narrower than a pixel (seen edge on, so that neither side shows).
constexpr std::uint32_t kBackSeen = std::uint32_t{1} << 24;
constexpr std::uint32_t kThin = std::uint32_t{1} << 25;
constexpr std::uint32_t kColourBits = kBackSeen - 1;
// In place of the look of an opaque face that a view of one band found hidden before it was
// drawn, which it never looked at.
constexpr std::uint32_t kNotLooked = std::uint32_t{1} << 26;

constexpr std::size_t kViewsAtOnce = 2;  // views drawn side by side in bands; each has its samples
constexpr std::size_t kMaxBands = 8;     // per view
// With fewer threads than would give each of kViewsAtOnce views two bands, each thread draws
// whole views, one after another, taking the next of this order when it is free: the views
// of the top row first, so that its rows are final before the end, then the perspective
// view, which costs most, so that the threads end close together.
constexpr std::array<std::size_t, kViewCount> kWholeViewOrder{kFrontView, kSideView,
                                                              kPerspectiveView, kTopView};
constexpr std::size_t kTopRowViews = 2;  // the first views of the grid, left to right

// What every view shares.
struct Scene {
  const Model& model;
  const RenderOptions& options;
  Workers& workers;
  std::size_t threads;
  UsedVertices used;  // the vertices the views are fitted to
  Bounds bounds;
  Framing framing;
  Normals normals;                         // per face, on its front
  std::vector<std::uint32_t> translucent;  // the drawable translucent faces, in file order
  std::vector<FeatureEdge> edges;
};

// One band's drawing state: the corners of the face being drawn and the polygon fill's
// memory, kept from face to face.
struct BandWork {
  std::vector<Projected> corners;
  PolygonScratch polygon;
};

// One view being drawn. Its memory serves the next view drawn in its place.
struct View {
  const Scene& scene;
  Camera camera;
  std::unique_ptr<Projected[]> projected;  // per vertex; only used ones are written
  // Per face: its colour as this view shows it, with kBackSeen and kThin; only drawable ones
  // written.
  std::unique_ptr<std::uint32_t[]> looks;
  Samples samples;
  std::vector<Band> bands;     // the rows each thread draws
  std::vector<BandWork> work;  // per band
  // The opaque faces that reach each band, in file order: per part of the face list, per
  // band (found for the parts side by side); not used when the view has one band.
  std::vector<std::vector<std::vector<std::uint32_t>>> opaque_by_band;
  std::vector<std::uint32_t> translucent;  // translucent faces, farthest first
  bool layered = false;  // a translucent face's back is marked: the nearest layer is found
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

std::uint8_t toward(std::uint8_t from, std::uint8_t to, int share) {
  return static_cast<std::uint8_t>(from + (to - from) * share / kShare);
}

// The vector from a face toward the viewer: the view's direction, or toward the eye from
// the face's first corner in perspective.
Vec3 toward_viewer(const View& view, const Face& face) {
  const Camera& camera = view.camera;
  if (!camera.perspective)
    return camera.toward;
  const Model& model = view.scene.model;
  return camera.eye - position(model.vertices[model.indices[face.first]]);
}

// How the view shows face `f`: flat shading, lit on whichever side faces the viewer (the
// lit one of a face seen edge on; bright faces keep their colour), whether that side is its
// back, and whether the face is `thin`.
std::uint32_t face_look(const View& view, std::uint32_t f, bool thin) {
  const Face& face = view.scene.model.faces[f];
  Rgb base = colour_of_code(face.colour);
  Vec3 n = view.scene.normals[f].vec();
  double facing = dot(n, toward_viewer(view, face));
  std::uint32_t notes = thin ? kThin : 0;
  if (facing < 0 && !thin && !view.scene.options.both_sides)
    notes |= kBackSeen;
  if (face.bright)
    return pack(base) | notes;
  if (facing < 0 || (facing == 0 && dot(n, view.camera.light) < 0))
    n = n * -1;
  double light = kAmbient + kDiffuse * std::max(0.0, dot(n, view.camera.light));
  auto channel = [light](std::uint8_t c) {
    return static_cast<std::uint8_t>(std::min(double(kFullChannel), c * light + 0.5));
  };
  return pack({channel(base.r), channel(base.g), channel(base.b)}) | notes;
}

// The colour a face of this look shows at its samples, hatch lines aside.
std::uint32_t shown_colour(std::uint32_t look) {
  std::uint32_t colour = look & kColourBits;
  return (look & kBackSeen) != 0 ? pack(back_fill(unpack(colour))) : colour;
}

// The projected face's bounds in fixed point with its nearest corner, and twice its area.
struct FaceExtent {
  CornerBox box;
  std::int64_t twice_area = 0;
};

CornerBox corner_box(const Projected* corners, std::uint32_t count) {
  const Projected& first = corners[0];
  CornerBox box{first.x, first.x, first.y, first.y, first.nearness};
  for (std::uint32_t i = 1; i < count; ++i) {
    const Projected& p = corners[i];
    box.low_x = std::min<std::int64_t>(box.low_x, p.x);
    box.high_x = std::max<std::int64_t>(box.high_x, p.x);
    box.low_y = std::min<std::int64_t>(box.low_y, p.y);
    box.high_y = std::max<std::int64_t>(box.high_y, p.y);
    box.nearest = std::max(box.nearest, p.nearness);
  }
  return box;
}

// The extent of a face of kCount corners, worked out corner by corner.
template <std::uint32_t kCount>
FaceExtent few_corner_extent(const Projected* c) {
  FaceExtent e{{c[0].x, c[0].x, c[0].y, c[0].y, c[0].nearness}};
  CornerBox& box = e.box;
  for (std::uint32_t i = 1; i < kCount; ++i) {
    box.low_x = std::min<std::int64_t>(box.low_x, c[i].x);
    box.high_x = std::max<std::int64_t>(box.high_x, c[i].x);
    box.low_y = std::min<std::int64_t>(box.low_y, c[i].y);
    box.high_y = std::max<std::int64_t>(box.high_y, c[i].y);
    box.nearest = std::max(box.nearest, c[i].nearness);
  }
  for (std::uint32_t i = 1; i + 1 < kCount; ++i) {
    e.twice_area += (std::int64_t{c[i].x} - c[0].x) * (std::int64_t{c[i + 1].y} - c[0].y) -
                    (std::int64_t{c[i].y} - c[0].y) * (std::int64_t{c[i + 1].x} - c[0].x);
  }
  return e;
}

FaceExtent face_extent(const Projected* corners, std::uint32_t count) {
  if (count == 4)
    return few_corner_extent<4>(corners);
  if (count == 3)
    return few_corner_extent<3>(corners);
  const Projected& first = corners[0];
  FaceExtent e{corner_box(corners, count)};
  for (std::uint32_t i = 1; i + 1 < count; ++i) {
    const Projected& p = corners[i];
    const Projected& q = corners[i + 1];
    e.twice_area += (std::int64_t{p.x} - first.x) * (std::int64_t{q.y} - first.y) -
                    (std::int64_t{p.y} - first.y) * (std::int64_t{q.x} - first.x);
  }
  return e;
}

// The face's corners as the view projects them, into band `b`'s memory.
const Projected* gather_corners(View& view, std::size_t b, const Face& face) {
  std::vector<Projected>& corners = view.work[b].corners;
  if (corners.size() < face.count)
    corners.resize(face.count);
  const std::uint32_t* index = &view.scene.model.indices[face.first];
  for (std::uint32_t i = 0; i < face.count; ++i)
    corners[i] = view.projected[index[i]];
  return corners.data();
}

// Whether rows from `low_y` to `high_y` can reach the band's samples (with a sample to
// spare for conservative coverage).
bool reaches_band(std::int64_t low_y, std::int64_t high_y, const Band& band) {
  return high_y >= (band.first - 1) * kFixedOne && low_y <= (band.end + 1) * kFixedOne;
}

// Whether the projected face is narrower than a pixel: twice its area over the diagonal of
// its bounds is at most its width across.
bool is_thin(const FaceExtent& e) {
  double w = double(e.box.high_x - e.box.low_x), h = double(e.box.high_y - e.box.low_y);
  double diagonal = std::sqrt(w * w + h * h);
  return std::abs(double(e.twice_area)) < kThinFaceWidth * diagonal;
}

// The paint of face `f` as the view shows it.
Paint face_paint(const View& view, std::uint32_t f, Mix mix) {
  const Face& face = view.scene.model.faces[f];
  std::uint32_t look = view.looks[f];
  Paint paint;
  paint.colour = look & kColourBits;
  if ((look & kBackSeen) != 0) {
    Rgb front = unpack(paint.colour);
    paint.back = pack(back_fill(front));
    paint.hatch = pack(back_hatch(front));
    paint.marks = mix == Mix::kOpaque ? BackMarks::kEverywhere : BackMarks::kWhereNearest;
  }
  paint.alpha = 255u - face.translucency;
  paint.face = f;
  paint.mix = mix;
  // Translucent faces keep exact coverage: overlapping parts would blend twice.
  if (mix == Mix::kOpaque && (look & kThin) != 0)
    paint.coverage = Coverage::kConservative;
  return paint;
}

// Draws the face, its corners gathered, as a fan of triangles around its first corner where
// those cover it once each (or it is thin, where any part of it is to show), else as one
// polygon.
void draw_gathered(View& view, std::size_t b, std::uint32_t f, Mix mix, const Projected* gathered) {
  const Face& face = view.scene.model.faces[f];
  const Band& band = view.bands[b];
  std::span<const Projected> corners(gathered, face.count);
  Paint paint = face_paint(view, f, mix);
  bool conservative = paint.coverage == Coverage::kConservative;
  bool fan = face.count <= 3 ||
             (face.count <= kMostFanCorners && (conservative || fan_covers_once(corners)));
  if (!fan) {
    draw_polygon(view.samples, band, corners, paint, view.work[b].polygon);
    return;
  }
  if (conservative) {
    draw_thin_fan(view.samples, band, corners, paint);
    return;
  }
  Triangle t;
  t.paint = paint;
  for (std::uint32_t i = 1; i + 1 < face.count; ++i) {
    t.a = corners[0];
    t.b = corners[i];
    t.c = corners[i + 1];
    draw_triangle(view.samples, band, t);
  }
}

// Whether an opaque face, narrower than a pixel and so drawn with conservative coverage, may
// show in the band: it surely does not where everything it can reach is nearer.
bool thin_face_may_show(const View& view, std::size_t b, const CornerBox& box) {
  return may_show(view.samples, view.bands[b], box);
}

// Draws the part of the face within band `b`.
void draw_face(View& view, std::size_t b, std::uint32_t f, Mix mix) {
  const Face& face = view.scene.model.faces[f];
  const Projected* corners = gather_corners(view, b, face);
  CornerBox box = corner_box(corners, face.count);
  if (!reaches_band(box.low_y, box.high_y, view.bands[b]))
    return;
  bool thin = (view.looks[f] & kThin) != 0;
  if (mix == Mix::kOpaque && thin && !thin_face_may_show(view, b, box))
    return;
  draw_gathered(view, b, f, mix, corners);
}

// Notes how the view shows each drawable face of part `part` of the face list, and, when
// the view has more than one band, sorts the opaque ones into the bands they reach.
void look_at_faces(View& view, std::size_t part, std::size_t parts) {
  const Model& model = view.scene.model;
  bool binned = view.bands.size() > 1;
  std::vector<std::vector<std::uint32_t>>& out = view.opaque_by_band[part];
  out.assign(binned ? view.bands.size() : 0, {});
  auto [first, end] = share(model.faces.size(), part, parts);
  for (std::size_t f = first; f < end; ++f) {
    const Face& face = model.faces[f];
    if (!drawable(face))
      continue;
    auto number = static_cast<std::uint32_t>(f);
    FaceExtent extent = face_extent(gather_corners(view, part, face), face.count);
    view.looks[f] = face_look(view, number, is_thin(extent));
    if (!binned || face.translucency != 0)
      continue;
    for (std::size_t b = 0; b < view.bands.size(); ++b) {
      if (reaches_band(extent.box.low_y, extent.box.high_y, view.bands[b]))
        out[b].push_back(number);
    }
  }
}

// A view of one band notes how it shows each drawable face as it draws the opaque ones,
// with the face's corners gathered once; an opaque face found hidden before it is drawn is
// neither looked at nor drawn.
void look_and_draw_opaque_faces(View& view) {
  const Model& model = view.scene.model;
  for (std::size_t f = 0; f < model.faces.size(); ++f) {
    const Face& face = model.faces[f];
    if (!drawable(face))
      continue;
    auto number = static_cast<std::uint32_t>(f);
    Projected few[kFewCorners];
    const Projected* corners = few;
    if (face.count <= kFewCorners) {
      const std::uint32_t* index = model.indices.data() + face.first;
      for (std::uint32_t i = 0; i < face.count; ++i)
        few[i] = view.projected[index[i]];
    } else {
      corners = gather_corners(view, 0, face);
    }
    FaceExtent extent = face_extent(corners, face.count);
    bool thin = is_thin(extent);
    bool opaque = face.translucency == 0;
    if (opaque && thin && !thin_face_may_show(view, 0, extent.box)) {
      view.looks[f] = kNotLooked;
      continue;
    }
    view.looks[f] = face_look(view, number, thin);
    if (opaque)
      draw_gathered(view, 0, number, Mix::kOpaque, corners);
  }
}

void draw_opaque_faces(View& view, std::size_t b) {
  if (view.bands.size() == 1) {
    look_and_draw_opaque_faces(view);
    return;
  }
  for (const std::vector<std::vector<std::uint32_t>>& part : view.opaque_by_band) {
    for (std::uint32_t f : part[b])
      draw_face(view, b, f, Mix::kOpaque);
  }
}

// Orders the translucent faces farthest first, by the mean nearness of their vertices.
void sort_translucent_faces(View& view) {
  const Model& model = view.scene.model;
  std::vector<KeyedFace> keyed;
  keyed.reserve(view.scene.translucent.size());
  for (std::uint32_t f : view.scene.translucent) {
    const Face& face = model.faces[f];
    double sum = 0;
    for (std::uint32_t i = 0; i < face.count; ++i)
      sum += view.projected[model.indices[face.first + i]].nearness;
    keyed.push_back({static_cast<float>(sum / face.count), f});
  }
  sort_by_key(keyed);
  view.translucent.reserve(keyed.size());
  for (const KeyedFace& key : keyed)
    view.translucent.push_back(key.face);
}

// Whether the back of a translucent face is marked in the view, so that the nearest
// translucent face of each sample must be known.
void note_layers(View& view) {
  view.layered = false;
  for (std::uint32_t f : view.translucent)
    view.layered = view.layered || (view.looks[f] & kBackSeen) != 0;
  if (view.layered)
    view.samples.reset_layers();
}

// Translucent faces, farthest first; where the back of one is marked, the nearest of them
// at each sample is found first.
void draw_translucent_faces(View& view, std::size_t b) {
  if (view.layered) {
    for (std::uint32_t f : view.translucent)
      draw_face(view, b, f, Mix::kLayer);
  }
  for (std::uint32_t f : view.translucent)
    draw_face(view, b, f, Mix::kBlended);
}

// The colour of face `f` as the view lights it, its back not tinted.
std::uint32_t lit_colour(const View& view, std::uint32_t f) {
  std::uint32_t look = view.looks[f];
  if (look == kNotLooked)
    look = face_look(view, f, false);
  return look & kColourBits;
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
        Sample& at = s.sample[i];
        std::uint32_t seen = at.face;
        bool own = seen == edge.face || seen == edge.other_face;
        if (!own && nearness < at.nearness - tolerance)
          continue;
        // Over the background the line takes the colour of its face's front, whichever side
        // of it the view sees: only a back that shows is marked.
        std::uint32_t under =
            seen == kNoFace ? lit_colour(view, edge.face) : shown_colour(view.looks[seen]);
        at.colour = pack(edge_colour(unpack(under)));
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
  const Scene& scene = view.scene;
  view.camera = view_camera(v, scene.model, scene.used, scene.bounds, scene.framing, in_cell);
  view.samples.reset(cell.width * kSupersample, cell.height * kSupersample, pack(kBackground));
  view.bands.clear();
  view.translucent.clear();
}

void project_vertices(View& view, std::size_t b, std::size_t parts) {
  const Model& model = view.scene.model;
  auto [first, end] = share(model.vertices.size(), b, parts);
  srfview::project_vertices(view.camera, model, view.scene.used, first, end, view.projected.get());
}

// Splits the view's pixel rows into `count` bands that hold about as many projected vertices
// each, so that the threads share the work even where the model fills a few rows.
void choose_bands(View& view, std::size_t count) {
  std::size_t rows = static_cast<std::size_t>(view.samples.height / kSupersample);
  view.bands.clear();
  if (count == 1) {
    view.bands.push_back({0, static_cast<int>(rows) * kSupersample});
    return;
  }
  const Model& model = view.scene.model;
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

// Draws views [first, first + kViewsAtOnce) into their cells.
void draw_views(std::size_t first, std::array<View, kViewsAtOnce>& views, const Layout& layout,
                Image& image) {
  Workers& workers = views[0].scene.workers;
  std::size_t bands = std::clamp<std::size_t>(workers.threads() / kViewsAtOnce, 1, kMaxBands);
  std::size_t parts = bands;  // of the face list, looked at side by side
  workers.run(kViewsAtOnce, [&](std::size_t k) {
    prepare_view(views[k], first + k, layout);
    views[k].work.resize(bands);
  });
  workers.run(kViewsAtOnce * bands, [&](std::size_t task) {
    project_vertices(views[task / bands], task % bands, bands);
  });
  workers.run(kViewsAtOnce, [&](std::size_t k) {
    choose_bands(views[k], bands);
    views[k].opaque_by_band.resize(parts);
  });
  // With more than one band the faces are looked at first, side by side; a view of one band
  // looks at them as it draws them.
  std::size_t look_parts = bands > 1 ? parts : 0;
  workers.run(kViewsAtOnce * (look_parts + 1), [&](std::size_t task) {
    View& view = views[task / (look_parts + 1)];
    std::size_t part = task % (look_parts + 1);
    if (part == look_parts)
      sort_translucent_faces(view);
    else
      look_at_faces(view, part, look_parts);
  });
  workers.run(kViewsAtOnce * bands,
              [&](std::size_t task) { draw_opaque_faces(views[task / bands], task % bands); });
  workers.run(kViewsAtOnce, [&](std::size_t k) { note_layers(views[k]); });
  workers.run(kViewsAtOnce * bands, [&](std::size_t task) {
    View& view = views[task / bands];
    std::size_t b = task % bands;
    draw_edges(view, view.bands[b]);
    draw_translucent_faces(view, b);
    resolve(view.samples, view.bands[b], layout.cells[first + task / bands], image);
  });
}

// Draws view `v` whole, on the calling thread, into its cell.
void draw_whole_view(View& view, std::size_t v, const Layout& layout, Image& image) {
  prepare_view(view, v, layout);
  view.work.resize(1);
  project_vertices(view, 0, 1);
  choose_bands(view, 1);
  sort_translucent_faces(view);
  draw_opaque_faces(view, 0);
  note_layers(view);
  draw_edges(view, view.bands[0]);
  draw_translucent_faces(view, 0);
  resolve(view.samples, view.bands[0], layout.cells[v], image);
}

void draw_placed(Image& image, const PlacedText& text) {
  draw_text(image, *text.font, text.box.x, text.box.y, text.text, text.scale, kInk);
}

// What the picture shows over its views, in the rows of its top row of views or in those of
// the bottom row: the lines between the cells and the views' names (the caption is drawn
// with the bottom row). Each is drawn once the views of its rows are.
void draw_top_over_views(const Layout& layout, Image& image) {
  const Rect& right_top = layout.cells[kSideView];
  image.fill({right_top.x, 0, layout.rule_width, layout.cells[kTopView].y}, kRules);
  for (std::size_t v = 0; v < kTopRowViews; ++v)
    draw_placed(image, layout.labels[v]);
}

void draw_bottom_over_views(const Layout& layout, Image& image) {
  int thickness = layout.rule_width;
  const Rect& right_top = layout.cells[kSideView];
  const Rect& left_bottom = layout.cells[kTopView];
  image.fill({right_top.x, left_bottom.y, thickness, layout.caption_band.y - left_bottom.y},
             kRules);
  image.fill({0, left_bottom.y, image.width, thickness}, kRules);
  image.fill({0, layout.caption_band.y, image.width, thickness}, kRules);
  for (std::size_t v = kTopRowViews; v < kViewCount; ++v)
    draw_placed(image, layout.labels[v]);
}

// The rows of the top row of views, once they and what is drawn over them are done.
void top_rows_done(const Scene& scene, const Layout& layout, Image& image) {
  draw_top_over_views(layout, image);
  if (scene.options.rows_final)
    scene.options.rows_final(image, layout.cells[kTopView].y);
}

// Draws every view, each whole on one thread; each thread has a view's memory of its own.
// The top row of views is drawn over and its rows told final once it is drawn and a thread
// has no view left to draw, so that work on those rows waits for a processor to come free.
void draw_whole_views(std::vector<View>& views, const Layout& layout, Image& image) {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> top_row_drawn{0};
  std::atomic<bool> one_idle{false}, told{false};
  auto tell_when_ready = [&](const Scene& scene) {
    if (top_row_drawn == kTopRowViews && one_idle && !told.exchange(true))
      top_rows_done(scene, layout, image);
  };
  views[0].scene.workers.run(views.size(), [&](std::size_t t) {
    for (std::size_t k = next++; k < kViewCount; k = next++) {
      std::size_t v = kWholeViewOrder[k];
      draw_whole_view(views[t], v, layout, image);
      if (v < kTopRowViews && ++top_row_drawn == kTopRowViews)
        tell_when_ready(views[t].scene);
    }
    one_idle = true;
    tell_when_ready(views[t].scene);
  });
}

void draw_scale_bar(Image& image, const ScaleBar& scale) {
  const Rect& bar = scale.bar;
  int t = scale.thickness;
  image.fill({bar.x, bar.y + (bar.height - t) / 2, bar.width, t}, kInk);
  image.fill({bar.x, bar.y, t, bar.height}, kInk);
  image.fill({bar.x + bar.width - t, bar.y, t, bar.height}, kInk);
  draw_placed(image, scale.length);
}

// The legend's square, drawn as a view draws the back of a face: each pixel the mean of its
// samples.
void draw_legend(Image& image, const BackLegend& legend) {
  const Rect& r = legend.swatch;
  Rgb fill = back_fill(kLegendFace), hatch = back_hatch(kLegendFace);
  constexpr int kSamples = kSupersample * kSupersample;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      int on_line = 0;
      for (int sy = 0; sy < kSupersample; ++sy) {
        for (int sx = 0; sx < kSupersample; ++sx)
          on_line += on_hatch_line(x * kSupersample + sx, y * kSupersample + sy) ? 1 : 0;
      }
      auto mean = [on_line](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>((b * on_line + a * (kSamples - on_line) + kSamples / 2) /
                                         kSamples);
      };
      image.set(r.x + x, r.y + y,
                {mean(fill.r, hatch.r), mean(fill.g, hatch.g), mean(fill.b, hatch.b)});
    }
  }
  draw_placed(image, legend.name);
}

void draw_caption(Image& image, const Caption& caption) {
  draw_placed(image, caption.counts);
  if (caption.scale)
    draw_scale_bar(image, *caption.scale);
  if (caption.legend)
    draw_legend(image, *caption.legend);
}

CaptionFacts caption_facts(const Scene& scene) {
  return {scene.model.vertices.size(), scene.model.faces.size(),
          scene.framing.fitted ? scene.framing.scale / kSupersample : 0, !scene.options.both_sides};
}

// The scene's vertices, bounds and framing for a picture of this layout.
void frame_scene(Scene& scene, const Layout& grid) {
  scene.used = used_vertices(scene.model, scene.workers);
  scene.bounds = used_bounds(scene.model, scene.used, scene.workers);
  scene.framing = flat_framing(scene.bounds, grid.drawable);
}

}  // namespace

Rgb back_fill(Rgb front) {
  return {toward(front.r, kBackTint.r, kBackTinting), toward(front.g, kBackTint.g, kBackTinting),
          toward(front.b, kBackTint.b, kBackTinting)};
}

Rgb back_hatch(Rgb front) {
  Rgb fill = back_fill(front);
  auto darker = [](std::uint8_t c) {
    return static_cast<std::uint8_t>(c * kBackHatchDarkening / kShare);
  };
  return {darker(fill.r), darker(fill.g), darker(fill.b)};
}

Layout render_layout(const Model& model, int size, const RenderOptions& options) {
  Workers workers(options.threads);
  Scene scene{model, options, workers, workers.threads(), {}, {}, {}, {}, {}, {}};
  Layout layout = picture_layout(size, {});
  frame_scene(scene, layout);
  return picture_layout(size, caption_facts(scene));
}

Image render_picture(const Model& model, int size, const RenderOptions& options) {
  Workers workers(options.threads);
  Scene scene{model, options, workers, workers.threads(), {}, {}, {}, {}, {}, {}};
  Layout layout = picture_layout(size, {});
  frame_scene(scene, layout);
  layout = picture_layout(size, caption_facts(scene));
  Image image(size, size, kBackground);
  scene.normals.resize_for_overwrite(model.faces.size());  // written side by side
  std::size_t parts = scene.threads;
  workers.run(parts, [&](std::size_t b) {
    auto [first, end] = share(model.faces.size(), b, parts);
    for (std::size_t f = first; f < end; ++f)
      scene.normals[f] = face_normal(model, model.faces[f]);
  });
  for (std::uint32_t f = 0; f < model.faces.size(); ++f) {
    if (drawable(model.faces[f]) && model.faces[f].translucency != 0)
      scene.translucent.push_back(f);
  }
  // Found before any view's samples exist, so that the memory of the search is back first.
  if (options.edges)
    scene.edges = feature_edges(model, scene.normals, scene.workers);
  auto make_view = [&] {
    return View{scene,
                {},
                std::make_unique_for_overwrite<Projected[]>(model.vertices.size()),
                std::make_unique_for_overwrite<std::uint32_t[]>(model.faces.size()),
                {},
                {},
                {},
                {},
                {}};
  };
  if (scene.threads < 2 * kViewsAtOnce) {
    std::vector<View> views;
    for (std::size_t t = 0; t < std::min(scene.threads, kViewCount); ++t)
      views.push_back(make_view());
    draw_whole_views(views, layout, image);
  } else {
    static_assert(kViewsAtOnce == kTopRowViews, "views are drawn a row of the grid at a time");
    std::array<View, kViewsAtOnce> views{make_view(), make_view()};
    for (std::size_t first = 0; first < kViewCount; first += kViewsAtOnce) {
      draw_views(first, views, layout, image);
      if (first == 0)
        top_rows_done(scene, layout, image);
    }
  }
  draw_bottom_over_views(layout, image);
  draw_caption(image, layout.caption);
  if (options.rows_final)
    options.rows_final(image, size);
  return image;
}

}  // namespace srfview
