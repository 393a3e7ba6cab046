// Test support for the shared corpus of real MQO files (not part of the project; read where
// it lies, converted in private directories). MQO2SRF_CORPUS_DIR names the corpus; by default
// it lies beside the repository in shared/mqo-corpus. Without it the tests that read it are
// skipped.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/transform/support.h"

namespace corpus_support {

inline std::string corpus_dir() {
  const char* chosen = std::getenv("MQO2SRF_CORPUS_DIR");
  if (chosen != nullptr && *chosen != '\0')
    return chosen;
  return std::string(MQO2SRF_SOURCE_DIR) + "/../shared/mqo-corpus";
}

#define SKIP_WITHOUT_CORPUS()                                                    \
  if (!test_support::file_exists(corpus_support::corpus_dir() + "/SOURCES.tsv")) \
  GTEST_SKIP() << "no corpus at " << corpus_support::corpus_dir() << " (set MQO2SRF_CORPUS_DIR)"

inline std::vector<std::string> corpus_models() {
  std::vector<std::string> models;
  for (const std::string& name : test_support::list_dir(corpus_dir())) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".mqo")
      models.push_back(name);
  }
  return models;
}

inline std::string corpus_file(const std::string& name) {
  return test_support::read_file(corpus_dir() + "/" + name);
}

struct WarningCase {
  const char* model;
  const char* counted;  // UTF-8: as the command line prints them, one line for each kind
  const char* each;     // UTF-8: with -v, one line for each object
};

// The warnings of the mirrored models, each line as the command line prints it.
inline const WarningCase kWarningCases[] = {
    {"dsan-dchan2.mqo",
     "mqo2srf: dsan-dchan2.mqo:25: warning: object \"sdef:body\" is mirrored (Y, Z); only its "
     "stored half is converted; --freeze-mirror converts the whole\n"
     "mqo2srf: dsan-dchan2.mqo: warning: 2 objects are subdivided (patch); only their control "
     "cages are converted\n"
     "mqo2srf: dsan-dchan2.mqo: warning: 6 objects are hidden; they are converted like visible "
     "ones; --skip-hidden leaves them out\n",
     "mqo2srf: dsan-dchan2.mqo:25: warning: object \"sdef:body\" is mirrored (Y, Z); only its "
     "stored half is converted; --freeze-mirror converts the whole\n"
     "mqo2srf: dsan-dchan2.mqo:72: warning: object \"sdef:右目\" is subdivided (patch 3); only "
     "its control cage is converted, not the smooth surface\n"
     "mqo2srf: dsan-dchan2.mqo:208: warning: object \"sdef:左目\" is subdivided (patch 3); only "
     "its control cage is converted, not the smooth surface\n"
     "mqo2srf: dsan-dchan2.mqo:888: warning: object \"anchor腕|左手\" is hidden; it is "
     "converted like a visible one; --skip-hidden leaves it out\n"
     "mqo2srf: dsan-dchan2.mqo:914: warning: object \"anchor腕|右手\" is hidden; it is "
     "converted like a visible one; --skip-hidden leaves it out\n"
     "mqo2srf: dsan-dchan2.mqo:940: warning: object \"bone:body\" is hidden; it is converted "
     "like a visible one; --skip-hidden leaves it out\n"
     "mqo2srf: dsan-dchan2.mqo:971: warning: object \"anchor体|body\" is hidden; it is "
     "converted like a visible one; --skip-hidden leaves it out\n"
     "mqo2srf: dsan-dchan2.mqo:997: warning: object \"anchor足|左足\" is hidden; it is "
     "converted like a visible one; --skip-hidden leaves it out\n"
     "mqo2srf: dsan-dchan2.mqo:1023: warning: object \"anchor足|右足\" is hidden; it is "
     "converted like a visible one; --skip-hidden leaves it out\n"},
    {"dsan-shodai.mqo",
     "mqo2srf: dsan-shodai.mqo:25: warning: object \"obj1\" is mirrored (Y, Z); only its "
     "stored half is converted; --freeze-mirror converts the whole\n"
     "mqo2srf: dsan-shodai.mqo: warning: 2 objects are subdivided (patch); only their control "
     "cages are converted\n",
     "mqo2srf: dsan-shodai.mqo:25: warning: object \"obj1\" is mirrored (Y, Z); only its "
     "stored half is converted; --freeze-mirror converts the whole\n"
     "mqo2srf: dsan-shodai.mqo:72: warning: object \"obj2\" is subdivided (patch 3); only its "
     "control cage is converted, not the smooth surface\n"
     "mqo2srf: dsan-shodai.mqo:208: warning: object \"obj3\" is subdivided (patch 3); only its "
     "control cage is converted, not the smooth surface\n"},
    {"lsb-medaka.mqo",
     "mqo2srf: lsb-medaka.mqo:26: warning: object \"obj1\" is mirrored (X); only its stored "
     "half is converted; --freeze-mirror converts the whole\n",
     "mqo2srf: lsb-medaka.mqo:26: warning: object \"obj1\" is mirrored (X); only its stored "
     "half is converted; --freeze-mirror converts the whole\n"},
    {"nutti-mirror-axes.mqo",
     "mqo2srf: nutti-mirror-axes.mqo:35: warning: object \"obj1\" is mirrored (X, Y); only its "
     "stored half is converted; --freeze-mirror converts the whole\n",
     "mqo2srf: nutti-mirror-axes.mqo:35: warning: object \"obj1\" is mirrored (X, Y); only its "
     "stored half is converted; --freeze-mirror converts the whole\n"},
};

