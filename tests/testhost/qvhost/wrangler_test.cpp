// qvhost as a render wrangler and a render manager meet it: one verdict per
// frame whatever the mode, lines a log can be trusted by, signals that end a
// render promptly, sequences split into chunks, and text from the project
// shown escaped on every path.
#include "testhost/images/composition.h"
#include "testhost/images/image_io.h"
#include "common/run_command.h"
#include "common/scratch_folder.h"
#include "common/test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class Wrangler : public ::testing::Test {
protected:
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    void write(const std::string &name, const std::string &text) const
    {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string read(const std::string &name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool exists(const std::string &name) const
    {
        struct stat s;
        return ::stat(path(name).c_str(), &s) == 0;
    }
    std::vector<std::string> names(const std::string &folder) const
    {
        std::vector<std::string> found;
        if (DIR *dir = ::opendir(path(folder).c_str())) {
            while (dirent *e = ::readdir(dir))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    found.push_back(e->d_name);
            ::closedir(dir);
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    // qvhost in the test's folder, standard error into `err` (and so apart
    // from standard output), or both together when `err` is empty.
    CommandRun qvhost(const std::string &arguments, const std::string &err = "") const
    {
        return runCommand("cd '" + dir_ + "' && " + qvhostPath() + " " + arguments +
                          (err.empty() ? " 2>&1" : " 2>'" + path(err) + "'"));
    }
    // Starts qvhost with standard error into `err` and standard input from
    // `input` (a descriptor, or -1 for none).
    pid_t start(const std::vector<std::string> &arguments, const std::string &err, int input = -1) const
    {
        std::vector<std::string> all{qvhostPath()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(dir_.c_str()) != 0)
                ::_exit(127);
            if (input >= 0)
                ::dup2(input, 0);
            std::freopen(path(err).c_str(), "w", stderr);
            std::vector<char *> argv;
            for (const std::string &a : all)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return child;
    }
    bool waitFor(const std::string &file, const std::string &text, int seconds) const
    {
        for (int i = 0; i < seconds * 20; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(50)))
            if (read(file).find(text) != std::string::npos)
                return true;
        return false;
    }
    // The exit status, or -1 (the process killed) when it has not ended
    // within `seconds`.
    static int finish(pid_t child, int seconds)
    {
        int status = 0;
        for (int i = 0; i < seconds * 20; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(50)))
            if (::waitpid(child, &status, WNOHANG) == child)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    void writeFrame(const std::string &name, int width, int height, float value) const
    {
        qvh::Image image(width, height);
        for (std::size_t i = 0; i < image.rgba.size(); ++i)
            image.rgba[i] = i % 4 == 3 ? 1.0f : value + 0.01f * static_cast<float>(i % 7);
        qvh::writeImage(path(name), image, 8);
    }

    ScratchFolder scratch_{"qv-wrangler"};
    const std::string dir_{scratch_.path()};
};

// The frame's outcome is the plug-in's decision, the same with and without
// --render-engine; text a script writes or returns never fails a frame, and
// a failed frame's message is on standard error either way.
TEST_F(Wrangler, OneVerdictPerFrameInBothModes)
{
    const struct {
        const char *name, *code;
        bool fails;
        const char *stderrHas;
    } rows[] = {
        {"error text, level 0", "qv.in2out()\nerror('plate missing', 0)\n", true, "plate missing"},
        {"error number, level 0", "qv.in2out()\nerror(42, 0)\n", true, "frame 0"},
        {"error text, level 2", "qv.in2out()\nerror('x', 2)\n", true, "frame 0"},
        {"runtime error", "qv.in2out()\nlocal a = nil + 1\n", true, "attempt to perform arithmetic"},
        {"memory", "qv.in2out()\nlocal s = 'x'\nfor i = 1, 40 do s = s .. s end\n", true, "not enough memory"},
        {"debug line like memory", "qv.in2out()\nqv.debug.add('not enough memory')\n", false, ""},
        {"debug line like a compile error", "qv.in2out()\nqv.debug.add('ERROR::SHADER:: note')\n", false, ""},
        {"returned text like a Lua error", "qv.in2out()\nreturn '[string \"x\"]:1: looks like an error'\n", false, ""},
        {"GLSL compile error", "void main() { outColor = vec3(1.0); }\n", true, "COMPILATION_FAILED"},
    };
    for (const auto &row : rows)
        for (const char *mode : {"", " --render-engine"}) {
            SCOPED_TRACE(std::string(row.name) + mode);
            bool glsl = std::string(row.name).find("GLSL") != std::string::npos;
            write("code", row.code);
            std::remove(path("o.png").c_str());
            CommandRun r = qvhost(std::string("render --code code --size 8x8 --out o.png") +
                                      (glsl ? "" : " --language lua") + mode, "err");
            std::string err = read("err");
            EXPECT_EQ(r.status, row.fails ? 1 : 0) << err;
            EXPECT_EQ(exists("o.png"), !row.fails) << err;
            if (row.fails) {
                EXPECT_NE(err.find("qvhost render: frame 0"), std::string::npos) << err;
                EXPECT_NE(err.find(row.stderrHas), std::string::npos) << err;
            }
        }
}

// Text from the code, a script or a project reaches the terminal escaped the
// same way on every path: controls, 8-bit CSI, bidirectional overrides, and
// NUL as an escape with the text after it kept.
TEST_F(Wrangler, ForeignTextIsEscapedOnEveryPath)
{
    const std::string lua = "error('a\\x9bb\\0c\\u{202E}d\\x1b[2J', 0)\n";
    write("fail.lua", "qv.in2out()\n" + lua);
    write("note.lua", "qv.in2out()\nqv.debug.add('a\\x9bb\\0c\\u{202E}d\\x1b[2J')\n");
    write("label.glsl", "// @param slider[0] \"ab\xE2\x80\xAE" "cd\"\nvoid main() { outColor = vec4(slider[0]); }\n"
                        "// \x1b[2J \xC2\x9B \xE2\x81\xA6\n");
    ASSERT_EQ(qvhost("project new label.json --code label.glsl").status, 0);
    const struct {
        const char *command;
        std::string has;
    } rows[] = {
        {"render --language lua --code fail.lua --size 4x4 --out o.png", "b\\x00c\\u202ed\\x1b[2J"},
        {"render --language lua --code fail.lua --size 4x4 --out o.png --render-engine", "b\\x00c\\u202ed\\x1b[2J"},
        {"render --language lua --code note.lua --size 4x4 --out o.png --debug", "b\\x00c\\u202ed\\x1b[2J"},
        {"params --project label.json", "ab\\u202ecd"},
        {"project show label.json", "\\x1b[2J \\u009b \\u2066"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.command);
        std::string out = qvhost(row.command).output;
        EXPECT_NE(out.find(row.has), std::string::npos) << out;
        for (const std::string &raw : {std::string(1, '\0'), std::string("\x1b"), std::string("\x9b"),
                                      std::string("\xE2\x80\xAE"), std::string("\xE2\x81\xA6")})
            EXPECT_EQ(out.find(raw), std::string::npos) << out;
    }
}

// A name given for a file that is a device, a pipe or a folder is refused
// before anything reads it: such a read could wait for ever.
TEST_F(Wrangler, InputsThatAreNoRegularFilesAreRefused)
{
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    ::mkdir(path("folder").c_str(), 0755);
    const struct {
        std::string options, has;
    } rows[] = {
        {"--input /dev/zero", "/dev/zero: not a regular file"},
        {"--input fifo", "fifo: not a regular file"},
        {"--input folder", "folder: a folder"},
        {"--layer 2=fifo", "fifo: not a regular file"},
        {"--code fifo", "fifo: not a regular file"},
        {"--project /dev/zero", "/dev/zero: not a regular file"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.options);
        CommandRun r = qvhost("render " + row.options + " --out o.png");
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(row.has), std::string::npos) << r.output;
    }
}

// After SIGTERM the frame being written is finished; the frames rendered
// and queued for writing are not written, every file on disk has its line,
// each line names its file, and the status is 143.
TEST_F(Wrangler, NoFrameIsWrittenAfterSigtermButTheOneBeingWritten)
{
    write("ramp.glsl", "void main() { outColor = vec4(uv, fract(time), 1.0); }\n");
    pid_t child = start({"render", "--code", "ramp.glsl", "--size", "1920x1080", "--depth", "16", "--frames",
                         "0-59", "--out", "f/f-####.png"},
                        "err");
    ASSERT_TRUE(waitFor("err", ": wrote f/f-", 300)) << read("err");
    ::kill(child, SIGTERM);
    EXPECT_EQ(finish(child, 120), 143) << read("err");
    std::string err = read("err");
    std::size_t signal = err.find("qvhost: SIGTERM: stopping the render");
    ASSERT_NE(signal, std::string::npos) << err;
    std::regex wroteLine(R"(frame (\d+) \(\S+ s\): wrote f/(f-\d{4}\.png), render \S+ s, write \S+ s, \d+/60)");
    std::vector<std::string> logged;
    int after = 0;
    for (std::sregex_iterator it(err.begin(), err.end(), wroteLine), end; it != end; ++it) {
        logged.push_back((*it)[2]);
        after += static_cast<std::size_t>(it->position()) > signal ? 1 : 0;
    }
    EXPECT_LE(after, 1) << err;
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(names("f"), logged) << err;  /* no temporary left, no file without its line */
    EXPECT_LT(logged.size(), 60u);
    /* the render ends in order, or, when the write in progress outlasts the grace, the watchdog ends it */
    EXPECT_TRUE(err.find("qvhost render: interrupted by SIGTERM") != std::string::npos ||
                err.find("did not stop within the grace after SIGTERM") != std::string::npos) << err;
}

// A read the abort cannot reach (a script waiting on standard input) does
// not keep the process: it ends within the grace after one SIGHUP.
TEST_F(Wrangler, ASignalEndsARenderStuckWhereNoAbortReaches)
{
    write("stuck.lua", "io.open('ready', 'w'):close()\nio.read('a')\n");
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    pid_t child = start({"render", "--language", "lua", "--allow-script-access", "--code", "stuck.lua", "--size",
                         "4x4", "--out", "s.png"},
                        "err", input[0]);
    for (int i = 0; i < 600 && !exists("ready"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(exists("ready"));
    ::kill(child, SIGHUP);
    EXPECT_EQ(finish(child, 60), 129) << read("err");  /* without the watchdog, never */
    EXPECT_NE(read("err").find("did not stop within the grace after SIGHUP"), std::string::npos) << read("err");
    EXPECT_FALSE(exists("s.png"));
    ::close(input[0]);
    ::close(input[1]);
}

// A sequence's size is its lowest-numbered file's on disk: a chunk renders
// each frame as the whole range does, and a missing or wrong-sized input
// frame fails that frame only, wherever it falls in the chunk.
TEST_F(Wrangler, ChunksRenderAsOneRangeDoes)
{
    for (int f = 1; f <= 6; ++f)
        if (f != 4)
            writeFrame("in-000" + std::to_string(f) + ".png", f == 3 ? 5 : 8, f == 3 ? 3 : 6, f / 8.0f);
    CommandRun whole = qvhost("render --input in-####.png --frames 1-6 --out one/o-####.png", "err");
    std::string err = read("err");
    EXPECT_EQ(whole.status, 2) << err;
    EXPECT_NE(err.find("in-0003.png: 5x3, but the sequence's frames are 8x6"), std::string::npos) << err;
    EXPECT_NE(err.find("in-0004.png"), std::string::npos) << err;
    EXPECT_NE(err.find("2 of 6 frames failed: 3-4"), std::string::npos) << err;
    const std::vector<std::string> written{"o-0001.png", "o-0002.png", "o-0005.png", "o-0006.png"};
    EXPECT_EQ(names("one"), written);
    for (const char *chunk : {"1-2", "3-4", "5-6"})
        EXPECT_EQ(qvhost(std::string("render --input in-####.png --frames ") + chunk + " --out parts/o-####.png").status,
                  std::string(chunk) == "1-2" || std::string(chunk) == "5-6" ? 0 : 2) << chunk;
    ASSERT_EQ(names("parts"), written);
    for (const std::string &name : written)
        EXPECT_EQ(read("parts/" + name), read("one/" + name)) << name;
}

// Frame lists as render managers write them, each frame once; a bare N in a
// list is refused, as "the first N frames" there would surprise.
TEST_F(Wrangler, FrameListsAndTheirLines)
{
    write("two.lua", "qv.in2out()\nif time > 0.07 and time < 0.1 then error('frame two broke') end\n");
    CommandRun r = qvhost("render --language lua --code two.lua --size 4x4 --frames 0-3,5-9:4,0-0 --out l/l-#.png",
                          "err");
    std::string err = read("err");
    EXPECT_EQ(r.status, 1) << err;
    EXPECT_EQ(names("l"), (std::vector<std::string>{"l-0.png", "l-1.png", "l-3.png", "l-5.png", "l-9.png"}));
    EXPECT_NE(err.find("1 of 6 frames failed: 2"), std::string::npos) << err;
    EXPECT_NE(err.find("frame 2 (0.083 s): FAILED after"), std::string::npos) << err;
    EXPECT_NE(err.find("frame 9 (0.375 s): wrote l/l-9.png, render"), std::string::npos) << err;
    r = qvhost("render --size 4x4 --frames 1-10,20 --out l/x-#.png");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("write the one frame 20 as 20-20"), std::string::npos) << r.output;
    EXPECT_NE(qvhost("render --help").output.find("N: the first N frames (0 to N-1)"), std::string::npos);
}

// The @param lines the plug-in ignores are shown with their line and reason,
// beside each control's current value.
TEST_F(Wrangler, IgnoredAnnotationsAndCurrentValuesAreShown)
{
    write("named.glsl", "// @param slider[0] \"Radius\"\n// @param slider[42] \"Too far\"\n"
                        "void main() { outColor = vec4(slider[0]); }\n");
    ASSERT_EQ(qvhost("project new named.json --code named.glsl").status, 0);
    ASSERT_EQ(qvhost("render --project named.json --slider 0=0.25 --size 4x4 --save-project named.json --out o.png")
                  .status, 0);
    std::string out = qvhost("params --project named.json").output;
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(float slider +Radius +0\.25\n)"))) << out;
    EXPECT_NE(out.find("@param lines ignored:\n  @param on line 2: "), std::string::npos) << out;
    out = qvhost("render --project named.json --size 4x4 --debug --out o.png").output;
    EXPECT_NE(out.find("@param on line 2: "), std::string::npos) << out;
}

// Messages a newcomer can act on: the hint on the language comes before the
// compiler's lines, and a Lua error names the code file.
TEST_F(Wrangler, MessagesPointAtTheFix)
{
    write("shader.lua", "qv.in2out()\nlocal x = nil + 1\n");
    std::string out = qvhost("render --code shader.lua --size 4x4 --out o.png").output;
    std::size_t hint = out.find("render it with --language lua"), compiler = out.find("COMPILATION_FAILED");
    EXPECT_NE(hint, std::string::npos) << out;
    EXPECT_LT(hint, compiler) << out;
    EXPECT_EQ(out.find("LINKING_FAILED"), std::string::npos) << out;
    write("st.glsl", "void mainImage(out vec4 c, in vec2 p) { c = vec4(1.0) }\n");
    out = qvhost("render --code st.glsl --size 4x4 --out o.png").output;
    EXPECT_LT(out.find("--language shadertoy"), out.find("COMPILATION_FAILED")) << out;
    write("fails.lua", "-- @param slider[0] \"Gain\"\nqv.in2out()\nlocal x = nil + 1\n");
    out = qvhost("render --language lua --code fails.lua --size 4x4 --out o.png").output;
    EXPECT_NE(out.find("frame 0: fails.lua:3: attempt to perform arithmetic"), std::string::npos) << out;
}

} // namespace
