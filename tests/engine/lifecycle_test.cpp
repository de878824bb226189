// The hidden window and context, the error queue, simulated
// failures of context set-up and allocation, thread-local engines on several
// threads at once, and the global shutdown.
#include "common/engine_fixture.h"
#include "common/x_windows.h"

#include "engine/engine_lifecycle.h"
#include "engine/thread_engines.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kSliderFill = "void main(){ outColor = vec4(slider[0], slider[1], 0.5, 1.0); }";

// Renders kSliderFill with two slider values and checks every pixel (8 bits).
::testing::AssertionResult rendersSliders(qv::GLSLCore &engine, double a, double b)
{
    // A small odd-sized frame whose 37 × 23 pixels are all compared below, at 8 bits so each
    // channel is a whole byte value.
    Frame frame(37, 23, 8);
    frame.params.sliders[0] = a;
    frame.params.sliders[1] = b;
    // On a refused pass the queue is drained into the failure text, so no message is left behind
    // for the caller's next check.
    if (engine.render(kSliderFill, &frame.ctx, true) != qv::PassResult::Ran)
        return ::testing::AssertionFailure() << "render refused: " << drain(engine);
    // A pass that ran may still have queued messages, such as a construction fault or a memory
    // failure, so success also needs an empty log.
    std::string log = drain(engine);
    if (!log.empty())
        return ::testing::AssertionFailure() << log;
    // Host channel 0 carries alpha and 1 to 3 carry red, green and blue. Alpha 1.0 gives 255, and
    // blue 0.5 gives 127 because 127.5 is truncated. The slider values go through hostValue at 8
    // bits.
    double want[4] = {255, hostValue(static_cast<float>(a), 8), hostValue(static_cast<float>(b), 8), 127};
    // Returns at the first wrong channel, so the failure names one pixel instead of flooding the
    // log.
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            for (int c = 0; c < 4; ++c)
                if (frame.output.get(x, y, c) != want[c])
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") channel " << c << " is "
                           << frame.output.get(x, y, c) << ", not " << want[c];
    return ::testing::AssertionSuccess();
}

using LifecycleTest = EngineTest;

TEST_F(LifecycleTest, ConstructionMakesAHidden1024WindowWithA33CoreContext)
{
    // Counting before and after shows that construction adds exactly one window and destruction at
    // the end of the scope removes it.
    int before = engineWindowCount();
    {
        qv::GLSLCore engine;
        EXPECT_TRUE(qv::EngineProbe(engine)->initialised);
        EXPECT_FALSE(engine.hasError());
        // 1024 × 1024 is the framebuffer an engine gets when no window size has been set.
        EXPECT_EQ(qv::EngineProbe(engine)->fboWidth, 1024);
        EXPECT_EQ(qv::EngineProbe(engine)->fboHeight, 1024);
        ASSERT_NE(qv::EngineProbe(engine)->window, nullptr);
        EXPECT_EQ(glfwGetWindowAttrib(qv::EngineProbe(engine)->window, GLFW_VISIBLE), GLFW_FALSE);
        EXPECT_EQ(glfwGetWindowAttrib(qv::EngineProbe(engine)->window, GLFW_OPENGL_PROFILE), GLFW_OPENGL_CORE_PROFILE);
        int major = glfwGetWindowAttrib(qv::EngineProbe(engine)->window, GLFW_CONTEXT_VERSION_MAJOR);
        int minor = glfwGetWindowAttrib(qv::EngineProbe(engine)->window, GLFW_CONTEXT_VERSION_MINOR);
        // Folds the version into one number: 3.3 gives 33 and 4.1 gives 41, so any context from
        // 3.3 up passes.
        EXPECT_GE(major * 10 + minor, 33);
        EXPECT_EQ(engineWindowCount(), before + 1);
    }
    EXPECT_EQ(engineWindowCount(), before);
}

