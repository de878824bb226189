#include "testhost/qvhost/render_batch.h"

#include "testhost/qvhost/frame_writer.h"
#include "testhost/qvhost/interrupt.h"
#include "testhost/qvhost/plugin_messages.h"
#include "testhost/qvhost/render_progress.h"
#include "testhost/os/terminal_text.h"
#include "testhost/effect/frame_pool.h"
#include "testhost/host/host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <cstdio>
#include <mutex>
#include <new>

namespace qvh {
namespace {

// One frame's outcome, reported on one thread at a time.
struct FrameOutcome {
    FrameResult result;
    std::vector<std::string> failures;  // the plug-in's failure entries, and the host's own faults
    bool noGl = false;                  // the engine could not make its OpenGL context
    std::string inputError;
    bool outOfMemory = false;
    double took = 0;  // seconds the frame took to render
};

double frameSeconds(const FrameTime &t)
{
    return t.scale ? static_cast<double>(t.value) / t.scale : 0;
}

// A render engine has nobody to close a dialog: the host would wait for ever.
std::string modalFaultMessage(std::size_t count)
{
    return "the render opened " + std::to_string(count) + " modal dialog" + (count == 1 ? "" : "s") +
           ", which would block a render engine (the last: " + Host::lastModalFaultOnThisThread() + ")";
}

class Batch {
public:
    Batch(const Composition &base, const CommandRunner &run, const std::vector<BatchFrame> &frames,
          const BatchSettings &settings, const LayerLoader &load, FrameOutput &output)
        : base_(base), run_(run), frames_(frames), settings_(settings), load_(load), output_(output),
          progress_(frames.size(), settings.frameRange)
    {
    }

    BatchReport run()
    {
        if (!frames_.empty() && firstFrame())
            otherFrames();
        writer_.finish();
        report_.interrupted = interrupted();
        return report_;
    }

private:
    using Job = std::function<void()>;

    bool stopping() const { return interrupted() || (settings_.failFast && failed_); }

#if defined(_WIN32)
    static constexpr const char *kNoContextMessage =
        "cannot create an OpenGL context: no display; run under a display or xvfb-run";
#else
    /* without a display the engine tries EGL, so both failed */
    static constexpr const char *kNoContextMessage =
        "cannot create an OpenGL context: no display, and EGL could not make one either; run under a display "
        "or xvfb-run, or install Mesa's EGL driver (libegl-mesa0) or the GPU's";
#endif

    // Renders the first frame alone; false when the frames after it are not
    // to be tried: without an OpenGL context none can render, and GLSL code
    // that fails, having nothing that changes from frame to frame but the
    // values it reads, fails them all the same way.
    bool firstFrame()
    {
        FrameOutcome outcome = renderOne(frames_[0]);
        if (outcome.noGl && !interrupted()) {
            progress_.interrupt();
            std::fprintf(stderr, "qvhost render: %s\n", kNoContextMessage);
            report_.noGl = true;
            return false;
        }
        bool codeFailed = settings_.compiled && !interrupted() && pluginFailed(outcome) &&
                          outcome.result.err() != PF_Interrupt_CANCEL;
        take(0, outcome);
        if (codeFailed && frames_.size() > 1) {
            progress_.interrupt();
            std::fprintf(stderr, "qvhost render: the first frame failed, and GLSL code fails every frame alike: "
                                 "the remaining %zu frames were not rendered\n", frames_.size() - 1);
        }
        return !codeFailed;
    }

    // Whether the plug-in failed the frame (not its input, nor the host).
    static bool pluginFailed(const FrameOutcome &o)
    {
        return o.inputError.empty() && !o.outOfMemory && (o.result.err() || !o.result.output || !o.failures.empty());
    }

    void otherFrames()
    {
        forEachFrame(1, frames_.size(), settings_.threads,
                     [this](std::size_t i) {
                         FrameOutcome outcome = renderOne(frames_[i]);
                         take(i, outcome);
                     },
                     [this] { return stopping(); });
    }

    // Reports the frame; its file is written on the writer's thread while
    // the next frame renders.
    void take(std::size_t i, FrameOutcome &outcome)
    {
        Job job;
        {
            std::lock_guard<std::mutex> lock(reportMutex_);
            job = finishOrReport(i, outcome);
        }
        writer_.push(std::move(job));
    }

    Job finishOrReport(std::size_t i, FrameOutcome &outcome)
    {
        try {
            return finish(i, outcome);
        } catch (const std::bad_alloc &) {
            say("qvhost render: frame %ld: out of memory%s\n", frames_[i].number, "");
        }
        report_.renderFailed = failed_ = true;
        report_.failedFrames.push_back(frames_[i].number);
        return [this, i] { leaveBlank(i); };
    }

    FrameOutcome renderOne(const BatchFrame &frame)
    {
        FrameOutcome outcome;
        auto start = std::chrono::steady_clock::now();
        try {
            Composition comp = base_;
            load_(comp, frame.number);
            DebugLogCapture capture;
            std::size_t modalBefore = Host::modalFaultsOnThisThread();
            outcome.result = SmartFx(comp, run_).renderFrame(frame.time);
            for (const LogEntry &entry : capture.entries())
                if (entry.failure)
                    outcome.failures.push_back(entry.text);
            if (Host::modalFaultsOnThisThread() != modalBefore)
                outcome.failures.push_back(modalFaultMessage(Host::modalFaultsOnThisThread() - modalBefore));
            outcome.noGl = noContext(outcome);
        } catch (const std::bad_alloc &) {
            outcome.outOfMemory = true;
        } catch (const std::runtime_error &e) {
            outcome.inputError = e.what();
        }
        outcome.took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return outcome;
    }

