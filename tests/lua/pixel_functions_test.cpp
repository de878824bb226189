// `ch`, `getColor`, `setColor` and `in2out`.
#include "common/lua_fixture.h"

#include <cmath>

namespace {

// Fixture that fills every parameter kind with distinct values before each test, so a read that
// picks the wrong kind, index or dimension gives a visibly different number.
class PixelTest : public LuaTest {
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        // Index i gives slider 10+i, angle 20+i, checkbox i%2, point (30+i, 40+i) and 3D point
        // (50+i, 60+i, 70+i); for example, slider 1 reads 11 and checkbox 3 reads 1.
        for (int i = 0; i < 10; ++i) {
            params_.sliders[i] = 10 + i;
            params_.angles[i] = 20 + i;
            params_.checkboxes[i] = i % 2;
            params_.points[i][0] = 30 + i;
            params_.points[i][1] = 40 + i;
            params_.points3d[i][0] = 50 + i;
            params_.points3d[i][1] = 60 + i;
            params_.points3d[i][2] = 70 + i;
            // Every colour holds the same RGBA, so colour reads check channel order rather than
            // the index.
            params_.colors[i][0] = 0.25;
            params_.colors[i][1] = 0.5;
            params_.colors[i][2] = 0.75;
            params_.colors[i][3] = 1.0;
        }
    }
    // All results of `call`, joined by spaces.
    std::string values(const std::string &call)
    {
        auto m = run("return table.concat(table.pack(" + call + "), ' ')");
        return m ? *m : "<none>";
    }
};

// One script that must fail, paired with the exact error text it must raise.
struct ErrorCase {
    const char *script;
    const char *message;
};

// Each index check is probed at both neighbours of its range (10 and -1 for slots, -3 and 10 for
// layers), and 1.0 is refused as an integer even though it is integral.
const ErrorCase kErrorCases[] = {
    {"qv.ch('slider', 1.0)", "Wrong parameter type: An integer should be sent"},
    {"qv.ch('slider', '1')", "Wrong parameter type: An integer should be sent"},
    {"qv.ch('slider', 10)", "Index should be an integer in range 0~9."},
    {"qv.ch('slider', -1)", "Index should be an integer in range 0~9."},
    {"qv.ch('slider', math.mininteger)", "Index should be an integer in range 0~9."},
    {"qv.ch('point', 3, 2)", "Dimension should be an integer in range 0~1."},
    {"qv.ch('point', 3, -1)", "Dimension should be an integer in range 0~1."},
    {"qv.ch('point', 3, 1.0)", "Wrong parameter type: An integer should be sent"},
    {"qv.ch('3d', 3, 3)", "Dimension should be an integer in range 0~2."},
    {"qv.ch('3d', 3, -1)", "Dimension should be an integer in range 0~2."},
    {"qv.ch('color', 2, 3)", "Color channel should be an integer in range 0~2 (0:R, 1:G, 2:B)."},
    {"qv.ch('color', 2, -1)", "Color channel should be an integer in range 0~2 (0:R, 1:G, 2:B)."},
    {"qv.ch('c', 0)", "Wrong param name."},
    {"qv.ch('', 0)", "Wrong param name."},
    {"qv.ch('xyz', 0)", "Wrong param name."},
    {"qv.ch(nil, 0)", "Wrong parameter type: A string should be sent"},
    {"qv.ch({}, 0)", "Wrong parameter type: A string should be sent"},
    {"qv.ch('slider')",
     "Arguments were not enough, you should specify an index ( 0 ~ 9 ) when you want to use a value of a slider."},
    {"qv.ch('angle')",
     "Arguments were not enough, you should specify an index ( 0 ~ 9 ) when you want to use a value of an angle."},
    {"qv.ch('checkbox')",
     "Arguments were not enough, you should specify an index ( 0 ~ 9 ) when you want to use a value of a checkbox."},
    {"qv.ch('point')",
     "Arguments were not enough, you should specify an index ( 0 ~ 9 ) when you want to use a value of a point."},
    {"qv.ch('3')",
     "Arguments were not enough, you should specify an index ( 0 ~ 9 ) when you want to use a value of a 3D point."},
    {"qv.ch('color')",
     "Arguments were not enough, you should specify an index ( 0 ~ 9 ) when you want to use a value of a color."},
    {"qv.ch('layer', 0, 1)",
     "Arguments were not enough, you should specify an index of layer and the xy coordinate when you want to use a "
     "color of a layer."},
    {"qv.ch('layer', 10, 0, 0)", "Index should be an integer in range -2~9."},
    {"qv.ch('layer', -3, 0, 0)", "Index should be an integer in range -2~9."},
    {"qv.ch('layer', 0.0, 0, 0)", "Wrong parameter type: An integer should be sent"},
    {"qv.ch('layer', 0, 'x', 0)", "Wrong parameter type: A number should be sent"},
    {"qv.ch('layer', 0, 0, nil)", "Wrong parameter type: A number should be sent"},
    {"qv.getColor(0)",
     "Arguments were not enough, you should specify (an index of layer) and the xy coordinate when you want to use a "
     "color of a layer."},
    {"qv.getColor()",
     "Arguments were not enough, you should specify (an index of layer) and the xy coordinate when you want to use a "
     "color of a layer."},
    {"qv.getColor(0, {})", "Wrong parameter type: A number should be sent"},
    {"qv.getColor(1.5, 0, 0)", "Wrong parameter type: An integer should be sent"},
    {"qv.getColor(-3, 0, 0)", "Index should be an integer in range -2~9."},
    {"qv.getColor(10, 0, 0)", "Index should be an integer in range -2~9."},
    {"qv.getColor(0, 0, 'y')", "Wrong parameter type: A number should be sent"},
    {"qv.setColor('x', 0, 1, 1, 1, 1)", "Wrong parameter type: A number should be sent"},
    {"qv.setColor(0, true, 1, 1, 1, 1)", "Wrong parameter type: A number should be sent"},
    {"qv.setColor(1, 1, 'x', 0, 0, 0)", "Wrong parameter type: A number should be sent"},
    {"qv.setColor(1, 1, 0, 0, 0, nil)", "Wrong parameter type: A number should be sent"},
};

