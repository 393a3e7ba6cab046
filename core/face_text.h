// core: the face text ("face.$$$" as stage 1 writes it: group header lines, face lines,
// closers) read once, with the rules of a face pass, in pieces of any size.
//
// A face pass reads the lines it is given one after another, and what a line does depends
// only on itself, with two exceptions: a "}" read before a line's index list closes is an
// object boundary, which moves the vertex index offset of every line after it; and a line
// that holds such a "}" without being a face (a closer) makes the next line go with it
// unread, and hands the lines after that its field count. A closer stays in every pass, so
// what it does is the same in every pass.
//
// Two readers build on this one: the router, which gives each face to the list of the pass
// that takes it (core/face_router.h), and the filter, which writes the face text as the
// passes before a given one leave it (core/face_filter.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/face_line.h"

namespace core {

class FaceTextReader {
 public:
  virtual ~FaceTextReader() = default;
  FaceTextReader(const FaceTextReader&) = delete;
  FaceTextReader& operator=(const FaceTextReader&) = delete;

  // The face text, in pieces of any size.
  void write(std::string_view text);
  // The end of the face text.
  void end();

  // What the face-line reader tells of a line.
  void index(std::int32_t value) { index_read(value); }
  void boundary();
  void list_closed();

 protected:
  explicit FaceTextReader(std::int32_t material_count) : material_count_(material_count) {}

  std::int32_t material_count() const { return material_count_; }
  // Closers and the "}" of closers' lines read before the current line.
  std::int64_t boundaries() const { return boundaries_; }
  // The "}" read on the current line before its list closed.
  std::int32_t line_boundaries() const { return line_boundaries_; }
  // The next line begins afresh: no line is begun, none goes with a closer's line, and no
  // field count is handed on to it.
  bool at_fresh_line() const {
    return mode_ == Mode::kCharacters && !line_begun_ && next_field_ == kFieldRecordBegun &&
           !field_handed_on_;
  }

  // False: the rest of the text is passed over.
  virtual bool reading() const = 0;
  // A line read character by character begins.
  virtual void line_begun() = 0;
  // A line read whole begins; `after_closer`: it goes with the closer's line before it.
  virtual void whole_line_begun(bool after_closer) = 0;
  // Characters of the current line, as they are read.
  virtual void kept(std::string_view text) = 0;
  // An index of the current face, without its offset.
  virtual void index_read(std::int32_t value) = 0;
  // The first character that is no blank or "}" of a line read with a field count of 2
  // handed on is "(": the line is read otherwise than on its own.
  virtual void opened_with_count_handed_on() = 0;
  // A face ends: `pass` takes it (kNoTag: none does).
  virtual void face_ended(std::int64_t pass) = 0;
  // A closer's line ends, handing the line after the next one the field count `field`.
  virtual void closer_ended(std::int32_t field) = 0;
  // A line without an index list ends: it goes on unchanged.
  virtual void line_without_list_ended() = 0;
  // A line read whole ends.
  virtual void whole_line_ended() = 0;
  // The text ends inside a line read character by character, which is dropped.
  virtual void line_dropped() = 0;

 private:
  enum class Mode { kWholeLine, kCharacters, kRest };

  void begin_line();
  void take_characters(std::string_view& text);
  void take_rest(std::string_view& text);
  void take_whole_line(std::string_view& text);
  void end_character_line();
  void end_face();
  void end_whole_line();

  std::int32_t material_count_;
  Mode mode_ = Mode::kWholeLine;  // the first line is a group header, read whole
  bool line_begun_ = false;
  bool rest_begun_ = false;    // a character after the closed index list was read
  bool after_closer_ = false;  // the line read whole goes with the closer's line before it
  FaceLineReader reader_;
  std::int32_t next_field_ = kFieldRecordBegun;  // what the next line begins with
  bool field_handed_on_ = false;                 // a closer handed on a field count of 2
  bool check_first_character_ = false;
  std::int32_t line_boundaries_ = 0;  // on this line before the list closed
  TagScan tag_;
  std::int64_t boundaries_ = 0;  // closers and the "}" of closers' lines so far
};

}  // namespace core
