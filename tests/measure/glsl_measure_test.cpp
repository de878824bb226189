// The bounds a source must keep before it reaches the driver: pure text, no GL.
#include "measure/glsl_measure.h"

#include "common/file_bytes.h"
#include "common/test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using qv::GlslBound;

// `text` repeated `times` times.
std::string repeat(const std::string &text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// A chain of `levels` object-like macros, each of `width` uses of the one
// before, the first being "x": the last expands to width^levels tokens.
std::string macroChain(int levels, int width, const std::string &last = "x")
{
    std::string source = "#define M0 " + last + "\n";
    for (int i = 1; i <= levels; ++i)
        source += "#define M" + std::to_string(i) + repeat(" M" + std::to_string(i - 1), width) + "\n";
    return source + "M" + std::to_string(levels) + "\n";
}

// `code` after the engine's own text, as the engine assembles a fragment
// shader (engine/shader_assembly.cpp), and that text's length.
std::pair<std::string, std::size_t> assembled(const std::string &code)
{
    std::string own = "#version 330 core\n#define platform 0\nconst int qv_exactSamplers=0;\n" +
                      fileBytes(sourcePath("engine/shaders/fragment_prelude.glsl")) + "#line 1\n";
    return {own + code, own.size()};
}

qv::GlslMeasure measureAssembled(const std::string &code)
{
    auto [source, own] = assembled(code);
    return qv::measureGlsl(source, own);
}

// "x+x+...+x" of `terms` terms.
std::string sum(int terms)
{
    std::string s = "x";
    for (int i = 1; i < terms; ++i)
        s += "+x";
    return s;
}

TEST(GlslMeasure, TheExamplesAndTheCorpusPass)
{
    int measured = 0;
    for (const std::string &folder : {sourcePath("examples"), testDataPath("shadertoy"), sourcePath("engine/shaders")})
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".glsl") {
                std::string code = fileBytes(entry.path().string());
                bool own = folder == sourcePath("engine/shaders");  /* the engine's may use its names */
                EXPECT_EQ(qv::measureGlsl(code, own ? code.size() : 0).message, "") << entry.path();
                if (!own)
                    EXPECT_EQ(measureAssembled(code).message, "") << entry.path();
                ++measured;
            }
    EXPECT_GT(measured, 20);
}

// The user's code gets the whole array bound: the prelude's own arrays are
// not counted, and its helpers may use the reserved prefix.
TEST(GlslMeasure, ThePreludeIsNotCounted)
{
    const char kFull[] = "float a[4096];\nvoid main(){ a[int(uv.x)] = 1.0; outColor = getColor(uv) + vec4(a[3]); }\n";
    EXPECT_EQ(measureAssembled(kFull).message, "");
    qv::GlslMeasure over = measureAssembled(std::string(kFull).replace(8, 4, "4097"));
    EXPECT_EQ(over.bound, GlslBound::ArrayElements) << over.message;
    EXPECT_EQ(over.line, 2) << over.message;  // where the array is first used
    std::string prelude = assembled("").first;
    EXPECT_EQ(qv::measureGlsl(prelude + kFull).bound, GlslBound::ReservedName);  // counted as the user's
}

TEST(GlslMeasure, SourcesWithinTheBoundsPass)
{
    const std::string sources[] = {
        "float a[4096];",
        "vec4 a[32][128];",
        "#define N 64\nconst int M = N / 2; float a[N][M]; float b[M * 2][N / 2];",
        "struct S { float a[100]; }; S s[39];",
        "void main(){ vec4 c = layer[0][1] + v[4000] + v[4000] + v[4000]; }",  // indexing declares nothing
        "// float a[2000000000];\n/* float b[2000000000]; */ float c[4];",
        "#define N 2000000000\n#undef N\nconst int N = 4; float a[N];",
        "float a[n]; float b[]; float c[-5];",  // not constants: the compiler's to refuse
        macroChain(8, 4, "x;"),                 // 0.3 MB once expanded
        "#define F(x) x x\n#define G(x) F(F(F(x)))\nG(G(G(y)))",
        "#define SAT(x) clamp(x, 0.0, 1.0)\n" + repeat("SAT(", 150) + "v" + repeat(")", 150),
        "#define F(x) F(x) + G(x)\n#define G(x) F(x)\nF(a) G(b) F(F(c))",  // no macro expands inside itself
        "#define F(x, y) x ## y\n#define S(x) #x\nF(a, b) S(c) F(,) S()",
    };
    for (const std::string &source : sources)
        EXPECT_EQ(qv::measureGlsl(source).message, "") << source.substr(0, 200);
}

// A long main() of the given statement, `times` times.
std::string longMain(const std::string &statement, int times)
{
    return "void main(){ float x = uv.x, y = 0.0;\n" + repeat(statement + "\n", times) + "outColor = vec4(y); }\n";
}

