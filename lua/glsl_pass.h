// The engine call behind qv.glsl and qv.full_glsl: one pass over the whole
// frame on this thread's engine for that function, with the values the
// script gives the pass's own uniforms by name. lua/ makes no GL call; the
// pass itself is the engine's.
#pragma once

#include "base/render_context.h"
#include "engine/named_uniforms.h"
#include "engine/take_errors.h"

#include <lua.hpp>

#include <string>

namespace qv {

// qv.glsl's engine wraps the code with the prelude; qv.full_glsl's takes a
// complete shader as it is.
enum class LuaGlslEngine { Glsl, UnwrappedGlsl };

// This thread's engine for `which`, constructed on its first use.
void touchLuaGlslEngine(LuaGlslEngine which);

// The table at `index` as named values: string keys, each a number or a
// table of 2 to 4 numbers, in byte order of the names (so the value an error
// names is the same on every run); else raises the argument error.
NamedUniforms readUniformTable(lua_State *L, int index);

// Renders `code` into the context's output (wrap: complete it with the
// engine's prelude; named: values for the pass's uniforms, or null): what
// the pass did and the engine's messages, queue order, joined without
// separators ("" when the pass reported nothing). A refused named value is
// recorded in `named` (the pass then drew nothing).
PassReport runLuaGlslPass(LuaGlslEngine which, const std::string &code, PCData &ctx, bool wrap,
                          NamedUniforms *named = nullptr);

} // namespace qv
