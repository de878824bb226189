/*
 * Moves pixels between the host's buffers and the engine: sources clipped to the frame are
 * converted or copied row by row for textures, and read-back tiles are written into the output or
 * into outBufferLayer. All of it works through EngineState: s.ctx gives the frame, the staging
 * buffer only grows, and the read-back buffer is sized from the FBO once. When a pass reads its
 * own output, prepareOutBufferLayer points outBufferLayer at staging memory before any tile is
 * written, writeTile then fills that copy, and commitOutBufferLayer copies it into the output
 * afterwards.
 */
#include "engine/pixel_buffers.h"

#include "engine/engine_hooks.h"
#include "engine/engine_messages.h"
#include "engine/pixel_convert.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qv {

namespace {

// The frame-clipped region of `world` that becomes a texture, or false after
// queuing the null-pointer message; an empty region is true with no pixels.
bool usedRegion(EngineState &s, const PF_EffectWorld *world, const void *dest, int64_t &cols, int64_t &rows)
{
    cols = rows = 0;
    const PassFrame *ctx = s.ctx;
    if (world && ctx) {
        // The region is the overlap of the world and the frame: a 1920x1080 world in a 1280x720
        // frame gives 1280 by 720.
        cols = static_cast<int64_t>(std::min<double>(world->width, static_cast<double>(ctx->width)));
        rows = static_cast<int64_t>(std::min<double>(world->height, static_cast<double>(ctx->height)));
        if (cols <= 0 || rows <= 0) {
            cols = rows = 0;
            return true;  /* an empty region converts nothing, whatever the pointers */
        }
    }
    // Reached with a non-empty region, or with a null world or ctx, which leave cols and rows at
    // 0.
    if (!world || !dest || !world->data || !ctx) {
        queueError(s, msg::kCopyNullPointer);
        return false;
    }
    return true;
}

} // namespace

void copyToBuffer(EngineState &s, const PF_EffectWorld *world, float *dest)
{
    int64_t cols, rows;
    if (usedRegion(s, world, dest, cols, rows) && cols > 0)
        convertHostToFloat(*world, s.ctx->depth, cols, rows, dest);
}

bool uploadsNative(int depth)
{
    return depth == 8 || depth == 32;  /* 16-bit values are scaled to floats: no GL format holds v / 32768 */
}

namespace {

// Texel rows [r0, r1) of the used region in the host's own channel order.
void copyTexelRows(const PF_EffectWorld &world, int depth, int64_t cols, int64_t rows, int64_t r0, int64_t r1,
                   void *dest)
{
    // Bytes per pixel is depth / 2: 100 columns make 400 bytes at 8 bits and 1600 at 32 bits.
    size_t rowBytes = static_cast<size_t>(cols) * static_cast<size_t>(depth / 2);
    const char *top = reinterpret_cast<const char *>(world.data);
    char *out = static_cast<char *>(dest);
    for (int64_t r = r0; r < r1; ++r)  /* texel row 0 is the lowest used host row */
        std::memcpy(out + static_cast<size_t>(r - r0) * rowBytes,
                    top + static_cast<int64_t>(world.rowbytes) * (rows - 1 - r), rowBytes);
}

} // namespace

bool textureRegion(EngineState &s, const PF_EffectWorld *world, TextureRegion &region)
{
    region = TextureRegion();
    // The staging buffer is checked as the destination, so this fails while it is unallocated.
    if (!usedRegion(s, world, s.stagingBuffer, region.cols, region.rows))
        return false;
    region.world = world;
    region.depth = s.ctx->depth;
    return true;
}

void copyTextureRows(const TextureRegion &region, int64_t r0, int64_t r1, void *dest)
{
    // Only r1 is clipped to the region; r0 is taken as 0 or more.
    r1 = std::min(r1, region.rows);
    if (region.cols == 0 || r0 >= r1)
        return;
    if (uploadsNative(region.depth))
        copyTexelRows(*region.world, region.depth, region.cols, region.rows, r0, r1, dest);
    else
        convertHostRowsToFloat(*region.world, region.depth, region.cols, region.rows, r0, r1,
                               static_cast<float *>(dest));
}

