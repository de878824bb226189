// Scripts against the sandbox: every library function a script can reach,
// called with levels written as numbers, strings and floats, with objects
// whose every metamethod calls back into generated code, and with callbacks
// the library's C functions make (gsub replacements, sort comparators,
// __tostring from string.format, load readers, coroutines). An input is
// either Lua source as it stands (tests/fuzz/sandbox.dict gives the
// mutator the library's words) or, when its first byte is odd, the recipe
// of a script built from the tables below.
//
// The run has the host's abort (a deadline) and a lowered memory cap, so no
// input can hang the fuzzer or take its memory. Checked besides ASan's own
// findings: the run ends with a message or none, never with the host's
// state broken: a fresh runtime still runs a script afterwards.
#include "lua/lua_runtime.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr auto kDeadline = std::chrono::milliseconds(300);
constexpr std::size_t kMemoryCap = std::size_t(48) << 20;

void expect(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "sandbox fuzz: %s\n", what);
        std::abort();
    }
}

std::chrono::steady_clock::time_point deadline;

PF_Err askAbort(PF_ProgPtr)
{
    return std::chrono::steady_clock::now() > deadline ? PF_Interrupt_CANCEL : PF_Err_NONE;
}

const char *const kFunctions[] = {
    "string.byte", "string.char", "string.dump", "string.find", "string.format", "string.gmatch",
    "string.gsub", "string.len", "string.lower", "string.match", "string.rep", "string.reverse",
    "string.sub", "string.upper", "string.pack", "string.packsize", "string.unpack",
    "table.concat", "table.insert", "table.move", "table.pack", "table.remove", "table.sort", "table.unpack",
    "math.abs", "math.ceil", "math.floor", "math.fmod", "math.max", "math.min", "math.modf", "math.random",
    "math.randomseed", "math.tointeger", "math.type", "math.ult", "math.sqrt", "math.log",
    "utf8.char", "utf8.codepoint", "utf8.codes", "utf8.len", "utf8.offset",
    "coroutine.create", "coroutine.isyieldable", "coroutine.resume", "coroutine.running",
    "coroutine.status", "coroutine.wrap", "coroutine.yield",
    "debug.getinfo", "debug.traceback", "debug.getlocal", "debug.setlocal", "debug.getupvalue",
    "debug.setupvalue", "debug.upvalueid", "debug.upvaluejoin", "debug.sethook", "debug.gethook",
    "debug.getregistry", "debug.getmetatable", "debug.setmetatable", "debug.getuservalue",
    "debug.setuservalue", "select", "tostring", "tonumber", "pcall", "xpcall", "error", "load",
    "setmetatable", "getmetatable", "rawget", "rawset", "rawequal", "rawlen", "next", "pairs", "ipairs",
    "type", "assert", "collectgarbage", "qv.ch", "qv.getColor", "qv.setColor", "qv.in2out", "qv.lua",
};

const char *const kValues[] = {
    "nil", "true", "false", "0", "1", "2", "3", "-1", "2.0", "'2'", "' 2 '", "'0x2'", "2.5", "-0.0", "1e308",
    "0/0", "math.huge", "math.mininteger", "math.maxinteger", "2^31", "2^53", "''", "'a'", "'%a+'",
    "'(.)%1'", "'%s'", "'%d'", "'%99s'", "'%q'", "'%5.2f'", "'%c'", "'%b()'", "'%f[%w]'", "'i4'", "'<i8'",
    "'z'", "'s1'", "'flnStu'", "'Sl'", "'f'", "'L'", "'>S'", "'n'", "'collect'", "'count'", "'step'",
    "'stop'", "'t'", "'b'", "'bt'", "S", "T", "M", "C", "CO", "X", "print", "string.gsub", "{}", "{3, 1, 2}",
    "{M, M}", "{'a', 'b', n = 2}", "string.rep('x', 1000)", "function() return S end", "...",
};

const char *const kMetamethods[] = {"__index", "__newindex", "__call", "__tostring", "__concat", "__eq",
                                    "__lt", "__le", "__len", "__add", "__unm", "__mod", "__idiv", "__band",
                                    "__shl", "__bnot", "__pairs", "__name", "__metatable", "__mode", "__gc"};

template <std::size_t N> const char *pick(FuzzedDataProvider &in, const char *const (&table)[N])
{
    return table[in.ConsumeIntegralInRange<std::size_t>(0, N - 1)];
}

std::string callOf(FuzzedDataProvider &in)
{
    std::string call = std::string("pcall(") + pick(in, kFunctions);
    for (int n = in.ConsumeIntegralInRange<int>(0, 5); n > 0; --n)
        call += std::string(", ") + pick(in, kValues);
    return call + ")";
}

