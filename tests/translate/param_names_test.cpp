// Names and first values on "@param" lines: how they parse, which names the
// code's own words refuse, and the macros that let the code read them.
#include "translate/param_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qv::AnnotationDialect;

// As elsewhere, kToy reads prefixed bank names such as qv_user_slider in the form converted code
// carries them.
constexpr AnnotationDialect kGlsl = AnnotationDialect::Glsl;
constexpr AnnotationDialect kToy = AnnotationDialect::Shadertoy;
constexpr AnnotationDialect kLua = AnnotationDialect::Lua;

// "member name "label" = d,d" for the first line, or "error N: reason".
std::string outcome(const std::string &code, AnnotationDialect dialect)
{
    // When an annotation has no name, two spaces stand between the index and the label, as the
    // rows without a name show.
    qv::ParamAnnotations a = qv::parseParamAnnotations(code, dialect);
    if (!a.errors.empty())
        return "error " + std::to_string(a.errors[0].line) + ": " + a.errors[0].reason;
    if (a.labels.empty())
        return "none";
    const qv::ParamLabel &l = a.labels[0];
    std::string text = std::string(qv::bankKindOf(l.bank).name) + "[" + std::to_string(l.member) + "] " + l.name +
                       " \"" + l.label + "\"";
    for (std::size_t i = 0; i < l.defaults.size(); ++i) {
        char n[32];
        // %g prints each default in its shortest form, so ".25" comes back as 0.25; 32 bytes hold
        // any %g output of a double.
        std::snprintf(n, sizeof n, "%g", l.defaults[i]);
        // The first default follows " = " and each later one follows a bare comma, giving for
        // example "1,0.5,0".
        text += (i ? "," : " = ") + std::string(n);
    }
    return text;
}

struct Case {
    AnnotationDialect dialect;
    const char *code;
    const char *expected;
};

