// The small image backend: PNG read through stb_image, PNG written at 8 or
// 16 bits with stb's deflate, and OpenEXR written uncompressed with 32-bit
// float channels. OpenEXR input is not offered here. It is the whole backend
// on Windows and the PNG backend on Linux. Paths are UTF-8; the file layer
// (os.h) converts them.
#include "testhost/images/image_backend.h"
#include "testhost/os/os.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

// No buffer of stb_image's grows past the decoded-bytes limit, also when a
// file's compressed data inflates to more than its header declares.
static void *boundedRealloc(void *p, std::size_t n)
{
    return n > static_cast<std::size_t>(qvh::kMaxImageBytes) ? nullptr : std::realloc(p, n);
}
#define STBI_MALLOC(n) boundedRealloc(nullptr, n)
#define STBI_REALLOC(p, n) boundedRealloc(p, n)
#define STBI_FREE(p) std::free(p)
#define STBI_MAX_DIMENSIONS (::qvh::kMaxImageSide)
#define STBI_ONLY_PNG
#define STBI_NO_LINEAR
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#ifdef QVH_HAVE_ZLIB
#include <zlib.h>
#endif

namespace qvh {
namespace {

[[noreturn]] void fail(const std::string &path, const std::string &what)
{
    throw std::runtime_error(path + ": " + what);
}

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openFile(const std::string &path, const char *mode)
{
    File f(os::openFile(path, mode));
    if (!f)
        fail(path, std::string("cannot open: ") + std::strerror(errno));
    return f;
}

void writeAll(const std::string &path, std::FILE *f, const void *data, std::size_t size)
{
    if (std::fwrite(data, 1, size, f) != size)
        fail(path, std::string("cannot write: ") + std::strerror(errno));
}

void putBigEndian32(std::vector<unsigned char> &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

struct CrcTable {
    uint32_t entry[256];
    CrcTable()
    {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entry[n] = c;
        }
    }
};

uint32_t crc32(const unsigned char *data, std::size_t size)
{
    static const CrcTable table;  // made once, also when frames are written on several threads
    uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        c = table.entry[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putChunk(std::vector<unsigned char> &out, const char type[4], const unsigned char *data, std::size_t size)
{
    putBigEndian32(out, static_cast<uint32_t>(size));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    putBigEndian32(out, crc32(out.data() + start, size + 4));
}

// Rounds channel values as OpenImageIO does: clamped to [0, 1], NaN as 0.
// Rows are big-endian samples without their filter byte.
std::vector<unsigned char> pngSamples(const Image &image, int bits)
{
    float scale = bits == 16 ? 65535.0f : 255.0f;
    std::size_t count = image.rgba.size();
    std::vector<unsigned char> samples(count * (bits / 8));
    unsigned char *out = samples.data();
    for (std::size_t i = 0; i < count; ++i) {
        float v = image.rgba[i];
        long q = v > 0.0f ? std::lround(std::min(v, 1.0f) * scale) : 0;
        if (bits == 16)
            *out++ = static_cast<unsigned char>(q >> 8);
        *out++ = static_cast<unsigned char>(q & 0xFF);
    }
    return samples;
}

unsigned char paeth(int a, int b, int c)
{
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<unsigned char>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One row under PNG filter `type` (0 none, 1 sub, 2 up, 3 average, 4 Paeth),
// `bpp` bytes a pixel; `above` is the unfiltered row above, or zeros.
void filterRow(int type, const unsigned char *row, const unsigned char *above, std::size_t size, std::size_t bpp,
               unsigned char *out)
{
    for (std::size_t i = 0; i < size; ++i) {
        int left = i >= bpp ? row[i - bpp] : 0, up = above[i], upLeft = i >= bpp ? above[i - bpp] : 0;
        int predicted = type == 1 ? left : type == 2 ? up : type == 3 ? (left + up) / 2
                        : type == 4 ? paeth(left, up, upLeft) : 0;
        out[i] = static_cast<unsigned char>(row[i] - predicted);
    }
}

// Each row under the filter whose output has the smallest sum of magnitudes,
// as libpng chooses: deflate then finds smooth images' repeats.
std::vector<unsigned char> pngRows(const Image &image, int bits)
{
    std::vector<unsigned char> samples = pngSamples(image, bits);
    std::size_t bpp = 4 * (bits / 8), rowBytes = static_cast<std::size_t>(image.width) * bpp;
    std::vector<unsigned char> rows((rowBytes + 1) * image.height), zeros(rowBytes), trial(rowBytes);
    for (int y = 0; y < image.height; ++y) {
        const unsigned char *row = &samples[rowBytes * y];
        const unsigned char *above = y > 0 ? row - rowBytes : zeros.data();
        unsigned char *out = &rows[(rowBytes + 1) * y];
        unsigned long best = ~0ul;
        for (int type = 0; type <= 4; ++type) {
            filterRow(type, row, above, rowBytes, bpp, trial.data());
            unsigned long sum = 0;
            for (unsigned char b : trial)
                sum += b < 128 ? b : 256 - b;
            if (sum < best) {
                best = sum;
                out[0] = static_cast<unsigned char>(type);
                std::copy(trial.begin(), trial.end(), out + 1);
            }
        }
    }
    return rows;
}

// The rows deflated into a zlib stream: by zlib where the build has it, for
// files as small as libpng's, else by stb's smaller deflate.
std::vector<unsigned char> deflateRows(const std::string &path, const std::vector<unsigned char> &rows)
{
#ifdef QVH_HAVE_ZLIB
    uLongf size = compressBound(rows.size());
    std::vector<unsigned char> packed(size);
    if (compress2(packed.data(), &size, rows.data(), rows.size(), 6) != Z_OK)
        fail(path, "out of memory writing PNG");
    packed.resize(size);
#else
    int size = 0;
    unsigned char *deflated =  // stb asks for a pointer it does not write through
        stbi_zlib_compress(const_cast<unsigned char *>(rows.data()), static_cast<int>(rows.size()), &size, 6);
    if (!deflated)
        fail(path, "out of memory writing PNG");
    std::vector<unsigned char> packed(deflated, deflated + size);
    std::free(deflated);
#endif
    return packed;
}

void writePng(const std::string &path, const Image &image, int bits)
{
    std::vector<unsigned char> packed = deflateRows(path, pngRows(image, bits));
    std::vector<unsigned char> png(std::begin(kPngSignature), std::end(kPngSignature));
    std::vector<unsigned char> header;
    putBigEndian32(header, static_cast<uint32_t>(image.width));
    putBigEndian32(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {static_cast<unsigned char>(bits), 6 /* RGBA */, 0, 0, 0});
    putChunk(png, "IHDR", header.data(), header.size());
    putChunk(png, "IDAT", packed.data(), packed.size());
    putChunk(png, "IEND", nullptr, 0);
    File file = openFile(path, "wb");
    writeAll(path, file.get(), png.data(), png.size());
    if (std::fflush(file.get()) != 0)
        fail(path, std::string("cannot write: ") + std::strerror(errno));
}

uint32_t bigEndian32(const unsigned char *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Before any pixel memory is taken, as the other backend does. The header
// is read here, not by stb_image, which refuses a large size with its own
// terse words. stb_image inflates the file's channels, unfilters them into
// a second buffer and widens that to RGBA: all three count until the float
// image is made.
void checkHeader(const std::string &path, std::FILE *file)
{
    unsigned char head[29] = {};  // signature, then the IHDR chunk, always first
    bool read = std::fread(head, 1, sizeof head, file) == sizeof head;
    std::rewind(file);
    if (!read || std::memcmp(head + 12, "IHDR", 4) != 0)
        fail(path, "bad PNG: no header");
    long long width = bigEndian32(head + 16), height = bigEndian32(head + 20);
    int bits = head[24], colourType = head[25];
    // grey, -, RGB, palette (RGBA when it has transparency), grey and alpha, -, RGBA
    static const int channelsOfType[7] = {1, 0, 3, 4, 2, 0, 4};
    int channels = colourType < 7 ? channelsOfType[colourType] : 0;
    if (channels == 0)
        fail(path, "bad PNG: unknown colour type " + std::to_string(colourType));
    checkDeclaredSize(path, width, height, channels);
    long long pixels = width * height, sampleBytes = bits == 16 ? 2 : 1;
    checkDecodedBytes(path, width, height, channels, pixels * sampleBytes * (2 * channels + 4) + height);
}

Image readPng(const std::string &path, std::FILE *file)
{
    checkHeader(path, file);
    int width = 0, height = 0, channels = 0;
    bool deep = stbi_is_16_bit_from_file(file) != 0;
    std::rewind(file);
    void *pixels = deep ? static_cast<void *>(stbi_load_from_file_16(file, &width, &height, &channels, 4))
                        : static_cast<void *>(stbi_load_from_file(file, &width, &height, &channels, 4));
    if (!pixels)
        fail(path, std::string("bad PNG: ") + stbi_failure_reason());
    Image image(width, height);
    for (std::size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = deep ? static_cast<const uint16_t *>(pixels)[i] / 65535.0f
                             : static_cast<const unsigned char *>(pixels)[i] / 255.0f;
    stbi_image_free(pixels);
    return image;
}

// OpenEXR header attributes: name, type, size, value.
void putAttribute(std::vector<unsigned char> &out, const char *name, const char *type, const void *value,
                  uint32_t size)
{
    out.insert(out.end(), name, name + std::strlen(name) + 1);
    out.insert(out.end(), type, type + std::strlen(type) + 1);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(size >> shift));
    const unsigned char *bytes = static_cast<const unsigned char *>(value);
    out.insert(out.end(), bytes, bytes + size);
}

template <typename T> void putLittle(std::vector<unsigned char> &out, T v)
{
    unsigned char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);  /* x86 and ARM Windows are little-endian */
    out.insert(out.end(), bytes, bytes + sizeof v);
}

// A single-part scanline file, no compression, channels A, B, G, R as 32-bit
// floats, the colour multiplied by alpha as OpenEXR holds it.
void writeExr(const std::string &path, const Image &image)
{
    std::vector<unsigned char> out;
    putLittle<uint32_t>(out, 20000630);  /* magic */
    putLittle<uint32_t>(out, 2);         /* version 2, scanline */
    std::vector<unsigned char> channels;
    for (const char *name : {"A", "B", "G", "R"}) {
        channels.insert(channels.end(), name, name + 2);
        putLittle<int32_t>(channels, 2);  /* FLOAT */
        putLittle<uint32_t>(channels, 0); /* pLinear and reserved */
        putLittle<int32_t>(channels, 1);
        putLittle<int32_t>(channels, 1);
    }
    channels.push_back(0);
    putAttribute(out, "channels", "chlist", channels.data(), static_cast<uint32_t>(channels.size()));
    unsigned char none = 0, increasingY = 0;
    putAttribute(out, "compression", "compression", &none, 1);
    int32_t window[4] = {0, 0, image.width - 1, image.height - 1};
    putAttribute(out, "dataWindow", "box2i", window, sizeof window);
    putAttribute(out, "displayWindow", "box2i", window, sizeof window);
    putAttribute(out, "lineOrder", "lineOrder", &increasingY, 1);
    float aspect = 1.0f, center[2] = {0.0f, 0.0f}, width = 1.0f;
    putAttribute(out, "pixelAspectRatio", "float", &aspect, 4);
    putAttribute(out, "screenWindowCenter", "v2f", center, sizeof center);
    putAttribute(out, "screenWindowWidth", "float", &width, 4);
    out.push_back(0);
    const uint32_t lineBytes = static_cast<uint32_t>(image.width) * 16;
    uint64_t offset = out.size() + 8u * image.height;
    for (int y = 0; y < image.height; ++y, offset += 8 + lineBytes)
        putLittle<uint64_t>(out, offset);
    for (int y = 0; y < image.height; ++y) {
        putLittle<int32_t>(out, y);
        putLittle<uint32_t>(out, lineBytes);
        for (int c : {3, 2, 1, 0})
            for (int x = 0; x < image.width; ++x) {
                const float *p = image.pixel(x, y);
                putLittle<float>(out, c == 3 ? p[3] : p[c] * p[3]);  /* OpenEXR colour is premultiplied */
            }
    }
    File file = openFile(path, "wb");
    writeAll(path, file.get(), out.data(), out.size());
    if (std::fflush(file.get()) != 0)
        fail(path, std::string("cannot write: ") + std::strerror(errno));
}

enum class ImageFormat { Png, Exr };

ImageFormat formatForPath(const std::string &path)
{
    std::string ext = lowerExtension(path);
    if (ext == "png")
        return ImageFormat::Png;
    if (ext == "exr")
        return ImageFormat::Exr;
    fail(path, "unknown image type (use .png or .exr)");
}

void checkOutputName(const std::string &path)
{
    formatForPath(path);
}

bool readsType(const std::string &path)
{
    return lowerExtension(path) == "png";
}

int storedBits(const std::string &path)
{
    File file = openFile(path, "rb");
    return stbi_is_16_bit_from_file(file.get()) ? 16 : 8;  /* PNG is the one input type here */
}

Image readImage(const std::string &path)
{
    File file = openFile(path, "rb");
    unsigned char magic[8] = {};
    std::size_t n = std::fread(magic, 1, sizeof magic, file.get());
    static const unsigned char exrMagic[4] = {0x76, 0x2f, 0x31, 0x01};
    if (n == 8 && std::memcmp(magic, kPngSignature, 8) == 0) {
        std::rewind(file.get());
        return readPng(path, file.get());
    }
    if (n >= 4 && std::memcmp(magic, exrMagic, 4) == 0)
        fail(path, "OpenEXR input is not available in this build");
    fail(path, "not a PNG or OpenEXR file");
}

void writeImage(const std::string &path, const Image &image, SampleType sample)
{
    if (formatForPath(path) == ImageFormat::Png)
        writePng(path, image, sample == SampleType::UInt8 ? 8 : 16);
    else if (sample == SampleType::Half)
        fail(path, "half-float OpenEXR output is not available in this build");
    else
        writeExr(path, image);
}

const ImageBackend kBackend{readsType, storedBits, checkOutputName, readImage, writeImage};

} // namespace

const ImageBackend &smallImageBackend()
{
    return kBackend;
}

} // namespace qvh
