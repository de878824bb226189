#include "engine/textures.h"

#include "engine/engine_messages.h"
#include "engine/gl_context.h"
#include "engine/pixel_buffers.h"
#include "engine/sampler_modes.h"

#include <glad/gl.h>

#include <algorithm>

namespace qv {

namespace {

GLint wrapMode(int32_t item)
{
    switch (item) {
    case kWrapMirroredRepeat: return GL_MIRRORED_REPEAT;
    case kWrapClampToEdge: return GL_CLAMP_TO_EDGE;
    default: return GL_REPEAT;  /* kWrapRepeat and anything unknown */
    }
}

GLint filterMode(int32_t item)
{
    return item == kFilterNearest ? GL_NEAREST : GL_LINEAR;
}

GLint internalFormat(int depth)
{
    switch (depth) {
    case 16: return GL_RGBA32F;  /* keeps v / 32768 exact; RGBA16 steps by 1/65535 */
    case 32: return GL_RGBA32F;
    default: return GL_RGBA8;
    }
}

// With mipmaps the Minify popup still filters within a level; levels blend.
GLint minFilterMode(int32_t item, bool mipmapped)
{
    if (!mipmapped)
        return filterMode(item);
    return item == kFilterNearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
}

void setSamplerState(const PassFrame &ctx, int unit, bool mipmapped)
{
    const LayerSampler *own = unit >= kFirstLayerUnit ? &ctx.layerSamplers[unit - kFirstLayerUnit] : nullptr;
    if (own && !own->own)
        own = nullptr;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filterMode(own ? own->filter : ctx.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilterMode(own ? own->filter : ctx.minFilter, mipmapped));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode(own ? own->wrap : ctx.wrapU));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode(own ? own->wrap : ctx.wrapV));
}

// Bytes of texture data converted and uploaded at a time: a strip this size
// is still in the cache when the driver copies it into the texture.
constexpr int64_t kStripBytes = 512 * 1024;

int64_t clipped(int64_t frameSize, int64_t bufferSize)
{
    return std::max<int64_t>(std::min(frameSize, bufferSize), 0);
}

// Rows of a texture texW wide in one strip (16 bytes a texel at most).
int64_t stripRows(int64_t texW)
{
    return std::max<int64_t>(kStripBytes / std::max<int64_t>(texW * 16, 1), 1);
}

// The staging request: the largest strip of any source clipped to the frame.
uint64_t stagingRequest(const PassFrame &ctx, const TextureSources &sources)
{
    uint64_t request = 0;
    for (const PF_EffectWorld *source : sources.unit) {
        if (!source)
            continue;
        int64_t w = clipped(ctx.width, source->width), h = clipped(ctx.height, source->height);
        uint64_t strip = static_cast<uint64_t>(w) * static_cast<uint64_t>(std::min(h, stripRows(w))) * 16u;
        request = std::max(request, strip);
    }
    return request;
}

GLenum texelType(int depth)
{
    return depth == 8 ? GL_UNSIGNED_BYTE : GL_FLOAT;  /* 32-bit host floats, or converted floats */
}

// The bound texture's storage, defined only when its shape changes; its
// swizzle turns the host's order into RGBA where the depth uploads natively.
// False when the GL refused the storage.
bool defineStorage(UnitTexture &texture, int depth, int64_t texW, int64_t texH)
{
    static const GLint kArgbToRgba[4] = {GL_GREEN, GL_BLUE, GL_ALPHA, GL_RED};
    static const GLint kIdentity[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, uploadsNative(depth) ? kArgbToRgba : kIdentity);
    if (texture.width == texW && texture.height == texH && texture.depth == depth)
        return true;
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat(depth), static_cast<GLsizei>(texW), static_cast<GLsizei>(texH), 0,
                 GL_RGBA, texelType(depth), nullptr);
    bool defined = glGetError() == GL_NO_ERROR;  /* storage refused: define it again next time */
    texture.width = defined ? texW : 0, texture.height = defined ? texH : 0, texture.depth = defined ? depth : 0;
    return defined;
}

// The source's pixels into the bound texture a strip of rows at a time,
// through the staging buffer. (A second thread filling the next strip while
// the driver copies one gained nothing on two cores: each strip's hand-over
// waits for the scheduler.)
void fillLevel(EngineState &s, const PF_EffectWorld *source, int64_t texW, int64_t texH)
{
    TextureRegion region;
    if (texH == 0 || !textureRegion(s, source, region))
        return;
    int64_t strip = stripRows(texW);
    for (int64_t r0 = 0; r0 < texH; r0 += strip) {
        int64_t r1 = std::min(texH, r0 + strip);
        {
            StageTimer timer(s.timings, &PassTimings::convert);
            copyTextureRows(region, r0, r1, s.stagingBuffer);
        }
        StageTimer timer(s.timings, &PassTimings::upload);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(r0), static_cast<GLsizei>(texW),
                        static_cast<GLsizei>(r1 - r0), GL_RGBA, texelType(s.ctx->depth), s.stagingBuffer);
    }
}

