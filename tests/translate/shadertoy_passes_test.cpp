/*
 * Tests parseShadertoyPasses, which splits one code text into Common, Buffer A to D and Image
 * passes at "// @pass" lines and reads each pass's "// @channel" lines into a table of ten
 * channels. They also test passSource, which builds the text a pass is compiled from. Text with no
 * marker stays a single-pass Image, byte for byte. Passes may come in any order, and buffers are
 * numbered by letter. Every error message names the pass and a line counted from that pass's
 * marker.
 */
#include "translate/shadertoy_passes.h"

#include <gtest/gtest.h>

namespace {

using qv::ChannelFilter;
using qv::ChannelSource;
using qv::ChannelWrap;
using qv::PassKind;

// "@channels" is not the marker "@channel", so the whole text, CRLF included, is plain Image code.
// For a single-pass program, passSource adds no Common text and no #line.
TEST(ShadertoyPassesTest, CodeWithoutMarkersIsOneImagePassByteForByte)
{
    const std::string code = "// @channels are not a marker\r\nvoid mainImage(out vec4 c, in vec2 p) { c = vec4(1.0); }";
    qv::PassParse parse = qv::parseShadertoyPasses(code);
    ASSERT_TRUE(parse.ok) << parse.error;
    EXPECT_FALSE(parse.program.multipass);
    EXPECT_EQ(parse.program.image.code, code);
    EXPECT_TRUE(parse.program.buffers.empty());
    EXPECT_EQ(qv::passSource(parse.program, parse.program.image), code);
    EXPECT_FALSE(parse.program.image.channels[0].declared);
}

// Markers are matched loosely: leading spaces, extra spaces after "//" and "@pass", the short form
// "Buf b", trailing spaces, and a lowercase "buffer a" source all parse.
TEST(ShadertoyPassesTest, SplitsPassesInAnyOrderAndReadsChannelLines)
{
    const std::string code = "// a licence line\n"
                             "// @pass Image\n"
                             "// @channel 0 \"Buffer B\"\n"
                             "void mainImage(out vec4 c, in vec2 p) { c = f(); }\n"
                             "  //   @pass   Buf b  \n"
                             "// @channel 3 \"Buffer B\" nearest repeat\n"
                             "// @channel 1 \"buffer a\" mipmap vflip\n"
                             "// @channel 9 \"Layer 7\" clamp\n"
                             "// @channel 4 \"None\"\n"
                             "B\n"
                             "// @pass Common\n"
                             "vec4 f() { return vec4(1.0); }\n"
                             "// @pass Buffer A\n"
                             "A\n";
    qv::PassParse parse = qv::parseShadertoyPasses(code);
    ASSERT_TRUE(parse.ok) << parse.error;
    const qv::ShadertoyProgram &p = parse.program;
    EXPECT_TRUE(p.multipass);
    EXPECT_EQ(p.common, "vec4 f() { return vec4(1.0); }\n");
    ASSERT_EQ(p.buffers.size(), 2u);
    // Buffers are ordered by letter, not by position: Buffer A, written last, is buffers[0] with
    // number 0.
    EXPECT_EQ(p.buffers[0].buffer, 0);
    EXPECT_EQ(p.buffers[0].code, "A\n");
    EXPECT_EQ(p.buffers[1].buffer, 1);
    EXPECT_EQ(p.image.channels[0].source, ChannelSource::Buffer);
    EXPECT_EQ(p.image.channels[0].index, 1);
    const auto &ch = p.buffers[1].channels;
    EXPECT_EQ(ch[3].filter, ChannelFilter::Nearest);
    EXPECT_EQ(ch[3].wrap, ChannelWrap::Repeat);
    EXPECT_FALSE(ch[3].vflip);
    EXPECT_EQ(ch[1].index, 0);
    EXPECT_EQ(ch[1].filter, ChannelFilter::Mipmap);
    EXPECT_TRUE(ch[1].vflip);
    EXPECT_EQ(ch[1].line, 2);
    EXPECT_EQ(ch[9].source, ChannelSource::Layer);
    EXPECT_EQ(ch[9].index, 7);
    // With no filter option the filter defaults to Linear; "clamp" set only the wrap.
    EXPECT_EQ(ch[9].filter, ChannelFilter::Linear);
    // Channel 0 has no line, so it is undeclared. Channel 4's "None" line still declares it, with
    // source None.
    EXPECT_FALSE(ch[0].declared);
    EXPECT_EQ(ch[4].source, ChannelSource::None);
    EXPECT_EQ(qv::passSource(p, p.buffers[0]), "vec4 f() { return vec4(1.0); }\n#line 1\nA\n");
}

TEST(ShadertoyPassesTest, CodeBeforeTheFirstMarkerIsTheImagePass)
{
    qv::PassParse parse = qv::parseShadertoyPasses("image code\n// @pass Buffer C\nC\n");
    ASSERT_TRUE(parse.ok) << parse.error;
    EXPECT_EQ(parse.program.image.code, "image code\n");
    ASSERT_EQ(parse.program.buffers.size(), 1u);
    // Buffer C is number 2.
    EXPECT_EQ(parse.program.buffers[0].buffer, 2);
}

TEST(ShadertoyPassesTest, ErrorsNameThePassAndItsLine)
{
    const struct {
        const char *code;
        const char *error;
    } cases[] = {
        {"// @pass Buffer E\n", "Image, line 1: unknown pass \"Buffer E\" (Common, Buffer A to D, Image)"},
        {"// @pass Buffer A\nx\n// @pass Buf A\n", "Buffer A, line 2: a second Buffer A pass"},
        {"x\n// @pass Image\n", "Image, line 2: a second Image pass"},
        {"// @pass Buffer A\n\n// @channel 12 \"Buffer A\"\n",
         "Buffer A, line 2: a channel line needs a channel number from 0 to 9"},
        {"// @pass Buffer A\n// @channel 0 Buffer A\n",
         "Buffer A, line 1: the channel's source needs quotes: \"Buffer A\" or \"Layer 0\""},
        {"// @pass Buffer A\n// @channel 0 \"Sound\"\n",
         "Buffer A, line 1: unknown channel source \"Sound\" (Buffer A to D, Layer 0 to 9, or None)"},
        {"// @pass Buffer A\n// @channel 0 \"Layer 10\"\n",
         "Buffer A, line 1: unknown channel source \"Layer 10\" (Buffer A to D, Layer 0 to 9, or None)"},
        {"// @pass Buffer A\n// @channel 0 \"Buffer A\" cubic\n",
         "Buffer A, line 1: unknown channel option \"cubic\" (nearest, linear, mipmap, clamp, repeat, vflip)"},
        {"// @pass Buffer A\n// @channel 0 \"Buffer A\"\n// @channel 0 \"Buffer A\"\n",
         "Buffer A, line 2: channel 0 has two channel lines"},
        {"// @pass Common\n// @channel 0 \"Layer 0\"\n", "Common, line 1: the Common pass has no channels"},
        {"// @pass Buffer A\nx\n", "Image: the code has passes but no Image pass (\"// @pass Image\")"},
        {"// @pass Image\nx\n// @pass Buffer B\n// @channel 2 \"Buffer C\"\n",
         "Buffer B, line 1: channel 2 reads Buffer C, which the code does not have"},
        {"// @channel 0 \"Buffer A\"\nx\n", "Image, line 1: channel 0 reads Buffer A, which the code does not have"},
    };
    for (const auto &c : cases) {
        // Every case must fail with exactly its message.
        qv::PassParse parse = qv::parseShadertoyPasses(c.code);
        EXPECT_FALSE(parse.ok) << c.code;
        EXPECT_EQ(parse.error, c.error) << c.code;
    }
}

} // namespace
