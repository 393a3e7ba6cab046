// scan: stage 1, the MQO scanner. Reads the model once, in large blocks: each block is copied
// without tabs into "tmp.$$$" and classified line by line in memory (scan/classifier.cpp),
// which splits the model into the work files "mat.$$$", "ver.$$$", "vern.$$$" and
// "face.$$$".
#include "scan/scanner.h"

#include <optional>
#include <utility>

#include "platform/clock.h"
#include "scan/messages.h"
#include "scan/stage1_state.h"

namespace scan {

using core::Conversion;
using core::Failure;
using core::WorkFile;

namespace {

// Announces stage 1 and reads the clock that the elapsed time counts from.
void start_stage1(Scanner& s) {
  s.console.print(kStage1Start);
  s.conversion.start_time = platform::milliseconds();
}

// Where the vertex lines and the face text go.
void direct_outputs(Scanner& s) {
  if (s.outputs.vertex_lines == VertexLinesTo::kSurf)
    s.vertex_lines.to_surf(s.surf);
  else if (s.outputs.vertex_lines == VertexLinesTo::kWorkFile)
    s.vertex_lines.to_file(s.files.ver);
  if (s.outputs.faces_routed)
    s.faces.route(&s.material_count);
  else
    s.faces.to_file(s.files.face);
}

// A SURF file written as it stands (a device, a FIFO) would show what stage 1 writes before
// the copy is known to be whole: its vertex lines go into "ver.$$$" for stage 2, and its
// header lines wait for the copy.
Outputs outputs_of(const Stage1Options& options) {
  Outputs outputs;
  if (options.output == Stage1Output::kWorkFiles || !options.surf_placed_later)
    outputs.vertex_lines = VertexLinesTo::kWorkFile;
  if (options.output == Stage1Output::kWorkFiles)
    outputs.faces_routed = false;
  outputs.surf_header_waits = !options.surf_placed_later;
  return outputs;
}

// Creates "tmp.$$$" for the copy; false, with the conversion failed, when it cannot be.
bool create_copy(Scanner& s) {
  s.files.tmp = s.conversion.work_files.create(WorkFile::kTmp);
  if (s.files.tmp == nullptr) {
    fail_to_create(s, WorkFile::kTmp);
    return false;
  }
  platform::keep_bare_line_feeds(s.files.tmp);  // only this program reads it
  return true;
}

// The failures of the conversion, as they stood before the classifier ran.
struct Failures {
  explicit Failures(const Conversion& c)
      : error_number(c.error_number),
        surf_write_failed(c.surf_write_failed),
        printed(c.failures_printed),
        first(c.first_failure),
        first_place(c.first_failure_place) {}
  void restore(Conversion& c) const {
    c.error_number = error_number;
    c.surf_write_failed = surf_write_failed;
    c.failures_printed = printed;
    c.first_failure = first;
    c.first_failure_place = first_place;
  }
  int error_number;
  bool surf_write_failed;
  unsigned printed;
  std::optional<Failure> first;
  core::FailurePlace first_place;
};

// The classifier reads the copy while it is being made, but what it prints and the failures
// it finds count only once the copy is known to be whole, as if the copy had been made
// first: until then its lines are held back, and its failures can be set back.
class Provisional {
 public:
  explicit Provisional(Conversion& c) : c_(c), console_(c.console), failures_(c) {
    c.console = core::ConsoleSink(held_);
  }
  ~Provisional() { c_.console = console_; }
  Provisional(const Provisional&) = delete;
  Provisional& operator=(const Provisional&) = delete;

  // The conversion prints to its console again; what was held back waits.
  void stop_holding() { c_.console = console_; }
  // What was held back is printed; false when it could not be kept.
  [[nodiscard]] bool keep() { return held_.print_to(c_.console); }
  // What was held back is forgotten, and the failures are those recorded when the holding
  // began.
  void drop() {
    held_.clear();
    failures_.restore(c_);
  }

