// The transformed document as a byte source: made ahead on a worker thread or as it is read,
// the same bytes and notices either way and whatever the sizes of the reads; read again from
// its start with no notice given twice; the model's failures; the line lookup that reads the
// model again.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/transform_runs.h"
#include "tests/transform/support.h"
#include "transform/output.h"
#include "transform/transform.h"

namespace {

using transform::Options;
using transform_runs::MemoryModel;
using transform_runs::NoticeList;

constexpr const char* kHeader = "Metasequoia Document\nFormat Text Ver 1.0\n\n";

std::string object(const std::string& name, const std::string& attributes, int vertices) {
  std::string text =
      "Object \"" + name + "\" {\n" + attributes + "\tvertex " + std::to_string(vertices) + " {\n";
  for (int v = 0; v < vertices; ++v)
    text += "\t\t" + std::to_string(v % 7) + ".5 " + std::to_string(v) + ".25 0.0\n";
  text += "\tface " + std::to_string(vertices - 2) + " {\n";
  for (int v = 2; v < vertices; ++v)
    text += "\t\t3 V(0 " + std::to_string(v - 1) + " " + std::to_string(v) + ") M(0)\n";
  return text + "\t}\n}\n";
}

// Many objects of every kind of notice, large enough for many blocks of the transform.
const std::string kDocument = [] {
  std::string text = kHeader;
  for (int k = 0; k < 40; ++k) {
    text += object("m" + std::to_string(k), "\tmirror 2\n\tmirror_axis 3\n", 400);
    text += object("h" + std::to_string(k), "\tvisible 0\n\tpatch 2\n", 300);
    text += object("t" + std::to_string(k), "\tmirror 1\n\trotation 0 0 5\n", 20);
  }
  return text + "Eof\n";
}();

const Options kOptionSets[] = {{},
                               {.freeze_mirror = true},
                               {.skip_hidden = true},
                               {.freeze_mirror = true, .skip_hidden = true}};

struct Read {
  std::string bytes;
  std::vector<transform::Notice> notices;
  int error = platform::kNoFileError;
};

// The ways a source without line origins makes the document.
const transform::Making kMakings[] = {transform::Making::kAhead, transform::Making::kAsRead};

const char* name_of(transform::Making making) {
  return making == transform::Making::kAhead ? "ahead" : "as read";
}

// The document read through a source without line origins, made as `making` says, `size`
// bytes at a time.
Read read_without_origins(platform::ByteSource& model, const Options& options, std::size_t size,
                          transform::Making making) {
  Read read;
  NoticeList notices;
  transform::TransformedSource source(model, options, &notices, nullptr, making);
  std::vector<char> block(size);
  for (std::size_t n = source.read(block.data(), size); n > 0; n = source.read(block.data(), size))
    read.bytes.append(block.data(), n);
  read.error = source.error();
  read.notices = notices.notices;
  return read;
}

bool same(const transform::Notice& a, const transform::Notice& b) {
  return a.kind == b.kind && a.line == b.line && a.object == b.object && a.because == b.because;
}

void expect_same_notices(const std::vector<transform::Notice>& got,
                         const std::vector<transform::Notice>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_TRUE(same(got[k], expected[k])) << "notice " << k;
}

// Made ahead or as read, in reads of any size: the same bytes and the same notices.
TEST(TransformedSource, AheadAndAsReadGiveTheSameDocument) {
  for (const Options& options : kOptionSets) {
    SCOPED_TRACE(testing::Message() << options.freeze_mirror << options.skip_hidden);
    auto as_read = transform_support::run_transform(kDocument, options);
    ASSERT_TRUE(as_read.ok);
    EXPECT_GT(as_read.bytes.size(), 4 * transform::kOutputBlock);
    for (transform::Making making : kMakings) {
      for (std::size_t size : {std::size_t{1} << 20, std::size_t{4093}}) {
        MemoryModel model(kDocument, size / 3 + 1);
        Read read = read_without_origins(model, options, size, making);
        EXPECT_EQ(read.error, platform::kNoFileError);
        EXPECT_TRUE(read.bytes == as_read.bytes)
            << name_of(making) << ", read " << size << " at a time";
        expect_same_notices(read.notices, as_read.notices);
      }
    }
  }
}

// Read in part, started again and read to the end: the whole document, and each notice once.
TEST(TransformedSource, ReadAgainFromItsStartGivesNoNoticeTwice) {
  for (const Options& options : kOptionSets) {
    SCOPED_TRACE(testing::Message() << options.freeze_mirror << options.skip_hidden);
    auto whole = transform_support::run_transform(kDocument, options);
    for (std::size_t first_part : {std::size_t{10}, whole.bytes.size() / 2, whole.bytes.size()}) {
      // Made ahead, as read, and as read with line origins.
      for (int way = 0; way < 3; ++way) {
        MemoryModel model(kDocument);
        NoticeList notices;
        transform_runs::LineRecorder origins;
        transform::TransformedSource source(
            model, options, &notices, way == 2 ? &origins : nullptr,
            way == 0 ? transform::Making::kAhead : transform::Making::kAsRead);
        std::string part(first_part, '\0');
        std::size_t got = 0;
        while (got < first_part) {
          std::size_t n = source.read(part.data() + got, first_part - got);
          if (n == 0)
            break;
          got += n;
        }
        EXPECT_TRUE(part.substr(0, got) == whole.bytes.substr(0, got));
        ASSERT_TRUE(source.restart());
        EXPECT_EQ(model.restarts(), 1);
        std::string again;
        std::vector<char> block(65536);
        for (std::size_t n = source.read(block.data(), block.size()); n > 0;
             n = source.read(block.data(), block.size()))
          again.append(block.data(), n);
        EXPECT_TRUE(again == whole.bytes) << "way " << way;
        expect_same_notices(notices.notices, whole.notices);
      }
    }
  }
}

// A model that cannot be read on ends the document with the model's reason.
class FailingModel final : public platform::ByteSource {
 public:
  FailingModel(std::string_view bytes, std::size_t fails_at) : bytes_(bytes), fails_at_(fails_at) {}
  std::size_t read(char* out, std::size_t capacity) override {
    std::size_t n = std::min(capacity, fails_at_ - pos_);
    if (n == 0) {
      error_ = kReason;
      return 0;
    }
    std::copy_n(bytes_.data() + pos_, n, out);
    pos_ += n;
    return n;
  }
  bool restart() override { return false; }
  int error() const override { return error_; }
  static constexpr int kReason = 5;

