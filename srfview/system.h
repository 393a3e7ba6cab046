// srfview: what srfview asks of the system (its arguments, its two output streams, reading
// the model and putting the picture in place), one implementation for POSIX
// (system_posix.cpp) and one for Windows (system_win32.cpp).
//
// Names are strings of bytes. On POSIX they are the bytes the system gives; on Windows they
// are UTF-8, converted from the UTF-16 the system gives and back to UTF-16 for every call,
// so that any name Windows can show works whatever the code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace srfview::system {

// The characters that end a directory part in a name: "/" on POSIX; "/", "\\" and the
// drive's ":" on Windows.
extern const std::string_view kNameSeparators;

// Gives each standard stream the program started without (a closed descriptor 0, 1 or 2 on
// POSIX, a missing standard handle on Windows) the empty device, so that no file it opens
// takes a standard stream's place and what it writes there goes nowhere. First thing in
// main.
void claim_standard_streams();

// The program's arguments after its own name; false with `error` set when the system's
// arguments cannot be read as names (on Windows: UTF-16 that is no valid Unicode text).
bool program_arguments(int argc, char** argv, std::vector<std::string>& arguments,
                       std::string& error);

// Text to standard output and to standard error, as it stands; on a Windows console as the
// characters the UTF-8 text encodes.
void write_output(std::string_view text);
void write_error(std::string_view text);

// Reads the regular file `path` from its start, each piece straight into the room that
// `space` gives, and hands the count of bytes it brought to `took`, until that returns false
// or the file ends. False with `error` set when the file cannot be opened or read, or is no
// regular file.
bool read_file(const std::string& path, const std::function<std::span<char>()>& space,
               const std::function<bool(std::size_t)>& took, std::string& error);

// What stands under a name, the name itself and not what a link points to.
enum class Existing { kNothing, kRegularFile, kDirectory, kLink, kOther };
Existing what_is_at(const std::string& path);

// True when both names exist and are one file.
bool same_file(const std::string& a, const std::string& b);

// A name for a new file in the directory of `path`: that directory, then ".srfview-",
// kTemporaryRandomCharacters random letters and digits and ".tmp", so that it fits every
// system's limit on a name whatever the length of the name of `path`, and no one can know it
// beforehand.
constexpr std::size_t kTemporaryRandomCharacters = 12;
std::string temporary_name(const std::string& path);

// Fills `out` with `count` bytes from the system's source of random numbers.
void random_bytes(std::uint8_t* out, std::size_t count);

// Writes `bytes` to a new file in the directory of `path` (made under a temporary_name(),
// one that exists nowhere yet, another one tried while they do) and puts it under `path`, so
// that `path` is either left as it was or holds all of `bytes`. Whatever already stands
// there must be a regular file; false with `error` set otherwise, or when the file cannot be
// written.
bool replace_file(const std::string& path, const std::vector<std::uint8_t>& bytes,
                  std::string& error);

// How many processors the program may run on (those of its affinity, not all the machine
// has); at least 1.
std::size_t processors_available();

// How many processes share the program's console window (the program among them); 0 on a
// system without such a count.
std::uint32_t console_process_count();

// Waits for a key on the console: a key that gives a character, or a function or cursor
// key, ends the wait; a modifier alone and the release of a key are passed over. Returns at
// once where standard input is no console.
void wait_for_key();

// The reason given for a name that is not a regular file, for the error line.
std::string not_a_regular_file(Existing existing);

}  // namespace srfview::system
