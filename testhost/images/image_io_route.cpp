// Which backend handles a file. PNG, the type nearly every render writes,
// goes to the small backend. With an OpenImageIO module configured (Linux),
// every other type goes to it: OpenImageIO brings some 250 shared libraries,
// whose loading took about half a second of every qvhost start, so the
// module is loaded the first time a file needs it. Without one (Windows), the
// small backend handles everything it can.
#include "testhost/images/image_backend.h"
#include "testhost/os/os.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace qvh {
namespace {

#ifdef QVH_IMAGE_MODULE

struct ImageModule {
    const ImageBackend *backend = nullptr;
    std::string error;
};

// Beside the program, as installed; else where the build made it, for the
// test programs that sit in a folder of their own.
ImageModule loadModule()
{
    ImageModule module;
    for (const std::string &path : {os::executableFolder() + QVH_IMAGE_MODULE, std::string(QVH_IMAGE_MODULE_BUILT)}) {
        std::string error;
        void *library = os::loadLibrary(path, error);
        auto entry = library ? reinterpret_cast<ImageModuleEntry>(os::findSymbol(library, QVH_IMAGE_MODULE_ENTRY))
                             : nullptr;
        if (entry) {
            module.backend = entry();
            return module;
        }
        if (module.error.empty())
            module.error = library ? path + " lacks " QVH_IMAGE_MODULE_ENTRY : error;
        if (library)
            os::unloadLibrary(library);
    }
    return module;
}

const ImageBackend &otherTypes(const std::string &path)
{
    static const ImageModule module = loadModule();
    if (!module.backend)
        throw std::runtime_error(path + ": image types other than PNG need " QVH_IMAGE_MODULE
                                        ", which could not be loaded: " + module.error);
    return *module.backend;
}

#else

const ImageBackend &otherTypes(const std::string &)
{
    return smallImageBackend();
}

#endif

bool isPngName(const std::string &path)
{
    return lowerExtension(path) == "png";
}

const ImageBackend &forWriting(const std::string &path)
{
    return isPngName(path) ? smallImageBackend() : otherTypes(path);
}

// A PNG file is known by its signature, whatever its name. A file that
// cannot be opened goes where its name points, whose backend says why. A
// folder, a pipe or a device is refused before anything opens it.
const ImageBackend &forReading(const std::string &path)
{
    std::string notFile = os::notRegularFile(path);
    if (!notFile.empty())
        throw std::runtime_error(path + ": " + notFile + "; give an image file");
    std::FILE *file = os::openFile(path, "rb");
    if (!file)
        return forWriting(path);
    unsigned char head[8] = {};
    bool png = std::fread(head, 1, sizeof head, file) == sizeof head &&
               std::memcmp(head, kPngSignature, sizeof head) == 0;
    std::fclose(file);
    return png ? smallImageBackend() : otherTypes(path);
}

} // namespace

bool readsType(const std::string &path)
{
    return isPngName(path) || otherTypes(path).readsType(path);
}

int storedBits(const std::string &path)
{
    return forReading(path).storedBits(path);
}

void checkOutputName(const std::string &path)
{
    forWriting(path).checkOutputName(path);
}

Image readImage(const std::string &path)
{
    return forReading(path).readImage(path);
}

void writeImage(const std::string &path, const Image &image, SampleType sample)
{
    forWriting(path).writeImage(path, image, sample);
}

void writeImage(const std::string &path, const Image &image, int depth)
{
    writeImage(path, image, sampleTypeFor(path, depth, false));
}

} // namespace qvh