 private:
  Conversion& c_;
  core::ConsoleSink console_;
  Failures failures_;
  core::HeldBackLines held_;
};

// What the classifier found is forgotten: the work files it wrote are empty again, and the
// summary and the hand-over see a model of which nothing was classified.
void forget_classification(Scanner& s) {
  std::pair<WorkFile, platform::TextFile*> written[] = {{WorkFile::kVer, s.files.ver},
                                                        {WorkFile::kVern, s.files.vern},
                                                        {WorkFile::kFace, s.files.face},
                                                        {WorkFile::kMat, s.files.mat}};
  for (auto [file, held] : written) {
    if (held != nullptr)
      static_cast<void>(s.conversion.work_files.write_anew(file));
  }
  s.files.ver = s.files.vern = s.files.face = s.files.mat = nullptr;
  s.vertex_lines = VertexSink();
  s.faces = FaceSink();
  s.late_document_header = false;
  s.search_file_due = false;
  s.surf_headers_due = 0;
  s.header_flag = false;
  s.end_flag = false;
  s.line_count = 0;
  s.object_count = 0;
  s.material_count = 0;
  s.total_vertex_count = 0;
  s.total_face_count = 0;
  s.material_header_line = 0;
}

// Why a copy is not whole.
enum class CopyProblem { kNone, kNotWritten, kUnreadableChunk, kModelNotRead };

CopyProblem problem_of(Scanner& s, const TabFreeCopy& copy, const platform::ByteSource& model) {
  if (!s.conversion.work_files.finish_writing(WorkFile::kTmp))
    return CopyProblem::kNotWritten;  // the disk took only part of the copy
  if (!copy.readable())
    return CopyProblem::kUnreadableChunk;
  if (model.error() != platform::kNoFileError)
    return CopyProblem::kModelNotRead;
  return CopyProblem::kNone;
}

// A copy that is not whole fails the conversion.
void fail_copy(Scanner& s, CopyProblem problem, const platform::ByteSource& model) {
  Conversion& c = s.conversion;
  switch (problem) {
    case CopyProblem::kNotWritten:
      fail_to_create(s, WorkFile::kTmp);
      return;
    case CopyProblem::kUnreadableChunk:
      fail(c, Failure::kUnreadable, place_of_failed_chunk(s));
      return;
    case CopyProblem::kModelNotRead: {
      core::FailurePlace place = core::place_of_file_error(c.model_name, model.error());
      place.what = kModelNotRead;
      fail(c, Failure::kCannotOpenWork, place);
      return;
    }
    case CopyProblem::kNone:
      return;
  }
}

// What the classifier found counts: its lines are printed, and what it put off is done.
void keep_classification(Scanner& s, Provisional& provisional) {
  if (!provisional.keep()) {
    core::FailurePlace place;
    place.what = kHeldLinesScratchFailed;
    fail(s.conversion, Failure::kCannotCreateWork, place);
  }
  if (s.search_file_due)
    s.conversion.work_files.remove_stale_search_file();
  for (; s.surf_headers_due > 0; --s.surf_headers_due)
    platform::write_text(s.surf, kSurfHeaderLine);
}

}  // namespace

// Creates "ver.$$$", "vern.$$$" and "face.$$$", printing nothing; stops at the first that
// cannot be created and returns it. A second reading creates anew only the files it writes.
// All three are created whichever way the faces go, so that a directory where one cannot be
// made fails every conversion.
std::optional<WorkFile> create_other_work_files(Scanner& s) {
  Conversion& c = s.conversion;
  bool again = !s.outputs.model_parts;
  std::pair<WorkFile, platform::TextFile**> files[] = {{WorkFile::kVer, &s.files.ver},
                                                       {WorkFile::kVern, &s.files.vern},
                                                       {WorkFile::kFace, &s.files.face}};
  for (auto [file, held] : files) {
    if (again && (file == WorkFile::kVern ||
                  (file == WorkFile::kVer && s.outputs.vertex_lines != VertexLinesTo::kWorkFile)))
      continue;
    *held = c.work_files.create(file);
    if (*held == nullptr)
      return file;
  }
  direct_outputs(s);
  // Nothing is written into "ver.$$$" and "face.$$$" while the vertex lines go into the
  // SURF file and the faces are routed: their descriptors are let go. Their names stay, and
  // so does what the clean-up knows of them.
  if (s.outputs.vertex_lines == VertexLinesTo::kSurf) {
    c.work_files.close(WorkFile::kVer);
    s.files.ver = nullptr;
  }
  if (s.outputs.faces_routed) {
    c.work_files.close(WorkFile::kFace);
    s.files.face = nullptr;
  }
  return std::nullopt;
}

// The model copied without tabs into "tmp.$$$", each block classified as it is copied; the
// lines print as if the copy came first: "tmp.$$$" is created, the copy made, the other work
// files created, then the model classified. False when a file cannot be created or written,
// or the copy is not whole: nothing of the classifier counts then.
bool read_model(Scanner& s, platform::ByteSource& model, std::size_t block_size) {
  if (!create_copy(s))
    return false;
  s.console.print(kCreatingTmp);
  s.console.show();  // the copy of a large model takes a while
  std::optional<WorkFile> not_created = create_other_work_files(s);
  ModelBytes bytes(model, block_size);
  TabFreeCopy copy(bytes, s.files.tmp, s.copy);
  s.line.source = &copy;
  Provisional provisional(s.conversion);
  if (!not_created)
    run_classifier(s);
  copy.copy_rest();
  provisional.stop_holding();
  s.console.print(kFinishTmp);
  if (CopyProblem problem = problem_of(s, copy, model); problem != CopyProblem::kNone) {
    provisional.drop();
    forget_classification(s);
    fail_copy(s, problem, model);
    return false;
  }
  s.console.print(kCreatingOthers);
  if (not_created) {
    provisional.drop();
    forget_classification(s);
    fail_to_create(s, *not_created);
    return false;
  }
  s.console.print(kFinishOthers);
  keep_classification(s, provisional);
  return true;
}

// Ends the writing of the work files and removes "tmp.$$$". A work file the disk did not
// take whole would give stage 2 part of the model, so it fails the conversion as a work file
// that cannot be created.
void close_work_files(Scanner& s) {
  core::WorkFiles& files = s.conversion.work_files;
  std::pair<WorkFile, platform::TextFile*> written_by_stage1[] = {{WorkFile::kMat, s.files.mat},
                                                                  {WorkFile::kVer, s.files.ver},
                                                                  {WorkFile::kVern, s.files.vern},
                                                                  {WorkFile::kFace, s.files.face}};
  for (auto [file, held] : written_by_stage1) {
    if (held != nullptr && !files.finish_writing(file))
      fail_to_create(s, file);
  }
  files.remove(WorkFile::kTmp);
}

Stage1Result run_stage1(platform::ByteSource& model, platform::TextFile* surf,
                        Conversion& conversion, const Stage1Options& options) {
  Scanner s(conversion, conversion.console, surf, outputs_of(options));
  start_stage1(s);
  read_model(s, model, options.block_size);
  Stage1Result result;
  result.handover = hand_over(s);
  close_work_files(s);
  print_summary(s);
  hand_over_counts(s, result.handover);
  result.object_count = s.object_count;
  begin_surf_again(s, model, options.block_size, result.handover);
  return result;
}

}  // namespace scan
