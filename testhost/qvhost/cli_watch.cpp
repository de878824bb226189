// qvhost watch: plays the effect in a window at the composition's frame
// rate, as `render` would render it frame after frame, and shows the new
// frames as soon as the code file or a layer's file is saved. A frame that
// fails keeps the last good one on screen and prints its lines once.
#include "testhost/qvhost/cli.h"
#include "testhost/qvhost/cli_errors.h"
#include "testhost/qvhost/interrupt.h"
#include "testhost/qvhost/plugin_messages.h"
#include "testhost/qvhost/render_setup.h"
#include "testhost/qvhost/cli_watch_files.h"
#include "testhost/qvhost/cli_watch_keys.h"
#include "testhost/effect/smartfx.h"
#include "testhost/host/host.h"
#include "testhost/images/image_io.h"
#include "testhost/os/terminal_text.h"
#include "testhost/window/frame_window.h"
#include "base/param_indices.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace qvh {
namespace {

struct WatchOptions {
    RenderOptions render;
    bool paused = false;
    std::string snapshot;  // test hook: every shown frame is written here
    bool stdinKeys = false;
};

using Clock = std::chrono::steady_clock;

// One frame as the plug-in rendered it: its pixels, or the lines saying why not.
struct WatchFrame {
    bool ok = false;
    bool noGl = false;
    WindowPixels pixels;
    std::vector<std::string> failures;
};

WindowPixels toPixels(const World &world)
{
    Image image = world.toImage();
    WindowPixels p{int(image.width), int(image.height), std::vector<unsigned char>(image.rgba.size())};
    for (std::size_t i = 0; i < image.rgba.size(); ++i) {
        float v = image.rgba[i];  /* rounded as the PNG files of render are */
        p.rgba[i] = static_cast<unsigned char>(v > 0.0f ? std::lround(std::min(v, 1.0f) * 255.0f) : 0);
    }
    return p;
}

Image toImage(const WindowPixels &p)
{
    Image image(p.width, p.height);
    for (std::size_t i = 0; i < p.rgba.size(); ++i)
        image.rgba[i] = p.rgba[i] / 255.0f;
    return image;
}

class Watch {
public:
    Watch(const WatchOptions &o, Instance &instance, Composition &comp, FrameWindow &window)
        : o_(o), instance_(instance), comp_(comp), window_(window),
          files_(watchedFiles(o.render)), playing_(!o.paused)
    {
    }

    // Plays until the window closes or Ctrl-C; the status.
    int run()
    {
        installInterruptAbort();
        start_ = Clock::now();
        dirty_ = true;
        while (!window_.closing() && !interrupted()) {
            takeKeys();
            reloadChanged();
            advance();
            if (dirty_ && !renderShown())
                return kExitBadInput;
            if (o_.stdinKeys && !readingStdin_)
                startStdinKeys();  /* keys apply from the first frame shown on */
            readingStdin_ = readingStdin_ || o_.stdinKeys;
            window_.waitEvents(dirty_ ? 0.0 : waitSeconds());
        }
        return kExitDone;
    }

private:
    double due(long frame) const { return frame / o_.render.fps; }
    double elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

    double waitSeconds() const
    {
        double poll = 0.1;  /* the files are looked at this often */
        return playing_ ? std::min(poll, due(frame_ + 1) - elapsed()) : poll;
    }

    void advance()
    {
        if (playing_ && elapsed() >= due(frame_ + 1)) {
            ++frame_;
            dirty_ = true;
        }
    }

    void apply(WatchKey key)
    {
        switch (key) {
        case WatchKey::Close: window_.requestClose(); return;
        case WatchKey::Pause: playing_ = !playing_; break;
        case WatchKey::Step: playing_ = false, ++frame_, dirty_ = true; break;
        case WatchKey::Restart: frame_ = 0, dirty_ = true; break;
        }
        /* play on from the frame shown: its time is now */
        start_ = Clock::now() - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(due(frame_)));
    }

    // The window's keys, and one key of standard input's a turn, so that a
    // script's keys each see the frame the one before brought.
    void takeKeys()
    {
        for (WatchKey key : window_.takeKeys())
            apply(key);
        if (auto key = takeStdinKey())
            apply(*key);
    }

    // A saved code or layer file: the instance and composition take it as the
    // user's edit would, and the frame is drawn again.
    void reloadChanged()
    {
        if (!files_.changed())
            return;
        try {
            if (!o_.render.code.empty())
                enterCode(instance_, readFile(o_.render.code), o_.render.language);  /* first values too, once */
            reloadLayers(comp_, o_.render, frame_, true);
        } catch (const std::exception &e) {  /* a file half written: the next save brings it back */
            std::fprintf(stderr, "qvhost watch: %s\n", terminalText(e.what()).c_str());
            return;
        }
        dirty_ = true;
    }

