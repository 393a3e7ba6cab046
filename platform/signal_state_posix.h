// platform (POSIX): the one record the program's signal handlers act on, and the handler
// that cleans up before an interrupt ends the program.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iterator>

#include "platform/console.h"
#include "platform/conversion_guard.h"

namespace platform {

// The signals that end the program and that it catches to clean up first.
inline constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
inline constexpr int kEndingSignalCount = static_cast<int>(std::size(kEndingSignals));

// Console output held back while a conversion runs (console_hold_output), in the bytes it
// is written as; an interrupt handler writes it before its own line. Bytes are stored before
// the length takes them in, and the main thread writes them out with the ending signals
// blocked, so a handler never writes a byte twice nor one that is not whole.
struct HeldOutput {
  char bytes[kHeldOutputCapacity];
  volatile std::sig_atomic_t length = 0;
};

// A signal handler is given nothing but the signal's number, so whatever it must undo has
// to be reachable without arguments: the terminal settings that the key wait changed, and
// the files of the conversion that is running. That is why this state is process-wide.
struct SignalState {
  // While a conversion is guarded: its table of created files and the line to print.
  GuardedFiles* volatile guarded_files = nullptr;
  const char* volatile interrupt_message = nullptr;
  volatile int interrupt_descriptor = STDOUT_FILENO;  // where the line goes
  struct sigaction actions_before_conversion[kEndingSignalCount] = {};
  // While the key wait has the terminal in raw mode: the settings to put back, and raw mode
  // itself for when the program goes on after a stop.
  termios saved_terminal{};
  termios raw_terminal{};
  volatile std::sig_atomic_t terminal_changed = 0;
  // While console output is held: what is held.
  HeldOutput* volatile held_output = nullptr;
  // 1 once an interrupt has begun to end the program.
  volatile std::sig_atomic_t ending = 0;
};

extern SignalState g_signal_state;

// Removes the guarded conversion's files, restores the terminal, prints the interrupt
// line when a conversion was guarded, and ends the program with `sig`'s default action.
// Uses only calls that are safe in a signal handler.
void end_on_signal(int sig);

// Writes what console output is held, if any, with calls that are safe in a signal handler.
void write_held_output();

// Makes `handler` handle `sig` with no signal held back while it runs (SA_NODEFER); the
// action before goes to *before unless that is nullptr.
void catch_signal(int sig, void (*handler)(int), struct sigaction* before);

// Makes end_on_signal handle `sig`, keeping the action before in *before. A signal that the
// program was started with ignored stays ignored (false then).
bool catch_ending_signal(int sig, struct sigaction* before);

}  // namespace platform
