// platform: names for temporary files beside a file that is being made.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kTemporaryNamePrefix = "mqo2srf-";
inline constexpr std::string_view kTemporaryNameSuffix = ".tmp";
// Random characters in each name: 62 to the power of 12 names, so that nobody can put a file
// under the next one beforehand.
inline constexpr std::size_t kTemporaryNameRandomLength = 12;
inline constexpr std::size_t kTemporaryNameLength =
    kTemporaryNamePrefix.size() + kTemporaryNameRandomLength + kTemporaryNameSuffix.size();

// A temporary name whose random characters are drawn from `random`, one byte each (as many
// as kTemporaryNameRandomLength): "mqo2srf-" + letters and digits + ".tmp". It is as short
// whatever the name of the file it stands in for, so that it always fits the systems' limit
// on the length of a name (255 bytes), and it holds no character that a system treats
// specially.
std::string temporary_name_from(std::string_view random);

// A fresh temporary name, its characters from the system's source of random numbers (mixed
// with the clock and a count where that source fails). The caller makes the file under it
// exclusively and tries another name when one is taken.
std::string fresh_temporary_name();

}  // namespace platform
