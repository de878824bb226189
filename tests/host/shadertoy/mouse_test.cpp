// iMouse through the built plug-in: a dot drawn at iMouse lands where the
// host shows point 0 (y counted down from the top) in both wrappings and in
// multipass code; an instance from a project saved before iMouse followed the
// point keeps reading it as stored, its dot mirrored top to bottom.
#include "common/render_fixture.h"
#include "common/test_paths.h"
#include "testhost/project/project_file.h"
#include "translate/identifier_rewrite.h"

namespace {

constexpr int kWidth = 48, kHeight = 32;
constexpr int kX = 12, kY = 6;  // point 0: pixels from the left, from the top

// Each draws white within 1.5 pixels of iMouse.xy and black elsewhere.
const struct {
    const char *name;
    const char *code;
} kDots[] = {
    {"ordinary wrapping", "void mainImage(out vec4 c, in vec2 p)\n"
                          "{ c = vec4(vec3(distance(p, iMouse.xy) < 1.5 ? 1.0 : 0.0), 1.0); }\n"},
    {"full wrapping", "void mainImage(out vec4 c, in vec2 p)\n"
                      "{ vec4 m = iMouse; c = vec4(vec3(distance(p, m.xy) < 1.5 ? 1.0 : 0.0), 1.0); }\n"},
    {"multipass, a buffer and the image both reading it",
     "// @pass Buffer A\n"
     "void mainImage(out vec4 c, in vec2 p) { c = vec4(vec3(distance(p, iMouse.xy) < 1.5 ? 1.0 : 0.0), 1.0); }\n"
     "// @pass Image\n"
     "// @channel 0 \"Buffer A\" nearest\n"
     "void mainImage(out vec4 c, in vec2 p)\n"
     "{ c = texelFetch(iChannel0, ivec2(p), 0) * (distance(p, iMouse.xy) < 1.5 ? 1.0 : 0.0); }\n"},
};

class MouseInput : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        comp.width = kWidth, comp.height = kHeight;
    }

    void placePoint() { instance().setPoint(qv::kFirstPointParam, kX << 16, kY << 16); }

    // Point 0 at (kX, kY); the code as the "Language" switch stores it.
    void prepare(std::string code)
    {
        placePoint();
        setLanguage(qv::Language::Shadertoy);
        qv::ShadertoyTranslator(code);
        setCode(code);
    }

    // The rows, counted from the top, where column kX is lit.
    std::vector<int> litRows()
    {
        qvh::FrameResult r = render(comp);
        EXPECT_EQ(r.err(), PF_Err_NONE) << r.message;
        std::vector<int> rows;
        for (int y = 0; r.output && y < kHeight; ++y) {
            float rgba[4];
            r.output->read(kX, y, rgba);
            if (rgba[0] > 0.5f)
                rows.push_back(y);
        }
        return rows;
    }

    qvh::Composition comp;
};

// Pixel row kY's centre is 0.5 from the point, as is row kY - 1's.
TEST_F(MouseInput, TheDotLandsAtThePointTheHostShows)
{
    for (const auto &dot : kDots) {
        SCOPED_TRACE(dot.name);
        prepare(dot.code);
        EXPECT_EQ(litRows(), (std::vector<int>{kY - 1, kY}));
    }
}

// The project holds the dot code, made by the plug-in before its sequence
// data marked new instances; every wrapping keeps the raw point there.
TEST_F(MouseInput, AProjectSavedBeforeKeepsThePointAsStored)
{
    instance().loadProject(qvh::loadProjectFile(testDataPath("projects/mouse_before_mark.json")));
    std::vector<int> mirrored{kHeight - kY - 1, kHeight - kY};
    placePoint();
    EXPECT_EQ(litRows(), mirrored) << "the project's own code";
    for (const auto &dot : kDots) {
        SCOPED_TRACE(dot.name);
        prepare(dot.code);
        EXPECT_EQ(litRows(), mirrored);
    }
}

} // namespace
