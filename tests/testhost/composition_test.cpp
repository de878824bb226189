// The simulator's compositions, image files and AEGP layer, comp and effect
// calls: what the SmartFX tests build on.
#include "common/declared_tiff.h"
#include "common/host_fixture.h"
#include "common/scratch_folder.h"
#include "testhost/images/composition.h"
#include "testhost/images/image_io.h"
#include "common/test_paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using qvh::Image;
using qvh::World;

TEST(World, RowsArePaddedAndPixelsAreAlphaRedGreenBlue)
{
    // Bytes per pixel are 4, 8 and 16 at depths 8, 16 and 32. With 12 padding bytes, a 5-pixel row
    // at depth 8 is 32 bytes. Pixel (2,1) lies one row plus two pixels past (0,0).
    const struct { int depth; A_long bpp; } cases[] = {{8, 4}, {16, 8}, {32, 16}};
    for (auto c : cases) {
        World w(5, 3, c.depth, 12);
        EXPECT_EQ(w.pf().rowbytes, 5 * c.bpp + 12) << c.depth;
        EXPECT_EQ(w.pixelAddress(2, 1) - w.pixelAddress(0, 0), w.pf().rowbytes + 2 * c.bpp) << c.depth;
        const float rgba[4] = {1.0f, 0.5f, 0.0f, 1.0f};
        w.write(2, 1, rgba);
        float back[4];
        w.read(2, 1, back);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(back[i], rgba[i], 1.0f / 255) << c.depth;
    }
    // No padding argument is given here. Alpha comes first in memory, so half alpha lands on 128
    // in byte 0 and full red is 255 in byte 1.
    World w8(1, 1, 8);
    const float red[4] = {1, 0, 0, 0.5f};
    w8.write(0, 0, red);
    const unsigned char *p = w8.pixelAddress(0, 0);
    EXPECT_EQ(p[0], 128);  /* alpha first */
    EXPECT_EQ(p[1], 255);
    World w16(1, 1, 16);
    w16.write(0, 0, red);
    // At 16 bits, full red is stored as 32768, so channel values here run from 0 to 32768.
    EXPECT_EQ(reinterpret_cast<const uint16_t *>(w16.pixelAddress(0, 0))[1], 32768);
}

TEST(World, FromImageKeepsOriginAndPaddingApart)
{
    Image image = qvh::testPattern(16, 8);
    // Depth 16 with 8 padding bytes gives rowbytes of 16 pixels × 8 bytes + 8 = 136. Converting
    // back must recover every sample within one 1/32768 step.
    auto world = World::fromImage(image, 16, 8);
    EXPECT_EQ(world->pf().rowbytes, 16 * 8 + 8);
    Image back = world->toImage();
    for (std::size_t i = 0; i < image.rgba.size(); ++i)
        ASSERT_NEAR(back.rgba[i], image.rgba[i], 1.0f / 32768) << i;
}

TEST(TestPattern, IsOpaqueBarsOverARamp)
{
    // In the 80×20 pattern, red is 0.75 at the top-left and 0 at the top-right. Green is 0 at the
    // bottom-left and blue is 1 at the bottom-right. Alpha is 1 everywhere.
    Image p = qvh::testPattern(80, 20);
    EXPECT_FLOAT_EQ(p.pixel(0, 0)[0], 0.75f);
    EXPECT_FLOAT_EQ(p.pixel(79, 0)[0], 0.0f);
    EXPECT_FLOAT_EQ(p.pixel(0, 19)[1], 0.0f);
    EXPECT_FLOAT_EQ(p.pixel(79, 19)[2], 1.0f);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(p.pixel(x, y)[3], 1.0f);
}

// Gives each test its own scratch folder to write into.
class ImageFiles : public ::testing::Test {
protected:
    std::string path(const char *name) { return dir_ + "/" + name; }
    ScratchFolder scratch_{"qv-images"};
    // Declared after scratch_, so it is initialised from a folder that already exists.
    const std::string dir_{scratch_.path()};
};

