// transform: the walk through the user's document. Each line is looked at as the converter
// reads it (converter_text) to follow the objects and their chunks; what is not changed is
// written as stored. An object waits in the scratch file while it may still be left out
// (its attribute lines, until the first chunk shows whether it is hidden), and so do the
// vertex and face chunks of a mirror being frozen, until their closers.
#include "transform/transform.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/scratch_file.h"
#include "text/binary_chunk.h"
#include "text/numbers.h"
#include "text/primitives.h"
#include "transform/line_reader.h"
#include "transform/mirror.h"

namespace transform {
namespace {

// Words at the start of a line, as the converter compares them.
constexpr std::string_view kObjectWord = "Object ";
constexpr std::string_view kVertexWord = "vertex ";
constexpr std::string_view kFaceWord = "face ";
constexpr std::string_view kVectorLineStart = "Vector ";
constexpr std::string_view kCloser = "}";
constexpr std::string_view kEndMarker = "Eof";
constexpr char kChunkOpener = '{';

// Attribute lines of an object.
constexpr std::string_view kMirrorWord = "mirror";
constexpr std::string_view kMirrorAxisWord = "mirror_axis";
constexpr std::string_view kMirrorDistanceWord = "mirror_dis";
constexpr std::string_view kVisibleWord = "visible";
constexpr std::string_view kPatchWord = "patch";
constexpr std::string_view kRotationWord = "rotation";
constexpr std::string_view kTranslationWord = "translation";
constexpr std::string_view kLocalFramePrefix = "local";

constexpr std::int32_t kNoMirror = 0;
constexpr std::int32_t kMirrorSeparate = 1;
constexpr std::int32_t kMirrorConnected = 2;
constexpr std::int32_t kHiddenValue = 0;
// A mirror without a mirror_axis line mirrors left and right.
constexpr unsigned kDefaultMirrorAxes = kAxisX;

// Copies of binary vertices are written in batches of this many bytes.
constexpr std::size_t kBinaryBatch = 4096 * kBytesPerBinaryVertex;

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string decimal(std::int64_t n) {
  return std::to_string(n);
}

// The blanks and tabs that indent a stored line.
std::string_view indentation_of(std::string_view raw) {
  return raw.substr(0, std::min(raw.find_first_not_of(" \t"), raw.size()));
}

// The line end a stored line has: CR LF, LF or none.
std::string_view line_end_of(std::string_view raw) {
  if (raw.size() >= 2 && raw.substr(raw.size() - 2) == "\r\n")
    return "\r\n";
  if (!raw.empty() && raw.back() == '\n')
    return "\n";
  return "";
}

// The name in an object line: what stands between its quotes.
std::string object_name(std::string_view text) {
  std::string_view rest = text.substr(kObjectWord.size());
  std::size_t open = rest.find('"');
  if (open != std::string_view::npos) {
    std::size_t close = rest.find('"', open + 1);
    return std::string(rest.substr(
        open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
  }
  std::size_t end = rest.find_last_not_of(" {");
  return std::string(rest.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// "0 0 0" in any spelling of zero: a rotation or translation that changes nothing.
bool all_zero(std::string_view values) {
  std::vector<std::string_view> fields = blank_fields(values);
  if (fields.size() != kAxes)
    return false;
  for (std::string_view field : fields) {
    double value = 0;
    if (!read_decimal(field, value) || value != 0.0)
      return false;
  }
  return true;
}

// The converter's reading of a binary chunk's lines: blanks, then a count of digits.
struct Cursor {
  std::string_view text;
  void skip_blanks() { text.remove_prefix(std::min(text.find_first_not_of(' '), text.size())); }
  bool take(char c) {
    if (text.empty() || text[0] != c)
      return false;
    text.remove_prefix(1);
    return true;
  }
  bool take_word(std::string_view word) {
    if (!starts_with(text, word))
      return false;
    text.remove_prefix(word.size());
    return true;
  }
  bool take_count(std::uint64_t limit, std::uint64_t& count) {
    if (text.empty() || text[0] < '0' || text[0] > '9')
      return false;
    count = 0;
    while (!text.empty() && text[0] >= '0' && text[0] <= '9') {
      count = count * 10 + static_cast<std::uint64_t>(text[0] - '0');
      if (count > limit)
        return false;
      text.remove_prefix(1);
    }
    return true;
  }
};

// The counts the converter accepts on a binary chunk's lines.
constexpr auto kMaxBinaryVertices = static_cast<std::uint64_t>(text::kMaxBinaryVertices);
constexpr std::uint64_t kMaxBinaryBytes = kMaxBinaryVertices * kBytesPerBinaryVertex;

// "BVertex N {", as the text of a whole line with its line feed.
bool read_binary_header(std::string_view text, std::uint64_t& vertices) {
  Cursor in{text.substr(text::kBinaryVertexWord.size())};
  in.skip_blanks();
  if (!in.take_count(kMaxBinaryVertices, vertices))
    return false;
  in.skip_blanks();
  if (!in.take(kChunkOpener))
    return false;
  in.skip_blanks();
  return in.text.empty();
}

// "Vector N [B]".
bool read_vector_line(std::string_view text, std::uint64_t& vertices, std::uint64_t& bytes) {
  Cursor in{text};
  if (!in.take_word(text::kVectorWord))
    return false;
  in.skip_blanks();
  if (!in.take_count(kMaxBinaryVertices, vertices))
    return false;
  in.skip_blanks();
  if (!in.take('[') || !in.take_count(kMaxBinaryBytes, bytes) || !in.take(']'))
    return false;
  in.skip_blanks();
  return in.text.empty();
}

// The line end right after the raw bytes: nothing but tabs and carriage returns before it.
bool is_bare_line_end(const RawLine& line) {
  return line.whole && line.line_feed &&
         line.bytes.find_first_not_of("\t\r\n") == std::string_view::npos;
}

// The transformed document with its line map.
class Output : public ByteSink {
 public:
  Output(ByteSink& sink, LineMap& map) : sink_(sink), map_(map) {}

  // The next line to begin comes from the user's line `line`; each line feed written moves
  // on by `step` (1: lines as stored, 0: all copies of one line).
  void from(std::int64_t line, std::int64_t step) {
    user_line_ = line;
    step_ = step;
  }

  // Like `from`, for a stored line that may end a line that copies began: that line then
  // counts as the stored one, so that every line of the user's document is still named.
  void finish_line_from(std::int64_t line) {
    if (!at_line_start_)
      map_.relabel_last(line);
    from(line, 1);
  }

  void write(std::string_view bytes) override {
    sink_.write(bytes);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      if (at_line_start_) {
        map_.append(user_line_);
        at_line_start_ = false;
      }
      std::size_t line_feed = bytes.find('\n', pos);
      if (line_feed == std::string_view::npos)
        return;
      user_line_ += step_;
      at_line_start_ = true;
      pos = line_feed + 1;
    }
  }

 private:
  ByteSink& sink_;
  LineMap& map_;
  bool at_line_start_ = true;
  std::int64_t user_line_ = 1;
  std::int64_t step_ = 1;
};

// Lines of the scratch file, none held longer than kLineCapacity: a longer one is passed
// over and reported as not whole.
class ScratchLines {
 public:
  explicit ScratchLines(platform::ScratchFile& file) : file_(file) {}
  // The next line with its line feed; false at the end.
  bool next(std::string& line, bool& whole) {
    line.clear();
    whole = true;
    for (;;) {
      if (block_.empty()) {
        block_ = file_.read_block();
        if (block_.empty())
          return !line.empty() || !whole;
      }
      std::size_t line_feed = block_.find('\n');
      std::size_t take = line_feed == std::string_view::npos ? block_.size() : line_feed + 1;
      if (whole && line.size() + take <= kLineCapacity) {
        line.append(block_.substr(0, take));
      } else {
        whole = false;
        line.clear();
      }
      block_.remove_prefix(take);
      if (line_feed != std::string_view::npos)
        return true;
    }
  }

 private:
  platform::ScratchFile& file_;
  std::string_view block_;
};

struct MirrorSettings {
  std::int32_t mode = kNoMirror;
  std::int64_t line = 0;
  bool axes_given = false;
  std::int32_t axes_value = 0;
  bool distance_given = false;
  double distance = 0;

  unsigned axes() const {
    return (axes_given ? static_cast<unsigned>(axes_value) : kDefaultMirrorAxes) & kAllAxes;
  }
  bool mirrored() const { return mode != kNoMirror && axes() != 0; }
  bool connected() const { return mode == kMirrorConnected; }
  // How far from a plane a vertex still lies on it.
  double within() const { return distance_given ? std::max(distance, 0.0) : 0.0; }
};

struct ObjectState {
  std::string name;
  std::int64_t line = 0;
  MirrorSettings mirror;
  bool hidden = false;
  std::int64_t visible_line = 0;
  std::int32_t patch = 0;
  std::int64_t patch_line = 0;
  bool frame_moves_planes = false;
  bool attributes_open = true;  // no chunk of the object has begun yet
  bool head_held = false;       // the lines so far wait in the scratch file
  bool skipped = false;
  bool freeze = false;     // its mirror is to be frozen
  std::int64_t depth = 0;  // chunks open inside the object, beside its vertices and faces
  std::optional<MirrorLayout> layout;  // the frozen numbering of its vertices
};

enum class Chunk { kNone, kVertices, kFaces };
enum class Destination { kOutput, kScratch, kDrop };

// A vertex or face chunk of a mirror being frozen, waiting for its closer in the scratch
// file, from the line after its header on.
struct HeldChunk {
  Chunk kind = Chunk::kNone;
  std::string header;
  std::int64_t header_line = 0;
  std::int32_t count = 0;              // on the header line
  bool readable = true;                // every line is one the copies can be made from
  std::optional<MirrorLayout> layout;  // vertices: the numbering being built
  std::int64_t faces = 0;              // faces: those that get copies
};

// A binary vertex chunk, taken apart as the converter reads it.
struct BinaryChunk {
  std::string header;
  std::int64_t header_line = 0;
  std::uint64_t vertices = 0;
  std::string vector_line;
  std::int64_t vector_number = 0;
  std::uint64_t bytes = 0;
};

// Binary vertices on their way into the scratch file, each placed in the frozen numbering.
class BinaryVertexSink : public ByteSink {
 public:
  BinaryVertexSink(platform::ScratchFile& scratch, MirrorLayout& layout,
                   const MirrorSettings& mirror)
      : scratch_(scratch), layout_(layout), mirror_(mirror) {}
  void write(std::string_view bytes) override {
    scratch_.write(bytes);
    for (char c : bytes) {
      vertex_[held_++] = c;
      if (held_ < kBytesPerBinaryVertex)
        continue;
      held_ = 0;
      double point[kAxes];
      read_binary_vertex(vertex_, point);
      layout_.add_vertex(
          mirror_.connected() ? planes_through(point, mirror_.axes(), mirror_.within()) : 0);
    }
  }

 private:
  platform::ScratchFile& scratch_;
  MirrorLayout& layout_;
  const MirrorSettings& mirror_;
  char vertex_[kBytesPerBinaryVertex] = {};
  std::size_t held_ = 0;
};

class Transformer {
 public:
  Transformer(ByteSource& model, ByteSink& out, const Options& options)
      : options_(options), reader_(model), output_(out, result_.line_map) {}

  Result run() {
    bool has_line = reader_.next();
    while (has_line && result_.ok) {
      if (take_line() == Step::kNextLine)
        has_line = reader_.next();
    }
    if (!result_.ok)
      return std::move(result_);
    end_of_text();
    output_.from(reader_.next_line_number(), 1);
    reader_.pass_rest(&output_);
    std::stable_sort(result_.notices.begin(), result_.notices.end(),
                     [](const Notice& a, const Notice& b) { return a.line < b.line; });
    return std::move(result_);
  }

 private:
  enum class Step { kNextLine, kSameLine };

  const RawLine& line() const { return reader_.line(); }

  void look_at_line() { text_ = converter_text(line().bytes, text_storage_); }

  Step take_line() {
    look_at_line();
    if (starts_with(text_, text::kBinaryVertexWord)) {
      std::optional<Step> step = binary_chunk();
      if (step)
        return *step;
    }
    if (chunk_ != Chunk::kNone)
      return chunk_line();
    if (starts_with(text_, kObjectWord)) {
      if (in_object_)
        end_object();
      begin_object();
      return Step::kNextLine;
    }
    if (!in_object_) {
      emit_line(Destination::kOutput);
      return Step::kNextLine;
    }
    return object_line();
  }

  // ---- where lines go ----

  Destination destination() const {
    if (in_object_ && object_.skipped)
      return Destination::kDrop;
    if (holding_ || (in_object_ && object_.head_held))
      return Destination::kScratch;
    return Destination::kOutput;
  }

  ByteSink* sink_for(Destination where) {
    switch (where) {
      case Destination::kOutput:
        return &output_;
      case Destination::kScratch:
        return &scratch_sink_;
      case Destination::kDrop:
        break;
    }
    return nullptr;
  }

  // The current line as stored.
  void emit_line(Destination where) {
    if (where == Destination::kOutput)
      output_.from(line().number, 1);
    ByteSink* sink = sink_for(where);
    if (sink != nullptr)
      sink->write(line().bytes);
    reader_.finish_line(sink);
  }

  void emit_stored(Destination where, std::string_view bytes, std::int64_t number) {
    if (where == Destination::kOutput)
      output_.from(number, 1);
    if (ByteSink* sink = sink_for(where))
      sink->write(bytes);
  }

  // The scratch file empty and ready; false (and the transform failed) when it cannot be.
  bool fresh_scratch() {
    bool ready = scratch_.is_open() ? scratch_.clear() : scratch_.open();
    if (!ready)
      result_.ok = false;
    return ready;
  }

  bool start_reading_scratch() {
    if (!scratch_.start_reading()) {
      result_.ok = false;
      return false;
    }
    return true;
  }

  // What the scratch file holds, as stored, its first line being the user's `first_line`.
  void replay_scratch(std::int64_t first_line) {
    if (!start_reading_scratch())
      return;
    output_.from(first_line, 1);
    for (std::string_view block = scratch_.read_block(); !block.empty();
         block = scratch_.read_block())
      output_.write(block);
  }

  // ---- objects ----

  void begin_object() {
    in_object_ = true;
    object_ = ObjectState{};
    object_.name = object_name(text_);
    object_.line = line().number;
    if (options_.skip_hidden) {
      if (!fresh_scratch())
        return;
      object_.head_held = true;
    }
    emit_line(destination());
  }

  void end_object() {
    resolve_head();
    in_object_ = false;
    chunk_ = Chunk::kNone;
  }

  Step object_line() {
    if (text_ == kCloser) {
      if (object_.depth > 0) {
        --object_.depth;
        emit_line(destination());
        return Step::kNextLine;
      }
      resolve_head();
      emit_line(destination());
      end_object();
      return Step::kNextLine;
    }
    if (text_ == kEndMarker) {  // the object was never closed
      end_object();
      emit_line(Destination::kOutput);
      return Step::kNextLine;
    }
    if (object_.depth == 0 && starts_with(text_, kVertexWord)) {
      resolve_head();
      object_.layout.reset();
      begin_chunk(Chunk::kVertices);
      return Step::kNextLine;
    }
    if (object_.depth == 0 && starts_with(text_, kFaceWord)) {
      resolve_head();
      begin_chunk(Chunk::kFaces);
      return Step::kNextLine;
    }
    if (!text_.empty() && text_.back() == kChunkOpener) {
      resolve_head();
      ++object_.depth;
    } else if (object_.depth == 0 && object_.attributes_open) {
      read_attribute();
    }
    emit_line(destination());
    return Step::kNextLine;
  }

  void read_attribute() {
    std::size_t blank = text_.find(' ');
    std::string_view word = text_.substr(0, blank);
    std::string_view value =
        blank == std::string_view::npos ? std::string_view() : text_.substr(blank + 1);
    MirrorSettings& mirror = object_.mirror;
    if (word == kMirrorWord) {
      mirror.mode = text::atoi_saturating(value);
      mirror.line = line().number;
    } else if (word == kMirrorAxisWord) {
      mirror.axes_given = true;
      mirror.axes_value = text::atoi_saturating(value);
    } else if (word == kMirrorDistanceWord) {
      std::vector<std::string_view> fields = blank_fields(value);
      mirror.distance_given = !fields.empty() && read_decimal(fields[0], mirror.distance);
    } else if (word == kVisibleWord) {
      object_.hidden = text::atoi_saturating(value) == kHiddenValue;
      object_.visible_line = line().number;
    } else if (word == kPatchWord) {
      object_.patch = text::atoi_saturating(value);
      object_.patch_line = line().number;
    } else if (word == kRotationWord || word == kTranslationWord) {
      if (!all_zero(value))
        object_.frame_moves_planes = true;
    } else if (starts_with(word, kLocalFramePrefix)) {
      object_.frame_moves_planes = true;
    }
  }

  Notice notice_for(NoticeKind kind, std::int64_t at) const {
    Notice n;
    n.kind = kind;
    n.line = at;
    n.object = object_.name;
    n.axes = object_.mirror.axes();
    return n;
  }

  void keep_mirror(KeptBecause because) {
    Notice n = notice_for(NoticeKind::kMirrorKept, object_.mirror.line);
    n.because = because;
    if (because == KeptBecause::kUnknownMode)
      n.value = object_.mirror.mode;
    result_.notices.push_back(n);
    object_.freeze = false;
  }

  // The object's attributes are known once its first chunk begins: it is left out, or its
  // lines so far are written and what it lacks is noticed.
  void resolve_head() {
    if (!object_.attributes_open)
      return;
    object_.attributes_open = false;
    bool skip = options_.skip_hidden && object_.hidden;
    if (object_.head_held) {
      object_.head_held = false;
      if (!skip)
        replay_scratch(object_.line);
    }
    if (skip) {
      object_.skipped = true;
      result_.changed = true;
      return;
    }
    if (object_.hidden)
      result_.notices.push_back(notice_for(NoticeKind::kHidden, object_.visible_line));
    if (object_.patch > 0) {
      Notice n = notice_for(NoticeKind::kSubdivided, object_.patch_line);
      n.value = object_.patch;
      result_.notices.push_back(n);
    }
    const MirrorSettings& mirror = object_.mirror;
    if (!mirror.mirrored())
      return;
    if (!options_.freeze_mirror)
      result_.notices.push_back(notice_for(NoticeKind::kMirrored, mirror.line));
    else if (object_.frame_moves_planes)
      keep_mirror(KeptBecause::kFrameMovesPlanes);
    else if (mirror.mode != kMirrorSeparate && mirror.mode != kMirrorConnected)
      keep_mirror(KeptBecause::kUnknownMode);
    else
      object_.freeze = true;
  }

  // ---- vertex and face chunks ----

  void begin_chunk(Chunk kind) {
    chunk_ = kind;
    bool frozen = kind == Chunk::kVertices ? object_.freeze : object_.layout.has_value();
    if (frozen && !object_.skipped && line().whole) {
      if (!fresh_scratch())
        return;
      holding_ = true;
      held_ = HeldChunk{};
      held_.kind = kind;
      held_.header = std::string(line().bytes);
      held_.header_line = line().number;
      held_.count = text::second_field_number(text_);
      if (kind == Chunk::kVertices)
        held_.layout.emplace(object_.mirror.axes(), object_.mirror.connected());
      return;
    }
    emit_line(destination());
  }

  Step chunk_line() {
    if (text_ == kCloser && line().whole && line().line_feed) {
      if (holding_)
        finish_held_chunk();
      else
        emit_line(destination());
      chunk_ = Chunk::kNone;
      return Step::kNextLine;
    }
    if (holding_)
      hold_line();
    else
      emit_line(destination());
    return Step::kNextLine;
  }

  void hold_line() {
    scratch_.write(line().bytes);
    if (!line().whole) {
      reader_.finish_line(&scratch_sink_);
      if (held_.kind == Chunk::kVertices)
        held_.readable = false;
      return;
    }
    if (held_.kind == Chunk::kVertices) {
      double point[kAxes];
      bool is_vertex = false;
      if (!read_vertex_line(text_, point, is_vertex)) {
        held_.readable = false;
      } else if (is_vertex) {
        const MirrorSettings& mirror = object_.mirror;
        held_.layout->add_vertex(
            mirror.connected() ? planes_through(point, mirror.axes(), mirror.within()) : 0);
      }
    } else if (read_face_line(text_, object_.layout->stored(), face_)) {
      ++held_.faces;
    }
  }

  // A header line with its count raised by `added`, indented and ended as the stored one;
  // the stored line itself when nothing is added.
  void emit_header(std::string_view stored, std::int64_t number, std::string_view word,
                   std::int64_t count, std::int64_t added, std::string_view after_count) {
    output_.from(number, 1);
    if (added == 0) {
      output_.write(stored);
      return;
    }
    std::string header(indentation_of(stored));
    header += word;
    header += decimal(count + added);
    header += after_count;
    header += line_end_of(stored);
    output_.write(header);
  }

  // The chunk as it stood, when the end of the text comes before its closer.
  void release_held_chunk() {
    holding_ = false;
    emit_stored(Destination::kOutput, held_.header, held_.header_line);
    replay_scratch(held_.header_line + 1);
  }

  void finish_held_chunk() {
    holding_ = false;
    std::int64_t first_line = held_.header_line + 1;
    if (held_.kind == Chunk::kVertices && !held_.readable) {
      keep_mirror(KeptBecause::kVerticesNotRead);
      emit_stored(Destination::kOutput, held_.header, held_.header_line);
      replay_scratch(first_line);
      emit_line(Destination::kOutput);
      return;
    }
    if (held_.kind == Chunk::kVertices) {
      MirrorLayout& layout = *held_.layout;
      layout.finish();
      emit_header(held_.header, held_.header_line, kVertexWord, held_.count, layout.added(), " {");
      replay_scratch(first_line);
      for (unsigned combination : layout.combinations())
        emit_vertex_copies(layout, combination, first_line);
      object_.layout = std::move(held_.layout);
      result_.changed = result_.changed || object_.layout->added() > 0;
    } else {
      const MirrorLayout& layout = *object_.layout;
      std::int64_t copies = held_.readable ? held_.faces : 0;
      auto combinations = static_cast<std::int64_t>(layout.combinations().size());
      emit_header(held_.header, held_.header_line, kFaceWord, held_.count, copies * combinations,
                  " {");
      replay_scratch(first_line);
      if (copies > 0) {
        for (unsigned combination : layout.combinations())
          emit_face_copies(layout, combination, first_line);
        result_.changed = true;
      }
    }
    emit_line(Destination::kOutput);
  }

  void emit_vertex_copies(const MirrorLayout& layout, unsigned combination,
                          std::int64_t first_line) {
    if (!start_reading_scratch())
      return;
    ScratchLines lines(scratch_);
    std::string raw, storage;
    bool whole = true;
    std::int64_t vertex = 0;
    // Every line was read as a vertex line or an empty one when the chunk was held.
    for (std::int64_t number = first_line; lines.next(raw, whole); ++number) {
      if (converter_text(raw, storage).empty())
        continue;
      if (layout.has_own_vertex(vertex, combination)) {
        copy_.clear();
        append_mirrored_vertex_line(copy_, raw, combination);
        output_.from(number, 0);
        output_.write(copy_);
      }
      ++vertex;
    }
  }

  void emit_face_copies(const MirrorLayout& layout, unsigned combination, std::int64_t first_line) {
    if (!start_reading_scratch())
      return;
    ScratchLines lines(scratch_);
    std::string raw, storage;
    bool whole = true;
    for (std::int64_t number = first_line; lines.next(raw, whole); ++number) {
      if (!whole || !read_face_line(converter_text(raw, storage), layout.stored(), face_))
        continue;
      copy_.clear();
      append_mirrored_face_line(copy_, face_, layout, combination, indentation_of(raw),
                                line_end_of(raw));
      output_.from(number, 0);
      output_.write(copy_);
    }
  }

  // ---- binary vertex chunks ----

  // A line that starts with the binary chunk's word. Nothing when its header is not one
  // the converter reads: the line is then an ordinary one. Otherwise the whole chunk is
  // taken, as far as it has the converter's form; a line that breaks the form is left for
  // the next step.
  std::optional<Step> binary_chunk() {
    BinaryChunk chunk;
    if (!line().whole || !line().line_feed || !read_binary_header(text_, chunk.vertices))
      return std::nullopt;
    bool own = in_object_ && chunk_ == Chunk::kNone && object_.depth == 0;
    if (own) {
      resolve_head();
      object_.layout.reset();
    }
    if (holding_)
      held_.readable = false;
    bool freeze = own && object_.freeze && !object_.skipped;
    Destination where = destination();
    chunk.header = std::string(line().bytes);
    chunk.header_line = line().number;
    if (!freeze)
      emit_line(where);
    if (!reader_.next())
      return give_up_binary(freeze, chunk, false, Step::kNextLine);
    look_at_line();
    std::uint64_t vector_vertices = 0;
    if (!line().whole || !line().line_feed ||
        !read_vector_line(text_, vector_vertices, chunk.bytes))
      return give_up_binary(freeze, chunk, false, Step::kSameLine);
    chunk.vector_line = std::string(line().bytes);
    chunk.vector_number = line().number;
    bool consistent =
        vector_vertices == chunk.vertices && chunk.bytes == chunk.vertices * kBytesPerBinaryVertex;
    if (freeze && consistent)
      return freeze_binary(chunk);
    if (freeze)
      give_up_binary(freeze, chunk, false, Step::kNextLine);  // the converter refuses it
    else
      emit_line(where);
    return pass_binary(chunk, where);
  }

  // The binary chunk of a mirror being frozen stays as stored: what was taken of it so far.
  Step give_up_binary(bool freeze, const BinaryChunk& chunk, bool data_held, Step step) {
    if (!freeze)
      return step;
    keep_mirror(KeptBecause::kBinaryNotRead);
    emit_stored(Destination::kOutput, chunk.header, chunk.header_line);
    if (!chunk.vector_line.empty())
      emit_stored(Destination::kOutput, chunk.vector_line, chunk.vector_number);
    if (data_held)
      replay_scratch(chunk.vector_number + 1);
    return step;
  }

  // The raw bytes and the closer of a chunk that is not changed.
  Step pass_binary(const BinaryChunk& chunk, Destination where) {
    if (where == Destination::kOutput)
      output_.from(reader_.next_line_number(), 1);
    if (reader_.take_raw(chunk.bytes, sink_for(where)) < chunk.bytes || !reader_.next())
      return Step::kNextLine;
    look_at_line();
    if (!is_bare_line_end(line()))
      return Step::kSameLine;
    emit_line(where);
    if (!reader_.next())
      return Step::kNextLine;
    look_at_line();
    if (text_ != kCloser || !line().whole)
      return Step::kSameLine;
    emit_line(where);
    return Step::kNextLine;
  }

  Step freeze_binary(const BinaryChunk& chunk) {
    if (!fresh_scratch())
      return Step::kNextLine;
    MirrorLayout layout(object_.mirror.axes(), object_.mirror.connected());
    BinaryVertexSink into_scratch(scratch_, layout, object_.mirror);
    if (reader_.take_raw(chunk.bytes, &into_scratch) < chunk.bytes || !reader_.next())
      return give_up_binary(true, chunk, true, Step::kNextLine);
    look_at_line();
    if (!is_bare_line_end(line()))
      return give_up_binary(true, chunk, true, Step::kSameLine);
    std::string line_end(line().bytes);
    std::int64_t line_end_number = line().number;
    if (!reader_.next()) {
      give_up_binary(true, chunk, true, Step::kNextLine);
      emit_stored(Destination::kOutput, line_end, line_end_number);
      return Step::kNextLine;
    }
    look_at_line();
    if (text_ != kCloser || !line().whole) {
      give_up_binary(true, chunk, true, Step::kSameLine);
      emit_stored(Destination::kOutput, line_end, line_end_number);
      return Step::kSameLine;
    }
    layout.finish();
    auto stored = static_cast<std::int64_t>(chunk.vertices);
    std::int64_t count = stored + layout.added();
    emit_header(chunk.header, chunk.header_line, text::kBinaryVertexWord, stored, layout.added(),
                " {");
    std::string byte_count =
        " [" + decimal(count * static_cast<std::int64_t>(kBytesPerBinaryVertex)) + "]";
    emit_header(chunk.vector_line, chunk.vector_number, kVectorLineStart, stored, layout.added(),
                byte_count);
    replay_scratch(chunk.vector_number + 1);
    for (unsigned combination : layout.combinations())
      emit_binary_copies(layout, combination, chunk.vector_number);
    // The copied bytes need not end with a line feed, though the stored ones did.
    output_.finish_line_from(line_end_number);
    output_.write(line_end);
    emit_line(Destination::kOutput);
    object_.layout = std::move(layout);
    result_.changed = result_.changed || object_.layout->added() > 0;
    return Step::kNextLine;
  }

  void emit_binary_copies(const MirrorLayout& layout, unsigned combination,
                          std::int64_t vector_number) {
    if (!start_reading_scratch())
      return;
    output_.from(vector_number, 0);
    std::string batch;
    char vertex[kBytesPerBinaryVertex];
    std::size_t held = 0;
    std::int64_t index = 0;
    for (std::string_view block = scratch_.read_block(); !block.empty();
         block = scratch_.read_block()) {
      for (char c : block) {
        vertex[held++] = c;
        if (held < kBytesPerBinaryVertex)
          continue;
        held = 0;
        if (layout.has_own_vertex(index++, combination)) {
          mirror_binary_vertex(vertex, combination);
          batch.append(vertex, kBytesPerBinaryVertex);
        }
        if (batch.size() >= kBinaryBatch) {
          output_.write(batch);
          batch.clear();
        }
      }
    }
    output_.write(batch);
  }

  // ---- the end ----

  void end_of_text() {
    if (holding_)
      release_held_chunk();
    if (in_object_)
      end_object();
  }

  Options options_;
  Result result_;
  LineReader reader_;
  Output output_;
  platform::ScratchFile scratch_;
  ScratchFileSink scratch_sink_{scratch_};
  std::string_view text_;
  std::string text_storage_;
  bool in_object_ = false;
  ObjectState object_;
  Chunk chunk_ = Chunk::kNone;
  bool holding_ = false;
  HeldChunk held_;
  FaceLine face_;
  std::string copy_;  // the copy of a line being written
};

}  // namespace

Result transform_model(ByteSource& model, ByteSink& out, const Options& options) {
  Transformer transformer(model, out, options);
  return transformer.run();
}

}  // namespace transform
