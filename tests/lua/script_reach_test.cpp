// What a script from someone else's project may reach: files, processes,
// native modules and the network only with the host's preference on; never
// the host's life, the abort hook, finalizers or binary chunks. Also the
// messages of non-string errors and the memory cap.
#include "common/lua_fixture.h"
#include "common/scratch_folder.h"
#include "sandbox/pattern_guard.h"

#include <filesystem>
#include <vector>
#include <fstream>

namespace {

namespace fs = std::filesystem;

const char kPreferenceName[] = "\"Allow Scripts to Write Files and Access Network\"";

class ScriptReachTest : public LuaTest {
protected:
    std::string path(const std::string &name) { return scratch_.file(name); }

    ScratchFolder scratch_{"qv-lua-reach"};
    const fs::path dir_{scratch_.path()};
};

TEST_F(ScriptReachTest, WithoutThePreferenceFilesProcessesAndModulesAreRefusedByName)
{
    std::ofstream(path("existing.txt")) << "secret";
    std::ofstream(path("native_mod.co")) << "not really a library";
    struct Row {
        const char *call;  // a script that must fail
        const char *named;  // what the message names
    };
    const std::string f = "'" + path("existing.txt") + "'";
    const Row rows[] = {
        {"os.execute('touch ' .. F .. '2')", "os.execute"},
        {"qv.cmd('true')", "os.execute"},
        {"os.remove(F)", "os.remove"},
        {"os.rename(F, F .. '2')", "os.rename"},
        {"os.tmpname()", "os.tmpname"},
        {"io.open(F)", "io.open"},
        {"io.open(F, 'w')", "io.open"},
        {"io.lines(F)", "io.lines"},
        {"io.write('x')", "io.write"},
        {"io.popen('true')", "io.popen"},
        {"dofile(F)", "dofile"},
        {"loadfile(F)", "loadfile"},
        {"package.loadlib('libc.so.6', 'abort')", "package.loadlib"},
        {"require('native_mod')", "require of the native module 'native_mod'"},
        {"os.getenv('HOME')", "os.getenv"},
        {"package.searchpath('existing', '/etc/?')", "package.searchpath outside the plug-in folders"},
        {"package.searchpath('..', package.path)", "package.searchpath outside the plug-in folders"},
    };
    for (const Row &row : rows) {
        freshState(false);
        pluginFolder_ = dir_.string();
        pc().pluginFolder = pluginFolder_.c_str();
        std::string m = error("local F = " + f + " " + row.call);
        EXPECT_EQ(m.find(row.named), 0u) << row.call << ": " << m;
        EXPECT_NE(m.find(kPreferenceName), std::string::npos) << m;
        EXPECT_NE(m.find("Preferences > Scripting & Expressions"), std::string::npos) << m;
    }
    EXPECT_TRUE(fs::exists(path("existing.txt")));
    EXPECT_FALSE(fs::exists(path("existing.txt2")));
    std::ifstream in(path("existing.txt"));
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "secret");
}

TEST_F(ScriptReachTest, WithoutThePreferenceTheStandardFilesAreOutOfReachToo)
{
    freshState(false);
    EXPECT_EQ(run("return tostring(io.stdout) .. tostring(io.stderr) .. tostring(io.type(42))"), "nilnilnil");
}

TEST_F(ScriptReachTest, LuaModulesStillLoadWithoutThePreference)
{
    freshState(false);
    std::ofstream(path("plain_mod.lua")) << "return 'plain'";
    pluginFolder_ = dir_.string();
    pc().pluginFolder = pluginFolder_.c_str();
    EXPECT_EQ(run("return require('plain_mod')"), "plain");
    EXPECT_NE(error("require('nowhere_mod')").find("module 'nowhere_mod' not found"), std::string::npos);
    // A path the script sets cannot reach other files.
    fs::create_directories(dir_ / "elsewhere");
    std::ofstream(dir_ / "elsewhere" / "secret.lua") << "return 'secret'";
    std::string m = error("package.path = '" + (dir_ / "elsewhere" / "?.lua").string() + "' return require('secret')");
    EXPECT_NE(m.find("module 'secret' not found"), std::string::npos) << m;
    // Nor can a name climb out of the plug-in folders, and the defaults (the
    // working folder among them) are not searched.
    for (const char *name : {"elsewhere/secret", "/../elsewhere/secret", "..", "a..b"}) {
        m = error(std::string("return require('") + name + "')");
        EXPECT_NE(m.find("not found"), std::string::npos) << name << ": " << m;
    }
    EXPECT_EQ(run("return package.searchpath('plain_mod', package.path)"), path("plain_mod.lua"));
}

