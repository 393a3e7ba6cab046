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
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/held_output.h"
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

// The clock of the held output's pauses, read at every message: the system's coarse clock,
// of some milliseconds' resolution (far below the pauses it measures) and far quicker to read
// than the millisecond clock.
std::uint32_t held_output_clock() {
#ifdef CLOCK_MONOTONIC_COARSE
  constexpr clockid_t kClock = CLOCK_MONOTONIC_COARSE;
#else
  constexpr clockid_t kClock = CLOCK_MONOTONIC;
#endif
  timespec ts{};
  clock_gettime(kClock, &ts);
  auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
            static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
  return static_cast<std::uint32_t>(ms);
}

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

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Converts Shift_JIS text to UTF-8; false when iconv cannot (the caller then writes the
// original bytes). The converter is opened once and kept: standard output is one per process.
bool to_utf8(const char* text, std::size_t length, std::string& out) {
  static iconv_t cd = iconv_open("UTF-8", kProgramCharset);
  if (cd == kNoConverter)
    return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  out.assign(length * 3 + 4, '\0');
  char* in = const_cast<char*>(text);
  std::size_t in_left = length;
  char* dst = out.data();
  std::size_t out_left = out.size();
  std::size_t r = iconv(cd, &in, &in_left, &dst, &out_left);
  if (r == static_cast<std::size_t>(-1))
    return false;
  out.resize(out.size() - out_left);
  return true;
}

// Held console output: its buffer (reachable from the signal handlers), the form decided
// when the hold began, and when it is next written out.
struct Holding {
  HeldOutput output;
  bool active = false;
  OutputForm form = OutputForm::kBytes;
  HeldOutputSchedule schedule{0};
};
Holding g_holding;

// Only standard output is held.
bool held(ConsoleStream stream) {
  return g_holding.active && stream == ConsoleStream::kOutput;
}

// Every signal blocked while held bytes are written and taken out, so that a handler that
// writes what is held never writes them a second time.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t before_;
};

void write_all_to_stdout(const char* bytes, std::size_t left) {
  while (left > 0) {
    ssize_t n = ::write(STDOUT_FILENO, bytes, left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;  // a console that takes nothing more: the conversion goes on regardless
    bytes += n;
    left -= static_cast<std::size_t>(n);
  }
}

void write_out_held() {
  HeldOutput& held = g_holding.output;
  if (held.length > 0) {
    SignalsBlocked blocked;
    write_all_to_stdout(held.bytes, static_cast<std::size_t>(held.length));
    held.length = 0;
  }
  g_holding.schedule.written(held_output_clock());
}

void hold_bytes(const char* bytes, std::size_t length) {
  HeldOutput& held = g_holding.output;
  if (static_cast<std::size_t>(held.length) + length > kHeldOutputCapacity)
    write_out_held();
  if (length > kHeldOutputCapacity) {
    SignalsBlocked blocked;
    write_all_to_stdout(bytes, length);
    return;
  }
  std::memcpy(held.bytes + held.length, bytes, length);
  held.length = static_cast<std::sig_atomic_t>(static_cast<std::size_t>(held.length) + length);
}

void put_bytes(const char* bytes, std::size_t length, std::FILE* out, bool hold) {
  if (hold)
    hold_bytes(bytes, length);
  else
    std::fwrite(bytes, 1, length, out);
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
  if (held(stream))
    return g_holding.form;
  return form_for_locale(isatty(descriptor_of(stream)) != 0, user_locale());
}

void write_piece(OutputForm form, Piece piece, const char* text, std::size_t length,
                 ConsoleStream stream) {
  std::string converted;
  std::FILE* out = file_of(stream);
  if (form == OutputForm::kUtf8 && piece == Piece::kOwnText && to_utf8(text, length, converted)) {
    put_bytes(converted.data(), converted.size(), out, held(stream));
  } else {
    put_bytes(text, length, out, held(stream));
  }
}

// A terminal of the user's locale shows its bytes as they are; so does what reads a file or a
// pipe in that locale.
LineCharset line_charset(ConsoleStream) {
  constexpr bool kAsATerminalWould = true;
  return form_for_locale(kAsATerminalWould, user_locale()) == OutputForm::kBytes
             ? LineCharset::kShiftJis
             : LineCharset::kUtf8;
}

void write_line_bytes(ConsoleStream stream, std::string_view bytes) {
  put_bytes(bytes.data(), bytes.size(), file_of(stream), held(stream));
}

void flush_output() {
  if (g_holding.active)
    write_out_held();
  std::fflush(stdout);
  std::fflush(stderr);
}

void hold_output() {
  if (g_holding.active)
    return;
  std::fflush(stdout);
  g_holding.form = output_form(ConsoleStream::kOutput);
  g_holding.active = true;
  g_holding.schedule = HeldOutputSchedule(held_output_clock());
  g_signal_state.held_output = &g_holding.output;
}

void release_output() {
  if (!g_holding.active)
    return;
  write_out_held();
  g_signal_state.held_output = nullptr;
  g_holding.active = false;
}

void keep_up() {
  if (g_holding.active && g_holding.schedule.due(held_output_clock()))
    write_out_held();
}

void end_message() {
  if (g_holding.active)
    keep_up();
  else
    std::fflush(stdout);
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
