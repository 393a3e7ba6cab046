// Small MQO documents and pieces of them shared by the stage 1 and failure report tests.
#pragma once

#include <string>

namespace scan_fixtures {

inline const std::string kHeader = "Metasequoia Document\nFormat Text Ver 1.0\n\n";
inline const std::string kMaterialLine = "\"red\" col(1.000 0.000 0.000 1.000) emi(0.000)\n";
inline const std::string kOneMaterial = "Material 1 {\n\t" + kMaterialLine + "}\n";
inline const std::string kTriangleVertices = "\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n";
inline const std::string kTriangleFace = "\tface 1 {\n\t\t3 V(0 1 2) M(0)\n\t}\n";

inline std::string triangle_object(const std::string& name) {
  return "Object \"" + name + "\" {\n" + kTriangleVertices + kTriangleFace + "}\n";
}

// One material, one object of three vertices and one face: 17 lines.
inline const std::string kOneTriangleModel =
    "Metasequoia Document\n"
    "Format Text Ver 1.0\n"
    "\n"
    "Material 1 {\n"
    "\t\"mat1\" col(1.000 1.000 1.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) "
    "power(5.00)\n"
    "}\n"
    "Object \"obj1\" {\n"
    "\tvertex 3 {\n"
    "\t\t0.0000 0.0000 0.0000\n"
    "\t\t100.0000 0.0000 0.0000\n"
    "\t\t0.0000 100.0000 0.0000\n"
    "\t}\n"
    "\tface 1 {\n"
    "\t\t3 V(0 1 2) M(0) UV(0.00000 0.00000 1.00000 0.00000 0.00000 1.00000)\n"
    "\t}\n"
    "}\n"
    "Eof\n";

}  // namespace scan_fixtures
