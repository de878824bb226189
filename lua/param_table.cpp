#include "lua/param_table.h"

#include "engine/pass_frame.h"
#include "translate/param_annotations.h"

#include <lua.hpp>

namespace qv {
namespace {

// The field names of a member's components, by kind (kBankKinds order);
// null for a kind read as one value.
const char *const kComponentNames[kBankKindCount][3] = {
    {nullptr}, {nullptr}, {nullptr}, {"x", "y"}, {"x", "y", "z"}, {"r", "g", "b"}, {nullptr},
};

// Pushes the member's value in the form the header gives.
void pushMember(lua_State *L, const ParamSnapshot &params, BankKind kind, int member)
{
    const double *values = bankValues(params, kind, member);
    const char *const *names = kComponentNames[static_cast<int>(kind)];
    if (kind == BankKind::Layer)
        lua_pushinteger(L, member);
    else if (kind == BankKind::Checkbox)
        lua_pushboolean(L, values[0] != 0);
    else if (!names[0])
        lua_pushnumber(L, values[0]);
    else {
        int count = bankKindOf(kind).components;
        lua_createtable(L, count, count);
        for (int i = 0; i < count; ++i) {
            lua_pushnumber(L, values[i]);
            lua_pushvalue(L, -1);
            lua_rawseti(L, -3, i + 1);
            lua_setfield(L, -2, names[i]);
        }
    }
}

} // namespace

void setParamTable(lua_State *L, const PCData &pc, const char *code)
{
    static const ParamSnapshot zeros{};
    const ParamSnapshot &params = pc.params ? *pc.params : zeros;
    ParamAnnotations notes = parseParamAnnotations(code ? code : "", AnnotationDialect::Lua);
    lua_getglobal(L, "qv");
    if (lua_type(L, -1) == LUA_TTABLE && lua_getfield(L, -1, "param") == LUA_TTABLE)
        for (const ParamLabel &label : notes.labels)
            if (!label.name.empty()) {
                pushMember(L, params, label.bank, label.member);
                lua_setfield(L, -2, label.name.c_str());  /* the table's own field: its __index is for the rest */
            }
    lua_settop(L, 0);
}

} // namespace qv
