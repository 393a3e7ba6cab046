// srfview: the edges that show a model's form, found once in model space.
//
// Every edge of every drawable face is listed under the lower of its two vertex numbers
// (a counting sort), so that the faces sharing an edge meet in one short list; each edge is
// then judged by how many faces share it and how they meet. The vertices are shared out
// among threads, each listing and judging the edges of its own; each list is sorted before
// it is judged, so the result does not depend on them.
#include "srfview/edges.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

#include "srfview/parallel.h"

namespace srfview {

namespace {

// The cosine of 30 degrees, written out so that no build's own cos can change the picture.
constexpr double kCosFold = 0.8660254037844387;
// An edge's entry keeps, beside the face, whether the face runs along it from the lower
// vertex to the higher one; face numbers stay below this bit.
constexpr std::uint32_t kRisingBit = std::uint32_t{1} << 31;
constexpr std::size_t kMaxFaces = kRisingBit;
constexpr std::size_t kShortList = 16;  // lists up to this long are sorted by insertion

// One side of an edge: the edge's higher vertex and the face with its direction bit.
struct Side {
  std::uint32_t other;
  std::uint32_t face;
  std::uint32_t face_number() const { return face & ~kRisingBit; }
  bool rising() const { return (face & kRisingBit) != 0; }
  // By edge, then by face (the sides of one face along one edge together), then by
  // direction.
  bool operator<(const Side& s) const {
    if (other != s.other)
      return other < s.other;
    return face_number() != s.face_number() ? face_number() < s.face_number() : face < s.face;
  }
};

// Calls visit(a, b, face) for each edge of the drawable faces whose lower vertex lies in
// [first_vertex, end_vertex).
template <typename Visit>
void for_each_edge_from(const Model& model, std::uint32_t first_vertex, std::uint32_t end_vertex,
                        Visit visit) {
  for (std::size_t f = 0; f < model.faces.size(); ++f) {
    const Face& face = model.faces[f];
    if (!drawable(face))
      continue;
    const std::uint32_t* index = &model.indices[face.first];
    std::uint32_t a = index[face.count - 1];
    for (std::uint32_t i = 0; i < face.count; ++i) {
      std::uint32_t b = index[i];
      std::uint32_t lower = std::min(a, b);
      if (a != b && lower >= first_vertex && lower < end_vertex)
        visit(a, b, static_cast<std::uint32_t>(f));
      a = b;
    }
  }
}

// The edge sides whose lower vertex lies in [first, end), grouped by it: the group of vertex
// v is sides[start[v - first] .. start[v - first + 1]), in face order.
struct EdgeLists {
  std::vector<std::uint32_t> start;
  std::unique_ptr<Side[]> sides;
};

EdgeLists list_edges(const Model& model, std::uint32_t first, std::uint32_t end) {
  EdgeLists lists;
  lists.start.assign(end - first + 2, 0);
  for_each_edge_from(model, first, end, [&](std::uint32_t a, std::uint32_t b, std::uint32_t) {
    ++lists.start[std::min(a, b) - first + 2];
  });
  for (std::size_t v = 2; v < lists.start.size(); ++v)
    lists.start[v] += lists.start[v - 1];
  lists.sides = std::make_unique_for_overwrite<Side[]>(lists.start.back());
  // start[v + 1] serves as the fill position of group v; once filled it is the group's end.
  for_each_edge_from(model, first, end, [&](std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    std::uint32_t slot = lists.start[std::min(a, b) - first + 1]++;
    lists.sides[slot] = {std::max(a, b), f | (a < b ? kRisingBit : 0)};
  });
  lists.start.pop_back();
  return lists;
}

void sort_group(Side* first, Side* last) {
  if (static_cast<std::size_t>(last - first) > kShortList) {
    std::sort(first, last);
    return;
  }
  for (Side* i = first + 1; i < last; ++i) {
    Side s = *i;
    Side* j = i;
    for (; j > first && s < *(j - 1); --j)
      *j = *(j - 1);
    *j = s;
  }
}

bool look_alike(const Face& a, const Face& b) {
  return a.colour == b.colour && a.bright == b.bright && a.translucency == b.translucency;
}

// Two faces along one edge fold there when their normals, turned to agree, part by more than
// the fold angle. Faces that run along the edge in one direction are wound against each
// other, so one normal is turned round.
bool folds(const Normals& normals, Side s, Side t) {
  Vec3 n = normals[s.face_number()].vec();
  Vec3 m = normals[t.face_number()].vec();
  if (dot(n, n) == 0 || dot(m, m) == 0)
    return false;
  double agreement = dot(n, m);
  if (s.rising() == t.rising())
    agreement = -agreement;
  return agreement < kCosFold;
}

// Judges the sides [first, last) of one edge (a, b), sorted by face.
void judge_edge(const Model& model, const Normals& normals, std::uint32_t a, const Side* first,
                const Side* last, std::vector<FeatureEdge>& out) {
  FeatureEdge edge{a, first->other, first->face_number(), kNoFace};
  const Side* second = first + 1;
  while (second < last && second->face_number() == edge.face)
    ++second;  // the same face along the edge twice is still one face
  if (second == last) {
    out.push_back(edge);
    return;
  }
  edge.other_face = second->face_number();
  bool shared_by_more = false;
  for (const Side* s = second + 1; s < last && !shared_by_more; ++s)
    shared_by_more = s->face_number() != edge.other_face;
  if (shared_by_more || !look_alike(model.faces[edge.face], model.faces[edge.other_face]) ||
      folds(normals, *first, *second))
    out.push_back(edge);
}

}  // namespace

std::vector<FeatureEdge> feature_edges(const Model& model, const Normals& normals,
                                       std::size_t threads) {
  Workers workers(threads);
  return feature_edges(model, normals, workers);
}

std::vector<FeatureEdge> feature_edges(const Model& model, const Normals& normals,
                                       Workers& workers) {
  if (model.faces.size() >= kMaxFaces)
    return {};
  std::size_t parts = workers.threads();
  std::vector<std::vector<FeatureEdge>> found(parts);
  // Each part lists and judges the edges of its own lower vertices, over the whole face list.
  workers.run(parts, [&](std::size_t part) {
    auto [first, end] = share(model.vertices.size(), part, parts);
    EdgeLists lists =
        list_edges(model, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end));
    for (std::size_t v = first; v < end; ++v) {
      Side* group = lists.sides.get() + lists.start[v - first];
      Side* group_end = lists.sides.get() + lists.start[v - first + 1];
      sort_group(group, group_end);
      for (Side* side = group; side < group_end;) {
        Side* last = side + 1;
        while (last < group_end && last->other == side->other)
          ++last;
        judge_edge(model, normals, static_cast<std::uint32_t>(v), side, last, found[part]);
        side = last;
      }
    }
  });
  std::vector<FeatureEdge> edges;
  std::size_t total = 0;
  for (const std::vector<FeatureEdge>& part : found)
    total += part.size();
  edges.reserve(total);
  for (const std::vector<FeatureEdge>& part : found)
    edges.insert(edges.end(), part.begin(), part.end());
  return edges;
}

}  // namespace srfview
