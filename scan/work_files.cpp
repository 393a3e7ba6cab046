// scan: names of the work files and the helpers that create, reopen and remove them.
#include "scan/work_files.h"

#include "platform/conversion_guard.h"

namespace scan {

std::string_view work_file_name(WorkFile file) {
  switch (file) {
    case WorkFile::kTmp:
      return "tmp.$$$";
    case WorkFile::kVer:
      return "ver.$$$";
    case WorkFile::kVern:
      return "vern.$$$";
    case WorkFile::kFace:
      return "face.$$$";
    case WorkFile::kMat:
      return "mat.$$$";
    case WorkFile::kFacd:
      return "facd.$$$";
    case WorkFile::kSc:
      return "sc.$$$";
    case WorkFile::kSerch:
      return "serch.$$$";
  }
  return "";
}

platform::OwnedTextFile create_owned_work_file(WorkFile file, WorkFileLog& log) {
  platform::guard_created_file(work_file_name(file));
  platform::OwnedTextFile stream(platform::create_fresh_text_file(work_file_name(file)));
  if (stream)
    log.created[static_cast<std::size_t>(file)] = true;
  return stream;
}

platform::OwnedTextFile reopen_owned_work_file(WorkFile file) {
  return platform::open_owned_text_file(work_file_name(file), platform::TextMode::kRead);
}

void remove_work_file(WorkFile file) {
  platform::remove_file(work_file_name(file));
}

void remove_stale_search_file(WorkFileLog& log) {
  if (log.stale_search_file_checked)
    return;
  log.stale_search_file_checked = true;
  std::string_view name = work_file_name(WorkFile::kSerch);
  if (platform::name_exists(name) && !platform::names_directory(name))
    platform::remove_file(name);
}

void remove_created_work_files(const WorkFileLog& log) {
  for (int i = 0; i < kWorkFileCount; ++i) {
    if (log.created[static_cast<std::size_t>(i)])
      remove_work_file(static_cast<WorkFile>(i));
  }
}

}  // namespace scan
