// PF_Cmd_USER_CHANGED_PARAM through the simulator: the editor, the language
// switch, the debug window, the layer switches and the reset buttons, with
// the host's script engine and a scripted user.
#include "common/host_fixture.h"
#include "common/scratch_folder.h"
#include "base/global_data.h"
#include "base/language.h"
#include "base/param_indices.h"
#include "testhost/host/aegp_refs.h"
#include "testhost/scripting/script_engine.h"
#include "ui/script_access.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

// The scripts run besides the reading of the scripting preference, which
// every user-interface command does.
std::vector<std::string> scriptsBesidesThePreference()
{
    // Drops only exact copies of the preference script; every other script run is kept, in order.
    std::vector<std::string> others;
    for (const std::string &s : qvh::host().scripts())
        if (s != qv::kScriptAccessPrefScript)
            others.push_back(s);
    return others;
}

// kOk presses Ok without typing. kCancel types text and then cancels, so nothing typed may be
// stored.
const char kOk[] = "function (d, u) { u.click(u.find('button', 'Ok')); }";
const char kCancel[] = "function (d, u) { u.type(u.find('edittext'), 'not kept'); u.click(u.find('button', 'Cancel')); }";
// The argument is inserted as script source, so callers pass a literal with its own quotes and
// escapes.
std::string typing(const std::string &jsLiteral)
{
    return "function (d, u) { u.type(u.find('edittext'), " + jsLiteral + "); u.click(u.find('button', 'Ok')); }";
}

// The fixture gives the host an app folder with Plug-ins/Tessmar and installs the script engine.
// After each test it checks that no effect references or streams stay open.
class UserChangedParamTest : public InstanceTest {
protected:
    void prepareHost() override
    {
        mkdir((app_ + "/Plug-ins").c_str(), 0755);
        mkdir((app_ + "/Plug-ins/Tessmar").c_str(), 0755);
        // Each byte is widened to one UTF-16 unit, so this conversion gives the right path only
        // when the scratch path is ASCII.
        qvh::host().appPath = std::u16string(app_.begin(), app_.end());
        qvh::installScriptEngine();
    }
    void TearDown() override
    {
        // The base teardown runs first, so the instance is gone before the leftover references are
        // counted.
        InstanceTest::TearDown();
        EXPECT_EQ(qvh::aegpRefs().liveEffects(), 0u) << "effect references left over";
        EXPECT_EQ(qvh::aegpRefs().liveStreams(), 0u) << "streams left over";
    }

    qvh::CommandResult edit(const std::string &user)
    {
        // The scripted user is set before the edit button is pressed; the dialog that opens plays
        // it.
        qvh::scriptEngine().setUser(user);
        return instance().userChangedParam(qv::kEditButtonParam);
    }
    // Only the FORCE_RERENDER bit is tested; other output flags are ignored.
    static bool rerenders(const qvh::CommandResult &r) { return r.out.out_flags & PF_OutFlag_FORCE_RERENDER; }
    // globalData() gives a handle, so it is dereferenced twice to reach the GlobalData.
    const qv::GlobalData &global() { return *static_cast<const qv::GlobalData *>(*effect().globalData()); }

    ScratchFolder scratch_{"qv-ui"};
    const std::string app_{scratch_.path()};
};

TEST_F(UserChangedParamTest, OkStoresTheTypedCodeAndRendersAgain)
{
    qvh::CommandResult r = edit(typing("'void main(){ outColor = vec4(1.0); }'"));
    EXPECT_EQ(r.err, PF_Err_NONE) << r.message();
    EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), "void main(){ outColor = vec4(1.0); }");
    EXPECT_TRUE(rerenders(r));
}

// The edit that first gives a default sets the member with it, within the
// edit's command: the host's undo of that step puts the old value back.
TEST_F(UserChangedParamTest, AnEditGivingADefaultSetsItAsAnUndoableChange)
{
    // The slider starts at 0.25. The typed @param line gives slider[1] a default of 2, which the
    // edit must apply as one undo step; undoing it restores 0.25.
    instance().setArbitraryText(qv::kCodeParam, "void main(){}");
    instance().setFloat(qv::kFirstSliderParam + 1, 0.25);
    std::size_t steps = instance().undoSteps();
    qvh::CommandResult r = edit(typing("'// @param slider[1] speed \"Speed\" = 2\\nvoid main(){}'"));
    ASSERT_EQ(r.err, PF_Err_NONE) << r.message();
    EXPECT_EQ(instance().param(qv::kFirstSliderParam + 1).u.fs_d.value, 2.0);
    EXPECT_EQ(instance().undoSteps(), steps + 1);
    ASSERT_TRUE(instance().undo());
    EXPECT_EQ(instance().param(qv::kFirstSliderParam + 1).u.fs_d.value, 0.25);
}