TEST_F(LifecycleTest, LaterRendersReuseTheWindow)
{
    qv::GLSLCore engine;
    // Kept so the comparison after two renders shows they reused this window instead of making a
    // new one.
    GLFWwindow *window = qv::EngineProbe(engine)->window;
    int windows = engineWindowCount();
    EXPECT_TRUE(rendersSliders(engine, 0.25, 0.75));
    EXPECT_TRUE(rendersSliders(engine, 1.0, 0.0));
    EXPECT_EQ(qv::EngineProbe(engine)->window, window);
    EXPECT_EQ(engineWindowCount(), windows);
}

// So that a global shutdown while render threads live can free every context.
TEST_F(LifecycleTest, NoContextStaysCurrentBetweenOperations)
{
    qv::GLSLCore engine;
    // Checked after construction, after a good render and after a failed compile, so none of these
    // paths leaves a context current.
    EXPECT_EQ(glfwGetCurrentContext(), nullptr);
    EXPECT_TRUE(rendersSliders(engine, 0.5, 0.5));
    EXPECT_EQ(glfwGetCurrentContext(), nullptr);
    Frame frame(4, 4, 8);
    // Fails to compile; the result is ignored because only the context state afterwards matters
    // here.
    engine.render("broken", &frame.ctx, true);
    drain(engine);
    EXPECT_EQ(glfwGetCurrentContext(), nullptr);
}

TEST_F(LifecycleTest, PopErrorOnEmptyQueueGivesEmptyText)
{
    qv::GLSLCore engine;
    EXPECT_FALSE(engine.hasError());
    EXPECT_EQ(engine.popError(), "");
}

TEST_F(LifecycleTest, MessagesComeBackInQueueOrder)
{
    qv::GLSLCore engine;
    // The null-context refusal queues its message before the second render queues its compile
    // error, and the pops must return them in that order.
    EXPECT_EQ(engine.render("x", nullptr, true), qv::PassResult::Refused);
    Frame frame(4, 4, 8);
    engine.render("x", &frame.ctx, true);
    EXPECT_EQ(engine.popError(), "QUORVEL_INNER_ERROR::\nUser data lost while rendering.");
    EXPECT_EQ(engine.popError().rfind("ERROR::SHADER::FRAGMENT::COMPILATION_FAILED\n", 0), 0u);
    EXPECT_FALSE(engine.hasError());
}

// A fault in context set-up, the message it must queue, and that a render
// after the fault is cleared starts over and draws.
struct InitFaultCase {
    // Which simulated set-up step fails.
    qv::EngineFault fault;
    // The exact text the drained queue must hold after each refused render.
    const char *message;
};

// Named by the message: gtest would otherwise print the case's raw bytes, padding included.
void PrintTo(const InitFaultCase &c, std::ostream *os)
{
    *os << "fault " << static_cast<int>(c.fault) << " (" << c.message << ")";
}

class InitFaultTest : public EngineTest, public ::testing::WithParamInterface<InitFaultCase> {};

TEST_P(InitFaultTest, QueuesTheMessageLeavesNoWindowAndRecovers)
{
    int before = engineWindowCount();
    {
        // Set before construction so that the constructor itself hits the fault.
        qv::setEngineFault(GetParam().fault, true);
        qv::GLSLCore engine;
        EXPECT_FALSE(qv::EngineProbe(engine)->initialised);
        EXPECT_EQ(qv::EngineProbe(engine)->window, nullptr);
        EXPECT_EQ(engineWindowCount(), before);
        Frame frame(8, 8, 8);
        // With the fault still set, the render retries initialisation, fails at the same step and
        // refuses the pass.
        EXPECT_EQ(engine.render(kSliderFill, &frame.ctx, true), qv::PassResult::Refused);  /* tries again, fails again */
        // The constructor's failure and the render's retry together leave a single copy of the
        // message.
        EXPECT_EQ(drain(engine), GetParam().message) << "the unread cause is not repeated";
        EXPECT_EQ(engine.render(kSliderFill, &frame.ctx, true), qv::PassResult::Refused);
        EXPECT_EQ(drain(engine), GetParam().message) << "a drained cause is reported again";
        EXPECT_EQ(engineWindowCount(), before);

        // Once faults are cleared, the next render initialises from scratch, which is why the
        // window count then rises by one.
        qv::clearEngineFaults();
        EXPECT_TRUE(rendersSliders(engine, 0.5, 0.25));
        EXPECT_TRUE(qv::EngineProbe(engine)->initialised);
        EXPECT_EQ(engineWindowCount(), before + 1);
    }
    EXPECT_EQ(engineWindowCount(), before);
    // The fixture's own engine must be untouched by the failure and recovery of this one.
    EXPECT_TRUE(rendersSliders(engine(), 0.125, 1.0)) << "other engines keep working";
}

