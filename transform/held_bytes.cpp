// transform: held bytes in memory, then in a scratch file. The scratch file is written
// through a buffer of its own at the offsets the bytes have, and is never emptied: held bytes
// that are cleared are written over, so that no file is cut short for each chunk.
#include "transform/held_bytes.h"

#include <algorithm>
#include <cstring>

namespace transform {

void HeldBytes::clear() {
  wait_until_given_back();
  memory_.clear();
  size_ = 0;
  unwritten_.clear();
  spilled_ = false;
}

void HeldBytes::spill() {
  if (!file_.is_open() && !file_.open()) {
    failed_ = true;
    return;
  }
  spilled_ = true;
  unwritten_.swap(memory_);
  memory_.clear();
  memory_.shrink_to_fit();
}

void HeldBytes::write(std::string_view bytes) {
  if (failed_)
    return;
  size_ += bytes.size();
  if (!spilled_ && memory_.size() + bytes.size() <= kHeldInMemory) {
    memory_.append(bytes);
    return;
  }
  if (!spilled_)
    spill();
  if (failed_)
    return;
  unwritten_.append(bytes);
  if (unwritten_.size() >= kHeldWriteBlock)
    written_out();
}

bool HeldBytes::written_out() {
  if (unwritten_.empty() || failed_)
    return !failed_;
  std::uint64_t offset = size_ - unwritten_.size();
  if (!file_.write_at(offset, unwritten_))
    failed_ = true;
  unwritten_.clear();
  return !failed_;
}

std::string_view HeldBytes::view_at(std::uint64_t offset, std::vector<char>& buffer) {
  if (failed_ || offset >= size_)
    return {};
  if (!spilled_)
    return std::string_view(memory_).substr(static_cast<std::size_t>(offset));
  buffer.resize(kHeldReadBlock);
  std::size_t n = read_at(offset, buffer.data(), buffer.size());
  return std::string_view(buffer.data(), n);
}

bool HeldBytes::lend() {
  if (!written_out())
    return false;
  std::lock_guard<std::mutex> lock(loans_mutex_);
  ++loans_;
  return true;
}

std::string_view HeldBytes::view_lent(std::uint64_t offset, std::vector<char>& buffer) {
  if (offset >= size_)
    return {};
  if (!spilled_)
    return std::string_view(memory_).substr(static_cast<std::size_t>(offset));
  auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kHeldReadBlock, size_ - offset));
  buffer.resize(count);
  std::size_t n = file_.read_at(offset, buffer.data(), count);
  return std::string_view(buffer.data(), n == count ? n : 0);
}

void HeldBytes::give_back() {
  std::lock_guard<std::mutex> lock(loans_mutex_);
  if (--loans_ == 0)
    all_given_back_.notify_all();
}

void HeldBytes::wait_until_given_back() const {
  std::unique_lock<std::mutex> lock(loans_mutex_);
  all_given_back_.wait(lock, [this] { return loans_ == 0; });
}

std::size_t HeldBytes::read_at(std::uint64_t offset, char* out, std::size_t count) {
  if (failed_ || offset >= size_)
    return 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  if (!spilled_) {
    std::memcpy(out, memory_.data() + offset, count);
    return count;
  }
  if (!written_out())
    return 0;
  std::size_t n = file_.read_at(offset, out, count);
  if (n < count)
    failed_ = true;
  return n;
}

namespace {

// A run of copy lines as it is held: its first user line and its count.
constexpr std::size_t kRunBytes = 2 * sizeof(std::int64_t);

}  // namespace

void HeldCopies::start(bool track_lines) {
  bytes_.clear();
  runs_.clear();
  track_lines_ = track_lines;
  run_first_ = 0;
  run_lines_ = 0;
}

void HeldCopies::line_from(std::int64_t line) {
  if (!track_lines_)
    return;
  if (run_lines_ > 0 && line == run_first_ + run_lines_) {
    ++run_lines_;
    return;
  }
  finish();
  run_first_ = line;
  run_lines_ = 1;
}

void HeldCopies::finish() {
  if (run_lines_ == 0)
    return;
  std::int64_t run[2] = {run_first_, run_lines_};
  runs_.write(std::string_view(reinterpret_cast<const char*>(run), sizeof run));
  run_lines_ = 0;
}

bool HeldCopies::run(std::uint64_t k, std::int64_t& first, std::int64_t& lines) {
  std::int64_t run[2];
  if (runs_.read_at(k * kRunBytes, reinterpret_cast<char*>(run), sizeof run) != sizeof run)
    return false;
  first = run[0];
  lines = run[1];
  return true;
}

}  // namespace transform