TEST_F(UserChangedParamTest, CancelAndAnUnchangedOkStoreNothing)
{
    // The code mixes quotes, backslashes, a tab and non-ASCII bytes, so an unchanged Ok must
    // round-trip text that needs escaping in script.
    std::string code = "a = 'b';\n\tc = \"d\\n\" \\ e; // \xC3\xA9t\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x8C\xB2";
    instance().setArbitraryText(qv::kCodeParam, code);
    // Cancel throws away what was typed, and Ok without typing stores nothing. Neither may ask for
    // a rerender.
    for (const char *user : {kCancel, kOk}) {
        qvh::CommandResult r = edit(user);
        EXPECT_EQ(r.err, PF_Err_NONE) << r.message();
        EXPECT_FALSE(rerenders(r));
        EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), code);
    }
}

TEST_F(UserChangedParamTest, EmptyCodeIsStoredEvenWhenItWasEmpty)
{
    instance().setArbitraryText(qv::kCodeParam, "");
    // Unlike the unchanged Ok with stored code, Ok on empty code does ask for a rerender while the
    // code stays empty.
    qvh::CommandResult r = edit(kOk);
    EXPECT_TRUE(rerenders(r));
    EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), "");
}

TEST_F(UserChangedParamTest, OkWithoutAnEditKeepsEveryStoredByte)
{
    // Each string holds NULs or non-ASCII bytes. Explicit lengths are given where a NUL would
    // otherwise end the literal early.
    const std::string codes[] = {
        std::string("ab\0cd", 5), std::string("\0tail", 5), "caf\xE9 \xFF\xC3", "\xF4\x8F\xB9\x80 \xED\xA0\x80",
        std::string("x\0\0\xE9\n'\"\\", 9),
    };
    for (const std::string &code : codes) {
        instance().setArbitraryText(qv::kCodeParam, code);
        qvh::CommandResult r = edit(kOk);
        EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), code);
        EXPECT_FALSE(rerenders(r));
    }
}

TEST_F(UserChangedParamTest, AnEditKeepsTheBytesTheUserLeftAlone)
{
    // The script appends X and U+00E9. The stored result must be the 8 original bytes untouched,
    // plus 'X', plus the two UTF-8 bytes C3 A9: 11 bytes in all.
    const char kAppend[] =
        "function (d, u) { var e = u.find('edittext'); u.type(e, e.text + 'X\u00e9'); u.click(u.find('button', 'Ok')); }";
    instance().setArbitraryText(qv::kCodeParam, std::string("ab\0cd \xE9\xFF", 8));
    edit(kAppend);
    EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), std::string("ab\0cd \xE9\xFFX\xC3\xA9", 11));
    // What the editor shows in place of a NUL or a stray byte can be deleted like any character.
    edit("function (d, u) { var e = u.find('edittext'); u.type(e, e.text.replace(/[\\udbff][\\ude00-\\udeff]/g, '')); "
         "u.click(u.find('button', 'Ok')); }");
    EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), "abcd X\xC3\xA9");
}

TEST_F(UserChangedParamTest, ShadertoyCodeIsConvertedOnlyWhenTheEditorChangedIt)
{
    // Under Shadertoy, an Ok that changes nothing stores the code as it was. Typed code is
    // converted: the declared `time` becomes qv_user_time, and iChannelTime[0] becomes the
    // engine's `time`.
    instance().setPopup(qv::kLanguageParam, qv::popupValueOf(qv::Language::Shadertoy));
    instance().setArbitraryText(qv::kCodeParam, "float time;");
    edit(kOk);
    EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), "float time;");
    edit(typing("'float time = iChannelTime[0];'"));
    EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), "float qv_user_time = time;");
}

TEST_F(UserChangedParamTest, SwitchingToShadertoyRewritesTheStoredCode)
{
    instance().setArbitraryText(qv::kCodeParam, " vec4 c = texture(iChannel0, uv);");
    instance().setPopup(qv::kLanguageParam, qv::popupValueOf(qv::Language::Lua));
    // Switching to Lua rewrites nothing and asks for no render. Switching to Shadertoy turns
    // iChannel0 into layer[0] and uv into qv_user_uv. Running the switch again changes nothing,
    // since the `layer` it wrote is not declared.
    qvh::CommandResult r = instance().userChangedParam(qv::kLanguageParam);
    EXPECT_FALSE(rerenders(r));
    EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), " vec4 c = texture(iChannel0, uv);");
    instance().setPopup(qv::kLanguageParam, qv::popupValueOf(qv::Language::Shadertoy));
    r = instance().userChangedParam(qv::kLanguageParam);
    EXPECT_TRUE(rerenders(r));
    EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), " vec4 c = texture(layer[0], qv_user_uv);");
    instance().userChangedParam(qv::kLanguageParam);
    EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), " vec4 c = texture(layer[0], qv_user_uv);");
}

