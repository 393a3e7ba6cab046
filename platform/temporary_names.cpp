// platform: temporary names of random letters and digits.
#include "platform/temporary_names.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>

namespace platform {
namespace {

constexpr std::string_view kNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// A round of the mix that stands in for the system's source where it fails.
constexpr std::uint64_t kMixMultiplier = 0x9E3779B97F4A7C15ull;
constexpr int kMixShift = 29;
constexpr int kByteBits = 8;
constexpr unsigned kByteMask = 0xFF;

std::atomic<std::uint64_t> g_names_made{0};

// Bytes from the clock, the count of names made so far and the address of a local: unlike
// one another from one call to the next and from one process to the next.
std::string mixed_bytes(std::size_t count) {
  std::uint64_t state =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  state ^= g_names_made.fetch_add(1) * kMixMultiplier;
  state ^= reinterpret_cast<std::uintptr_t>(&state);
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) {
    state = (state ^ (state >> kMixShift)) * kMixMultiplier;
    bytes += static_cast<char>((state >> (kByteBits * (i % kByteBits))) & kByteMask);
  }
  return bytes;
}

std::string random_bytes(std::size_t count) {
  try {
    std::random_device source;
    std::string bytes;
    while (bytes.size() < count) {
      unsigned value = source();
      for (std::size_t i = 0; i < sizeof value && bytes.size() < count; ++i)
        bytes += static_cast<char>((value >> (kByteBits * i)) & kByteMask);
    }
    return bytes;
  } catch (...) {
    return mixed_bytes(count);
  }
}

}  // namespace

std::string temporary_name_from(std::string_view random) {
  std::string name(kTemporaryNamePrefix);
  for (std::size_t i = 0; i < kTemporaryNameRandomLength; ++i) {
    auto byte = i < random.size() ? static_cast<unsigned char>(random[i]) : 0u;
    name += kNameCharacters[byte % kNameCharacters.size()];
  }
  name += kTemporaryNameSuffix;
  return name;
}

std::string fresh_temporary_name() {
  return temporary_name_from(random_bytes(kTemporaryNameRandomLength));
}

}  // namespace platform
