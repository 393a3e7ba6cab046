// Test support for the hostile-environment tests: a model that uses every work file, models
// of any size generated to do the same, and what the dialogue ends with. Runs with standard input
// closed or as an unprivileged user (for whom file permissions bite; the tests run as root in CI)
// go through test_support::launch.
#pragma once

#include <cstdio>
#include <string>

#include "tests/support/test_support.h"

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

// The three materials of generated models: opaque, translucent, bright.
inline constexpr const char* kGeneratedMaterials =
    "Material 3 {\n"
    "\t\"red\" col(1.000 0.000 0.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000)\n"
    "\t\"glass\" col(0.000 0.500 1.000 0.500) dif(0.800) amb(0.600) emi(0.000) spc(0.000)\n"
    "\t\"lamp\" col(1.000 1.000 0.000 1.000) dif(0.800) amb(0.600) emi(0.900) spc(0.000)\n"
    "}\n";

// A model of `objects` patches of grid x grid quads over three materials, one of them
// translucent, so that a conversion makes every work file. `shift` moves the vertices, so
// that models of one shape still give different SURF files.
inline std::string generated_model(int objects, int grid, int shift) {
  std::string model = "Metasequoia Document\nFormat Text Ver 1.0\n\n";
  model += kGeneratedMaterials;
  char line[160];
  for (int o = 0; o < objects; ++o) {
    std::snprintf(line, sizeof line, "Object \"patch%d\" {\n\tvertex %d {\n", o,
                  (grid + 1) * (grid + 1));
    model += line;
    for (int y = 0; y <= grid; ++y) {
      for (int x = 0; x <= grid; ++x) {
        std::snprintf(line, sizeof line, "\t\t%.4f %.4f %.4f\n", x * 1.2345 + shift, y * 2.3456,
                      o * 10.0);
        model += line;
      }
    }
    std::snprintf(line, sizeof line, "\t}\n\tface %d {\n", grid * grid);
    model += line;
    for (int y = 0; y < grid; ++y) {
      for (int x = 0; x < grid; ++x) {
        int a = y * (grid + 1) + x;
        std::snprintf(line, sizeof line,
                      "\t\t4 V(%d %d %d %d) M(%d) UV(0.00000 0.00000 1.00000 0.00000 1.00000 "
                      "1.00000 0.00000 1.00000)\n",
                      a, a + 1, a + grid + 2, a + grid + 1, (x + y + o) % 3);
        model += line;
      }
    }
    model += "\t}\n}\n";
  }
  return model + "Eof\n";
}

}  // namespace hostile
