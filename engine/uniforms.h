// Internal: the parameter bank, time and sizes, and the sampler units as
// uniforms of s.program, at locations looked up once per program.
#pragma once

#include "engine/engine_state.h"

#include <string>
#include <vector>

namespace qv {

// Every location the engine sets, looked up in a linked program.
UniformLocations lookUpUniforms(unsigned program);

// Whether the engine sets the uniform of that name itself.
bool isEngineUniform(const std::string &name);

// The program's active uniforms, for values given by name.
std::vector<ActiveUniform> listActiveUniforms(unsigned program);

// Checks the pass's named values against its program's active uniforms: false
// with the first refused value and its fault recorded in s.ctx->named.
bool checkNamedUniforms(EngineState &s);

// Sets the pass's named values (checked before) on its program.
void setNamedUniforms(EngineState &s);

// Bank, frame and size uniforms, and unclamped read-back; false (message
// queued) when the pass has no render context.
bool loadUniforms(EngineState &s);

// layerResolution and the sampler units.
void setSamplerUniforms(EngineState &s, const float *layerResolution);

} // namespace qv
