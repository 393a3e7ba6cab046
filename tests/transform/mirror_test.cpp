// Frozen mirrors, end to end: small mirrored models transformed, converted by the real
// executable, and the SURF file compared with what a plain in-memory mirror of the same
// model gives (every vertex copy listed and looked up one by one). A plain object before
// and one after the mirrored one check that the counts the transform writes keep every
// other object's indices right.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/transform/support.h"

namespace {

using transform_support::Point;
using transform_support::SurfFace;

constexpr int kNoMaterial = -1;
constexpr int kSeparate = 1;
constexpr int kConnected = 2;
// The colour codes of the document's materials (pure red, pure green) and of the
// converter's catch-all material (pure blue) for faces that name none.
const char* const kColours[] = {"992", "31744", "31"};

struct CaseFace {
  std::vector<int> indices;
  int material = kNoMaterial;
};

using Coordinates = std::array<const char*, 3>;

struct MirrorCase {
  const char* name;
  int mode;
  unsigned axes;
  std::vector<Coordinates> vertices;
  std::vector<CaseFace> faces;
  const char* distance = nullptr;  // the mirror_dis line's value, when there is one
  const char* attributes = "";     // further attribute lines of the object
  bool binary = false;             // the vertices as a binary vertex chunk
  bool crlf = false;
};

void PrintTo(const MirrorCase& c, std::ostream* os) {
  *os << c.name;
}

// Vertices on each plane, on two, on all three, and off every plane.
const std::vector<Coordinates> kPlaneVertices = {
    {"0.0000", "1.0000", "1.0000"},  // 0: on X
    {"1.0000", "0.0000", "1.0000"},  // 1: on Y
    {"1.0000", "1.0000", "0.0000"},  // 2: on Z
    {"0.0000", "0.0000", "1.0000"},  // 3: on X and Y
    {"0.0000", "0.0000", "0.0000"},  // 4: on all three
    {"2.0000", "2.5000", "1.2500"},  // 5: on none
};
// Tagged and untagged faces; face 3 lies in the plane X = 0.
const std::vector<CaseFace> kPlaneFaces = {
    {{0, 1, 5}, 0}, {{2, 3, 5}, 1}, {{3, 4, 5}, kNoMaterial}, {{0, 3, 4}, 0}, {{0, 1, 2, 5}, 1},
};

// Coordinates at and beyond the largest value a SURF file holds, on every side: each copy
// is the stored vertex's exact image, or, where that cannot be held, saturates alike.
const std::vector<Coordinates> kLargeVertices = {
    {"3000000.0000", "-3000000.0000", "2147483.6474"},
    {"2147483.647", "-2147483.648", "1e10"},
    {"2147483.6476", "-2147483.6486", "-1E+7"},
    {"0.0000", "1.0000", "2.0000"},
};

// An n-gon whose face line is longer than a line the transform holds at once; every third
// vertex lies on the plane X = 0.
constexpr std::size_t kLongFaceVertices = 15000;

const std::vector<std::string>& long_face_texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    for (std::size_t v = 0; v < kLongFaceVertices; ++v) {
      t.push_back(v % 3 == 0 ? "0.0000" : std::to_string(v % 97 + 1) + ".5000");
      t.push_back(std::to_string(v % 89) + ".2500");
      t.push_back(std::to_string(v % 7) + ".0000");
    }
    return t;
  }();
  return texts;
}

std::vector<Coordinates> long_face_vertices() {
  const std::vector<std::string>& texts = long_face_texts();
  std::vector<Coordinates> vertices;
  for (std::size_t v = 0; v < kLongFaceVertices; ++v)
    vertices.push_back({texts[3 * v].c_str(), texts[3 * v + 1].c_str(), texts[3 * v + 2].c_str()});
  return vertices;
}

std::vector<CaseFace> long_face_faces() {
  CaseFace n_gon;
  for (std::size_t v = 0; v < kLongFaceVertices; ++v)
    n_gon.indices.push_back(static_cast<int>(v));
  n_gon.material = 1;
  return {{{0, 1, 2}, 0}, n_gon, {{2, 4, 5}, kNoMaterial}};
}