TEST_F(PixelTest, EveryArgumentErrorHasItsExactMessage)
{
    // The script is streamed into each failure, so a broken row names itself.
    for (const ErrorCase &c : kErrorCases)
        EXPECT_EQ(error(c.script), c.message) << c.script;
}

TEST_F(PixelTest, ChReadsEveryKind)
{
    // Names match without regard to case and by prefix, as 'Slider', 's' and 'CH' show, while 'c'
    // is rejected in the error table.
    EXPECT_EQ(values("qv.ch('slider', 1)"), "11.0");
    EXPECT_EQ(values("qv.ch('Slider', 9)"), "19.0");
    // A dimension argument after a slider index is ignored.
    EXPECT_EQ(values("qv.ch('s', 0, 'ignored')"), "10.0");
    EXPECT_EQ(values("qv.ch('angle', 2)"), "22.0");
    EXPECT_EQ(values("qv.ch('checkbox', 3)"), "1.0");
    // Checkbox 2 is 2 % 2, which is 0.
    EXPECT_EQ(values("qv.ch('CH', 2)"), "0.0");
    // Without a dimension a point returns both coordinates; with one it returns that coordinate
    // only.
    EXPECT_EQ(values("qv.ch('point', 3)"), "33.0 43.0");
    EXPECT_EQ(values("qv.ch('point', 3, 1)"), "43.0");
    EXPECT_EQ(values("qv.ch('point3d', 3)"), "33.0 43.0");  // begins with p
    // The string '3' and the number 3 both select the 3D point.
    EXPECT_EQ(values("qv.ch('3', 0)"), "50.0 60.0 70.0");
    EXPECT_EQ(values("qv.ch(3, 0)"), "50.0 60.0 70.0");
    EXPECT_EQ(values("qv.ch('3D', 1, 2)"), "71.0");
    // Colour reads return R, G and B only: alpha (1.0) is never part of the result.
    EXPECT_EQ(values("qv.ch('xo', 0)"), "0.25 0.5 0.75");
    EXPECT_EQ(values("qv.ch('colour', 2)"), "0.25 0.5 0.75");
    EXPECT_EQ(values("qv.ch('color', 2, 1)"), "0.5");
    EXPECT_EQ(values("qv.ch('color', 2, 0)") + values("qv.ch('color', 2, 2)"), "0.250.75");  // both ends
    // Point 0, dimension 0 is 30+0; 3D point 9, dimension 0 is 50+9.
    EXPECT_EQ(values("qv.ch('point', 0, 0)") + values("qv.ch('3D', 9, 0)"), "30.059.0");
}

TEST_F(PixelTest, ChReadsLayersLikeGetColor)
{
    // 51/255 = 0.2 and 102/255 = 0.4, so layer -1 reads the input buffer.
    input_->set<uint8_t>(1, 2, 255, 0, 51, 102);
    EXPECT_EQ(values("qv.ch('layer', -1, 1, 2)"), "1.0 0.0 0.2 0.4");
    EXPECT_EQ(values("qv.ch('Layer', 5, 1, 2)"), "0.0 0.0 0.0 0.0");  // no layer loaded
}

