// qvhost import shadertoy: the website's JSON exports of a few small shaders
// of our own (tests/data/shadertoy_multipass) imported and rendered.
#include "common/run_command.h"
#include "common/scratch_folder.h"
#include "common/test_paths.h"
#include "testhost/images/image_io.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class ImportCli : public ::testing::Test {
protected:
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    std::string data(const std::string &name) const { return sourcePath("tests/data/shadertoy_multipass/" + name); }

    CommandRun run(const std::string &args) const { return runCommand("'" + qvhostPath() + "' " + args + " 2>&1"); }

    std::string imported(const std::string &json)
    {
        CommandRun r = run("import shadertoy '" + data(json) + "' --out '" + path("code.glsl") + "'");
        EXPECT_EQ(r.status, 0) << r.output;
        std::ifstream f(path("code.glsl"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    // Frame `frame` at 24 fps of the imported code, `w` x `h` at 32 bits.
    qvh::Image frame(long frame, int w, int h, const std::string &more = "")
    {
        std::string out = path("f" + std::to_string(frame) + ".exr");
        CommandRun r = run("render --code '" + path("code.glsl") + "' --language shadertoy --depth 32 --size " +
                           std::to_string(w) + "x" + std::to_string(h) + " --time " + std::to_string(frame / 24.0) +
                           more + " --out '" + out + "'");
        EXPECT_EQ(r.status, 0) << r.output;
        return qvh::readImage(out);
    }

    ScratchFolder scratch_{"qv-import"};
    const std::string dir_{scratch_.path()};
};

TEST_F(ImportCli, KeepsPassesChannelsAndSamplers)
{
    std::string code = imported("trail.json");
    std::size_t common = code.find("// @pass Common\n"), a = code.find("// @pass Buffer A\n");
    std::size_t b = code.find("// @pass Buffer B\n// @channel 2 \"Buffer B\" nearest clamp\n"
                              "// @channel 0 \"Buffer A\" nearest clamp\n");
    std::size_t image = code.find("// @pass Image\n// @channel 3 \"Buffer B\" nearest clamp\n");
    ASSERT_NE(common, std::string::npos) << code;
    ASSERT_NE(b, std::string::npos) << code;
    ASSERT_NE(image, std::string::npos) << code;
    EXPECT_TRUE(common < a && a < b && b < image) << code;
    EXPECT_EQ(code.find("// \"Trail\" by quorvel"), 0u) << code;
}

// Life's blinker turns each frame; the keyboard reads as no key pressed.
TEST_F(ImportCli, BlinkerRoundTrip)
{
    std::string code = imported("blinker.json");
    EXPECT_NE(code.find("// @channel 1 \"None\"\n"), std::string::npos) << code;
    EXPECT_NE(code.find("// @channel 0 \"Buffer A\" nearest repeat\n"), std::string::npos) << code;
    for (long f : {0L, 1L, 2L, 5L}) {
        qvh::Image image = frame(f, 10, 10);
        ASSERT_EQ(image.width, 10);
        bool horizontal = f % 2 == 0;
        auto lit = [&](int x, int y) { return image.pixel(x, 9 - y)[0] > 0.5f; };  /* y from the bottom */
        EXPECT_EQ(lit(3, 4), horizontal) << f;
        EXPECT_EQ(lit(5, 4), horizontal) << f;
        EXPECT_EQ(lit(4, 3), !horizontal) << f;
        EXPECT_EQ(lit(4, 5), !horizontal) << f;
        EXPECT_TRUE(lit(4, 4)) << f;
    }
}

// A dot that moves right a pixel a frame, with a trail that halves each frame.
TEST_F(ImportCli, TrailRoundTrip)
{
    imported("trail.json");
    qvh::Image image = frame(6, 16, 10);
    ASSERT_EQ(image.width, 16);
    auto at = [&](int x) { return image.pixel(x, 9 - 4); };
    EXPECT_EQ(at(8)[0], 1.0f);
    EXPECT_EQ(at(8)[1], 1.0f);
    EXPECT_EQ(at(6)[0], 0.0f);
    EXPECT_EQ(at(6)[1], 0.5f);
    EXPECT_EQ(at(5)[1], 0.25f);
}

// A texture of the Image pass reads the layer of its channel.
TEST_F(ImportCli, TextureBecomesALayer)
{
    CommandRun r = run("import shadertoy '" + data("texture.json") + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("// @channel 1 \"Layer 1\" mipmap repeat vflip\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Image, channel 1: the texture is read from layer 1"), std::string::npos) << r.output;
}

TEST_F(ImportCli, RefusesWhatItCannotMap)
{
    const struct {
        const char *json;
        const char *message;
    } cases[] = {
        {"{\"Shader\": {\"renderpass\": [{\"type\": \"image\", \"inputs\": [{\"channel\": 2, \"ctype\": \"cubemap\"}]}]}}",
         "Image, channel 2: a cubemap input cannot be imported"},
        {"{\"renderpass\": [{\"type\": \"buffer\", \"name\": \"Buffer A\", \"outputs\": [{\"id\": \"4dXGR8\"}],"
         " \"inputs\": [{\"channel\": 0, \"ctype\": \"texture\"}]}, {\"type\": \"image\"}]}",
         "Buffer A, channel 0: a texture in a buffer pass"},
        {"{\"renderpass\": [{\"type\": \"sound\", \"name\": \"Sound\"}, {\"type\": \"image\"}]}",
         "Sound: a sound pass cannot be imported"},
        {"{\"renderpass\": [{\"type\": \"buffer\", \"name\": \"Buffer A\"}]}", "no Image pass"},
        {"{\"renderpass\": [{\"type\": \"image\"}, {\"type\": \"image\"}]}", "Image: a second pass of that name"},
        {"[1, 2]", "not a Shadertoy export"},
        {"{\"Shader\": ", "not valid JSON"},
    };
    for (const auto &c : cases) {
        std::ofstream(path("in.json"), std::ios::binary) << c.json;
        CommandRun r = run("import shadertoy '" + path("in.json") + "' --out '" + path("never.glsl") + "'");
        EXPECT_EQ(r.status, 2) << c.json;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(std::ifstream(path("never.glsl")).good()) << c.json;
    }
    CommandRun cube = run("import shadertoy '" + data("cubemap.json") + "'");
    EXPECT_EQ(cube.status, 2);
    EXPECT_NE(cube.output.find("Image, channel 2: a cubemap input cannot be imported"), std::string::npos);
}

} // namespace
