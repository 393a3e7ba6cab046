// srfview: the parts of the system layer that are the same on every system.
#include "srfview/system.h"

namespace srfview::system {

std::string not_a_regular_file(Existing existing) {
  switch (existing) {
    case Existing::kDirectory:
      return "is a directory";
    case Existing::kLink:
      return "is a link (give the name of a regular file)";
    default:
      return "is not a regular file";
  }
}

}  // namespace srfview::system
