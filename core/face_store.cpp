// core: the per-pass lists of faces on one scratch file.
#include "core/face_store.h"

#include <algorithm>
#include <cstring>

namespace core {
namespace {

constexpr int kBitsPerByte = 8;

void store_link(char* out, std::uint64_t value) {
  for (std::size_t i = 0; i < 8; ++i)
    out[i] = static_cast<char>((value >> (kBitsPerByte * i)) & 0xffu);
}

std::uint64_t load_link(const char* in) {
  std::uint64_t value = 0;
  for (std::size_t i = 8; i-- > 0;)
    value = value << kBitsPerByte | static_cast<unsigned char>(in[i]);
  return value;
}

std::size_t segment_for(std::int32_t pass_count) {
  std::size_t share = kFaceStoreMemory / static_cast<std::size_t>(std::max(pass_count, 1));
  return std::clamp(share, kSmallestSegment, kLargestSegment);
}

}  // namespace

FaceStore::FaceStore(std::int32_t pass_count)
    : lists_(static_cast<std::size_t>(std::clamp(pass_count, 0, kMaxStoredPasses))),
      segment_(segment_for(pass_count)) {}

void FaceStore::append(std::int32_t pass, std::string_view bytes) {
  List& list = lists_[static_cast<std::size_t>(pass)];
  while (!bytes.empty()) {
    if (!list.gathered)
      list.gathered = std::make_unique_for_overwrite<char[]>(segment_);
    std::size_t take = std::min(bytes.size(), segment_ - list.gathered_length);
    std::memcpy(list.gathered.get() + list.gathered_length, bytes.data(), take);
    list.gathered_length += take;
    bytes.remove_prefix(take);
    if (list.gathered_length == segment_)
      write_segment(list);
  }
}

void FaceStore::count_record(std::int32_t pass) {
  List& list = lists_[static_cast<std::size_t>(pass)];
  list.records = list.records < INT32_MAX ? list.records + 1 : list.records;
}

std::int32_t FaceStore::records(std::int32_t pass) const {
  return lists_[static_cast<std::size_t>(pass)].records;
}

// A full segment: a link to the next segment of its list (none yet), then its bytes.
void FaceStore::write_segment(List& list) {
  std::uint64_t at = written_ + block_.size();
  char header[kHeaderBytes];
  store_link(header, kNoSegment);
  put_block(std::string_view(header, kHeaderBytes));
  put_block(std::string_view(list.gathered.get(), segment_));
  if (list.last == kNoSegment)
    list.first = at;
  else
    link(list.last, at);
  list.last = at;
  list.gathered_length = 0;
}

void FaceStore::put_block(std::string_view bytes) {
  if (block_.capacity() == 0)
    block_.reserve(kFaceStoreWriteBlock);
  if (block_.size() + bytes.size() > kFaceStoreWriteBlock)
    flush_block();
  block_.insert(block_.end(), bytes.begin(), bytes.end());
}

void FaceStore::flush_block() {
  if (block_.empty() || failed_) {
    block_.clear();
    return;
  }
  if (!scratch_.is_open() && !scratch_.open())
    failed_ = true;
  if (!failed_ && !scratch_.write_at(written_, std::string_view(block_.data(), block_.size())))
    failed_ = true;
  written_ += block_.size();
  block_.clear();
}

// The link of the segment at `from` now names the segment at `to`: in the block buffer while
// it is still there, else on the scratch file.
void FaceStore::link(std::uint64_t from, std::uint64_t to) {
  char bytes[kLinkBytes];
  store_link(bytes, to);
  if (from >= written_) {
    std::memcpy(block_.data() + (from - written_), bytes, kLinkBytes);
    return;
  }
  if (!failed_ && !scratch_.write_at(from, std::string_view(bytes, kLinkBytes)))
    failed_ = true;
}

bool FaceStore::finish_writing() {
  flush_block();
  return !failed_;
}

bool FaceStore::read_segment(std::uint64_t at, std::uint64_t& next) {
  std::size_t wanted = kHeaderBytes + segment_;
  read_buffer_.resize(wanted);
  if (failed_ || scratch_.read_at(at, read_buffer_.data(), wanted) != wanted)
    return false;
  next = load_link(read_buffer_.data());
  return true;
}

}  // namespace core
