// fuzz: the model transform on the input as an MQO document, the first byte choosing the
// options (bit 0: freeze mirrors, bit 1: leave hidden objects out) and the sizes its bytes
// are read in.
//
// Beyond "no crash" and the memory limit: without options the document comes back byte
// for byte with every line its own, and with them whenever nothing changed; the line origins
// cover the transformed document and name only lines the user's document has; leaving
// objects out only drops lines, each kept line naming itself (or the rest of its line after
// the end of the text or a binary chunk's raw bytes left out); freezing drops none; every
// notice names a line of the document. Read in other pieces, the document and its notices
// are the same; read partly, restarted and read whole, the same again with no notice given
// twice; the line lookup that reads the model again names the line the origins name. Every
// line of the input read as a face line gets the same copy at once and in pieces from held
// bytes; read as a vertex line, each copy holds each coordinate negated by its sign alone, or
// the negated largest value where the converter reads it as the largest a SURF file holds.
// How to build and run: fuzz/README.md.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"
#include "tests/support/transform_runs.h"
#include "text/binary_chunk.h"
#include "text/numbers.h"
#include "transform/face_copy.h"
#include "transform/held_bytes.h"
#include "transform/mirror.h"
#include "transform/stored_lines.h"
#include "transform/transform.h"

namespace {

constexpr unsigned kFreezeBit = 1;
constexpr unsigned kSkipBit = 2;
constexpr unsigned kReadSizeShift = 2;  // the rest of the first byte: the pieces' sizes
constexpr char kEndOfText = 26;
// A read that takes a block whole.
constexpr std::size_t kWholeBlock = 1 << 16;
// Lines whose lookup is checked against the origins, at most.
constexpr std::int64_t kLookups = 3;

using transform_runs::Transformed;

std::vector<std::string_view> lines_of(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::size_t take = end == std::string_view::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(0, take));
    bytes.remove_prefix(take);
  }
  return lines;
}

// Whether `raw` reads, as the converter reads it, as the line `kind` of a binary vertex
// chunk; `bytes` gets a Vector line's byte count.
bool reads_as_binary_line(std::string_view raw, text::BinaryChunkLine::Kind kind,
                          std::int64_t& bytes) {
  std::string storage;
  std::string_view text = transform::converter_text(raw, storage);
  if (kind == text::BinaryChunkLine::Kind::kHeader) {
    if (!text.starts_with(text::kBinaryVertexWord))
      return false;
    text.remove_prefix(text::kBinaryVertexWord.size());
  }
  text::BinaryChunkLine line(kind);
  for (char c : text) {
    if (!line.take(c))
      return false;
  }
  bytes = line.bytes();
  return line.complete();
}

// Whether the user's bytes from `start` on follow the raw bytes of a binary vertex chunk:
// some earlier pair of user lines opens such a chunk, and its raw bytes end at `start`.
bool follows_raw_bytes(const std::vector<std::string_view>& user, std::size_t line_index,
                       std::size_t start) {
  for (std::size_t k = 1; k < line_index; ++k) {
    std::int64_t bytes = 0, unused = 0;
    if (!reads_as_binary_line(user[k - 1], text::BinaryChunkLine::Kind::kHeader, unused) ||
        !reads_as_binary_line(user[k], text::BinaryChunkLine::Kind::kVector, bytes))
      continue;
    auto data_start =
        static_cast<std::size_t>(user[k].data() + user[k].size() - user.front().data());
    if (data_start + static_cast<std::uint64_t>(bytes) == start)
      return true;
  }
  return false;
}

// A line kept as the user's: the same bytes, or, right after lines left out, the rest of the
// user's line after something left out that ends inside it: an object left out whose text
// ends there (what follows from the byte 26 on), or whose binary vertex chunk's raw bytes end
// there (what follows them, which the walk reads as a line of its own).
bool kept_line(std::string_view line, const std::vector<std::string_view>& user, std::int64_t from,
               std::int64_t previous) {
  auto index = static_cast<std::size_t>(from - 1);
  std::string_view user_line = user[index];
  if (line == user_line)
    return true;
  if (line.empty() || line.size() >= user_line.size() || from <= previous + 1 ||
      !user_line.ends_with(line))
    return false;
  auto start = static_cast<std::size_t>(user_line.data() - user.front().data()) +
               (user_line.size() - line.size());
  return line[0] == kEndOfText || follows_raw_bytes(user, index, start);
}

Transformed transform_with(std::string_view document, const transform::Options& options,
                           std::size_t read_size) {
  Transformed run = transform_runs::run_transform(document, options, read_size, read_size);
  if (!run.ok)
    fuzz::fail("the transform failed", "");
  return run;
}

