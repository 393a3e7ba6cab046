// platform: the console calls over Windows. On a console, text goes out and comes in as
// wide characters, converted from and to the program's Shift_JIS bytes (code page 932),
// and the console's own settings stay as the user has them. Redirected, standard input and
// output carry the bytes as they are, as on every other system.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/key_events.h"
#include "platform/system_console.h"
#include "platform/text_win32.h"

namespace platform {

void console_start() {
  // The C runtime's text mode would turn every line feed into CR LF and stop at a Ctrl-Z.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::uint32_t console_process_count() {
  // Room for two is enough to tell a console of the program's own from a shared one.
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2);
}

}  // namespace platform

namespace platform::system_console {
namespace {

// Wide characters taken from the console at once.
constexpr DWORD kConsoleReadChars = 4096;
// Ctrl-Z at the start of a console line ends the input, as the console's convention has it.
constexpr wchar_t kConsoleEndOfInput = 0x1A;

bool is_console(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

bool input_is_console() {
  static const bool console = is_console(STD_INPUT_HANDLE);
  return console;
}

// Standard input's read-ahead from a console: the rest of the last line read, as Shift_JIS
// bytes. Standard input exists once per process, and so does this, like stdio's buffer
// does for a pipe.
struct ConsoleLine {
  std::string bytes;
  std::size_t next = 0;
  bool ended = false;
};
ConsoleLine g_console_line;

// Reads the next line from the console; false at the end of input or on an error. A read
// that Ctrl-C breaks off is repeated: the interrupt ends the program.
bool read_console_line(ConsoleLine& line) {
  wchar_t chars[kConsoleReadChars];
  for (;;) {
    DWORD got = 0;
    if (ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), chars, kConsoleReadChars, &got, nullptr) &&
        got > 0) {
      if (chars[0] == kConsoleEndOfInput)
        return false;
      line.bytes = win32::shift_jis_from_utf16(std::wstring_view(chars, got));
      line.next = 0;
      return true;
    }
    if (GetLastError() != ERROR_OPERATION_ABORTED)
      return false;
  }
}

int read_console_byte() {
  ConsoleLine& line = g_console_line;
  while (!line.ended && line.next == line.bytes.size())
    line.ended = !read_console_line(line);
  if (line.ended)
    return kNoByte;
  return static_cast<unsigned char>(line.bytes[line.next++]);
}

DWORD handle_of(ConsoleStream stream) {
  return stream == ConsoleStream::kError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
}

void write_wide(const std::wstring& wide, ConsoleStream stream) {
  HANDLE out = GetStdHandle(handle_of(stream));
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD put = 0;
    if (!WriteConsoleW(out, wide.data() + done, static_cast<DWORD>(wide.size() - done), &put,
                       nullptr) ||
        put == 0)
      return;
    done += put;
  }
}

void write_console(const char* text, std::size_t length, ConsoleStream stream) {
  write_wide(win32::utf16_for_display(std::string_view(text, length)), stream);
}

// A file name's characters; bytes that spell no name (which no file has) as they would read
// in Shift_JIS, so that they are still shown.
std::wstring file_name_for_display(std::string_view name) {
  std::wstring wide;
  if (!win32::utf16_from_name(name, wide))
    wide = win32::utf16_for_display(name);
  return wide;
}

// UTF-8 as UTF-16; an invalid sequence becomes a replacement character.
std::wstring utf16_of_utf8(std::string_view bytes) {
  if (bytes.empty())
    return {};
  int length = static_cast<int>(bytes.size());
  int needed = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
  if (needed <= 0)
    return {};
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, wide.data(), needed);
  return wide;
}

KeyEvent key_event_of(const INPUT_RECORD& record) {
  KeyEvent event;
  if (record.EventType != KEY_EVENT)
    return event;  // a mouse, focus or size event: a release-like nothing
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  event.pressed = key.bKeyDown != 0;
  event.virtual_key = key.wVirtualKeyCode;
  if (key.uChar.UnicodeChar != 0) {
    std::string bytes = win32::shift_jis_from_utf16(std::wstring_view(&key.uChar.UnicodeChar, 1));
    event.character = bytes.empty() ? '?' : static_cast<unsigned char>(bytes[0]);
  }
  return event;
}

}  // namespace

OutputForm output_form(ConsoleStream stream) {
  return is_console(handle_of(stream)) ? OutputForm::kConsoleCharacters : OutputForm::kBytes;
}

// The program's text and the arguments of its messages are Shift_JIS, and shown alike; a file
// name is shown as the characters it spells, on a console all of them, in bytes as Shift_JIS.
void write_piece(OutputForm form, Piece piece, const char* text, std::size_t length,
                 ConsoleStream stream) {
  std::string_view bytes(text, length);
  std::string shift_jis;
  if (piece == Piece::kFileName) {
    std::wstring wide = file_name_for_display(bytes);
    if (form == OutputForm::kConsoleCharacters) {
      write_wide(wide, stream);
      return;
    }
    shift_jis = win32::shift_jis_for_display(wide);
    bytes = shift_jis;
  }
  if (form == OutputForm::kConsoleCharacters)
    write_console(bytes.data(), bytes.size(), stream);
  else
    std::fwrite(bytes.data(), 1, bytes.size(), stream == ConsoleStream::kError ? stderr : stdout);
}

LineCharset line_charset(ConsoleStream stream) {
  return is_console(handle_of(stream)) ? LineCharset::kUtf8 : LineCharset::kShiftJis;
}

void write_line_bytes(ConsoleStream stream, std::string_view bytes) {
  if (!is_console(handle_of(stream))) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream == ConsoleStream::kError ? stderr : stdout);
    return;
  }
  write_wide(utf16_of_utf8(bytes), stream);
}

void flush_output() {
  std::fflush(stdout);
  std::fflush(stderr);
}

// The console control handler runs on a thread of its own, which could not write held text
// safely: every message is written at once.
void hold_output() {}
void release_output() {}

void end_message() {
  std::fflush(stdout);
}

void keep_up() {}

int read_byte() {
  if (input_is_console())
    return read_console_byte();
  int c = std::getchar();
  return c == EOF ? kNoByte : c;
}

void unread_byte(int c) {
  if (input_is_console()) {
    if (g_console_line.next > 0)
      --g_console_line.next;
  } else {
    std::ungetc(c, stdin);
  }
}

// One event at a time, so that nothing typed after the deciding key is taken from the
// console. The console's mode is left alone: its key events come without echo or line
// editing whatever the mode, and Ctrl-C keeps ending the program as it does at a prompt.
int wait_key() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(in, &mode))
    return kKeyUnreadable;
  for (;;) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(in, &record, 1, &got))
      return kKeyUnreadable;
    if (got != 1)
      continue;  // a read that an interrupt broke off: Ctrl-C ends the program itself
    KeyEvent event = key_event_of(record);
    int result = key_wait_result(&event, 1);
    if (result != kKeyStillWaiting)
      return result;
  }
}

}  // namespace platform::system_console
