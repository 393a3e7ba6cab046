// platform: the standard streams at the program's start.
#pragma once

namespace platform {

// Gives each standard stream (input, output, error) that the program was started without a
// harmless one of its own: the system's empty device, or on POSIX, where even that cannot be
// opened, one end of a pipe whose other end is gone. Called first thing, before any file is opened:
// on POSIX a closed descriptor 0, 1 or 2 would otherwise be handed to the next file the
// program opens, and the program's own messages would be written into that file.
void claim_standard_streams();

}  // namespace platform
