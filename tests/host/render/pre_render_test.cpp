// The smart pre-render's failure rows and the request's one release point:
// the host's disposal, whether the render comes or not.
#include "common/render_fixture.h"

#include "host/pre_render.h"

#include <ostream>

namespace {

// Drives the smart pre-render, and optionally the render after it, for an 8x8 composition through
// the test host's SmartFx.
class PreRenderTest : public RenderTest {
protected:
    // With withRender false only the pre-render runs, so a test sees the request with no render
    // after it. With true the whole frame is run at 0.5 seconds.
    qvh::FrameResult preRender(bool withRender = false)
    {
        qvh::Composition comp;
        comp.width = 8, comp.height = 8;
        qvh::SmartFx fx(comp, runner());
        qvh::FrameTime t = qvh::secondsTime(0.5, comp.fps);
        return withRender ? fx.renderFrame(t) : fx.preRenderOnly(t);
    }
};

// The pre-render data must be set, and the host must have disposed of it even though no render
// came. Result and max result both cover the full 8x8, and only the input layer, index 0, is
// checked out.
TEST_F(PreRenderTest, RequestIsHandedOverWithItsDisposalAndFreedByTheHost)
{
    qvh::FrameResult r = preRender();
    EXPECT_EQ(r.preRenderErr, PF_Err_NONE);
    EXPECT_NE(r.preRenderOutput.pre_render_data, nullptr);
    EXPECT_TRUE(r.preRenderDataDisposed);
    EXPECT_FALSE(r.rendered);
    PF_LRect full = {0, 0, 8, 8};
    EXPECT_EQ(std::memcmp(&r.preRenderOutput.result_rect, &full, sizeof full), 0);
    EXPECT_EQ(std::memcmp(&r.preRenderOutput.max_result_rect, &full, sizeof full), 0);
    ASSERT_EQ(r.layerCheckouts.size(), 1u);  /* the input only */
    EXPECT_EQ(r.layerCheckouts[0].index, 0);
}

// A composition that shows part of the layer asks for that part: the result is
// the part, while the largest output stays the whole layer.
TEST_F(PreRenderTest, PartialRequestKeepsTheWholeLayerAsTheLargestResult)
{
    qvh::Composition comp;
    comp.width = 8, comp.height = 8;
    qvh::SmartFx fx(comp, runner());
    // Rects run left, top, right, bottom, so {2, 3, 6, 8} must give an output 4 wide and 5 high,
    // which the last two checks confirm.
    PF_LRect part = {2, 3, 6, 8};
    fx.setRequestRect(part);
    qvh::FrameResult r = fx.renderFrame(qvh::secondsTime(0.5, comp.fps));
    EXPECT_EQ(r.err(), PF_Err_NONE);
    PF_LRect full = {0, 0, 8, 8};
    EXPECT_EQ(std::memcmp(&r.preRenderOutput.result_rect, &part, sizeof part), 0);
    EXPECT_EQ(std::memcmp(&r.preRenderOutput.max_result_rect, &full, sizeof full), 0);
    ASSERT_NE(r.output, nullptr);
    EXPECT_EQ(r.output->width(), 4);
    EXPECT_EQ(r.output->height(), 5);
}

// With a render after it, the request is still disposed of, by the host and once.
TEST_F(PreRenderTest, RenderedFrameIsFreedOnceByTheHost)
{
    qvh::FrameResult r = preRender(true);
    EXPECT_EQ(r.err(), PF_Err_NONE);
    EXPECT_TRUE(r.rendered);
    EXPECT_TRUE(r.preRenderDataDisposed);  /* a double free would stop the sanitizer run */
}

TEST_F(PreRenderTest, EveryParameterCheckedOutIsCheckedIn)
{
    preRender(true);
    EXPECT_EQ(instance().outstandingCheckouts(), 0);
}

// One row for each injected failure; err is both what the faked function returns and what the
// pre-render must report.
struct FailureRow {
    const char *function;
    A_Err err;
    std::size_t layerCheckouts;  // checkout_layer calls still made
};

// Named by the failing function: gtest would otherwise print the row's raw bytes, padding included.
void PrintTo(const FailureRow &row, std::ostream *os)
{
    *os << row.function << " fails with " << row.err;
}

class PreRenderFailure : public PreRenderTest, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(PreRenderFailure, BecomesTheResultWithTheRequestStillAttachedAndFreed)
{
    const FailureRow &row = GetParam();
    // Switches on layers 2 and 7, so the pre-render makes more checkout_layer calls after the
    // input; rows 105 and 110 fail those calls.
    setCheckbox(93 + 2, true);
    setCheckbox(93 + 7, true);
    qvh::host().faults.failFunction(row.function, row.err);
    qvh::FrameResult r = preRender(true);
    EXPECT_EQ(r.preRenderErr, row.err);
    EXPECT_FALSE(r.rendered);
    EXPECT_NE(r.preRenderOutput.pre_render_data, nullptr);
    EXPECT_TRUE(r.preRenderDataDisposed);
    EXPECT_EQ(r.layerCheckouts.size(), row.layerCheckouts);
    EXPECT_EQ(instance().outstandingCheckouts(), 0);
}

// Failures up to the frame-rate call come before any layer checkout, so the count is 0. A failing
// checkout_layer call is counted itself: failing index 0 gives 1, index 105 gives 2 and index 110
// gives 3.
INSTANTIATE_TEST_SUITE_P(Rows, PreRenderFailure, ::testing::Values(
    FailureRow{"AEGP_LockMemHandle", A_Err_ALLOC, 0},
    FailureRow{"AEGP_UnlockMemHandle", A_Err_GENERIC, 0},
    FailureRow{"AEGP_GetEffectLayer", A_Err_GENERIC, 0},
    FailureRow{"AEGP_GetLayerParentComp", A_Err_PARAMETER, 0},
    FailureRow{"AEGP_GetCompFramerate", A_Err_STRUCT, 0},
    FailureRow{"checkout_layer 0", PF_Err_OUT_OF_MEMORY, 1},
    FailureRow{"checkout_layer 105", PF_Err_INTERNAL_STRUCT_DAMAGED, 2},
    FailureRow{"checkout_layer 110", PF_Err_BAD_CALLBACK_PARAM, 3}));

// Without the comp suite, the pre-render fails with 516 and a message built from that number, and
// the request is still freed.
TEST_F(PreRenderTest, MissingSuiteIsErrorIdWithTheRequestStillFreed)
{
    qvh::host().faults.removeSuite(kAEGPCompSuite);
    qvh::FrameResult r = preRender(true);
    EXPECT_EQ(r.preRenderErr, 516);
    EXPECT_EQ(r.message, "Error Id : 516");
    EXPECT_TRUE(r.preRenderDataDisposed);
}

TEST_F(PreRenderTest, RenderCheckoutFailuresAreTheResultAndTheOutputIsCleared)
{
    // Each row fails one checkout made during the render: the input's pixels at index 0, the
    // pixels of the switched-on layer 1 at 104, or the output. The failing call is counted, and no
    // row may hand back an output.
    const struct { const char *function; std::size_t pixelCheckouts; bool output; } rows[] = {
        {"checkout_layer_pixels 0", 1, false},
        {"checkout_layer_pixels 104", 2, false},
        {"checkout_output", 2, false},
    };
    setCheckbox(93 + 1, true);
    for (auto row : rows) {
        // Clears the faults first, so one row's fault never carries into the next row.
        qvh::host().faults.clear();
        qvh::host().faults.failFunction(row.function, PF_Err_OUT_OF_MEMORY);
        qvh::FrameResult r = preRender(true);
        EXPECT_EQ(r.renderErr, PF_Err_OUT_OF_MEMORY) << row.function;
        EXPECT_EQ(r.pixelCheckouts.size(), row.pixelCheckouts) << row.function;
        EXPECT_EQ(static_cast<bool>(r.output), row.output) << row.function;
        EXPECT_TRUE(r.preRenderDataDisposed);
    }
}

// The snapshot builder on its own, against the instance's values; a host may
// hand a ticked checkbox as any non-zero value.
TEST_F(PreRenderTest, SnapshotConvertsEveryKind)
{
    instance().setFloat(qv::kFirstSliderParam + 2, -2.5);
    // Angles come in as 16.16 fixed point, so 90 * 65536 must come out as 90.0. In the same way, 3
    // * 65536 + 32768 and -65536 must come out as 3.5 and -1.0.
    instance().setAngle(qv::kFirstAngleParam + 1, 90 * 65536);
    instance().setPoint(qv::kFirstPointParam + 9, 3 * 65536 + 32768, -65536);
    instance().setPoint3D(qv::kFirstPoint3DParam + 4, 0, 0, 7.25);
    // PF_Pixel is ordered alpha, red, green, blue, so {255, 255, 0, 128} must give the snapshot's
    // RGBA {1, 0, 128/255, 1}.
    instance().setColor(qv::kFirstColorParam + 6, PF_Pixel{255, 255, 0, 128});
    PF_InData in = instance().inData();
    in.effect_ref = instance().effectRef();
    // The lambdas capture nothing, so they convert to the callback function pointers; each one
    // finds its instance again from the effect ref.
    in.inter.checkin_param = [](PF_ProgPtr ref, PF_ParamDef *def) {
        return qvh::Instance::fromEffectRef(ref)->checkinParam(def);
    };
    in.inter.checkout_param = [](PF_ProgPtr ref, PF_ParamIndex i, A_long, A_long, A_u_long, PF_ParamDef *def) {
        PF_Err err = qvh::Instance::fromEffectRef(ref)->checkoutParam(i, def);
        // Hands checkbox 5 back ticked as 3, a non-zero value other than 1, which the snapshot
        // must read as 1.0.
        if (i == qv::kFirstCheckboxParam + 5)
            def->u.bd.value = 3;
        return err;
    };
    qv::ParamSnapshot s;
    EXPECT_EQ(qv::buildParamSnapshot(&in, &s), PF_Err_NONE);
    EXPECT_EQ(s.sliders[2], -2.5);
    EXPECT_EQ(s.angles[1], 90.0);
    EXPECT_EQ(s.points[9][0], 3.5);
    EXPECT_EQ(s.points[9][1], -1.0);
    EXPECT_EQ(s.points3d[4][2], 7.25);
    EXPECT_EQ(s.checkboxes[5], 1.0);
    EXPECT_EQ(s.checkboxes[4], 0.0);
    EXPECT_EQ(s.colors[6][0], 1.0);
    EXPECT_EQ(s.colors[6][1], 0.0);
    EXPECT_EQ(s.colors[6][2], 128 / 255.0);
    EXPECT_EQ(s.colors[6][3], 1.0);
    EXPECT_EQ(instance().outstandingCheckouts(), 0);
}

} // namespace
