/*
 * Checks how "@param" annotation lines become labels or errors in the three dialects, and which
 * bank members findUsedParams finds the code reading. Each parse returns a ParamAnnotations whose
 * labels and errors carry 1-based line numbers. The outcome helper flattens the first error, or
 * else the first label, into one string, so each table row is a single comparison. Further tests
 * check how long labels are cut, what happens when a member is named twice, limits on hostile
 * input, and the used flags kept per bank and member.
 */
#include "translate/param_annotations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qv::AnnotationDialect;
using qv::BankKind;

constexpr AnnotationDialect kGlsl = AnnotationDialect::Glsl;
// The Shadertoy dialect takes bank names as converted code carries them, so "qv_user_checkbox"
// maps to checkbox there, while the Glsl dialect calls it unknown.
constexpr AnnotationDialect kToy = AnnotationDialect::Shadertoy;
constexpr AnnotationDialect kLua = AnnotationDialect::Lua;

// One annotation line and what it gives: "bank[n]=label", or "error" with
// the start of the reason.
struct LineCase {
    AnnotationDialect dialect;
    const char *line;
    const char *expected;
};

// An error wins over a label, and "none" means the text was not taken as an annotation at all. The
// bank prints under its table name from bankKindOf, which is why a prefixed Shadertoy name comes
// out plain.
std::string outcome(const LineCase &c)
{
    qv::ParamAnnotations a = qv::parseParamAnnotations(c.line, c.dialect);
    if (!a.errors.empty())
        return "error: " + a.errors[0].reason;
    if (a.labels.empty())
        return "none";
    const qv::ParamLabel &l = a.labels[0];
    return std::string(qv::bankKindOf(l.bank).name) + "[" + std::to_string(l.member) + "]=" + l.label;
}

TEST(ParamAnnotationsTest, ParsesOneLineInEachDialect)
{
    // Each failing row is matched by the start of its reason. The "none" rows show what is not an
    // annotation: the other dialect's comment marker, code before the comment, "@params", a block
    // comment, or a third dash in Lua.
    const LineCase cases[] = {
        {kGlsl, "// @param slider[0] \"Radius\"", "slider[0]=Radius"},
        {kGlsl, "//@param angle[9] \"Spin\"", "angle[9]=Spin"},
        {kGlsl, "  \t//   @param\tpoint3d[2]   \"Eye\"  \r", "point3d[2]=Eye"},
        {kToy, "// @param point[0] \"Mouse\"", "point[0]=Mouse"},
        {kToy, "// @param qv_user_checkbox[9] \"Steer\"", "checkbox[9]=Steer"},  /* as converted */
        {kGlsl, "// @param qv_user_checkbox[9] \"Steer\"", "error: unknown parameter \"qv_user_checkbox\""},
        {kLua, "-- @param color[1] \"Tint\"", "color[1]=Tint"},
        {kLua, "--@param layer[3] \"Texture\"", "layer[3]=Texture"},
        {kGlsl, "// @param checkbox[4] \"Größe ✓\"", "checkbox[4]=Größe ✓"},
        {kGlsl, "// @param slider[0] \"a \\\"\"", "error: text follows the label"},
        /* not annotations: another marker, a trailing comment, another keyword */
        {kGlsl, "-- @param slider[0] \"Radius\"", "none"},
        {kLua, "// @param slider[0] \"Radius\"", "none"},
        {kGlsl, "float r; // @param slider[0] \"Radius\"", "none"},
        {kGlsl, "// @params slider[0] \"Radius\"", "none"},
        {kGlsl, "/* @param slider[0] \"Radius\" */", "none"},
        {kLua, "--- @param slider[0] \"Radius\"", "none"},
        /* annotations that do not parse */
        {kGlsl, "// @param", "error: a parameter name such as slider[0] is missing"},
        {kGlsl, "// @param knob[0] \"Radius\"", "error: unknown parameter \"knob\""},
        {kGlsl, "// @param Slider[0] \"Radius\"", "error: unknown parameter \"Slider\""},
        {kGlsl, "// @param slider \"Radius\"", "error: \"slider\" needs an index in brackets"},
        {kGlsl, "// @param slider[10] \"Radius\"", "error: the index of \"slider\" is not 0 to 9"},
        {kGlsl, "// @param slider[-1] \"Radius\"", "error: the index of \"slider\" is not a number in brackets"},
        {kGlsl, "// @param slider[ 1] \"Radius\"", "error: the index of \"slider\" is not a number in brackets"},
        {kGlsl, "// @param slider[1] Radius", "error: a label in double quotes is missing"},
        {kGlsl, "// @param slider[1] \"Radius", "error: the label has no closing quote"},
        {kGlsl, "// @param slider[1] \"\"", "error: the label is empty"},
        {kGlsl, "// @param slider[1] \"Radius\" px", "error: text follows the label"},
        {kGlsl, "// @param slider[1] \"a\xC3\"", "error: the label is not UTF-8 text"},
        {kGlsl, "// @param slider[1] \"\xC0\xAF\"", "error: the label is not UTF-8 text"},      /* overlong '/' */
        {kGlsl, "// @param slider[1] \"\xED\xA0\x80\"", "error: the label is not UTF-8 text"},  /* a surrogate */
        {kGlsl, "// @param slider[1] \"a\tb\"", "error: the label holds a control character"},
    };
    for (const LineCase &c : cases)
        EXPECT_EQ(outcome(c), c.expected) << c.line;
}

