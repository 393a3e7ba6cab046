// core: the face text as the face passes before a given one leave it: the faces those passes
// took are left out, and so is what the first pass drops at the end of the text (a line read
// character by character that never ended, a closer's line that nothing followed). Read with
// the rules of a face pass (core/face_text.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/face_text.h"
#include "core/long_text.h"
#include "platform/text_file.h"

namespace core {

class FaceTextFilter final : public FaceTextReader {
 public:
  // Into `out`: the faces of passes below `keep_from` are left out.
  FaceTextFilter(platform::TextFile* out, std::int32_t material_count, std::int32_t keep_from)
      : FaceTextReader(material_count), out_(out), keep_from_(keep_from) {}

  // False when the kept text could not be written whole.
  bool written() const { return written_; }

 private:
  bool reading() const override { return true; }
  void line_begun() override { line_.clear(); }
  void whole_line_begun(bool after_closer) override;
  void kept(std::string_view text) override { line_.append(text); }
  void index_read(std::int32_t) override {}
  void opened_with_count_handed_on() override {}
  void face_ended(std::int64_t pass) override { decide_line(pass == kNoTag || pass >= keep_from_); }
  void closer_ended(std::int32_t) override {}
  void line_without_list_ended() override { decide_line(true); }
  void whole_line_ended() override { decide_line(true); }
  void line_dropped() override { line_.clear(); }

  void decide_line(bool kept);

  platform::TextFile* out_;
  std::int32_t keep_from_;
  bool written_ = true;
  // The line read so far (after a closer's line, that line too).
  LongText line_;
};

}  // namespace core
