// core: the per-pass lists of faces, in memory and in runs on one scratch file.
#include "core/face_store.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace core {
namespace {

// A group on the scratch file: its pass and the bytes of its records, then those bytes.
constexpr std::size_t kGroupHeaderBytes = 8;
// Bytes read from the scratch file at once for the records of a pass.
constexpr std::size_t kReadBlock = 1024 * 1024;
// Bytes of a run read ahead at once, for its group headers and its small groups.
constexpr std::size_t kRunBuffer = 64 * 1024;
// The records' bytes take this share of the memory, their places and their order the rest.
constexpr std::size_t kBytesShareNumerator = 2;
constexpr std::size_t kBytesShareDenominator = 3;
constexpr std::size_t kOrderBytes = sizeof(std::uint32_t);
// The passes are sorted by 16 bits at a time.
constexpr std::size_t kDigitBits = 16;
constexpr std::size_t kDigitValues = std::size_t{1} << kDigitBits;
constexpr std::uint32_t kDigitMask = kDigitValues - 1;
constexpr int kBitsPerByte = 8;

void store_u32(char* out, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    out[i] = static_cast<char>((value >> (kBitsPerByte * i)) & 0xffu);
}

std::uint32_t load_u32(const char* in) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;)
    value = value << kBitsPerByte | static_cast<unsigned char>(in[i]);
  return value;
}

}  // namespace

FaceStore::FaceStore(std::size_t memory)
    : bytes_capacity_(memory / kBytesShareDenominator * kBytesShareNumerator),
      places_capacity_((memory - bytes_capacity_) / (sizeof(Place) + kOrderBytes)),
      bytes_(platform::kFirstBufferSize, bytes_capacity_),
      read_buffer_(platform::kFirstBufferSize, kReadBlock) {}

std::string_view FaceStore::record(std::uint32_t place) const {
  std::size_t begin = places_[place].offset;
  std::size_t end = place + 1 < places_.size() ? places_[place + 1].offset : bytes_used_;
  return {bytes_.data() + begin, end - begin};
}

void FaceStore::append(std::uint32_t pass, std::string_view record) {
  std::size_t needed = bytes_used_ + record.size();
  if (needed > bytes_.size() && !bytes_.at_full_size())
    bytes_.reserve(std::min(needed, bytes_capacity_), bytes_used_);
  if (needed > bytes_capacity_ || places_.size() == places_capacity_)
    write_run();
  // A record larger than the memory goes as a run of its own.
  if (record.size() > bytes_capacity_) {
    char header[kGroupHeaderBytes];
    store_u32(header, pass);
    store_u32(header + 4, static_cast<std::uint32_t>(record.size()));
    if (!failed_ && !scratch_.is_open() && !scratch_.open())
      failed_ = true;
    if (!failed_) {
      scratch_.write(std::string_view(header, kGroupHeaderBytes));
      scratch_.write(record);
    }
    add_run(written_, written_ + kGroupHeaderBytes + record.size());
    written_ += kGroupHeaderBytes + record.size();
    return;
  }
  std::memcpy(bytes_.data() + bytes_used_, record.data(), record.size());
  places_.push_back({pass, static_cast<std::uint32_t>(bytes_used_)});
  bytes_used_ += record.size();
}

// A counting sort of the places by pass into order_, 16 bits at a time from the lowest, each
// step keeping the order of equal passes, so that at the end those of a pass stand in the
// order in which their records came. Passes below 2^16 take one step. The arrays are kept from
// run to run.
void FaceStore::sort_places() {
  std::uint32_t highest = 0;
  for (const Place& place : places_)
    highest = std::max(highest, place.pass);
  auto count_digits = [this](std::size_t shift, std::uint32_t digits) {
    starts_.assign(digits, 0);
    for (const Place& place : places_)
      ++starts_[(place.pass >> shift) & kDigitMask];
    std::uint32_t sum = 0;
    for (std::uint32_t& start : starts_) {
      std::uint32_t n = start;
      start = sum;
      sum += n;
    }
  };
  order_.resize(places_.size());
  count_digits(0, std::min<std::uint32_t>(highest, kDigitMask) + 1);
  for (std::size_t i = 0; i < places_.size(); ++i)
    order_[starts_[places_[i].pass & kDigitMask]++] = static_cast<std::uint32_t>(i);
  if ((highest >> kDigitBits) == 0)
    return;
  sorted_.resize(places_.size());
  count_digits(kDigitBits, (highest >> kDigitBits) + 1);
  for (std::uint32_t index : order_)
    sorted_[starts_[places_[index].pass >> kDigitBits]++] = index;
  order_.swap(sorted_);
}

