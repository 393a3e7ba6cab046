// Test support for the hostile-environment tests: runs of the real executable with standard
// input closed, or as an unprivileged user for whom file permissions bite (the tests run as
// root in CI, and root may read and write everything).
#pragma once

#include <string>

#include "tests/test_support.h"

namespace hostile {

inline constexpr unsigned kNobodyId = 65534;

enum class Input { kPipe, kClosed };

struct Launch {
  std::string dir;    // the program's current directory
  std::string input;  // standard input, a pipe that ends after it (Input::kPipe)
  Input input_kind = Input::kPipe;
  bool unprivileged = false;  // run as user and group nobody when the tests run as root
  int timeout_seconds = 60;
  test_support::Environment environment;  // changes to the program's environment
  // When not empty: standard input stays open after the input until the output holds this
  // text, and the program's peak memory is read then, while it waits for more input.
  std::string sample_memory_at;
  // When above 0: no file the program writes may grow beyond this many bytes, as on a disk
  // that is full; a write past it fails.
  long file_size_limit = 0;
};

struct Outcome {
  std::string output;  // standard output, byte for byte
  int status = -1;     // exit status; -1 when the program did not exit normally
  int signal = 0;      // the signal that ended it, if one did
  bool timed_out = false;
  long peak_rss_kb = -1;  // the program's peak resident memory, when sampled
};

Outcome launch(const Launch& how);

// Empty when an unprivileged run is possible; otherwise why not, for GTEST_SKIP.
std::string unprivileged_unavailable();

// Lets every user into the directory and write in it (a TempDir is root's alone), so that
// an unprivileged run can work there.
void open_to_everyone(const std::string& dir);

// A model of one object with two faces: an opaque red triangle and a translucent, bright
// blue quadrangle, so that a conversion uses every work file ("facd.$$$" at the first face
// pass, "sc.$$$" at the translucent material).
inline constexpr const char* kModel =
    "Metasequoia Document\n"
    "Format Text Ver 1.0\n"
    "\n"
    "Material 2 {\n"
    "\t\"red\" col(1.000 0.000 0.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) "
    "power(5.00)\n"
    "\t\"glass\" col(0.000 0.000 1.000 0.500) dif(0.800) amb(0.600) emi(0.500) spc(0.000) "
    "power(5.00)\n"
    "}\n"
    "Object \"obj1\" {\n"
    "\tvertex 4 {\n"
    "\t\t0.0000 0.0000 0.0000\n"
    "\t\t100.0000 0.0000 0.0000\n"
    "\t\t100.0000 100.0000 0.0000\n"
    "\t\t0.0000 100.0000 0.0000\n"
    "\t}\n"
    "\tface 2 {\n"
    "\t\t3 V(0 1 2) M(0)\n"
    "\t\t4 V(0 2 3 1) M(1)\n"
    "\t}\n"
    "}\n"
    "Eof\n";

// Its SURF file, byte for byte.
inline constexpr const char* kModelSurf =
    "SURF\r\n"
    "V 0.000 0.000 0.000 R\r\nV 100.000 0.000 0.000 R\r\nV 100.000 100.000 0.000 R\r\n"
    "V 0.000 100.000 0.000 R\r\n"
    "F\r\nC 992\r\nV 0 1 2\r\nE\r\n"
    "F\r\nC 31\r\nB\r\nV 0 2 3 1\r\nE\r\n"
    "\r\n\r\nZA 1 127\r\n\r\nE";

// Answers that convert m.mqo into s.srf and then end the dialogue.
inline constexpr const char* kConvertAnswers = "m\ns\nok\nn\n";

// The exit status after the final key wait on a pipe, which cannot be read as a key.
inline constexpr int kStatusNoKey = 255;
inline constexpr int kStatusFinish = 1;

}  // namespace hostile
