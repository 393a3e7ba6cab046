// scan: the tab-free copy of the MQO document into "tmp.$$$", the first step of stage 1.
#pragma once

#include <cstdint>

#include "platform/text_file.h"
#include "scan/binary_vertices.h"
#include "scan/model_lines.h"

namespace scan {

// What the copy learns of the model beside the text it writes.
struct CopyRecord {
  ModelLines lines;  // the copy's lines against the model's
  // The binary vertex chunk that could not be read, if one could not, and the model's line
  // that opens it.
  BinaryChunkCopy failed_chunk;
  std::int32_t failed_chunk_line = 0;
};

// Copies the document without its tabs and without the blanks that indent a line, so that
// the keyword tests see a line from its first word. A line whose first word is "BVertex"
// opens a binary vertex chunk, which is written as the text vertex chunk it stands for.
// False when a binary vertex chunk cannot be read; the copy stops there. `record` learns
// where the copy's lines stand in the model and what was wrong with the chunk.
bool copy_without_tabs(platform::TextFile* mqo, platform::TextFile* tmp, CopyRecord& record);

}  // namespace scan
