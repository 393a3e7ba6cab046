// core: names of the work files and the handles through which a conversion writes, reads
// back and removes them.
#include "core/work_files.h"

#include "platform/conversion_guard.h"

namespace core {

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

std::string WorkFiles::path(WorkFile file) const {
  return directory_ + std::string(work_file_name(file));
}

platform::TextFile* WorkFiles::create(WorkFile file) {
  platform::OwnedTextFile& held = open_[index(file)];
  held.discard();
  std::string name = path(file);
  platform::guard_created_file(name);
  int& error = errors_[index(file)];
  held = platform::OwnedTextFile(platform::create_private_text_file(name, &error));
  if (held) {
    created_[index(file)] = true;
    platform::set_read_window(held.get(), read_window_);
    if (on_created_)
      on_created_(file);
  }
  return held.get();
}

bool WorkFiles::finish_writing(WorkFile file) {
  platform::TextFile* held = open_[index(file)].get();
  if (held != nullptr && platform::flush_text_file(held))
    return true;
  errors_[index(file)] = held != nullptr ? held->error : platform::kNoFileError;
  return false;
}

platform::TextFile* WorkFiles::read_back(WorkFile file) {
  platform::TextFile* held = open_[index(file)].get();
  if (platform::start_reading_text_file(held))
    return held;
  errors_[index(file)] = held != nullptr ? held->error : platform::kNoFileError;
  return nullptr;
}

platform::TextFile* WorkFiles::write_anew(WorkFile file) {
  platform::TextFile* held = open_[index(file)].get();
  if (held == nullptr)
    return create(file);
  if (platform::start_writing_text_file_anew(held))
    return held;
  errors_[index(file)] = held->error;
  return nullptr;
}

FailurePlace WorkFiles::failure_place(WorkFile file) const {
  return place_of_file_error(path(file), errors_[index(file)]);
}

void WorkFiles::close(WorkFile file) {
  open_[index(file)].discard();
}

void WorkFiles::remove(WorkFile file) {
  close(file);
  platform::remove_file(path(file));
}

void WorkFiles::remove_created() {
  for (std::size_t i = 0; i < kWorkFileCount; ++i) {
    if (created_[i])
      remove(static_cast<WorkFile>(i));
  }
}

void WorkFiles::close_all() {
  for (platform::OwnedTextFile& held : open_)
    held.discard();
}

void WorkFiles::remove_stale_search_file() {
  if (stale_search_file_checked_)
    return;
  stale_search_file_checked_ = true;
  std::string name = path(WorkFile::kSerch);
  if (platform::name_exists(name) && !platform::names_directory(name))
    platform::remove_file(name);
}

}  // namespace core