TEST(ParamAnnotationsTest, LabelsAreCutAtCharacterBoundaries)
{
    struct Cut {
        std::string label;
        std::string expected;
    };
    const std::string e = "\xC3\xA9";   /* é, 2 bytes */
    const std::string g = "\xF0\x9F\x98\x80";  /* 4 bytes */
    // The rows keep at most 31 bytes and never split a character. A multi-byte character that
    // would end past byte 31 is dropped whole: 30 'a' plus the 2-byte é keep only the 30, and
    // eight 4-byte characters keep seven.
    const Cut cases[] = {
        {std::string(31, 'a'), std::string(31, 'a')},
        {std::string(40, 'a'), std::string(31, 'a')},
        {std::string(30, 'a') + e, std::string(30, 'a')},           /* é would need bytes 31 and 32 */
        {std::string(29, 'a') + e + "b", std::string(29, 'a') + e},
        {std::string(28, 'a') + g, std::string(28, 'a')},
        {g + g + g + g + g + g + g + g, g + g + g + g + g + g + g},
    };
    for (const Cut &c : cases) {
        qv::ParamAnnotations a = qv::parseParamAnnotations("// @param slider[0] \"" + c.label + "\"", kGlsl);
        ASSERT_EQ(a.labels.size(), 1u) << c.label;
        EXPECT_EQ(a.labels[0].label, c.expected);
        EXPECT_LE(a.labels[0].label.size(), qv::kMaxLabelBytes);
    }
}

TEST(ParamAnnotationsTest, ReportsLineNumbersAndKeepsTheFirstLabelOfAMember)
{
    const char *code = "void main(){\n"
                       "// @param slider[0] \"Radius\"\n"
                       "// @param slider[0] \"Size\"\n"
                       "// @param widget[1] \"X\"\n"
                       "  outColor = vec4(slider[0]);\n"
                       "// @param color[2] \"Tint\"\n"
                       "}";
    qv::ParamAnnotations a = qv::parseParamAnnotations(code, kGlsl);
    ASSERT_EQ(a.labels.size(), 2u);
    EXPECT_EQ(a.labels[0].label, "Radius");
    EXPECT_EQ(a.labels[0].line, 2u);
    EXPECT_EQ(a.labels[1].bank, BankKind::Color);
    EXPECT_EQ(a.labels[1].line, 6u);
    // A repeated member is an error at the later line that cites the line of the label it kept,
    // rather than replacing that label.
    ASSERT_EQ(a.errors.size(), 2u);
    EXPECT_EQ(a.errors[0].line, 3u);
    EXPECT_EQ(a.errors[0].reason, "slider[0] was named on line 2");
    EXPECT_EQ(a.errors[1].line, 4u);
}

TEST(ParamAnnotationsTest, HostileCodeStaysBounded)
{
    // The 5000 lines cycle through indices 0 to 11, so the first ten lines give one label per
    // slider member. Every later line is a repeat or an index of 10 or 11, so 4990 errors are
    // counted while only kMaxReportedErrors of them are stored.
    std::string many;
    for (int i = 0; i < 5000; ++i)
        many += "// @param slider[" + std::to_string(i % 12) + "] \"L" + std::to_string(i) + "\"\n";
    qv::ParamAnnotations a = qv::parseParamAnnotations(many, kGlsl);
    EXPECT_EQ(a.labels.size(), 10u);  /* one per member */
    EXPECT_EQ(a.errors.size(), qv::kMaxReportedErrors);
    EXPECT_EQ(a.errorCount, 4990u);

    // A label of a million lone lead bytes fails as one error. The findUsedParams calls scan a
    // megabyte of brackets, and 64 KiB of NULs before an unfinished getColor call, and must return
    // without throwing.
    std::string longLine = "// @param slider[0] \"" + std::string(1 << 20, '\xE2') + "\"";
    a = qv::parseParamAnnotations(longLine, kGlsl);
    EXPECT_TRUE(a.labels.empty());
    EXPECT_EQ(a.errorCount, 1u);
    EXPECT_NO_THROW(qv::findUsedParams(std::string(1 << 20, '['), kGlsl));
    EXPECT_NO_THROW(qv::findUsedParams(std::string(1 << 16, '\0') + "getColor(1,", kLua));
}