TEST_F(ImageFiles, PngRoundTripsAtEightAndSixteenBits)
{
    Image image(7, 5);
    // The value i % 256 / 255 hits exact 8-bit levels, so 8 bits must match within 1e-6 and 16
    // bits within one step.
    for (std::size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = static_cast<float>(i % 256) / 255.0f;
    for (int bits : {8, 16}) {
        qvh::writeImage(path("a.png"), image, bits);
        Image back = qvh::readImage(path("a.png"));
        ASSERT_EQ(back.width, 7);
        ASSERT_EQ(back.height, 5);
        for (std::size_t i = 0; i < image.rgba.size(); ++i)
            ASSERT_NEAR(back.rgba[i], image.rgba[i], bits == 8 ? 1e-6 : 1.0 / 65535) << bits;
    }
}

// Smooth rows, steps, noise and a flat area: each of the writer's row
// filters wins somewhere, and every one must undo to the same samples.
TEST_F(ImageFiles, PngRowFiltersRoundTripExactly)
{
    // A width of 67 makes the row length uneven. Rows fall into four bands of six: rows 0–5 are a
    // smooth ramp (x+c)/70, rows 6–11 are steps, rows 12–17 are noise and rows 18–23 are a flat
    // 0.5.
    Image image(67, 24);
    unsigned state = 12345;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 4; ++c) {
                // The noise comes from bits 8 to 23 of the state, scaled to [0, 1]. The fixed seed
                // makes every run use the same samples.
                state = state * 1103515245u + 12345u;
                float noise = static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f;
                // Example for a step row: at y = 7, 119 % 5 = 4, which gives 1.0.
                float value = y < 6 ? (x + c) / 70.0f : y < 12 ? (y * 17 % 5) / 4.0f : y < 18 ? noise : 0.5f;
                image.pixel(x, y)[c] = value;
            }
    for (int bits : {8, 16}) {
        float scale = bits == 8 ? 255.0f : 65535.0f;
        qvh::writeImage(path("f.png"), image, bits);
        Image back = qvh::readImage(path("f.png"));
        ASSERT_EQ(back.width, image.width);
        for (std::size_t i = 0; i < image.rgba.size(); ++i)
            ASSERT_EQ(std::lround(back.rgba[i] * scale), std::lround(image.rgba[i] * scale)) << bits << " bits, " << i;
    }
}

// Each colour type as straight RGBA, and a PNG known by its signature
// whatever its name.
TEST_F(ImageFiles, PngColourTypesReadAsStraightRgba)
{
    // Expected straight RGBA per file. Grey fills R, G and B alike. Palette transparency shows up
    // only in alpha, and the colour is left unscaled.
    const struct {
        const char *file;
        std::vector<float> rgba;
    } rows[] = {
        {"grey8.png", {0, 0, 0, 1, 0.2f, 0.2f, 0.2f, 1, 0.8f, 0.8f, 0.8f, 1, 1, 1, 1, 1}},
        {"grey-alpha16.png", {1000 / 65535.0f, 1000 / 65535.0f, 1000 / 65535.0f, 1, 1, 1, 1, 32768 / 65535.0f}},
        {"palette-trns.png", {1, 0, 0, 1, 0, 0, 1, 0.2f}},
        {"rgb8.png", {10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1}},
    };
    for (const auto &row : rows) {
        std::string file = testDataPath("png/") + row.file;
        Image image = qvh::readImage(file);
        ASSERT_EQ(image.rgba.size(), row.rgba.size()) << row.file;
        for (std::size_t i = 0; i < row.rgba.size(); ++i)
            EXPECT_NEAR(image.rgba[i], row.rgba[i], 1e-6f) << row.file << " sample " << i;
    }
    // The PNG is copied under a .data name. Reading it still works, so the format is found from
    // the bytes rather than the extension.
    std::system(("cp '" + testDataPath("png/rgb8.png") + "' '" + path("rgb8.data") + "'").c_str());
    EXPECT_NEAR(qvh::readImage(path("rgb8.data")).rgba[1], 20 / 255.0f, 1e-6f);
}

TEST_F(ImageFiles, SixteenBitHostValuesSurviveAPng)
{
    World w(33, 1, 16);
    // The values x × 1024 run from 0 up to 32768 at x = 32, covering the whole 16-bit host range,
    // and must survive a 16-bit PNG exactly.
    for (int x = 0; x < 33; ++x)
        for (int c = 0; c < 4; ++c)
            reinterpret_cast<uint16_t *>(w.pixelAddress(x, 0))[c] = static_cast<uint16_t>(x * 1024);
    qvh::writeImage(path("w.png"), w.toImage(), 16);
    auto back = World::fromImage(qvh::readImage(path("w.png")), 16);
    for (int x = 0; x < 33; ++x)
        EXPECT_EQ(reinterpret_cast<const uint16_t *>(back->pixelAddress(x, 0))[1], x * 1024);
}

