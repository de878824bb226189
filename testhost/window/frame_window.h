// A window that shows one frame at a time for qvhost watch: the frame as a
// texture on a quad that fills the window, in its own OpenGL 3.3 core
// context. This folder is the simulator's only user of GLFW and GL; it knows
// nothing of the plug-in, only pixels and keys.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qvh {

// What the keys that watch knows ask for.
enum class WatchKey { Pause, Step, Restart, Close };

// A frame in 8-bit straight RGBA, top row first.
struct WindowPixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

class FrameWindow {
public:
    // A window of the frame's size (scaled down to fit 1600x1000); null
    // when there is no display, `why` telling so.
    static std::unique_ptr<FrameWindow> open(int width, int height, const std::string &title, std::string &why);
    ~FrameWindow();
    FrameWindow(const FrameWindow &) = delete;
    FrameWindow &operator=(const FrameWindow &) = delete;

    // Draws `frame` and shows it; what the window shows is kept for redraws.
    void show(const WindowPixels &frame);
    // What the window shows now, read from its back buffer before the swap
    // of the last show (the colour channels as drawn; alpha as the frame's).
    const WindowPixels &shown() const { return shown_; }
    // Waits up to `seconds` for events; redraws on exposure.
    void waitEvents(double seconds);
    // The keys pressed since the last call, oldest first.
    std::vector<WatchKey> takeKeys();
    bool closing() const;
    void requestClose();
    // From any thread: waitEvents returns now (nothing once the window is gone).
    static void wake();

    struct State;

private:
    explicit FrameWindow(std::unique_ptr<State> state);
    void draw();
    std::unique_ptr<State> state_;
    WindowPixels shown_;
};

} // namespace qvh