bool tileTarget(const EngineState &s, TileTarget &target)
{
    const PassFrame *ctx = s.ctx;
    if (!ctx)
        return false;
    // With useOutputAsInput, tiles go to the private copy, which is committed later; the target is
    // filled even when its world is null.
    PF_EffectWorld *world = ctx->useOutputAsInput ? s.outBufferLayer : ctx->outputWorld;
    target = TileTarget{world, ctx->depth, ctx->width, ctx->height, ctx->keepsFloatAlpha != 0};
    return world != nullptr;
}

void writeTile(EngineState &s, const float *readback, int64_t x0, int64_t x1, int64_t y0, int64_t y1)
{
    TileTarget target;
    if (readback && tileTarget(s, target))
        convertTileToHost(readback, s.fboWidth, target, x0, x1, y0, y1);
}

int ensureStaging(EngineState &s, uint64_t bytes)
{
    // Already large enough, including a request of 0 bytes: the old contents stay.
    if (s.stagingCapacity >= bytes)
        return 0;
    // Growing frees first and does not copy, so the old contents are lost whether or not the new
    // block comes.
    std::free(s.stagingBuffer);
    s.stagingBuffer = nullptr;
    s.stagingCapacity = 0;  /* raised only once the block exists: a failure keeps nothing claimed */
    if (bytes > SIZE_MAX)
        return -1;
    s.stagingBuffer = static_cast<float *>(engineAllocate(EngineStep::StagingAlloc, static_cast<size_t>(bytes)));
    if (!s.stagingBuffer)
        return -1;
    s.stagingCapacity = bytes;
    return 0;
}

bool ensureReadback(EngineState &s)
{
    if (s.readbackBuffer)
        return true;
    // 16 bytes per pixel, four floats RGBA: a 256 x 256 FBO takes 1,048,576 bytes.
    size_t bytes = static_cast<size_t>(s.fboWidth) * static_cast<size_t>(s.fboHeight) * 16;
    s.readbackBuffer = static_cast<float *>(engineAllocate(EngineStep::ReadbackAlloc, bytes));
    if (!s.readbackBuffer)
        queueError(s, msg::kMemoryNotEnough);
    return s.readbackBuffer != nullptr;
}

void prepareOutBufferLayer(EngineState &s)
{
    const PassFrame &ctx = *s.ctx;
    const PF_EffectWorld &out = *ctx.outputWorld;
    int64_t width = std::max<int64_t>(out.width, 0);
    int64_t height = std::max<int64_t>(out.height, 0);
    // A 16-bit frame of 1920 x 1080 needs 8 x 1080 x 1920 = 16,588,800 bytes; negative sizes count
    // as 0.
    uint64_t need = static_cast<uint64_t>(ctx.bytesPerPixel > 0 ? ctx.bytesPerPixel : 0) *
                    static_cast<uint64_t>(height) * static_cast<uint64_t>(width);  /* 64-bit: no overflow */
    if (ensureStaging(s, need) != 0) {
        // On failure outBufferLayer keeps its previous record.
        queueError(s, msg::kOutBufferLayerData);
        return;
    }
    *s.outBufferLayer = out;
    s.outBufferLayer->data = reinterpret_cast<PF_PixelPtr>(s.stagingBuffer);
    // Rows are packed with no padding, unlike the output's own rowbytes.
    s.outBufferLayer->rowbytes = static_cast<A_long>(width * ctx.bytesPerPixel);
}

void commitOutBufferLayer(EngineState &s)
{
    PF_EffectWorld &out = *s.ctx->outputWorld;
    const PF_EffectWorld &copy = *s.outBufferLayer;
    if (!out.data || !copy.data)
        return;
    // Copies at most the frame's height of rows, each the copy's packed row length, from row 0 of
    // both buffers.
    int64_t rows = std::min<int64_t>(s.ctx->height, out.height);
    size_t rowBytes = static_cast<size_t>(std::max<A_long>(copy.rowbytes, 0));
    const char *src = reinterpret_cast<const char *>(copy.data);
    char *dst = reinterpret_cast<char *>(out.data);
    for (int64_t row = 0; row < rows; ++row)
        std::memcpy(dst + static_cast<int64_t>(out.rowbytes) * row,
                    src + static_cast<int64_t>(copy.rowbytes) * row, rowBytes);
}

} // namespace qv