struct MirroredModel {
  const char* name;
  bool add_end_line;  // the model ends without the "Eof" line the converter needs
};

inline const MirroredModel kMirroredModels[] = {{"dsan-dchan2.mqo", false},
                                                {"dsan-shodai.mqo", true},
                                                {"lsb-medaka.mqo", false},
                                                {"nutti-mirror-axes.mqo", false}};

// The model as the converter can take it.
inline std::string convertible(const MirroredModel& model) {
  std::string document = corpus_file(model.name);
  if (model.add_end_line)
    document += "Eof\n";
  return document;
}

// What a plain reading of a document's lines says about its objects.
struct ObjectCounts {
  unsigned mirror_axes = 0;  // 0 when not mirrored
  std::int64_t vertices = 0;
  std::int64_t faces = 0;
};

inline std::vector<ObjectCounts> objects_of(const std::string& document) {
  std::vector<ObjectCounts> objects;
  bool mirrored = false;
  std::size_t pos = 0;
  while (pos < document.size()) {
    std::size_t end = std::min(document.find('\n', pos), document.size());
    std::string line;
    for (char c : document.substr(pos, end - pos)) {
      if (c != '\t' && c != '\r')
        line += c;
    }
    pos = end + 1;
    line.erase(0, line.find_first_not_of(' '));
    auto number_after = [&](std::size_t length) { return std::stoll(line.substr(length)); };
    if (line.rfind("Object ", 0) == 0) {
      objects.emplace_back();
      mirrored = false;
    } else if (objects.empty()) {
      continue;
    } else if (line.rfind("mirror ", 0) == 0) {
      mirrored = number_after(7) != 0;
      if (mirrored && objects.back().mirror_axes == 0)
        objects.back().mirror_axes = 1;
    } else if (line.rfind("mirror_axis ", 0) == 0) {
      objects.back().mirror_axes = static_cast<unsigned>(number_after(12));
    } else if (line.rfind("vertex ", 0) == 0) {
      objects.back().vertices = number_after(7);
    } else if (line.rfind("face ", 0) == 0) {
      objects.back().faces = number_after(5);
    }
  }
  return objects;
}

// The SURF file of `document` with its mirrors frozen: every mirrored object has its stored
// faces once for each combination of its planes, and its vertices reach as far to each side
// of every mirror plane. `frozen_document` is the transform's copy, which tells where each
// object's vertices begin. Returns the face count the whole model has.
inline std::int64_t expect_whole_and_symmetric(const std::string& document,
                                               const std::string& frozen_document,
                                               const transform_support::Surf& frozen) {
  std::vector<ObjectCounts> before = objects_of(document);
  std::vector<ObjectCounts> after = objects_of(frozen_document);
  EXPECT_EQ(before.size(), after.size());
  if (before.size() != after.size())
    return -1;
  std::int64_t stored_faces = 0, whole_faces = 0, first_vertex = 0;
  for (std::size_t k = 0; k < before.size(); ++k) {
    const ObjectCounts& o = before[k];
    stored_faces += o.faces;
    whole_faces += o.faces << std::popcount(o.mirror_axes);
    if (o.mirror_axes != 0) {
      EXPECT_LE(first_vertex + after[k].vertices,
                static_cast<std::int64_t>(frozen.vertices.size()));
      if (first_vertex + after[k].vertices > static_cast<std::int64_t>(frozen.vertices.size()))
        return -1;
      for (unsigned a = 0; a < 3; ++a) {
        if ((o.mirror_axes >> a & 1u) == 0)
          continue;
        std::int64_t low = INT64_MAX, high = INT64_MIN;
        for (std::int64_t v = first_vertex; v < first_vertex + after[k].vertices; ++v) {
          low = std::min(low, frozen.vertices[static_cast<std::size_t>(v)][a]);
          high = std::max(high, frozen.vertices[static_cast<std::size_t>(v)][a]);
        }
        EXPECT_EQ(low, -high) << "object " << k << ", axis " << a;
      }
    }
    first_vertex += after[k].vertices;
  }
  EXPECT_EQ(static_cast<std::int64_t>(frozen.faces.size()), whole_faces);
  EXPECT_GT(whole_faces, stored_faces);
  EXPECT_EQ(static_cast<std::int64_t>(frozen.vertices.size()), first_vertex);
  return whole_faces;
}

}  // namespace corpus_support
