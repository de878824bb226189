// Runs every example of the reference pages in docs/ and checks what the
// page says it shows, so that the pages cannot drift from the plug-in.
//
// An example is a fenced block (```glsl, ```shadertoy, ```lua or ```sh)
// followed at once by the lines the page shows its reader:
//   <!-- qvhost: OPTIONS -->        render options for a glsl/shadertoy/lua block
//   <!-- expect: pixel X,Y = R,G,B,A -->   the rendered pixel (from the top-left)
//   <!-- expect: log "TEXT" -->     a line of the debug log
//   <!-- expect: error "TEXT" -->   the frame fails with a message holding TEXT
//   <!-- expect: output "TEXT" -->  (sh) what the commands print holds TEXT
//   (in a TEXT, \" is a quote and \\ a backslash)
//   <!-- expect: status N -->       (sh) the exit status, 0 when not given
//   <!-- expect: control "LABEL" --> the code, saved in a project, shows a
//                                   control of that label (qvhost params)
//   <!-- expect: shown N -->        and shows N controls in all
// A fenced block of another kind, one without an expectation, or an
// expectation the test does not know fails the page.
#include "testhost/images/image_io.h"
#include "common/run_command.h"
#include "common/scratch_folder.h"
#include "common/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Expectation {
    std::string kind;  // pixel, log, error, output, status, control, shown
    std::string text;  // the quoted text, or the rest of the line
};

struct Example {
    int line = 0;  // of the opening fence
    std::string language, code, options;
    std::vector<Expectation> expected;
};

bool startsWith(const std::string &s, const std::string &prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// `<!-- NAME: BODY -->` gives BODY; anything else gives false.
bool directive(const std::string &line, const std::string &name, std::string *body)
{
    const std::string open = "<!-- " + name + ":", close = "-->";
    if (!startsWith(line, open) || line.size() < open.size() + close.size() ||
        line.compare(line.size() - close.size(), close.size(), close) != 0)
        return false;
    *body = line.substr(open.size(), line.size() - open.size() - close.size());
    body->erase(0, body->find_first_not_of(' '));
    body->erase(body->find_last_not_of(' ') + 1);
    return true;
}

// A quoted text may hold \" and \\ for a quote and a backslash.
std::string unescape(const std::string &quoted)
{
    std::string text;
    for (std::size_t i = 0; i < quoted.size(); ++i)
        text += quoted[i] == '\\' && i + 1 < quoted.size() ? quoted[++i] : quoted[i];
    return text;
}

Expectation parseExpectation(const std::string &body, int line)
{
    const std::string kinds[] = {"pixel", "log", "error", "output", "status", "control", "shown"};
    std::string kind = body.substr(0, body.find(' '));
    if (std::find(std::begin(kinds), std::end(kinds), kind) == std::end(kinds))
        throw std::runtime_error("line " + std::to_string(line) + ": unknown expectation \"" + kind + "\"");
    std::string rest = body.size() > kind.size() ? body.substr(kind.size() + 1) : "";
    if (kind == "log" || kind == "error" || kind == "output" || kind == "control") {
        std::size_t first = rest.find('"'), last = rest.rfind('"');
        if (first == std::string::npos || last == first)
            throw std::runtime_error("line " + std::to_string(line) + ": " + kind + " needs a quoted text");
        rest = unescape(rest.substr(first + 1, last - first - 1));
    }
    return {kind, rest};
}

// The examples of a page, in order; throws on a block the test cannot check.
std::vector<Example> parsePage(const std::string &text)
{
    const std::string languages[] = {"glsl", "shadertoy", "lua", "sh"};
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    std::vector<Example> examples;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string body;
        if (directive(lines[i], "expect", &body) || directive(lines[i], "qvhost", &body))
            throw std::runtime_error("line " + std::to_string(i + 1) + ": an expectation that follows no example");
        if (!startsWith(lines[i], "```"))
            continue;
        Example e;
        e.line = int(i + 1);
        e.language = lines[i].substr(3);
        if (std::find(std::begin(languages), std::end(languages), e.language) == std::end(languages))
            throw std::runtime_error("line " + std::to_string(e.line) + ": a fenced block of kind \"" + e.language +
                                     "\", which the test cannot run");
        for (++i; i < lines.size() && !startsWith(lines[i], "```"); ++i)
            e.code += lines[i] + "\n";
        for (; i + 1 < lines.size(); ++i) {
            if (directive(lines[i + 1], "qvhost", &body))
                e.options += " " + body;
            else if (directive(lines[i + 1], "expect", &body))
                e.expected.push_back(parseExpectation(body, int(i + 2)));
            else
                break;
        }
        if (e.expected.empty())
            throw std::runtime_error("line " + std::to_string(e.line) + ": an example with no expectation");
        if (!e.options.empty() && e.language == "sh")
            throw std::runtime_error("line " + std::to_string(e.line) + ": qvhost options belong to code examples");
        examples.push_back(e);
    }
    return examples;
}

