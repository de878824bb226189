// Lua 5.3's string.find, match, gmatch and gsub (derived from lstrlib.c, MIT
// licence: see LICENSE in this folder), with two hooks for whoever installs
// them: one asked every few milliseconds of matching, one asked before a
// pattern runs. string_match.cpp lists what differs from Lua's own.
#pragma once

#include <lua.hpp>

#include <string_view>

namespace qv::lua53 {

struct MatchHooks {
    // Asked every so many matcher steps; may raise a Lua error to stop.
    void (*askHost)(lua_State *L);
    // Asked before a pattern runs on `subject`; may raise a Lua error to
    // refuse it. `anchoredSearch`: find, match and gsub, which honour '^'.
    void (*vetPattern)(lua_State *L, std::string_view subject, std::string_view pattern, bool anchoredSearch);
};

// Sets table[find|match|gmatch|gsub] (the table at `table`) to the matcher's
// functions, each calling `hooks`, which must outlive the state.
void setMatchFunctions(lua_State *L, int table, const MatchHooks *hooks);

} // namespace qv::lua53
