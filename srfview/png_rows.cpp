// srfview: PNG encoding of a picture row by row, as its rows are drawn.
//
// The compressor takes each place of the filtered rows in turn: the longest earlier match
// (3 to 258 bytes, within 32 KiB) among the places kept under the hash of its next three
// bytes, given up for a literal where the next place has a longer one; each place looked at
// is kept under its hash, places inside a match are not. A place is looked at once the
// bytes a match from it or from the next place can reach are there.
#include "srfview/png_rows.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace srfview {

namespace {

constexpr int kChannels = 3;
constexpr std::uint8_t kNoFilter = 0;
constexpr int kShortestMatch = 3;
constexpr int kLongestMatch = 258;
constexpr std::int64_t kWindow = 32768;
// The bytes past a place that its matches and the next place's may read.
constexpr std::size_t kLookAhead = 1 + kLongestMatch;
constexpr int kHashBits = 14;
constexpr int kEndOfBlock = 256;
constexpr std::uint32_t kAdlerModulus = 65521;
constexpr std::size_t kAdlerRun = 5552;
constexpr std::size_t kStoredBlock = 32767;  // the most bytes of one stored block
constexpr std::uint32_t kCrcPolynomial = 0xEDB88320u;

// The lengths and distances that start each code, with the extra bits each code carries.
constexpr std::array<int, 30> kLengthStart = {3,  4,  5,  6,   7,   8,   9,   10,  11,  13,
                                              15, 17, 19, 23,  27,  31,  35,  43,  51,  59,
                                              67, 83, 99, 115, 131, 163, 195, 227, 258, 259};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 31> kDistanceStart = {
    1,   2,   3,   4,   5,    7,    9,    13,   17,   25,   33,   49,    65,    97,    129,  193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32768};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

std::uint32_t hash_of(const std::uint8_t* bytes) {
  std::uint32_t hash =
      std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16;
  hash ^= hash << 3;
  hash += hash >> 5;
  hash ^= hash << 4;
  hash += hash >> 17;
  hash ^= hash << 25;
  hash += hash >> 6;
  return hash & ((1u << kHashBits) - 1);
}

std::uint32_t reversed(std::uint32_t code, int bits) {
  std::uint32_t out = 0;
  while (bits-- > 0) {
    out = (out << 1) | (code & 1);
    code >>= 1;
  }
  return out;
}

// The bytes a and b have alike from their starts, at most `limit` and kLongestMatch.
int alike(const std::uint8_t* a, const std::uint8_t* b, std::int64_t limit) {
  int most = static_cast<int>(std::min<std::int64_t>(limit, kLongestMatch));
  int i = 0;
  while (i < most && a[i] == b[i])
    ++i;
  return i;
}

constexpr std::array<std::uint32_t, 256> crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) != 0 ? kCrcPolynomial ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = crc_table();

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t crc = ~0u;
  for (std::size_t i = 0; i < count; ++i)
    crc = (crc >> 8) ^ kCrcTable[(bytes[i] ^ crc) & 0xff];
  return ~crc;
}

void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A chunk: its length, type, data and the CRC of type and data.
void put_chunk(std::vector<std::uint8_t>& out, const char* type,
               const std::vector<std::uint8_t>& data) {
  put_be32(out, static_cast<std::uint32_t>(data.size()));
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_be32(out, crc32(out.data() + start, out.size() - start));
}

}  // namespace

PngRows::PngRows(int width, int height)
    : width_(width),
      height_(height),
      total_(static_cast<std::size_t>(height) * (static_cast<std::size_t>(width) * kChannels + 1)),
      places_(static_cast<std::size_t>(kHashes) * kPlacesKept),
      kept_(kHashes, 0) {
  data_.reserve(total_);
  out_ = {0x78, 0x5e};  // deflate with a 32 KiB window, at the level stb_image_write names
  put_bits(1, 1);       // the last block
  put_bits(1, 2);       // of fixed Huffman codes
}

void PngRows::add(const std::uint8_t* rgb, int rows) {
  append(rgb, rows);
  compress(false);
}

void PngRows::append(const std::uint8_t* rgb, int rows) {
  std::size_t row_bytes = static_cast<std::size_t>(width_) * kChannels;
  for (int r = 0; r < rows; ++r) {
    data_.push_back(kNoFilter);
    data_.insert(data_.end(), rgb, rgb + row_bytes);
    rgb += row_bytes;
  }
}

void PngRows::put_bits(std::uint32_t code, int bits) {
  bit_buffer_ |= code << bit_count_;
  bit_count_ += bits;
  while (bit_count_ >= 8) {
    out_.push_back(static_cast<std::uint8_t>(bit_buffer_));
    bit_buffer_ >>= 8;
    bit_count_ -= 8;
  }
}

// A literal byte or a length symbol in the fixed Huffman code.
void PngRows::put_symbol(int n) {
  auto code = static_cast<std::uint32_t>(n);
  if (n <= 143)
    put_bits(reversed(0x30 + code, 8), 8);
  else if (n <= 255)
    put_bits(reversed(0x190 + code - 144, 9), 9);
  else if (n <= 279)
    put_bits(reversed(code - 256, 7), 7);
  else
    put_bits(reversed(0xc0 + code - 280, 8), 8);
}

