// The model transform on the shared corpus of real MQO files (see tests/support/corpus_support.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/warnings.h"
#include "tests/support/corpus_support.h"
#include "tests/transform/support.h"

namespace {

using corpus_support::corpus_file;
using corpus_support::corpus_models;
using transform_support::run_transform;

bool names_a_lack_an_option_mends(const std::vector<transform::Notice>& notices) {
  for (const transform::Notice& n : notices) {
    if (n.kind == transform::NoticeKind::kMirrored || n.kind == transform::NoticeKind::kHidden)
      return true;
  }
  return false;
}

// Every model comes back byte for byte without options; with both options exactly those
// with a mirrored or hidden object change.
TEST(TransformCorpus, OnlyMirroredAndHiddenObjectsChangeAModel) {
  SKIP_WITHOUT_CORPUS();
  std::vector<std::string> models = corpus_models();
  ASSERT_FALSE(models.empty());
  int changed = 0;
  for (const std::string& name : models) {
    std::string document = corpus_file(name);
    auto plain = run_transform(document, transform::Options{});
    ASSERT_TRUE(plain.ok) << name;
    EXPECT_FALSE(plain.changed) << name;
    EXPECT_EQ(plain.bytes, document) << name;
    auto both = run_transform(document, {.freeze_mirror = true, .skip_hidden = true});
    ASSERT_TRUE(both.ok) << name;
    EXPECT_EQ(both.changed, names_a_lack_an_option_mends(plain.notices)) << name;
    if (both.changed)
      ++changed;
    else
      EXPECT_EQ(both.bytes, document) << name;
  }
  EXPECT_EQ(changed, 9);  // 4 mirrored models, 6 with hidden objects, one of them both
}

// The notices of the mirrored models, as the command line's warning lines give them: each
// object's, and each kind's.
TEST(TransformCorpus, WarningsOfTheMirroredModels) {
  SKIP_WITHOUT_CORPUS();
  for (const corpus_support::WarningCase& c : corpus_support::kWarningCases) {
    auto t = run_transform(corpus_file(c.model), transform::Options{});
    cli::Warnings counted(c.model, false, cli::TextEncoding::kShiftJis);
    std::string each;
    for (const transform::Notice& notice : t.notices) {
      counted.notice(notice);
      each += cli::object_warning(c.model, notice, cli::TextEncoding::kShiftJis)
                  .shown(platform::LineCharset::kUtf8) +
              "\n";
    }
    std::string lines;
    for (const cli::Line& line : counted.counted_lines())
      lines += line.shown(platform::LineCharset::kUtf8) + "\n";
    EXPECT_EQ(lines, c.counted);
    EXPECT_EQ(each, c.each);
  }
}

// Frozen, a mirrored object has its stored faces once for each combination of its planes,
// and its vertices reach as far to each side of every mirror plane.
TEST(TransformCorpus, FrozenMirrorsAreWholeAndSymmetric) {
  SKIP_WITHOUT_CORPUS();
  for (const corpus_support::MirroredModel& model : corpus_support::kMirroredModels) {
    SCOPED_TRACE(model.name);
    std::string document = corpus_support::convertible(model);
    auto t = run_transform(document, transform_support::freeze());
    ASSERT_TRUE(t.ok);
    for (const transform::Notice& notice : t.notices)
      EXPECT_NE(notice.kind, transform::NoticeKind::kMirrorKept) << notice.line;
    std::string console;
    auto stored = transform_support::parse_surf(
        transform_support::convert_with_executable(document, &console));
    auto frozen = transform_support::parse_surf(
        transform_support::convert_with_executable(t.bytes, &console));
    ASSERT_TRUE(stored.ends && frozen.ends) << console;
    std::int64_t stored_faces = 0;
    for (const corpus_support::ObjectCounts& o : corpus_support::objects_of(document))
      stored_faces += o.faces;
    EXPECT_EQ(static_cast<std::int64_t>(stored.faces.size()), stored_faces);
    corpus_support::expect_whole_and_symmetric(document, t.bytes, frozen);
  }
}

}  // namespace