bool same_notice(const transform::Notice& a, const transform::Notice& b) {
  return a.kind == b.kind && a.line == b.line && a.object == b.object && a.axes == b.axes &&
         a.value == b.value && a.because == b.because && a.cause_line == b.cause_line;
}

bool same_notices(const std::vector<transform::Notice>& a,
                  const std::vector<transform::Notice>& b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (!same_notice(a[k], b[k]))
      return false;
  }
  return true;
}

void check_notices(const Transformed& run, std::int64_t user_lines) {
  for (const transform::Notice& notice : run.notices) {
    if (notice.line < 1 || notice.line > user_lines)
      fuzz::fail("a notice names line", std::to_string(notice.line));
    if (notice.cause_line < 0 || notice.cause_line > user_lines)
      fuzz::fail("a notice's cause is line", std::to_string(notice.cause_line));
  }
}

void check_line_origins(const Transformed& run, const std::vector<std::string_view>& user,
                        const transform::Options& options) {
  const transform_runs::LineRecorder& map = run.lines;
  std::vector<std::string_view> lines = lines_of(run.bytes);
  if (map.lines() != static_cast<std::int64_t>(lines.size()))
    fuzz::fail("the line origins count", std::to_string(map.lines()));
  std::vector<bool> named(user.size() + 1, false);
  std::int64_t previous = 0;
  for (std::int64_t line = 1; line <= map.lines(); ++line) {
    std::int64_t from = map.user_line(line);
    if (from < 1 || from > static_cast<std::int64_t>(user.size()))
      fuzz::fail("a line comes from line", std::to_string(from));
    named[static_cast<std::size_t>(from)] = true;
    if (!options.freeze_mirror) {
      if (from <= previous ||
          !kept_line(lines[static_cast<std::size_t>(line - 1)], user, from, previous))
        fuzz::fail("a kept line is not the user's line", std::to_string(from));
      previous = from;
    }
  }
  if (!options.skip_hidden) {
    for (std::size_t from = 1; from <= user.size(); ++from) {
      if (!named[from])
        fuzz::fail("a line was dropped:", std::to_string(from));
    }
  }
}

// Part of the document read, the model read again from its start, then all of it: the same
// bytes as one reading, and each notice once.
void check_restart(std::string_view document, const transform::Options& options,
                   transform::Making making, const Transformed& whole) {
  transform_runs::MemoryModel model(document);
  transform_runs::NoticeList notices;
  transform::TransformedSource source(model, options, &notices, nullptr, making);
  std::vector<char> block(1 + whole.bytes.size() / 2);
  source.read(block.data(), block.size());
  if (!source.restart())
    fuzz::fail("the transform could not start again", "");
  std::string again;
  for (std::size_t n = source.read(block.data(), block.size()); n > 0;
       n = source.read(block.data(), block.size()))
    again.append(block.data(), n);
  if (again != whole.bytes)
    fuzz::fail("read again, the document differs", "");
  if (!same_notices(notices.notices, whole.notices))
    fuzz::fail("read again, the notices differ", std::to_string(notices.notices.size()));
}

// The lookup of a line by a second reading names what the origins named.
void check_lookups(std::string_view document, const transform::Options& options,
                   const Transformed& whole) {
  std::int64_t lines = whole.lines.lines();
  std::int64_t step = lines / kLookups + 1;
  for (std::int64_t line = 1; line <= lines + 1; line += step) {
    transform_runs::MemoryModel model(document);
    std::int64_t expected =
        line <= lines ? whole.lines.user_line(line) : whole.lines.user_line(lines) + (line - lines);
    if (lines == 0)
      expected = line;
    if (transform::user_line_of(model, options, line) != expected)
      fuzz::fail("the lookup names another line for line", std::to_string(line));
  }
}

// The vertices of the mirror that the face lines are copied for: separate halves in every
// plane, so that every combination is a copy.
constexpr int kFaceVertices = 1000;
// Pieces of a copy written from held bytes.
constexpr std::size_t kCopyPiece = 7;

class StringSink final : public transform::ByteSink {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  std::string bytes_;
};

