// scan: the work files, fixed-name text files in the current directory through which
// stage 1 hands the model to stage 2.
#pragma once

#include <array>
#include <string_view>

#include "platform/text_file.h"

namespace scan {

enum class WorkFile {
  kTmp,    // "tmp.$$$": the MQO document without tabs
  kVer,    // "ver.$$$": all vertex lines
  kVern,   // "vern.$$$": one vertex count per vertex chunk
  kFace,   // "face.$$$": face lines in groups, one group per face chunk
  kMat,    // "mat.$$$": one material per line and the catch-all material line
  kFacd,   // "facd.$$$": the faces a face pass did not take
  kSc,     // "sc.$$$": translucency pairs
  kSerch,  // "serch.$$$": no longer written; a stale one of an earlier run is removed
};
inline constexpr int kWorkFileCount = 8;

std::string_view work_file_name(WorkFile file);

// Which work files this conversion has created, so that a failure can remove exactly
// those and no file that the conversion did not make.
struct WorkFileLog {
  std::array<bool, kWorkFileCount> created{};
  bool stale_search_file_checked = false;
};

// Creates the work file anew for writing, never through a link (whatever stood under its
// name is removed first); records it in the log and in the guarded conversion's table.
// Holds no file when it cannot be created (a directory of that name counts as such).
platform::OwnedTextFile create_owned_work_file(WorkFile file, WorkFileLog& log);

// Opens the work file for reading; holds no file when it cannot be opened.
platform::OwnedTextFile reopen_owned_work_file(WorkFile file);

// Removes the work file by name (never a directory); the result is ignored.
void remove_work_file(WorkFile file);

// The second-field search once went through "serch.$$$", which replaced and then removed
// whatever stood under that name (a directory aside) at the first count a conversion read.
// The search now works on the text itself; this removes such a stale file or link at that
// same moment, once per conversion, and leaves a directory alone.
void remove_stale_search_file(WorkFileLog& log);

// Removes every work file the log says this conversion created.
void remove_created_work_files(const WorkFileLog& log);

}  // namespace scan