TEST(ParamNamesTest, NamesAndDefaultsParseBesideTheOldForm)
{
    const std::string longName = "// @param slider[0] " + std::string(65, 'a') + " \"S\"";
    // The count of defaults must fit the kind: one for a slider, three for a color, none for a
    // layer. The values must also lie in the kind's range, so a checkbox takes 1 but not 0.5.
    // Exponents, a trailing comma or an empty list are refused. A word starting with a digit is
    // not taken as a name, so the parser then reports the missing label.
    const Case cases[] = {
        {kGlsl, "// @param slider[0] speed \"Speed\" = 1.5", "slider[0] speed \"Speed\" = 1.5"},
        {kGlsl, "// @param color[1] tint \"Tint\" = 1, 0.5, 0", "color[1] tint \"Tint\" = 1,0.5,0"},
        {kGlsl, "// @param checkbox[2] invert \"Invert\" = 1", "checkbox[2] invert \"Invert\" = 1"},
        {kGlsl, "// @param point[0] centre \"Centre\" = 0.5,0.5 ", "point[0] centre \"Centre\" = 0.5,0.5"},
        {kGlsl, "// @param angle[3] \"Turn\" = -45", "angle[3]  \"Turn\" = -45"},
        {kGlsl, "// @param slider[0] \"Speed\"", "slider[0]  \"Speed\""},
        {kGlsl, "// @param layer[2] src \"Source\"", "layer[2] src \"Source\""},
        {kToy, "// @param qv_user_slider[4] gain \"Gain\" = .25", "slider[4] gain \"Gain\" = 0.25"},
        {kLua, "-- @param point3d[1] eye \"Eye\" = 1, 2, 3", "point3d[1] eye \"Eye\" = 1,2,3"},
        {kGlsl, "// @param slider[0] speed \"Speed\" = 1, 2", "error 1: the default of a slider is 1 number"},
        {kGlsl, "// @param color[0] \"C\" = 1, 0.5", "error 1: the default of a color is 3 numbers"},
        {kGlsl, "// @param checkbox[0] \"C\" = 0.5", "error 1: the default is outside what a checkbox holds"},
        {kGlsl, "// @param color[0] \"C\" = 1, 2, 0", "error 1: the default is outside what a color holds"},
        {kGlsl, "// @param layer[0] \"L\" = 1", "error 1: a layer takes no default"},
        {kGlsl, "// @param slider[0] \"S\" = 1e3", "error 1: the default is not a list of numbers"},
        {kGlsl, "// @param slider[0] \"S\" = 1,", "error 1: the default is not a list of numbers"},
        {kGlsl, "// @param slider[0] \"S\" =", "error 1: the default is not a list of numbers"},
        {kGlsl, "// @param slider[0] \"S\" 5", "error 1: text follows the label"},
        {kGlsl, "// @param slider[0] speed", "error 1: a label in double quotes is missing"},
        {kGlsl, "// @param slider[0] 9lives \"S\"", "error 1: a label in double quotes is missing"},
        {kGlsl, longName.c_str(), "error 1: the name is longer than 64 bytes"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(outcome(c.code, c.dialect), c.expected) << c.code;
}

TEST(ParamNamesTest, ANameTheCodeUsesOtherwiseIsRefusedAtItsLine)
{
    // A name is refused at its annotation's line if the code declares it, defines it, or uses it
    // after a dot. In each of those places the emitted #define of the name would also replace it.
    // Names are also refused when they are GLSL's, the engine's or Shadertoy's own, start with
    // qv_, hold a double underscore, are Lua keywords, or were already given. Commented text,
    // longer words and plain reads do not clash.
    const Case cases[] = {
        {kGlsl, "\n// @param slider[0] speed \"S\"\nfloat speed = 1.0;", "error 2: the code declares \"speed\" itself"},
        {kGlsl, "// @param slider[0] speed \"S\"\nfloat f(in float speed) { return speed; }",
         "error 1: the code declares \"speed\" itself"},
        {kGlsl, "// @param slider[0] speed \"S\"\nfloat a, speed;", "error 1: the code declares \"speed\" itself"},
        {kGlsl, "// @param slider[0] speed \"S\"\n#define speed 2.0", "error 1: the code defines \"speed\" itself"},
        {kGlsl, "// @param slider[0] Wave \"S\"\nstruct Wave { float a; };", "error 1: the code declares \"Wave\" itself"},
        {kGlsl, "// @param slider[0] x \"S\"\nvoid main(){ outColor = vec4(uv.x); }",
         "error 1: the code uses \"x\" after a dot (a field or swizzle)"},
        {kGlsl, "// @param slider[0] sin \"S\"", "error 1: the name \"sin\" is GLSL's or the engine's own"},
        {kGlsl, "// @param slider[0] uv \"S\"", "error 1: the name \"uv\" is GLSL's or the engine's own"},
        {kGlsl, "// @param slider[0] slider \"S\"", "error 1: the name \"slider\" is GLSL's or the engine's own"},
        {kGlsl, "// @param slider[0] qv_speed \"S\"", "error 1: the name \"qv_speed\" is GLSL's or the engine's own"},
        {kGlsl, "// @param slider[0] a__b \"S\"", "error 1: the name \"a__b\" is GLSL's or the engine's own"},
        {kToy, "// @param qv_user_slider[0] iTime \"S\"", "error 1: the name \"iTime\" is GLSL's or the engine's own"},
        {kToy, "// @param qv_user_slider[0] fragCoord \"S\"",
         "error 1: the name \"fragCoord\" is GLSL's or the engine's own"},
        {kGlsl, "// @param slider[0] speed \"S\"\n// @param slider[1] speed \"T\"",
         "error 2: the name \"speed\" was given on line 1"},
        {kLua, "-- @param slider[0] speed \"S\"\n-- @param slider[1] speed \"T\"",
         "error 2: the name \"speed\" was given on line 1"},
        {kLua, "-- @param slider[0] end \"S\"", "error 1: the name \"end\" is a Lua keyword"},
        /* no clash: Lua's own locals, words in comments, longer words, a use */
        {kLua, "-- @param slider[0] speed \"S\"\nlocal speed = qv.param.speed", "slider[0] speed \"S\""},
        {kGlsl, "// @param slider[0] speed \"S\"\n// float speed;\n/* c.speed */", "slider[0] speed \"S\""},
        {kGlsl, "// @param slider[0] speed \"S\"\nfloat speedy; float f = speed * 2.0;", "slider[0] speed \"S\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(outcome(c.code, c.dialect), c.expected) << c.code;
}

// A refused name leaves its label and default; the controls stay named.
TEST(ParamNamesTest, ARefusedNameKeepsTheLabelAndDefault)
{
    // The refused name becomes an empty string while its label and default stay, with one error
    // counted.
    qv::ParamAnnotations a = qv::parseParamAnnotations("// @param slider[0] sin \"Speed\" = 2", kGlsl);
    ASSERT_EQ(a.labels.size(), 1u);
    EXPECT_EQ(a.labels[0].name, "");
    EXPECT_EQ(a.labels[0].label, "Speed");
    EXPECT_EQ(a.labels[0].defaults, std::vector<double>{2});
    EXPECT_EQ(a.errorCount, 1u);
}

TEST(ParamNamesTest, MacrosDefineTheNamesAndKeepTheLineCount)
{
    const Case cases[] = {
        {kGlsl, "// @param slider[0] speed \"S\"\n// @param layer[2] src \"L\"\nvoid main(){}",
         "#define speed slider[0]\n#define src layer[2]\n#line 1\n"},
        {kGlsl, "// @param slider[0] \"S\"\nvoid main(){ outColor = vec4(slider[0]); }", ""},
        {kGlsl, "// @param slider[0] sin \"S\"", ""},
        {kLua, "-- @param slider[0] speed \"S\"", ""},
        /* converted Shadertoy code reads the bank under the names it was given */
        {kToy, "void mainImage(out vec4 c, in vec2 p){ c = vec4(iTime * qv_user_slider[0], qv_user_color[1].rg, 1.0); }",
         "#define qv_user_slider slider\n#define qv_user_color color\n#line 1\n"},
        {kToy, "// @param qv_user_point[0] centre \"C\"\nfloat qv_user_slider = 1.0; // qv_user_angle",
         "#define centre point[0]\n#line 1\n"},
        {kToy, "#define qv_user_angle 3.0\nfloat f = qv_user_angle;", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qv::paramNameMacros(c.code, c.dialect), c.expected) << c.code;
}

} // namespace
