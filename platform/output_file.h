// platform: a file that appears under its name only whole. It is written in the directory of
// its name without that name (on POSIX unnamed where the system allows it, else, as on
// Windows, under a temporary name of its own), and is put under the name in one step once it
// is complete, and only while the name still holds what the caller allowed to be there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_file.h"

namespace platform {

// Which file a name denotes: the device (on Windows the volume serial number) and the file's
// number on it (the inode, the file index).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of what stands under `name` itself (a link is not followed: its own identity
// is given); nothing when nothing stands there or it cannot be looked at.
std::optional<FileIdentity> identify_name(std::string_view name);

// What the output may replace under its name.
enum class Replacing {
  kNothing,    // the name must still be free
  kKnownFile,  // the file of the identity given, as it was when the user agreed to replace it
  kAnything,   // whatever stands there, a directory, device or FIFO aside
};

struct OutputTarget {
  std::string_view name;
  Replacing replacing = Replacing::kNothing;
  FileIdentity known{};  // with kKnownFile
};

// What the name holds, measured against the target.
enum class TargetCheck {
  kReady,    // as the target allows
  kTaken,    // a name that had to be free holds a file now
  kChanged,  // the name no longer holds the file agreed to be replaced
  kRefused,  // what stands there may not be replaced (a directory, a device, a FIFO, a file
             // the user may not write), or no file can be made beside it
};

enum class Placement {
  kPlaced,    // the file is under its name
  kTaken,     // as TargetCheck::kTaken: nothing was touched
  kChanged,   // as TargetCheck::kChanged: nothing was touched
  kFailed,    // the system refused to put it there: nothing was touched
  kNotWhole,  // it was put there, but the system then reported bytes that did not reach the
              // disk: it has been removed again
};

// A link under the name is replaced itself, never written through: its target stays as it
// was. A file that replaces a regular file takes over that file's permission bits (and, where
// the system allows it, its owner and group), as an existing file written anew keeps them; a
// new one has those the user's file creation mask gives. A file not put in place is closed
// and leaves nothing when the object goes.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Checks the name against the target and makes the file beside it, open for writing. A
  // temporary name goes into the guarded conversion's table as the file is made, so that an
  // interrupt removes it. Anything but kReady leaves nothing made.
  TargetCheck create(const OutputTarget& target);

  // The file for writing, until it is placed or discarded.
  TextFile* get() const { return file_.get(); }

  // Puts the file under its name, with the name checked against the target once more at that
  // moment, and closes it. What was written must have been flushed (flush_text_file). A
  // temporary name may stand for a moment on the way: interrupts are to be held back
  // meanwhile (hold_interrupts of conversion_guard.h).
  Placement place();

  // After a failed conversion: removes what stands under the name when the target allowed it
  // to be replaced (the file agreed to be replaced, as long as the name still holds it, or
  // anything but a directory). A name that had to be free is left alone. Results are ignored.
  void remove_target();

  // Closes the file and removes its temporary name; nothing happens once it has been placed.
  void discard();

 private:
  TargetCheck check_name() const;
  bool make_file();

  OwnedTextFile file_;
  std::string name_;  // the name it goes under
  Replacing replacing_ = Replacing::kNothing;
  FileIdentity known_{};
  std::string directory_;  // POSIX: the name up to its last separator; "" for none
  std::string base_;       // POSIX: the name within that directory
  std::string temporary_;  // the temporary name, a path like the name; empty while none
  NativeFile directory_handle_ = kNoFile;  // the directory, for calls relative to it (POSIX)
  FileIdentity own_{};                     // the file itself
};

}  // namespace platform