// Each line as a face line of the mirror: the copy at once and the copy in pieces agree.
void check_face_copies(const std::vector<std::string_view>& user) {
  transform::MirrorLayout layout(transform::kAllAxes, nullptr);
  for (int v = 0; v < kFaceVertices; ++v)
    layout.add_vertex(0);
  layout.finish();
  std::string storage;
  std::vector<std::int64_t> images;
  for (std::string_view raw : user) {
    std::string_view indentation = transform::indentation_of(raw);
    std::string line =
        std::string(indentation) + std::string(transform::converter_text(raw, storage));
    transform::FaceText text(line);
    transform::FaceShape shape = transform::shape_of_face(text, indentation.size(), kFaceVertices);
    if (!shape.face)
      continue;
    transform::images_of_face(line, shape, layout, images);
    transform::HeldBytes held;
    held.write(line);
    transform::FaceText held_text(held, 0, line.size());
    for (unsigned combination : layout.combinations()) {
      std::string at_once;
      transform::append_face_copy(at_once, line, shape, images, combination, "\n");
      StringSink in_pieces;
      transform::FaceCopy copy(held_text, shape, layout, combination, "\n");
      while (!copy.write_some(in_pieces, kCopyPiece)) {
      }
      if (in_pieces.bytes_ != at_once)
        fuzz::fail("the two ways of a face copy differ for", line);
    }
  }
}

// The blank-separated fields of a converter text.
std::vector<std::string_view> fields_of(std::string_view text) {
  std::vector<std::string_view> fields;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = std::min(text.find(' ', pos), text.size());
    if (end > pos)
      fields.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return fields;
}

// A stored coordinate's image in a mirror plane, by the rule: its sign turned round, or the
// negated largest value where the converter reads the coordinate as that value or more.
std::string negation_of(std::string_view field) {
  if (text::decimal_thousandths(field) == std::numeric_limits<std::int32_t>::max())
    return std::string(transform::kNegatedLargestCoordinate);
  if (field.starts_with('-'))
    return std::string(field.substr(1));
  return "-" + std::string(field.substr(field.starts_with('+') ? 1 : 0));
}

// Each vertex line as one of a mirror in every plane: every combination's copy, read as the
// converter reads it, holds the stored fields with the coordinates of its planes negated.
void check_vertex_copies(const std::vector<std::string_view>& user) {
  std::string storage, copy_storage;
  for (std::string_view raw : user) {
    std::string_view text = transform::converter_text(raw, storage);
    double point[transform::kAxes];
    bool is_vertex = false;
    if (!transform::read_vertex_line(text, point, is_vertex) || !is_vertex)
      continue;
    std::vector<std::string_view> stored = fields_of(text);
    for (unsigned combination = 1; combination <= transform::kAllAxes; ++combination) {
      std::string copy;
      transform::append_mirrored_vertex_line(copy, raw, combination);
      std::vector<std::string_view> copied =
          fields_of(transform::converter_text(copy, copy_storage));
      bool same = copied.size() == stored.size();
      for (std::size_t k = 0; same && k < stored.size(); ++k) {
        bool negated = k < transform::kAxes && (combination >> k & 1u) != 0;
        same = copied[k] == (negated ? negation_of(stored[k]) : std::string(stored[k]));
      }
      if (!same)
        fuzz::fail("a vertex copy is not the stored line's image for", std::string(raw));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  fuzz::FreshDirectory directory;
  unsigned choice = data[0];
  std::size_t read_size = 1 + (choice >> kReadSizeShift) * 97;
  std::string_view document(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string_view> user = lines_of(document);
  auto user_lines = static_cast<std::int64_t>(user.size());

  Transformed plain = transform_with(document, transform::Options{}, kWholeBlock);
  if (plain.bytes != document || plain.changed)
    fuzz::fail("without options the document changed", "");
  check_line_origins(plain, user, transform::Options{});
  check_notices(plain, user_lines);

  transform::Options options{.freeze_mirror = (choice & kFreezeBit) != 0,
                             .skip_hidden = (choice & kSkipBit) != 0};
  Transformed chosen = transform_with(document, options, kWholeBlock);
  if (!chosen.changed && chosen.bytes != document)
    fuzz::fail("the document changed without a change", "");
  check_line_origins(chosen, user, options);
  check_notices(chosen, user_lines);

  Transformed in_pieces = transform_with(document, options, read_size);
  if (in_pieces.bytes != chosen.bytes || !same_notices(in_pieces.notices, chosen.notices))
    fuzz::fail("read in pieces of", std::to_string(read_size));
  // Made ahead on the worker thread for inputs of odd length, as read for the others.
  check_restart(document, options,
                size % 2 == 1 ? transform::Making::kAhead : transform::Making::kAsRead, chosen);
  check_lookups(document, options, chosen);
  check_face_copies(user);
  check_vertex_copies(user);
  return 0;
}
