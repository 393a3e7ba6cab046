// platform (POSIX): the process-wide signal state and the handler that ends the program.
#include "platform/signal_state_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

SignalState g_signal_state;

namespace {

// The status a shell would see if the default action failed to end the program.
constexpr int kStatusSignalBase = 128;

// Signals that cannot be caught, that stop the program, or that the system ignores unless
// the program handles them.
constexpr int kSignalsThatDoNotEndCaught[] = {SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU,
                                              SIGCHLD, SIGCONT, SIGURG,  SIGWINCH};

void take_default_action(int sig) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

[[noreturn]] MQO2SRF_SIGNAL_HANDLER void end_now(int sig) {
  take_default_action(sig);
  raise(sig);  // not blocked in its own handler (SA_NODEFER): the program ends here
  _exit(kStatusSignalBase + sig);
}

void remove_guarded_files() {
  GuardedFiles* files = g_signal_state.guarded_files;
  if (files == nullptr)
    return;
  for (int i = files->count; i-- > 0;) {
    const GuardedFile& entry = files->files[i];
    if (entry.name[0] == '\0')
      continue;
    int directory = entry.directory == kRelativeToCurrentDirectory
                        ? AT_FDCWD
                        : static_cast<int>(entry.directory);
    unlinkat(directory, entry.name, 0);
  }
}

void restore_terminal() {
  if (g_signal_state.terminal_changed)
    tcsetattr(STDIN_FILENO, TCSANOW, &g_signal_state.saved_terminal);
}

void write_to_console(int descriptor, const char* text, std::size_t left) {
  while (left > 0) {
    ssize_t n = write(descriptor, text, left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

void print_interrupt_line() {
  const char* text = g_signal_state.interrupt_message;
  if (g_signal_state.guarded_files == nullptr || text == nullptr)
    return;
  std::size_t length = 0;
  while (text[length] != '\0')
    ++length;
  write_to_console(g_signal_state.interrupt_descriptor, text, length);
}

bool has_default_action(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

}  // namespace

bool ends_program_by_default(int sig) {
  if (sig <= 0 || sig >= kSignalLimit)
    return false;
  for (int other : kSignalsThatDoNotEndCaught) {
    if (other == sig)
      return false;
  }
  return true;
}

MQO2SRF_SIGNAL_HANDLER void end_on_signal(int sig) {
  if (g_signal_state.ending)
    end_now(sig);
  g_signal_state.ending = 1;
  // From here on any further interrupt takes its default action at once.
  for (int other = 1; other < kSignalLimit; ++other) {
    if (g_signal_state.handled[other])
      take_default_action(other);
  }
  remove_guarded_files();
  restore_terminal();
  write_held_output();
  print_interrupt_line();
  end_now(sig);
}

void write_held_output() {
  HeldOutput* held = g_signal_state.held_output;
  if (held == nullptr)
    return;
  write_to_console(STDOUT_FILENO, held->bytes, static_cast<std::size_t>(held->length));
  held->length = 0;
}

void catch_signal(int sig, void (*handler)(int), struct sigaction* before) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_NODEFER | SA_ONSTACK;
  sigaction(sig, &action, before);
}

void catch_ending_signals(SavedActions& saved) {
  for (int sig = 1; sig < kSignalLimit; ++sig) {
    saved.caught[sig] = false;
    // The system refuses to tell the action of a signal it keeps for itself.
    if (!ends_program_by_default(sig) || sigaction(sig, nullptr, &saved.before[sig]) != 0 ||
        !has_default_action(saved.before[sig]))
      continue;
    // Neither this signal nor another one is held back while the handler runs, so that a
    // second interrupt during the clean-up ends the program at once.
    catch_signal(sig, end_on_signal, nullptr);
    saved.caught[sig] = true;
    g_signal_state.handled[sig] = 1;
  }
}

void restore_ending_signals(const SavedActions& saved) {
  for (int sig = 1; sig < kSignalLimit; ++sig) {
    if (!saved.caught[sig])
      continue;
    sigaction(sig, &saved.before[sig], nullptr);
    g_signal_state.handled[sig] = 0;
  }
}

void provide_alternate_stack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0)
    return;
  stack_t mine{};
  mine.ss_sp = g_signal_state.alternate_stack;
  mine.ss_size = sizeof g_signal_state.alternate_stack;
  sigaltstack(&mine, nullptr);
}

}  // namespace platform
