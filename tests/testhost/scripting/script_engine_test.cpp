// The simulator's ExtendScript stand-in on its own.
#include "common/scratch_folder.h"
#include "testhost/host/host.h"
#include "testhost/scripting/script_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

// Fixture shared by every test: each test starts from a restarted engine with file writing
// allowed, and gets its own scratch folder whose path the scripts splice into File and Folder
// names.
class ScriptEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine is reached through a shared accessor, so it is restarted to drop the globals
        // and alerts an earlier test left behind.
        qvh::scriptEngine().restart();
        qvh::host().allowScriptAccess = true;  /* as a user who lets scripts write files */
    }
    void TearDown() override
    {
        // Puts back both host switches so that a test which turns the preference off or leaves a
        // stop pending cannot change the next test; the render-engine flag is put back by its own
        // test.
        qvh::host().allowScriptAccess = false;
        qvh::resetAbort();
    }

    // Runs a script that must succeed and returns its result.
    std::string run(const std::string &script)
    {
        std::string result, error;
        // A_Err_NONE means the script succeeded; the error text is printed only when it did not,
        // to show the script's own message.
        EXPECT_EQ(qvh::scriptEngine().run(script, result, error), A_Err_NONE) << error;
        return result;
    }
    qvh::ScriptEngine &engine() { return qvh::scriptEngine(); }

    // Runs a script that must fail and returns its error.
    std::string fail(const std::string &script)
    {
        std::string result, error;
        // A_Err_GENERIC is the code for thrown and syntax errors alike; if the script unexpectedly
        // succeeds, its result is printed instead.
        EXPECT_EQ(qvh::scriptEngine().run(script, result, error), A_Err_GENERIC) << result;
        return error;
    }

    // Members initialise in declaration order, so the folder exists before dir_ copies its path.
    ScratchFolder scratch_{"qv-script"};
    const std::string dir_{scratch_.path()};
};

TEST_F(ScriptEngineTest, GlobalStateLastsBetweenRuns)
{
    // Globals made by one run, a function and a var here, must still be visible to the next run.
    run("function twice(x) { return 2 * x; } var kept = 'k';");
    EXPECT_EQ(run("twice(21) + kept"), "42k");
    // A script whose value is undefined returns the text "undefined", so every result is the
    // script's value turned into a string.
    EXPECT_EQ(run("var nothing;"), "undefined");
}

TEST_F(ScriptEngineTest, AFailingScriptGivesAHostErrorAndItsText)
{
    std::string result, error;
    // The error text is the thrown Error's string form, with the message's bytes kept exactly as
    // written.
    EXPECT_EQ(engine().run("throw new Error('broken \xE2\x82\xAC');", result, error), A_Err_GENERIC);
    EXPECT_EQ(error, "Error: broken \xE2\x82\xAC");
    // Only the error kind is checked for a parse failure, not the rest of the parser's message.
    EXPECT_EQ(engine().run("if (", result, error), A_Err_GENERIC);
    EXPECT_NE(error.find("SyntaxError"), std::string::npos) << error;
}

TEST_F(ScriptEngineTest, RestartForgetsEverything)
{
    run("var kept = 1; alert('a');");
    engine().restart();
    EXPECT_EQ(run("typeof kept"), "undefined");
    EXPECT_TRUE(engine().alerts().empty());
}

TEST_F(ScriptEngineTest, LegacyModeHasNoJsonAndNoIndexOf)
{
    // By default JSON is an object and Array indexOf a function.
    EXPECT_EQ(run("typeof JSON + ' ' + typeof [].indexOf"), "object function");
    // Restarting with these options removes both, so typeof gives "undefined" for each, and makes
    // $.os report the given string.
    engine().restart({true, "Windows 10"});
    EXPECT_EQ(run("typeof JSON + ' ' + typeof [].indexOf + ' ' + $.os"), "undefined undefined Windows 10");
}