void PngRows::put_match(int length, int distance) {
  std::size_t j = 0;
  while (length > kLengthStart[j + 1] - 1)
    ++j;
  put_symbol(static_cast<int>(j) + kEndOfBlock + 1);
  if (kLengthExtra[j] != 0)
    put_bits(static_cast<std::uint32_t>(length - kLengthStart[j]), kLengthExtra[j]);
  j = 0;
  while (distance > kDistanceStart[j + 1] - 1)
    ++j;
  put_bits(reversed(static_cast<std::uint32_t>(j), 5), 5);
  if (kDistanceExtra[j] != 0)
    put_bits(static_cast<std::uint32_t>(distance - kDistanceStart[j]), kDistanceExtra[j]);
}

// The longest match for the place `at` among those kept under `hash` (the later of equal
// ones), at least kShortestMatch long; 0 when there is none.
int PngRows::longest_match_here(std::size_t hash, std::size_t at, std::size_t& from) const {
  int best = kShortestMatch, found = 0;
  const std::int32_t* list = &places_[hash * kPlacesKept];
  auto here = static_cast<std::int64_t>(at);
  for (int k = 0; k < kept_[hash]; ++k) {
    if (list[k] > here - kWindow) {
      int length = alike(data_.data() + list[k], data_.data() + at,
                         static_cast<std::int64_t>(total_) - here);
      if (length >= best) {
        best = length;
        found = length;
        from = static_cast<std::size_t>(list[k]);
      }
    }
  }
  return found;
}

// Whether the next place has a match longer than `length` among those kept under its hash.
bool PngRows::longer_match_next(std::size_t at, int length) const {
  std::size_t next = at + 1;
  std::size_t hash = hash_of(data_.data() + next);
  const std::int32_t* list = &places_[hash * kPlacesKept];
  auto here = static_cast<std::int64_t>(at);
  for (int k = 0; k < kept_[hash]; ++k) {
    if (list[k] > here - (kWindow - 1) &&
        alike(data_.data() + list[k], data_.data() + next,
              static_cast<std::int64_t>(total_) - here - 1) > length)
      return true;
  }
  return false;
}

void PngRows::remember(std::size_t hash, std::size_t at) {
  std::int32_t* list = &places_[hash * kPlacesKept];
  if (kept_[hash] == kPlacesKept) {
    std::copy(list + kPlacesKept / 2, list + kPlacesKept, list);
    kept_[hash] = kPlacesKept / 2;
  }
  list[kept_[hash]++] = static_cast<std::int32_t>(at);
}

void PngRows::match_or_literal() {
  std::size_t hash = hash_of(data_.data() + at_);
  std::size_t from = 0;
  int length = longest_match_here(hash, at_, from);
  remember(hash, at_);
  if (length > 0 && !longer_match_next(at_, length)) {
    put_match(length, static_cast<int>(at_ - from));
    at_ += static_cast<std::size_t>(length);
    return;
  }
  put_symbol(data_[at_]);
  ++at_;
}

// Compresses each place whose matches' bytes are all there; with `to_the_end`, every place.
void PngRows::compress(bool to_the_end) {
  std::size_t matched_end = total_ >= 3 ? total_ - 3 : 0;  // places past it are literals
  while (at_ < matched_end && (to_the_end || at_ + kLookAhead <= data_.size()))
    match_or_literal();
  if (!to_the_end)
    return;
  for (; at_ < total_; ++at_)
    put_symbol(data_[at_]);
}

std::vector<std::uint8_t> PngRows::zlib_stream() {
  compress(true);
  put_symbol(kEndOfBlock);
  while (bit_count_ != 0)
    put_bits(0, 1);
  std::size_t stored = total_ + 2 + ((total_ + kStoredBlock - 1) / kStoredBlock) * 5;
  if (out_.size() > stored) {
    // Stored blocks, where compressing gave more bytes than storing them.
    out_.resize(2);
    for (std::size_t j = 0; j < total_;) {
      std::size_t length = std::min(total_ - j, kStoredBlock);
      out_.push_back(total_ - j == length ? 1 : 0);
      out_.push_back(static_cast<std::uint8_t>(length));
      out_.push_back(static_cast<std::uint8_t>(length >> 8));
      out_.push_back(static_cast<std::uint8_t>(~length));
      out_.push_back(static_cast<std::uint8_t>(~length >> 8));
      out_.insert(out_.end(), data_.begin() + static_cast<std::ptrdiff_t>(j),
                  data_.begin() + static_cast<std::ptrdiff_t>(j + length));
      j += length;
    }
  }
  // Adler-32, its sums reduced once a run of kAdlerRun bytes, which cannot overflow them.
  std::uint32_t s1 = 1, s2 = 0;
  for (std::size_t j = 0; j < data_.size();) {
    std::size_t end = std::min(data_.size(), j + kAdlerRun);
    for (; j < end; ++j) {
      s1 += data_[j];
      s2 += s1;
    }
    s1 %= kAdlerModulus;
    s2 %= kAdlerModulus;
  }
  put_be32(out_, s2 << 16 | s1);
  return std::move(out_);
}

std::vector<std::uint8_t> PngRows::finish() {
  std::vector<std::uint8_t> zlib = zlib_stream();
  std::vector<std::uint8_t> png = {137, 80, 78, 71, 13, 10, 26, 10};
  std::vector<std::uint8_t> header;
  put_be32(header, static_cast<std::uint32_t>(width_));
  put_be32(header, static_cast<std::uint32_t>(height_));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits a channel, RGB, no interlace
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", zlib);
  put_chunk(png, "IEND", {});
  return png;
}

}  // namespace srfview
