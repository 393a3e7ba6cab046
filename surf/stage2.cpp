// surf: stage 2, the SURF generation.
#include "surf/stage2.h"

namespace surf {

void run_stage2(platform::TextFile* surf_file, scan::Conversion& conversion) {
  (void)surf_file;
  (void)conversion;
}

}  // namespace surf
