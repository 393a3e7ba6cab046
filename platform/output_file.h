// platform: a file that appears under its name only whole. The name leads, through a link if
// it is one, to the place of the file: a regular file there (or none) is replaced by a file
// written beside it, in the same directory, without that name (on POSIX unnamed where the
// system allows it, else, as on Windows, under a temporary name of its own), and put there in
// one step once it is complete, and only while the name still holds what the caller allowed
// to be there. A device or a FIFO there is no file to replace: it is written as it stands.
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

// The identity of the file that `name` leads to, through links; for a link that leads to
// nothing, the link's own. Nothing when nothing stands under the name or it cannot be looked
// at.
std::optional<FileIdentity> identify_name(std::string_view name);

// The place `name` leads to, as an output file under it takes it: the name itself when it is
// no link, else where its last link points (which may not exist). Nothing where the output
// file refuses the name for its links (a loop; on Windows a link that leads to nothing).
std::optional<std::string> place_of_name(std::string_view name);

// What the output may replace under its name.
enum class Replacing {
  kNothing,    // the name must still be free, of a link too
  kKnownFile,  // the file of the identity given (identify_name), as it was when the user
               // agreed to replace it, or nothing
  kAnything,   // whatever the name leads to, a directory aside
};

struct OutputTarget {
  std::string_view name;
  Replacing replacing = Replacing::kNothing;
  FileIdentity known{};  // with kKnownFile
};

// What the name holds, measured against the target.
enum class TargetCheck {
  kReady,    // as the target allows
  kTaken,    // a name that had to be free holds a file or a link now
  kChanged,  // the name no longer leads to the file agreed to be replaced
  kRefused,  // the file cannot be made: the name leads to a directory or to a file the user
             // may not write, a FIFO nobody reads, or the system refused (error() says why)
};

enum class Placement {
  kPlaced,    // the file is under its name
  kTaken,     // as TargetCheck::kTaken: nothing was touched
  kChanged,   // as TargetCheck::kChanged: nothing was touched
  kFailed,    // the system refused to put it there (error() says why): nothing was touched
  kNotWhole,  // it was put there (or written to the device), but the system then reported
              // bytes that did not reach the disk: a file put there has been removed again
};

// A file that replaces a regular file takes over that file's permission bits (and, where the
// system allows it, its owner and group), as an existing file written anew keeps them; a new
// one has those the user's file creation mask gives. A file not put in place is closed and
// leaves nothing when the object goes.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Checks the name against the target and makes the file beside the place it leads to, or
  // opens the device or FIFO there, for writing. A temporary name goes into the guarded
  // conversion's table as the file is made, so that an interrupt removes it. Anything but
  // kReady leaves nothing made.
  TargetCheck create(const OutputTarget& target);

  // The file for writing, until it is placed or discarded.
  TextFile* get() const { return file_.get(); }

  // Puts the file under its name, with the name checked against the target once more at that
  // moment (it must still lead to the same place), and closes it; a device or FIFO is closed.
  // What was written must have been flushed (flush_text_file). A temporary name may stand for
  // a moment on the way: interrupts are to be held back meanwhile (hold_interrupts of
  // conversion_guard.h).
  Placement place();

  // After a failed conversion: removes the name itself when the target allowed what it holds
  // to be replaced (the file agreed to be replaced, as long as the name still leads to it, or
  // anything), so that a link goes and its target stays. A directory, a device or a FIFO
  // under the name is never removed, nor what stands under a name that had to be free.
  // Results are ignored.
  void remove_target();

  // Closes the file and removes its temporary name; nothing happens once it has been placed.
  void discard();

  // The system's reason (text_file.h's file errors) of the last kRefused, kFailed or kNotWhole.
  int error() const { return error_; }
  // A device or a FIFO is written as it stands: what is written shows at once.
  bool written_as_it_stands() const { return device_; }

 private:
  // The start of create on POSIX and in memory: the target taken in, nothing made yet. False,
  // with kInvalidNameError, for a name no file can have (empty, a NUL byte, a last '/').
  bool take_target(const OutputTarget& target);
  // What a name that holds something (of the identity `held`) means for the target: a name
  // that had to be free is taken, one that had to hold the known file holds another.
  TargetCheck check_held_name(const std::optional<FileIdentity>& held) const;
  // kTaken or kChanged of a check_held_name, for a placement.
  static Placement placement_of(TargetCheck check);
  // Looks at what stands at the place (check_place), then makes the file beside it or opens
  // the device there.
  TargetCheck make_at_place();
  TargetCheck check_place();
  bool make_file();
  bool open_device();

  OwnedTextFile file_;
  std::string name_;  // the name it goes under, as given
  Replacing replacing_ = Replacing::kNothing;
  FileIdentity known_{};
  std::string place_;      // where the name led at the start, through its links
  std::string directory_;  // the place up to its last separator; "" for none
  std::string base_;       // the place within that directory
  // The temporary name (temporary_names.h), empty while none: on POSIX within the directory
  // of directory_handle_, on Windows a path like the place.
  std::string temporary_;
  NativeFile directory_handle_ = kNoFile;  // POSIX: the directory, for calls relative to it
  FileIdentity own_{};                     // the file itself
  bool device_ = false;                    // a device or a FIFO, written as it stands
  int error_ = kNoFileError;
};

}  // namespace platform
