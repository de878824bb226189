#include "engine/render_pass.h"

#include "engine/engine_messages.h"
#include "engine/gl_context.h"
#include "engine/pixel_buffers.h"
#include "engine/shader_assembly.h"
#include "engine/side_worker.h"
#include "engine/textures.h"
#include "engine/tiles.h"
#include "engine/uniforms.h"

#include <glad/gl.h>

#include <algorithm>

namespace qv {

namespace {

// Steps 1 to 3 of a pass: a context (made again if need be) and a usable
// render context, or the reason queued.
bool readyFor(EngineState &s, const PassFrame *ctx)
{
    if (!ensureContext(s))
        return false;
    if (!ctx) {
        queueError(s, msg::kUserDataLost);
        return false;
    }
    if (ctx->useOutputAsInput && !s.outBufferLayer) {
        queueError(s, msg::kOutputBufferCrashed);
        return false;
    }
    return true;
}

// Uniforms, then each present source converted into its unit's texture.
void loadParameters(EngineState &s)
{
    {
        StageTimer timer(s.timings, &PassTimings::upload);
        if (!loadUniforms(s))
            return;
        setNamedUniforms(s);
    }
    TextureSources sources = textureSources(*s.ctx);
    if (!stageForTextures(s, sources))
        return;
    float layerResolution[kBankSize * 2] = {};
    for (int unit = 0; unit < kTextureUnits; ++unit)
        if (sources.unit[unit])
            defineTexture(s, unit, sources.unit[unit], layerResolution);
    StageTimer timer(s.timings, &PassTimings::upload);
    setSamplerUniforms(s, layerResolution);
}

// Rows read back and written at a time: a strip this size is still in the
// cache when it is converted into the host's buffer.
constexpr int64_t kReadStripBytes = 512 * 1024;

// Frames from this many pixels convert on the side worker; below, a thread
// costs more than the overlap gains.
constexpr int64_t kSideWorkerPixels = 1 << 15;

// The drawn tile into the pass's target a strip of rows at a time: the
// driver copies each strip into its own rows of the read-back buffer, and
// the side worker converts one strip while the next is copied (the last
// while the next tile draws).
void readAndWriteTile(EngineState &s, const TileRect &r)
{
    TileTarget target;
    {
        StageTimer timer(s.timings, &PassTimings::writeBack);
        s.sideWorker->waitAll();  /* the last tile's rows of the buffer are free again */
    }
    if (!tileTarget(s, target))
        return;
    int64_t strip = std::max<int64_t>(kReadStripBytes / (s.fboWidth * 16), 1);
    for (int64_t y = r.y0; y < r.y1; y += strip) {
        int64_t yEnd = std::min(r.y1, y + strip);
        {
            StageTimer timer(s.timings, &PassTimings::draw);
            readTileRows(s, r, y - r.y0, yEnd - y);
        }
        const float *rows = s.readbackBuffer + (y - r.y0) * s.fboWidth * 4;
        int64_t fboWidth = s.fboWidth;
        StageTimer timer(s.timings, &PassTimings::writeBack);  /* the conversion itself where there is no thread */
        s.sideWorker->post([=] { convertTileToHost(rows, fboWidth, target, r.x0, r.x1, y, yEnd); });
    }
}

void drawAndWriteTiles(EngineState &s)
{
    TileGrid grid = tileGrid(s);
    for (int64_t k = 0; k < grid.count(); ++k) {
        TileRect r = tileRect(s, grid, k);
        {
            StageTimer timer(s.timings, &PassTimings::draw);
            if (!drawTile(s, r, k))
                return;  /* stopped: the output is abandoned, outBufferLayer not committed */
        }
        readAndWriteTile(s, r);
    }
    StageTimer timer(s.timings, &PassTimings::writeBack);
    s.sideWorker->waitAll();
    if (s.ctx->useOutputAsInput && s.ctx->height > 0)
        commitOutBufferLayer(s);
}

void drawTiles(EngineState &s)
{
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glUseProgram(s.program);
    if (s.ctx->useOutputAsInput)
        prepareOutBufferLayer(s);
    if (!passFailed(s) && ensureReadback(s))
        drawAndWriteTiles(s);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Textures and tiles with the side worker, which has finished every
// conversion when this returns, as the pass ends.
void loadAndDraw(EngineState &s)
{
    SideWorker worker(static_cast<int64_t>(s.ctx->width) * s.ctx->height >= kSideWorkerPixels);
    s.sideWorker = &worker;
    loadParameters(s);
    if (!passFailed(s))
        drawTiles(s);
    s.sideWorker = nullptr;
}

// Compile, geometry, parameters and tiles: the geometry once the program
// linked, each later stage only while the pass has queued no message.
PassResult runStages(EngineState &s)
{
    if (s.timings)
        *s.timings = PassTimings();
    PassResult built;
    {
        StageTimer timer(s.timings, &PassTimings::compile);
        built = compileProgram(s);
    }
    if (built != PassResult::Ran)
        return built;
    if (!checkNamedUniforms(s))
        return PassResult::Refused;  /* nothing drawn: the caller reports the value named */
    buildTiles(s);
    if (!passFailed(s))
        loadAndDraw(s);
    return s.stopped ? PassResult::Stopped : PassResult::Ran;
}

} // namespace

PassResult runPass(EngineState &s, const std::string &code, PassFrame *ctx, bool wrap)
{
    if (!readyFor(s, ctx))
        return PassResult::Refused;
    s.ctx = ctx;
    s.stopped = false;
    s.piecePixels = 0;
    s.passErrorMark = s.errorQueue.size();  /* messages left from initialisation do not stop the pass */
    s.fragmentSource = wrap ? makeFragmentSource(code, kGlslVersion, exactSamplers(*ctx)) : code;
    makeCurrent(s);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    PassResult result = runStages(s);
    glBindTexture(GL_TEXTURE_2D, 0);
    releasePassObjects(s);
    releaseCurrent();
    return result;
}

} // namespace qv
