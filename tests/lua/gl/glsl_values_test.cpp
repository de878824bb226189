// qv.glsl's table of named values: each reaches its uniform, the program is
// compiled once for the code whatever the values, and a value the program
// has no place for stops the script with an error that names it.
#include "common/lua_fixture.h"
#include "lua/lua_check.h"
#include "common/engine_probe.h"
#include "engine/thread_engines.h"

namespace {

class GlslValuesTest : public LuaTest {
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        frame(4, 3, 32);  // floats: what the shader wrote comes back exactly
    }
    std::vector<float> out(int x, int y) { return output_->get<float>(x, y); }
    uint64_t compiled(qv::GLSLCore &engine) { return qv::EngineProbe(engine)->programs.built; }
};

struct ValueCase {
    const char *declaration;  // of `v`
    const char *expression;   // the colour written, from `v`
    const char *value;        // Lua
    std::vector<float> argb;
};

// An ARGB pixel of the output written as vec4(r, g, b, 1.0) by the shader.
const ValueCase kValueCases[] = {
    {"float v", "vec4(v, 0.0, 0.0, 1.0)", "0.25", {1, 0.25f, 0, 0}},
    {"vec2 v", "vec4(v, 0.0, 1.0)", "{0.5, 0.75}", {1, 0.5f, 0.75f, 0}},
    {"vec3 v", "vec4(v, 1.0)", "{0.125, 0.25, 0.5}", {1, 0.125f, 0.25f, 0.5f}},
    {"vec4 v", "v.wzyx", "{1, 0.5, 0.25, 0.125}", {1, 0.125f, 0.25f, 0.5f}},
    {"int v", "vec4(float(v) / 4.0, 0.0, 0.0, 1.0)", "3", {1, 0.75f, 0, 0}},
    {"ivec3 v", "vec4(vec3(v) / 4.0, 1.0)", "{1, 2, 4}", {1, 0.25f, 0.5f, 1}},
    {"bool v", "vec4(v ? 1.0 : 0.5, 0.0, 0.0, 1.0)", "1", {1, 1, 0, 0}},
    {"bvec2 v", "vec4(v.x ? 1.0 : 0.5, v.y ? 1.0 : 0.5, 0.0, 1.0)", "{0, 2}", {1, 0.5f, 1, 0}},
};

std::string shader(const ValueCase &c)
{
    return std::string("uniform ") + c.declaration + "; void main(){ outColor = " + c.expression + "; }";
}

TEST_F(GlslValuesTest, EachShapeReachesItsUniform)
{
    for (const ValueCase &c : kValueCases) {
        EXPECT_EQ(run("qv.glsl('" + shader(c) + "', {v = " + c.value + "}) return 'ok'"), "ok") << c.declaration;
        EXPECT_EQ(out(3, 2), c.argb) << c.declaration;
    }
}

TEST_F(GlslValuesTest, FullGlslTakesValuesToo)
{
    std::string source = "#version 330 core\\nout vec4 o;\\nuniform vec2 v;\\nvoid main(){ o = vec4(v, 0.0, 1.0); }";
    EXPECT_EQ(run("qv.full_glsl('" + source + "', {v = {0.5, 0.25}}) return 'ok'"), "ok");
    EXPECT_EQ(out(0, 0), (std::vector<float>{1, 0.5f, 0.25f, 0}));
}

// The flag still comes last: after the values, it makes the pass read the output.
TEST_F(GlslValuesTest, TheOutputFlagFollowsTheValues)
{
    run("qv.glsl('void main(){ outColor = vec4(0.5, 0.0, 0.0, 1.0); }') "
        "qv.glsl('uniform float g; void main(){ vec4 c = getColor(OUTPUT_LAYER_INDEX, uv); "
        "outColor = vec4(c.r * g, 0.0, 0.0, 1.0); }', {g = 1.5}, true)");
    EXPECT_EQ(out(1, 1), (std::vector<float>{1, 0.75f, 0, 0}));
    EXPECT_EQ(error("qv.glsl('void main(){}', {}, 1)"), qv::kBooleanExpected);
}

// Every frame's value through one compiled program: the count of programs the
// engine built grows by one for the code, not by one for each value.
TEST_F(GlslValuesTest, NewValuesDoNotCompileTheCodeAgain)
{
    qv::GLSLCore &engine = qv::luaGlslEngine();
    const char code[] = "uniform float gain; void main(){ outColor = vec4(gain, 0.0, 0.0, 1.0); } // reused";
    run(std::string("qv.glsl('") + code + "', {gain = 0})");  // built here, or by an earlier run of this test
    uint64_t before = compiled(engine);
    for (int frame = 1; frame <= 4; ++frame) {
        run(std::string("qv.glsl('") + code + "', {gain = " + std::to_string(frame) + " / 8})");
        EXPECT_EQ(out(2, 1)[1], frame / 8.0f) << frame;
    }
    EXPECT_EQ(compiled(engine), before);
    run(std::string("qv.glsl('") + code + " ', {gain = 1})");  // other code text: one more program
    EXPECT_EQ(compiled(engine), before + 1);
}

struct ErrorCase {
    const char *call;
    const char *message;
};

const char kUsesGain[] = "'uniform float gain; uniform ivec2 steps; uniform mat2 m; uniform float list[2]; "
                         "void main(){ outColor = vec4(gain + float(steps.x) + m[0][0] + list[1]); }'";

TEST_F(GlslValuesTest, ValuesWithoutAPlaceAreErrorsThatNameThem)
{
    const ErrorCase cases[] = {
        {"{gian = 1}", "Uniform 'gian' is not an active uniform of the pass (declared and read by the code)"},
        {"{time = 1}", "Uniform 'time' is set by the engine; give the pass a uniform of its own"},
        {"{m = {1, 2, 3, 4}}", "Uniform 'm' is not a float, int or bool, nor a vector of them"},
        {"{list = {1, 2}}", "Uniform 'list' is not a float, int or bool, nor a vector of them"},
        {"{gain = {1, 2}}", "Uniform 'gain' holds 1 number(s): a number, or a table of that many, should be sent"},
        {"{steps = 1}", "Uniform 'steps' holds 2 number(s): a number, or a table of that many, should be sent"},
        {"{steps = {1, 2.5}}", "Uniform 'steps' is an integer: a 32-bit integer should be sent"},
        {"{steps = {1, 2^40}}", "Uniform 'steps' is an integer: a 32-bit integer should be sent"},
        {"{gain = '1'}", "Wrong parameter type: Uniform 'gain' should be sent a number or a table of 2 to 4 numbers"},
        {"{gain = {1, 2, 3, 4, 5}}", "Wrong parameter type: Uniform 'gain' should be sent a number or a table of 2 to 4 numbers"},
        {"{gain = {1, 'x'}}", "Wrong parameter type: Uniform 'gain' should be sent a number or a table of 2 to 4 numbers"},
        {"{1}", qv::kUniformNameExpected},
        {"{zz = 1, gain = 1, aa = 1}", "Uniform 'aa' is not an active uniform of the pass (declared and read by the code)"},
    };
    for (const ErrorCase &c : cases) {
        EXPECT_EQ(error(std::string("qv.glsl(") + kUsesGain + ", " + c.call + ") return 'went on'"), c.message)
            << c.call;
        EXPECT_EQ(out(0, 0), (std::vector<float>{0, 0, 0, 0})) << c.call << ": nothing drawn";
    }
}

} // namespace