TEST_F(PixelTest, MissingParametersReadAsZeros)
{
    // With no parameter block attached, the slider reads 0 instead of failing.
    pc().params = nullptr;
    EXPECT_EQ(values("qv.ch('slider', 1)"), "0.0");
}

TEST_F(PixelTest, GetColorReadsInputOutputAndLayers)
{
    // A 4x3, 8-bit buffer attached as layer 3, beside the input and output buffers.
    TestWorld layer3(4, 3, 8);
    layer(3, layer3);
    input_->set<uint8_t>(0, 0, 255, 255, 0, 0);
    output_->set<uint8_t>(0, 0, 0, 0, 255, 0);
    layer3.set<uint8_t>(3, 2, 0, 0, 0, 255);
    // Two arguments read the input; -1 also names the input and -2 the output.
    EXPECT_EQ(values("qv.getColor(0, 0)"), "1.0 1.0 0.0 0.0");
    EXPECT_EQ(values("qv.getColor(-1, 0, 0)"), "1.0 1.0 0.0 0.0");
    EXPECT_EQ(values("qv.getColor(-2, 0, 0)"), "0.0 0.0 1.0 0.0");
    EXPECT_EQ(values("qv.getColor(3, 3, 2)"), "0.0 0.0 0.0 1.0");
    EXPECT_EQ(values("qv.getColor(3, '3', '2')"), "0.0 0.0 0.0 1.0");  // numeric strings pass
    // Layer 4 has no buffer attached and reads all zeros.
    EXPECT_EQ(values("qv.getColor(4, 3, 2)"), "0.0 0.0 0.0 0.0");
}

// -2 and 9 are the ends of the layer index range: both read their buffer.
TEST_F(PixelTest, LastLayerIsReadable)
{
    // Layer 9 is the top of the accepted range -2..9 and must still reach its buffer.
    TestWorld layer9(4, 3, 8);
    layer(9, layer9);
    layer9.set<uint8_t>(1, 1, 255, 0, 255, 0);
    EXPECT_EQ(values("qv.getColor(9, 1, 1)"), "1.0 0.0 1.0 0.0");
    EXPECT_EQ(values("qv.ch('layer', 9, 1, 1)"), "1.0 0.0 1.0 0.0");
}

TEST_F(PixelTest, ReadsOutsideTheFrameAreZeros)
{
    // The frame is 4x3, so width (4) and height (3) are one past the last pixel, and (3, 2) is the
    // last pixel inside.
    input_->set<uint8_t>(3, 2, 255, 255, 255, 255);
    EXPECT_EQ(values("qv.getColor(width, 0)"), "0.0 0.0 0.0 0.0");
    EXPECT_EQ(values("qv.getColor(0, height)"), "0.0 0.0 0.0 0.0");
    EXPECT_EQ(values("qv.getColor(-1, 0)"), "0.0 0.0 0.0 0.0");
    EXPECT_EQ(values("qv.getColor(3, 2)"), "1.0 1.0 1.0 1.0");
    // NaN (0/0) and 1e300 read zeros rather than a pixel.
    EXPECT_EQ(values("qv.getColor(0/0, 0)"), "0.0 0.0 0.0 0.0");
    EXPECT_EQ(values("qv.getColor(1e300, 0)"), "0.0 0.0 0.0 0.0");
}

TEST_F(PixelTest, ReadsStayInsideASmallerBuffer)
{
    TestWorld small(2, 2, 8, 8);  // padded rows: padding reads as 0xEE if overrun
    // The 2x2 layer sits inside the 4x3 frame, so x = 2 or y = 2 pass the frame check yet lie past
    // this buffer and must read zeros.
    layer(0, small);
    small.set<uint8_t>(1, 1, 255, 255, 255, 255);
    EXPECT_EQ(values("qv.getColor(0, 1, 1)"), "1.0 1.0 1.0 1.0");
    EXPECT_EQ(values("qv.getColor(0, 2, 1)"), "0.0 0.0 0.0 0.0");
    EXPECT_EQ(values("qv.getColor(0, 1, 2)"), "0.0 0.0 0.0 0.0");
}

TEST_F(PixelTest, Depth8WritesClampedTruncatedBytes)
{
    // Worked: 1 gives 255, 0.5*255 = 127.5 is truncated to 127, and alpha 2 clamps to 255.
    run("qv.setColor(0, 0, 1, 0.5, 0, 2)");
    EXPECT_EQ(output_->get<uint8_t>(0, 0), (std::vector<uint8_t>{255, 127, 0, 255}));
    // -1 clamps to 0, 0.999*255 = 254.7 truncates to 254, NaN gives 0, and the string '0.2' gives
    // 51.
    run("qv.setColor(1, 0, -1, 0.999, 0/0, '0.2')");
    EXPECT_EQ(output_->get<uint8_t>(1, 0), (std::vector<uint8_t>{0, 254, 0, 51}));
}

