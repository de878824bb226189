// The effect controls as the code's "@param" lines name them, through the
// host simulator: names by PF_UpdateParamUI, hidden flags by stream.
#include "common/host_fixture.h"
#include "base/language.h"
#include "base/param_indices.h"
#include "common/test_paths.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

using ControlViewTest = InstanceTest;

std::string example(const std::string &name)
{
    std::ifstream in(sourcePath("examples/") + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bank's rows the user sees, "index:name" apart by spaces; group ends
// are no rows.
std::string shownBank(const qvh::Instance &instance)
{
    std::string rows;
    for (PF_ParamIndex i = qv::kParametersGroupParam; i < qv::kParamCount; ++i) {
        PF_ParamDef def = instance.param(i);
        if (def.param_type != PF_Param_GROUP_END && !instance.hidden(i))
            rows += (rows.empty() ? "" : " ") + std::to_string(i) + ":" + def.name;
    }
    return rows;
}

// The code entered as the user does: the text, then the language picked
// (which converts Shadertoy code), then the update the host sends.
void enterCode(qvh::Instance &instance, const std::string &code, qv::Language language)
{
    instance.setArbitraryText(qv::kCodeParam, code);
    if (language != qv::Language::Glsl) {
        instance.setPopup(qv::kLanguageParam, qv::popupValueOf(language));
        ASSERT_EQ(instance.userChangedParam(qv::kLanguageParam).err, PF_Err_NONE);
    }
    ASSERT_EQ(instance.updateParamsUI().err, PF_Err_NONE);
}

TEST_F(ControlViewTest, EachExampleShowsTheControlsItNames)
{
    struct Case {
        const char *file;
        qv::Language language;
        const char *shown;
    };
    const Case cases[] = {
        {"ripple.glsl", qv::Language::Glsl,
         "11:Parameters 12:Reset all parameters 13:Sliders 14:Reset all sliders 15:Strength 39:Points 40:Reset all points 41:Centre"},
        {"params.lua", qv::Language::Lua,
         "11:Parameters 12:Reset all parameters 13:Sliders 14:Reset all sliders 15:Radius 39:Points 40:Reset all points 41:Centre "
         "78:Colors 79:Reset all colors 80:Colour"},
        {"feedback.lua", qv::Language::Lua, "11:Parameters 12:Reset all parameters 13:Sliders 14:Reset all sliders 15:Swirl"},
        {"rings.lua", qv::Language::Lua, "11:Parameters 12:Reset all parameters 78:Colors 79:Reset all colors 80:Ring colour"},
        {"orbit.shadertoy.glsl", qv::Language::Shadertoy,
         "11:Parameters 12:Reset all parameters 39:Points 40:Reset all points 41:Steer 65:Checkboxes 66:Reset all checkboxes "
         "76:Steer by hand"},
        {"lens.shadertoy.glsl", qv::Language::Shadertoy,
         "11:Parameters 12:Reset all parameters 91:Layers 92:Reset all layers 93:Load layer 0 103:Picture"},
    };
    for (const Case &c : cases) {
        std::string code = example(c.file);
        ASSERT_FALSE(code.empty()) << c.file;
        enterCode(instance(), code, c.language);
        EXPECT_EQ(shownBank(instance()), c.shown) << c.file;
    }
}

// Hiding keeps values; code without "@param" lines shows the whole bank
// again under the declared names.
TEST_F(ControlViewTest, CodeWithoutAnnotationsShowsTheWholeBankAgain)
{
    instance().setFloat(qv::kFirstSliderParam + 5, 0.75);
    enterCode(instance(), "// @param slider[0] \"Radius\"\nvoid main(){ outColor = vec4(slider[0]); }", qv::Language::Glsl);
    EXPECT_TRUE(instance().hidden(qv::kFirstSliderParam + 5));
    EXPECT_STREQ(instance().param(qv::kFirstSliderParam).name, "Radius");
    enterCode(instance(), "void main(){ outColor = vec4(slider[0]); }", qv::Language::Glsl);
    for (PF_ParamIndex i = 1; i < qv::kParamCount; ++i)
        EXPECT_FALSE(instance().hidden(i)) << i;
    EXPECT_STREQ(instance().param(qv::kFirstSliderParam).name, params().def(qv::kFirstSliderParam).name);
    EXPECT_EQ(instance().numbers(qv::kFirstSliderParam + 5)[0], 0.75);
}

// A project brings the hidden flags back at its resetup, before any update;
// the names follow with the update, the only command that may set them.
TEST_F(ControlViewTest, AProjectHidesAtResetupAndNamesAtTheUpdate)
{
    enterCode(instance(), example("ripple.glsl"), qv::Language::Glsl);
    std::unique_ptr<qvh::Instance> loaded = qvh::Instance::fromProject(params(), instance().toProject());
    EXPECT_TRUE(loaded->hidden(qv::kFirstSliderParam + 1));
    EXPECT_FALSE(loaded->hidden(qv::kFirstSliderParam));
    ASSERT_EQ(loaded->updateParamsUI().err, PF_Err_NONE);
    EXPECT_EQ(shownBank(*loaded), shownBank(instance()));
}

// The code's labels are cosmetic: a host that refuses the hidden flag still
// updates the layers and names, and the command succeeds.
TEST_F(ControlViewTest, ARefusedHiddenFlagLeavesTheBankShown)
{
    qvh::host().faults.failFunction("AEGP_SetDynamicStreamFlag", 7);
    enterCode(instance(), example("ripple.glsl"), qv::Language::Glsl);
    qvh::host().faults.clear();
    EXPECT_FALSE(instance().hidden(qv::kFirstSliderParam + 1));
    EXPECT_STREQ(instance().param(qv::kFirstSliderParam).name, "Strength");
}

} // namespace
