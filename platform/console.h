// platform: the console. Output of the program's Shift_JIS messages, token input, the
// final key wait.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The two streams the program writes to.
enum class ConsoleStream { kOutput, kError };

// Prepares standard input and output for the dialogue; called once, before anything else.
void console_start();

// printf-style output of one of the program's messages. The format's own text is
// Shift_JIS (code page 932); it is converted to UTF-8 when standard output is a terminal
// whose locale is not Shift_JIS. Arguments of %s (file names the user typed) always pass
// through unchanged. Understands %d, %s, %.2f and %%; numbers are formatted as in the C
// locale whatever the user's locale is.
void console_print(const char* format, ...);

// console_print with its arguments in a va_list.
void console_vprint(const char* format, va_list args);

// Text of the program's own, printed as console_print prints the text of its format, as one
// message: for many messages made at once.
void console_print_text(std::string_view text);

// Writes out everything printed so far.
void console_flush();

// From here until console_release_output, messages are held and written out in blocks: a
// message printed kHeldOutputInterval milliseconds or more after the last write is written
// out at once with what is held (so is the first one), and so is everything held when the
// held text would pass kHeldOutputCapacity, at console_flush (every token read and the key
// wait flush first), at console_keep_up when it is due, and at the release. Each message
// written by itself costs a system call, and on a terminal far more than that. An interrupt
// that ends the program meanwhile writes what is held before its own line, so that its
// line still follows everything printed before it. Where the system cannot write from an
// interrupt (Windows), messages are written at once.
void console_hold_output();
void console_release_output();
// Writes out what is held when kHeldOutputInterval milliseconds have passed since the last
// write: for long work that prints nothing for a while.
void console_keep_up();
inline constexpr std::size_t kHeldOutputCapacity = 64 * 1024;
inline constexpr unsigned kHeldOutputInterval = 100;

// True when text printed now would be converted to UTF-8 (a terminal, not of a Shift_JIS
// locale).
bool console_wants_utf8();

// Writes text of the program's, or taken from a model, to `stream` at once, as
// console_print writes its own text: Shift_JIS, converted to what the stream shows.
void console_write_text(ConsoleStream stream, std::string_view text);

// Writes a file name as the file layer spells it (arguments.h) to `stream` at once: on POSIX
// its bytes as they are, as console_print writes an argument of %s; on Windows its characters
// on a console, and Shift_JIS bytes (with "?" for what that lacks) to a file or a pipe.
void console_write_name(ConsoleStream stream, std::string_view name);

// The character set of the lines the command line writes to `stream`, one for everything on
// a line: on POSIX the user's locale's (Shift_JIS where its character set is one of Shift_JIS,
// UTF-8 otherwise), whether the stream is a terminal, a file or a pipe; on Windows UTF-8 for
// a console, which shows it as its characters, and Shift_JIS for a file or a pipe.
enum class LineCharset { kUtf8, kShiftJis };
LineCharset line_charset(ConsoleStream stream);

// Writes bytes in line_charset(stream) to `stream` at once, as they are.
void console_write_line_bytes(ConsoleStream stream, std::string_view bytes);

// How many processes share the program's console window (the program among them); 0 on
// a system without such a count.
std::uint32_t console_process_count();

enum class TokenStatus { kToken, kTooLong, kEnd };

// Reads the next blank-delimited token from standard input: white space (blank, tab,
// line feed, carriage return, vertical tab, form feed) is skipped, then the run of other
// bytes is taken; what follows stays unread. A token longer than max_length is consumed
// whole and reported as kTooLong (token then holds nothing useful). kEnd: no token before
// the end of input. Output is flushed before reading.
TokenStatus console_read_token(std::string& token, std::size_t max_length);

// The final key wait. When standard input is a terminal: raw mode without echo, one key
// press; its character code as a signed 8-bit value (Enter 13, space 32), 0 for a
// function or cursor key, 27 for a lone Escape; the terminal is restored on every path,
// also when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the program during the wait. Ctrl-Z
// (SIGTSTP) restores the terminal before the program stops; when it goes on (SIGCONT) the
// terminal is raw again and the wait goes on. When standard input is not a terminal, or
// cannot be read: -1 at once.
int console_wait_key();

}  // namespace platform