const MirrorCase kCases[] = {
    {"SeparateX", kSeparate, 1, kPlaneVertices, kPlaneFaces},
    {"SeparateY", kSeparate, 2, kPlaneVertices, kPlaneFaces},
    {"SeparateZ", kSeparate, 4, kPlaneVertices, kPlaneFaces},
    {"SeparateXY", kSeparate, 3, kPlaneVertices, kPlaneFaces},
    {"SeparateXZ", kSeparate, 5, kPlaneVertices, kPlaneFaces},
    {"SeparateYZ", kSeparate, 6, kPlaneVertices, kPlaneFaces},
    {"SeparateXYZ", kSeparate, 7, kPlaneVertices, kPlaneFaces},
    {"ConnectedX", kConnected, 1, kPlaneVertices, kPlaneFaces},
    {"ConnectedY", kConnected, 2, kPlaneVertices, kPlaneFaces},
    {"ConnectedZ", kConnected, 4, kPlaneVertices, kPlaneFaces},
    {"ConnectedXY", kConnected, 3, kPlaneVertices, kPlaneFaces},
    {"ConnectedXZ", kConnected, 5, kPlaneVertices, kPlaneFaces},
    {"ConnectedYZ", kConnected, 6, kPlaneVertices, kPlaneFaces},
    {"ConnectedXYZ", kConnected, 7, kPlaneVertices, kPlaneFaces},
    // Within the distance (both sides, and on its edge) a vertex is shared; beyond it not.
    {"ConnectedWithinDistance",
     kConnected,
     1,
     {{"0.3000", "1.0000", "1.0000"},
      {"-0.5000", "2.0000", "1.0000"},
      {"0.6000", "1.0000", "2.0000"},
      {"1.0000", "1.0000", "1.0000"}},
     {{{0, 1, 2}, 0}, {{1, 2, 3}, 1}},
     "0.5"},
    // A plus sign, a negative zero, exponents and integers, as exporters write them.
    {"SignsAsWritten",
     kConnected,
     3,
     {{"+1.5", "-0.0000", "2"}, {"-2.25", "1.5e+000", "0.000"}, {"0", "0", "3"}},
     {{{0, 1, 2}, 1}, {{2, 1, 0}, kNoMaterial}}},
    // Scale never moves the planes, and rotations and translations of zero change nothing.
    {"IdentityFrame", kSeparate, 1, kPlaneVertices, kPlaneFaces, nullptr,
     "\tscale 2.000 0.500 1.000\n\trotation 0 -0 0\n\ttranslation 0.000 -0 0\n"},
    {"BinarySeparateXZ", kSeparate, 5, kPlaneVertices, kPlaneFaces, nullptr, "", true},
    {"BinaryConnectedXY", kConnected, 3, kPlaneVertices, kPlaneFaces, nullptr, "", true},
    {"CrLfConnectedYZ", kConnected, 6, kPlaneVertices, kPlaneFaces, nullptr, "", false, true},
    {"CrLfBinaryConnectedXYZ", kConnected, 7, kPlaneVertices, kPlaneFaces, nullptr, "", true, true},
    {"LargeCoordinatesSeparateXYZ", kSeparate, 7, kLargeVertices, {{{0, 1, 2}, 0}, {{1, 2, 3}, 1}}},
    {"LongFaceLineConnectedX", kConnected, 1, long_face_vertices(), long_face_faces()},
    {"LongFaceLineSeparateXY", kSeparate, 3, long_face_vertices(), long_face_faces()},
    {"CrLfLongFaceLineConnectedXZ", kConnected, 5, long_face_vertices(), long_face_faces(), nullptr,
     "", false, true},
};

std::string vertex_bytes(const Coordinates& point) {
  std::string bytes;
  for (const char* text : point) {
    auto bits = std::bit_cast<std::uint32_t>(std::stof(text));
    for (int k = 0; k < 4; ++k)
      bytes += static_cast<char>(bits >> (8 * k) & 0xff);
  }
  return bytes;
}

