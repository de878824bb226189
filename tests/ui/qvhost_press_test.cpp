// qvhost press: the reset buttons pressed on a saved project, end to end.
#include "common/filled_instance.h"
#include "common/host_fixture.h"
#include "common/run_command.h"
#include "common/scratch_folder.h"
#include "base/param_indices.h"
#include "testhost/project/project_file.h"
#include "common/test_paths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace {

using nlohmann::json;

// A reset button as the test names it on the command line, and the block of parameters it must
// zero: `count` consecutive indices starting at `first`.
struct Button {
    const char *name;  // as qvhost is told it: a name or an index
    PF_ParamIndex first;
    int count;
};

// The group reset buttons, in the order expectOnlyZeroed walks them. Two are given by index rather
// than by name, so both ways of naming a button are tried. Six blocks hold 10 parameters and the
// last holds 20, which makes the 80 the reset-all test expects.
const Button kGroupButtons[] = {
    {"'Reset all sliders'", qv::kFirstSliderParam, 10},
    {"'Reset all angles'", qv::kFirstAngleParam, 10},
    {"'Reset all points'", qv::kFirstPointParam, 10},
    {"53", qv::kFirstPoint3DParam, 10},
    {"'Reset all checkboxes'", qv::kFirstCheckboxParam, 10},
    {"'Reset all colors'", qv::kFirstColorParam, 10},
    {"92", qv::kFirstLoadLayerParam, 20},  // "Load layer" switches, then the layers
};

class QvhostPressTest : public InstanceTest {
protected:
    // Saves the instance with every bank member, and every setting no button
    // resets, away from zero.
    void saveChangedProject()
    {
        // "kept code" is the code text that expectSettingsKept reads back later. Saving again on
        // every call lets each loop pass start from the same changed project.
        fillEveryBankMemberAndSetting(instance(), "kept code");
        qvh::saveProjectFile(project_, instance().toProject());
    }

    // Runs qvhost press on the project; its standard output and error.
    std::string press(const std::string &buttons, int *status)
    {
        // The project path is single-quoted so the shell passes it as one argument. `buttons` goes
        // in unquoted, so callers quote each name themselves and can pass several buttons at once.
        // Standard error is merged into the returned output.
        CommandRun run = runCommand(qvhostPath() + " press '" + project_ + "' " + buttons + " 2>&1");
        *status = run.status;
        return run.output;
    }

    json saved()
    {
        // Reads the file as it is on disk now, so the checks see what qvhost wrote and not the
        // instance held in memory.
        std::ifstream in(project_);
        return json::parse(in);
    }

    // The saved value of disk ID `id` (the parameter index).
    static const json &value(const json &doc, A_long id)
    {
        // This is a linear search of the "params" array by "id". A missing ID throws, so the test
        // fails loudly instead of comparing against a default.
        for (const json &e : doc["params"])
            if (e["id"] == id)
                return e["value"];
        throw std::logic_error("no value for disk ID " + std::to_string(id));
    }

    static bool isZero(const json &v)
    {
        // An array counts as zero only when every component is 0. So [0,0,0,0] is zero and
        // [255,0,0,0] is not, and an empty array counts as zero.
        if (v.is_array()) {
            for (const json &c : v)
                if (c != 0)
                    return false;
            return true;
        }
        // A boolean counts as zero when it is false; any other value is compared with 0.
        return v.is_boolean() ? !v.get<bool>() : v == 0;
    }

    // Whether exactly the parameters of `pressed` are zero in the saved project.
    void expectOnlyZeroed(const json &doc, const std::vector<const Button *> &pressed)
    {
        // A group counts as pressed when its address is in `pressed`, so callers must pass
        // pointers into kGroupButtons itself. Members of pressed groups must be zero and all other
        // members nonzero, which only works because saveChangedProject first moved everything away
        // from zero.
        for (const Button &g : kGroupButtons) {
            bool reset = std::find(pressed.begin(), pressed.end(), &g) != pressed.end();
            for (int i = 0; i < g.count; ++i)
                EXPECT_EQ(isZero(value(doc, g.first + i)), reset) << g.name << " param " << g.first + i;
        }
    }

    void expectSettingsKept()
    {
        // Reloading from the file checks what qvhost saved. The code text, language, wrap and
        // debug values are settings no reset button touches, so they must come back unchanged.
        std::unique_ptr<qvh::Instance> loaded = qvh::Instance::fromProject(params(), qvh::loadProjectFile(project_));
        EXPECT_EQ(loaded->arbitraryText(qv::kCodeParam), "kept code");
        EXPECT_EQ(loaded->param(qv::kLanguageParam).u.pd.value, 3);
        EXPECT_EQ(loaded->param(qv::kWrapUParam).u.pd.value, 2);
        EXPECT_EQ(loaded->param(qv::kDebugParam).u.bd.value, 1);
    }