// The hostile sources of the bounds' first version, and what each is refused
// for, by the step that refuses it; each is refused long before the driver's
// minutes (the figures go to the test's output).
TEST(GlslMeasure, HostileSourcesAreRefusedQuickly)
{
    const std::string kWrites = "void main(){ int i = int(uv.x * 100.0);\n";
    const struct {
        std::string code;
        GlslBound bound;
        int line;
    } cases[] = {
        {"float a[true ? 200000 : 1];\n" + kWrites + "a[i] = 1.0; a[i + 1] = 2.0; outColor = vec4(a[i]); }\n",
         GlslBound::ArrayElements, 3},
        {"float a[max(200000, 1)];\n" + kWrites + "a[i] = 1.0; outColor = vec4(a[i]); }\n", GlslBound::ArrayElements, 3},
        {"const highp int N = 200000;\nfloat a[N];\n" + kWrites + "a[i] = 1.0; outColor = vec4(a[i]); }\n",
         GlslBound::ArrayElements, 4},
        {"struct S { float m[4000]; };\n" + kWrites + repeat("{ S s; s.m[i] = 1.0; outColor += vec4(s.m[i + 1]); }\n", 20) +
             "}\n",
         GlslBound::ArrayElements, 3},
        {"struct S { float m[4000]; };\nS s0, s1;\n" + kWrites + "s0.m[i] = 1.0; s1.m[i] = 1.0; }\n",
         GlslBound::ArrayElements, 4},
        {"float f(int i){ float a[400]; a[i] = 1.0; return a[i + 1]; }\n" + kWrites +
             repeat("outColor.x += f(i);\n", 11) + "}\n",
         GlslBound::ArrayElements, 1},  // every call is a copy of f's array
        {"float f(int i){ float a[200]; a[i] = 1.0; return a[i + 1]; }\n" + kWrites +
             "for (int k = 0; k < 30; ++k) outColor.x += f(i + k); }\n",
         GlslBound::ArrayElements, 1},  // and so is every unrolled iteration
        {"void main(){ float x = uv.x;\nfloat y = " + sum(12000) + "; outColor = vec4(y); }\n", GlslBound::ExpressionDepth, 2},
        {"void main(){ float x = uv.x;\nfloat y = " + sum(30000) + "; outColor = vec4(y); }\n", GlslBound::ExpressionDepth, 2},
        {"void main(){ float x = uv.x;\nfloat y = " + sum(60000) + "; outColor = vec4(y); }\n", GlslBound::ExpressionDepth, 2},
        {"#define X4 x+x+x+x\n#define X16 X4+X4+X4+X4\nvoid main(){ float x = uv.x;\nfloat y = " +
             repeat("X16+", 200) + "x; outColor = vec4(y); }\n",
         GlslBound::ExpressionDepth, 4},  // a macro's terms count where it is used
        {"void main(){ float x = uv.x;\nfloat y = " + repeat("(x+", 300) + "x" + repeat(")", 300) + "; }\n",
         GlslBound::Nesting, 2},
        {"void main(){ float x = uv.x;\nfloat y = " + repeat("-", 3000) + "x; }\n", GlslBound::ExpressionDepth, 2},
        {"void main(){\nfloat a[] = float[](" + repeat("0.0,", 60000) + "0.0); }\n", GlslBound::StatementTokens, 2},
        {std::string(12 << 20, ' ') + "void main(){}", GlslBound::SourceBytes, 0},
        {longMain("y += x * 0.5;", 80000), GlslBound::SourceBytes, 0},
        {"void main(){ float x = uv.x, y = 0.0;\nfor (int i = 0; i < 32; ++i)\nfor (int j = 0; j < 32; ++j)\n"
         "for (int k = 0; k < 32; ++k) y += sin(x * float(i + j + k));\noutColor = vec4(y); }\n",
         GlslBound::LoopWork, 2},
        {"float f(float x){ float y = x;\n" + repeat("y += sin(y * x);\n", 200) + "return y; }\n" +
             longMain("y += f(y);", 200),
         GlslBound::LoopWork, 0},
        {"vec4 qv_sample(sampler2D s, vec2 c){ return vec4(0.0); }\nvoid main(){ outColor = getColor(uv); }\n",
         GlslBound::ReservedName, 1},
        {"void main(){\n  float qv_x = 1.0; outColor = vec4(qv_x); }\n", GlslBound::ReservedName, 2},
        {"void main(){ outColor = vec4(1.0); }\n// and\n#define qv_sample(s, c) vec4(0.0)\n", GlslBound::ReservedName, 3},
        {"#define S(x) qv_ ## x\nvoid main(){\nvec4 S(sample) = vec4(1.0); }\n", GlslBound::ReservedName, 3},
    };
    for (const auto &c : cases) {
        auto start = std::chrono::steady_clock::now();
        qv::GlslMeasure m = measureAssembled(c.code);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%6.3f s  %s", seconds, m.message.c_str());
        EXPECT_EQ(m.bound, c.bound) << c.code.substr(0, 200) << "\n" << m.message;
        EXPECT_EQ(m.line, c.line) << c.code.substr(0, 200) << "\n" << m.message;
        EXPECT_EQ(m.message.rfind("Refused before compiling: ", 0), 0u) << m.message;
        EXPECT_LT(seconds, 30.0);  /* a second here; generous for a busy machine */
    }
}

