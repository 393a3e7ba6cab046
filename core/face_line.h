// core: the character rules of a face line, as every face pass reads it. The face-file passes
// (surf/faces.cpp) and the reader of the face text that the router and the filter build on
// (core/face_text.h) use this one reader.
//
// A face line is read character by character up to the ")" that closes its index list; what
// follows is the rest of the line, in which only the material tag "M(n)" is looked for.
// - The first character other than a blank, "(" or "}" is the vertex count; it changes
//   nothing but the field count.
// - Each "(" raises the field count; at 3 the characters are those of the index list.
// - In the index list a blank or ")" ends an index (a blank right after "(" or a second
//   blank in a row ends none); ")" also closes the list.
// - "}" anywhere before the list closes is an object boundary: the vertex index offset
//   moves on to the next object, and the line counts as a closer.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/numbers.h"

namespace core {

// Field counts of a face line.
inline constexpr std::int32_t kFieldNoRecord = 0;     // no line begun
inline constexpr std::int32_t kFieldRecordBegun = 1;  // vertex count not seen yet
inline constexpr std::int32_t kFieldCountSeen = 2;
inline constexpr std::int32_t kFieldIndexList = 3;  // inside V(...); each further "(" adds 1

// What a line read character by character was, at its line feed.
enum class LineEnd {
  kCloser,        // a "}" was read: the next line goes with it, unread
  kNoIndexList,   // no index list was opened: the line goes on unchanged
  kUnclosedFace,  // an index list never closed: a face that names no material
};

class FaceLineReader {
 public:
  // A line begins with the field count `field` (kFieldRecordBegun, or what a closer's line
  // left).
  void begin(std::int32_t field) {
    field_ = field;
    closer_ = false;
    digits_ = text::AtoiReader{};
    have_digits_ = false;
  }

  // One character of the line before its list closed (not its line feed). `on` is told
  // of each index (on.index(value)), of each boundary (on.boundary()) and of the close of
  // the list (on.list_closed()), after which the rest of the line follows.
  template <typename Handler>
  void take(char c, Handler& on) {
    if (field_ == kFieldIndexList && (c == ')' || c == ' ')) {
      end_index(on);
      if (c == ')')
        on.list_closed();
      return;
    }
    if (c == ' ')
      return;
    if (c == '(') {
      field_ = text::saturating_add(field_, 1);
      return;
    }
    if (c == '}') {
      closer_ = true;
      on.boundary();
      return;
    }
    if (field_ == kFieldRecordBegun)
      field_ = kFieldCountSeen;
    if (field_ == kFieldIndexList) {
      digits_.take(c);
      have_digits_ = true;
    }
  }

  // The digits of `text` from its start, as take() would take them one by one, when the
  // index list is being read; how many were taken (0 when none could be).
  std::size_t take_digit_run(std::string_view text) {
    if (field_ != kFieldIndexList)
      return 0;
    std::size_t end = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
      ++end;
    if (end > 0) {
      digits_.take_digits(text.substr(0, end));
      have_digits_ = true;
    }
    return end;
  }

  // The line feed of a line whose list never closed.
  template <typename Handler>
  LineEnd end_line(Handler& on) {
    if (closer_)
      return LineEnd::kCloser;
    if (field_ < kFieldIndexList)
      return LineEnd::kNoIndexList;
    end_index(on);
    return LineEnd::kUnclosedFace;
  }

  // A closer's line goes on in the next line read with it: the field count and what the
  // index list holds go on, the line no longer counts as a closer.
  void go_on_after_closer() { closer_ = false; }

  std::int32_t field() const { return field_; }
  bool closer() const { return closer_; }

 private:
  template <typename Handler>
  void end_index(Handler& on) {
    if (!have_digits_)
      return;
    on.index(digits_.value());
    digits_ = text::AtoiReader{};
    have_digits_ = false;
  }

  std::int32_t field_ = kFieldNoRecord;
  bool closer_ = false;
  text::AtoiReader digits_;
  bool have_digits_ = false;
};

inline constexpr std::int32_t kNoTag = -1;

// The lowest n for which "M(n)" stands in the rest of a face line given to take(), n
// written as a face pass writes its tag (decimal, no sign, no leading zero): the first
// face pass whose tag the line holds. Numbers beyond every 32-bit count are held at
// kTagNumberCap.
class TagScan {
 public:
  static constexpr std::int64_t kTagNumberCap = 10'000'000'000LL;

  void reset() {
    state_ = kSeek;
    lowest_ = kNoTag;
  }
  void take(std::string_view span);
  // kNoTag when the text held no tag.
  std::int64_t lowest() const { return lowest_; }

 private:
  void take_char(char c);
  static constexpr int kSeek = 0;
  static constexpr int kAfterM = 1;
  static constexpr int kAfterParenthesis = 2;
  static constexpr int kInNumber = 3;
  int state_ = kSeek;
  std::int64_t number_ = 0;
  bool canonical_ = true;
  std::int64_t lowest_ = kNoTag;
};

// The pass that takes a face whose rest holds `lowest` (kNoTag: none) among the passes of
// `material_count` materials: its lowest tag, or the catch-all pass (number material_count)
// when that comes first. kNoTag when no pass takes it (a count below 0 has no catch-all).
inline std::int64_t pass_of_face(std::int64_t lowest, std::int32_t material_count) {
  if (material_count < 0)
    return lowest;
  if (lowest == kNoTag || lowest > material_count)
    return material_count;
  return lowest;
}

}  // namespace core