TEST_F(ImageFiles, ExrKeepsFloatsOutsideTheUnitRange)
{
    Image image(3, 2);
    // Only red carries the tests: negative, above one, tiny, NaN. Despite depth 8, EXR stores
    // floats, so values are compared exactly, and NaN is checked with isnan since it never equals
    // itself.
    const float values[] = {-0.5f, 3.0f, 1e-7f, 0.25f, std::nanf(""), 1.0f};
    for (int i = 0; i < 6; ++i)
        image.rgba[i * 4] = values[i], image.rgba[i * 4 + 3] = 1.0f;
    qvh::writeImage(path("f.exr"), image, 8);
    Image back = qvh::readImage(path("f.exr"));
    ASSERT_EQ(back.width, 3);
    for (int i = 0; i < 6; ++i) {
        if (std::isnan(values[i]))
            EXPECT_TRUE(std::isnan(back.rgba[i * 4]));
        else
            EXPECT_EQ(back.rgba[i * 4], values[i]);
    }
}

TEST_F(ImageFiles, BadFilesAreNamedInTheError)
{
    // An unknown or missing extension is refused. Case is ignored ("OUT.PNG"), and a dot in a
    // folder name does not count as the extension.
    EXPECT_THROW(qvh::checkOutputName("out.xyz"), std::runtime_error);
    EXPECT_THROW(qvh::checkOutputName("out"), std::runtime_error);
    EXPECT_NO_THROW(qvh::checkOutputName("OUT.PNG"));
    EXPECT_NO_THROW(qvh::checkOutputName("a.b/frame.exr"));
    try {
        qvh::readImage(path("missing.png"));
        FAIL();
    } catch (const std::runtime_error &e) {
        // The error must begin its message with the file name.
        EXPECT_NE(std::string(e.what()).find("missing.png: cannot open"), std::string::npos) << e.what();
    }
    // Text saved under a .png name must be refused, not decoded.
    std::FILE *f = std::fopen(path("text.png").c_str(), "w");
    std::fputs("not an image at all", f);
    std::fclose(f);
    EXPECT_THROW(qvh::readImage(path("text.png")), std::runtime_error);
}

// A 68-byte PNG whose header claims 100000x100000 pixels is refused from its
// header, before the pixel memory would be asked for.
TEST_F(ImageFiles, DeclaredSizeIsCheckedBeforeAllocating)
{
    try {
        qvh::readImage(testDataPath("huge-header.png"));
        FAIL();
    } catch (const std::runtime_error &e) {
        // The message quotes the size the header declares.
        EXPECT_NE(std::string(e.what()).find("declares 100000x100000 pixels"), std::string::npos) << e.what();
    }
}

// Channels and bytes count as well as sides: a few hundred bytes of TIFF
// header must not make a read take gigabytes. Every row is within the side
// and pixel limits.
TEST_F(ImageFiles, DecodedBytesAreCheckedBeforeAllocating)
{
    const struct {
        uint32_t width, height;
        uint16_t channels;
        const char *refusal;
    } rows[] = {
        {2048, 2048, 256, "declares 2048x2048 pixels of 256 channels, 5248 MB once decoded"},
        {16384, 16384, 1, "declares 16384x16384 pixels of 1 channel, 9472 MB once decoded"},
        {8192, 8192, 3, "declares 8192x8192 pixels of 3 channels, 3008 MB once decoded"},
    };
    // For each row, the error must name the file, the declared pixels, channels and decoded
    // megabytes, and the 2048 MB limit.
    for (const auto &row : rows) {
        declared_tiff::write(path("h.tif"), row.width, row.height, row.channels);
        try {
            qvh::readImage(path("h.tif"));
            ADD_FAILURE() << row.refusal;
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(row.refusal), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("h.tif: "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("2048 MB of decoded pixels"), std::string::npos) << e.what();
        }
    }
}

