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
// The copies of binary vertices are written in batches of this many bytes.
constexpr std::size_t kBinaryBatch = 4096 * kBytesPerBinaryVertex;

std::string decimal(std::int64_t n) {
  return std::to_string(n);
}

// Binary vertices on their way into the held bytes, each placed in the frozen numbering.
class BinaryVertexSink : public ByteSink {
 public:
  BinaryVertexSink(HeldBytes& held, MirrorLayout& layout, const MirrorSettings& mirror)
      : held_(held), layout_(layout), mirror_(mirror) {}
  void write(std::string_view bytes) override {
    held_.write(bytes);
    for (char c : bytes) {
      vertex_[taken_++] = c;
      if (taken_ < kBytesPerBinaryVertex)
        continue;
      taken_ = 0;
      double point[kAxes];
      read_binary_vertex(vertex_, point);
      if (beyond_surf_range(point, mirror_.axes()))
        beyond_range_ = true;
      layout_.add_vertex(
          mirror_.connected() ? planes_through(point, mirror_.axes(), mirror_.within()) : 0);
    }
  }
  bool beyond_range() const { return beyond_range_; }

 private:
  HeldBytes& held_;
  MirrorLayout& layout_;
  const MirrorSettings& mirror_;
  char vertex_[kBytesPerBinaryVertex] = {};
  std::size_t taken_ = 0;  // bytes of the vertex being taken
  bool beyond_range_ = false;
};

}  // namespace

