// scan: stage 1, the MQO scanner.
#include "platform/clock.h"
#include "platform/console.h"
#include "scan/conversion.h"

namespace scan {

void run_stage1(platform::TextFile* mqo, platform::TextFile* surf, Conversion& conversion) {
  (void)surf;
  platform::console_print("\n\nStarting conversion stage 1/2");
  conversion.start_time = platform::timeGetTime();
  platform::close_text_file(mqo);
}

}  // namespace scan