TEST_F(ScriptEngineTest, PromptsAreAnsweredFromTheQueueAndRecorded)
{
    // Queued answers are taken in order: the string, then nullopt, which the script sees as null;
    // once the queue is empty prompt also returns null.
    engine().answerPrompts({std::string("first"), std::nullopt});
    EXPECT_EQ(run("prompt('Name', 'def') + '|' + prompt('Again') + '|' + prompt('Empty queue')"), "first|null|null");
    // Every prompt's message and default is recorded, and a prompt without a default records an
    // empty string.
    EXPECT_EQ(engine().prompts(), (std::vector<std::string>{"Name", "Again", "Empty queue"}));
    EXPECT_EQ(engine().promptDefaults(), (std::vector<std::string>{"def", "", ""}));
    // Only the alert's first argument is recorded, so 'title' is dropped; the doubled backslash
    // reaches the script as a JavaScript escape that becomes a real newline.
    run("alert('one'); alert('two\\nlines', 'title');");
    EXPECT_EQ(engine().alerts(), (std::vector<std::string>{"one", "two\nlines"}));
}

// Dialog shared by several tests. Bounds arrays are [left, top, right, bottom], so the panel [10,
// 10, 110, 60] is 100 wide and the list [5, 30, 95, 45] is 15 high. The list logs each selection
// change, or null when nothing is selected, and Ok logs the field's text and closes with 1.
const char kDialog[] =
    "var w = new Window('dialog', 'T', {x: 0, y: 0, width: 200, height: 100});"
    "var p = w.add('panel', [10, 10, 110, 60], 'Panel');"
    "var e = p.add('edittext', [5, 5, 95, 25], 'start', {multiline: true});"
    "var l = p.add('listbox', [5, 30, 95, 45], ['a', 'b']);"
    "var log = [];"
    "l.onChange = function () { log.push('sel ' + (l.selection ? l.selection.text : null)); };"
    "l.onDoubleClick = function () { log.push('dbl'); };"
    "var ok = w.add('button', [10, 70, 60, 90], 'Ok');"
    "ok.onClick = function () { log.push('ok ' + e.text); w.close(1); };"
    "w.center();";

TEST_F(ScriptEngineTest, AModalDialogIsWorkedByTheScriptedUser)
{
    // The user function gets the dialog and a helper and acts when the dialog is shown: it types,
    // selects 'b', double-clicks, then clicks Ok.
    engine().setUser("function (d, u) { u.type(u.find('edittext'), 'typed'); u.select(u.find('listbox'), 'b');"
                     " u.doubleClick(u.find('listbox')); u.click(u.find('button', 'Ok')); }");
    run(kDialog);
    // show() returns the code given to close, and the log order proves each action fired its
    // handler in turn.
    EXPECT_EQ(run("var r = w.show(); r + ' ' + w.closed + ' ' + log.join(',')"), "1 true sel b,dbl,ok typed");
    // Widths and heights come from the bounds (110 - 10 = 100 and 45 - 30 = 15), while creation
    // properties and the title stay readable afterwards.
    EXPECT_EQ(run("p.bounds.width + ',' + l.bounds.height + ',' + e.properties.multiline + ',' + w.title"),
              "100,15,true,T");
}

TEST_F(ScriptEngineTest, WithoutAUserADialogIsClosedByItsFrame)
{
    run(kDialog);
    // With no scripted user the frame closes the dialog: show() returns 2 and no handler ran, so
    // the log stays empty.
    EXPECT_EQ(run("w.show() + ' ' + w.closed + ' ' + log.length"), "2 true 0");
}

TEST_F(ScriptEngineTest, ListsTakeItemsAndSelectionsFireOnChange)
{
    run(kDialog);
    // Index 2 picks the added third item 'c', and assigning the selection fires onChange, so the
    // result is 'c', then 2, then the log "sel c".
    EXPECT_EQ(run("l.add('item', 'c'); l.selection = 2; l.selection.text + l.selection.index + log.join(',')"),
              "c2sel c");
    // removeAll empties the items and clears the selection to null.
    EXPECT_EQ(run("l.removeAll(); l.items.length + ' ' + l.selection"), "0 null");
}

