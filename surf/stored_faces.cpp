// surf: the routed passes. Stage 1 routed every face to the pass that takes it
// (core/face_router.h): each pass writes its faces from the store, in the order of the
// model, with the counts and report lines of a face-file pass. The face work files are
// written only where an outcome leaves them: when the material loop ends before every face
// counted by stage 1 was written, "face.$$$" and "facd.$$$" are made what the passes that
// ran leave, from the model read again. Where stage 1 could not route the faces, the passes
// are face-file passes over "face.$$$", which the model read again gives them.
#include <cstring>
#include <string>
#include <string_view>

#include "core/face_filter.h"
#include "surf/face_blocks.h"
#include "surf/stage2_state.h"
#include "text/numbers.h"

namespace surf {
namespace {

// The face blocks of one pass, from its records: each record is an index text and a line
// feed, in pieces of any size.
class BlockWriter {
 public:
  explicit BlockWriter(Stage2State& s) : s_(s), text_(face_block_text(s)), out_(s.face_blocks) {
    out_.reserve(kFaceOutputBlock, 0);
  }

  void take(std::string_view bytes) {
    while (!bytes.empty()) {
      if (!in_record_) {
        put(text_.head);
        in_record_ = true;
      }
      std::size_t line_feed = bytes.find('\n');
      if (line_feed == std::string_view::npos) {
        put(bytes);
        return;
      }
      put(bytes.substr(0, line_feed));
      put(text_.tail);
      in_record_ = false;
      count_face(s_);
      faces_ = text::saturating_add(faces_, 1);
      bytes.remove_prefix(line_feed + 1);
    }
  }

  std::int32_t finish() {
    write_out();
    return faces_;
  }

 private:
  // Into the buffer; what does not fit goes out first, and text larger than the buffer goes
  // out by itself.
  void put(std::string_view text) {
    if (held_ + text.size() > out_.size()) {
      write_out();
      s_.conversion->console.keep_up();
      if (text.size() > out_.size()) {
        platform::write_stored_text(s_.surf_file, text);
        return;
      }
    }
    std::memcpy(out_.data() + held_, text.data(), text.size());
    held_ += text.size();
  }

  void write_out() {
    platform::write_stored_text(s_.surf_file, std::string_view(out_.data(), held_));
    held_ = 0;
  }

  Stage2State& s_;
  FaceBlockText text_;
  platform::GrowingBuffer& out_;  // room for the face blocks not yet written
  std::size_t held_ = 0;
  bool in_record_ = false;
  std::int32_t faces_ = 0;
};

void emit_stored_pass(Stage2State& s, std::int32_t pass) {
  core::FaceStore& store = *s.handover.routed_faces;
  std::int32_t face_count = 0;
  // Every face's pass is at most the material count: the catch-all pass's.
  if (pass >= 0 && pass <= s.handover.material_count) {
    BlockWriter writer(s);
    if (!store.read(static_cast<std::uint32_t>(pass),
                    [&writer](std::string_view bytes) { writer.take(bytes); })) {
      fail_create(s);
      return;
    }
    face_count = writer.finish();
  }
  end_face_pass(s, face_count);
}

// "face.$$$" as stage 1 writes it, from the model read again.
bool write_face_text(Stage2State& s) {
  if (s.handover.face_text_written)
    return true;
  if (s.face_text == nullptr || !s.face_text->write_face_text(*s.conversion)) {
    if (!failed(s))
      fail_create(s, core::WorkFile::kFace);
    return false;
  }
  s.handover.face_text_written = true;
  return true;
}

// Copies one work file into another, both through the conversion's handles.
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

// "face.$$$" and "facd.$$$" as the passes before `next_pass` leave them: the face text
// without the faces of those passes; "face.$$$" as stage 1 wrote it when none ran.
void leave_face_files(Stage2State& s, std::int32_t next_pass) {
  s.handover.routed_faces.reset();
  if (!write_face_text(s) || next_pass == 0)
    return;
  platform::TextFile* face = read_back_or_fail(s, core::WorkFile::kFace);
  if (face == nullptr)
    return;
  platform::TextFile* facd = write_anew_or_fail(s, core::WorkFile::kFacd);
  if (facd == nullptr)
    return;
  core::FaceTextFilter filter(facd, s.handover.material_count, next_pass);
  for (std::string_view block = platform::read_text_block(face); !block.empty();
       block = platform::read_text_block(face))
    filter.write(block);
  filter.end();
  if (!filter.written()) {
    fail_create(s, core::WorkFile::kFacd);
    return;
  }
  if (!finish_writing_or_fail(s, core::WorkFile::kFacd))
    return;
  copy_work_file(s, core::WorkFile::kFacd, core::WorkFile::kFace);
}

}  // namespace

void emit_faces(Stage2State& s) {
  core::Conversion& c = *s.conversion;
  std::int32_t pass = s.material_number - 1;
  if (s.handover.routed_faces && pass != s.next_stored_pass) {
    leave_face_files(s, s.next_stored_pass);  // passes out of their order: face-file passes
    if (failed(s))
      return;
  }
  if (s.handover.routed_faces) {
    // "facd.$$$" is created at the first pass, empty, where a face-file pass creates it, so
    // that a name that cannot take it fails the conversion whichever passes run.
    if (pass == 0 && !c.work_files.created(core::WorkFile::kFacd)) {
      if (write_anew_or_fail(s, core::WorkFile::kFacd) == nullptr)
        return;
      c.work_files.close(core::WorkFile::kFacd);  // nothing is written into it here
    }
    emit_stored_pass(s, pass);
    s.next_stored_pass = text::saturating_add(s.next_stored_pass, 1);
    return;
  }
  if (!write_face_text(s))
    return;
  emit_faces_from_face_file(s);
}

void settle_stored_faces(Stage2State& s) {
  if (!s.handover.routed_faces)
    return;
  int error = s.conversion->error_number;
  if (error == core::kErrorCannotCreateWork || error == core::kErrorCannotOpenWork)
    return;  // the clean-up removes the face work files
  leave_face_files(s, s.next_stored_pass);
}

}  // namespace surf
