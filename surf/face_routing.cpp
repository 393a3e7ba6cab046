// surf: the routed face passes of stage 2. The first face pass reads "face.$$$" once with
// the same character rules as a pass-by-pass face pass and gives every face the pass that
// will take it: the first material line whose tag "M(n)" stands after its index list, or
// the catch-all pass. Each face's index text waits in the scratch file of its pass; every
// later pass writes its own faces from there, in file order, with the counts and report
// lines that pass would give. "facd.$$$" holds after the first pass exactly what that pass
// leaves; when the face work files stay after the material loop, "face.$$$" and "facd.$$$"
// are brought to what the last pass that ran would have left.
//
// A face's pass is decided by its line alone only while no line changes how the lines
// after it are read. Where one does, the conversion takes the pass-by-pass way:
// - a face line (one whose index list is read) with "}" before the end of its index list,
//   which would count as a closer in every pass until the face is taken;
// - a line with "}" (a closer) that also holds something other than blanks and "}", which
//   would carry its field count into the lines after it;
// - a material count below 0, for which no pass is the catch-all pass;
// - a face line of more than kMaxRoutedRecord characters, or whose index text passes
//   kMaxRoutedIndexText, and a conversion whose scratch files cannot be made or filled.
#include <algorithm>
#include <cstring>
#include <string>

#include "surf/stage2_state.h"
#include "text/numbers.h"
#include "text/primitives.h"

namespace surf {
namespace {

// Read modes, as in the pass-by-pass face pass.
constexpr int kModeLine = 0;
constexpr int kModeCharacter = 1;
constexpr int kModeRestOfLine = 2;

// Field counter of the face record.
constexpr std::int32_t kFieldNoRecord = 0;
constexpr std::int32_t kFieldRecordBegun = 1;
constexpr std::int32_t kFieldCountSeen = 2;
constexpr std::int32_t kFieldIndexList = 3;

constexpr int kLimitVertexCounts = 30;
constexpr std::size_t kMaxRoutedRecord = 64 * 1024;
constexpr std::size_t kMaxRoutedIndexText = 16 * 1024;
constexpr std::int32_t kNoTag = -1;
// Face blocks gathered before they are written to the SURF file.
constexpr std::size_t kFaceOutputBlock = 64 * 1024;
// A tag number above every material count; larger ones need not be told apart.
constexpr std::int64_t kTagNumberCap = 10'000'000'000LL;

// The lowest n below the material count for which "M(n)" stands in the text given to
// take(), n written as the pass writes it (decimal, no sign, no leading zero).
class TagScan {
 public:
  void reset() {
    state_ = kSeek;
    lowest_ = kNoTag;
  }
  void take(char c, std::int32_t material_count) {
    bool digit = c >= '0' && c <= '9';
    if (state_ == kInNumber && digit) {
      if (number_ == 0)
        canonical_ = false;  // a leading zero
      number_ = std::min(number_ * 10 + (c - '0'), kTagNumberCap);
      return;
    }
    if (state_ == kInNumber && c == ')') {
      if (canonical_ && number_ < material_count && (lowest_ == kNoTag || number_ < lowest_))
        lowest_ = static_cast<std::int32_t>(number_);
      state_ = kSeek;
      return;
    }
    if (state_ == kAfterParenthesis && digit) {
      state_ = kInNumber;
      number_ = c - '0';
      canonical_ = true;
      return;
    }
    if (state_ == kAfterM && c == '(') {
      state_ = kAfterParenthesis;
      return;
    }
    state_ = c == 'M' ? kAfterM : kSeek;
  }
  // take() for every character of the span; the stretches without an "M" are skipped
  // while nothing has begun.
  void take_span(std::string_view span, std::int32_t material_count) {
    std::size_t i = 0;
    while (i < span.size()) {
      if (state_ == kSeek) {
        const void* m = std::memchr(span.data() + i, 'M', span.size() - i);
        if (m == nullptr)
          return;
        i = static_cast<std::size_t>(static_cast<const char*>(m) - span.data());
      }
      take(span[i++], material_count);
    }
  }
  std::int32_t lowest() const { return lowest_; }

 private:
  static constexpr int kSeek = 0;
  static constexpr int kAfterM = 1;
  static constexpr int kAfterParenthesis = 2;
  static constexpr int kInNumber = 3;
  int state_ = kSeek;
  std::int64_t number_ = 0;
  bool canonical_ = true;
  std::int32_t lowest_ = kNoTag;
};

// One read of the face lines with the character rules of a face pass. Every line that a
// pass would carry over goes to `sink`, except the faces of the passes before `keep_from`;
// when routing, each face's index text goes to the scratch file of its pass.
struct FaceScan {
  bool routing = false;
  std::int32_t keep_from = 1;
  platform::TextFile* sink = nullptr;
  platform::TextFile* vern = nullptr;  // read at the closers while routing
  bool simple = true;                  // no line found that takes the pass-by-pass way
  bool stopped = false;                // "vern.$$$" could not be opened