TEST_F(ScriptEngineTest, HandlerErrorsFromUserActionsAreReportedAndTheDialogStays)
{
    // The first click throws inside the handler. The error is recorded instead of ending the run,
    // the dialog stays open, and the second click closes it with 1.
    engine().setUser("function (d, u) { u.click(u.find('button', 'Ok')); u.click(u.find('button', 'Ok')); }");
    run(kDialog + std::string("var n = 0; ok.onClick = function () { if (n++ == 0) throw new Error('once'); w.close(1); };"));
    EXPECT_EQ(run("w.show()"), "1");
    EXPECT_EQ(engine().handlerErrors(), std::vector<std::string>{"Error: once"});
}

TEST_F(ScriptEngineTest, AWindowShowsWithoutBlocking)
{
    // Window works without new, and a non-modal 'window' returns from show() at once and reports
    // itself visible.
    EXPECT_EQ(run("var w = Window('window', '', [0, 0, 10, 10], {borderless: true}); w.show();"
                  "w.visible + ' ' + w.properties.borderless"),
              "true true");
}

TEST_F(ScriptEngineTest, AnImageNeedsItsFile)
{
    std::string result, error;
    // A missing image file fails the whole script, and the error names the path.
    EXPECT_EQ(engine().run("new Window('window').add('image', [0, 0, 5, 5], '" + dir_ + "/none.png')", result, error),
              A_Err_GENERIC);
    EXPECT_NE(error.find("none.png"), std::string::npos);
    // Once the file exists, a File object also works in place of a path string; its bytes are not
    // checked to be an image.
    std::ofstream(dir_ + "/logo.png") << "png";
    run("new Window('window').add('image', [0, 0, 5, 5], File('" + dir_ + "/logo.png'))");
}

TEST_F(ScriptEngineTest, FilesRoundTripTheirBytes)
{
    // Bytes expected on disk. The script literal below spells the same text with JavaScript
    // escapes, so each escape there must turn into the raw newline, tab, quote and backslash
    // written here.
    std::string text = "{\"name\": \"\xC3\xA9t\xC3\xA9 \xF0\x9F\x8C\xB2\"}\n\t'\\";
    run("var t = '" + std::string("{\"name\": \"\xC3\xA9t\xC3\xA9 \xF0\x9F\x8C\xB2\"}\\n\\t\\'\\\\") + "';"
        "var f = new File('" + dir_ + "/a b.qvp'); f.open('w'); f.write(t); f.close();");
    std::ifstream in(dir_ + "/a b.qvp");
    // The file must hold exactly the script's string, multi-byte characters included.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    // Opening a new File from absoluteURI must read back a string identical to the one written.
    EXPECT_EQ(run("var g = new File(f.absoluteURI); g.open('r'); var back = g.read(); g.close(); back === t"), "true");
    // absoluteURI percent-encodes the space, while fsName keeps it as it is.
    EXPECT_EQ(run("f.absoluteURI"), dir_ + "/a%20b.qvp");
    EXPECT_EQ(run("f.fsName + ' ' + f.exists + ' ' + f.remove() + ' ' + f.exists"), dir_ + "/a b.qvp true true false");
}

TEST_F(ScriptEngineTest, FoldersListFilesByMask)
{
    // Two matching files are created out of name order, along with a .txt file that must be left
    // out.
    for (const char *name : {"b.qvp", "a.qvp", "c.txt"})
        std::ofstream(dir_ + "/" + name) << "x";
    // A folder whose name matches the mask is listed too.
    mkdir((dir_ + "/sub.qvp").c_str(), 0755);
    // Matches come back in name order, and only the folder is a Folder instance.
    EXPECT_EQ(run("var fs = Folder('" + dir_ + "').getFiles('*.qvp'), n = [];"
                  "for (var i = 0; i < fs.length; i++) n.push(fs[i].displayName + (fs[i] instanceof Folder));"
                  "n.join(',')"),
              "a.qvpfalse,b.qvpfalse,sub.qvptrue");
    // For a missing folder, getFiles gives null and exists gives false.
    EXPECT_EQ(run("Folder('" + dir_ + "/missing').getFiles('*.qvp') + ' ' + Folder('" + dir_ + "/missing').exists"),
              "null false");
}