    WatchFrame renderFrame()
    {
        WatchFrame f;
        Composition comp = comp_;
        try {
            reloadLayers(comp, o_.render, frame_, false);
        } catch (const std::exception &e) {
            f.failures.push_back(e.what());
            return f;
        }
        CommandRunner run = [&](PF_Cmd cmd, void *extra, PF_InData &in) { return instance_.command(cmd, extra, in); };
        DebugLogCapture capture;
        FrameResult r = SmartFx(comp, run).renderFrame(frameTime(frame_, o_.render.fps));
        for (const LogEntry &entry : capture.entries()) {
            if (!entry.failure)  /* the plug-in's own verdict; other lines are notes */
                continue;
            f.noGl = f.noGl || isNoGlMessage(entry.text);
            f.failures.push_back(entry.text);
        }
        if ((r.err() || !r.output) && !interrupted())
            f.failures.push_back("failed with error " + std::to_string(r.err()) +
                                 (r.message.empty() ? "" : ": " + r.message));
        f.ok = f.failures.empty() && r.output && !r.err();
        if (f.ok)
            f.pixels = toPixels(*r.output);
        return f;
    }

    // Renders and shows the frame, or reports why it did not; false when no
    // frame can render here (no OpenGL context).
    bool renderShown()
    {
        dirty_ = false;
        WatchFrame f = renderFrame();
        if (interrupted())
            return true;
        if (f.noGl) {
            std::fprintf(stderr, "qvhost watch: cannot create an OpenGL context for the plug-in\n");
            return false;
        }
        report(f);
        if (f.ok) {
            window_.show(f.pixels);
            if (!o_.snapshot.empty())
                writeSnapshot();
        }
        return true;
    }

    // Failures are printed when they differ from the last ones printed, so a
    // code that does not compile says so once, not on every frame.
    void report(const WatchFrame &f)
    {
        if (f.failures == lastFailures_)
            return;
        if (f.failures.empty())
            std::fprintf(stderr, "qvhost watch: frame %ld renders again\n", frame_);
        for (const std::string &line : f.failures)
            std::fprintf(stderr, "qvhost watch: frame %ld: %s\n", frame_, terminalText(line).c_str());
        lastFailures_ = f.failures;
    }

    void writeSnapshot()
    {
        writeImage(o_.snapshot, toImage(window_.shown()), 8);
        std::printf("shown frame %ld\n", frame_);
        std::fflush(stdout);
    }

    const WatchOptions &o_;
    Instance &instance_;
    Composition &comp_;
    FrameWindow &window_;
    FileWatch files_;
    bool playing_;
    bool dirty_ = false;
    bool readingStdin_ = false;
    long frame_ = 0;
    Clock::time_point start_;
    std::vector<std::string> lastFailures_;
};

int runWatch(const WatchOptions &o)
{
    if (o.render.fps <= 0 || !std::isfinite(o.render.fps))
        throw UsageError("--fps must be above 0");
    std::unique_ptr<CliSession> session =
        CliSession::open(o.render.plugin.empty() ? defaultPluginPath() : o.render.plugin);
    Composition comp;
    std::unique_ptr<Instance> instance = buildRenderInstance(*session, comp, o.render);
    std::string why;
    std::unique_ptr<FrameWindow> window = FrameWindow::open(int(comp.width), int(comp.height), "qvhost watch", why);
    if (!window) {
        std::fprintf(stderr, "qvhost watch: %s; run it on a desktop or under xvfb-run\n", why.c_str());
        return kExitBadInput;
    }
    return Watch(o, *instance, comp, *window).run();
}

} // namespace

void addWatchCommand(CLI::App &app, int &status)
{
    auto o = std::make_shared<WatchOptions>();
    CLI::App *cmd = app.add_subcommand("watch", "Play the effect in a window, showing the code's changes as it is saved");
    addInstanceOptions(cmd, o->render);
    cmd->add_flag("--paused", o->paused, "Start paused on frame 0");
    cmd->add_option("--snapshot", o->snapshot, "For tests: write what the window shows to this PNG after every frame, "
                                               "and print \"shown frame N\"");
    cmd->add_flag("--stdin-keys", o->stdinKeys, "For tests: read key names from standard input, one a line "
                                                "(space, right, home, close); the input's end closes the window");
    cmd->callback([o, &status] { status = runWatch(*o); });
}

} // namespace qvh
