// srfview: the one translation unit that holds stb_image_write's implementation.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "srfview/stb_image_write_impl.h"
