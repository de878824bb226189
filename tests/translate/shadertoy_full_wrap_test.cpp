// The full render-time wrapping: pure text, no GL (the values each input
// reads are checked with GL in tests/shadertoy).
#include "translate/shadertoy_full_wrap.h"
#include "translate/shadertoy_wrap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string fullyWrapped(std::string code)
{
    qv::wrapShadertoyCodeFull(code);
    return code;
}

size_t occurrences(const std::string &text, const std::string &needle)
{
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// Everything but #extension lines (see below) is kept as it is.
TEST(ShadertoyFullWrap, KeepsEveryByteOfTheCodeBetweenHeadAndTail)
{
    std::string code("#define A 1\na\0b\r\n\t\xff", 19);
    EXPECT_EQ(fullyWrapped(code), qv::kShadertoyFullHead + code + qv::kShadertoyFullTail);
}

// The code's first line may be a directive: it must start a line of its own.
TEST(ShadertoyFullWrap, HeadEndsALineAndCallsMainImageLikeTheOrdinaryOne)
{
    std::string head = qv::kShadertoyFullHead;
    EXPECT_EQ(head.back(), '\n');
    EXPECT_EQ(std::string(qv::kShadertoyFullTail), std::string(qv::kShadertoyTail));
}

// Every input the website gives a single-pass shader is defined once.
TEST(ShadertoyFullWrap, DefinesEveryWebsiteInputOnce)
{
    const std::string head = qv::kShadertoyFullHead;
    for (const char *input : {"iResolution", "iTime", "iGlobalTime", "iTimeDelta", "iFrameRate", "iFrame", "iMouse",
                              "iDate", "iSampleRate", "iChannelTime", "iChannelResolution", "iChannel0", "iChannel1",
                              "iChannel2", "iChannel3", "iChannel9", "HW_PERFORMANCE"}) {
        SCOPED_TRACE(input);
        EXPECT_EQ(occurrences(head, std::string("#define ") + input + " "), 1u);
    }
}

// The mouse that follows the point changes the head's one point 0, iMouse's,
// and nothing else: no other input, and no line count, which compile
// messages rely on.
TEST(ShadertoyFullWrap, TheMouseThatFollowsThePointChangesOnlyTheMouse)
{
    const std::string follows = "vec2(point[0].x,resolution.y-point[0].y)";
    for (const char *head : {qv::kShadertoyHead, qv::kShadertoyFullHead}) {
        SCOPED_TRACE(head);
        EXPECT_EQ(qv::headWithMouse(head, qv::ShadertoyMouse::PointAsStored), head);
        std::string changed = qv::headWithMouse(head, qv::ShadertoyMouse::FollowsPoint);
        size_t at = changed.find(follows);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(changed.replace(at, follows.size(), "point[0]"), head);
    }
}

struct ExtensionCase {
    const char *code;
    const char *expected;
};

TEST(ShadertoyFullWrap, AdaptsExtensionAndInputDirectivesOnly)
{
    const ExtensionCase cases[] = {
        {"#extension GL_OES_standard_derivatives : enable\nfloat a;", "//extension GL_OES_standard_derivatives : enable\nfloat a;"},
        {"  \t# extension GL_EXT_shader_texture_lod : require", "  \t// extension GL_EXT_shader_texture_lod : require"},
        {"float a;\r\n#extension X : enable\r\n#extension Y : enable", "float a;\r\n//extension X : enable\r\n//extension Y : enable"},
        {"#define extension 1\nint b = 2; // #extension\n#extensions", "#define extension 1\nint b = 2; // #extension\n#extensions"},
        {"#define iResolution vec3(800.0, 450.0, 1.0)\n", "#undef iResolution\n#line 1\n#define iResolution vec3(800.0, 450.0, 1.0)\n"},
        {"x;\n  # define iMouse(a) a\n#define iMouseX 1\n#undef iTime", "x;\n#undef iMouse\n#line 2\n  # define iMouse(a) a\n#define iMouseX 1\n#undef iTime"},
        {"#define iTime (iTime * 0.5)\nfloat t = iTime;", "#undef iTime\n#line 1\n#define iTime (time * 0.5)\nfloat t = iTime;"},
        {"a;\n#define iFrame (iFrame+iFrames+xiFrame)\n#define iDate iDate",
         "a;\n#undef iFrame\n#line 2\n#define iFrame (int(floor(fps*time+0.5))+iFrames+xiFrame)\n#undef iDate\n#line 3\n"
         "#define iDate vec4(2000.0,0.0,1.0+floor(time/86400.0),mod(time,86400.0))"},
        {"#define R iResolution\n#ifdef iTime\n#endif", "#define R iResolution\n#ifdef iTime\n#endif"},
        {"#", "#"},
        {"", ""},
    };
    for (const ExtensionCase &c : cases) {
        SCOPED_TRACE(c.code);
        std::string code = c.code;
        qv::adaptDirectives(code);
        EXPECT_EQ(code, c.expected);
        EXPECT_EQ(fullyWrapped(c.code), qv::kShadertoyFullHead + std::string(c.expected) + qv::kShadertoyFullTail);
    }
}

// Text put in front of the code ends in "#line 1"; the count follows it, as
// it follows any #line of the code.
TEST(ShadertoyFullWrap, TheLineCountFollowsLineDirectives)
{
    std::string code = "#define gain slider[0]\n#line 1\nx;\n#define iTime 1.0\n#line 99999999999\n#define iFrame 2\n";
    qv::adaptDirectives(code);
    EXPECT_EQ(code, "#define gain slider[0]\n#line 1\nx;\n#undef iTime\n#line 2\n#define iTime 1.0\n"
                    "#line 99999999999\n#undef iFrame\n#line 4\n#define iFrame 2\n");
}

} // namespace
