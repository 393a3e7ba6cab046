// transform: the model as the modeller shows it, written out as an MQO document that the
// usual conversion then reads. Mirrored objects can be frozen (the halves the modeller only
// shows are added as vertices and faces of their own), hidden objects left out; everything
// else passes through byte for byte. Without any option nothing changes, and the notices
// say what the SURF file will lack.
//
// What a frozen mirror is:
// - The planes are those of "mirror_axis" (1 X, 2 Y, 4 Z, any sum; X when the line is
//   missing). For each combination of them a copy of the stored vertices is added with
//   those coordinates negated: 1, 3 or 7 copies. Text coordinates are negated by their sign
//   alone, binary ones by their sign bit, so every copy is exact.
// - Each copy's faces keep their materials. A copy made by one or three reflections lists
//   each face's vertices in reverse order, so that it faces outwards; a copy made by two is
//   a half turn and keeps the order. UV and COL lists follow the vertices; UID and N, which
//   belong to the stored face alone, are left out of the copies.
// - "mirror 2" (connected): a vertex within "mirror_dis" of a plane (exactly on it when the
//   line is missing) is its own image in that plane, so the copies share it instead of
//   adding their own. A face that lies in the plane is copied all the same, onto the same
//   vertices, so each combination adds exactly the stored number of faces.
// - The planes are the object's own axes. "scale" never moves them, nor do "rotation" and
//   "translation" lines of zeros. Other rotations and translations, and any "local..."
//   line, would move them in ways a document does not pin down: such a mirror stays as
//   stored, and a notice says so. So does a mirror mode other than 1 and 2, a vertex chunk
//   with a line that is not three numbers, and a binary chunk the converter cannot read.
// - The "mirror" lines stay in the transformed document, which only the converter reads.
// An object's attributes (mirror, visible, patch, its frame) are those before its first
// chunk; a face whose indices are not all vertices of the object gets no copies.
//
// The user's document is read once, line by line, in bounded memory. A mirrored object's
// vertex and face chunks wait in a scratch file until their end, since the counts on their
// header lines change; the copies are made from there. So do an object's first lines while
// skip_hidden cannot yet tell whether it is hidden. A connected mirror keeps the vertices
// that lie on a mirror plane in memory, a few bytes each, since faces may name any of them;
// the line map grows by a few bytes for each stretch of lines that is not passed through.
//
// Line numbers count the line feeds of the bytes as stored, as an editor counts lines;
// binary vertex data counts the line feeds among its bytes too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scratch_file.h"
#include "platform/text_file.h"
#include "transform/line_map.h"

namespace transform {

struct Options {
  // Each mirrored object gets the halves its mirror shows, as vertices and faces of its own.
  bool freeze_mirror = false;
  // Objects with "visible 0" are left out with all their lines.
  bool skip_hidden = false;
};

// Where the bytes of the user's document come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `capacity` bytes as stored; 0 at the end.
  virtual std::size_t read(char* out, std::size_t capacity) = 0;
};

// Where the transformed document goes.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

// A file open for reading, read as stored (no line-end translation, a byte 26 ends nothing).
class TextFileSource : public ByteSource {
 public:
  explicit TextFileSource(platform::TextFile* file) : file_(file) {}
  std::size_t read(char* out, std::size_t capacity) override {
    return platform::read_raw_bytes(file_, out, capacity);
  }

 private:
  platform::TextFile* file_;
};

// Bytes in memory, for tests and fuzzing.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t read(char* out, std::size_t capacity) override;

 private:
  std::string_view bytes_;
};

// A scratch file, written as given; its owner checks written() afterwards.
class ScratchFileSink : public ByteSink {
 public:
  explicit ScratchFileSink(platform::ScratchFile& file) : file_(file) {}
  void write(std::string_view bytes) override { file_.write(bytes); }

 private:
  platform::ScratchFile& file_;
};

// The transformed document in memory, for tests and fuzzing.
class StringSink : public ByteSink {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Drops the document: for the notices alone.
class DiscardSink : public ByteSink {
 public:
  void write(std::string_view) override {}
};

enum class NoticeKind {
  kMirrored,    // mirrored, converted as stored; freeze_mirror would add the rest
  kMirrorKept,  // mirrored, and freeze_mirror was asked for, but the mirror cannot be frozen
  kHidden,      // hidden, converted all the same; skip_hidden would leave it out
  kSubdivided,  // subdivided by the modeller: only the control cage is converted
};

// Why a mirror stays as stored although freeze_mirror was asked for.
enum class KeptBecause {
  kNothing,
  kFrameMovesPlanes,  // a rotation, translation or local frame moves the mirror planes
  kUnknownMode,       // a mirror mode other than 1 (separate) and 2 (connected)
  kVerticesNotRead,   // a vertex line that is no three numbers, or too long
  kBinaryNotRead,     // a binary vertex chunk that does not have the expected form
};

// The mirror planes, as bits.
inline constexpr unsigned kAxisX = 1;
inline constexpr unsigned kAxisY = 2;
inline constexpr unsigned kAxisZ = 4;
inline constexpr unsigned kAllAxes = kAxisX | kAxisY | kAxisZ;

struct Notice {
  NoticeKind kind = NoticeKind::kMirrored;
  std::int64_t line = 0;   // the line of the user's document that says it
  std::string object;      // the object's name as stored (Shift_JIS bytes)
  unsigned axes = 0;       // kMirrored, kMirrorKept: the mirror planes
  std::int32_t value = 0;  // kSubdivided: the patch value; kMirrorKept for kUnknownMode: the mode
  KeptBecause because = KeptBecause::kNothing;
};

struct Result {
  // False when a scratch file could not be made or written: the transformed document is
  // then incomplete and must not be converted.
  bool ok = true;
  bool changed = false;         // some object was frozen or left out
  std::vector<Notice> notices;  // in the order of their lines
  LineMap line_map;             // the transformed document's lines back to the user's
};

// Reads the user's document from `model` and writes the transformed document to `out`.
Result transform_model(ByteSource& model, ByteSink& out, const Options& options);

// One notice as the line the command line prints (without its line feed), for example
//   mqo2srf: box.mqo:25: warning: object "body" is mirrored (Y, Z); only its stored half is
//   converted; --freeze-mirror converts the whole
// `file` is the name of the user's document as the user gave it.
std::string format_notice(std::string_view file, const Notice& notice);

// What a notice says after its place "mqo2srf: FILE:LINE: ", for a front end that writes the
// file's name and the model's text each as its console wants them:
//   warning: object "body" is mirrored (Y, Z); only its stored half is converted; ...
std::string notice_message(const Notice& notice);

// Every notice, each on a line of its own, with its line feed.
std::string format_notices(std::string_view file, const std::vector<Notice>& notices);

}  // namespace transform
