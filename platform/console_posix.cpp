// platform: the console calls over POSIX: standard output with the Shift_JIS-to-UTF-8
// choice, standard input through stdio, the key wait on a terminal in raw mode.
#include <iconv.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/key_events.h"
#include "platform/signal_state_posix.h"
#include "platform/system_console.h"

namespace platform {

void console_start() {
  // A reader that goes away must not kill a conversion half-way and leave its work files,
  // and a file that grows past the file size limit (a model's copy made before a conversion
  // too) must fail its write as on a full disk instead of ending the program.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

std::uint32_t console_process_count() {
  return 0;
}

}  // namespace platform

namespace platform::system_console {
namespace {

constexpr int kKeyEscape = 27;
constexpr int kEscapeSequenceWaitMs = 30;
constexpr const char* kProgramCharset = "CP932";

// The locale that decides the character set: the first of LC_ALL, LC_CTYPE and LANG that
// is set and not empty, as the C library takes them.
std::string_view user_locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0')
      return value;
  }
  return "";
}

int descriptor_of(ConsoleStream stream) {
  return stream == ConsoleStream::kError ? STDERR_FILENO : STDOUT_FILENO;
}

std::FILE* file_of(ConsoleStream stream) {
  return stream == ConsoleStream::kError ? stderr : stdout;
}

// Converts Shift_JIS text to UTF-8; false when iconv cannot (the caller then writes the
// original bytes).
bool to_utf8(const char* text, std::size_t length, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", kProgramCharset);
  if (cd == reinterpret_cast<iconv_t>(-1))
    return false;
  out.assign(length * 3 + 4, '\0');
  char* in = const_cast<char*>(text);
  std::size_t in_left = length;
  char* dst = out.data();
  std::size_t out_left = out.size();
  std::size_t r = iconv(cd, &in, &in_left, &dst, &out_left);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1))
    return false;
  out.resize(out.size() - out_left);
  return true;
}

// The program goes on after a stop: the key wait needs raw mode again.
void resume_raw_mode(int) {
  int saved_errno = errno;
  if (g_signal_state.terminal_changed)
    tcsetattr(STDIN_FILENO, TCSANOW, &g_signal_state.raw_terminal);
  errno = saved_errno;
}

// Ctrl-Z at the key wait: the terminal goes back to how the user had it while the program
// is stopped. Runs with SIGTSTP not held back (SA_NODEFER), so raising it stops right here.
void stop_with_terminal_restored(int sig) {
  int saved_errno = errno;
  if (g_signal_state.terminal_changed)
    tcsetattr(STDIN_FILENO, TCSANOW, &g_signal_state.saved_terminal);
  struct sigaction stop {
  }, again{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &again);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &again, nullptr);  // continued: catch the next Ctrl-Z too
  // Raw mode again also when the stop did not happen (the system drops Ctrl-Z for a
  // process group that no shell controls any more), so the wait never goes on line by line.
  resume_raw_mode(sig);
  errno = saved_errno;
}

// What the key wait changes in the signal actions, to be put back afterwards.
struct KeyWaitSignals {
  SavedActions ending;
  struct sigaction stop {};
  struct sigaction resume {};
};

// Every signal that would end the program restores the terminal first.
void catch_key_wait_signals(KeyWaitSignals& before) {
  catch_ending_signals(before.ending);
  catch_signal(SIGTSTP, stop_with_terminal_restored, &before.stop);
  catch_signal(SIGCONT, resume_raw_mode, &before.resume);
}

void release_key_wait_signals(const KeyWaitSignals& before) {
  restore_ending_signals(before.ending);
  sigaction(SIGTSTP, &before.stop, nullptr);
  sigaction(SIGCONT, &before.resume, nullptr);
}

bool byte_arrives_within(int ms) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, ms) > 0 && (p.revents & POLLIN);
}

int read_key_byte() {
  for (;;) {
    unsigned char c;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return kKeyUnreadable;
    return static_cast<signed char>(c);
  }
}

// After an Escape byte: the rest of a cursor or function key arrives at once.
int finish_escape() {
  if (!byte_arrives_within(kEscapeSequenceWaitMs))
    return kKeyEscape;
  while (byte_arrives_within(kEscapeSequenceWaitMs)) {
    if (read_key_byte() == kKeyUnreadable)
      break;
  }
  return kKeySpecial;
}

}  // namespace

OutputForm output_form(ConsoleStream stream) {
  return form_for_locale(isatty(descriptor_of(stream)) != 0, user_locale());
}

void write_piece(OutputForm form, Piece piece, const char* text, std::size_t length,
                 ConsoleStream stream) {
  std::string converted;
  std::FILE* out = file_of(stream);
  if (form == OutputForm::kUtf8 && piece == Piece::kOwnText && to_utf8(text, length, converted)) {
    std::fwrite(converted.data(), 1, converted.size(), out);
  } else {
    std::fwrite(text, 1, length, out);
  }
}

void flush_output() {
  std::fflush(stdout);
  std::fflush(stderr);
}

int read_byte() {
  int c = std::getchar();
  return c == EOF ? kNoByte : c;
}

void unread_byte(int c) {
  std::ungetc(c, stdin);
}

int wait_key() {
  if (!isatty(STDIN_FILENO))
    return kKeyUnreadable;
  SignalState& state = g_signal_state;
  if (tcgetattr(STDIN_FILENO, &state.saved_terminal) != 0)
    return kKeyUnreadable;
  state.raw_terminal = state.saved_terminal;
  termios& raw = state.raw_terminal;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  state.terminal_changed = 1;
  KeyWaitSignals before;
  catch_key_wait_signals(before);

  int key = kKeyUnreadable;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
    key = read_key_byte();
    if (key == kKeyEscape)
      key = finish_escape();
  }

  tcsetattr(STDIN_FILENO, TCSANOW, &state.saved_terminal);
  state.terminal_changed = 0;
  release_key_wait_signals(before);
  return key;
}

}  // namespace platform::system_console
