/*
 * Keeps each frame's pixels in a vector and builds a host world over them on demand, so
 * conversions that take host worlds read and write the frame directly. floatCopy and
 * writeFloatFrame both pass through a temporary RGBA float buffer: the host layout is first turned
 * into floats, then the tile writer puts them out at the target depth.
 */
#include "engine/float_frames.h"

#include "engine/pixel_convert.h"

#include <algorithm>
#include <cstring>

namespace qv {

// A negative side counts as zero, and when the pixel vector is empty both sizes are stored as 0,
// e.g. a 5 x 0 request becomes a 0 x 0 frame.
FloatFrame::FloatFrame(int64_t width, int64_t height)
    : pixels_(static_cast<size_t>(std::max<int64_t>(width, 0) * std::max<int64_t>(height, 0)), PF_PixelFloat{}),
      width_(pixels_.empty() ? 0 : width), height_(pixels_.empty() ? 0 : height)
{
}

PF_EffectWorld *FloatFrame::world()
{
    if (pixels_.empty())
        return nullptr;
    world_ = PF_EffectWorld{};
    world_.data = reinterpret_cast<PF_PixelPtr>(pixels_.data());
    world_.width = static_cast<A_long>(width_);
    world_.height = static_cast<A_long>(height_);
    world_.rowbytes = static_cast<A_long>(width_ * sizeof(PF_PixelFloat));
    return &world_;
}

bool FloatFrame::operator==(const FloatFrame &o) const
{
    return width_ == o.width_ && height_ == o.height_ &&
           std::memcmp(pixels_.data(), o.pixels_.data(), bytes()) == 0;
}

FloatFrame FloatFrame::flipped() const
{
    FloatFrame out(width_, height_);
    // Row y moves to row height-1-y, e.g. in a 3-row frame row 0 lands at row 2 and row 1 stays
    // where it is.
    for (int64_t y = 0; y < height_; ++y)
        std::copy_n(pixels_.begin() + y * width_, width_, out.pixels_.begin() + (height_ - 1 - y) * width_);
    return out;
}

FloatFrame floatCopy(const PF_EffectWorld &source, int depth)
{
    FloatFrame out(source.width, source.height);
    PF_EffectWorld *dest = out.world();
    if (!dest || !source.data)
        return out;
    std::vector<float> rgba(static_cast<size_t>(out.width() * out.height() * 4));
    convertHostToFloat(source, depth, out.width(), out.height(), rgba.data());
    convertTileToHost(rgba.data(), out.width(), TileTarget{dest, 32, out.width(), out.height()}, 0, out.width(), 0,
                      out.height());
    return out;
}

void writeFloatFrame(const FloatFrame &source, PF_EffectWorld &dest, int depth)
{
    const PF_EffectWorld *from = source.world();
    if (!from || !dest.data)
        return;
    // Only the overlap of the two sizes is written.
    int64_t w = std::min<int64_t>(source.width(), dest.width), h = std::min<int64_t>(source.height(), dest.height);
    std::vector<float> rgba(static_cast<size_t>(source.width() * source.height() * 4));
    convertHostToFloat(*from, 32, source.width(), source.height(), rgba.data());
    convertTileToHost(rgba.data(), source.width(), TileTarget{&dest, depth, w, h}, 0, w, 0, h);
}

} // namespace qv