// Every output type by extension and depth, written and read back: straight
// (unpremultiplied) colour under a half-transparent alpha comes back as it
// was, within the type's step; half and float keep values outside [0, 1].
TEST_F(ImageFiles, FormatsKeepColourAndAlphaAsTheyAre)
{
    using qvh::SampleType;
    // Maps extension and depth to a sample type. PNG at 32 bits falls back to UInt16, TIFF at 32
    // gives Float, and EXR is Float unless half is asked for. A step is half of one level, or 0
    // for exact.
    const struct {
        const char *name;
        int depth;
        bool half;
        SampleType expected;
        float step;  // 0: exact
        bool alpha, unbounded;
    } rows[] = {
        {"a.png", 8, false, SampleType::UInt8, 0.5f / 255, true, false},
        {"a.png", 16, false, SampleType::UInt16, 0.5f / 65535, true, false},
        {"a.png", 32, false, SampleType::UInt16, 0.5f / 65535, true, false},
        {"a.tif", 8, false, SampleType::UInt8, 0.5f / 255, true, false},
        {"a.tiff", 16, false, SampleType::UInt16, 0.5f / 65535, true, false},
        {"a.tif", 32, false, SampleType::Float, 0, true, true},
        {"a.exr", 8, false, SampleType::Float, 0, true, true},
        {"a.exr", 32, true, SampleType::Half, 1e-3f, true, true},
        {"a.dpx", 16, false, SampleType::UInt16, 0.5f / 65535, true, false},
        {"a.jpg", 16, false, SampleType::UInt8, 0, false, false},
    };
    Image image(2, 1);
    // The first pixel lies within [0, 1]. The second has 1.5 and −0.25 under alpha 0.25. Bounded
    // types must clamp these to 1 and 0, while Float and Half keep them.
    const float pixels[8] = {0.8f, 0.2f, 0.6f, 0.5f, 1.5f, -0.25f, 0.0f, 0.25f};
    std::copy(pixels, pixels + 8, image.rgba.begin());
    for (const auto &row : rows) {
        SampleType type = qvh::sampleTypeFor(row.name, row.depth, row.half);
        EXPECT_EQ(type, row.expected) << row.name << " " << row.depth;
        qvh::writeImage(path(row.name), image, type);
        Image back = qvh::readImage(path(row.name));
        ASSERT_EQ(back.width, 2) << row.name;
        if (!row.alpha) {  /* JPEG: lossy and subsampled, so only its dropped alpha is checked */
            EXPECT_EQ(back.rgba[3], 1.0f) << row.name;
            continue;
        }
        for (int c = 0; c < 4; ++c) {
            float want = row.unbounded ? pixels[c + 4] : std::min(1.0f, std::max(0.0f, pixels[c + 4]));
            // The 1e-7 slack lets exact types pass float rounding.
            EXPECT_NEAR(back.rgba[c], pixels[c], row.step + 1e-7f) << row.name << " channel " << c;
            EXPECT_NEAR(back.rgba[c + 4], want, row.step + 1e-7f) << row.name << " channel " << c;
        }
    }
}

using AegpTest = HostTest;

TEST_F(AegpTest, EffectLayerLeadsToTheCompositionFrameRate)
{
    qvh::Composition comp;
    comp.fps = 29.97;
    SPBasicSuite *basic = qvh::host().suites.basicSuite();
    const void *pf = nullptr, *layer = nullptr, *compSuite = nullptr;
    ASSERT_EQ(basic->AcquireSuite(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1, &pf), kSPNoError);
    ASSERT_EQ(basic->AcquireSuite(kAEGPLayerSuite, kAEGPLayerSuiteVersion8, &layer), kSPNoError);
    ASSERT_EQ(basic->AcquireSuite(kAEGPCompSuite, kAEGPCompSuiteVersion11, &compSuite), kSPNoError);
    auto pfs = static_cast<const AEGP_PFInterfaceSuite1 *>(pf);
    auto ls = static_cast<const AEGP_LayerSuite8 *>(layer);
    auto cs = static_cast<const AEGP_CompSuite11 *>(compSuite);
    AEGP_LayerH layerH = nullptr;
    // With no ActiveComposition in force, there is no effect layer, so the call fails.
    EXPECT_NE(pfs->AEGP_GetEffectLayer(nullptr, &layerH), A_Err_NONE);  /* no effect at work */
    {
        // Inside this scope, the effect's layer leads to its comp and to that comp's 29.97 frame
        // rate.
        qvh::ActiveComposition active(comp);
        ASSERT_EQ(pfs->AEGP_GetEffectLayer(nullptr, &layerH), A_Err_NONE);
        AEGP_CompH compH = nullptr;
        ASSERT_EQ(ls->AEGP_GetLayerParentComp(layerH, &compH), A_Err_NONE);
        A_FpLong fps = 0;
        ASSERT_EQ(cs->AEGP_GetCompFramerate(compH, &fps), A_Err_NONE);
        EXPECT_EQ(fps, 29.97);
        // An injected fault makes the next framerate call return A_Err_GENERIC.
        qvh::host().faults.failFunction("AEGP_GetCompFramerate", A_Err_GENERIC);
        EXPECT_EQ(cs->AEGP_GetCompFramerate(compH, &fps), A_Err_GENERIC);
    }
    // Each suite acquired above is released.
    basic->ReleaseSuite(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1);
    basic->ReleaseSuite(kAEGPLayerSuite, kAEGPLayerSuiteVersion8);
    basic->ReleaseSuite(kAEGPCompSuite, kAEGPCompSuiteVersion11);
}

} // namespace