INSTANTIATE_TEST_SUITE_P(Faults, InitFaultTest,
    ::testing::Values(InitFaultCase{qv::EngineFault::WindowCreation, "Failed to create GLFW window"},
                      InitFaultCase{qv::EngineFault::GlLoad, "Failed to initialize GLAD"},
                      InitFaultCase{qv::EngineFault::FramebufferAttachment, "Failed to initialize FBO"}));

TEST_F(LifecycleTest, InitialisationMessageWaitsForTheNextRenderWhichStillDraws)
{
    qv::setEngineFault(qv::EngineFault::WindowCreation, true);
    qv::GLSLCore engine;
    // The fault covers only construction, so the render below initialises successfully yet still
    // delivers the message queued by the constructor.
    qv::clearEngineFaults();
    Frame frame(8, 8, 8);
    frame.params.sliders[0] = 1.0;
    EXPECT_EQ(engine.render(kSliderFill, &frame.ctx, true), qv::PassResult::Ran);
    EXPECT_EQ(drain(engine), "Failed to create GLFW window");
    // slider[0] = 1.0 lands in host channel 1 (red) as 255, proving the pass drew.
    EXPECT_EQ(frame.output.get(0, 0, 1), 255);
}

TEST_F(LifecycleTest, MissingOutBufferLayerFailsOnlyOutputAsInputPasses)
{
    // Only the outBufferLayer allocation fails; the engine still initialises, so plain passes keep
    // working.
    qv::setEngineFault(qv::EngineFault::OutBufferLayerAlloc, true);
    qv::GLSLCore engine;
    qv::clearEngineFaults();
    EXPECT_EQ(drain(engine), "Failed on initializing outBufferLayer.\n");
    EXPECT_TRUE(rendersSliders(engine, 0.5, 0.5));
    Frame frame(8, 8, 8);
    // Only passes that read the output back as an input need that layer, so only they are refused.
    frame.ctx.useOutputAsInput = 1;
    EXPECT_EQ(engine.render(kSliderFill, &frame.ctx, true), qv::PassResult::Refused);
    EXPECT_EQ(drain(engine), "QUORVEL_INNER_ERROR::\nOutput buffer crashed.");
}

TEST_F(LifecycleTest, FailedStagingAllocationClaimsNoCapacity)
{
    qv::GLSLCore engine;
    Frame frame(16, 16, 8);
    frame.output.fill(1, 2, 3, 4);
    qv::setEngineFault(qv::EngineFault::StagingAlloc, true);
    EXPECT_EQ(engine.render(kSliderFill, &frame.ctx, true), qv::PassResult::Ran);
    EXPECT_EQ(drain(engine), "GLSL Core error : Memory not enough.\n");
    // After the failed allocation, capacity is 0 and the pointer null, so the engine claims no
    // buffer it does not hold.
    EXPECT_EQ(qv::EngineProbe(engine)->stagingCapacity, 0u);
    EXPECT_EQ(qv::EngineProbe(engine)->stagingBuffer, nullptr);
    EXPECT_EQ(frame.output.get(5, 5, 0), 1) << "nothing drawn";

    qv::clearEngineFaults();  /* the same size is asked for again and now allocated */
    frame.params.sliders[0] = 1.0;
    EXPECT_EQ(engine.render(kSliderFill, &frame.ctx, true), qv::PassResult::Ran);
    EXPECT_EQ(drain(engine), "");
    // 16 × 16 × 16 = 4096, the capacity this 16 × 16 frame needs once the same request succeeds.
    EXPECT_EQ(qv::EngineProbe(engine)->stagingCapacity, 16u * 16u * 16u);
    EXPECT_EQ(frame.output.get(5, 5, 1), 255);
}