std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string docsDir()
{
    return sourcePath("docs");
}

std::vector<std::string> pageNames()
{
    std::vector<std::string> names;
    if (DIR *d = opendir(docsDir().c_str())) {
        while (dirent *entry = readdir(d)) {
            std::string name = entry->d_name;
            if (name.size() > 3 && name.compare(name.size() - 3, 3, ".md") == 0)
                names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool hasLine(const std::string &output, const std::string &line)
{
    std::istringstream in(output);
    for (std::string l; std::getline(in, l);)
        if (l == line)
            return true;
    return false;
}

class DocsExamples : public ::testing::Test {
protected:

    // A fresh folder for each example, so none sees another's files.
    std::string freshFolder()
    {
        std::string folder = dir_ + "/" + std::to_string(++count_);
        std::system(("mkdir -p '" + folder + "'").c_str());
        return folder;
    }

    // Renders a code example to out.tif at 32 bits (float, straight alpha: an
    // OpenEXR file would hold premultiplied colour), with "Debug" ticked.
    CommandRun render(const Example &e, const std::string &folder)
    {
        std::ofstream(folder + "/code.txt", std::ios::binary) << e.code;
        bool sized = e.options.find("--size") != std::string::npos || e.options.find("--input") != std::string::npos;
        return runCommand("cd '" + folder + "' && '" + qvhostPath() +
                          "' render --code code.txt --language " + (e.language == "shadertoy" ? "shadertoy" : e.language) +
                          (sized ? "" : " --size 64x64") + " --depth 32 --debug" + e.options + " --out out.tif 2>&1");
    }

    // Runs an sh example with qvhost on the PATH, stopping at the first failure.
    CommandRun shell(const Example &e, const std::string &folder)
    {
        std::ofstream(folder + "/example.sh", std::ios::binary) << e.code;
        std::string bin = qvhostPath();
        bin = bin.substr(0, bin.rfind('/'));
        return runCommand("cd '" + folder + "' && PATH='" + bin + "':\"$PATH\" sh -e example.sh 2>&1");
    }

    void checkPixel(const std::string &spec, const std::string &folder)
    {
        int x = 0, y = 0;
        float want[4];
        ASSERT_EQ(std::sscanf(spec.c_str(), "%d,%d = %f,%f,%f,%f", &x, &y, &want[0], &want[1], &want[2], &want[3]), 6)
            << "pixel X,Y = R,G,B,A: " << spec;
        qvh::Image image = qvh::readImage(folder + "/out.tif");
        ASSERT_TRUE(x >= 0 && y >= 0 && x < image.width && y < image.height) << spec;
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(image.pixel(x, y)[c], want[c], 0.01) << "pixel " << spec << ", channel " << c;
    }

    // The effect controls a project holding the example's code shows.
    CommandRun controls(const Example &e, const std::string &folder)
    {
        std::string qvhost = "'" + qvhostPath() + "'";
        return runCommand("cd '" + folder + "' && " + qvhost + " project new project.json --code code.txt --language " +
                          e.language + " 2>&1 && " + qvhost + " params --project project.json 2>&1");
    }

    void checkControls(const Example &e, const std::string &folder)
    {
        bool wanted = std::any_of(e.expected.begin(), e.expected.end(),
                                  [](const Expectation &x) { return x.kind == "control" || x.kind == "shown"; });
        if (!wanted)
            return;
        CommandRun run = controls(e, folder);
        ASSERT_EQ(run.status, 0) << run.output;
        for (const Expectation &x : e.expected) {
            if (x.kind == "control") {
                bool found = false;
                std::istringstream in(run.output);
                for (std::string l; std::getline(in, l) && !found;) {  /* the name, then the end or the value */
                    std::size_t at = l.find(" " + x.text), end = at + 1 + x.text.size();
                    found = at != std::string::npos && (end == l.size() || l.compare(end, 2, "  ") == 0);
                }
                EXPECT_TRUE(found) << "no control \"" << x.text << "\" in:\n" << run.output;
            } else if (x.kind == "shown") {
                EXPECT_TRUE(hasLine(run.output, x.text + " controls shown")) << run.output;
            }
        }
    }

    void check(const Example &e)
    {
        std::string folder = freshFolder();
        CommandRun run = e.language == "sh" ? shell(e, folder) : render(e, folder);
        int status = 0;
        for (const Expectation &x : e.expected)
            if (x.kind == "error")
                status = 1;
            else if (x.kind == "status")
                status = std::atoi(x.text.c_str());
        ASSERT_EQ(run.status, status) << run.output;
        for (const Expectation &x : e.expected) {
            if (x.kind == "pixel") {
                checkPixel(x.text, folder);
            } else if (x.kind == "log") {
                EXPECT_TRUE(hasLine(run.output, x.text)) << "no log line \"" << x.text << "\" in:\n" << run.output;
            } else if (x.kind == "error" || x.kind == "output") {
                EXPECT_NE(run.output.find(x.text), std::string::npos) << "\"" << x.text << "\" not in:\n" << run.output;
            }
        }
        if (e.language != "sh")
            checkControls(e, folder);
    }

    ScratchFolder scratch_{"qv-docs"};
    const std::string dir_{scratch_.path()};
    int count_ = 0;
};

// Every page's examples run and show what the page says; README links every page.
TEST_F(DocsExamples, EveryExampleShowsWhatItsPageSays)
{
    std::vector<std::string> pages = pageNames();
    ASSERT_FALSE(pages.empty()) << "no pages in " << docsDir();
    const std::string readme = readText(sourcePath("README.md"));
    for (const std::string &page : pages) {
        EXPECT_NE(readme.find("(docs/" + page + ")"), std::string::npos) << "README.md does not link docs/" << page;
        std::vector<Example> examples;
        try {
            examples = parsePage(readText(docsDir() + "/" + page));
        } catch (const std::exception &error) {
            ADD_FAILURE() << "docs/" << page << " " << error.what();
            continue;
        }
        EXPECT_FALSE(examples.empty()) << "docs/" << page << " shows no example";
        for (const Example &e : examples) {
            SCOPED_TRACE("docs/" + page + ":" + std::to_string(e.line));
            check(e);
        }
    }
}

// A page the test could not check is refused, never passed over.
TEST(DocsPages, RefuseWhatCannotBeChecked)
{
    const struct {
        const char *page, *reason;
    } cases[] = {
        {"```lua\nqv.in2out()\n```\n", "with no expectation"},
        {"```lua\nqv.in2out()\n```\n\n<!-- expect: log \"x\" -->\n", "with no expectation"},
        {"```js\nalert(1)\n```\n<!-- expect: output \"x\" -->\n", "of kind \"js\""},
        {"```\nqvhost render\n```\n<!-- expect: output \"x\" -->\n", "of kind \"\""},
        {"```lua\nx()\n```\n<!-- expect: looks \"red\" -->\n", "unknown expectation \"looks\""},
        {"```lua\nx()\n```\n<!-- expect: error red -->\n", "error needs a quoted text"},
        {"Text.\n<!-- expect: status 0 -->\n", "follows no example"},
        {"```sh\nqvhost\n```\n<!-- qvhost: --size 2x2 -->\n<!-- expect: status 0 -->\n", "belong to code"},
    };
    for (const auto &c : cases) {
        try {
            parsePage(c.page);
            ADD_FAILURE() << "accepted: " << c.page;
        } catch (const std::runtime_error &error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
    std::vector<Example> good = parsePage("```glsl\nvoid main(){}\n```\n<!-- qvhost: --slider 0=1 -->\n"
                                          "<!-- expect: pixel 1,2 = 0,0,0,1 -->\n<!-- expect: log \"say \\\"hi\\\" a\\\\b\" -->\n");
    ASSERT_EQ(good.size(), 1u);
    EXPECT_EQ(good[0].options, " --slider 0=1");
    EXPECT_EQ(good[0].expected[0].text, "1,2 = 0,0,0,1");
    EXPECT_EQ(good[0].expected[1].text, "say \"hi\" a\\b");
}

} // namespace
