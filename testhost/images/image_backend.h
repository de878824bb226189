// One image file backend as a table of what image_io.h offers, so that a
// backend can sit in a module loaded only when a file needs it.
#pragma once

#include "testhost/images/image_io.h"

#include <string>

namespace qvh {

// The eight bytes every PNG file begins with.
inline constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct ImageBackend {
    bool (*readsType)(const std::string &path);
    int (*storedBits)(const std::string &path);
    void (*checkOutputName)(const std::string &path);
    Image (*readImage)(const std::string &path);
    void (*writeImage)(const std::string &path, const Image &image, SampleType sample);
};

// PNG in and out, and uncompressed float OpenEXR out (image_io_stb.cpp).
const ImageBackend &smallImageBackend();

// The OpenImageIO module's one exported function (image_io_oiio.cpp).
#define QVH_IMAGE_MODULE_ENTRY "qvh_image_module_backend"
using ImageModuleEntry = const ImageBackend *(*)();

} // namespace qvh