TEST_F(LifecycleTest, StagingOnlyGrows)
{
    qv::GLSLCore engine;
    // ensureStaging returns 0 on success and -1 when allocation fails.
    EXPECT_EQ(qv::ensureStaging(qv::EngineProbe(engine).state(), 64), 0);
    float *first = qv::EngineProbe(engine)->stagingBuffer;
    // A smaller request keeps the existing buffer and its capacity of 64.
    EXPECT_EQ(qv::ensureStaging(qv::EngineProbe(engine).state(), 32), 0);
    EXPECT_EQ(qv::EngineProbe(engine)->stagingBuffer, first);
    EXPECT_EQ(qv::EngineProbe(engine)->stagingCapacity, 64u);
    EXPECT_EQ(qv::ensureStaging(qv::EngineProbe(engine).state(), 128), 0);
    EXPECT_EQ(qv::EngineProbe(engine)->stagingCapacity, 128u);
    qv::setEngineFault(qv::EngineFault::StagingAlloc, true);
    EXPECT_EQ(qv::ensureStaging(qv::EngineProbe(engine).state(), 256), -1);
    // A failed growth leaves capacity 0 rather than keeping the earlier 128.
    EXPECT_EQ(qv::EngineProbe(engine)->stagingCapacity, 0u);
    // A request for 0 succeeds even with the allocation fault still set.
    EXPECT_EQ(qv::ensureStaging(qv::EngineProbe(engine).state(), 0), 0);
}

TEST_F(LifecycleTest, ReadbackBufferNotObtained)
{
    qv::GLSLCore engine;
    Frame frame(8, 8, 8);
    frame.output.fill(7, 7, 7, 7);
    qv::setEngineFault(qv::EngineFault::ReadbackAlloc, true);
    EXPECT_EQ(engine.render(kSliderFill, &frame.ctx, true), qv::PassResult::Ran);
    EXPECT_EQ(drain(engine), "GLSL Core error : Memory not enough.\n");
    EXPECT_EQ(frame.output.get(0, 0, 0), 7);
    qv::clearEngineFaults();
    EXPECT_TRUE(rendersSliders(engine, 0.0, 1.0));
}

TEST_F(LifecycleTest, OutBufferLayerMemoryNotObtained)
{
    qv::GLSLCore engine;
    Frame frame(8, 8, 16);
    frame.ctx.useOutputAsInput = 1;
    // prepareOutBufferLayer is called here outside a render, so the context it reads is set on the
    // engine directly.
    qv::EngineProbe(engine)->ctx = &frame.ctx;
    qv::setEngineFault(qv::EngineFault::StagingAlloc, true);
    // The staging fault makes the layer's data buffer fail, which queues the "(data)" form of the
    // message.
    qv::prepareOutBufferLayer(qv::EngineProbe(engine).state());
    EXPECT_EQ(drain(engine), "Failed on initializing outBufferLayer(data).\n");
}