TEST_F(UserChangedParamTest, SwitchingToShadertoyKeepsTheBytesAfterANul)
{
    // Conversion must run past both NULs. The text grows from 44 to 51 bytes: iChannel0 (9 bytes)
    // becomes layer[0] (8), and uv (2) becomes qv_user_uv (10).
    instance().setArbitraryText(qv::kCodeParam, std::string("float a;\0 vec4 c = texture(iChannel0, uv);\0\xE9", 44));
    instance().setPopup(qv::kLanguageParam, qv::popupValueOf(qv::Language::Shadertoy));
    qvh::CommandResult r = instance().userChangedParam(qv::kLanguageParam);
    EXPECT_EQ(r.err, PF_Err_NONE) << r.message();
    EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), std::string("float a;\0 vec4 c = texture(layer[0], qv_user_uv);\0\xE9", 51));
}

TEST_F(UserChangedParamTest, AFailedEditorKeepsTheCodeAndSaysWhy)
{
    instance().setArbitraryText(qv::kCodeParam, "keep me");
    // A catalog that is not JSON makes the editor fail before any code is stored. The message must
    // start with the fixed prefix and include the SyntaxError.
    std::ofstream(app_ + "/Plug-ins/Tessmar/broken.qvp") << "{not json";
    qvh::CommandResult r = edit(kOk);
    EXPECT_NE(r.err, PF_Err_NONE);
    EXPECT_EQ(r.message().rfind("The code editor failed and the code is unchanged: ", 0), 0u) << r.message();
    EXPECT_NE(r.message().find("SyntaxError"), std::string::npos) << r.message();
    EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), "keep me");
    EXPECT_FALSE(rerenders(r));
}

TEST_F(UserChangedParamTest, AHostThatGivesNoResultOrFailsKeepsTheCode)
{
    instance().setArbitraryText(qv::kCodeParam, "keep me");
    // When the host withholds the script result, the edit returns no error but says why. When
    // AEGP_ExecuteScript fails, its A_Err_GENERIC is passed straight back; in both cases the code
    // is kept.
    qvh::host().faults.failFunction(qvh::kWithholdScriptResult, 1);
    qvh::CommandResult r = edit(typing("''"));
    EXPECT_EQ(r.err, PF_Err_NONE);
    EXPECT_NE(r.message().find("the host returned no text"), std::string::npos) << r.message();
    qvh::host().faults.failFunction("AEGP_ExecuteScript", A_Err_GENERIC);
    EXPECT_EQ(edit(typing("''")).err, A_Err_GENERIC);
    EXPECT_EQ(instance().arbitraryText(qv::kCodeParam), "keep me");
}

TEST_F(UserChangedParamTest, PremiereGetsOnlyAMessage)
{
    // Under Premiere the editor never opens: the message is the whole answer, and no script runs
    // other than the preference read.
    qvh::host().applId = qv::kPremiereApplId;
    qvh::CommandResult r = edit(kOk);
    EXPECT_EQ(r.message(), "Premiere Pro is not supported yet.");
    EXPECT_TRUE(scriptsBesidesThePreference().empty());
}

TEST_F(UserChangedParamTest, TickingDebugOpensANewLogWindow)
{
    // Unticking does nothing. Ticking opens the log window once, counted in debugWindowOpened, and
    // asks for a render; a failed script call returns its error.
    instance().setCheckbox(qv::kDebugParam, false);
    EXPECT_FALSE(rerenders(instance().userChangedParam(qv::kDebugParam)));
    EXPECT_EQ(global().debugWindowOpened.load(), 0);
    instance().setCheckbox(qv::kDebugParam, true);
    qvh::CommandResult r = instance().userChangedParam(qv::kDebugParam);
    EXPECT_EQ(r.err, PF_Err_NONE);
    EXPECT_TRUE(rerenders(r));
    EXPECT_EQ(global().debugWindowOpened.load(), 1);
    EXPECT_EQ(qvh::scriptEngine().evaluate("__QUORVEL_DEBUG.window.visible"), "true");
    qvh::host().faults.failFunction("AEGP_ExecuteScript", A_Err_GENERIC);
    EXPECT_EQ(instance().userChangedParam(qv::kDebugParam).err, A_Err_GENERIC);
}

TEST_F(UserChangedParamTest, LoadLayerSwitchesOnlyAskForARender)
{
    // Every index from kFirstLoadLayerParam up to, but not including, kFirstLayerParam is a switch
    // that must ask for a render. The other listed indices must give no flags, and none of them
    // may run a script.
    for (PF_ParamIndex i = qv::kFirstLoadLayerParam; i < qv::kFirstLayerParam; ++i)
        EXPECT_TRUE(rerenders(instance().userChangedParam(i))) << i;
    for (PF_ParamIndex i : {0, 2, 5, 6, 15, 103, 114})
        EXPECT_EQ(instance().userChangedParam(i).out.out_flags, 0) << i;
    EXPECT_TRUE(scriptsBesidesThePreference().empty());
}

} // namespace
