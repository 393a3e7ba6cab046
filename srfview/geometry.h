// srfview: vectors of model space, and the normals of faces.
#pragma once

#include <cmath>

#include "srfview/model.h"

namespace srfview {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

inline Vec3 operator-(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator+(Vec3 a, Vec3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator*(Vec3 a, double s) {
  return {a.x * s, a.y * s, a.z * s};
}
inline double dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The unit vector along `a`; zero stays zero. (sqrt is exact on every system, so that
// every build draws the same picture.)
inline Vec3 normalized(Vec3 a) {
  double length = std::sqrt(dot(a, a));
  return length > 0 ? a * (1 / length) : a;
}
inline Vec3 position(const Vertex& v) {
  return {v.x, v.y, v.z};
}

// A unit normal of a face in single precision, zero for a face with no area.
struct Normal {
  float x = 0, y = 0, z = 0;
  Vec3 vec() const { return {x, y, z}; }
};

// The normals of a model's faces, in the order of its faces.
using Normals = Array<Normal>;

// The faces that are drawn: their indices all name a vertex, and they have three or more.
inline bool drawable(const Face& face) {
  return face.drawn && face.count >= 3;
}

// The unit normal on the front of a drawable face: the side from which its corners, in the
// order of its vertex index line, run clockwise (the order of the closed models of real
// files, whose volume comes out positive that way). Found as Newell's normal, robust for
// n-gons that are not quite flat; zero for the other faces.
Normal face_normal(const Model& model, const Face& face);

}  // namespace srfview