TEST_F(LifecycleTest, OutBufferLayerSizeDoesNotOverflow32Bits)
{
    qv::GLSLCore engine;
    HostBuffer out(1, 1, 32);
    PF_EffectWorld huge = *out.world();
    huge.width = 40000;
    // 16 × 40000 × 40000 = 25,600,000,000 bytes, well past 2^32 = 4,294,967,296.
    huge.height = 40000;  /* 16 x 40000 x 40000 bytes: past 2^32 */
    qv::PCData ctx;
    ctx.depth = 32;
    ctx.bytesPerPixel = 16;
    ctx.outputWorld = &huge;
    ctx.useOutputAsInput = 1;
    qv::EngineProbe(engine)->ctx = &ctx;
    qv::setEngineFault(qv::EngineFault::StagingAlloc, true);  /* asks, but does not take, 25.6 GB */
    qv::prepareOutBufferLayer(qv::EngineProbe(engine).state());
    EXPECT_EQ(drain(engine), "Failed on initializing outBufferLayer(data).\n");
    EXPECT_EQ(qv::EngineProbe(engine)->stagingCapacity, 0u);
    qv::clearEngineFaults();
    ASSERT_EQ(qv::ensureStaging(qv::EngineProbe(engine).state(), 16), 0);  /* the request that failed was the full size */
    // Capacity after the 16-byte request stays below the full product, so the failed request
    // recorded no capacity of that size.
    EXPECT_LT(qv::EngineProbe(engine)->stagingCapacity, 16ull * 40000 * 40000);
}

TEST_F(LifecycleTest, NullRenderContextIsRefused)
{
    EXPECT_EQ(engine().render(kSliderFill, nullptr, true), qv::PassResult::Refused);
    EXPECT_EQ(drain(engine()), "QUORVEL_INNER_ERROR::\nUser data lost while rendering.");
}

TEST_F(LifecycleTest, ThreeSitesOnOneThreadHaveThreeEnginesAndWindows)
{
    int before = engineWindowCount();
    // A fresh thread gets fresh thread-local engines, and they are destroyed when it is joined.
    std::thread([&] {
        qv::GLSLCore &driver = qv::driverEngine();
        qv::GLSLCore &glsl = qv::luaGlslEngine();
        qv::GLSLCore &full = qv::luaUnwrappedGlslEngine();
        EXPECT_NE(&driver, &glsl);
        EXPECT_NE(&glsl, &full);
        // A second call on the same thread returns the same engine.
        EXPECT_EQ(&qv::driverEngine(), &driver);
        // Each of the three sites makes its own engine and window.
        EXPECT_EQ(engineWindowCount(), before + 3);
        for (int round = 0; round < 3; ++round) {  /* each renders in its own context */
            EXPECT_TRUE(rendersSliders(driver, 0.1 * round, 0.2));
            EXPECT_TRUE(rendersSliders(full, 0.3, 0.1 * round));
            EXPECT_TRUE(rendersSliders(glsl, 0.5, 0.25 * round));
        }
    }).join();
    EXPECT_EQ(engineWindowCount(), before) << "the thread's engines went with it";
}