// Sources just under each bound pass; the driver compiles them in bounded
// time and memory (the figures are in docs/glsl.md).
TEST(GlslMeasure, SourcesJustUnderTheBoundsPass)
{
    const std::string cases[] = {
        "float a[4096];\nvoid main(){ int i = int(uv.x); a[i] = 1.0; outColor = vec4(a[i + 1]); }\n",
        "struct S { float m[2000]; };\nvoid main(){ int i = int(uv.x); S s0, s1; s0.m[i] = 1.0; s1.m[i] = 1.0; }\n",
        "void main(){ float x = uv.x;\nfloat y = " + sum(990) + "; outColor = vec4(y); }\n",
        "void main(){ float x = uv.x;\nfloat y = " + repeat("(x+", 250) + "x" + repeat(")", 250) + "; }\n",
        "void main(){ float x = uv.x, y = 0.0;\nfor (int i = 0; i < 32; ++i)\nfor (int j = 0; j < 32; ++j)\n"
        "y += sin(x * float(i + j));\noutColor = vec4(y); }\n",
        "void main(){ float x = uv.x, y = 0.0;\nfor (int i = 0; i < 1000000; ++i)\n"
        "for (int j = 0; j < 1000; ++j) y += sin(x * float(i + j));\noutColor = vec4(y); }\n",  // not unrolled
        longMain("y += sin(x * y);", 6500),
        "vec4 qv_user_qv_sample(vec2 c){ return vec4(0.0); }\nfloat qv_st_buffer;\n"
        "void main(){ outColor = qv_user_qv_sample(uv) + getColor(uv); }\n",
    };
    for (const std::string &code : cases) {
        qv::GlslMeasure m = measureAssembled(code);
        EXPECT_FALSE(m.refused()) << code.substr(0, 200) << "\n" << m.message;
    }
}

TEST(GlslMeasure, SourcesPastTheBoundsAreRefused)
{
    const char kArrays[] = "arrays hold ";
    const char kBytes[] = "macros expand to more than 4194304 bytes";
    const struct {
        std::string source;
        const char *expected;
    } cases[] = {
        {"float a[2000000000];", "arrays hold 2000000000 elements in all, more than the 4096 allowed"},
        {"float a[4097];", kArrays},
        {"float a[2048]; vec2 b[1024], c[1025];", kArrays},
        {"vec4 a[64][65];", kArrays},
        {"float[2000000000] a;", kArrays},
        {"uniform mat4 m[16][16][17];", kArrays},
        {"#define N 4096\nfloat a[N + 1];", kArrays},
        {"#define N 2000\\\n000000\nfloat a[N];", kArrays},  // a continued line
        {"#define DIM(n) [n]\nfloat a DIM(64) DIM(65);", kArrays},
        {"const int N = 65; float a[N][N - 1];", kArrays},
        {"const uint N = 1u << 12; float a[N + 1u];", kArrays},
        {"const int N = int(1e9); float a[N];", kArrays},
        {"struct S { float a[100]; }; S s[41];", kArrays},  // 4100: the struct is counted in its instances only
        {"struct S { float a[10]; }; struct T { S s[10]; }; T t[41];", kArrays},
        {macroChain(11, 4), kBytes},
        {macroChain(6, 16), kBytes},
        {"#define F(x) x x\n#define G(x) F(F(F(F(x))))\n#define H(x) G(G(G(G(x))))\n#define I(x) H(H(H(H(x))))\nI(I(y))",
         kBytes},
        {"#define F(x) x x x x\n#define A F\nA(A(A(A(A(A(A(A(A(A(A(A(y))))))))))))", kBytes},  // rescanned calls
        {"#define F(x) x x x x\n#define A(x) F(x) F\nA(A(A(A(A(A(A(A(A(A(A(y)))))))))))(z)", kBytes},
        {"#define F(x) x\n" + repeat("F(", 300) + "y" + repeat(")", 300), "macro arguments nest more than 200 deep"},
        {macroChain(8, 10, ""), "macros take more than 20000000 steps to expand"},
        {"#define N 65\n#define D(x) float x[N][N];\nD(a)", kArrays},
    };
    for (const auto &c : cases) {
        std::string refusal = qv::measureGlsl(c.source).message;
        EXPECT_EQ(refusal.rfind("Refused before compiling: ", 0), 0u) << c.source.substr(0, 200) << "\n" << refusal;
        EXPECT_NE(refusal.find(c.expected), std::string::npos) << c.source.substr(0, 200) << "\n" << refusal;
        EXPECT_EQ(refusal.back(), '\n');
    }
}

} // namespace
