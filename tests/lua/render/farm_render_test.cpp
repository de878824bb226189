// qvhost as a render farm runs it: the host's render engine, frames rendered
// in chunks and on threads, a service account's user folder, a log that is
// no terminal.
#include "common/run_command.h"
#include "common/scratch_folder.h"
#include "common/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>

namespace {

class FarmRenderTest : public ::testing::Test {
protected:
    // Writes `code` to a file of its own and renders it with `args`;
    // standard error goes where standard output goes: a pipe, no terminal.
    CommandRun render(const std::string &code, const std::string &language, const std::string &out,
                      const std::string &args, const std::string &env = "")
    {
        std::string file = dir_ + "/code" + std::to_string(++codes_) + ".txt";
        std::ofstream(file) << code;
        return runCommand(env + " " + qvhostPath() + " render --language " + language + " --code '" + file +
                          "' --size 16x8 --out '" + dir_ + "/" + out + "' " + args + " 2>&1");
    }
    std::string bytes(const std::string &name) const
    {
        std::ifstream file(dir_ + "/" + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    ScratchFolder scratch_{"qv-farm"};
    const std::string dir_{scratch_.path()};
    int codes_ = 0;
};

// In the render engine every failure of the code fails the frame with its
// message in the render log, and nothing the code calls opens a dialog:
// qv.alert and the debug calls are dropped, qv.js is refused.
TEST_F(FarmRenderTest, RenderEngineFailsFailedFramesAndOpensNoDialog)
{
    struct Case {
        const char *language, *code, *args;
        int status;
        const char *logged;  // in the output, "" for nothing to find
    } cases[] = {
        {"lua", "error('the script broke')", "", 1, "the script broke"},
        {"lua", "x = = 1", "", 1, "unexpected symbol"},
        {"lua", "qv.glsl('void main() { nonsense }')", "", 1, "unexpected '}'"},
        {"glsl", "void main() { gl_FragColor = nothing; }", "", 1, "nothing"},
        {"lua", "qv.js('alert(1)') qv.in2out()", "--allow-script-access", 1, "not available in the render engine"},
        {"lua", "qv.alert('look at me') qv.in2out()", "", 0, ""},
        {"lua", "qv.debug.clear() qv.debug.add('a line') qv.alert('x') qv.in2out()", "--debug", 0, ""},
    };
    for (const Case &c : cases) {
        CommandRun run = render(c.code, c.language, "out.png", std::string(c.args) + " --render-engine");
        EXPECT_EQ(run.status, c.status) << c.code << "\n" << run.output;
        EXPECT_NE(run.output.find(c.logged), std::string::npos) << c.code << "\n" << run.output;
        EXPECT_EQ(run.output.find("modal dialog"), std::string::npos) << c.code << "\n" << run.output;
        EXPECT_EQ(access((dir_ + "/out.png").c_str(), F_OK) == 0, c.status == 0) << c.code;
        std::remove((dir_ + "/out.png").c_str());
    }
}

// A frame of random numbers is the same whichever frames the process
// rendered before it and on however many threads: every frame's state starts
// its generator alike.
TEST_F(FarmRenderTest, RandomFramesAgreeAcrossChunksAndThreads)
{
    const std::string code = "for y = 0, 7 do for x = 0, 15 do "
                             "qv.setColor(x, y, 1, math.random(), math.random(), math.random()) end end";
    ASSERT_EQ(render(code, "lua", "all_####.png", "--frames 0-3").status, 0);
    ASSERT_EQ(render(code, "lua", "tail_####.png", "--frames 2-3").status, 0);
    ASSERT_EQ(render(code, "lua", "threads_####.png", "--frames 0-3 --threads 3").status, 0);
    for (const char *frame : {"0002", "0003"}) {
        std::string all = bytes(std::string("all_") + frame + ".png");
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(bytes(std::string("tail_") + frame + ".png"), all) << frame;
        EXPECT_EQ(bytes(std::string("threads_") + frame + ".png"), all) << frame;
    }
    EXPECT_EQ(bytes("threads_0000.png"), bytes("all_0000.png"));
    EXPECT_EQ(bytes("all_0001.png"), bytes("all_0000.png"));
}

// A service account whose home cannot be made: the message names the folder
// and the system's reason.
TEST_F(FarmRenderTest, UnwritableUserFolderIsNamedWithItsReason)
{
    std::ofstream(dir_ + "/plain") << "a file, not a folder";
    CommandRun run = render("qv.in2out()", "lua", "out.png", "",
                            "env -u XDG_DATA_HOME HOME='" + dir_ + "/plain/home'");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("error 514"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(dir_ + "/plain/home/.local/share"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Not a directory"), std::string::npos) << run.output;
}

// With a frame range and standard error no terminal, each frame gets a line:
// its number, its time and whether its file was written (in the order the
// files were put in place, which a failure need not wait for).
TEST_F(FarmRenderTest, FrameRangesLogOneLinePerFrame)
{
    CommandRun run = render("if time > 0.05 then error('late frame') end qv.in2out()", "lua", "f_####.png",
                            "--frames 0-2 --render-engine");
    EXPECT_EQ(run.status, 1) << run.output;
    static const std::regex line(R"(qvhost render: frame (\d) \(([0-9.]+) s\): (wrote \S*f_\d{4}\.png, render|FAILED after) [0-9.]+ s)");
    std::set<std::string> found;
    for (std::sregex_iterator it(run.output.begin(), run.output.end(), line), end; it != end; ++it)
        found.insert((*it)[1].str() + "@" + (*it)[2].str() + "=" + (*it)[3].str().substr(0, 5));
    EXPECT_EQ(found, (std::set<std::string>{"0@0.000=wrote", "1@0.042=wrote", "2@0.083=FAILE"})) << run.output;
}

} // namespace