// What is gathered goes to the scratch file as one run, pass after pass.
void FaceStore::write_run() {
  if (places_.empty())
    return;
  if (!failed_ && !scratch_.is_open() && !scratch_.open())
    failed_ = true;
  sort_places();
  const std::vector<std::uint32_t>& order = order_;
  std::uint64_t run_begin = written_;
  std::uint64_t run_end = written_;
  for (std::size_t i = 0; i < order.size();) {
    std::uint32_t pass = places_[order[i]].pass;
    std::size_t end = i;
    std::uint64_t bytes = 0;
    while (end < order.size() && places_[order[end]].pass == pass)
      bytes += record(order[end++]).size();
    char header[kGroupHeaderBytes];
    store_u32(header, pass);
    store_u32(header + 4, static_cast<std::uint32_t>(bytes));
    if (!failed_)
      scratch_.write(std::string_view(header, kGroupHeaderBytes));
    for (; i < end; ++i) {
      if (!failed_)
        scratch_.write(record(order[i]));
    }
    run_end += kGroupHeaderBytes + bytes;
  }
  written_ = run_end;
  add_run(run_begin, run_end);
  places_.clear();
  bytes_used_ = 0;
}

bool FaceStore::finish_writing() {
  if (spilled() && !failed_ && !scratch_.written())
    failed_ = true;
  sort_places();
  next_place_ = 0;
  return !failed_;
}

void FaceStore::add_run(std::uint64_t begin, std::uint64_t end) {
  Run run;
  run.next = begin;
  run.end = end;
  runs_.push_back(std::move(run));
}

std::string_view FaceStore::run_bytes(Run& run, std::uint64_t at, std::size_t count) {
  std::uint64_t buffered_end = run.buffered_from + run.buffered;
  if (at < run.buffered_from || at + count > buffered_end) {
    if (!run.buffer)
      run.buffer = std::make_unique_for_overwrite<char[]>(kRunBuffer);
    auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kRunBuffer, run.end - at));
    if (scratch_.read_at(at, run.buffer.get(), wanted) != wanted)
      return {};
    run.buffered_from = at;
    run.buffered = wanted;
  }
  auto skip = static_cast<std::size_t>(at - run.buffered_from);
  return {run.buffer.get() + skip, run.buffered - skip};
}

// The group of `pass` in a run, where it has one; groups of passes never read are passed over.
// Its records come from the run's buffer where they fit there, else straight from the file.
bool FaceStore::read_run(Run& run, std::uint32_t pass, TakeBytes take, void* context) {
  while (run.next < run.end) {
    std::string_view header = run_bytes(run, run.next, kGroupHeaderBytes);
    if (header.size() < kGroupHeaderBytes)
      return false;
    std::uint32_t group_pass = load_u32(header.data());
    std::uint64_t bytes = load_u32(header.data() + 4);
    if (group_pass > pass)
      return true;
    std::uint64_t at = run.next + kGroupHeaderBytes;
    run.next = at + bytes;
    if (group_pass < pass)
      continue;
    if (bytes <= kRunBuffer) {
      std::string_view records = run_bytes(run, at, static_cast<std::size_t>(bytes));
      if (records.size() < bytes)
        return false;
      take(context, records.substr(0, static_cast<std::size_t>(bytes)));
      return true;
    }
    read_buffer_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(bytes, kReadBlock)), 0);
    while (bytes > 0) {
      std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, kReadBlock));
      if (scratch_.read_at(at, read_buffer_.data(), piece) != piece)
        return false;
      take(context, std::string_view(read_buffer_.data(), piece));
      at += piece;
      bytes -= piece;
    }
    return true;
  }
  return true;
}

bool FaceStore::read_pass(std::uint32_t pass, TakeBytes take, void* context) {
  if (failed_)
    return false;
  for (Run& run : runs_) {
    if (!read_run(run, pass, take, context))
      return false;
  }
  while (next_place_ < order_.size() && places_[order_[next_place_]].pass < pass)
    ++next_place_;
  while (next_place_ < order_.size() && places_[order_[next_place_]].pass == pass)
    take(context, record(order_[next_place_++]));
  return true;
}

}  // namespace core
