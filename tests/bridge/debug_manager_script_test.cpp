// The debug log window's script, run in the simulator's script engine as the
// host would run it.
#include "embedded/kDebugManagerScript.h"
#include "testhost/scripting/script_engine.h"
#include "bridge/debug_log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test runs once for each value of the bool parameter, and SetUp restarts the shared script
// engine with that value and "Linux" before it.
class DebugManagerScriptTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { engine().restart({GetParam(), "Linux"}); }

    qvh::ScriptEngine &engine() { return qvh::scriptEngine(); }
    // Only the engine's error code comes back; the script's result and error text are dropped.
    A_Err send(const std::string &script)
    {
        std::string result, error;
        return engine().run(script, result, error);
    }
    // The whole script is loaded and _QUORVEL_openLog called in one run; a failed ASSERT here ends
    // only this helper, not the test that called it.
    void open() { ASSERT_EQ(send(std::string(kDebugManagerScript) + "\n_QUORVEL_openLog();\n"), A_Err_NONE); }
    std::string shown() { return engine().evaluate("__QUORVEL_DEBUG.logArea.text"); }
    // On failure the offending line is streamed into the test's message.
    void add(const std::string &line) { EXPECT_EQ(send(qv::debugLogAddScript(line)), A_Err_NONE) << line; }
};

TEST_P(DebugManagerScriptTest, TextsBeforeAnyWindowFailInTheHostAndChangeNothing)
{
    // With no window open, both scripts fail; the log that open then shows is empty, so neither
    // call left anything behind.
    EXPECT_NE(send(qv::debugLogAddScript("early")), A_Err_NONE);
    EXPECT_NE(send(qv::debugLogClearScript()), A_Err_NONE);
    open();
    EXPECT_EQ(shown(), "");
}

TEST_P(DebugManagerScriptTest, TheWindowIsAsDescribed)
{
    open();
    EXPECT_EQ(engine().evaluate("var w = __QUORVEL_DEBUG.window; [w.type, w.title, w.visible, w.centered,"
                                " w.properties.borderless, w.bounds.width, w.bounds.height].join('|')"),
              "window|Quorvel - Debug window|true|true|false|800|480");
    EXPECT_EQ(engine().evaluate("var d = __QUORVEL_DEBUG; [d.logArea.bounds.x, d.logArea.bounds.width,"
                                " d.logArea.properties.readonly, d.closeBtn.text, d.closeBtn.bounds.x,"
                                " d.clearBtn.text, d.clearBtn.bounds.x, d.clearBtn.bounds.height].join('|')"),
              "5|790|true|Close|5|Clear|690|25");
}

TEST_P(DebugManagerScriptTest, NewestEntriesComeFirst)
{
    open();
    for (const char *line : {"a", "b", "c"})
        add(line);
    EXPECT_EQ(shown(), "c\nb\na");
    // A line with quotes, a newline, a tab and a backslash comes back unchanged as logs[0], so
    // debugLogAddScript's quoting survives the trip.
    add("it's \"two\"\nlines\t\\");
    EXPECT_EQ(engine().evaluate("__QUORVEL_DEBUG.logs[0]"), "it's \"two\"\nlines\t\\");
    EXPECT_EQ(engine().evaluate("__QUORVEL_DEBUG.logs.length"), "4");
}

TEST_P(DebugManagerScriptTest, SubRemainAndClearTrimTheLog)
{
    open();
    for (const char *line : {"1", "2", "3", "4", "5"})
        add(line);
    // Trace: remain(10) with five lines keeps all five, remain(2) keeps the newest two "5\n4",
    // sub(1) after adding "6" drops that newest line, and sub(5) with only two lines left still
    // succeeds and empties the log.
    send(qv::debugLogRemainScript(10));
    EXPECT_EQ(shown(), "5\n4\n3\n2\n1");
    send(qv::debugLogRemainScript(2));
    EXPECT_EQ(shown(), "5\n4");
    add("6");
    send(qv::debugLogSubScript(1));
    EXPECT_EQ(shown(), "5\n4");
    EXPECT_EQ(send(qv::debugLogSubScript(5)), A_Err_NONE);
    EXPECT_EQ(shown(), "");
    add("y");
    send(qv::debugLogClearScript());
    add("x");
    EXPECT_EQ(shown(), "x");
}

TEST_P(DebugManagerScriptTest, CloseEmptiesTheLogAndLaterLinesAreStillKept)
{
    open();
    add("a");
    // notify('onClick') runs the button's handler as a click would: the window hides and logs
    // empties, yet a later add still lands in logs.
    engine().evaluate("__QUORVEL_DEBUG.closeBtn.notify('onClick')");
    EXPECT_EQ(engine().evaluate("__QUORVEL_DEBUG.window.visible + ' ' + __QUORVEL_DEBUG.logs.length"), "false 0");
    add("b");
    EXPECT_EQ(engine().evaluate("__QUORVEL_DEBUG.logs.join()"), "b");
    // Clear still works after the window is closed.
    engine().evaluate("__QUORVEL_DEBUG.clearBtn.notify('onClick')");
    EXPECT_EQ(shown(), "");
}

TEST_P(DebugManagerScriptTest, OpeningAgainGivesANewEmptyWindowThatAloneGetsLines)
{
    open();
    add("old");
    // A second open makes a second window rather than reusing the first: that one stays visible
    // with its "old" line, and new lines reach only the new log area.
    open();
    add("new");
    EXPECT_EQ(shown(), "new");
    EXPECT_EQ(engine().evaluate("__qvh.windows.length + ' ' + __qvh.windows[0].visible + ' ' + "
                                "__qvh.windows[0].children[0].text"),
              "2 true old");
}

INSTANTIATE_TEST_SUITE_P(CurrentAndLegacyEngines, DebugManagerScriptTest, ::testing::Bool());

} // namespace
