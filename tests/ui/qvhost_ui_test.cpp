// qvhost edit and qvhost about, run as a user runs them.
#include "common/run_command.h"
#include "common/scratch_folder.h"
#include "common/test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// Each test gets its own scratch folder holding an app/Plug-ins/Tessmar tree. It is passed to
// qvhost with --app; the about command looks there for LOGO.png and the editor writes preset
// catalogs there.
class QvhostUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each mkdir needs its parent to exist already, so the three calls must run in this order.
        mkdir((dir_ + "/app").c_str(), 0755);
        mkdir((dir_ + "/app/Plug-ins").c_str(), 0755);
        mkdir((dir_ + "/app/Plug-ins/Tessmar").c_str(), 0755);
    }

    // Runs qvhost with `args`; its standard output and error together.
    std::string qvhost(const std::string &args, int *status = nullptr)
    {
        // Standard error is merged into the output. The status pointer is optional for callers
        // that only need the text.
        CommandRun run = runCommand(qvhostPath() + " " + args + " 2>&1");
        if (status)
            *status = run.status;
        return run.output;
    }
    // The path is relative to dir_, and its folder must already exist. If the open fails, nothing
    // is written and no error is reported.
    void write(const std::string &path, const std::string &text) { std::ofstream(dir_ + "/" + path) << text; }
    // The leading space lets it be appended straight onto a command. The single quotes keep the
    // path one shell argument.
    std::string app() const { return " --app '" + dir_ + "/app'"; }

    ScratchFolder scratch_{"qv-cli"};
    const std::string dir_{scratch_.path()};
};

TEST_F(QvhostUiTest, AboutShowsTheStartWindowOrItsAlert)
{
    // Starting status at a failure value means only a reported 0 passes.
    int status = 1;
    std::string out = qvhost("about" + app(), &status);
    EXPECT_EQ(status, 0);
    // rfind(prefix, 0) == 0 is a starts-with check. Without a logo, the about text must come as an
    // alert.
    EXPECT_EQ(out.rfind("alert (no logo):\n---=== About Quorvel ===---\n", 0), 0u) << out;
    write("app/Plug-ins/Tessmar/LOGO.png", "png");
    out = qvhost("about" + app());
    // Once LOGO.png exists, qvhost shows the start window and names the logo by its full path
    // instead.
    EXPECT_EQ(out.rfind("start window, logo " + dir_ + "/app/Plug-ins/Tessmar/LOGO.png:\n---=== About", 0), 0u) << out;
    EXPECT_NE(out.find("Quorvel v1.0 Build ( Win10 x64 ) \n"), std::string::npos);
}

TEST_F(QvhostUiTest, EditStoresWhatTheScriptedUserTypedAndWritesTheCatalog)
{
    std::string project = "'" + dir_ + "/p.json'";
    // project new must print nothing when it succeeds.
    ASSERT_EQ(qvhost("project new " + project), "");
    // The scripted user answers the 'Lib' prompt with 'one', types the code, then presses Add,
    // Save as preset and Ok. That should store the code and write Lib.qvp holding a preset named
    // "one".
    write("user.js", "function (dialog, user) {\n"
                     "    user.answer('Lib', 'one');\n"
                     "    user.type(user.find('edittext'), 'void main(){ outColor = vec4(1.0); }');\n"
                     "    user.click(user.find('button', 'Add'));\n"
                     "    user.click(user.find('button', 'Save as preset'));\n"
                     "    user.click(user.find('button', 'Ok'));\n"
                     "}\n");
    int status = 1;
    std::string out =
        qvhost("edit " + project + " --user '" + dir_ + "/user.js'" + app() + " --allow-script-access", &status);
    EXPECT_EQ(status, 0) << out;
    // 36 is the byte length of the typed code "void main(){ outColor = vec4(1.0); }".
    EXPECT_NE(out.find("saved " + dir_ + "/p.json with the new code (36 bytes)"), std::string::npos) << out;
    EXPECT_NE(qvhost("project show " + project).find("void main(){ outColor = vec4(1.0); }"), std::string::npos);
    std::ifstream catalog(dir_ + "/app/Plug-ins/Tessmar/Lib.qvp");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(catalog), {}).find("\"name\":\"one\""), std::string::npos);
}

TEST_F(QvhostUiTest, AMalformedCatalogFailsTheEditAndKeepsTheProject)
{
    std::string project = "'" + dir_ + "/p.json'";
    qvhost("project new " + project);
    // A single empty .qvp file is enough to make the legacy editor fail. The project must then
    // keep the code project new stored.
    write("app/Plug-ins/bad.qvp", "");
    write("user.js", "function (d, u) { u.type(u.find('edittext'), 'lost'); u.click(u.find('button', 'Ok')); }");
    int status = 0;
    std::string out = qvhost("edit " + project + " --user '" + dir_ + "/user.js'" + app() + " --legacy", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("The code editor failed and the code is unchanged"), std::string::npos) << out;
    EXPECT_NE(out.find("alert: "), std::string::npos) << out;
    EXPECT_NE(qvhost("project show " + project).find("outColor = getColor(uv);"), std::string::npos);
}

TEST_F(QvhostUiTest, ACatalogThatIsScriptRunsNothingOnTheLegacyEngine)
{
    std::string project = "'" + dir_ + "/p.json'";
    qvhost("project new " + project);
    // The folder the catalog's script would create sits beside the scratch folder, so the stat
    // check cannot be fooled by the test's own files. It is removed at the end in case it was
    // made.
    const std::string outside = dir_ + ".outside";  /* not the test's folder */
    // The value of "z" is a function call. That is valid script but not JSON, so parsing must fail
    // with a JSON.parse error before anything in the catalog runs.
    write("app/Plug-ins/evil.qvp",
          "{\"name\": \"x\", \"type\": \"Quorvel Preset\", \"version\": 1, \"presets\": [], \"z\": "
          "(function () { var f = new Folder('" + outside + "'); f.create(); "
          "var w = new File('" + outside + "/made'); w.open('w'); w.write('x'); w.close(); return 1; })()}");
    write("user.js", "function (d, u) { u.click(u.find('button', 'Ok')); }");
    int status = 0;
    std::string out = qvhost("edit " + project + " --user '" + dir_ + "/user.js'" + app() + " --legacy", &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("JSON.parse"), std::string::npos) << out;
    struct stat info;
    EXPECT_NE(::stat(outside.c_str(), &info), 0) << "the catalog ran as script";
    std::system(("rm -rf '" + outside + "'").c_str());
}

TEST_F(QvhostUiTest, OkWithoutAnEditLeavesAnyStoredBytesAlone)
{
    // The explicit length 5 keeps the embedded NUL. Together with the two high bytes, this code
    // cannot pass through the editor's text unchanged. Binary mode writes the bytes as they are.
    const std::string code("a\0b\xE9\xFF", 5);
    std::ofstream(dir_ + "/code.glsl", std::ios::binary) << code;
    std::string project = "'" + dir_ + "/p.json'";
    qvhost("project new " + project + " --code '" + dir_ + "/code.glsl'");
    std::ifstream before(dir_ + "/p.json");
    std::string saved((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
    write("user.js", "function (d, u) { u.click(u.find('button', 'Ok')); }");
    int status = 1;
    std::string out = qvhost("edit " + project + " --user '" + dir_ + "/user.js'" + app(), &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("the code is unchanged"), std::string::npos) << out;
    std::ifstream after(dir_ + "/p.json");
    // Comparing the whole file shows that pressing Ok without typing rewrote nothing.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), saved);
}

} // namespace
