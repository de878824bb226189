// qvhost project: make, show and edit saved projects.
#include "base/param_indices.h"
#include "testhost/qvhost/cli.h"
#include "testhost/qvhost/cli_errors.h"
#include "testhost/qvhost/cli_support.h"
#include "testhost/effect/instance.h"
#include "testhost/os/terminal_text.h"

#include <cstdio>
#include <functional>
#include <memory>

namespace qvh {
namespace {

// One set of options serves all three actions; each fills only the members its own options bind,
// and plugin starts at the default path.
struct ProjectOptions {
    std::string plugin = defaultPluginPath();
    std::string file;
    std::string codeFile;
    std::string language;
};

// Runs `body` on an open session.
int withSession(const ProjectOptions &o, const std::function<void(CliSession &)> &body)
{
    // The session lives for the whole body and is destroyed when this function leaves, by return
    // or by exception; a throw from the body reaches the caller instead of kExitDone.
    std::unique_ptr<CliSession> session = CliSession::open(o.plugin);
    body(*session);
    return kExitDone;
}

void showValues(Instance &instance)
{
    // Index 0, the input layer, is skipped; so are rows that hold no value and the arbitrary data,
    // whose code runShow prints on its own.
    for (PF_ParamIndex i = 1; i < instance.count(); ++i) {
        PF_ParamDef def = instance.param(i);
        if (!paramHoldsValue(def.param_type) || def.param_type == PF_Param_ARBITRARY_DATA)
            continue;
        std::string value = formatValue(def, instance.layer(i));
        // A row prints when its text differs from the declared default's text, formatted with no
        // layer, or whenever a layer is set, even if the text matches.
        if (value != formatValue(instance.declared().def(i), 0) || instance.layer(i))
            std::printf("  %-22s %s\n", terminalText(def.name).c_str(), terminalText(value).c_str());
    }
}

int runShow(const ProjectOptions &o)
{
    return withSession(o, [&](CliSession &s) {
        std::unique_ptr<Instance> instance = s.loadProject(o.file);
        std::string code = instance->arbitraryText(qv::kCodeParam);
        std::printf("%s\nvalues other than their defaults:\n", terminalText(o.file).c_str());
        showValues(*instance);
        std::printf("sequence data: %zu bytes\ncode (%zu bytes):\n%s\n", instance->flattenedSequenceData().size(),
                    code.size(), terminalText(code).c_str());
    });
}

int runNew(const ProjectOptions &o)
{
    return withSession(o, [&](CliSession &s) {
        std::unique_ptr<Instance> instance = Instance::create(s.params());
        // --code goes through enterCode together with the language, as a user enters it;
        // --language alone goes through chooseLanguage; with neither, the new instance is saved as
        // created.
        if (!o.codeFile.empty())
            enterCode(*instance, readFile(o.codeFile), o.language);
        else if (!o.language.empty())
            chooseLanguage(*instance, o.language);
        saveProject(o.file, *instance);
    });
}

int runSetCode(const ProjectOptions &o)
{
    return withSession(o, [&](CliSession &s) {
        std::unique_ptr<Instance> instance = s.loadProject(o.file);
        // Unlike project new, the bytes go straight into the code parameter through
        // setArbitraryText, without enterCode and with no language choice.
        instance->setArbitraryText(qv::kCodeParam, readFile(o.codeFile));
        saveProject(o.file, *instance);
    });
}

CLI::App *addAction(CLI::App *project, const char *name, const char *what, std::shared_ptr<ProjectOptions> o)
{
    CLI::App *cmd = project->add_subcommand(name, what);
    // Every action takes the project file as a required positional argument and --plugin, all
    // bound to the same shared options.
    cmd->add_option("file", o->file, "Project file")->required();
    cmd->add_option("--plugin", o->plugin, "Path of the plug-in library");
    return cmd;
}

} // namespace

void addProjectCommand(CLI::App &app, int &status)
{
    auto o = std::make_shared<ProjectOptions>();
    CLI::App *project = app.add_subcommand("project", "Make, show and edit saved projects");
    project->require_subcommand(1);
    CLI::App *make = addAction(project, "new", "Save a new instance (with the code of --code)", o);
    make->add_option("--code", o->codeFile, "File holding the code to store");
    make->add_option("--language", o->language, nameList(kLanguageNames) + ", picked as the user does after the code is set");
    make->callback([o, &status] { status = runNew(*o); });
    CLI::App *show = addAction(project, "show", "Load a project and show its values and code", o);
    show->callback([o, &status] { status = runShow(*o); });
    CLI::App *setCode = addAction(project, "set-code", "Replace a project's code with a file's bytes", o);
    // Here the code file is a required positional argument, where project new takes an optional
    // --code.
    setCode->add_option("code", o->codeFile, "File holding the code to store")->required();
    setCode->callback([o, &status] { status = runSetCode(*o); });
}

} // namespace qvh
