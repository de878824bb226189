// The render-time wrapping: pure text, no GL.
#include "translate/shadertoy_wrap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the wrapping puts around the code: the dialect's inputs as defines
// (ending in four spaces, so the code's first line continues that line) and
// a main() that calls mainImage.
const std::string kHead =
    "\n#define iResolution resolution\n#define iTime time\n#define iMouse point[0]\n"
    "#define iTimeDelta (1/fps)\n#define iFrame (fps*time)\n    ";
const std::string kTail = "\nvoid main(){\nmainImage(outColor,uv2xy(uv));\n}\n";

std::string wrapped(std::string code)
{
    qv::wrapShadertoyCode(code);
    return code;
}

// The code sits between head and tail with every byte as it was: nothing
// inside it is rewritten (that is the edit-time conversion's job).
TEST(ShadertoyWrap, CodeSitsUnchangedBetweenDefinesAndMain)
{
    const std::string codes[] = {
        "void mainImage(out vec4 fragColor, in vec2 fragCoord){ fragColor = vec4(1.0); }",
        "",
        std::string("a\0b\r\n\t\xff", 7),
        "vec3 r = iResolution; float t = iTime; // iChannel0 stays for the edit-time rewrite\n",
    };
    for (const std::string &code : codes)
        EXPECT_EQ(wrapped(code), kHead + code + kTail) << code;
}

TEST(ShadertoyWrap, WrappingTwiceNestsTheBlocks)
{
    std::string once = wrapped("x");
    EXPECT_EQ(wrapped(once), kHead + kHead + "x" + kTail + kTail);
}

} // namespace

namespace {

struct LevelCase {
    const char *code;
    unsigned layers;
};

const LevelCase kLevelCases[] = {
    {"fragColor = textureLod(layer[0], uv, 5.0);", 1u << 0},
    {"c = texture(layer[3], uv, 2.0) + texture(layer[4], uv);", 1u << 3},
    {"c = texture(layer[2], f(uv, 1.0)) + textureGrad( iChannel7 , uv, dx, dy);", 1u << 7},
    {"c = texture2DLodEXT(layer[1], vec2(a, b), lod);", 1u << 1},
    {"vec4 blur(sampler2D s) { return textureLod(s, uv, 4.0); }", (1u << 10) - 1},
    {"c = texture(layer[5], uv); float mytextureLod(float a) { return a; } x = mytextureLod(1.0);", 0},
    {"c = texture(layer[0], vec2(uv.x, uv.y));", 0},
};

TEST(ShadertoyLevels, NamesTheLayersSampledWithALevelOrBias)
{
    for (const LevelCase &c : kLevelCases)
        EXPECT_EQ(qv::layersSampledWithLevel(c.code), c.layers) << c.code;
}

} // namespace

namespace {

const LevelCase kNamedCases[] = {
    {"c = texture(layer[2], uv) + texture( layer [ 7 ] , uv);", 1u << 2 | 1u << 7},
    {"#define SRC iChannel4\nc = texture(SRC, uv);", 1u << 4},
    {"// texture(layer[1], uv)\n/* iChannel3 */ c = vec4(1.0);", 0},
    {"c = texture(myiChannel0, uv) + texture(iChannel12, uv) + texture(layer[i], uv) + texture(qv_user_layer[3], uv);", 0},
    {"c = texture(layer[9], uv); /* unterminated iChannel1", 1u << 9},
    {"layer[", 0},
};

TEST(ShadertoyChannels, NamesTheChannelsOutsideComments)
{
    for (const LevelCase &c : kNamedCases)
        EXPECT_EQ(qv::channelsNamed(c.code), c.layers) << c.code;
}

} // namespace