// One statement; `depth` bounds the nesting of loops and functions.
std::string statement(FuzzedDataProvider &in, int depth)
{
    switch (depth > 2 ? 0 : in.ConsumeIntegralInRange<int>(0, 7)) {
    case 1: return "X = select(2, " + callOf(in) + ")";
    case 2: return "for i = 1, " + std::to_string(in.ConsumeIntegralInRange<int>(1, 64)) + " do " +
                   statement(in, depth + 1) + " end";
    case 3: return "C = function(...) " + statement(in, depth + 1) + " " + statement(in, depth + 1) +
                   " return " + pick(in, kValues) + " end";
    case 4: return std::string("getmetatable(M).") + pick(in, kMetamethods) + " = " + pick(in, kValues);
    case 5: return std::string("X = ") + pick(in, kValues) + " " + pick(in, {"..", "+", "==", "<", "//", "&"}) +
                   " " + pick(in, kValues);
    case 6: return "CO = coroutine.create(function(...) " + statement(in, depth + 1) + " end)";
    case 7: return std::string("pcall(string.gsub, S, ") + pick(in, kValues) + ", function(...) " +
                   statement(in, depth + 1) + " end)";
    default: return callOf(in);
    }
}

// What every built script starts with: the values the tables name, and an
// object whose metamethods all call C (a bounded number of times in all).
const char kSetUp[] = R"(
S, T, X = string.rep('ab', 40), {3, 1, 2, 'x'}, nil
local calls = 0
C = function(...) return ... end
local function callback(...) calls = calls + 1 if calls < 500 then return C(...) end end
local meta = {}
for _, name in ipairs({'__index', '__newindex', '__call', '__tostring', '__concat', '__eq', '__lt', '__le',
                       '__len', '__add', '__unm', '__mod', '__idiv', '__band', '__shl', '__bnot', '__pairs'}) do
  meta[name] = callback
end
M = setmetatable({}, meta)
CO = coroutine.create(callback)
)";

std::string builtScript(FuzzedDataProvider &in)
{
    std::string script = kSetUp;
    for (int n = 0; n < 40 && in.remaining_bytes() > 0; ++n)
        script += statement(in, 0) + "\n";
    return script;
}

// The runtime as a render makes it, with the functions that need the host's
// suites, GL or the network taken out.
std::unique_ptr<qv::LuaRuntime> makeRuntime(qv::PCData *&pc, PF_EffectWorld &world, qv::ParamSnapshot &params)
{
    auto runtime = qv::LuaRuntime::create();
    expect(runtime != nullptr, "no Lua runtime");
    runtime->registerHostFunctions();
    lua_State *L = runtime->state();
    lua_getglobal(L, "__PCFuncs__");
    for (const char *name : {"glsl", "full_glsl", "js", "alert", "debug_add", "debug_sub", "debug_remain",
                             "debug_clear", "httpRequest"}) {
        lua_pushnil(L);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
    pc = runtime->context();
    pc->width = world.width;
    pc->height = world.height;
    pc->depth = 8;
    pc->bytesPerPixel = 4;
    pc->inputWorld = &world;
    pc->outputWorld = &world;
    pc->params = &params;
    pc->abortCheck = askAbort;
    runtime->setScriptMemoryCap(kMemoryCap);
    return runtime;
}

void runScript(const std::string &script)
{
    std::vector<unsigned char> pixels(4 * 3 * 4, 0x40);
    PF_EffectWorld world{};
    world.width = 4;
    world.height = 3;
    world.rowbytes = 16;
    world.data = reinterpret_cast<PF_PixelPtr>(pixels.data());
    qv::ParamSnapshot params;
    qv::PCData *pc = nullptr;
    auto runtime = makeRuntime(pc, world, params);
    deadline = std::chrono::steady_clock::now() + kDeadline;
    try {
        runtime->run(script.c_str());
    } catch (PF_Err) {
        /* a host service's error, handed on after the script: an outcome */
    }
    runtime->takeMessage();
    runtime->close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    bool built = in.ConsumeIntegral<uint8_t>() & 1;
    runScript(built ? builtScript(in) : in.ConsumeRemainingBytesAsString());
    /* the process is still sound: a fresh state runs an ordinary script */
    auto check = qv::LuaRuntime::create();
    expect(check && check->run("return tostring(#string.rep('ab', 3))") == PF_Err_NONE, "a fresh run failed");
    expect(check->takeMessage() == std::optional<std::string>("6"), "a fresh run gave the wrong result");
    return 0;
}
