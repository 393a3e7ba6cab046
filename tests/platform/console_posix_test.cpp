// platform: the console on a real terminal. The executable runs on a pseudo-terminal: the
// final key wait reads one key in raw mode and gives it as the exit status, the terminal is
// restored afterwards (also when a signal ends the wait), and the Japanese texts reach a
// terminal as UTF-8 unless its locale is Shift_JIS, while a pipe always gets the Shift_JIS
// bytes; so do the command line's warnings, which name objects in the model's own bytes.
#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialog/messages.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

using test_support::Environment;

// How long a program on the terminal is given to show what the test waits for; only a
// program that hangs reaches it.
constexpr std::chrono::seconds kPatience{120};
constexpr int kOutputChunk = 4096;

// The terminal's master side runs in packet mode: each read gives its data after a zero
// byte, or a byte of state changes alone. Turning output flow control off (IXON, which the
// key wait's raw mode clears) comes as TIOCPKT_NOSTOP, so that the test learns of the raw
// mode as an event on the terminal, never by looking again and again.
struct TerminalRun {
  int master = -1;
  pid_t pid = -1;
  std::string output;
  termios before{};   // the terminal's settings before the program touched them
  int raw_modes = 0;  // flow control turned off, not yet waited for
};

void use_packet_mode(const TerminalRun& run) {
  int on = 1;
  EXPECT_EQ(ioctl(run.master, TIOCPKT, &on), 0);
}