 private:
  std::string_view bytes_;
  std::size_t fails_at_;
  std::size_t pos_ = 0;
  int error_ = platform::kNoFileError;
};

TEST(TransformedSource, ModelThatCannotBeReadEndsItWithTheModelsReason) {
  for (const Options& options : kOptionSets) {
    for (transform::Making making : kMakings) {
      FailingModel model(kDocument, kDocument.size() / 2);
      Read read = read_without_origins(model, options, 65536, making);
      EXPECT_EQ(read.error, FailingModel::kReason) << name_of(making);
      EXPECT_LT(read.bytes.size(), kDocument.size());
      transform::TransformedSource again(model, options, nullptr, nullptr, making);
      EXPECT_FALSE(again.restart());
    }
  }
}

// The lookup that reads the model again names the line the origins name, also past the end.
TEST(UserLineOf, NamesTheLineTheOriginsName) {
  for (const Options& options : kOptionSets) {
    SCOPED_TRACE(testing::Message() << options.freeze_mirror << options.skip_hidden);
    auto whole = transform_support::run_transform(kDocument, options);
    std::int64_t lines = whole.lines.lines();
    for (std::int64_t line : {std::int64_t{1}, lines / 3, lines / 2 + 7, lines - 1, lines}) {
      MemoryModel model(kDocument);
      EXPECT_EQ(transform::user_line_of(model, options, line), whole.lines.user_line(line))
          << "line " << line;
    }
    MemoryModel model(kDocument);
    EXPECT_EQ(transform::user_line_of(model, options, lines + 5), whole.lines.user_line(lines) + 5);
    EXPECT_EQ(transform::user_line_of(model, options, 0), 0);
  }
}

}  // namespace
