// srfview: PNG encoding of a picture row by row, as its rows are drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace srfview {

// Encodes an 8-bit RGB picture as PNG from its rows, given top to bottom as each becomes
// final, so that the top of a picture is encoded while the rest is drawn. The bytes are
// those of encode_png(): rows without prediction filters, compressed in one deflate stream
// by stb_image_write's own compressor at its default level (fixed Huffman codes, each match
// looked for among the last 16 places of the same hash).
class PngRows {
 public:
  PngRows(int width, int height);

  // Takes the next `rows` rows, each width x 3 bytes from `rgb` on, and compresses as far as
  // they allow: append(), then compress().
  void add(const std::uint8_t* rgb, int rows);
  // Takes a copy of the next `rows` rows.
  void append(const std::uint8_t* rgb, int rows);
  // Compresses as far as the rows taken allow.
  void compress() { compress(false); }

  // The PNG bytes, once every row has been taken.
  std::vector<std::uint8_t> finish();

 private:
  static constexpr int kHashes = 16384;
  static constexpr int kPlacesKept = 16;  // in one hash's list; when full, the older half goes

  void compress(bool to_the_end);
  void match_or_literal();
  int longest_match_here(std::size_t hash, std::size_t at, std::size_t& from) const;
  bool longer_match_next(std::size_t at, int length) const;
  void remember(std::size_t hash, std::size_t at);
  void put_bits(std::uint32_t code, int bits);
  void put_symbol(int symbol);
  void put_match(int length, int distance);
  std::vector<std::uint8_t> zlib_stream();

  int width_, height_;
  std::size_t total_;                 // bytes of the filtered rows: a filter byte, then pixels
  std::vector<std::uint8_t> data_;    // the filtered rows taken so far
  std::size_t at_ = 0;                // the next byte to compress
  std::vector<std::int32_t> places_;  // kPlacesKept places for each hash
  std::vector<std::uint8_t> kept_;    // how many places each hash holds
  std::vector<std::uint8_t> out_;     // the deflate stream so far
  std::uint32_t bit_buffer_ = 0;
  int bit_count_ = 0;
};

}  // namespace srfview