// GLFW documents glfwCreateWindow as a main-thread call. Under the engine's windows lock it
// holds on X11: several threads make their engines and render at once, each
// in its own context, and their windows go when the threads end.
TEST_F(LifecycleTest, SeveralThreadsMakeEnginesAndRenderAtOnce)
{
    // Six threads each run eight rounds, alternating between two thread-local engines, so each
    // thread ends with two windows.
    constexpr int kThreads = 6;
    constexpr int kRounds = 8;
    int before = engineWindowCount();
    std::atomic<int> failures{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ++ready;
            // A spin barrier: no thread renders until all six have started.
            while (ready.load() < kThreads)  /* start together: windows made concurrently */
                std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                qv::GLSLCore &engine = round % 2 ? qv::luaGlslEngine() : qv::driverEngine();
                ::testing::AssertionResult ok =
                    rendersSliders(engine, (t + 1) / 8.0, (round + 1) / 16.0);
                if (!ok) {
                    // The atomic count gathers failures across threads, and ADD_FAILURE records
                    // the detail from inside the thread.
                    ++failures;
                    ADD_FAILURE() << "thread " << t << " round " << round << ": " << ok.message();
                }
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    // Every thread's windows are gone once the threads have ended.
    EXPECT_EQ(engineWindowCount(), before);
}

TEST_F(LifecycleTest, GlobalShutdownThenEnginesStartOver)
{
    qv::GLSLCore engine;
    EXPECT_TRUE(rendersSliders(engine, 0.5, 0.5));
    std::mutex mutex;
    std::condition_variable changed;
    // 1 means the worker has rendered and waits; 2 releases it after the shutdown.
    int stage = 0;
    std::thread worker([&] {  /* a render thread that outlives the shutdown */
        EXPECT_TRUE(rendersSliders(qv::driverEngine(), 0.25, 0.25));
        std::unique_lock<std::mutex> lock(mutex);
        stage = 1;
        changed.notify_all();
        changed.wait(lock, [&] { return stage == 2; });
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stage == 1; });
    }
    // Runs while the worker's engine still exists with its window.
    qv::globalShutdown();
    EXPECT_EQ(engineWindowCount(), 0) << "terminating GLFW destroys every window";
    {
        std::lock_guard<std::mutex> lock(mutex);
        stage = 2;
        changed.notify_all();
    }
    worker.join();  /* its engine is destroyed with no GL or GLFW call */
    qv::globalShutdown();  /* twice is harmless */

    // This engine started before the shutdown; its render has to begin a new session and make a
    // new window.
    EXPECT_TRUE(rendersSliders(engine, 1.0, 0.0)) << "a new GLFW session and a new window";
    // Only this engine's new window exists at this point; the fixture's engine regains a window on
    // its own next render.
    EXPECT_EQ(engineWindowCount(), 1);
    EXPECT_TRUE(rendersSliders(EngineTest::engine(), 0.0, 1.0));
}

// Unsets DISPLAY for its lifetime, as on a machine without one.
class NoDisplay {
public:
    // had_ is declared before display_, so it is set first and the getenv result is read only when
    // DISPLAY exists.
    NoDisplay() : had_(std::getenv("DISPLAY") != nullptr), display_(had_ ? std::getenv("DISPLAY") : "")
    {
        ::unsetenv("DISPLAY");
    }
    ~NoDisplay()
    {
        // Restored only if it was set before; otherwise DISPLAY stays unset.
        if (had_)
            ::setenv("DISPLAY", display_.c_str(), 1);
    }

private:
    bool had_;
    std::string display_;
};

// Without a display the engines make contexts without windows, one per
// thread, and draw the same pixels; a global shutdown ends that session as
// it ends GLFW's, and the next one starts over.
TEST_F(LifecycleTest, WithoutADisplayEnginesRenderWindowlessAndStartOver)
{
    // Ends any running session so that the first one under no display starts from nothing.
    qv::globalShutdown();
    {
        NoDisplay noDisplay;
        // Two sessions with a shutdown between them show that a windowless session can be ended
        // and begun again.
        for (int session = 0; session < 2; ++session) {
            SCOPED_TRACE("session " + std::to_string(session));
            std::atomic<int> windowless{0}, good{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < 2; ++t)
                threads.emplace_back([&, t] {
                    // Made inside the thread, so each thread has its own engine and context.
                    qv::GLSLCore engine;
                    good += rendersSliders(engine, 0.25 * t, 1.0) ? 1 : 0;
                    qv::EngineProbe probe(engine);
                    // Counts engines that hold a windowless context and no window.
                    windowless += probe->window == nullptr && probe->headlessContext != nullptr ? 1 : 0;
                });
            for (std::thread &thread : threads)
                thread.join();
            EXPECT_EQ(good, 2);
            EXPECT_EQ(windowless, 2);
            qv::globalShutdown();
        }
    }
    // With DISPLAY restored, the fixture's engine makes a window again.
    EXPECT_TRUE(rendersSliders(engine(), 0.0, 1.0)) << "with the display back, a window again";
    EXPECT_NE(qv::EngineProbe(engine())->window, nullptr);
}

} // namespace
