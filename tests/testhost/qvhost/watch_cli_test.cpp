// qvhost watch driven from outside as a script would drive it: keys fed on
// standard input, what the window shows read back after each frame (the
// --snapshot hook), and its lines on standard output and error. Every wait
// is for an event, with a timeout far beyond any machine's speed.
#include "common/file_bytes.h"
#include "common/run_command.h"
#include "common/scratch_folder.h"
#include "common/test_paths.h"
#include "testhost/images/image_io.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kTimeColour[] = "void main(){ outColor = vec4(uv.x, uv.y, fract(time * 3.0), 1.0); }";
const char kRed[] = "void main(){ outColor = vec4(1.0, 0.0, 0.0, 1.0); }";
const char kBroken[] = "void main(){ outColor = vec4(1.0, 0.0, 0.0); }";

class WatchCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);  /* a watch that ended early fails a key's write, not the test program */
    }

    void TearDown() override
    {
        if (pid_ > 0) {
            EXPECT_EQ(finish(), 0);
        }
    }

    std::string path(const std::string &name) const { return scratch_.file(name); }
    // Saves as an editor that writes a new file and renames it over the old
    // one, so that watch never reads half a file.
    void write(const std::string &name, const std::string &text) const
    {
        std::ofstream(path(name + ".new"), std::ios::binary) << text;
        ASSERT_EQ(std::rename(path(name + ".new").c_str(), path(name).c_str()), 0);
    }

    // Starts watch on code.glsl with `args`, its standard input a pipe.
    void start(const std::string &args)
    {
        std::string command = "exec " + qvhostPath() + " watch --code " + path("code.glsl") + " --snapshot " +
                              path("shown.png") + " --stdin-keys " + args + " >" + path("out.txt") + " 2>" +
                              path("err.txt");
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
        const char *argv[] = {"sh", "-c", command.c_str(), nullptr};
        int spawned = posix_spawnp(&pid_, "sh", &actions, nullptr, const_cast<char **>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ends[0]);
        keys_ = ends[1];
        ASSERT_EQ(spawned, 0);
    }

    void key(const char *name)
    {
        std::string line = std::string(name) + "\n";
        ASSERT_EQ(::write(keys_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }

    // Presses `last` (none for null) and ends the input; the status, or -1
    // when watch has not ended within the timeout (it is then killed).
    int finish(const char *last = "close")
    {
        if (last)
            key(last);
        close(keys_);
        int status = 0;
        pid_t ended = 0;
        auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while ((ended = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (ended == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        return ended == 0 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
    }

    // Waits until `file` holds `text` `count` times; false after the timeout.
    bool waitFor(const std::string &file, const std::string &text, int count = 1)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (std::chrono::steady_clock::now() < until) {
            if (occurrences(fileBytes(path(file)), text) >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    static int occurrences(const std::string &text, const std::string &what)
    {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    // `render`'s frame `frame` of code.glsl at the same size.
    qvh::Image rendered(long frame)
    {
        CommandRun run = runCommand(qvhostPath() + " render --code " + path("code.glsl") + " --size 40x30 --frames " +
                                    std::to_string(frame) + "-" + std::to_string(frame) + " --out " + path("r####.png") + " 2>&1");
        EXPECT_EQ(run.status, 0) << run.output;
        char name[32];
        std::snprintf(name, sizeof name, "r%04ld.png", frame);
        return qvh::readImage(path(name));
    }

    void expectShown(const qvh::Image &expected, const std::string &what)
    {
        qvh::Image shown = qvh::readImage(path("shown.png"));
        ASSERT_EQ(shown.width, expected.width) << what;
        ASSERT_EQ(shown.height, expected.height) << what;
        int differ = 0;
        for (std::size_t i = 0; i < shown.rgba.size(); ++i)
            differ += shown.rgba[i] != expected.rgba[i];
        EXPECT_EQ(differ, 0) << what << ": values that differ from render's frame";
    }

    ScratchFolder scratch_{"qv-watch"};
    pid_t pid_ = -1;
    int keys_ = -1;  // the write end of watch's standard input
};

// The window shows render's frames exactly; a step shows the next frame,
// home frame 0 again, and space plays on from there.
TEST_F(WatchCli, TheWindowShowsRendersFramesAndKeysMoveThroughThem)
{
    write("code.glsl", kTimeColour);
    start("--size 40x30 --paused");
    ASSERT_TRUE(waitFor("out.txt", "shown frame 0")) << fileBytes(path("err.txt"));
    expectShown(rendered(0), "frame 0");
    key("right");
    ASSERT_TRUE(waitFor("out.txt", "shown frame 1")) << fileBytes(path("err.txt"));
    expectShown(rendered(1), "frame 1 after a step");
    key("home");
    ASSERT_TRUE(waitFor("out.txt", "shown frame 0", 2));
    expectShown(rendered(0), "frame 0 after home");
    key("space");
    EXPECT_TRUE(waitFor("out.txt", "shown frame 2")) << "playing after space";
    EXPECT_EQ(finish(), 0);
}

// A save shows the new code; a save that does not compile prints the
// compiler's lines and keeps the last good frame; the next good save shows again.
TEST_F(WatchCli, SavesShowNewFramesAndErrorsKeepTheLastGoodOne)
{
    write("code.glsl", kTimeColour);
    start("--size 40x30 --paused");
    ASSERT_TRUE(waitFor("out.txt", "shown frame 0")) << fileBytes(path("err.txt"));
    write("code.glsl", kRed);
    ASSERT_TRUE(waitFor("out.txt", "shown frame 0", 2)) << fileBytes(path("err.txt"));
    expectShown(rendered(0), "after the save");
    EXPECT_EQ(qvh::readImage(path("shown.png")).pixel(5, 5)[0], 1.0f);
    write("code.glsl", kBroken);
    ASSERT_TRUE(waitFor("err.txt", "COMPILATION_FAILED")) << fileBytes(path("err.txt"));
    EXPECT_EQ(occurrences(fileBytes(path("out.txt")), "shown frame"), 2) << "no frame shown for the failed save";
    EXPECT_EQ(occurrences(fileBytes(path("err.txt")), "COMPILATION_FAILED"), 1) << "the error said once";
    write("code.glsl", kTimeColour);
    ASSERT_TRUE(waitFor("out.txt", "shown frame 0", 3)) << fileBytes(path("err.txt"));
    EXPECT_NE(fileBytes(path("err.txt")).find("qvhost watch: frame 0 renders again"), std::string::npos);
    EXPECT_EQ(finish(), 0);
}

// A save is an edit of the code: a member the saved code first gives a
// value takes it, as in the editor.
TEST_F(WatchCli, ASavedCodesFirstValuesApply)
{
    write("code.glsl", kRed);
    start("--size 40x30 --paused");
    ASSERT_TRUE(waitFor("out.txt", "shown frame 0")) << fileBytes(path("err.txt"));
    write("code.glsl", "// @param slider[0] gain \"Gain\" = 0.5\nvoid main(){ outColor = vec4(gain, 0.0, 0.0, 1.0); }");
    ASSERT_TRUE(waitFor("out.txt", "shown frame 0", 2)) << fileBytes(path("err.txt"));
    EXPECT_NEAR(qvh::readImage(path("shown.png")).pixel(5, 5)[0], 0.5f, 0.01f);
    EXPECT_EQ(finish(), 0);
}

// A layer's file saved again shows in the window as the code's would.
TEST_F(WatchCli, SavingALayersFileShowsTheNewLayer)
{
    auto flat = [&](float r, float g) {
        qvh::Image image(8, 8);
        for (std::size_t i = 0; i < image.rgba.size(); i += 4)
            image.rgba[i] = r, image.rgba[i + 1] = g, image.rgba[i + 3] = 1.0f;
        qvh::writeImage(path("layer-new.png"), image, 8);  /* renamed over, as write() saves */
        ASSERT_EQ(std::rename(path("layer-new.png").c_str(), path("layer.png").c_str()), 0);
    };
    flat(1, 0);
    write("code.glsl", "void main(){ outColor = getColor(0, uv); }");
    start("--size 40x30 --paused --layer 0=" + path("layer.png"));
    ASSERT_TRUE(waitFor("out.txt", "shown frame 0")) << fileBytes(path("err.txt"));
    EXPECT_EQ(qvh::readImage(path("shown.png")).pixel(20, 15)[0], 1.0f);
    flat(0, 1);
    ASSERT_TRUE(waitFor("out.txt", "shown frame 0", 2)) << fileBytes(path("err.txt"));
    qvh::Image shown = qvh::readImage(path("shown.png"));  /* kept: pixel() points into it */
    EXPECT_EQ(shown.pixel(20, 15)[0], 0.0f);
    EXPECT_EQ(shown.pixel(20, 15)[1], 1.0f);
    EXPECT_EQ(finish(), 0);
}

// A script that ends, or dies, without the close key leaves no window running.
TEST_F(WatchCli, TheEndOfTheKeysClosesTheWindow)
{
    write("code.glsl", kRed);
    start("--size 40x30 --paused");
    ASSERT_TRUE(waitFor("out.txt", "shown frame 0")) << fileBytes(path("err.txt"));
    EXPECT_EQ(finish(nullptr), 0);
}

TEST_F(WatchCli, CtrlCEndsItWithStatusZero)
{
    write("code.glsl", kTimeColour);
    std::string command = "exec " + qvhostPath() + " watch --code " + path("code.glsl") + " --size 40x30 --snapshot " +
                          path("shown.png") + " >" + path("out.txt") + " 2>" + path("err.txt") + " </dev/null";
    const char *argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char **>(argv), environ), 0);
    bool shown = waitFor("out.txt", "shown frame 0");
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(shown) << fileBytes(path("err.txt"));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal";
    EXPECT_EQ(WEXITSTATUS(status), 0) << fileBytes(path("err.txt"));
}

TEST_F(WatchCli, WithoutADisplayItSaysSoInOneLine)
{
    write("code.glsl", kRed);
    CommandRun run = runCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + qvhostPath() + " watch --code " +
                                path("code.glsl") + " --size 40x30 2>&1 </dev/null");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(run.output, "qvhost watch: no display to open a window on; run it on a desktop or under xvfb-run\n");
}

} // namespace
