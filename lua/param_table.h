// qv.param: the bank members the script's "@param" lines name, by name,
// with their values of this frame.
#pragma once

#include "base/render_context.h"

struct lua_State;

namespace qv {

// Fills the table qv.param (made by the prelude) from `code`'s annotations:
// a number for a slider or angle, a boolean for a checkbox, a table
// {x, y[, z]} or {r, g, b} (also indexed 1 to 3) for a point or colour, and
// a layer's index, for qv.getColor, for a layer.
void setParamTable(lua_State *L, const PCData &pc, const char *code);

} // namespace qv
