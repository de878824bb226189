/*
 * Implements host pixel buffers and the layers a composition holds. A World owns a byte vector and
 * a PF_EffectWorld that points into it. Its read and write convert one pixel between straight RGBA
 * floats and the host's ARGB layout at 8, 16 or 32 bits, and fromImage and toImage apply them over
 * a whole Image. setLayer turns an Image into a World. sharedInput makes the test-pattern input on
 * first use, under a lock. A thread-local pointer, set and restored by ActiveComposition, records
 * the composition whose command the current thread runs.
 */
#include "testhost/images/composition.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace qvh {
namespace {

// The full scale of a 16-bit channel is 32768, not 65535. For 32 bits the scale is 1, because
// floats are stored unscaled.
float fullScale(int depth) { return depth == 8 ? 255.0f : depth == 16 ? 32768.0f : 1.0f; }

// Nearest host value of a [0, 1] channel at 8 or 16 bits; NaN becomes 0.
long quantise(float v, float scale)
{
    // Written as !(v > 0) so that NaN, for which every comparison is false, goes to 0 together
    // with negative values.
    if (!(v > 0.0f))
        return 0;
    // Clamps values above 1: 1.5 at 8 bits gives 255.
    if (v >= 1.0f)
        return static_cast<long>(scale);
    // Rounds halfway cases away from zero: 0.5 × 255 = 127.5 gives 128.
    return std::lround(v * scale);
}

} // namespace

World::World(A_long width, A_long height, int depth, A_long padding, unsigned char fill) : depth_(depth)
{
    std::memset(&pf_, 0, sizeof pf_);
    pf_.width = width;
    pf_.height = height;
    // depth/2 bytes per pixel covers four channels of depth/8 bytes each: 8 bits give 4 bytes, 16
    // give 8 and 32 give 16. Width 100 at 16 bits with padding 3 gives 803.
    pf_.rowbytes = width * (depth / 2) + padding;
    pf_.world_flags = PF_WorldFlag_WRITEABLE | (depth > 8 ? PF_WorldFlag_DEEP : 0);
    pf_.pix_aspect_ratio = {1, 1};
    pf_.extent_hint = {0, 0, width, height};
    bytes_.assign(static_cast<std::size_t>(pf_.rowbytes) * height + 16, fill);
    pf_.data = reinterpret_cast<PF_PixelPtr>(bytes_.data());
}

// The copy gets its own bytes, so `data` is pointed at them. Otherwise it would still point into
// `other`.
World::World(const World &other) : depth_(other.depth_), bytes_(other.bytes_), pf_(other.pf_)
{
    pf_.data = reinterpret_cast<PF_PixelPtr>(bytes_.data());
}

unsigned char *World::pixelAddress(A_long x, A_long y)
{
    // Widening to ptrdiff_t before multiplying keeps rowbytes × y from being computed in A_long. x
    // and y are not checked against the frame.
    return bytes_.data() + static_cast<std::ptrdiff_t>(pf_.rowbytes) * y + bytesPerPixel() * x;
}

const unsigned char *World::pixelAddress(A_long x, A_long y) const
{
    return bytes_.data() + static_cast<std::ptrdiff_t>(pf_.rowbytes) * y + bytesPerPixel() * x;
}

void World::fillBytes(unsigned char value) { std::memset(bytes_.data(), value, bytes_.size()); }

void World::setOrigin(A_long x, A_long y)
{
    pf_.origin_x = x;
    pf_.origin_y = y;
}

void World::read(A_long x, A_long y, float rgba[4]) const
{
    const unsigned char *p = pixelAddress(x, y);
    float argb[4];
    for (int c = 0; c < 4; ++c) {
        // Any depth other than 8 or 16 is read as 32-bit float.
        if (depth_ == 8)
            argb[c] = p[c] / 255.0f;
        else if (depth_ == 16)
            argb[c] = reinterpret_cast<const uint16_t *>(p)[c] / 32768.0f;
        else
            argb[c] = reinterpret_cast<const float *>(p)[c];
    }
    // Reorders the host's alpha-first channels into red, green, blue, alpha.
    rgba[0] = argb[1], rgba[1] = argb[2], rgba[2] = argb[3], rgba[3] = argb[0];
}

void World::write(A_long x, A_long y, const float rgba[4])
{
    unsigned char *p = pixelAddress(x, y);
    const float argb[4] = {rgba[3], rgba[0], rgba[1], rgba[2]};
    for (int c = 0; c < 4; ++c) {
        if (depth_ == 8)
            p[c] = static_cast<unsigned char>(quantise(argb[c], 255.0f));
        else if (depth_ == 16)
            reinterpret_cast<uint16_t *>(p)[c] = static_cast<uint16_t>(quantise(argb[c], fullScale(16)));
        else
            reinterpret_cast<float *>(p)[c] = argb[c];
    }
}

std::unique_ptr<World> World::fromImage(const Image &image, int depth, A_long padding)
{
    // The World starts zeroed, so its padding bytes stay 0.
    std::unique_ptr<World> world(new World(image.width, image.height, depth, padding));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            world->write(x, y, image.pixel(x, y));
    return world;
}

Image World::toImage() const
{
    Image image(pf_.width, pf_.height);
    for (A_long y = 0; y < pf_.height; ++y)
        for (A_long x = 0; x < pf_.width; ++x)
            read(x, y, image.pixel(x, y));
    return image;
}

Image testPattern(int width, int height)
{
    static const float bars[8][3] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0},
                                     {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float *p = image.pixel(x, y);
            if (y < height / 2) {
                // The bar index is x × 8 / width, computed in long long, and stays within 0 to 7
                // because x < width. For width 1920, x = 240 gives bar 1.
                const float *bar = bars[static_cast<long long>(x) * 8 / width];
                p[0] = bar[0] * 0.75f, p[1] = bar[1] * 0.75f, p[2] = bar[2] * 0.75f;
            } else {
                // A one-pixel-wide image gets 0 instead of dividing by zero.
                float ramp = width > 1 ? static_cast<float>(x) / (width - 1) : 0.0f;
                p[0] = p[1] = p[2] = ramp;
            }
            p[3] = 1.0f;
        }
    }
    return image;
}

// Render threads share a composition and may ask for its input first at the
// same time: the pattern is made once, under a lock.
std::shared_ptr<const World> Composition::sharedInput()
{
    // One mutex serves every Composition, so making patterns for different compositions also waits
    // on this lock.
    static std::mutex *making = new std::mutex;
    std::lock_guard<std::mutex> lock(*making);
    // An input already set, for example by setLayer(-1, ...), is kept as it is.
    if (!input)
        input = World::fromImage(testPattern(width, height), depth);
    return input;
}

const World &Composition::inputWorld()
{
    return *sharedInput();  /* the composition keeps it */
}

void Composition::setLayer(int index, const Image &image, A_long padding)
{
    std::shared_ptr<const World> world = World::fromImage(image, depth, padding);
    // Any negative index replaces the input. Any other index goes straight into `layers`, which
    // has kLayerCount slots starting at 0.
    if (index < 0)
        input = world;
    else
        layers[index] = world;
}

namespace {
thread_local Composition *activeComposition = nullptr;
}

Composition *Composition::active() { return activeComposition; }

// Saving the previous pointer lets these guards nest: the destructor puts back the outer
// composition.
ActiveComposition::ActiveComposition(Composition &comp) : previous_(activeComposition)
{
    activeComposition = &comp;
}

ActiveComposition::~ActiveComposition() { activeComposition = previous_; }

} // namespace qvh
