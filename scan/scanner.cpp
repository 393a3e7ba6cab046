// scan: stage 1, the MQO scanner. Copies the MQO document without tabs into "tmp.$$$",
// classifies that copy line by line (scan/classifier.cpp) and splits it into the work files
// "mat.$$$", "ver.$$$", "vern.$$$" and "face.$$$".
#include "scan/scanner.h"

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

Outputs outputs_of(Stage1Output output) {
  Outputs outputs;
  if (output == Stage1Output::kWorkFiles) {
    outputs.vertex_lines = VertexLinesTo::kWorkFile;
    outputs.faces_routed = false;
  }
  return outputs;
}

}  // namespace

// Copies the document without its tabs into "tmp.$$$" and reads that copy back. False when
// "tmp.$$$" cannot be created or read back, or when the document holds a binary vertex
// chunk that cannot be read (error number 1: nothing is classified).
bool make_tab_free_copy(Scanner& s, platform::TextFile* mqo) {
  Conversion& c = s.conversion;
  platform::TextFile* tmp = c.work_files.create(WorkFile::kTmp);
  if (tmp == nullptr) {
    fail_to_create(s, WorkFile::kTmp);
    return false;
  }
  platform::keep_bare_line_feeds(tmp);  // read back by the classifier alone
  s.console.print(kCreatingTmp);
  s.console.show();  // the copy of a large model takes a while
  bool readable = copy_without_tabs(mqo, tmp, s.copy);
  s.console.print(kFinishTmp);
  bool copied = c.work_files.finish_writing(WorkFile::kTmp);
  if (!copied) {
    fail_to_create(s, WorkFile::kTmp);  // the disk took only part of the copy
    return false;
  }
  if (!readable) {
    fail(c, Failure::kUnreadable, place_of_failed_chunk(s));
    return false;
  }
  s.files.tmp = c.work_files.read_back(WorkFile::kTmp);
  s.line.file = s.files.tmp;
  if (s.files.tmp == nullptr) {
    fail(c, Failure::kCannotOpenWork, c.work_files.failure_place(WorkFile::kTmp));
    return false;
  }
  return true;
}

// Creates "ver.$$$", "vern.$$$" and "face.$$$"; stops at the first that cannot be created.
// A second reading creates anew only the files it writes. All three are created whichever
// way the faces go, so that a directory where one cannot be made fails every conversion.
bool create_other_work_files(Scanner& s) {
  Conversion& c = s.conversion;
  s.console.print(kCreatingOthers);
  bool again = !s.outputs.model_parts;
  std::pair<WorkFile, platform::TextFile**> files[] = {{WorkFile::kVer, &s.files.ver},
                                                       {WorkFile::kVern, &s.files.vern},
                                                       {WorkFile::kFace, &s.files.face}};
  for (auto [file, held] : files) {
    if (again && (file == WorkFile::kVern ||
                  (file == WorkFile::kVer && s.outputs.vertex_lines != VertexLinesTo::kWorkFile)))
      continue;
    *held = c.work_files.create(file);
    if (*held == nullptr) {
      fail_to_create(s, file);
      return false;
    }
  }
  s.console.print(kFinishOthers);
  direct_outputs(s);
  // Nothing is written into "ver.$$$" and "face.$$$" while the vertex lines go into the
  // SURF file and the faces are routed: their descriptors are let go, so that no more files
  // are open than with kWorkFiles, which lets the model go instead. Their names stay, and so does
  // what the clean-up knows of them.
  if (s.outputs.vertex_lines == VertexLinesTo::kSurf) {
    c.work_files.close(WorkFile::kVer);
    s.files.ver = nullptr;
  }
  if (s.outputs.faces_routed) {
    c.work_files.close(WorkFile::kFace);
    s.files.face = nullptr;
  }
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

Stage1Result run_stage1(platform::OwnedTextFile& mqo, platform::TextFile* surf,
                        Conversion& conversion, Stage1Output output) {
  Scanner s(conversion, conversion.console, surf, outputs_of(output));
  start_stage1(s);
  bool copied = make_tab_free_copy(s, mqo.get());
  if (output == Stage1Output::kWorkFiles)
    mqo.discard();  // read whole: its descriptor is free for the work files
  if (copied && create_other_work_files(s))
    run_classifier(s);
  Stage1Result result;
  result.handover = hand_over(s);
  close_work_files(s);
  print_summary(s);
  hand_over_counts(s, result.handover);
  result.object_count = s.object_count;
  begin_surf_again(s, mqo.get(), result.handover);
  if (result.handover.face_text_written)
    mqo.discard();  // nothing reads it again
  return result;
}

}  // namespace scan