    static int count(const std::string &text, const std::string &what)
    {
        int n = 0;
        // The search resumes one byte past each match, so overlapping matches count: "aaa" holds
        // "aa" twice.
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    // Members initialise in declaration order, and dir_ and project_ are built from scratch_, so
    // scratch_ must stay declared before them.
    ScratchFolder scratch_{"qv-press"};
    const std::string dir_{scratch_.path()}, project_{scratch_.file("p.json")};
};

// This is the exact line qvhost prints for one undo step, with the step name's line feed escaped.
// Counting it gives the number of undo steps a press made.
const char kUndoStep[] = "undo step \"Reset parameters of Quorvel\\n\"";

TEST_F(QvhostPressTest, EachResetButtonZeroesItsGroupInOneUndoStep)
{
    for (const Button &b : kGroupButtons) {
        // Each pass saves the changed project again, so the previous button's reset does not carry
        // into this pass's expectations.
        saveChangedProject();
        int status = -1;
        std::string out = press(b.name, &status);
        ASSERT_EQ(status, 0) << b.name << ": " << out;
        EXPECT_EQ(count(out, kUndoStep), 1) << out;
        EXPECT_EQ(count(out, " -> "), b.count) << out;  // one line per changed value
        expectOnlyZeroed(saved(), {&b});
        expectSettingsKept();
    }
}

TEST_F(QvhostPressTest, ResettingColorsMakesThemTransparentBlack)
{
    saveChangedProject();
    int status = -1;
    std::string out = press("'Reset all colors'", &status);
    ASSERT_EQ(status, 0) << out;
    json doc = saved();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(value(doc, qv::kFirstColorParam + i), json::array({0, 0, 0, 0}));  // alpha too, not opaque
    // Each change line shows the old and new color in ARGB order. Here an opaque value must go to
    // all zeros.
    EXPECT_NE(out.find("ARGB (255, 10, 20, 30) -> ARGB (0, 0, 0, 0)"), std::string::npos) << out;
}

TEST_F(QvhostPressTest, ResetAllZeroesEightyParametersInOneUndoStep)
{
    saveChangedProject();
    int status = -1;
    std::string out = press("'Reset all parameters'", &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(count(out, kUndoStep), 1) << out;
    // 80 is the sum of the group counts (6 × 10 + 20), at one change line per parameter.
    EXPECT_EQ(count(out, " -> "), 80) << out;
    std::vector<const Button *> all;
    for (const Button &b : kGroupButtons)
        all.push_back(&b);
    expectOnlyZeroed(saved(), all);
    expectSettingsKept();
}

TEST_F(QvhostPressTest, ButtonsArePressedInTurnEachItsOwnUndoStep)
{
    saveChangedProject();
    int status = -1;
    // A name and an index are mixed in one run. Each button makes its own undo step, and they are
    // pressed in command-line order.
    std::string out = press("'Reset all sliders' 79", &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(count(out, kUndoStep), 2) << out;
    // Index 79 is reported as "Reset all colors", so the zeroed groups must be sliders and colors,
    // kGroupButtons[0] and [5].
    EXPECT_LT(out.find("pressed 14 \"Reset all sliders\""), out.find("pressed 79 \"Reset all colors\"")) << out;
    expectOnlyZeroed(saved(), {&kGroupButtons[0], &kGroupButtons[5]});
}

TEST_F(QvhostPressTest, WhatIsNoButtonIsRefusedAndTheProjectKept)
{
    // None of these is a reset button: a plain parameter by name and by index, a name no button
    // has, an index past the parameters, and a valid button followed by a bad argument. The last
    // case shows one bad argument refuses the whole command.
    const char *const mistakes[] = {"'Slider 0'", "15", "'Reset everything'", "999", "'Reset all sliders' 2"};
    saveChangedProject();
    std::ifstream in(project_);
    std::stringstream before;
    before << in.rdbuf();
    for (const char *mistake : mistakes) {
        int status = -1;
        std::string out = press(mistake, &status);
        // A refusal must exit with status 2, print output starting with "qvhost: ", and leave the
        // file byte-for-byte as it was before every attempt.
        EXPECT_EQ(status, 2) << mistake << ": " << out;
        EXPECT_EQ(out.rfind("qvhost: ", 0), 0u) << mistake << ": " << out;
        std::ifstream after(project_);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), before.str()) << mistake;
    }
}

} // namespace
