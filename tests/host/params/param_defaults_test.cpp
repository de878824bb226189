// The first values "@param" lines give: applied once, when the line first
// appears, as one undoable step, and never again over the user's value.
#include "common/host_fixture.h"
#include "base/language.h"
#include "base/param_indices.h"

#include <string>

namespace {

class ParamDefaultsTest : public InstanceTest {
protected:
    // The code entered and its language confirmed, as the editor's Ok does.
    void enter(qvh::Instance &on, const std::string &code, qv::Language language = qv::Language::Glsl)
    {
        on.setArbitraryText(qv::kCodeParam, code);
        on.setPopup(qv::kLanguageParam, qv::popupValueOf(language));
        ASSERT_EQ(on.userChangedParam(qv::kLanguageParam).err, PF_Err_NONE);
    }
    double slider(int n) { return instance().param(qv::kFirstSliderParam + n).u.fs_d.value; }
};

const char kSpeed[] = "// @param slider[0] speed \"Speed\" = 1.5\n";

TEST_F(ParamDefaultsTest, EachKindTakesItsDefaultInTheHostsUnits)
{
    instance().setLayerSize(200, 100);
    enter(instance(), std::string(kSpeed) +
                          "// @param angle[1] \"Turn\" = -90\n"
                          "// @param checkbox[2] invert \"Invert\" = 1\n"
                          "// @param point[0] centre \"Centre\" = 0.5, 0.25\n"
                          "// @param point3d[3] \"Eye\" = 1, 2, 3\n"
                          "// @param color[1] tint \"Tint\" = 1, 0.5, 0\n");
    EXPECT_EQ(slider(0), 1.5);
    EXPECT_EQ(instance().param(qv::kFirstAngleParam + 1).u.ad.value, -90 * 65536);
    EXPECT_TRUE(instance().param(qv::kFirstCheckboxParam + 2).u.bd.value);
    PF_ParamDef point = instance().param(qv::kFirstPointParam);
    EXPECT_EQ(point.u.td.x_value, 100 * 65536);  /* 0-1 across the 200x100 layer */
    EXPECT_EQ(point.u.td.y_value, 25 * 65536);
    EXPECT_EQ(instance().param(qv::kFirstPoint3DParam + 3).u.point3d_d.z_value, 3.0);
    PF_Pixel tint = instance().param(qv::kFirstColorParam + 1).u.cd.value;
    EXPECT_EQ(tint.red, 255);
    EXPECT_EQ(tint.green, 128);
    EXPECT_EQ(tint.blue, 0);
    EXPECT_EQ(tint.alpha, 255);  /* kept */
}

// Once applied, a default never comes back over what the user set: not on
// another edit, not when the default itself changes, not after a save and
// reload. A line giving the member a new name is a new line.
TEST_F(ParamDefaultsTest, ADefaultIsAppliedOnceAndThenLeavesTheUsersValue)
{
    enter(instance(), kSpeed);
    EXPECT_EQ(slider(0), 1.5);
    instance().setFloat(qv::kFirstSliderParam, 3.0);  /* the user's value */
    enter(instance(), std::string(kSpeed) + "void main(){ outColor = vec4(speed); }");
    enter(instance(), "// @param slider[0] speed \"Speed\" = 2\n");
    EXPECT_EQ(slider(0), 3.0);
    std::unique_ptr<qvh::Instance> loaded = qvh::Instance::fromProject(params(), instance().toProject());
    enter(*loaded, "// @param slider[0] speed \"Speed\" = 4\n");
    EXPECT_EQ(loaded->param(qv::kFirstSliderParam).u.fs_d.value, 3.0);
    enter(*loaded, "// @param slider[0] rate \"Rate\" = 5\n");
    EXPECT_EQ(loaded->param(qv::kFirstSliderParam).u.fs_d.value, 5.0);
}

TEST_F(ParamDefaultsTest, UndoTakesTheDefaultBack)
{
    instance().setFloat(qv::kFirstSliderParam, 0.25);
    std::size_t steps = instance().undoSteps();
    enter(instance(), kSpeed);
    ASSERT_EQ(slider(0), 1.5);
    ASSERT_EQ(instance().undoSteps(), steps + 1);
    EXPECT_TRUE(instance().undo());
    EXPECT_EQ(slider(0), 0.25);
}

// Sequence data without a record (every project saved before defaults)
// gets one with the first default; data without defaults keeps its 11 bytes.
TEST_F(ParamDefaultsTest, TheRecordGrowsTheSequenceDataOnlyWhenNeeded)
{
    enter(instance(), "// @param slider[0] speed \"Speed\"\n");
    std::string before = instance().flattenedSequenceData();
    EXPECT_EQ(before.size(), 11u);
    enter(instance(), kSpeed);
    std::string data = instance().flattenedSequenceData();
    EXPECT_GT(data.size(), 11u);
    EXPECT_EQ(data.substr(0, 11), before);  /* the record goes after the bytes that were there */
}

// Shadertoy code keeps its defaults through the conversion, once.
TEST_F(ParamDefaultsTest, ShadertoyCodeTakesItsDefaultsThroughTheConversion)
{
    enter(instance(), "// @param slider[2] gain \"Gain\" = 0.75\nvoid mainImage(out vec4 c, in vec2 p){ c = vec4(gain); }",
          qv::Language::Shadertoy);
    EXPECT_EQ(slider(2), 0.75);
    instance().setFloat(qv::kFirstSliderParam + 2, 0.0);
    enter(instance(), instance().arbitraryText(qv::kCodeParam), qv::Language::Shadertoy);
    EXPECT_EQ(slider(2), 0.0);
}

} // namespace