TEST_F(ScriptEngineTest, WritingWhereNoFileCanBeFails)
{
    std::ofstream(dir_ + "/plain") << "a file, not a folder";  /* fails for root too */
    // open, write and exists each report false instead of throwing, so the run itself succeeds.
    EXPECT_EQ(run("var f = File('" + dir_ + "/plain/x.qvp'); f.open('w') + ' ' + f.write('x') + ' ' + f.exists"),
              "false false false");
}

TEST_F(ScriptEngineTest, ReadingAMissingFileFails)
{
    // Reading an unopened file gives an empty string, and close() gives false.
    EXPECT_EQ(run("var f = File('" + dir_ + "/none'); f.open('r') + ' [' + f.read() + '] ' + f.close()"),
              "false [] false");
}

// Without the host's preference, as in the host: reading works, while
// writing, removing and creating fail with the preference named, also when
// a script calls the natives under File and Folder itself.
TEST_F(ScriptEngineTest, WithoutThePreferenceFilesAreOnlyRead)
{
    std::ofstream(dir_ + "/kept.txt") << "kept";
    // Turns off the preference that SetUp turned on.
    qvh::host().allowScriptAccess = false;
    const std::string kept = "File('" + dir_ + "/kept.txt')", made = "File('" + dir_ + "/made.txt')";
    EXPECT_EQ(run("var k = " + kept + "; k.open('r') + ' ' + k.read() + ' ' + k.close()"), "true kept true");
    // Each script returns the failed call's result first and f.error last, so the joined text must
    // start with "false," and name the preference; the 'a' and 'e' modes are refused on an
    // existing file, just like 'w'.
    const std::string refusals[] = {
        "var f = " + made + "; [f.open('w'), f.write('x'), f.error]",
        "var f = " + kept + "; [f.open('a'), f.error]",
        "var f = " + kept + "; [f.open('e'), f.error]",
        "var f = " + kept + "; [f.remove(), f.error]",
        "var f = Folder('" + dir_ + "/sub'); [f.create(), f.error]",
    };
    for (const std::string &script : refusals) {
        std::string out = run(script);
        EXPECT_EQ(out.rfind("false,", 0), 0u) << script << ": " << out;
        EXPECT_NE(out.find("\"Allow Scripts to Write Files and Access Network\""), std::string::npos) << out;
    }
    // The natives under File and Folder refuse as well: open gives -1, while remove and mkdir give
    // false.
    EXPECT_EQ(run("[__qvh.fs.open('" + dir_ + "/made.txt', 'w'), __qvh.fs.remove('" + dir_ +
                  "/kept.txt'), __qvh.fs.mkdir('" + dir_ + "/sub')].join()"),
              "-1,false,false");
    // Nothing was created or removed, and the kept file's text is unchanged.
    EXPECT_EQ(run(made + ".exists + ' ' + " + kept + ".exists + ' ' + Folder('" + dir_ + "/sub').exists"),
              "false true false");
    std::ifstream in(dir_ + "/kept.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    // With the preference back on, the same calls create, write, close and remove the file.
    qvh::host().allowScriptAccess = true;
    EXPECT_EQ(run("var f = " + made + "; [f.open('w'), f.write('x'), f.close(), f.remove()].join()"),
              "true,true,true,true");
}

// The heap is bounded: a script that grows without end fails with the bound
// named, its memory comes back, and the engine goes on.
TEST_F(ScriptEngineTest, AScriptPastTheMemoryBoundFails)
{
    // new Array(65536).join('x') is 65535 characters, and each push adds a new copy, so the array
    // grows until the 256 MB bound stops it.
    std::string error = fail("(function () { var a = [], s = new Array(1 << 16).join('x');"
                             " for (;;) a.push(s + a.length); })()");
    EXPECT_NE(error.find("more than the script engine's 256 MB of memory"), std::string::npos) << error;
    // After the failure, a script holding 1000 such strings, about 65 million characters, still
    // succeeds, showing the memory came back.
    EXPECT_EQ(run("(function () { var a = [], s = new Array(1 << 16).join('y');"
                  " for (var i = 0; i < 1000; i++) a.push(s + i); return a.length; })()"),
              "1000");
    // Reading /dev/zero never reaches an end, and the read fails with a RangeError.
    error = fail("var z = File('/dev/zero'); z.open('r'); z.read()");  /* a file without end */
    EXPECT_NE(error.find("RangeError"), std::string::npos) << error;
}

// A script that runs when the host asks to stop ends, even one that catches
// every error; one that starts after the stop still runs when it is short.
TEST_F(ScriptEngineTest, AScriptEndsWhenTheHostAsksToStop)
{
    // The second script catches any error and loops again, so the stop must end it even though
    // try/catch is there.
    const char *endless[] = {"while (true) {}", "for (;;) { try { while (true) {} } catch (e) {} finally { } }"};
    for (const char *script : endless) {
        // Asks the host to stop after a short delay, while the endless script is already running.
        qvh::abortAfter(0.2);
        std::string error = fail(script);
        EXPECT_EQ(error.rfind("The script was stopped: the host asked to stop", 0), 0u) << script << ": " << error;
        // Clears the stop so that it cannot end the next script at once.
        qvh::resetAbort();
    }
    // With a stop already asked for, a short loop still finishes: 0 + 1 + … + 99999 = 99999 ×
    // 100000 / 2 = 4999950000.
    qvh::abortNow();
    EXPECT_EQ(run("var n = 0; for (var i = 0; i < 100000; i++) n += i; n"), "4999950000");
    EXPECT_EQ(fail("while (true) {}").rfind("The script was stopped", 0), 0u);
    qvh::resetAbort();
    // After the reset, a million iterations run without being stopped.
    EXPECT_EQ(run("var m = 0; for (var j = 0; j < 1000000; j++) m++; m"), "1000000");
}

} // namespace

