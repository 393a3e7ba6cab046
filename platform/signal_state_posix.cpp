// platform (POSIX): the process-wide signal state and the handler that ends the program.
#include "platform/signal_state_posix.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

SignalState g_signal_state;

namespace {

// The status a shell would see if the default action failed to end the program.
constexpr int kStatusSignalBase = 128;

void take_default_action(int sig) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

[[noreturn]] void end_now(int sig) {
  take_default_action(sig);
  raise(sig);  // not blocked in its own handler (SA_NODEFER): the program ends here
  _exit(kStatusSignalBase + sig);
}

void remove_guarded_files() {
  GuardedFiles* files = g_signal_state.guarded_files;
  if (files == nullptr)
    return;
  for (int i = files->count; i-- > 0;)
    unlink(files->names[i]);
}

void restore_terminal() {
  if (g_signal_state.terminal_changed)
    tcsetattr(STDIN_FILENO, TCSANOW, &g_signal_state.saved_terminal);
}

void write_to_console(const char* text, std::size_t left) {
  while (left > 0) {
    ssize_t n = write(g_signal_state.interrupt_descriptor, text, left);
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
  write_to_console(text, length);
}

}  // namespace

void end_on_signal(int sig) {
  if (g_signal_state.ending)
    end_now(sig);
  g_signal_state.ending = 1;
  // From here on any further interrupt takes its default action at once.
  for (int other : kEndingSignals)
    take_default_action(other);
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
  write_to_console(held->bytes, static_cast<std::size_t>(held->length));
  held->length = 0;
}

void catch_signal(int sig, void (*handler)(int), struct sigaction* before) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_NODEFER;
  sigaction(sig, &action, before);
}

bool catch_ending_signal(int sig, struct sigaction* before) {
  sigaction(sig, nullptr, before);
  if (before->sa_handler == SIG_IGN)
    return false;
  // Neither this signal nor another one is held back while the handler runs, so that a
  // second interrupt during the clean-up ends the program at once.
  catch_signal(sig, end_on_signal, nullptr);
  return true;
}

}  // namespace platform
