// transform: the model as the modelling program shows it, as an MQO document that the usual
// conversion reads. Mirrored objects can be frozen (the halves the modeller only shows are
// added as vertices and faces of their own), hidden objects left out; everything else passes
// through byte for byte. Without any option nothing changes, and the notices say what the
// SURF file will lack.
//
// What a frozen mirror is:
// - The planes are those of "mirror_axis" (1 X, 2 Y, 4 Z, any sum; X when the line is
//   missing). For each combination of them a copy of the stored vertices is added with
//   those coordinates negated: 1, 3 or 7 copies. Text coordinates are negated by their sign
//   alone, binary ones by their sign bit, so every copy is exact; a text coordinate at or
//   beyond the largest value a SURF file holds gets the negative of that value, so that the
//   copy is still the stored vertex's exact image.
// - Each copy's faces keep their materials. A copy made by one or three reflections lists
//   each face's vertices in reverse order, so that it faces outwards; a copy made by two is
//   a half turn and keeps the order. UV and COL lists follow the vertices; UID and N, which
//   belong to the stored face alone, are left out of the copies. Face lines of any length
//   are copied.
// - "mirror 2" (connected): a vertex within "mirror_dis" of a plane (exactly on it when the
//   line is missing) is its own image in that plane, so the copies share it instead of
//   adding their own. A face that lies in the plane is copied all the same, onto the same
//   vertices, so each combination adds exactly the stored number of faces.
// - The planes are the object's own axes. "scale" never moves them, nor do "rotation" and
//   "translation" lines of zeros. Other rotations and translations, and any "local..."
//   line, would move them in ways a document does not pin down: such a mirror stays as
//   stored, and a notice says so. So does a mirror mode other than 1 and 2, a vertex chunk
//   with a line that is not three numbers, a binary chunk the converter cannot read, and a
//   binary chunk with a coordinate whose negation a SURF file cannot hold exactly.
// - The "mirror" lines stay in the transformed document, which only the converter reads.
// An object's attributes (mirror, visible, patch, its frame) are those before its first
// chunk; a face whose indices are not all vertices of the object gets no copies.
//
// The user's document is read once, from its start, as the transformed document is read:
// the transform makes the next bytes when its reader asks for them, and keeps only a few
// blocks of them. A mirrored object's vertex and face chunks wait until their end, since the
// counts on their header lines change, and so do an object's first lines while skip_hidden
// cannot yet tell whether it is hidden; what waits is held in memory up to a limit and in
// unnamed scratch files beyond it, and so are the planes that a connected mirror's vertices
// lie on. Memory therefore stays the same whatever the document holds.
//
// Line numbers count the line feeds of the bytes as stored, as an editor counts lines;
// binary vertex data counts the line feeds among its bytes too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/byte_source.h"

namespace transform {

struct Options {
  // Each mirrored object gets the halves its mirror shows, as vertices and faces of their own.
  bool freeze_mirror = false;
  // Objects with "visible 0" are left out with all their lines.
  bool skip_hidden = false;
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
  kFrameMovesPlanes,   // a rotation, translation or local frame moves the mirror planes
  kUnknownMode,        // a mirror mode other than 1 (separate) and 2 (connected)
  kVerticesNotRead,    // a vertex line that is no three numbers, or too long
  kBinaryNotRead,      // a binary vertex chunk that does not have the expected form
  kBinaryBeyondRange,  // a binary coordinate whose negation a SURF file cannot hold exactly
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
  // kMirrorKept for kVerticesNotRead and kBinaryBeyondRange: the line that keeps the mirror.
  std::int64_t cause_line = 0;
};

// Told of each notice as the transform finds it: those of an object once its attributes are
// known (its first chunk), a mirror kept as stored once the chunk that keeps it has been read.
class NoticeSink {
 public:
  virtual ~NoticeSink() = default;
  virtual void notice(const Notice& notice) = 0;
};

// Told, for each line of the transformed document as it begins, the user's line it comes
// from: the line itself for a line passed through, the stored line for a mirrored copy, the
// header line for a header whose count changed. A line that copies began and a stored line
// ended is told again, with the stored line.
class LineOrigins {
 public:
  virtual ~LineOrigins() = default;
  // `line` and `user_line` count from 1.
  virtual void line_from(std::int64_t line, std::int64_t user_line) = 0;
};

class Transformer;

// The transformed document of the bytes of `model`, read from its start, as a byte source
// for the conversion. `notices` and `origins` may be null, and must outlive the source.
// A scratch file that cannot be made or written ends the document: read gives nothing more,
// error() says kScratchFileError and scratch_failed() is true. A model that cannot be read
// ends it likewise, error() giving the model's reason.
//
// Where the bytes are made: ahead of the reader on a worker thread, or in read.
enum class Making { kAhead, kAsRead };

// With Making::kAhead and without `origins`, the transform makes the bytes ahead of the
// reader, a few blocks at most, on a worker thread (platform/worker_thread.h), so that it
// works while the reader works on what it took; the model is read there and must not be used
// otherwise until the source is gone. The notices are given on the reader's thread, in read,
// before the bytes made after them; an exception (memory that runs out) reaches the reader in
// read where it came. Otherwise everything is done in read, on the reader's thread, and so it
// is where no thread can be started. Made ahead, the walk pays for handing each block to the
// reader's thread: that pays off where it makes copies (frozen mirrors), not where it only
// looks at the lines it passes on.
class TransformedSource final : public platform::ByteSource {
 public:
  TransformedSource(platform::ByteSource& model, const Options& options,
                    NoticeSink* notices = nullptr, LineOrigins* origins = nullptr,
                    Making making = Making::kAhead);
  ~TransformedSource() override;
  TransformedSource(const TransformedSource&) = delete;
  TransformedSource& operator=(const TransformedSource&) = delete;

  std::size_t read(char* out, std::size_t capacity) override;
  // Reads the model again from its start and transforms it anew. No notice is given twice:
  // those of the lines read before are not given again.
  bool restart() override;
  int error() const override;

  // Reads on to the end of the document and drops what is left of it, so that the notices
  // of every line have been given (a conversion that failed stops reading early). False when
  // the document ended by a failure.
  bool read_to_end();

  bool scratch_failed() const;
  // Whether some object has been frozen or left out in what was read so far.
  bool changed() const;

 private:
  class OnceOnly;
  class Ahead;
  // A reading of the model from its start, and its end.
  void begin_reading();
  void read_here();
  void end_reading();

  platform::ByteSource& model_;
  Options options_;
  LineOrigins* origins_;
  Making making_;
  NoticeSink* notices_to_;
  std::int64_t given_steps_ = 0;  // the furthest step whose notices were given
  std::unique_ptr<OnceOnly> notices_;
  std::unique_ptr<Transformer> transformer_;  // reading here
  std::unique_ptr<Ahead> ahead_;              // reading ahead, on a worker thread
  int restart_error_ = platform::kNoFileError;
};

// What error() of a TransformedSource says when a scratch file failed: a reason of the
// transform's own, beside the system's codes.
inline constexpr int kScratchFileError = -100;

// The line of the user's document that line `line` of the transformed document comes from;
// a line past the end of the transformed document follows the user's line of its last one.
// Reads the model again from its start, as far as that line; 0 when it cannot be read again.
std::int64_t user_line_of(platform::ByteSource& model, const Options& options, std::int64_t line);

}  // namespace transform