namespace {

// As a render engine the host has no user interface: scripts can ask, and a
// modal dialog, alert or prompt is recorded as a fault (on the thread that
// opened it) instead of waiting for a user; a palette window is no fault.
TEST_F(ScriptEngineTest, RenderEngineRecordsModalDialogsAsFaults)
{
    // Outside render mode, alerts and dialogs are not faults.
    EXPECT_EQ(run("app.isRenderEngine"), "false");
    run("alert('interactive'); new Window('dialog', 'Asked').show();");
    EXPECT_TRUE(qvh::host().modalFaults().empty());

    qvh::host().renderEngine = true;
    // The count is per thread and keeps growing, so it is read first and compared later.
    std::size_t before = qvh::Host::modalFaultsOnThisThread();
    EXPECT_EQ(run("app.isRenderEngine"), "true");
    // A user that throws must not matter: the dialog still ends closed and the run succeeds.
    engine().setUser("function (dialog, user) { throw new Error('nobody is there'); }");
    // The palette is not recorded, and the prompt gives null even though it has a default.
    EXPECT_EQ(run("new Window('palette', 'Log').show(); alert('stop'); String(prompt('name?', 'x'))"), "null");
    EXPECT_EQ(run("var d = new Window('dialog', 'Settings'); d.show(); d.closed"), "true");
    // Reset here because TearDown does not reset this flag.
    qvh::host().renderEngine = false;
    // Faults are recorded in order as kind, then the message or window title.
    EXPECT_EQ(qvh::host().modalFaults(),
              (std::vector<std::string>{"alert: stop", "prompt: name?", "dialog: Settings"}));
    EXPECT_EQ(qvh::Host::modalFaultsOnThisThread() - before, 3u);
    EXPECT_EQ(qvh::Host::lastModalFaultOnThisThread(), "dialog: Settings");
}

} // namespace