TEST_F(ScriptReachTest, WithThePreferenceFilesAndProcessesWorkAsBefore)
{
    freshState(true);
    std::string f = "'" + path("written.txt") + "'";
    EXPECT_EQ(run("local h = io.open(" + f + ", 'w') h:write('made') h:close() "
                  "local r = io.open(" + f + "):read('a') os.rename(" + f + ", " + f + " .. '2') "
                  "local made = os.tmpname() os.remove(made) "
                  "return r .. tostring(os.execute('true')) .. type(made)"),
              "madetruestring");
    EXPECT_TRUE(fs::exists(path("written.txt2")));
    std::ofstream(path("own_path_mod.lua")) << "return 'found'";
    EXPECT_EQ(run("package.path = '" + path("?.lua") + "' return require('own_path_mod')"), "found");
}

TEST_F(ScriptReachTest, OsExitNeverEndsTheHost)
{
    for (bool access : {false, true}) {
        freshState(access);
        std::string m = error("os.exit(7)");
        EXPECT_NE(m.find("os.exit is not available"), std::string::npos) << m;
        EXPECT_EQ(run("return select(2, pcall(os.exit, true, true)):sub(1, 7)"), "os.exit");
    }
}

TEST_F(ScriptReachTest, TheLocaleCanBeReadButNotChanged)
{
    EXPECT_EQ(run("return type(os.setlocale())"), "string");
    EXPECT_NE(error("os.setlocale('C')").find("os.setlocale can only query"), std::string::npos);
}

// Of the debug library a script keeps traceback and getinfo; nothing that
// sets hooks (the abort owns them), reads the registry or touches another
// frame's locals, upvalues or metatables.
TEST_F(ScriptReachTest, TheDebugLibraryKeepsTracebackAndGetinfoOnly)
{
    for (bool access : {false, true}) {
        freshState(access);
        EXPECT_EQ(run("local names = {} for name in pairs(debug) do names[#names + 1] = name end "
                      "table.sort(names) return table.concat(names, ',') .. ' ' .. tostring(require('debug') == debug)"),
                  "getinfo,traceback true");
    }
    EXPECT_NE(error("debug.sethook()").find("attempt to call a nil value (field 'sethook')"), std::string::npos);
    EXPECT_EQ(run("local function f() return debug.traceback('here', 1) end return f()")->find("here\nstack traceback:"),
              0u);
}