  int mode = kModeLine;
  std::string record;
  bool record_is_closer = false;
  std::int32_t field = kFieldNoRecord;
  bool pending = false;  // line or rest-of-line mode: characters of it have been read
  text::AtoiReader digits;
  bool have_digits = false;
  std::string index_text;
  std::int32_t offset = 0;
  TagScan tag;
};

void give_up(FaceScan& f) {
  f.simple = false;
}

// The pass that takes a face: its lowest tag below the material count, else the catch-all
// pass.
std::int32_t pass_of(const Stage2State& s, const FaceScan& f) {
  return f.tag.lowest() != kNoTag ? f.tag.lowest() : s.conversion->material_count;
}

bool store_index_text(FaceRouting& r, std::int32_t pass, const std::string& index_text) {
  if (pass < kBucketFiles) {
    platform::ScratchFile& bucket = r.buckets[static_cast<std::size_t>(pass)];
    if (!bucket.is_open() && !bucket.open())
      return false;
    bucket.write(index_text);
    bucket.write("\n");
    return true;
  }
  if (!r.overflow.is_open() && !r.overflow.open())
    return false;
  std::string line = std::to_string(pass);
  line += ' ';
  r.overflow.write(line);
  r.overflow.write(index_text);
  r.overflow.write("\n");
  return true;
}

void end_index(FaceScan& f) {
  if (!f.have_digits)
    return;
  f.index_text += ' ';
  f.index_text += std::to_string(text::saturating_add(f.digits.value(), f.offset));
  f.digits = text::AtoiReader{};
  f.have_digits = false;
  if (f.index_text.size() > kMaxRoutedIndexText)
    give_up(f);
}

void end_face(Stage2State& s, FaceRouting& r, FaceScan& f) {
  if (f.record_is_closer) {
    give_up(f);  // its "}" counts in every pass until the face is taken
    return;
  }
  std::int32_t pass = pass_of(s, f);
  if (f.routing && !store_index_text(r, pass, f.index_text))
    give_up(f);
  if (pass >= f.keep_from)
    platform::write_text(f.sink, f.record);
  f.field = kFieldNoRecord;
  f.mode = kModeCharacter;
  f.index_text.clear();
  f.digits = text::AtoiReader{};
  f.have_digits = false;
}

void object_boundary(Stage2State& s, FaceScan& f) {
  f.record_is_closer = true;
  if (!f.routing)
    return;
  if (f.vern == nullptr) {
    f.vern = read_back_or_fail(s, core::WorkFile::kVern);
    if (f.vern == nullptr) {
      f.stopped = true;
      return;
    }
  }
  text::ChunkBuffer line;
  if (text::read_chunk(line, kLimitVertexCounts, f.vern))
    f.offset = text::saturating_add(f.offset, text::second_field_number(line.view()));
}

void recognise(Stage2State& s, FaceScan& f, char c) {
  if (f.field == kFieldIndexList && (c == ')' || c == ' ')) {
    end_index(f);
    if (c == ')') {
      f.mode = kModeRestOfLine;
      f.pending = false;
      f.tag.reset();
    }
    return;
  }
  if (c == ' ')
    return;
  if (c == '(') {
    f.field = text::saturating_add(f.field, 1);
    return;
  }
  if (c == '}') {
    object_boundary(s, f);
    return;
  }
  if (f.field == kFieldRecordBegun)
    f.field = kFieldCountSeen;
  if (f.field == kFieldIndexList) {
    f.digits.take(c);
    f.have_digits = true;
  }
}

void end_character_line(Stage2State& s, FaceRouting& r, FaceScan& f) {
  if (f.record_is_closer) {
    if (f.field != kFieldRecordBegun)
      give_up(f);  // more than blanks and "}" on the closer's line
    f.mode = kModeLine;
    f.pending = false;
    return;
  }
  if (f.field < kFieldIndexList) {
    platform::write_text(f.sink, f.record);
    f.field = kFieldNoRecord;
    return;
  }
  end_index(f);
  f.tag.reset();  // the rest of such a line is its line feed alone
  end_face(s, r, f);
}

void begin_record(FaceScan& f) {
  if (f.field != kFieldNoRecord)
    return;
  f.record.clear();
  f.record_is_closer = false;
  f.field = kFieldRecordBegun;
}

void end_line_mode(FaceScan& f) {
  platform::write_text(f.sink, f.record);
  f.record.clear();
  f.record_is_closer = false;
  f.mode = kModeCharacter;
  f.pending = false;
}

void step(Stage2State& s, FaceRouting& r, FaceScan& f, char c) {
  if (f.mode == kModeLine) {
    if (!f.pending)
      begin_record(f);
    f.pending = true;
    f.record += c;
    if (c == '\n')
      end_line_mode(f);
  } else if (f.mode == kModeRestOfLine) {
    f.pending = true;
    f.record += c;
    f.tag.take(c, s.conversion->material_count);
    if (c == '\n')
      end_face(s, r, f);
  } else {
    begin_record(f);
    f.record += c;
    if (c == '\n')
      end_character_line(s, r, f);
    else
      recognise(s, f, c);
  }
  if (f.record.size() > kMaxRoutedRecord)
    give_up(f);
}

// The end of the face lines: a line or a rest of line read in part still counts, as the
// read of a pass would return it; a record read character by character is dropped.
void end_of_faces(Stage2State& s, FaceRouting& r, FaceScan& f) {
  if (!f.pending)
    return;
  if (f.mode == kModeLine)
    end_line_mode(f);
  else if (f.mode == kModeRestOfLine)
    end_face(s, r, f);
}

// Line mode and rest-of-line mode take the characters up to the next line feed at once:
// what step() would do with each of them but the last changes only the record (and the tag).
std::size_t take_span(Stage2State& s, FaceRouting& r, FaceScan& f, std::string_view block) {
  std::size_t line_feed = block.find('\n');
  std::size_t end = line_feed == std::string_view::npos ? block.size() : line_feed;
  std::string_view span = block.substr(0, end);
  if (!span.empty()) {
    if (f.mode == kModeLine && !f.pending)
      begin_record(f);
    f.pending = true;
    f.record.append(span);
    if (f.mode == kModeRestOfLine)
      f.tag.take_span(span, s.conversion->material_count);
    if (f.record.size() > kMaxRoutedRecord)
      give_up(f);
  }
  if (end < block.size() && f.simple) {
    step(s, r, f, '\n');
    ++end;
  }
  return end;
}

void scan_faces(Stage2State& s, FaceRouting& r, FaceScan& f, platform::TextFile* source) {
  for (std::string_view block = platform::read_text_block(source); !block.empty();
       block = platform::read_text_block(source)) {
    while (!block.empty()) {
      if (f.mode == kModeCharacter) {
        step(s, r, f, block.front());
        block.remove_prefix(1);
      } else {
        block.remove_prefix(take_span(s, r, f, block));
      }
      if (!f.simple || f.stopped)
        return;
    }
  }
  end_of_faces(s, r, f);
}

// True when every scratch file holds what was written to it: a disk without room for them
// sends the conversion the pass-by-pass way, which needs none.
bool buckets_written(FaceRouting& r) {
  for (platform::ScratchFile& bucket : r.buckets) {
    if (bucket.is_open() && !bucket.written())
      return false;
  }
  return !r.overflow.is_open() || r.overflow.written();
}

void forget_buckets(FaceRouting& r) {
  for (platform::ScratchFile& bucket : r.buckets)
    bucket.close();
  r.overflow.close();
}

// The first face pass: "facd.$$$" gets what that pass carries over, the scratch files the
// faces of every pass. False when the face lines need the pass-by-pass way; nothing the
// user can see has happened then.
bool route_faces(Stage2State& s, FaceRouting& r) {
  if (s.conversion->material_count < 0)
    return false;
  platform::TextFile* facd = write_anew_or_fail(s, core::WorkFile::kFacd);
  if (facd == nullptr)
    return true;
  platform::TextFile* face = read_back_or_fail(s, core::WorkFile::kFace);
  if (face == nullptr)
    return true;
  FaceScan f;
  f.routing = true;
  f.sink = facd;
  scan_faces(s, r, f, face);
  bool written = s.conversion->work_files.finish_writing(core::WorkFile::kFacd);
  if (failed(s))
    return true;
  if (!f.simple || !buckets_written(r)) {
    forget_buckets(r);
    return false;
  }
  if (!written) {
    fail_create(s, core::WorkFile::kFacd);
    return true;
  }
  r.active = true;
  return true;
}

// A round after the first: the passes from `first` on take their faces from the overflow.
bool load_round(FaceRouting& r, std::int32_t first) {
  for (platform::ScratchFile& bucket : r.buckets) {
    if (bucket.is_open() && !bucket.clear())
      return false;
  }
  r.round_first = first;
  if (!r.overflow.is_open())
    return true;
  if (!r.overflow.start_reading())
    return false;
  std::string line;
  while (r.overflow.read_line(line)) {
    std::size_t blank = line.find(' ');
    std::int64_t pass = text::atoi_saturating(std::string_view(line).substr(0, blank));
    if (pass < first || pass >= static_cast<std::int64_t>(first) + kBucketFiles)
      continue;
    platform::ScratchFile& bucket = r.buckets[static_cast<std::size_t>(pass - first)];
    if (!bucket.is_open() && !bucket.open())
      return false;
    bucket.write(std::string_view(line).substr(blank + 1));
    bucket.write("\n");
  }
  return true;
}

void emit_routed_pass(Stage2State& s, FaceRouting& r, std::int32_t pass) {
  std::int32_t face_count = 0;
  if (pass <= s.conversion->material_count) {
    if (pass - r.round_first >= kBucketFiles && !load_round(r, pass)) {
      fail_create(s);
      return;
    }
    platform::ScratchFile& bucket = r.buckets[static_cast<std::size_t>(pass - r.round_first)];
    if (bucket.is_open()) {
      if (!bucket.start_reading()) {
        fail_create(s);
        return;
      }
      std::string index_text;
      std::string blocks;
      while (bucket.read_line(index_text)) {
        append_face_block(s, blocks, index_text);
        face_count = text::saturating_add(face_count, 1);
        if (blocks.size() >= kFaceOutputBlock) {
          platform::write_text(s.surf_file, blocks);
          blocks.clear();
        }
      }
      platform::write_text(s.surf_file, blocks);
      bucket.close();
    }
  }
  end_face_pass(s, face_count);
}

void copy_work_file(Stage2State& s, core::WorkFile from, core::WorkFile to) {
  platform::TextFile* in = read_back_or_fail(s, from);
  if (in == nullptr)
    return;
  platform::TextFile* out = write_anew_or_fail(s, to);
  if (out == nullptr)
    return;
  for (std::string_view block = platform::read_text_block(in); !block.empty();
       block = platform::read_text_block(in))
    platform::write_text(out, block);
  static_cast<void>(finish_writing_or_fail(s, to));
}

// "face.$$$" and "facd.$$$" as the pass before `next_pass` leaves them: what the first
// pass carried over, without the faces of the passes after it.
void settle(Stage2State& s, FaceRouting& r) {
  r.active = false;
  forget_buckets(r);
  if (r.next_pass <= 1) {
    copy_work_file(s, core::WorkFile::kFacd, core::WorkFile::kFace);
    return;
  }
  platform::TextFile* in = read_back_or_fail(s, core::WorkFile::kFacd);
  if (in == nullptr)
    return;
  platform::TextFile* out = write_anew_or_fail(s, core::WorkFile::kFace);
  if (out == nullptr)
    return;
  FaceScan f;
  f.keep_from = r.next_pass;
  f.sink = out;
  scan_faces(s, r, f, in);
  if (!finish_writing_or_fail(s, core::WorkFile::kFace))
    return;
  copy_work_file(s, core::WorkFile::kFace, core::WorkFile::kFacd);
}

}  // namespace

void emit_faces(Stage2State& s) {
  std::int32_t pass = s.material_number - 1;
  if (!s.routing) {
    s.routing = std::make_unique<FaceRouting>();
    if (s.face_way == FaceWay::kRouted && pass == 0) {
      bool routed = route_faces(s, *s.routing);
      if (failed(s))
        return;
      if (!routed) {
        emit_faces_pass_by_pass(s);
        return;
      }
    }
  }
  FaceRouting& r = *s.routing;
  if (r.active && pass != r.next_pass) {
    settle(s, r);  // passes out of their order: on from here pass by pass
    if (failed(s))
      return;
  }
  if (!r.active) {
    emit_faces_pass_by_pass(s);
    return;
  }
  emit_routed_pass(s, r, pass);
  r.next_pass = text::saturating_add(r.next_pass, 1);
}

void settle_face_routing(Stage2State& s) {
  if (!s.routing || !s.routing->active)
    return;
  int error = s.conversion->error_number;
  if (error == core::kErrorCannotCreateWork || error == core::kErrorCannotOpenWork)
    return;  // the clean-up removes the face work files
  settle(s, *s.routing);
}

}  // namespace surf