// The members findUsedParams reports, as "slider[3] layer[2] ...".
std::string usedList(const std::string &code, AnnotationDialect dialect)
{
    // Walks banks in kBankKinds order and members in index order, so kinds appear in table order
    // rather than the order the code reads them.
    qv::UsedParams used = qv::findUsedParams(code, dialect);
    std::string out;
    for (int b = 0; b < qv::kBankKindCount; ++b)
        for (int m = 0; m < qv::kBankSize; ++m)
            if (used[b][m])
                out += (out.empty() ? "" : " ") + std::string(qv::kBankKinds[b].name) + "[" +
                       std::to_string(m) + "]";
    return out;
}

TEST(ParamAnnotationsTest, FindsTheMembersTheCodeReads)
{
    const std::string allSliders = "slider[0] slider[1] slider[2] slider[3] slider[4] slider[5] slider[6] "
                                   "slider[7] slider[8] slider[9]";
    // A non-literal index marks all ten members. layerResolution and getColor with a literal first
    // argument count as layer reads. Comments, longer words and indices above 9 count for nothing.
    // In Shadertoy code, iChannelN counts as layer[N], iMouse as point[0] and checkbox[9], and
    // prefixed names as their bank. In Lua, a qv.ch name is matched by its first letters, GLSL
    // inside a long string is scanned, and ch without qv, a field such as t.slider, or a negative
    // index count for nothing.
    const LineCase cases[] = {
        {kGlsl, "float r = slider[3] + slider [ 7 ];", "slider[3] slider[7]"},
        {kGlsl, "vec3 p = point3d[2]; vec4 c = color[0]; bool b = checkbox[9]; float a = angle[1];",
         "angle[1] checkbox[9] point3d[2] color[0]"},
        {kGlsl, "vec4 t = texture(layer[4], uv) + getColor(6, uv) + getColor(uv); vec2 s = layerResolution[1];",
         "layer[1] layer[4] layer[6]"},
        {kGlsl, "for (int i = 0; i < 3; ++i) s += slider[i];", allSliders.c_str()},
        {kGlsl, "// slider[1]\n/* slider[2] */ x = myslider[3] + slider2[4] + slider[12];", ""},
        {kGlsl, "x = iMouse.x + iChannel2;", ""},
        {kToy, "vec4 c = texture(iChannel2, uv) * texture(layer[5], uv); vec2 m = iMouse.xy;",
         "checkbox[9] point[0] layer[2] layer[5]"},
        {kToy, "vec3 r = iChannelResolution[3]; float x = iChannel12;", "layer[3]"},
        {kToy, "float g = qv_user_slider[2] * qv_user_color[1].r; float h = qv_user_sliders[3];", "slider[2] color[1]"},
        {kGlsl, "float g = qv_user_slider[2];", ""},
        {kLua, "local r = qv.ch(\"slider\", 3) + qv.ch('Angle',1) + pc.ch(3, 0) + qv.ch(\"co\", 2, 1)",
         "slider[3] angle[1] point3d[0] color[2]"},
        {kLua, "qv.ch(\"checkbox\", 4); qv.ch(\"layer\", 1, x, y); qv.getColor(7, x, y); qv.getColor(x, y)",
         "checkbox[4] layer[1] layer[7]"},
        {kLua, "for i = 0, 9 do s = s + qv.ch(\"s\", i) end", allSliders.c_str()},
        {kLua, "-- qv.ch(\"slider\", 1)\n--[==[ qv.ch(\"slider\", 2) ]==] ch(\"slider\", 5) qv.ch(\"x\", 1) "
               "qv.ch(\"layer\", -1, x, y)",
         ""},
        {kLua, "qv.glsl([[ void main(){ outColor = color[2] * slider[3]; } ]])", "slider[3] color[2]"},
        {kLua, "local v = t.slider[3]", ""},
    };
    for (const LineCase &c : cases)
        EXPECT_EQ(usedList(c.line, c.dialect), c.expected) << c.line;
}

// A kind held in a variable could name any bank, so every member of every bank is marked.
TEST(ParamAnnotationsTest, AComputedLuaNameReachesEveryBank)
{
    qv::UsedParams used = qv::findUsedParams("local v = qv.ch(kind, 0)", kLua);
    for (const auto &bank : used)
        for (bool member : bank)
            EXPECT_TRUE(member);
}

} // namespace