std::string face_line(const CaseFace& face) {
  std::string line = "\t\t" + std::to_string(face.indices.size()) + " V(";
  for (std::size_t k = 0; k < face.indices.size(); ++k)
    line += (k > 0 ? " " : "") + std::to_string(face.indices[k]);
  line += ")";
  if (face.material != kNoMaterial)
    line += " M(" + std::to_string(face.material) + ")";
  return line + "\n";
}

std::string plain_object(const char* name, const char* corner, const char* face) {
  return std::string("Object \"") + name + "\" {\n\tvertex 3 {\n\t\t" + corner +
         " 10.0000 10.0000\n\t\t11.0000 10.0000 10.0000\n\t\t10.0000 11.0000 10.0000\n"
         "\t}\n\tface 1 {\n\t\t" +
         face + "\n\t}\n}\n";
}

std::string document(const MirrorCase& c) {
  std::string text =
      "Metasequoia Document\nFormat Text Ver 1.0\n\nMaterial 2 {\n"
      "\t\"red\" col(1.000 0.000 0.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) "
      "power(5.00)\n"
      "\t\"green\" col(0.000 1.000 0.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) "
      "power(5.00)\n"
      "}\n";
  text += plain_object("before", "10.0000", "3 V(0 1 2) M(1)");
  text += "Object \"mirrored\" {\n\tvisible 15\n";
  text += c.attributes;
  text += "\tmirror " + std::to_string(c.mode) + "\n\tmirror_axis " + std::to_string(c.axes) + "\n";
  if (c.distance != nullptr)
    text += std::string("\tmirror_dis ") + c.distance + "\n";
  std::string count = std::to_string(c.vertices.size());
  if (c.binary) {
    text += "\tBVertex " + count + " {\n\t\tVector " + count + " [" +
            std::to_string(12 * c.vertices.size()) + "]\n";
    for (const Coordinates& point : c.vertices)
      text += vertex_bytes(point);
    text += "\n\t}\n";
  } else {
    text += "\tvertex " + count + " {\n";
    for (const Coordinates& point : c.vertices)
      text += std::string("\t\t") + point[0] + " " + point[1] + " " + point[2] + "\n";
    text += "\t}\n";
  }
  text += "\tface " + std::to_string(c.faces.size()) + " {\n";
  for (const CaseFace& face : c.faces)
    text += face_line(face);
  text += "\t}\n}\n";
  text += plain_object("after", "-10.0000", "3 V(0 1 2)");
  text += "Eof\n";
  return c.crlf ? test_support::crlf(text) : text;
}

// ---- the reference: the mirror computed plainly in memory ----

struct Expected {
  std::vector<Point> vertices;
  std::vector<SurfFace> faces;
};

struct Copy {
  std::size_t vertex;
  unsigned planes;  // negated
};

// A value in thousandths as a SURF file holds it: at the 32-bit limits at most.
std::int64_t to_thousandths(double value) {
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  return std::llround(std::clamp(std::round(value * 1000.0), kMin, kMax));
}

// The three vertices of a plain object, its corner at x.
void add_plain_vertices(Expected& e, const char* corner_x) {
  e.vertices.push_back({to_thousandths(std::stod(corner_x)), 10000, 10000});
  e.vertices.push_back({11000, 10000, 10000});
  e.vertices.push_back({10000, 11000, 10000});
}

