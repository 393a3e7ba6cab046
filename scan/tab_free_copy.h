// scan: the tab-free copy of the MQO document into "tmp.$$$", the first step of stage 1.
#pragma once

#include "platform/text_file.h"

namespace scan {

// Copies the document without its tabs and without the blanks that indent a line, so that
// the keyword tests see a line from its first word. A line whose first word is "BVertex"
// opens a binary vertex chunk, which is written as the text vertex chunk it stands for.
// False when a binary vertex chunk cannot be read; the copy stops there.
bool copy_without_tabs(platform::TextFile* mqo, platform::TextFile* tmp);

}  // namespace scan
