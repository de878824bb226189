#include "sandbox/runtime_context.h"

#include <lua.hpp>

#include <cstring>

namespace qv {

RuntimeContext *runtimeContextOf(lua_State *L)
{
    RuntimeContext *rc;
    std::memcpy(&rc, lua_getextraspace(L), sizeof rc);  /* coroutines inherit the main thread's copy */
    return rc;
}

void attachRuntimeContext(lua_State *L, RuntimeContext *context)
{
    std::memcpy(lua_getextraspace(L), &context, sizeof context);
}

} // namespace qv