bool HeldLines::next(Line& line) {
  line = Line{};
  line.offset = block_offset_;
  assembled_.clear();
  bool any = false;
  for (;;) {
    if (block_.empty()) {
      block_offset_ = reader_.offset();
      block_ = reader_.next();
      if (block_.empty())
        break;
    }
    any = true;
    std::size_t line_feed = block_.find('\n');
    std::size_t take = line_feed == std::string_view::npos ? block_.size() : line_feed + 1;
    std::string_view piece = block_.substr(0, take);
    if (line.whole && line.size + take <= kLineCapacity) {
      if (line_feed != std::string_view::npos && assembled_.empty())
        line.bytes = piece;  // where it stands
      else
        assembled_.append(piece);
    } else {
      line.whole = false;
      assembled_.clear();
    }
    line.size += take;
    block_.remove_prefix(take);
    block_offset_ += take;
    if (line_feed != std::string_view::npos)
      break;
  }
  if (line.whole && !assembled_.empty())
    line.bytes = assembled_;
  if (!line.whole)
    line.bytes = {};
  return any;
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

void FrozenChunk::begin_vertices(std::string_view text, const MirrorSettings& mirror) {
  begin(ChunkKind::kVertices, text);
  mirror_ = &mirror;
  layout_.emplace(mirror.axes(), mirror.connected() ? &table_ : nullptr);
}

void FrozenChunk::begin_faces(std::string_view text, const MirrorLayout& layout) {
  begin(ChunkKind::kFaces, text);
  face_layout_ = &layout;
}

void FrozenChunk::hold(std::string_view text) {
  const RawLine& line = lines_.line();
  std::uint64_t offset = chunk_.size();
  chunk_.write(line.bytes);
  if (!line.whole) {
    lines_.finish_line(&chunk_);
    if (kind_ == ChunkKind::kVertices) {
      spoil();
      if (unreadable_line_ == 0)
        unreadable_line_ = line.number;
    } else {
      hold_face({}, offset, chunk_.size() - offset);
    }
    return;
  }
  if (kind_ == ChunkKind::kVertices)
    hold_vertex(text);
  else
    hold_face(text, offset, line.bytes.size());
}

void FrozenChunk::hold_vertex(std::string_view text) {
  double point[kAxes];
  bool is_vertex = false;
  if (!read_vertex_line(text, point, is_vertex)) {
    spoil();
    if (unreadable_line_ == 0)
      unreadable_line_ = lines_.line().number;
  } else if (is_vertex) {
    layout_->add_vertex(
        mirror_->connected() ? planes_through(point, mirror_->axes(), mirror_->within()) : 0);
  }
}

void FrozenChunk::hold_face(std::string_view text, std::uint64_t offset, std::uint64_t size) {
  if (lines_.line().whole) {
    FaceText face(text);
    if (shape_of_face(face, 0, face_layout_->stored()).face)
      ++faces_;
    return;
  }
  std::size_t indentation = 0;
  clean_long_line(offset, size, indentation);
  FaceText face(long_line_, 0, static_cast<std::size_t>(long_line_.size()));
  if (shape_of_face(face, indentation, face_layout_->stored()).face)
    ++faces_;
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
  out_.then(replay(first_line));
  for (unsigned combination : layout->combinations())
    out_.then(vertex_copies(*layout, combination, first_line));
  return 0;
}

bool FrozenChunk::finish_faces(const MirrorLayout& layout) {
  holding_ = false;
  std::int64_t first_line = header_line_ + 1;
  std::int64_t copies = readable_ ? faces_ : 0;
  auto combinations = static_cast<std::int64_t>(layout.combinations().size());
  write_header(header_, header_line_, kFaceWord, count_, copies * combinations,
               kChunkOpenerAfterCount);
  out_.then(replay(first_line));
  if (copies == 0)
    return false;
  for (unsigned combination : layout.combinations())
    out_.then(face_copies(layout, combination, first_line));
  return true;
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
  BinaryVertexSink into_held(chunk_, layout, mirror);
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
  for (unsigned combination : layout.combinations())
    out_.then(binary_copies(layout, combination, chunk.vector_number));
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

Producer FrozenChunk::vertex_copies(const MirrorLayout& layout, unsigned combination,
                                    std::int64_t first_line) {
  HeldLines held(chunk_);
  HeldLines::Line line;
  std::string storage, copy;
  std::int64_t vertex = 0;
  // Every line was read as a vertex line or an empty one when the chunk was held.
  for (std::int64_t number = first_line; held.next(line); ++number) {
    if (converter_text(line.bytes, storage).empty())
      continue;
    if (layout.has_own_vertex(vertex, combination)) {
      copy.clear();
      append_mirrored_vertex_line(copy, line.bytes, combination);
      out_.from(number, 0);
      out_.write(copy);
      co_await out_.room();
    }
    ++vertex;
  }
}

Producer FrozenChunk::face_copies(const MirrorLayout& layout, unsigned combination,
                                  std::int64_t first_line) {
  HeldLines held(chunk_);
  HeldLines::Line line;
  std::string storage, composed;  // a short line's indentation and converter text
  for (std::int64_t number = first_line; held.next(line); ++number) {
    std::string_view line_end;
    std::size_t indentation = 0;
    std::optional<FaceText> text;
    if (line.whole) {
      std::string_view stored_indentation = indentation_of(line.bytes);
      composed.assign(stored_indentation);
      composed += converter_text(line.bytes, storage);
      indentation = stored_indentation.size();
      line_end = line_end_of(line.bytes);
      text.emplace(composed);
    } else {
      line_end = clean_long_line(line.offset, line.size, indentation);
      text.emplace(long_line_, 0, static_cast<std::size_t>(long_line_.size()));
    }
    FaceShape shape = shape_of_face(*text, indentation, layout.stored());
    if (!shape.face)
      continue;
    out_.from(number, 0);
    FaceCopy face(*text, shape, layout, combination, line_end);
    while (!face.write_some(out_, kOutputBlock))
      co_await out_.room();
    co_await out_.room();
  }
}

Producer FrozenChunk::binary_copies(const MirrorLayout& layout, unsigned combination,
                                    std::int64_t vector_number) {
  out_.from(vector_number, 0);
  std::string batch;
  char vertex[kBytesPerBinaryVertex];
  std::size_t held = 0;
  std::int64_t index = 0;
  HeldReader reader(chunk_, 0);
  for (std::string_view block = reader.next(); !block.empty(); block = reader.next()) {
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
        out_.write(batch);
        batch.clear();
        co_await out_.room();
      }
    }
  }
  out_.write(batch);
}

}  // namespace transform
