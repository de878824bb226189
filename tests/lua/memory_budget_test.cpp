// One memory pool for every Lua state of the process: states together hold
// no more than its cap, a single C call that would pass it fails at once, and
// the accounting holds with states allocating on several threads.
#include "common/lua_fixture.h"
#include "sandbox/abort_watch.h"
#include "sandbox/memory_budget.h"

#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// The process pool lowered for a test, and restored.
class MemoryPoolTest : public LuaTest {
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        qv::scriptMemoryPool().setCap(std::size_t(64) << 20);
    }
    void TearDown() override
    {
        LuaTest::TearDown();
        qv::scriptMemoryPool().setCap(qv::kScriptMemoryCap);
    }
};

TEST_F(MemoryPoolTest, StatesShareOneCap)
{
    const std::string hold = "big = string.rep('x', 24 << 20) return 'held'";  /* 48 MiB while it is made */
    EXPECT_EQ(run(hold), "held");
    auto second = qv::LuaRuntime::create();
    ASSERT_TRUE(second);
    second->registerHostFunctions();
    EXPECT_EQ(second->run(hold.c_str()), PF_Err_NONE);
    std::optional<std::string> m = second->takeMessage();
    EXPECT_NE(m.value_or("").find("not enough memory"), std::string::npos) << m.value_or("<none>");
    runtime_->close();  /* the first state's 24 MiB go back to the pool */
    /* The failed call's buffer is freed by its finalizer, which Lua's
       emergency collection leaves for the next full one. */
    EXPECT_EQ(second->run(("collectgarbage() " + hold).c_str()), PF_Err_NONE);
    EXPECT_EQ(second->takeMessage(), "held");
}

// Each call asks for more than the pool holds in one allocation, or builds
// past it, and fails with Lua's own message; the state goes on.
TEST_F(MemoryPoolTest, OneCallPastTheCapFailsAtOnce)
{
    const char *calls[] = {
        "return #string.rep('x', 1 << 30)",
        "return #string.rep('abc', 1 << 28, ',')",
        "local s = string.rep('x', 20 << 20) return #table.concat({s, s, s, s})",
        "local s = string.rep('x', 20 << 20) return #string.format('%s%s%s%s', s, s, s, s)",
        "local s = string.rep('x', 20 << 20) return #(s .. s .. s .. s)",
        "return #table.concat({'', '', '', ''}, string.rep('x', 20 << 20))",
    };
    for (const char *call : calls) {
        std::string m = rawError(call);
        EXPECT_NE(m.find("not enough memory"), std::string::npos) << call << ": " << m;
        EXPECT_EQ(run("return #string.rep('y', 1 << 20)"), "1048576") << call;
    }
}

// States that allocate on four threads at once, against a pool of their
// own: the pool never holds more than its cap, each state meets it, and
// everything comes back when they close.
TEST(MemoryPool, CountsStatesOnSeveralThreadsAtomically)
{
    qv::MemoryPool pool(std::size_t(16) << 20);
    std::atomic<int> refused{0};
    std::atomic<bool> overCap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            qv::MemoryBudget budget;
            budget.pool = &pool;
            lua_State *L = lua_newstate(qv::budgetedAlloc, &budget);
            luaL_openlibs(L);
            budget.cap = std::size_t(64) << 20;  /* the state's own cap is above the pool's */
            for (int round = 0; round < 20; ++round) {
                int status = luaL_dostring(L, "local t = {} for i = 1, 1e7 do t[i] = {i} end");
                if (status == LUA_ERRMEM || (status != LUA_OK && lua_tostring(L, -1) &&
                                             std::string(lua_tostring(L, -1)).find("not enough memory") != std::string::npos))
                    ++refused;
                lua_settop(L, 0);
                overCap = overCap || pool.used() > pool.cap();
                lua_gc(L, LUA_GCCOLLECT, 0);
            }
            budget.cap = qv::kNoMemoryCap;
            lua_close(L);
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(refused, 4 * 20);
    EXPECT_FALSE(overCap);
    EXPECT_EQ(pool.used(), 0u);
}

// A C call that builds a large value runs where no Lua hook fires; the
// allocations it makes ask the host, so it stops at its next step once the
// host said stop instead of running to its end. The host here says stop once
// the process's scripts hold 32 MiB, and notes the most it saw them hold; the
// concatenation would build 160 MiB (and copy it into the result).
std::atomic<std::size_t> mostSeen{0};
PF_Err stopPast32MiB(PF_ProgPtr)
{
    std::size_t used = qv::scriptMemoryPool().used();
    mostSeen = std::max(mostSeen.load(), used);
    return used > (std::size_t(32) << 20) ? PF_Interrupt_CANCEL : PF_Err_NONE;
}

TEST_F(LuaTest, ALongConcatenationAnswersTheAbort)
{
    mostSeen = 0;
    pc().abortCheck = stopPast32MiB;
    std::string m = rawError("local t = {} for i = 1, 160 do t[i] = '' end "
                             "local ok = pcall(table.concat, t, string.rep('x', 1 << 20)) while true do end");
    EXPECT_EQ(lastResult_, PF_Interrupt_CANCEL) << m;
    EXPECT_LT(mostSeen.load(), std::size_t(100) << 20) << "the concatenation ran past the stop";
}

} // namespace