TEST_F(PixelTest, Depth16ScalesBy32768)
{
    // frame rebuilds the buffers at 16 bits; 1.0 maps to 32768, 0.5 to 16384, and alpha 2 clamps
    // to 32768.
    frame(4, 3, 16);
    run("qv.setColor(0, 0, 1, 0.5, 0, 2)");
    EXPECT_EQ(output_->get<uint16_t>(0, 0), (std::vector<uint16_t>{32768, 16384, 0, 32768}));
    input_->set<uint16_t>(2, 1, 32768, 16384, 8192, 0);
    // Reading divides by 32768: 8192 gives 0.25.
    EXPECT_EQ(values("qv.getColor(2, 1)"), "1.0 0.5 0.25 0.0");
}

TEST_F(PixelTest, Depth32ClampsOnlyAlpha)
{
    frame(4, 3, 32);
    // Float colours keep values outside 0..1 (1.5, 2, -1) and read back unchanged from the output
    // layer -2.
    run("qv.setColor(0, 0, 1.5, 2, -1, 0.25)");
    EXPECT_EQ(output_->get<float>(0, 0), (std::vector<float>{1.0f, 2.0f, -1.0f, 0.25f}));
    EXPECT_EQ(values("qv.getColor(-2, 0, 0)"), "1.0 2.0 -1.0 0.25");
}

TEST_F(PixelTest, WritesReadBackAfterDepthConversion)
{
    // At 8 bits the round trip loses precision: 0.5 stores 127 and reads 127/255 = 0.498..., and
    // 0.25 stores 63 (63.75 truncated) and reads 63/255 = 0.247...
    for (int depth : {8, 16, 32}) {
        frame(4, 3, depth);
        run("qv.setColor(2, 1, 1, 0.5, 0.25, 0)");
        EXPECT_EQ(values("qv.getColor(-2, 2, 1)"),
                  depth == 8 ? "1.0 0.49803921568627 0.24705882352941 0.0" : "1.0 0.5 0.25 0.0")
            << depth;
    }
}

