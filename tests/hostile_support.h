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
// pass, "sc.$$$" at the translucent material); and its SURF file, byte for byte. Both are
// the golden files of that name.
inline const std::string kModel =
    test_support::read_file(test_support::golden_path("TwoMaterialsTranslucent.mqo"));
inline const std::string kModelSurf =
    test_support::read_file(test_support::golden_path("TwoMaterialsTranslucent.srf"));

// Answers that convert m.mqo into s.srf and then end the dialogue.
inline constexpr const char* kConvertAnswers = "m\ns\nok\nn\n";

// The exit status after the final key wait on a pipe, which cannot be read as a key.
inline constexpr int kStatusNoKey = 255;
inline constexpr int kStatusFinish = 1;

}  // namespace hostile