// Beyond the GL's limit the texture would not be defined and every sample
// would read black.
bool texturesFit(const PassFrame &ctx, const TextureSources &sources)
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    for (const PF_EffectWorld *source : sources.unit)
        if (source && (clipped(ctx.width, source->width) > limit || clipped(ctx.height, source->height) > limit))
            return false;
    return true;
}

bool mipmapped(const PassFrame &ctx, int unit)
{
    return unit >= kFirstLayerUnit && (ctx.mipmappedLayers >> (unit - kFirstLayerUnit) & 1u);
}

// Nearest filtering without mipmaps reads the pixel's own texel at its own
// coordinate already; anything else may weigh in a neighbour or a level.
bool mayBlend(const PassFrame &ctx, int unit)
{
    const LayerSampler *own = unit >= kFirstLayerUnit ? &ctx.layerSamplers[unit - kFirstLayerUnit] : nullptr;
    if (own && own->own)  /* a channel with its own filter, for both directions */
        return own->filter != kFilterNearest || mipmapped(ctx, unit);
    return ctx.magFilter != kFilterNearest || ctx.minFilter != kFilterNearest || mipmapped(ctx, unit);
}

// The texture is the frame's size: the source covers the frame (it is clipped to it).
bool frameSized(const PassFrame &ctx, const PF_EffectWorld &source)
{
    return clipped(ctx.width, source.width) == ctx.width && clipped(ctx.height, source.height) == ctx.height;
}

} // namespace

TextureSources textureSources(const PassFrame &ctx)
{
    TextureSources sources;
    sources.unit[kUnitInput] = ctx.inputWorld;
    sources.unit[kUnitOutput] = ctx.useOutputAsInput ? ctx.outputWorld : nullptr;
    for (int i = 0; i < kBankSize; ++i)
        sources.unit[kFirstLayerUnit + i] = ctx.layerWorlds[i];
    return sources;
}

uint32_t exactSamplers(const PassFrame &ctx)
{
    TextureSources sources = textureSources(ctx);
    uint32_t exact = 0;
    for (int unit = 0; unit < kTextureUnits; ++unit)
        if (sources.unit[unit] && frameSized(ctx, *sources.unit[unit]) && mayBlend(ctx, unit))
            exact |= 1u << unit;
    if (!ctx.useOutputAsInput && (exact & 1u << kUnitInput))
        exact |= 1u << kUnitOutput;
    return exact;
}

bool stageForTextures(EngineState &s, const TextureSources &sources)
{
    for (int unit = 0; unit < kTextureUnits; ++unit)
        if (!sources.unit[unit])
            deleteUnitTexture(s, unit);  /* the unit samples texture 0, as a fresh context's does */
    if (!texturesFit(*s.ctx, sources)) {
        queueError(s, msg::kTextureTooLarge);
        return false;
    }
    if (ensureStaging(s, stagingRequest(*s.ctx, sources)) == 0)
        return true;
    queueError(s, msg::kMemoryNotEnough);
    return false;
}

void defineTexture(EngineState &s, int unit, const PF_EffectWorld *source, float *layerResolution)
{
    int64_t texW = clipped(s.ctx->width, source->width);
    int64_t texH = clipped(s.ctx->height, source->height);
    UnitTexture &texture = s.unitTextures[unit];
    {
        StageTimer timer(s.timings, &PassTimings::upload);
        glActiveTexture(GL_TEXTURE0 + unit);
        if (!texture.name)
            glGenTextures(1, &texture.name);
        glBindTexture(GL_TEXTURE_2D, texture.name);
        setSamplerState(*s.ctx, unit, mipmapped(*s.ctx, unit));
    }
    if (!defineStorage(texture, s.ctx->depth, texW, texH))
        texW = texH = 0;  /* nothing to fill; the unit reads as a texture of no size */
    fillLevel(s, source, texW, texH);
    StageTimer timer(s.timings, &PassTimings::upload);
    if (mipmapped(*s.ctx, unit) && texture.width > 0)
        glGenerateMipmap(GL_TEXTURE_2D);  /* from this pass's pixels: a reused texture's levels are stale */
    if (unit >= kFirstLayerUnit) {
        layerResolution[(unit - kFirstLayerUnit) * 2] = static_cast<float>(clipped(s.ctx->width, source->width));
        layerResolution[(unit - kFirstLayerUnit) * 2 + 1] = static_cast<float>(clipped(s.ctx->height, source->height));
    }
}

} // namespace qv
