// scan: the one way a conversion fails, in either stage.
#pragma once

#include "scan/conversion.h"

namespace scan {

enum class Failure {
  kUnreadable,        // a document the converter cannot read, refused without a message
  kNotMetasequoia,    // no document header line before the model
  kNoObject,          // the document holds no object
  kNoVertex,          // the document holds no vertex
  kCannotCreateWork,  // a work file cannot be created or did not reach the disk whole
  kCannotOpenWork,    // a work file cannot be opened again
  kBadMaterialValue,  // a colour value of too many characters
  kSurfNotWhole,      // the SURF file did not reach the disk whole
};

// Records `failure` in the conversion: sets its error number and prints its message, each
// message at most once in a conversion.
void fail(Conversion& conversion, Failure failure);

}  // namespace scan