// getinfo converts its level as Lua does ("2" and 2.0 are level 2), takes an
// optional thread and a function, and gives only source and line fields:
// never the frame's function.
TEST_F(ScriptReachTest, GetinfoGivesSourceAndLinesOfAnyLevel)
{
    struct Row {
        const char *script, *expected;
    };
    const Row rows[] = {
        {"local function f() return debug.getinfo(2, 'l').currentline end\nlocal r = f() return r", "2"},
        {"local function f() return debug.getinfo('2', 'l').currentline end\n\nlocal r = f() return r", "3"},
        {"local function f() return debug.getinfo(2.0, 'Sl').what end local r = f() return r", "main"},
        {"local function f() end local i = debug.getinfo(f) "
         "return i.linedefined .. i.what .. tostring(i.func) .. tostring(i.activelines)", "1Luanilnil"},
        {"return debug.getinfo(print, 'S').what .. debug.getinfo(print).short_src", "C[C]"},
        {"return tostring(debug.getinfo(100)) .. tostring(debug.getinfo(-1)) .. tostring(debug.getinfo(1 << 40))",
         "nilnilnil"},
        {"local co = coroutine.create(function() coroutine.yield() end) coroutine.resume(co) "
         "return debug.getinfo(co, '1', 'l').currentline", "1"},
        {"return select(2, pcall(debug.getinfo, 2.5))",
         "bad argument #1 to 'debug.getinfo' (number has no integer representation)"},
        {"return select(2, pcall(debug.getinfo, 'x'))", "bad argument #1 to 'debug.getinfo' (number expected, got string)"},
        {"return select(2, pcall(debug.getinfo, 1, 'q'))", "bad argument #2 to 'debug.getinfo' (invalid option)"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(run(row.script), row.expected) << row.script;
}

// A C function's stack slots hold what it checked once and trusts: gsub
// reads its subject through a raw pointer, so a replacement function that
// swapped the subject out (debug.setlocal of gsub's frame, whose level the
// script writes as a string or a float) made gsub read freed memory. No
// route to another frame's locals or function is left.
TEST_F(ScriptReachTest, NoCallbackReachesTheFrameOfTheFunctionThatCalledIt)
{
    const std::string swap = "local subject = string.rep('s', 100) "
                             "local ok = pcall(string.gsub, subject, '%w', function(c) ";
    struct Row {
        std::string script, expected;
    };
    const Row rows[] = {
        {swap + "debug.setlocal('2', 1, {}) collectgarbage() return c end) return tostring(ok)", "false"},
        {swap + "debug.setlocal(2.0, 1, {}) collectgarbage() return c end) return tostring(ok)", "false"},
        {"local got string.gsub('ab', '%w', function(c) got = debug.getlocal and debug.getlocal('2', 1) end) "
         "return tostring(got)", "nil"},
        {"local seen = {} string.gsub('ab', '%w', function(c) "
         "for _, level in ipairs({2, '2', 2.0}) do seen[#seen + 1] = tostring(debug.getinfo(level, 'f').func) end end) "
         "return table.concat(seen, ',')", "nil,nil,nil,nil,nil,nil"},
        {"local found = 0 table.sort({3, 1, 2}, function(a, b) "
         "for level = 1, 10 do local i = debug.getinfo(level) if i and i.func then found = found + 1 end end "
         "return a < b end) return tostring(found)", "0"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(run(row.script), row.expected) << row.script;
}

TEST_F(ScriptReachTest, FinalizersAreRefusedWhereverTheyWouldBeSet)
{
    for (const char *script : {"setmetatable({}, {__gc = function() while true do end end})",
                               "local mt = {} setmetatable({}, mt) mt.__gc = print setmetatable({}, mt)"}) {
        std::string m = error(script);
        EXPECT_NE(m.find("Finalizers (__gc) are not available"), std::string::npos) << script << ": " << m;
    }
    EXPECT_EQ(run("return getmetatable(setmetatable({}, {__index = {x = 'kept'}})).__index.x"), "kept");
}

TEST_F(ScriptReachTest, FinalizersOfTheLibrariesCannotBeReplaced)
{
    freshState(true);
    std::string f = "'" + path("f.txt") + "'";
    EXPECT_EQ(run("local h = io.open(" + f + ", 'w') local a = getmetatable(h) h:close() return tostring(a)"), "false");
    EXPECT_EQ(run("return tostring(getmetatable('').__index == string)"), "true");
}

TEST_F(ScriptReachTest, PatternsWhoseWorstCaseCannotBeStoppedAreRefused)
{
    std::string m = error("return string.find(string.rep('a', 3000), '.-.-.-.-.-.-b')");
    EXPECT_NE(m.find("Pattern too complex"), std::string::npos) << m;
    m = error("return (string.rep('a', 3000)):match('%a*%a*%a*%a*b')");
    EXPECT_NE(m.find("Pattern too complex"), std::string::npos) << m;
    // Ordinary patterns on long texts, plain finds and short subjects go through.
    EXPECT_EQ(run("local s = string.rep('key=value; ', 20000) local n = 0 "
                  "for k, v in s:gmatch('(%w+)=(%w+)') do n = n + 1 end "
                  "local _, spaces = s:gsub('%s+', ' ') "
                  "return n .. ' ' .. tostring(s:find('.-.-.-.-b', 1, true)) .. ' ' .. spaces"),
              "20000 nil 20000");
    EXPECT_EQ(run("return ('  x  '):match('^%s*(.-)%s*$') .. ('aab'):find('a-a-a-b')"), "x1");
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "word ";
    EXPECT_EQ(run("local s = ('  ' .. string.rep('word ', 20000) .. '  '):match('^%s*(.-)%s*$') return #s"), "99999");
    EXPECT_EQ(qv::patternWorstCase("%d+%.%d*[eE]?", std::string(100000, '1'), true), 0);  /* two items: left alone */
    std::string optional;  /* "a?" forty times, then "a" forty times: exponential */
    for (int i = 0; i < 40; ++i)
        optional.insert(0, "a?") += "a";
    EXPECT_GT(qv::patternWorstCase(optional, std::string(40, 'a'), true), 2e9);
    EXPECT_EQ(qv::patternWorstCase(optional, std::string(40, 'b'), true), 0);  /* no 'a' to try twice */
    m = error("return string.rep('a', 40):match(string.rep('a?', 40) .. string.rep('a', 40))");
    EXPECT_NE(m.find("Pattern too complex"), std::string::npos) << m;
    EXPECT_LT(qv::patternWorstCase("^%s*(.-)%s*$", text, true), 2e9);  /* only '.' stretches far */
    EXPECT_LT(qv::patternWorstCase("^[%]]*.-(x+)", std::string(1000, ']'), true), 2e9);
    EXPECT_GT(qv::patternWorstCase("^[%]]*.-(x+)", std::string(200000, ']'), true), 2e9);
    EXPECT_GT(qv::patternWorstCase("[^x]*[a-c]*%A-b", std::string(3000, 'b'), false), 2e9);
    EXPECT_LT(qv::patternWorstCase("[^x]*[a-c]*%A-b", std::string(3000, 'x'), false), 2e9);  /* nothing to stretch over */
}

TEST_F(ScriptReachTest, LoopsInCThatNoHookReachesAreCutShort)
{
    EXPECT_EQ(run("return '[' .. string.rep('', 1e15) .. ('') :rep(1 << 50, '') .. ']' .. ('ab'):rep(2, ',')"),
              "[]ab,ab");
    std::string m = error("table.move({}, 1, 1e15, 2)");
    EXPECT_NE(m.find("table.move: more than"), std::string::npos) << m;
    // One past the limit is refused, so the limit cannot grow unnoticed.
    m = error("table.move({}, 1, (1 << 26) + 1, 2)");
    EXPECT_NE(m.find("table.move: more than 67108864 elements"), std::string::npos) << m;
    m = error("table.move({}, math.mininteger, -1, 1)");
    EXPECT_NE(m.find("table.move: more than"), std::string::npos) << m;
    EXPECT_EQ(run("return table.concat(table.move({1, 2, 3}, 1, 3, 2), ',')"), "1,1,2,3");
}

// Plain finds are Knuth-Morris-Pratt here, whose border table is where a
// needle that overlaps itself goes wrong: every text over {a, b} of up to 7
// bytes, every needle of up to 4, from several starts, against the library's
// own string.find in a plain Lua state.
TEST_F(ScriptReachTest, PlainFindsAgreeWithLuasOwn)
{
    lua_State *oracle = luaL_newstate();
    luaL_openlibs(oracle);
    auto find = [](lua_State *S, const std::string &text, const std::string &needle, int init, bool plain) {
        lua_getglobal(S, "string");
        lua_getfield(S, -1, "find");
        lua_pushlstring(S, text.data(), text.size());
        lua_pushlstring(S, needle.data(), needle.size());
        lua_pushinteger(S, init);
        lua_pushboolean(S, plain);
        EXPECT_EQ(lua_pcall(S, 4, 2, 0), LUA_OK);
        std::string found = lua_isnil(S, -2) ? "nil" : std::to_string(lua_tointeger(S, -2)) + "-" +
                                                           std::to_string(lua_tointeger(S, -1));
        lua_pop(S, 3);
        return found;
    };
    auto words = [](std::size_t longest) {
        std::vector<std::string> all{""};
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].size() < longest)
                for (char c : {'a', 'b'})
                    all.push_back(all[i] + c);
        return all;
    };
    int compared = 0;
    for (const std::string &text : words(7))
        for (const std::string &needle : words(4))
            for (int init : {1, 2, -3})
                for (bool plain : {true, false}) {  /* a needle without specials is plain either way */
                    ASSERT_EQ(find(L(), text, needle, init, plain), find(oracle, text, needle, init, plain))
                        << "'" << needle << "' in '" << text << "' from " << init;
                    ++compared;
                }
    lua_close(oracle);
    EXPECT_EQ(compared, 255 * 31 * 3 * 2);
    EXPECT_EQ(run("return table.concat({('aaab'):find('aab', 1, true)}, '-') .. ' ' .. "
                  "table.concat({('abaabab'):find('abab', 1, true)}, '-')"), "2-4 4-7");
}

TEST_F(ScriptReachTest, BinaryChunksAreRefusedTextChunksLoad)
{
    EXPECT_EQ(run("local f, m = load(string.dump(function() return 1 end)) return tostring(f) .. ' ' .. m"),
              "nil attempt to load a binary chunk (mode is 't')");
    EXPECT_EQ(run("return load('return ...', 'n', 'bt')(3) + load('return x', 'n', 't', {x = 4})()"), "7");
}

// From inside every kind of callback the library makes, no frame's function
// shows (the library's originals of the restricted functions among them).
TEST_F(ScriptReachTest, NoOriginalShowsOnTheStackFromAnyCallback)
{
    const std::string grab = R"(
        local leaks = 0
        local function grab()
            for level = 2, 40 do
                local info = debug.getinfo(level, 'flnStuL')
                if not info then break end
                if info.func ~= nil then leaks = leaks + 1 end
                if debug.getlocal then leaks = leaks + 1 end
            end
        end
        local function handler(m) grab() return m end
    )";
    const char *routes[] = {
        "load(function() grab() return nil end)",
        "xpcall(load, handler, 42)",
        "xpcall(coroutine.create, handler, 42)",
        "xpcall(coroutine.wrap, handler, 42)",
        "xpcall(string.rep, handler)",
        "xpcall(setmetatable, handler, 1, 2)",
        "xpcall(debug.getinfo, handler, 1, 'q')",
        "xpcall(os.setlocale, handler, 'C')",
        "xpcall(string.find, handler, 'a', '(')",
        "xpcall(table.move, handler, {}, 1, 1e15, 2)",
        "string.gsub('abc', '%w', function(c) grab() return c end)",
        "table.sort({3, 1, 2}, function(a, b) grab() return a < b end)",
        "table.move(setmetatable({}, {__index = function(t, k) grab() return k end}), 1, 3, 1, {})",
        "tostring(setmetatable({}, {__tostring = function() grab() return 'x' end}))",
    };
    for (bool access : {false, true}) {
        for (const char *route : routes) {
            freshState(access);
            EXPECT_EQ(run(grab + route + " return leaks"), "0") << route;
        }
    }
}

// No path loads a precompiled chunk, with the preference on or off.
TEST_F(ScriptReachTest, NoPathLoadsABinaryChunk)
{
    std::ofstream(path("binary_mod.lua"), std::ios::binary) << "";
    freshState(true);
    std::string f = "'" + path("binary_mod.lua") + "'";
    ASSERT_EQ(run("local h = io.open(" + f + ", 'wb') h:write(string.dump(function() return 'ran' end)) h:close()"),
              std::nullopt);
    const char *calls[] = {
        "return select(2, loadfile(F))",
        "return select(2, loadfile(F, 'b'))",
        "return select(2, pcall(dofile, F))",
        "return select(2, pcall(require, 'binary_mod'))",
        "local s = string.dump(function() end) return select(2, load(function() local c = s s = nil return c end))",
    };
    for (const char *call : calls) {
        freshState(true);
        std::string m = run("package.path = '" + path("?.lua") + "' local F = " + f + " " + call).value_or("");
        EXPECT_NE(m.find("attempt to load a binary chunk"), std::string::npos) << call << ": " << m;
    }
}

TEST_F(ScriptReachTest, NonStringErrorsReportAMessageAsTheStandaloneInterpreter)
{
    EXPECT_EQ(run("error({1, 2, 3})"), "(error object is a table value)");
    EXPECT_EQ(run("error(nil)"), "(error object is a nil value)");
    EXPECT_EQ(run("error(true)"), "(error object is a boolean value)");
    EXPECT_EQ(run("error(setmetatable({}, {__tostring = function() return 'described' end}))"), "described");
    EXPECT_EQ(run("error(42)"), "42");
    EXPECT_EQ(run("return {}"), std::nullopt);  /* a returned table is still no message */
}

TEST_F(ScriptReachTest, AScriptPastTheMemoryCapFailsAndTheHostGoesOn)
{
    runtime_->setScriptMemoryCap(std::size_t(32) << 20);
    EXPECT_EQ(run("local t = {} for i = 1, 1e9 do t[i] = i end"), "not enough memory");
    EXPECT_EQ(runtime_->takeMessage(), std::nullopt);
    freshState(false);
    std::string m = error("local s = string.rep('x', (1 << 30) + 1) return #s");  /* default cap: 1 GiB */
    EXPECT_NE(m.find("not enough memory"), std::string::npos) << m;
    EXPECT_EQ(run("return #string.rep('x', 1 << 20)"), "1048576");
}

// The cap bounds what the script holds at once, not what it ever made: 256
// MiB made and dropped a MiB at a time passes a cap of 8 MiB.
TEST_F(ScriptReachTest, WhatAScriptDropsIsCreditedBackToTheCap)
{
    runtime_->setScriptMemoryCap(std::size_t(8) << 20);
    EXPECT_EQ(run("local n = 0 for i = 1, 256 do n = n + #string.rep(i % 10, 1 << 20) end return n"), "268435456");
}

} // namespace
