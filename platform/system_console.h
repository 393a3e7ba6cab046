// platform: the system's own console calls, under console.h. Each system has one
// implementation (console_posix.cpp, console_win32.cpp); console.cpp builds on them alone.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/console.h"

namespace platform::system_console {

// How standard output or error shows the program's Shift_JIS text, decided once per message.
enum class OutputForm {
  kBytes,              // the bytes as they are (a file, a pipe, a Shift_JIS terminal)
  kUtf8,               // converted to UTF-8 (any other terminal)
  kConsoleCharacters,  // the characters they encode, on a console of wide characters
};

// A piece of a message: the program's own text, an argument of %s or a number, or a file name
// in the file layer's spelling (arguments.h).
enum class Piece { kOwnText, kArgument, kFileName };

OutputForm output_form(ConsoleStream stream = ConsoleStream::kOutput);

// Writes one piece of a message in the given form.
void write_piece(OutputForm form, Piece piece, const char* text, std::size_t length,
                 ConsoleStream stream = ConsoleStream::kOutput);

// console.h's line_charset and console_write_line_bytes.
LineCharset line_charset(ConsoleStream stream);
void write_line_bytes(ConsoleStream stream, std::string_view bytes);

// Writes out everything written so far.
void flush_output();

// Held output (console_hold_output): pieces are gathered in the form decided when the hold
// began, and written out at flush_output or when end_message finds it due.
void hold_output();
void release_output();
// The end of one message: written out at once, unless held and not yet due.
void end_message();
// Held output written out when it is due.
void keep_up();

// On a system whose terminals show bytes in the character set of the user's locale: the
// form for a stream that is a terminal or not, under `locale`, the value of the first of
// LC_ALL, LC_CTYPE and LANG that is set and not empty ("" when none is). A file or a pipe
// takes the bytes; so does a terminal whose locale is Shift_JIS, which shows them as they
// are. Every other terminal, one of a UTF-8 locale or one whose locale cannot show
// Japanese at all (C, POSIX, an ASCII or Latin character set), is given UTF-8, which
// nearly every terminal shows.
OutputForm form_for_locale(bool is_terminal, std::string_view locale);

inline constexpr int kNoByte = -1;

// The next byte of standard input, 0..255, or kNoByte at its end or on an error.
int read_byte();

// Puts back the byte read last, for the next read_byte.
void unread_byte(int c);

// The final key wait as console_wait_key describes it (output already flushed).
int wait_key();

}  // namespace platform::system_console
