// The parameter bank, time and sizes, and the sampler units as uniforms of
// the pass's program, set at the locations its cache entry keeps.
#include "engine/uniforms.h"

#include "engine/engine_messages.h"
#include "engine/textures.h"

#include <glad/gl.h>

#include <string_view>

namespace qv {

namespace {

// Numbers in one element of the bank's GLSL types ("float", "bool", "vecN").
int glslWidth(std::string_view type) { return type.substr(0, 3) == "vec" ? type[3] - '0' : 1; }

// One kind's array, converted to single precision, as wide as its GLSL
// type: a bool as an integer (NaN counts as set, -0.0 as not), components
// past the kind's own as 1 (a colour's alpha is not passed on).
void setKindUniform(int at, const ParamSnapshot &p, const BankKindInfo &info)
{
    if (std::string_view(info.glslType) == "bool") {
        GLint checks[kBankSize];
        for (int i = 0; i < kBankSize; ++i)
            checks[i] = *bankValues(p, info.kind, i) != 0.0 ? 1 : 0;
        glUniform1iv(at, kBankSize, checks);
        return;
    }
    const int width = glslWidth(info.glslType);
    float values[kBankSize * 4];
    for (int i = 0; i < kBankSize; ++i)
        for (int c = 0; c < width; ++c)
            values[i * width + c] = c < info.components ? static_cast<float>(bankValues(p, info.kind, i)[c]) : 1.0f;
    switch (width) {
    case 1: glUniform1fv(at, kBankSize, values); break;
    case 2: glUniform2fv(at, kBankSize, values); break;
    case 3: glUniform3fv(at, kBankSize, values); break;
    default: glUniform4fv(at, kBankSize, values); break;
    }
}

void setBankUniforms(const UniformLocations &at, const ParamSnapshot &p)
{
    for (const BankKindInfo &info : kBankKinds)
        if (info.components > 0)  /* layers are samplers, set with the units */
            setKindUniform(at.bank[static_cast<int>(info.kind)], p, info);
}

void setFrameUniforms(const UniformLocations &at, const PassFrame &ctx)
{
    glUniform1f(at.time, static_cast<float>(ctx.time));
    glUniform1f(at.width, static_cast<float>(ctx.width));
    glUniform1f(at.height, static_cast<float>(ctx.height));
    const PF_EffectWorld *in = ctx.inputWorld;
    glUniform2f(at.origin, in ? static_cast<float>(in->origin_x) : 0.0f,
                in ? static_cast<float>(in->origin_y) : 0.0f);
    glUniform2f(at.resolution, in ? static_cast<float>(in->width) : 0.0f,
                in ? static_cast<float>(in->height) : 0.0f);
    glUniform1f(at.fps, static_cast<float>(ctx.fps));
}

} // namespace

namespace {

// The uniforms the engine sets besides the bank's kinds, by their names in the shader.
const struct {
    const char *name;
    int UniformLocations::*at;
} kFrameUniforms[] = {
    {"time", &UniformLocations::time}, {"width", &UniformLocations::width},
    {"height", &UniformLocations::height}, {"origin", &UniformLocations::origin},
    {"resolution", &UniformLocations::resolution}, {"fps", &UniformLocations::fps},
    {"layerResolution", &UniformLocations::layerResolution}, {"inLayer", &UniformLocations::inLayer},
    {"outLayer", &UniformLocations::outLayer},
};

} // namespace

UniformLocations lookUpUniforms(unsigned program)
{
    UniformLocations at;
    for (const BankKindInfo &info : kBankKinds)
        at.bank[static_cast<int>(info.kind)] = glGetUniformLocation(program, info.name);
    for (const auto &u : kFrameUniforms)
        at.*u.at = glGetUniformLocation(program, u.name);
    return at;
}

bool isEngineUniform(const std::string &name)
{
    for (const BankKindInfo &info : kBankKinds)
        if (name == info.name)
            return true;
    for (const auto &u : kFrameUniforms)
        if (name == u.name)
            return true;
    return false;
}

bool loadUniforms(EngineState &s)
{
    if (!s.ctx) {
        queueError(s, msg::kParametersContextLost);
        return false;
    }
    static const ParamSnapshot kNoParams;  /* a context without a snapshot reads zeros */
    setBankUniforms(s.locations, s.ctx->params ? *s.ctx->params : kNoParams);
    setFrameUniforms(s.locations, *s.ctx);
    glClampColor(GL_CLAMP_READ_COLOR, GL_FALSE);  /* float read-back keeps values outside [0, 1] */
    return true;
}

void setSamplerUniforms(EngineState &s, const float *layerResolution)
{
    glUniform2fv(s.locations.layerResolution, kBankSize, layerResolution);
    glUniform1i(s.locations.inLayer, kUnitInput);
    /* a reused program keeps an earlier pass's value: 0 is what a fresh one holds */
    glUniform1i(s.locations.outLayer, s.ctx->useOutputAsInput ? kUnitOutput : 0);
    GLint units[kBankSize];
    for (int i = 0; i < kBankSize; ++i)
        units[i] = kFirstLayerUnit + i;
    glUniform1iv(s.locations.bank[static_cast<int>(BankKind::Layer)], kBankSize, units);
}

} // namespace qv
