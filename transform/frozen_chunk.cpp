// transform: frozen chunks, held and written with their copies.
#include "transform/frozen_chunk.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "text/primitives.h"
#include "transform/face_copy.h"

namespace transform {
namespace {

constexpr std::string_view kVertexWord = "vertex ";
constexpr std::string_view kFaceWord = "face ";
constexpr std::string_view kVectorLineStart = "Vector ";
constexpr std::string_view kChunkOpenerAfterCount = " {";
// A run of copy lines as it is held: its first user line and its count.
constexpr std::size_t kRunBytes = 2 * sizeof(std::int64_t);

std::string decimal(std::int64_t n) {
  return std::to_string(n);
}

// Binary vertices on their way into the held bytes, each placed in the frozen numbering and
// copied for each combination it has a vertex of its own in.
class BinaryVertexSink : public ByteSink {
 public:
  BinaryVertexSink(HeldBytes& held, HeldCopies* copies, MirrorLayout& layout,
                   const MirrorSettings& mirror)
      : held_(held), copies_(copies), layout_(layout), mirror_(mirror) {}
  void write(std::string_view bytes) override {
    held_.write(bytes);
    for (char c : bytes) {
      vertex_[taken_++] = c;
      if (taken_ < kBytesPerBinaryVertex)
        continue;
      taken_ = 0;
      take_vertex();
    }
  }
  bool beyond_range() const { return beyond_range_; }

 private:
  void take_vertex() {
    double point[kAxes];
    read_binary_vertex(vertex_, point);
    if (beyond_surf_range(point, mirror_.axes()))
      beyond_range_ = true;
    unsigned planes =
        mirror_.connected() ? planes_through(point, mirror_.axes(), mirror_.within()) : 0;
    layout_.add_vertex(planes);
    for (unsigned combination : layout_.combinations()) {
      if ((planes & combination) != 0)
        continue;
      char copy[kBytesPerBinaryVertex];
      std::memcpy(copy, vertex_, sizeof copy);
      mirror_binary_vertex(copy, combination);
      copies_[combination].write(std::string_view(copy, sizeof copy));
    }
  }

