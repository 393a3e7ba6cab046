// scan: the tab-free copy of the MQO document into "tmp.$$$", made block by block while the
// classifier reads the same text in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_file.h"
#include "scan/binary_vertices.h"
#include "scan/line_heads.h"
#include "scan/model_bytes.h"
#include "scan/model_lines.h"
#include "scan/text_block.h"

namespace scan {

// What the copy learns of the model beside the text it writes.
struct CopyRecord {
  ModelLines lines;  // the copy's lines against the model's
  // The binary vertex chunk that could not be read, if one could not, and the model's line
  // that opens it.
  BinaryChunkCopy failed_chunk;
  std::int32_t failed_chunk_line = 0;
};

// The document without its tabs and without the blanks that indent a line, so that the
// keyword tests see a line from its first word; carriage returns are dropped and a byte 26
// ends the text, as text reading has them. A line whose first word is "BVertex" opens a
// binary vertex chunk, which is written as the text vertex chunk it stands for; the copy
// stops at a chunk that cannot be read. Each block of the copy is written to "tmp.$$$" as it
// is made, and given to the reader of the copy's text (the classifier) from memory.
class TabFreeCopy final : public TextSource {
 public:
  TabFreeCopy(ModelBytes& model, platform::TextFile* tmp, CopyRecord& record);

  std::string_view peek() override;
  void consume(std::size_t count) override { taken_ += count; }

  // Copies the rest of the document into "tmp.$$$", where nothing reads it any more.
  void copy_rest();
  // False when a binary vertex chunk could not be read (CopyRecord says which).
  bool readable() const { return readable_; }

 private:
  // Makes the next block of the copy and writes it; false at the end of the copy.
  bool make_block();
  void copy_model_bytes();
  void copy_chunk_vertices();
  std::size_t copy_line_body(std::string_view text);
  void begin_binary_chunk();
  void end_binary_chunk();
  void release_held_back();
  std::int32_t current_line() const;

  ModelBytes& model_;
  platform::TextFile* tmp_;
  CopyRecord& record_;
  TextBlock block_;        // the block being read
  std::size_t taken_ = 0;  // of block_
  bool done_ = false;
  bool readable_ = true;
  bool at_line_start_ = true;
  std::size_t held_back_ = 0;    // characters of kBinaryVertexWord met at the line start
  std::int64_t line_feeds_ = 0;  // written to the copy
  bool in_chunk_ = false;        // a binary vertex chunk's vertices are being copied
  BinaryChunkReader chunk_;
  std::int32_t chunk_first_line_ = 0;
  LineBodyWidth width_ = widest_line_body_width();
};

}  // namespace scan
