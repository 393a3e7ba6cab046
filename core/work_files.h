// core: the work files, fixed-name text files in one directory (the current one unless the
// conversion names another) through which stage 1 hands the model to stage 2.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/failure.h"
#include "platform/text_file.h"

namespace core {

enum class WorkFile {
  kTmp,    // "tmp.$$$": the MQO document without tabs
  kVer,    // "ver.$$$": all vertex lines
  kVern,   // "vern.$$$": one vertex count per vertex chunk
  kFace,   // "face.$$$": face lines in groups, one group per face chunk
  kMat,    // "mat.$$$": one material per line and the catch-all material line
  kFacd,   // "facd.$$$": the faces a face pass did not take
  kSc,     // "sc.$$$": translucency pairs
  kSerch,  // "serch.$$$": never written; a file under its name is removed at the first count
};
inline constexpr std::size_t kWorkFileCount = 8;

std::string_view work_file_name(WorkFile file);

// The work files of one conversion. Each is created private and never through a link, and
// the handle that created it is kept: it is written, read back and written again through
// that handle alone, never opened by name again, so that whatever another user puts under
// its name meanwhile is neither read nor written. Which files this conversion created is
// kept as well, so that a failure can remove exactly those and no file it did not make.
// The handles are closed when the object goes.
class WorkFiles {
 public:
  // The directory the work files are made in, as the path that their names follow: "" for
  // the current directory, otherwise a path that ends where a file name would begin ("out/").
  // Set before the first file is created.
  void set_directory(std::string_view directory) { directory_ = directory; }
  // The path of a work file: its name after the directory.
  std::string path(WorkFile file) const;

  // Creates the work file anew for writing: whatever stood under its name is removed first
  // (a directory of that name makes the creation fail). The name goes into the guarded
  // conversion's table before the file exists. nullptr when it cannot be created.
  platform::TextFile* create(WorkFile file);

  // Writes out what the file holds; false when some of what was written to it did not
  // reach the disk (or the conversion holds no such file).
  [[nodiscard]] bool finish_writing(WorkFile file);

  // The file from its start, for reading; nullptr when the conversion holds no such file or
  // it cannot go back to its start.
  platform::TextFile* read_back(WorkFile file);

  // The file emptied for writing anew, through the handle that created it; a file this
  // conversion does not hold yet is created. nullptr when neither works.
  platform::TextFile* write_anew(WorkFile file);

  // Closes the file's handle; the file stays on disk.
  void close(WorkFile file);

  // Closes the file's handle and removes the name (never a directory); the result is
  // ignored.
  void remove(WorkFile file);

  // Removes every work file this conversion created.
  void remove_created();

  // The read window of every work file created from now on (platform::set_read_window).
  void set_read_window(std::size_t bytes) { read_window_ = bytes; }

  // Told of each work file once this conversion has created it; the tests hold a conversion
  // there.
  void on_created(std::function<void(WorkFile)> observer) { on_created_ = std::move(observer); }

  // Closes every handle; the files stay on disk.
  void close_all();

  // Where the last call above on the file failed, for the failure it causes: the file's
  // name and the system's reason, when one is known.
  FailurePlace failure_place(WorkFile file) const;

  bool created(WorkFile file) const { return created_[index(file)]; }
  // The conversion holds the file's handle.
  bool holds(WorkFile file) const { return static_cast<bool>(open_[index(file)]); }

  // The name "serch.$$$" belongs to the conversion's work files: at the first count a
  // conversion reads, a file or link under it is removed, once per conversion; a directory
  // is left alone.
  void remove_stale_search_file();

 private:
  static std::size_t index(WorkFile file) { return static_cast<std::size_t>(file); }

  std::string directory_;
  std::array<platform::OwnedTextFile, kWorkFileCount> open_;
  std::array<bool, kWorkFileCount> created_{};
  std::size_t read_window_ = platform::kTextFileBufferSize;
  std::array<int, kWorkFileCount> errors_{};  // the reason of each file's last failed call
  bool stale_search_file_checked_ = false;
  std::function<void(WorkFile)> on_created_;
};

}  // namespace core
