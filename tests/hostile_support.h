// Test support for the hostile-environment tests: a model that uses every work file, and
// what the dialogue ends with. Runs with standard input closed or as an unprivileged user
// (for whom file permissions bite; the tests run as root in CI) go through
// test_support::launch.
#pragma once

#include <string>

#include "tests/test_support.h"

namespace hostile {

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
