// srfview: the edges that show a model's form, found once in model space.
//
// Every edge of every drawable face is listed under the lower of its two vertex numbers
// (a counting sort, the faces shared out among threads), so that the faces sharing an edge
// meet in one short list; each edge is then judged by how many faces share it and how they
// meet, the vertices shared out among threads. Each list is sorted before it is judged, so
// the result does not depend on them.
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
constexpr std::size_t kShortList = 16;   // lists up to this long are sorted by insertion
constexpr std::size_t kMostListers = 4;  // threads that list edges, each counting every vertex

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

// Calls visit(a, b, face) for each edge of the drawable faces of [first_face, end_face).
template <typename Visit>
void for_each_edge_of(const Model& model, std::size_t first_face, std::size_t end_face,
                      Visit visit) {
  for (std::size_t f = first_face; f < end_face; ++f) {
    const Face& face = model.faces[f];
    if (!drawable(face))
      continue;
    const std::uint32_t* index = &model.indices[face.first];
    std::uint32_t a = index[face.count - 1];
    for (std::uint32_t i = 0; i < face.count; ++i) {
      std::uint32_t b = index[i];
      if (a != b)
        visit(a, b, static_cast<std::uint32_t>(f));
      a = b;
    }
  }
}

// The edge sides of the drawable faces, grouped by their lower vertex: the group of vertex v
// is sides[start[v] .. start[v + 1]).
struct EdgeLists {
  std::vector<std::uint32_t> start;
  std::unique_ptr<Side[]> sides;
};

// A counting sort: each lister counts the sides of its share of the faces under their lower
// vertices, then puts them in place. Each keeps a count for every vertex, so that no count
// is shared; with many threads only some list.
EdgeLists list_edges(const Model& model, Workers& workers) {
  std::size_t vertices = model.vertices.size();
  std::size_t listers = std::min(workers.threads(), kMostListers);
  // at[p][v]: first the count of lister p's sides of vertex v, then where the next goes.
  std::vector<std::vector<std::uint32_t>> at(listers);
  workers.run(listers, [&](std::size_t p) {
    at[p].assign(vertices, 0);
    auto [first, end] = share(model.faces.size(), p, listers);
    for_each_edge_of(model, first, end, [&](std::uint32_t a, std::uint32_t b, std::uint32_t) {
      ++at[p][std::min(a, b)];
    });
  });
  // The vertices shared out: the sides of each share, then where each group begins.
  EdgeLists lists;
  lists.start.resize(vertices + 1);
  std::size_t shares = workers.threads();
  std::vector<std::uint32_t> share_start(shares + 1, 0);
  workers.run(shares, [&](std::size_t k) {
    auto [first, end] = share(vertices, k, shares);
    std::uint32_t total = 0;
    for (std::size_t v = first; v < end; ++v) {
      for (std::size_t p = 0; p < listers; ++p)
        total += at[p][v];
    }
    share_start[k + 1] = total;
  });
  for (std::size_t k = 0; k < shares; ++k)
    share_start[k + 1] += share_start[k];
  workers.run(shares, [&](std::size_t k) {
    auto [first, end] = share(vertices, k, shares);
    std::uint32_t next = share_start[k];
    for (std::size_t v = first; v < end; ++v) {
      lists.start[v] = next;
      for (std::size_t p = 0; p < listers; ++p)
        next += std::exchange(at[p][v], next);
    }
  });
  lists.start[vertices] = share_start[shares];
  lists.sides = std::make_unique_for_overwrite<Side[]>(share_start[shares]);
  workers.run(listers, [&](std::size_t p) {
    auto [first, end] = share(model.faces.size(), p, listers);
    for_each_edge_of(model, first, end, [&](std::uint32_t a, std::uint32_t b, std::uint32_t f) {
      lists.sides[at[p][std::min(a, b)]++] = {std::max(a, b), f | (a < b ? kRisingBit : 0)};
    });
  });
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
  EdgeLists lists = list_edges(model, workers);
  // The vertices shared out for judging so that each part holds about as many sides.
  std::size_t parts = workers.threads();
  std::vector<std::size_t> cut(parts + 1, model.vertices.size());
  cut[0] = 0;
  std::uint64_t total = lists.start.back();
  for (std::size_t k = 1; k < parts; ++k) {
    auto wanted = static_cast<std::uint32_t>(total * k / parts);
    cut[k] = static_cast<std::size_t>(
        std::lower_bound(lists.start.begin(), lists.start.end() - 1, wanted) - lists.start.begin());
  }
  std::vector<std::vector<FeatureEdge>> found(parts);
  workers.run(parts, [&](std::size_t part) {
    std::vector<FeatureEdge> own;  // kept apart until the end: the parts' lists share memory
    for (std::size_t v = cut[part]; v < cut[part + 1]; ++v) {
      Side* group = lists.sides.get() + lists.start[v];
      Side* group_end = lists.sides.get() + lists.start[v + 1];
      sort_group(group, group_end);
      for (Side* side = group; side < group_end;) {
        Side* last = side + 1;
        while (last < group_end && last->other == side->other)
          ++last;
        judge_edge(model, normals, static_cast<std::uint32_t>(v), side, last, own);
        side = last;
      }
    }
    found[part] = std::move(own);
  });
  std::vector<FeatureEdge> edges;
  std::size_t count = 0;
  for (const std::vector<FeatureEdge>& part : found)
    count += part.size();
  edges.reserve(count);
  for (const std::vector<FeatureEdge>& part : found)
    edges.insert(edges.end(), part.begin(), part.end());
  return edges;
}

}  // namespace srfview
