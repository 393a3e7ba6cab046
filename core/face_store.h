// core: the faces of every face pass, written once while stage 1 reads them and read once
// by their pass in stage 2, whatever the number of passes.
//
// Each pass has a list of records (a face's index text and its line feed). A list gathers
// its bytes in memory and, whenever that fills, writes them as one segment to a single
// scratch file; each segment links to the next segment of its list. Segments go out through
// one block buffer, so the system sees one write per block however many lists are in use.
// The memory per list shrinks as the number of passes grows, so that all of it stays
// within kFaceStoreMemory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/scratch_file.h"

namespace core {

// Most passes that have a list of their own; a model whose faces need more goes to the
// face-file passes.
inline constexpr std::int32_t kMaxStoredPasses = 16 * 1024;
// Memory for the bytes the lists gather before they are written.
inline constexpr std::size_t kFaceStoreMemory = 6 * 1024 * 1024;
inline constexpr std::size_t kLargestSegment = 64 * 1024;
inline constexpr std::size_t kSmallestSegment = kFaceStoreMemory / kMaxStoredPasses;
// What goes out to the scratch file at once.
inline constexpr std::size_t kFaceStoreWriteBlock = 1024 * 1024;
static_assert(kSmallestSegment > 0 && kSmallestSegment <= kLargestSegment);

class FaceStore {
 public:
  // Lists for passes 0..pass_count - 1 (at most kMaxStoredPasses), all empty.
  explicit FaceStore(std::int32_t pass_count);

  std::int32_t pass_count() const { return static_cast<std::int32_t>(lists_.size()); }

  // Appends bytes to the list of `pass`.
  void append(std::int32_t pass, std::string_view bytes);
  // One more record in the list of `pass` (its bytes appended).
  void count_record(std::int32_t pass);
  std::int32_t records(std::int32_t pass) const;

  // Writes out what the block buffer holds; false when the scratch file could not be made
  // or did not take every byte.
  [[nodiscard]] bool finish_writing();
  bool failed() const { return failed_; }

  // Hands the bytes of the list of `pass` to take(std::string_view), in order, and frees
  // its memory; false when the scratch file could not be read.
  template <typename Take>
  [[nodiscard]] bool read(std::int32_t pass, Take take);

 private:
  struct List {
    std::uint64_t first = kNoSegment;  // on the scratch file
    std::uint64_t last = kNoSegment;
    std::unique_ptr<char[]> gathered;  // bytes not yet written, segment_ of them at most
    std::size_t gathered_length = 0;
    std::int32_t records = 0;
  };
  static constexpr std::uint64_t kNoSegment = ~std::uint64_t{0};
  static constexpr std::size_t kLinkBytes = 8;
  static constexpr std::size_t kHeaderBytes = kLinkBytes;

  void write_segment(List& list);
  void put_block(std::string_view bytes);
  void flush_block();
  void link(std::uint64_t from, std::uint64_t to);
  bool read_segment(std::uint64_t at, std::uint64_t& next);

  std::vector<List> lists_;
  std::size_t segment_;  // bytes of one segment
  platform::ScratchFile scratch_;
  std::vector<char> block_;    // segments not yet written, from offset written_ on
  std::uint64_t written_ = 0;  // bytes on the scratch file
  std::vector<char> read_buffer_;
  bool failed_ = false;
};

template <typename Take>
bool FaceStore::read(std::int32_t pass, Take take) {
  List& list = lists_[static_cast<std::size_t>(pass)];
  for (std::uint64_t at = list.first; at != kNoSegment;) {
    std::uint64_t next = kNoSegment;
    if (!read_segment(at, next))
      return false;
    take(std::string_view(read_buffer_.data() + kHeaderBytes, segment_));
    at = next;
  }
  take(std::string_view(list.gathered.get(), list.gathered_length));
  list = List{};
  return true;
}

}  // namespace core