    // A failure that says the engine had no OpenGL context.
    static bool noContext(const FrameOutcome &o)
    {
        bool failed = o.result.err() || !o.failures.empty();
        return failed && (std::any_of(o.failures.begin(), o.failures.end(), isNoGlMessage) ||
                          isNoGlMessage(o.result.message));
    }

    void say(const char *format, long number, const std::string &text)
    {
        progress_.interrupt();
        std::fprintf(stderr, format, number, terminalText(text).c_str());
    }

    // Reports the frame; the job that writes its file (or keeps its place
    // in a raw stream when it failed).
    Job finish(std::size_t i, FrameOutcome &o)
    {
        long number = frames_[i].number;
        if (interrupted())
            return [this, i] { skip(i); };  /* the frame was asked to stop: nothing of it is kept */
        if (!check(number, o)) {
            failed_ = true;
            report_.failedFrames.push_back(number);
            progress_.frameFailed(number, frameSeconds(frames_[i].time), o.took);
            return [this, i] { leaveBlank(i); };  /* a failed frame must not replace a good file */
        }
        const World &world = *o.result.output;
        auto image = std::make_shared<Image>(world.toImage());
        std::string size = std::to_string(world.width()) + "x" + std::to_string(world.height()) + ", " +
                           std::to_string(world.depth()) + " bits" +
                           (settings_.depthReason.empty() ? "" : ": " + settings_.depthReason);
        double took = o.took;
        return [this, i, image, size, took] { writeFrame(i, *image, size, took); };
    }

    // Reports what went wrong in the frame, the hint on the language first;
    // false when anything did.
    bool check(long number, const FrameOutcome &o)
    {
        if (!o.inputError.empty()) {
            say("qvhost render: frame %ld: %s\n", number, o.inputError);
            report_.inputFailed = true;
            return false;
        }
        if (o.outOfMemory) {
            say("qvhost render: frame %ld: out of memory\n", number, "");
            report_.renderFailed = true;
            return false;
        }
        if (!pluginFailed(o))
            return true;
        hintOnce();
        const FrameResult &r = o.result;
        if (r.err() || !r.output)
            say("qvhost render: frame %ld failed with error %s\n", number,
                std::to_string(r.err()) + (r.message.empty() ? "" : ": " + shown(r.message)));
        for (const std::string &line : o.failures)
            say("qvhost render: frame %ld: %s\n", number, shown(line));
        report_.renderFailed = true;
        return false;
    }

    void hintOnce()
    {
        std::string hint = hinted_ ? "" : languageHint(settings_.code, settings_.codeFile, settings_.asLua,
                                                        settings_.asGlsl);
        hinted_ = true;
        if (!hint.empty()) {
            progress_.interrupt();
            std::fprintf(stderr, "qvhost render: %s\n", terminalText(hint).c_str());
        }
    }

    // A message of the plug-in's as the user reads it: a Lua position names
    // the code file.
    std::string shown(const std::string &message) const
    {
        return settings_.asLua ? withCodeFileName(message, settings_.codeFile) : message;
    }

    // On the writer's thread, the only one that touches output_. A frame
    // still queued when the render is interrupted is not written.
    void writeFrame(std::size_t i, const Image &image, const std::string &size, double took)
    {
        long number = frames_[i].number;
        if (interrupted())
            return skip(i);
        std::string problem;
        try {
            auto start = std::chrono::steady_clock::now();
            std::string name = output_.write(i, number, image);
            double wrote = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::lock_guard<std::mutex> lock(reportMutex_);
            ++report_.written;
            progress_.frameWritten(number, frameSeconds(frames_[i].time), took, wrote, name);
            if (!settings_.quiet)
                std::fprintf(output_.toStdout() ? stderr : stdout, "wrote %s (%s)\n", terminalText(name).c_str(), size.c_str());
            return;
        } catch (const std::bad_alloc &) {
            problem = "out of memory writing the frame";
        } catch (const std::runtime_error &e) {
            problem = e.what();
        }
        std::lock_guard<std::mutex> lock(reportMutex_);
        say("qvhost render: frame %ld: %s\n", number, problem);
        report_.renderFailed = failed_ = true;
        report_.failedFrames.push_back(number);
        progress_.frameFailed(number, frameSeconds(frames_[i].time), took);
    }

    // The failed frame's place in a raw stream: transparent, of the size of
    // the sequence (its first frame's input).
    void leaveBlank(std::size_t i)
    {
        const World *first = base_.input.get();
        int width = first ? first->width() : base_.width, height = first ? first->height() : base_.height;
        guarded(i, [&] { output_.leaveBlank(i, width, height); });
    }

    void skip(std::size_t i)
    {
        guarded(i, [&] { output_.skip(i); });
    }

    template <typename Step>
    void guarded(std::size_t i, const Step &step)
    {
        try {
            step();
        } catch (const std::exception &e) {  /* frames held for standard output could not go out */
            std::lock_guard<std::mutex> lock(reportMutex_);
            say("qvhost render: frame %ld: %s\n", frames_[i].number, e.what());
            report_.renderFailed = failed_ = true;
        }
    }

    const Composition &base_;
    const CommandRunner &run_;
    const std::vector<BatchFrame> &frames_;
    const BatchSettings &settings_;
    const LayerLoader &load_;
    FrameOutput &output_;
    RenderProgress progress_;
    std::atomic<bool> failed_{false};
    std::mutex reportMutex_;
    BatchReport report_;
    bool hinted_ = false;
    FrameWriter writer_{2};  // last: its thread uses the members above
};

} // namespace

BatchReport renderBatch(const Composition &base, const CommandRunner &run, const std::vector<BatchFrame> &frames,
                        const BatchSettings &settings, const LayerLoader &loadLayers, FrameOutput &output)
{
    return Batch(base, run, frames, settings, loadLayers, output).run();
}

} // namespace qvh