// Milliseconds left before `deadline`, at least 0.
int left_until(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

struct Ending {
  bool exited = false;
  int status = -1;
  int signal = 0;
};

// Starts the executable in `dir` on a fresh pseudo-terminal (standard input, output and
// error), with the locale variables cleared and then set as `environment` says, with
// `arguments` (none: the dialogue).
TerminalRun start_on_terminal(const std::string& dir, const Environment& environment,
                              const std::vector<std::string>& arguments = {}) {
  std::vector<char*> argv = {const_cast<char*>("mqo2srf")};
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  TerminalRun run;
  run.pid = forkpty(&run.master, nullptr, nullptr, nullptr);
  if (run.pid == 0) {
    if (chdir(dir.c_str()) != 0)
      _exit(127);
    rlimit no_core{0, 0};  // SIGQUIT is among the signals sent: no core files
    setrlimit(RLIMIT_CORE, &no_core);
    test_support::apply_environment({{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", ""}});
    test_support::apply_environment(environment);
    execv(MQO2SRF_EXE, argv.data());
    _exit(127);
  }
  if (run.pid > 0) {
    tcgetattr(run.master, &run.before);
    use_packet_mode(run);
  }
  return run;
}

// What one look at the terminal's output found.
enum class Output { kClosed, kNothing, kRead };

// Reads whatever output or state change arrives within `wait_ms`.
Output read_some(TerminalRun& run, int wait_ms) {
  pollfd p{run.master, POLLIN, 0};
  int ready = poll(&p, 1, wait_ms);
  if (ready < 0)
    return errno == EINTR ? Output::kNothing : Output::kClosed;
  if (ready == 0)
    return Output::kNothing;
  char buf[kOutputChunk];
  ssize_t n = read(run.master, buf, sizeof buf);
  if (n < 0 && errno == EINTR)
    return Output::kNothing;
  if (n <= 0)
    return Output::kClosed;  // EIO once the program has closed the terminal
  if (buf[0] == TIOCPKT_DATA) {
    run.output.append(buf + 1, static_cast<std::size_t>(n - 1));
  } else if ((buf[0] & TIOCPKT_NOSTOP) != 0) {
    ++run.raw_modes;
  }
  return Output::kRead;
}

// Reads until `found` says that what the test waits for has come.
template <typename Found>
bool read_until_found(TerminalRun& run, Found found) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!found()) {
    int left = left_until(deadline);
    if (left == 0 || read_some(run, left) == Output::kClosed)
      return false;
  }
  return true;
}

bool read_until(TerminalRun& run, const std::string& text) {
  return read_until_found(run, [&] { return run.output.find(text) != std::string::npos; });
}

// The program has switched the terminal to raw mode; returns its settings then.
bool wait_for_raw_mode(TerminalRun& run, termios& raw) {
  if (!read_until_found(run, [&] { return run.raw_modes > 0; }))
    return false;
  --run.raw_modes;
  return tcgetattr(run.master, &raw) == 0 && (raw.c_lflag & ICANON) == 0;
}

void send(const TerminalRun& run, const std::string& bytes) {
  ASSERT_EQ(write(run.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Reads the rest of the output and waits for the program to end (killing it when it does
// not end in time).
Ending wait_for_end(TerminalRun& run) {
  Ending ending;
  int ended = static_cast<int>(syscall(SYS_pidfd_open, run.pid, 0));
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  bool gone = false;
  while (ended >= 0 && !gone) {
    int left = left_until(deadline);
    if (left == 0)
      break;
    pollfd p[2] = {{ended, POLLIN, 0}, {run.master, POLLIN, 0}};
    if (poll(p, 2, left) < 0 && errno != EINTR)
      break;
    gone = (p[0].revents & POLLIN) != 0;
    if ((p[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
      read_some(run, 0);
  }
  if (ended >= 0)
    close(ended);
  int status = 0;
  if (!gone) {
    kill(run.pid, SIGKILL);
    waitpid(run.pid, &status, 0);
    return ending;
  }
  waitpid(run.pid, &status, 0);
  while (read_some(run, 0) == Output::kRead) {
  }
  ending.exited = WIFEXITED(status);
  ending.status = ending.exited ? WEXITSTATUS(status) : -1;
  ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return ending;
}

const Environment kShiftJisLocale = {{"LANG", "C"}};
const Environment kUtf8Locale = {{"LANG", "C.UTF-8"}};
constexpr const char* kModel = "Metasequoia Document\nFormat Text Ver 1.0\n\nEof\n";
// Answers that lead through one conversion to the final key wait, as typed on a terminal.
constexpr const char* kAnswersUpToTheKeyWait = "box\rout\rok\rn\r";

// Runs the dialogue on a terminal up to the key wait, checks that the terminal is raw
// there, and returns the run for the test to finish.
TerminalRun run_up_to_the_key_wait(const std::string& dir) {
  test_support::write_file("box.mqo", kModel);
  TerminalRun run = start_on_terminal(dir, kShiftJisLocale);
  EXPECT_GT(run.pid, 0);
  EXPECT_TRUE(run.before.c_lflag & ICANON);
  EXPECT_TRUE(run.before.c_lflag & ECHO);
  send(run, kAnswersUpToTheKeyWait);
  EXPECT_TRUE(read_until(run, test_support::crlf(dialog::kPressKey))) << run.output;
  termios raw{};
  EXPECT_TRUE(wait_for_raw_mode(run, raw));
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
  EXPECT_EQ(raw.c_iflag & ICRNL, 0u);
  EXPECT_TRUE(raw.c_lflag & ISIG);
  return run;
}

void expect_terminal_restored(const TerminalRun& run) {
  termios after{};
  ASSERT_EQ(tcgetattr(run.master, &after), 0);
  EXPECT_EQ(after.c_lflag, run.before.c_lflag);
  EXPECT_EQ(after.c_iflag, run.before.c_iflag);
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_TRUE(after.c_lflag & ICANON);
}

struct KeyCase {
  const char* name;
  const char* bytes;
  int status;
};

const KeyCase kKeys[] = {
    {"Enter", "\r", 13},       {"Space", " ", 32},           {"Letter", "q", 'q'},
    {"CursorUp", "\x1b[A", 0}, {"FunctionKey", "\x1bOP", 0}, {"LoneEscape", "\x1b", 27},
};

class ConsoleKeyWait : public testing::TestWithParam<KeyCase> {};

TEST_P(ConsoleKeyWait, EndsWithTheKeyCodeAndRestoresTheTerminal) {
  test_support::TempDir dir;
  TerminalRun run = run_up_to_the_key_wait(dir.path());
  send(run, GetParam().bytes);
  Ending ending = wait_for_end(run);
  EXPECT_TRUE(ending.exited);
  EXPECT_EQ(ending.status, GetParam().status);
  expect_terminal_restored(run);
  close(run.master);
}

INSTANTIATE_TEST_SUITE_P(Keys, ConsoleKeyWait, testing::ValuesIn(kKeys), test_support::CaseName());

struct SignalCase {
  const char* name;
  const char* typed;  // sent on the terminal; nullptr: the signal is sent with kill
  int signal;
};

const SignalCase kSignals[] = {
    {"CtrlC", "\x03", SIGINT},
    {"Terminate", nullptr, SIGTERM},
    {"HangUp", nullptr, SIGHUP},
    {"CtrlBackslash", "\x1c", SIGQUIT},
};

class ConsoleKeyWaitSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(ConsoleKeyWaitSignal, EndsTheProgramAndRestoresTheTerminal) {
  test_support::TempDir dir;
  TerminalRun run = run_up_to_the_key_wait(dir.path());
  if (GetParam().typed != nullptr) {
    send(run, GetParam().typed);
  } else {
    kill(run.pid, GetParam().signal);
  }
  Ending ending = wait_for_end(run);
  EXPECT_FALSE(ending.exited);
  EXPECT_EQ(ending.signal, GetParam().signal);
  expect_terminal_restored(run);
  close(run.master);
}

INSTANTIATE_TEST_SUITE_P(Signals, ConsoleKeyWaitSignal, testing::ValuesIn(kSignals),
                         test_support::CaseName());

// The locale decides whether a terminal takes UTF-8: LC_ALL, then LC_CTYPE, then LANG,
// the first that is set. Only a Shift_JIS locale takes the bytes as they are; one that
// cannot show Japanese at all (C, or none) gets UTF-8, which the terminal shows.
struct LocaleCase {
  const char* name;
  Environment environment;
  bool utf8;
};

const LocaleCase kLocales[] = {
    {"LangUtf8", {{"LANG", "C.UTF-8"}}, true},
    {"LangUtf8WithoutHyphen", {{"LANG", "en_US.utf8"}}, true},
    {"CtypeUtf8", {{"LC_CTYPE", "ja_JP.UTF-8"}, {"LANG", "C"}}, true},
    {"AllOverridesLang", {{"LC_ALL", "ja_JP.SJIS"}, {"LANG", "C.UTF-8"}}, false},
    {"LangShiftJis", {{"LANG", "ja_JP.SJIS"}}, false},
    {"CtypeCp932", {{"LC_CTYPE", "ja_JP.CP932"}}, false},
    {"LangC", {{"LANG", "C"}}, true},
    {"NoLocale", {}, true},
};

class ConsoleLocale : public testing::TestWithParam<LocaleCase> {};

TEST_P(ConsoleLocale, TerminalGetsTheMqoPromptInItsEncoding) {
  test_support::TempDir dir;
  TerminalRun run = start_on_terminal(dir.path(), GetParam().environment);
  std::string prompt = dialog::kMqoPrompt;
  if (GetParam().utf8)
    prompt = test_support::cp932_to_utf8(prompt);
  std::string shown = test_support::crlf(prompt);
  ASSERT_TRUE(read_until(run, shown)) << run.output;
  send(run, "finish\r");
  Ending ending = wait_for_end(run);
  EXPECT_EQ(run.output, shown + "finish\r\n");
  EXPECT_EQ(ending.status, 1);
  close(run.master);
}

INSTANTIATE_TEST_SUITE_P(Locales, ConsoleLocale, testing::ValuesIn(kLocales),
                         test_support::CaseName());

// Replaces the two "%s" of the summary with the names.
std::string with_names(std::string format, const std::string& mqo, const std::string& surf) {
  std::size_t first = format.find("%s");
  format.replace(first, 2, mqo);
  format.replace(format.find("%s", first + mqo.size()), 2, surf);
  return format;
}

TEST(ConsoleUtf8Terminal, ConvertsOwnTextButNotTheNamesTheUserTyped) {
  test_support::TempDir dir;
  const std::string name = "箱";  // UTF-8, as typed on a UTF-8 terminal
  test_support::write_file(name + ".mqo", kModel);
  TerminalRun run = start_on_terminal(dir.path(), kUtf8Locale);
  auto utf8 = [](const char* message) { return test_support::cp932_to_utf8(message); };
  std::string expected = test_support::crlf(utf8(dialog::kMqoPrompt));
  ASSERT_TRUE(read_until(run, expected)) << run.output;
  send(run, name + "\r");
  expected += name + "\r\n" + test_support::crlf(utf8(dialog::kSurfPrompt));
  ASSERT_TRUE(read_until(run, expected)) << run.output;
  send(run, "out\r");
  expected +=
      "out\r\n" +
      test_support::crlf(with_names(utf8(dialog::kSummary), name + ".mqo", "out.srf") +
                         dialog::kNewMark + utf8(dialog::kConfirmation) + dialog::kStartConversion);
  ASSERT_TRUE(read_until(run, expected)) << run.output;
  send(run, "finish\r");
  Ending ending = wait_for_end(run);
  EXPECT_EQ(run.output, expected + "finish\r\n");
  EXPECT_EQ(ending.status, 1);
  close(run.master);
}

// The command line's warnings name an object as the model stores it, Shift_JIS: a terminal
// shows it as it shows the program's own texts, and the file name passes as it was given.
TEST(ConsoleCommandLine, ShowsObjectNamesAsTheTerminalShowsTheProgramsText) {
  const std::string hidden_name = "\x89\x42\x82\xb5";  // "隠し"
  const std::string model =
      "Metasequoia Document\nFormat Text Ver 1.0\n\nObject \"" + hidden_name +
      "\" {\n\tvisible 0\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n"
      "\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\nEof\n";
  const std::string name = "箱.mqo";  // UTF-8, as typed on a UTF-8 terminal
  struct Case {
    const char* locale;
    Environment environment;
    std::string shown_name;
  } cases[] = {{"Utf8", kUtf8Locale, "隠し"}, {"ShiftJis", {{"LANG", "ja_JP.SJIS"}}, hidden_name}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    test_support::TempDir dir;
    test_support::write_file(name, model);
    TerminalRun run = start_on_terminal(dir.path(), c.environment, {"-o", "out.srf", name});
    Ending ending = wait_for_end(run);
    close(run.master);
    EXPECT_EQ(ending.status, 0);
    std::string warning = "mqo2srf: " + name + ":5: warning: object \"" + c.shown_name +
                          "\" is hidden; it is converted like a visible one; --skip-hidden "
                          "leaves it out\r\n";
    EXPECT_EQ(run.output.substr(0, warning.size()), warning);
    EXPECT_EQ(run.output.substr(warning.size()).find(name + " -> out.srf: 3 vertices, 1 face"), 0u)
        << run.output;
  }
}

TEST(ConsolePipe, GetsShiftJisWhateverTheLocale) {
  test_support::TempDir dir;
  test_support::Outcome run = test_support::launch(
      {.dir = dir.path(),
       .input = "finish\n",
       .environment = {{"LC_ALL", "C.UTF-8"}, {"LC_CTYPE", "C.UTF-8"}, {"LANG", "C.UTF-8"}}});
  EXPECT_EQ(run.output, dialog::kMqoPrompt);
  EXPECT_EQ(run.status, 1);
}

// Under an interactive shell with job control that leaves the terminal as a program leaves
// it (dash), Ctrl-Z at the key wait stops the program with the user's terminal modes back;
// after "fg" the terminal is raw again and a key still ends the wait with its code. Ctrl and
// backslash end the program as SIGQUIT does, with the terminal restored.
constexpr const char* kShell = "/bin/sh";
constexpr const char* kShellPrompt = "ready$ ";

TerminalRun start_shell_on_terminal(const std::string& dir) {
  TerminalRun run;
  run.pid = forkpty(&run.master, nullptr, nullptr, nullptr);
  if (run.pid == 0) {
    if (chdir(dir.c_str()) != 0)
      _exit(127);
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    test_support::apply_environment(
        {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "C"}, {"ENV", ""}, {"PS1", kShellPrompt}});
    execl(kShell, "sh", "-i", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (run.pid > 0) {
    tcgetattr(run.master, &run.before);
    use_packet_mode(run);
  }
  return run;
}

// Waits for `text` in the output after `from`; moves `from` past it.
bool read_past(TerminalRun& run, const std::string& text, std::size_t& from) {
  std::size_t at = std::string::npos;
  if (!read_until_found(run,
                        [&] { return (at = run.output.find(text, from)) != std::string::npos; }))
    return false;
  from = at + text.size();
  return true;
}

// The state letter of the shell's child process (R, S, T, ...), or 0 when it has none.
char state_of_child(pid_t parent) {
  char state = 0;
  DIR* proc = opendir("/proc");
  if (proc == nullptr)
    return state;
  while (dirent* entry = readdir(proc)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line))
      continue;
    std::size_t close_paren = line.rfind(')');
    if (close_paren == std::string::npos)
      continue;
    char candidate_state = 0;
    long ppid = 0;
    std::istringstream rest(line.substr(close_paren + 1));
    rest >> candidate_state >> ppid;
    if (ppid == parent)
      state = candidate_state;
  }
  closedir(proc);
  return state;
}

// Starts the converter from the shell and answers it up to the key wait. The shell's locale
// is C, so the prompts come as UTF-8.
void convert_up_to_the_key_wait(TerminalRun& run, std::size_t& from) {
  send(run, std::string(MQO2SRF_EXE) + "\r");
  ASSERT_TRUE(
      read_past(run, test_support::crlf(test_support::cp932_to_utf8(dialog::kMqoPrompt)), from))
      << run.output;
  send(run, kAnswersUpToTheKeyWait);
  ASSERT_TRUE(read_past(run, test_support::crlf(dialog::kPressKey), from)) << run.output;
  termios raw{};
  ASSERT_TRUE(wait_for_raw_mode(run, raw));
  EXPECT_TRUE(raw.c_lflag & ISIG);
}

void expect_status_in_shell(TerminalRun& run, std::size_t& from, int status) {
  ASSERT_TRUE(read_past(run, kShellPrompt, from)) << run.output;
  send(run, "echo status=$?\r");
  EXPECT_TRUE(read_past(run, "status=" + std::to_string(status) + "\r\n", from)) << run.output;
}

TEST(ConsoleKeyWaitJobControl, StopAndQuitLeaveTheTerminalAsTheUserHadIt) {
  struct stat shell;
  if (stat(kShell, &shell) != 0)
    GTEST_SKIP() << "skipped: no " << kShell;
  test_support::TempDir dir;
  test_support::write_file("box.mqo", kModel);
  TerminalRun run = start_shell_on_terminal(dir.path());
  ASSERT_GT(run.pid, 0);
  std::size_t from = 0;
  ASSERT_TRUE(read_past(run, kShellPrompt, from)) << run.output;

  convert_up_to_the_key_wait(run, from);
  send(run, "\x1a");  // Ctrl-Z
  // The shell shows its prompt again once it has seen the program stop.
  ASSERT_TRUE(read_past(run, kShellPrompt, from)) << run.output;
  EXPECT_EQ(state_of_child(run.pid), 'T');
  expect_terminal_restored(run);
  send(run, "fg\r");
  termios raw{};
  ASSERT_TRUE(wait_for_raw_mode(run, raw)) << run.output;
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
  send(run, "q");
  expect_status_in_shell(run, from, 'q');
  expect_terminal_restored(run);

  convert_up_to_the_key_wait(run, from);
  send(run, "\x1c");  // Ctrl-\ (backslash)
  expect_status_in_shell(run, from, 128 + SIGQUIT);
  expect_terminal_restored(run);

  send(run, "exit\r");
  Ending ending = wait_for_end(run);
  EXPECT_TRUE(ending.exited);
  close(run.master);
}

}  // namespace
