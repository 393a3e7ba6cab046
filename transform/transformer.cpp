// transform: the walk through the user's document, line by line.
#include "transform/transformer.h"

#include <utility>

#include "text/binary_chunk.h"

namespace transform {
namespace {

// Words at the start of a line, as the converter compares them.
constexpr std::string_view kVertexWord = "vertex ";
constexpr std::string_view kFaceWord = "face ";
constexpr std::string_view kCloser = "}";
constexpr std::string_view kEndMarker = "Eof";
constexpr char kChunkOpener = '{';
// The first characters of the lines inside a chunk that the walk has to look at: the closer
// and the binary chunk's word.
constexpr std::string_view kChunkLineStops = "}B";

// One of the two opening lines of a binary chunk, as the converter reads it: `text` is the
// line's converter text from where the line's reader begins.
bool read_opening_line(std::string_view text, text::BinaryChunkLine& line) {
  for (char c : text) {
    if (!line.take(c))
      return false;
  }
  return line.complete();
}

// The line end right after the raw bytes: nothing but tabs and carriage returns before it.
bool is_bare_line_end(const RawLine& line) {
  return line.whole && line.line_feed &&
         line.bytes.find_first_not_of("\t\r\n") == std::string_view::npos;
}

}  // namespace

Transformer::Transformer(platform::ByteSource& model, const Options& options, NoticeSink* notices,
                         LineOrigins* origins, bool lends)
    : options_(options),
      notices_(notices),
      reader_(model),
      output_(origins, lends),
      frozen_(reader_, output_, planes_) {}

void Transformer::wait_until_given_back() const {
  for (const HeldBytes& head : heads_)
    head.wait_until_given_back();
  frozen_.wait_until_given_back();
}

Transformer::~Transformer() {
  // The producers use what the walk holds.
  output_.drop_kept_back();
}

void Transformer::produce() {
  while (!output_.block_ready() && !(done_ && output_.idle())) {
    if (!output_.idle()) {
      output_.run_kept_back();
      continue;
    }
    if (read_next_ && pass_chunk_lines())
      continue;
    if (read_next_)
      has_line_ = reader_.next();
    ++steps_;
    if (!has_line_) {
      end_of_text();
      done_ = true;
      continue;
    }
    read_next_ = take_line() == Step::kNextLine;
  }
  check_held();
}

// Lines inside a vertex or face chunk that is not held, up to one that may close it or open a
// binary chunk, pass as they stand, many at once.
bool Transformer::pass_chunk_lines() {
  if (chunk_ == Chunk::kNone || frozen_.holding())
    return false;
  std::int64_t first = reader_.next_line_number();
  std::int64_t lines = 0;
  std::string_view passed = reader_.take_lines_until(kChunkLineStops, output_.room_left(), lines);
  if (lines == 0)
    return false;
  steps_ += lines;
  if (destination() == Destination::kOutput) {
    output_.from(first, 1);
    output_.write(passed);
  }
  return true;
}

// A scratch file that failed ends the document: what it held is lost, and so is what was
// made since, which is never handed out.
void Transformer::check_held() {
  if (heads_[0].ok() && heads_[1].ok() && frozen_.ok())
    return;
  scratch_failed_ = true;
  done_ = true;
  output_.drop_all();
}

Transformer::Step Transformer::take_line() {
  look_at_line();
  if (text_.starts_with(text::kBinaryVertexWord)) {
    std::optional<Step> step = binary_chunk();
    if (step)
      return *step;
  }
  if (chunk_ != Chunk::kNone)
    return chunk_line();
  if (text_.starts_with(kObjectWord)) {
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

void Transformer::end_of_text() {
  if (frozen_.holding())
    frozen_.release();
  if (in_object_)
    end_object();
  output_.from(reader_.next_line_number(), 1);
  output_.then(after_text());
}

// ---- where lines go ----

Transformer::Destination Transformer::destination() const {
  if (in_object_ && object_.skipped)
    return Destination::kDrop;
  if (frozen_.holding())
    return Destination::kChunkHeld;
  if (in_object_ && object_.head_held)
    return Destination::kHeadHeld;
  return Destination::kOutput;
}

ByteSink* Transformer::sink_for(Destination where) {
  switch (where) {
    case Destination::kOutput:
      return &output_;
    case Destination::kHeadHeld:
      return head_;
    case Destination::kChunkHeld:
      return &frozen_.held_bytes();
    case Destination::kDrop:
      break;
  }
  return nullptr;
}

void Transformer::emit_line(Destination where) {
  if (where == Destination::kOutput) {
    output_.from(line().number, 1);
    output_.write(line().bytes);
    if (reader_.rest_pending())
      output_.then(line_rest());
    return;
  }
  ByteSink* sink = sink_for(where);
  if (sink != nullptr)
    sink->write(line().bytes);
  reader_.finish_line(sink);
}

void Transformer::emit_stored(Destination where, std::string_view bytes, std::int64_t number) {
  if (where == Destination::kOutput)
    output_.from(number, 1);
  if (ByteSink* sink = sink_for(where))
    sink->write(bytes);
}

Producer Transformer::line_rest() {
  for (std::string_view piece = reader_.rest_piece(); !piece.empty();
       piece = reader_.rest_piece()) {
    output_.write(piece);
    co_await output_.room();
  }
}

Producer Transformer::after_text() {
  for (std::string_view piece = reader_.after_text_piece(); !piece.empty();
       piece = reader_.after_text_piece()) {
    output_.write(piece);
    co_await output_.room();
  }
}

// ---- objects ----

void Transformer::begin_object() {
  in_object_ = true;
  object_ = ObjectState{};
  object_.head.begin(text_.text(), line().number);
  if (options_.skip_hidden) {
    // The other buffer: the last object's lines may still wait to be played back.
    head_ = head_ == &heads_[0] ? &heads_[1] : &heads_[0];
    head_->clear();
    object_.head_held = true;
  }
  emit_line(destination());
}

void Transformer::end_object() {
  resolve_head();
  in_object_ = false;
  chunk_ = Chunk::kNone;
}

Transformer::Step Transformer::object_line() {
  if (text_.is(kCloser)) {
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
  if (text_.is(kEndMarker)) {  // the object was never closed
    end_object();
    emit_line(Destination::kOutput);
    return Step::kNextLine;
  }
  if (object_.depth == 0 && text_.starts_with(kVertexWord)) {
    resolve_head();
    object_.layout.reset();
    begin_chunk(Chunk::kVertices);
    return Step::kNextLine;
  }
  if (object_.depth == 0 && text_.starts_with(kFaceWord)) {
    resolve_head();
    begin_chunk(Chunk::kFaces);
    return Step::kNextLine;
  }
  if (!text_.empty() && text_.back() == kChunkOpener) {
    resolve_head();
    ++object_.depth;
  } else if (object_.depth == 0 && object_.attributes_open) {
    object_.head.read_attribute(text_.text(), line().number);
  }
  emit_line(destination());
  return Step::kNextLine;
}

// The object's attributes are known once its first chunk begins: it is left out, or its
// lines so far are written and what it lacks is noticed.
void Transformer::resolve_head() {
  if (!object_.attributes_open)
    return;
  object_.attributes_open = false;
  Resolution decided = resolve(object_.head, options_, notices_);
  if (object_.head_held) {
    object_.head_held = false;
    if (!decided.skip)
      output_.then_held(*head_, object_.head.line);
  }
  if (decided.skip) {
    object_.skipped = true;
    changed_ = true;
  }
  object_.freeze = decided.freeze;
}

void Transformer::keep_mirror(KeptBecause because, std::int64_t cause_line) {
  if (notices_ != nullptr)
    notices_->notice(kept_notice(object_.head, because, cause_line));
  object_.freeze = false;
}

// ---- vertex and face chunks ----

void Transformer::begin_chunk(Chunk kind) {
  chunk_ = kind;
  bool frozen = kind == Chunk::kVertices ? object_.freeze : object_.layout.has_value();
  if (frozen && !object_.skipped && line().whole) {
    if (kind == Chunk::kVertices)
      frozen_.begin_vertices(text_.text(), object_.head.mirror);
    else
      frozen_.begin_faces(text_.text(), *object_.layout);
    return;
  }
  emit_line(destination());
}

Transformer::Step Transformer::chunk_line() {
  if (text_.is(kCloser) && line().whole && line().line_feed) {
    if (frozen_.holding())
      finish_frozen_chunk();
    else
      emit_line(destination());
    chunk_ = Chunk::kNone;
    return Step::kNextLine;
  }
  if (frozen_.holding())
    frozen_.hold(text_.text());
  else
    emit_line(destination());
  return Step::kNextLine;
}

void Transformer::finish_frozen_chunk() {
  if (frozen_.kind() == ChunkKind::kVertices) {
    std::int64_t unreadable_line = frozen_.finish_vertices(object_.layout);
    if (!object_.layout)
      keep_mirror(KeptBecause::kVerticesNotRead, unreadable_line);
    else
      changed_ = changed_ || object_.layout->added() > 0;
  } else if (frozen_.finish_faces()) {
    changed_ = true;
  }
  emit_line(Destination::kOutput);
}

// ---- binary vertex chunks ----

// A line that starts with the binary chunk's word. Nothing when its header is not one
// the converter reads: the line is then an ordinary one. Otherwise the whole chunk is
// taken, as far as it has the converter's form; a line that breaks the form is left for
// the next step.
std::optional<Transformer::Step> Transformer::binary_chunk() {
  text::BinaryChunkLine header(text::BinaryChunkLine::Kind::kHeader);
  if (!line().whole || !line().line_feed ||
      !read_opening_line(text_.text().substr(text::kBinaryVertexWord.size()), header))
    return std::nullopt;
  BinaryChunk chunk;
  chunk.lines.vertices = header.vertices();
  bool own = in_object_ && chunk_ == Chunk::kNone && object_.depth == 0;
  if (own) {
    resolve_head();
    object_.layout.reset();
  }
  if (frozen_.holding())
    frozen_.spoil();
  bool freeze = own && object_.freeze && !object_.skipped;
  Destination where = destination();
  chunk.lines.header = std::string(line().bytes);
  chunk.lines.header_line = line().number;
  if (!freeze)
    emit_line(where);
  if (!reader_.next())
    return give_up_binary(freeze, chunk, false, Step::kNextLine);
  look_at_line();
  text::BinaryChunkLine vector(text::BinaryChunkLine::Kind::kVector);
  if (!line().whole || !line().line_feed || !read_opening_line(text_.text(), vector))
    return give_up_binary(freeze, chunk, false, Step::kSameLine);
  chunk.lines.vector_line = std::string(line().bytes);
  chunk.lines.vector_number = line().number;
  chunk.bytes = vector.bytes();
  bool consistent =
      vector.vertices() == chunk.lines.vertices &&
      chunk.bytes == chunk.lines.vertices * static_cast<std::int64_t>(kBytesPerBinaryVertex);
  if (freeze && consistent)
    return freeze_binary(chunk);
  if (freeze)
    give_up_binary(freeze, chunk, false, Step::kNextLine);  // the converter refuses it
  else
    emit_line(where);
  output_.then(pass_binary(static_cast<std::uint64_t>(chunk.bytes), where));
  return Step::kNextLine;
}

// The binary chunk of a mirror being frozen stays as stored: what was taken of it so far.
Transformer::Step Transformer::give_up_binary(bool freeze, const BinaryChunk& chunk, bool data_held,
                                              Step step) {
  if (!freeze)
    return step;
  keep_mirror(KeptBecause::kBinaryNotRead);
  emit_stored(Destination::kOutput, chunk.lines.header, chunk.lines.header_line);
  if (!chunk.lines.vector_line.empty())
    emit_stored(Destination::kOutput, chunk.lines.vector_line, chunk.lines.vector_number);
  if (data_held)
    frozen_.replay_binary(chunk.lines.vector_number + 1);
  return step;
}

// The raw bytes and the closer of a chunk that is not changed; the walk goes on with the
// line after them, or with the line that breaks the chunk's form.
Producer Transformer::pass_binary(std::uint64_t bytes, Destination where) {
  if (where == Destination::kOutput)
    output_.from(reader_.next_line_number(), 1);
  ByteSink* sink = sink_for(where);
  std::uint64_t left = bytes;
  while (left > 0) {
    std::string_view piece = reader_.raw_piece(left);
    if (piece.empty())
      break;
    left -= piece.size();
    if (sink != nullptr)
      sink->write(piece);
    co_await output_.room();
  }
  read_next_ = true;
  if (left > 0 || !reader_.next()) {
    has_line_ = false;
    read_next_ = false;
    co_return;
  }
  has_line_ = true;
  read_next_ = false;
  look_at_line();
  if (!is_bare_line_end(line()))
    co_return;
  emit_line(where);
  if (!reader_.next()) {
    has_line_ = false;
    co_return;
  }
  look_at_line();
  if (!text_.is(kCloser) || !line().whole)
    co_return;
  emit_line(where);
  read_next_ = true;
}

Transformer::Step Transformer::freeze_binary(const BinaryChunk& chunk) {
  MirrorLayout layout(object_.head.mirror.axes(),
                      object_.head.mirror.connected() ? &planes_ : nullptr);
  bool beyond_range = false;
  if (!frozen_.hold_binary(static_cast<std::uint64_t>(chunk.bytes), layout, object_.head.mirror,
                           beyond_range) ||
      !reader_.next())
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
  if (!text_.is(kCloser) || !line().whole) {
    give_up_binary(true, chunk, true, Step::kSameLine);
    emit_stored(Destination::kOutput, line_end, line_end_number);
    return Step::kSameLine;
  }
  if (beyond_range) {
    keep_mirror(KeptBecause::kBinaryBeyondRange, chunk.lines.header_line);
    emit_stored(Destination::kOutput, chunk.lines.header, chunk.lines.header_line);
    emit_stored(Destination::kOutput, chunk.lines.vector_line, chunk.lines.vector_number);
    frozen_.replay_binary(chunk.lines.vector_number + 1);
    output_.finish_line_from(line_end_number);
    output_.write(line_end);
    emit_line(Destination::kOutput);
    return Step::kNextLine;
  }
  layout.finish();
  object_.layout = std::move(layout);
  frozen_.finish_binary(chunk.lines, *object_.layout, line_end, line_end_number);
  emit_line(Destination::kOutput);
  changed_ = changed_ || object_.layout->added() > 0;
  return Step::kNextLine;
}

}  // namespace transform
