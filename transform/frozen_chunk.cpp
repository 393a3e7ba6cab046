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

void FrozenChunk::begin(ChunkKind kind, std::string_view text) {
  take_other_set();
  chunk().clear();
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
    copies(combination).start(out_.tells_origins());
}

void FrozenChunk::wait_until_given_back() const {
  for (const Held& held : held_) {
    held.chunk.wait_until_given_back();
    for (const HeldCopies& copies : held.copies)
      copies.wait_until_given_back();
  }
}

bool FrozenChunk::ok() const {
  bool all = long_line_.ok() && table_.ok();
  for (const Held& held : held_) {
    all = all && held.chunk.ok();
    for (const HeldCopies& copies : held.copies)
      all = all && copies.ok();
  }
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
  std::uint64_t offset = chunk().size();
  chunk().write(line.bytes);
  if (line.whole) {
    if (kind_ == ChunkKind::kVertices)
      hold_vertex(text);
    else
      hold_face(text);
    return;
  }
  lines_.finish_line(&chunk());
  if (kind_ == ChunkKind::kVertices) {
    spoil();
    if (unreadable_line_ == 0)
      unreadable_line_ = line.number;
    return;
  }
  std::size_t indentation = 0;
  std::string_view line_end = clean_long_line(offset, chunk().size() - offset, indentation);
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
    HeldCopies& held = copies(combination);
    held.line_from(lines_.line().number);
    held.write(copy_);
  }
}

void FrozenChunk::hold_face(std::string_view text) {
  std::string_view stored = lines_.line().bytes;
  std::string_view indentation = indentation_of(stored);
  // The indentation and the converter text, where they stand in the stored line when the
  // text follows the indentation there, as it usually does.
  std::string_view line;
  if (text.data() == stored.data() + indentation.size()) {
    line = stored.substr(0, indentation.size() + text.size());
  } else {
    line_.assign(indentation);
    line_ += text;
    line = line_;
  }
  FaceText face(line);
  FaceShape shape = shape_of_face(face, indentation.size(), face_layout_->stored());
  if (!shape.face)
    return;
  ++faces_;
  images_of_face(line, shape, *face_layout_, images_);
  std::string_view line_end = line_end_of(stored);
  for (unsigned combination : combinations_) {
    copy_.clear();
    append_face_copy(copy_, line, shape, images_, combination, line_end);
    HeldCopies& held = copies(combination);
    held.line_from(lines_.line().number);
    held.write(copy_);
  }
}

// The copies of the long face line in `text` (its indentation, then its converter text).
void FrozenChunk::copy_face(FaceText& text, std::size_t indentation, std::string_view line_end) {
  FaceShape shape = shape_of_face(text, indentation, face_layout_->stored());
  if (!shape.face)
    return;
  ++faces_;
  for (unsigned combination : combinations_) {
    HeldCopies& held = copies(combination);
    held.line_from(lines_.line().number);
    FaceCopy face(text, shape, *face_layout_, combination, line_end);
    while (!face.write_some(held, kOutputBlock)) {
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
  HeldReader reader(chunk(), offset);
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
  std::size_t got = chunk().read_at(offset + size - tail, last, tail);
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
    out_.then_held(chunk(), first_line);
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
    out_.then_held(chunk(), first_line);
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
  out_.then_held(chunk(), first_line);
  for (unsigned combination : combinations_) {
    copies(combination).finish();
    out_.then_copies(copies(combination));
  }
}

void FrozenChunk::release() {
  holding_ = false;
  out_.from(header_line_, 1);
  out_.write(header_);
  out_.then_held(chunk(), header_line_ + 1);
}

bool FrozenChunk::hold_binary(std::uint64_t count, MirrorLayout& layout,
                              const MirrorSettings& mirror, bool& beyond_range) {
  take_other_set();
  chunk().clear();
  start_copies(layout.combinations());
  BinaryVertexSink into_held(chunk(), held_[in_use_].copies, layout, mirror);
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
  out_.then_held(this->chunk(), chunk.vector_number + 1);
  // Every byte of the copies comes from the Vector line, as a line of the copies does.
  out_.from(chunk.vector_number, 0);
  for (unsigned combination : combinations_)
    out_.then_copies(copies(combination));
  // The copied bytes need not end with a line feed, though the stored ones did.
  out_.finish_line_from(line_end_number);
  out_.write(line_end);
}

}  // namespace transform