  HeldBytes& held_;
  HeldCopies* copies_;
  MirrorLayout& layout_;
  const MirrorSettings& mirror_;
  char vertex_[kBytesPerBinaryVertex] = {};
  std::size_t taken_ = 0;  // bytes of the vertex being taken
  bool beyond_range_ = false;
};

}  // namespace

void HeldCopies::start(bool track_lines) {
  bytes_.clear();
  runs_.clear();
  track_lines_ = track_lines;
  run_first_ = 0;
  run_lines_ = 0;
}

void HeldCopies::line_from(std::int64_t line) {
  if (!track_lines_)
    return;
  if (run_lines_ > 0 && line == run_first_ + run_lines_) {
    ++run_lines_;
    return;
  }
  finish();
  run_first_ = line;
  run_lines_ = 1;
}

void HeldCopies::finish() {
  if (run_lines_ == 0)
    return;
  std::int64_t run[2] = {run_first_, run_lines_};
  runs_.write(std::string_view(reinterpret_cast<const char*>(run), sizeof run));
  run_lines_ = 0;
}

bool HeldCopies::run(std::uint64_t k, std::int64_t& first, std::int64_t& lines) {
  std::int64_t run[2];
  if (runs_.read_at(k * kRunBytes, reinterpret_cast<char*>(run), sizeof run) != sizeof run)
    return false;
  first = run[0];
  lines = run[1];
  return true;
}

void FrozenChunk::begin(ChunkKind kind, std::string_view text) {
  chunk_.clear();
  holding_ = true;
  kind_ = kind;
  header_ = std::string(lines_.line().bytes);
  header_line_ = lines_.line().number;
  count_ = text::second_field_number(text);
  readable_ = true;
  unreadable_line_ = 0;
  faces_ = 0;
}

void FrozenChunk::start_copies(const std::vector<unsigned>& combinations) {
  combinations_ = combinations;
  for (unsigned combination : combinations_)
    copies_[combination].start(out_.tells_origins());
}

bool FrozenChunk::ok() const {
  bool all = chunk_.ok() && long_line_.ok() && table_.ok();
  for (const HeldCopies& copies : copies_)
    all = all && copies.ok();
  return all;
}

void FrozenChunk::begin_vertices(std::string_view text, const MirrorSettings& mirror) {
  begin(ChunkKind::kVertices, text);
  mirror_ = &mirror;
  layout_.emplace(mirror.axes(), mirror.connected() ? &table_ : nullptr);
  start_copies(layout_->combinations());
}

void FrozenChunk::begin_faces(std::string_view text, const MirrorLayout& layout) {
  begin(ChunkKind::kFaces, text);
  face_layout_ = &layout;
  start_copies(layout.combinations());
}

void FrozenChunk::hold(std::string_view text) {
  const RawLine& line = lines_.line();
  std::uint64_t offset = chunk_.size();
  chunk_.write(line.bytes);
  if (line.whole) {
    if (kind_ == ChunkKind::kVertices)
      hold_vertex(text);
    else
      hold_face(text);
    return;
  }
  lines_.finish_line(&chunk_);
  if (kind_ == ChunkKind::kVertices) {
    spoil();
    if (unreadable_line_ == 0)
      unreadable_line_ = line.number;
    return;
  }
  std::size_t indentation = 0;
  std::string_view line_end = clean_long_line(offset, chunk_.size() - offset, indentation);
  FaceText face(long_line_, 0, static_cast<std::size_t>(long_line_.size()));
  copy_face(face, indentation, line_end);
}

void FrozenChunk::hold_vertex(std::string_view text) {
  if (!readable_)
    return;
  double point[kAxes];
  bool is_vertex = false;
  if (!read_vertex_line(text, point, is_vertex)) {
    spoil();
    unreadable_line_ = lines_.line().number;
    return;
  }
  if (!is_vertex)
    return;
  unsigned planes =
      mirror_->connected() ? planes_through(point, mirror_->axes(), mirror_->within()) : 0;
  layout_->add_vertex(planes);
  for (unsigned combination : combinations_) {
    if ((planes & combination) != 0)
      continue;
    copy_.clear();
    append_mirrored_vertex_line(copy_, lines_.line().bytes, combination);
    HeldCopies& copies = copies_[combination];
    copies.line_from(lines_.line().number);
    copies.write(copy_);
  }
}

void FrozenChunk::hold_face(std::string_view text) {
  std::string_view stored = lines_.line().bytes;
  std::string_view indentation = indentation_of(stored);
  line_.assign(indentation);
  line_ += text;
  FaceText face(line_);
  FaceShape shape = shape_of_face(face, indentation.size(), face_layout_->stored());
  if (!shape.face)
    return;
  ++faces_;
  images_of_face(line_, shape, *face_layout_, images_);
  for (unsigned combination : combinations_) {
    copy_.clear();
    append_face_copy(copy_, line_, shape, images_, combination, line_end_of(stored));
    HeldCopies& copies = copies_[combination];
    copies.line_from(lines_.line().number);
    copies.write(copy_);
  }
}

// The copies of the long face line in `text` (its indentation, then its converter text).
void FrozenChunk::copy_face(FaceText& text, std::size_t indentation, std::string_view line_end) {
  FaceShape shape = shape_of_face(text, indentation, face_layout_->stored());
  if (!shape.face)
    return;
  ++faces_;
  for (unsigned combination : combinations_) {
    HeldCopies& copies = copies_[combination];
    copies.line_from(lines_.line().number);
    FaceCopy face(text, shape, *face_layout_, combination, line_end);
    while (!face.write_some(copies, kOutputBlock)) {
    }
  }
}

std::string_view FrozenChunk::clean_long_line(std::uint64_t offset, std::uint64_t size,
                                              std::size_t& indentation) {
  long_line_.clear();
  indentation = 0;
  bool in_indentation = true;
  bool leading = true;  // before the first byte the converter reads
  std::uint64_t left = size;
  std::string run;
  HeldReader reader(chunk_, offset);
  for (std::string_view block = reader.next(); left > 0 && !block.empty(); block = reader.next()) {
    block = block.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size())));
    left -= block.size();
    run.clear();
    for (char c : block) {
      if (in_indentation && (c == ' ' || c == '\t')) {
        run += c;
        ++indentation;
        continue;
      }
      in_indentation = false;
      if (c == '\r' || c == '\t' || c == '\n' || (leading && c == ' '))
        continue;
      leading = false;
      run += c;
    }
    long_line_.write(run);
  }
  // The stored line's end, from its last bytes.
  char last[2] = {0, 0};
  std::size_t tail = static_cast<std::size_t>(std::min<std::uint64_t>(size, 2));
  std::size_t got = chunk_.read_at(offset + size - tail, last, tail);
  if (got == 2 && last[0] == '\r' && last[1] == '\n')
    return "\r\n";
  if (got >= 1 && last[got - 1] == '\n')
    return "\n";
  return "";
}

void FrozenChunk::write_header(std::string_view stored, std::int64_t number, std::string_view word,
                               std::int64_t count, std::int64_t added,
                               std::string_view after_count) {
  out_.from(number, 1);
  if (added == 0) {
    out_.write(stored);
    return;
  }
  std::string header(indentation_of(stored));
  header += word;
  header += decimal(count + added);
  header += after_count;
  header += line_end_of(stored);
  out_.write(header);
}

