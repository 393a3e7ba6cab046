// srfview: the PNG encoder, stb_image_write (Debian's libstb-dev), compiled into srfview
// itself from its header, so that every build writes the same bytes.
#pragma once

#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
