// platform: the program's spelling of a name that the system holds as UTF-16 (Windows): UTF-8,
// where an unpaired surrogate, which such a name may hold, takes the three bytes that UTF-8
// would give its code point. Every name the system allows has one spelling, and the spelling
// gives the name back. Plain code, built on every system, so that it is tested everywhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The spelling of `name`.
std::string name_from_utf16(std::u16string_view name);

// The name that `spelling` spells, into `out`; false (with `out` emptied) for bytes that
// spell no name: not UTF-8, an overlong form, a code point beyond U+10FFFF, or a pair of
// surrogates spelled apart (which would not give the name back).
bool utf16_from_name(std::string_view spelling, std::u16string& out);

// utf16_from_name into `out`, room for `capacity` units, with a terminating zero and without
// taking memory: the number of units, or kNoUtf16Name when it spells no name or does not fit.
// For a signal or console handler.
inline constexpr std::size_t kNoUtf16Name = static_cast<std::size_t>(-1);
std::size_t utf16_from_name(std::string_view spelling, char16_t* out, std::size_t capacity);

}  // namespace platform
