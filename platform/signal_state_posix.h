// platform (POSIX): the one record the program's signal handlers act on, and the handler
// that cleans up before a signal ends the program.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>

#include "platform/console.h"
#include "platform/conversion_guard.h"

namespace platform {

// One past the highest signal number the system has.
inline constexpr int kSignalLimit = NSIG;
// Room for the signal handler to run on when the fault it handles is a stack overflow.
inline constexpr std::size_t kAlternateStackSize = 64 * 1024;

// The actions of the signals that catch_ending_signals made end_on_signal's, to be put back.
struct SavedActions {
  struct sigaction before[kSignalLimit] = {};
  bool caught[kSignalLimit] = {};
};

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
  SavedActions actions_before_conversion;
  // The signal mask before hold_interrupts.
  sigset_t mask_before_hold{};
  // 1 for each signal that end_on_signal handles now.
  volatile std::sig_atomic_t handled[kSignalLimit] = {};
  // While the key wait has the terminal in raw mode: the settings to put back, and raw mode
  // itself for when the program goes on after a stop.
  termios saved_terminal{};
  termios raw_terminal{};
  volatile std::sig_atomic_t terminal_changed = 0;
  // While console output is held: what is held.
  HeldOutput* volatile held_output = nullptr;
  // 1 once an interrupt has begun to end the program.
  volatile std::sig_atomic_t ending = 0;
  alignas(16) char alternate_stack[kAlternateStackSize] = {};
};

extern SignalState g_signal_state;

// True for a signal that a handler can catch and whose default action ends the program: all
// but SIGKILL and SIGSTOP, the stop signals, and those the system ignores by default.
bool ends_program_by_default(int sig);

// Removes the guarded conversion's files, restores the terminal, prints the interrupt
// line when a conversion was guarded, and ends the program with `sig`'s default action.
// Uses only calls that are safe in a signal handler.
// Not instrumented by the address sanitizer: before a call that does not return, it walks the
// thread's stack through calls that allocate, which never return when the signal came while
// the program itself was allocating.
#define MQO2SRF_SIGNAL_HANDLER __attribute__((no_sanitize("address")))
MQO2SRF_SIGNAL_HANDLER void end_on_signal(int sig);

// Writes what console output is held, if any, with calls that are safe in a signal handler.
void write_held_output();

// Makes `handler` handle `sig` with no signal held back while it runs (SA_NODEFER), on the
// alternate stack when the thread has one; the action before goes to *before unless that is
// nullptr.
void catch_signal(int sig, void (*handler)(int), struct sigaction* before);

// Makes end_on_signal handle every signal that ends the program by default and whose action
// is still the default: a signal that the program was started with ignored stays ignored, and
// one that someone else handles (a sanitizer, a fuzzing engine) stays theirs. The actions
// before go to `saved`.
void catch_ending_signals(SavedActions& saved);

// Puts back the actions that catch_ending_signals changed.
void restore_ending_signals(const SavedActions& saved);

// Gives the calling thread an alternate stack for signal handlers, unless it has one, so
// that the handler also runs after a stack overflow.
void provide_alternate_stack();

}  // namespace platform
