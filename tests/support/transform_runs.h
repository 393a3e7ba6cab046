// Test support for the model transform, shared by the tests and the fuzz target: a model in
// memory, the notices and line origins gathered, and a whole document transformed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_source.h"
#include "transform/transform.h"

namespace transform_runs {

// Bytes in memory as a model, given at most `most` at a time.
class MemoryModel final : public platform::ByteSource {
 public:
  explicit MemoryModel(std::string_view bytes, std::size_t most = SIZE_MAX)
      : bytes_(bytes), most_(std::max<std::size_t>(most, 1)) {}
  std::size_t read(char* out, std::size_t capacity) override {
    std::size_t n = std::min({capacity, most_, bytes_.size() - pos_});
    std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  bool restart() override {
    pos_ = 0;
    ++restarts_;
    return true;
  }
  int error() const override { return platform::kNoFileError; }
  int restarts() const { return restarts_; }

 private:
  std::string_view bytes_;
  std::size_t most_;
  std::size_t pos_ = 0;
  int restarts_ = 0;
};

class NoticeList final : public transform::NoticeSink {
 public:
  void notice(const transform::Notice& notice) override { notices.push_back(notice); }
  std::vector<transform::Notice> notices;
};

// The user's line of every line of the transformed document.
class LineRecorder final : public transform::LineOrigins {
 public:
  void line_from(std::int64_t line, std::int64_t user_line) override {
    if (line > lines())
      origins_.resize(static_cast<std::size_t>(line), 0);
    origins_[static_cast<std::size_t>(line - 1)] = user_line;
  }
  std::int64_t lines() const { return static_cast<std::int64_t>(origins_.size()); }
  // 0 for a line the transformed document does not have.
  std::int64_t user_line(std::int64_t line) const {
    return line >= 1 && line <= lines() ? origins_[static_cast<std::size_t>(line - 1)] : 0;
  }

 private:
  std::vector<std::int64_t> origins_;
};

struct Transformed {
  std::string bytes;
  std::vector<transform::Notice> notices;
  LineRecorder lines;
  bool ok = false;  // no scratch file failed
  bool changed = false;
};

// The whole transformed document of `document`, read `read_size` bytes at a time, the model
// given `model_read_size` at a time.
inline Transformed run_transform(std::string_view document, const transform::Options& options,
                                 std::size_t read_size = 1 << 16,
                                 std::size_t model_read_size = SIZE_MAX) {
  Transformed t;
  MemoryModel model(document, model_read_size);
  NoticeList notices;
  transform::TransformedSource source(model, options, &notices, &t.lines);
  std::size_t size = std::max<std::size_t>(read_size, 1);
  std::unique_ptr<char[]> block(new char[size]);
  for (std::size_t n = source.read(block.get(), size); n > 0; n = source.read(block.get(), size))
    t.bytes.append(block.get(), n);
  t.ok = source.error() == platform::kNoFileError;
  t.changed = source.changed();
  t.notices = std::move(notices.notices);
  return t;
}

}  // namespace transform_runs