TEST_F(PixelTest, OtherDepthsReadZerosAndWriteNothing)
{
    // Depth 12 is none of 8, 16 or 32, so the input byte written below stays unseen and the write
    // is dropped.
    pc().depth = 12;
    input_->set<uint8_t>(0, 0, 255, 255, 255, 255);
    EXPECT_EQ(values("qv.getColor(0, 0)"), "0.0 0.0 0.0 0.0");
    run("qv.setColor(0, 0, 1, 1, 1, 1)");
    EXPECT_EQ(output_->get<uint8_t>(0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(PixelTest, CoordinatesRoundHalvesAwayFromZero)
{
    // -0.4 rounds to 0, which is the first pixel.
    run("qv.setColor(-0.4, 0, 1, 1, 1, 1)");
    EXPECT_EQ(output_->get<uint8_t>(0, 0), (std::vector<uint8_t>{255, 255, 255, 255}));
    // A fresh frame, so the all-zero check below sees only the next write.
    frame(4, 3, 8);
    // -0.5 rounds to -1, which is outside the frame, so nothing is written.
    run("qv.setColor(-0.5, 0, 1, 1, 1, 1)");
    EXPECT_EQ(output_->bytes, std::vector<unsigned char>(output_->bytes.size(), 0));
    // 2.5 rounds to 3 and 1.49 to 1, so pixel (3, 1) is written.
    run("qv.setColor(2.5, 1.49, 1, 1, 1, 1)");
    EXPECT_EQ(output_->get<uint8_t>(3, 1), (std::vector<uint8_t>{255, 255, 255, 255}));
}

TEST_F(PixelTest, SetColorOutsideOrShortDoesNothing)
{
    EXPECT_EQ(run("qv.setColor(5, 5, 'x', 0, 0, 0) return 'ok'"), "ok");  // outside: colours not checked
    EXPECT_EQ(run("qv.setColor(0, 0, 1, 1, 1) return 'ok'"), "ok");       // five arguments
    EXPECT_EQ(run("qv.setColor(width, 0, 1, 1, 1, 1) return 'ok'"), "ok");
    EXPECT_EQ(output_->bytes, std::vector<unsigned char>(output_->bytes.size(), 0));
}

TEST_F(PixelTest, PixelsWrittenBeforeAnErrorStay)
{
    // The error in the second call does not undo the pixel the first call already wrote.
    EXPECT_EQ(error("qv.setColor(0, 0, 1, 1, 0, 0) qv.ch('slider', 1.0)"), "Wrong parameter type: An integer should be sent");
    EXPECT_EQ(output_->get<uint8_t>(0, 0), (std::vector<uint8_t>{255, 255, 0, 0}));
}

TEST_F(PixelTest, In2outCopiesTheInput)
{
    // Each byte holds its own offset modulo 256, so a shifted or partial copy cannot match.
    for (std::size_t i = 0; i < input_->bytes.size(); ++i)
        input_->bytes[i] = uint8_t(i);
    run("qv.in2out()");
    EXPECT_EQ(output_->bytes, input_->bytes);
}

TEST_F(PixelTest, In2outCopiesNoMoreThanBothBuffersHold)
{
    // The fourth argument pads each row; the copy must clip to the 3x2 overlap of the two buffers.
    TestWorld bigIn(6, 5, 8, 4), smallOut(3, 2, 8, 4);
    std::fill(bigIn.bytes.begin(), bigIn.bytes.end(), 0x11);
    pc().inputWorld = &bigIn.world;
    pc().outputWorld = &smallOut.world;
    run("qv.in2out()");
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(smallOut.get<uint8_t>(2, y), (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x11}));
        // Byte 12 follows three 4-byte pixels, so it is the first padding byte of the row and must
        // keep 0xEE.
        EXPECT_EQ(smallOut.row(y)[12], 0xEE) << "padding overwritten in row " << y;
    }
    // A 2x1 input copied into the 4x3 output fills only pixels (0, 0) and (1, 0).
    TestWorld smallIn(2, 1, 8);
    std::fill(smallIn.bytes.begin(), smallIn.bytes.end(), 0x22);
    pc().inputWorld = &smallIn.world;
    pc().outputWorld = &output_->world;
    run("qv.in2out()");
    EXPECT_EQ(output_->get<uint8_t>(1, 0), (std::vector<uint8_t>{0x22, 0x22, 0x22, 0x22}));
    EXPECT_EQ(output_->get<uint8_t>(2, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(output_->get<uint8_t>(0, 1), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(PixelTest, In2outWithoutBuffersDoesNothing)
{
    // With no input buffer, in2out returns and the script goes on to its return.
    pc().inputWorld = nullptr;
    EXPECT_EQ(run("qv.in2out() return 'ok'"), "ok");
}

} // namespace

namespace {

// qv.param reads the members the script's "@param" lines name, each in the
// form of its kind; a name no line gives is an error, not a silent nil.
TEST_F(PixelTest, ParamReadsTheMembersTheLinesName)
{
    // Each line binds a name to a slot; the default 1.5 is not what speed reads, which is slider
    // 1's value of 11.
    const std::string lines = "-- @param slider[1] speed \"Speed\" = 1.5\n"
                              "-- @param checkbox[2] invert \"Invert\"\n"
                              "-- @param point[3] centre \"Centre\"\n"
                              "-- @param color[2] tint \"Tint\"\n"
                              "-- @param layer[4] src \"Source\"\n"
                              "-- @param angle[0] \"Unnamed\"\n";
    // Prepends the @param lines to each expression, so every run declares the same names.
    auto result = [&](const std::string &expression) {
        auto m = run(lines + "return " + expression);
        return m ? *m : "<none>";
    };
    EXPECT_EQ(result("qv.param.speed"), "11.0");
    // Checkbox 2 holds 2 % 2 = 0 and reads as false.
    EXPECT_EQ(result("tostring(qv.param.invert)"), "false");
    // A point is readable by field name and by 1-based position: x is 33, and [2] is y, 43.
    EXPECT_EQ(result("qv.param.centre.x .. ' ' .. qv.param.centre[2]"), "33.0 43.0");
    // A colour's b is 0.75 and its [1] is r, 0.25.
    EXPECT_EQ(result("qv.param.tint.b .. ' ' .. qv.param.tint[1]"), "0.75 0.25");
    // A layer parameter yields its index, 4, rather than pixel data.
    EXPECT_EQ(result("qv.param.src"), "4");
    EXPECT_EQ(error(lines + "return qv.param.spede"), "qv.param: no @param line names 'spede'");
    freshState(false);  /* each render has a state of its own */
    // Without the lines in this new state, speed is undeclared and raises the same error.
    EXPECT_EQ(error("return qv.param.speed"), "qv.param: no @param line names 'speed'");
}

} // namespace
