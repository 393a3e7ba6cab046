// core: a text of any length in bounded memory: its first kLongTextInMemory bytes in
// memory, the rest in an unnamed scratch file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/scratch_file.h"
#include "platform/text_file.h"

namespace core {

inline constexpr std::size_t kLongTextInMemory = 64 * 1024;

class LongText {
 public:
  void append(std::string_view bytes);
  void append(char c) { append(std::string_view(&c, 1)); }
  void clear();
  // Writes the whole text to a text file open for writing (each "\n" as CR LF); false
  // when the part in the scratch file could not be made or read back.
  [[nodiscard]] bool write_to(platform::TextFile* file);

 private:
  std::string head_;
  platform::ScratchFile tail_;
  bool spilled_ = false;  // bytes went to the scratch file
  bool failed_ = false;   // the scratch file could not be made
};

}  // namespace core