std::int64_t FrozenChunk::finish_vertices(std::optional<MirrorLayout>& layout) {
  holding_ = false;
  std::int64_t first_line = header_line_ + 1;
  if (!readable_) {
    layout.reset();
    out_.from(header_line_, 1);
    out_.write(header_);
    out_.then(replay(first_line));
    return unreadable_line_ != 0 ? unreadable_line_ : header_line_;
  }
  layout_->finish();
  layout = std::move(layout_);
  layout_.reset();
  write_header(header_, header_line_, kVertexWord, count_, layout->added(), kChunkOpenerAfterCount);
  write_copies(first_line);
  return 0;
}

bool FrozenChunk::finish_faces() {
  holding_ = false;
  std::int64_t first_line = header_line_ + 1;
  if (!readable_ || faces_ == 0) {
    out_.from(header_line_, 1);
    out_.write(header_);
    out_.then(replay(first_line));
    return false;
  }
  auto combinations = static_cast<std::int64_t>(combinations_.size());
  write_header(header_, header_line_, kFaceWord, count_, faces_ * combinations,
               kChunkOpenerAfterCount);
  write_copies(first_line);
  return true;
}

// The chunk as stored, then the copies of each combination.
void FrozenChunk::write_copies(std::int64_t first_line) {
  out_.then(replay(first_line));
  for (unsigned combination : combinations_) {
    copies_[combination].finish();
    out_.then(replay_copies(copies_[combination]));
  }
}

void FrozenChunk::release() {
  holding_ = false;
  out_.from(header_line_, 1);
  out_.write(header_);
  out_.then(replay(header_line_ + 1));
}

bool FrozenChunk::hold_binary(std::uint64_t count, MirrorLayout& layout,
                              const MirrorSettings& mirror, bool& beyond_range) {
  chunk_.clear();
  start_copies(layout.combinations());
  BinaryVertexSink into_held(chunk_, copies_, layout, mirror);
  bool whole = lines_.take_raw(count, &into_held) == count;
  beyond_range = into_held.beyond_range();
  return whole;
}

void FrozenChunk::finish_binary(const BinaryLines& chunk, const MirrorLayout& layout,
                                std::string_view line_end, std::int64_t line_end_number) {
  std::int64_t stored = chunk.vertices;
  std::int64_t count = stored + layout.added();
  write_header(chunk.header, chunk.header_line, text::kBinaryVertexWord, stored, layout.added(),
               kChunkOpenerAfterCount);
  std::string byte_count =
      " [" + decimal(count * static_cast<std::int64_t>(kBytesPerBinaryVertex)) + "]";
  write_header(chunk.vector_line, chunk.vector_number, kVectorLineStart, stored, layout.added(),
               byte_count);
  out_.then(replay(chunk.vector_number + 1));
  // Every byte of the copies comes from the Vector line, as a line of the copies does.
  out_.from(chunk.vector_number, 0);
  for (unsigned combination : combinations_)
    out_.then(replay_copies(copies_[combination]));
  // The copied bytes need not end with a line feed, though the stored ones did.
  out_.finish_line_from(line_end_number);
  out_.write(line_end);
}

Producer FrozenChunk::replay(std::int64_t first_line) {
  out_.from(first_line, 1);
  HeldReader reader(chunk_, 0);
  for (std::string_view block = reader.next(); !block.empty(); block = reader.next()) {
    out_.write(block);
    co_await out_.room();
  }
}

// The copies as held; each line from its user's line where the origins are told.
Producer FrozenChunk::replay_copies(HeldCopies& copies) {
  HeldReader reader(copies.bytes(), 0);
  if (!copies.tracks_lines()) {
    for (std::string_view block = reader.next(); !block.empty(); block = reader.next()) {
      out_.write(block);
      co_await out_.room();
    }
    co_return;
  }
  std::string_view block;
  std::int64_t first = 0, lines = 0;
  for (std::uint64_t k = 0; copies.run(k, first, lines); ++k) {
    out_.from(first, 1);
    while (lines > 0) {
      if (block.empty())
        block = reader.next();
      if (block.empty())
        co_return;
      std::size_t end = 0;
      while (lines > 0 && end < block.size()) {
        std::size_t line_feed = block.find('\n', end);
        end = line_feed == std::string_view::npos ? block.size() : line_feed + 1;
        if (line_feed != std::string_view::npos)
          --lines;
      }
      out_.write(block.substr(0, end));
      block.remove_prefix(end);
      co_await out_.room();
    }
  }
  for (block = block.empty() ? reader.next() : block; !block.empty(); block = reader.next()) {
    out_.write(block);  // binary copies: no lines of their own
    co_await out_.room();
  }
}

}  // namespace transform