Expected reference(const MirrorCase& c) {
  double within = c.distance != nullptr ? std::stod(c.distance) : 0.0;
  std::vector<std::array<double, 3>> points;
  std::vector<unsigned> on_planes;
  for (const Coordinates& text : c.vertices) {
    std::array<double, 3> p = {std::stod(text[0]), std::stod(text[1]), std::stod(text[2])};
    unsigned planes = 0;
    for (unsigned a = 0; a < 3; ++a) {
      if (c.mode == kConnected && (c.axes >> a & 1u) != 0 && std::fabs(p[a]) <= within)
        planes |= 1u << a;
    }
    points.push_back(p);
    on_planes.push_back(planes);
  }
  // Every vertex of the frozen object: the stored ones, then each copy's own.
  std::vector<Copy> copies;
  for (std::size_t v = 0; v < points.size(); ++v)
    copies.push_back({v, 0});
  std::vector<unsigned> combinations;
  for (unsigned planes = 1; planes < 8; ++planes) {
    if ((planes & ~c.axes) != 0)
      continue;
    combinations.push_back(planes);
    for (std::size_t v = 0; v < points.size(); ++v) {
      if ((on_planes[v] & planes) == 0)
        copies.push_back({v, planes});
    }
  }
  std::map<std::pair<std::size_t, unsigned>, std::int64_t> copy_index;
  for (std::size_t k = 0; k < copies.size(); ++k)
    copy_index[{copies[k].vertex, copies[k].planes}] = static_cast<std::int64_t>(k);
  auto index_of = [&](std::size_t v, unsigned planes) {
    auto found = copy_index.find({v, planes & ~on_planes[v]});
    if (found != copy_index.end())
      return found->second;
    ADD_FAILURE() << "no copy of vertex " << v;
    return std::int64_t{-1};
  };

  Expected e;
  add_plain_vertices(e, "10.0000");
  const std::int64_t first = 3;
  for (const Copy& copy : copies) {
    Point p;
    for (unsigned a = 0; a < 3; ++a) {
      std::int64_t stored = to_thousandths(points[copy.vertex][a]);
      // The negation of the stored value, held at the limits like any value.
      p[a] = (copy.planes >> a & 1u) != 0 ? to_thousandths(-static_cast<double>(stored) / 1000.0)
                                          : stored;
    }
    e.vertices.push_back(p);
  }
  const auto after_first = static_cast<std::int64_t>(first + copies.size());
  add_plain_vertices(e, "-10.0000");

  // The faces in the document's order: "before" (material 1), the mirrored object's stored
  // faces and each copy's, "after" (no material).
  std::vector<std::pair<int, std::vector<std::int64_t>>> faces;
  faces.emplace_back(1, std::vector<std::int64_t>{0, 1, 2});
  auto add_faces = [&](unsigned planes) {
    for (const CaseFace& face : c.faces) {
      std::vector<std::int64_t> indices;
      for (int v : face.indices)
        indices.push_back(first + index_of(static_cast<std::size_t>(v), planes));
      if (std::popcount(planes) % 2 == 1)
        std::reverse(indices.begin(), indices.end());
      faces.emplace_back(face.material, indices);
    }
  };
  add_faces(0);
  for (unsigned planes : combinations)
    add_faces(planes);
  faces.emplace_back(kNoMaterial,
                     std::vector<std::int64_t>{after_first, after_first + 1, after_first + 2});
  // The SURF file lists the faces material by material, those without one last.
  for (int material : {0, 1, kNoMaterial}) {
    for (const auto& [m, indices] : faces) {
      if (m == material)
        e.faces.push_back({kColours[material == kNoMaterial ? 2 : material], indices});
    }
  }
  return e;
}

class FrozenMirror : public testing::TestWithParam<MirrorCase> {};

TEST_P(FrozenMirror, ConvertsToTheWholeModel) {
  const MirrorCase& c = GetParam();
  auto t = transform_support::run_transform(document(c), transform_support::freeze());
  ASSERT_TRUE(t.ok);
  EXPECT_TRUE(t.changed);
  EXPECT_TRUE(t.notices.empty()) << t.notices.size() << " notices";
  std::string console;
  std::string surf_bytes = transform_support::convert_with_executable(t.bytes, &console);
  ASSERT_FALSE(surf_bytes.empty()) << console << "\n---\n" << t.bytes;
  transform_support::Surf surf = transform_support::parse_surf(surf_bytes);
  Expected expected = reference(c);
  EXPECT_TRUE(surf.ends);
  EXPECT_EQ(surf.vertices, expected.vertices) << t.bytes;
  EXPECT_EQ(surf.faces, expected.faces) << t.bytes;
}

INSTANTIATE_TEST_SUITE_P(Models, FrozenMirror, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MirrorCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

}  // namespace
