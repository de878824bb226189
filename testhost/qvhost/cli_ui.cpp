// qvhost edit and qvhost about: the plug-in's windows, shown in the host's
// script engine and worked by a scripted user.
#include "base/param_indices.h"
#include "testhost/qvhost/cli.h"
#include "testhost/qvhost/cli_errors.h"
#include "testhost/qvhost/cli_support.h"
#include "testhost/host/host.h"
#include "testhost/effect/instance.h"
#include "testhost/scripting/script_engine.h"
#include "testhost/os/terminal_text.h"

#include <codecvt>
#include <cstdio>
#include <locale>
#include <memory>

namespace qvh {
namespace {

// Options shared by edit and about, filled by the command line; plugin keeps defaultPluginPath()
// unless --plugin is given, and project and user are used by edit only.
struct UiOptions {
    std::string plugin = defaultPluginPath();
    std::string project, user, app;
    bool legacy = false;
    bool allowScriptAccess = false;
};

// wstring_convert throws std::range_error on bytes that are not valid UTF-8, so a bad --app name
// ends the command with that exception.
std::u16string utf16(const std::string &utf8)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  /* the standard's converter is enough here */
    return std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t>().from_bytes(utf8);
#pragma GCC diagnostic pop
}

// The host as the options describe it: its application folder (the plug-ins
// folder, with the catalogs and the logo, is its "Plug-ins") and its engine.
void prepareHost(const UiOptions &o)
{
    // An empty --app leaves the host's application path as it was.
    if (!o.app.empty())
        host().appPath = utf16(o.app);
    host().allowScriptAccess = o.allowScriptAccess;
    // Both commands call this before CliSession::open, so the host and its engine are set up
    // before the plug-in is loaded.
    installScriptEngine({o.legacy, "Linux"});
}

// What the script engine showed besides windows.
void printMessages()
{
    for (const std::string &text : scriptEngine().prompts())
        std::fprintf(stderr, "prompt: %s\n", terminalText(text).c_str());
    for (const std::string &text : scriptEngine().alerts())
        std::fprintf(stderr, "alert: %s\n", terminalText(text).c_str());
    for (const std::string &text : scriptEngine().handlerErrors())
        std::fprintf(stderr, "error in the dialog: %s\n", terminalText(text).c_str());
}

void editProject(const UiOptions &o, CliSession &session)
{
    std::unique_ptr<Instance> instance = session.loadProject(o.project);
    // The code before the edit, kept so that only a change in the code text leads to a save.
    std::string before = instance->arbitraryText(qv::kCodeParam);
    // The user script must be in place before the button is pressed, as pressing it opens the
    // editor that the script works.
    scriptEngine().setUser(readFile(o.user, "user script"));
    CommandResult r = instance->userChangedParam(qv::kEditButtonParam);
    // Printed before the error check, so that a failed edit still shows what the dialog said.
    printMessages();
    // A nonzero error or any message counts as failure, and the project file is then left as it
    // was.
    if (r.err || !r.message().empty())
        throw RunError("the edit ended with error " + std::to_string(r.err) + ": " + r.message());
    // Only the code is compared: when it is unchanged, the file is not written even if the dialog
    // changed other values.
    if (instance->arbitraryText(qv::kCodeParam) == before) {
        std::printf("the code is unchanged\n");
        return;
    }
    saveProject(o.project, *instance);
    // The size counts bytes of the stored text.
    std::printf("saved %s with the new code (%zu bytes)\n", o.project.c_str(), instance->arbitraryText(qv::kCodeParam).size());
}

int runEdit(const UiOptions &o)
{
    prepareHost(o);
    std::unique_ptr<CliSession> session = CliSession::open(o.plugin);
    editProject(o, *session);
    return kExitDone;
}

// The start window's text, or the alert that stands in for it.
int runAbout(const UiOptions &o)
{
    prepareHost(o);
    std::unique_ptr<CliSession> session = CliSession::open(o.plugin);
    // The plug-in's start window, if it made one, is the script engine's global _Quorvel_window_,
    // its first child the logo image and its second the text.
    CommandResult r = session->effect().command(PF_Cmd_ABOUT);
    // evaluate gives its result as text, so the test compares with the string "true".
    if (scriptEngine().evaluate("typeof _Quorvel_window_ === 'object' && _Quorvel_window_ !== null") == "true") {
        std::printf("start window, logo %s:\n%s",
                    terminalText(scriptEngine().evaluate("_Quorvel_window_.children[0].image")).c_str(),
                    terminalText(scriptEngine().evaluate("_Quorvel_window_.children[1].text")).c_str());
    } else {
        // Every alert the engine holds is printed under the same heading.
        for (const std::string &text : scriptEngine().alerts())
            std::printf("alert (no logo):\n%s", terminalText(text).c_str());
    }
    // The status depends only on the command's error, not on whether a window or an alert was
    // shown.
    return r.err ? kExitFailed : kExitDone;
}

} // namespace

void addUiCommands(CLI::App &app, int &status)
{
    // Shared by both callbacks, which run after parsing and after this function has returned; the
    // options are bound to its fields.
    auto o = std::make_shared<UiOptions>();
    CLI::App *edit = app.add_subcommand("edit", "Open the code editor on a saved project, worked by a scripted user");
    edit->add_option("project", o->project, "Project file (saved again when the code changed)")->required();
    edit->add_option("--user", o->user, "JavaScript file: function (dialog, user) { ... }")->required();
    CLI::App *about = app.add_subcommand("about", "Show the start window's text");
    // The same four options go on both subcommands and write to the same UiOptions; only one
    // subcommand runs.
    for (CLI::App *cmd : {edit, about}) {
        cmd->add_option("--plugin", o->plugin, "Path of the plug-in library");
        cmd->add_option("--app", o->app, "The host's application folder; its Plug-ins folder holds catalogs and logo");
        cmd->add_flag("--legacy", o->legacy, "An older script engine: no JSON, no Array indexOf");
        cmd->add_flag("--allow-script-access", o->allowScriptAccess,
                      "Turn on the host's preference that lets scripts write files and access the network");
    }
    // status is captured by reference, so it must outlive the parsing that runs the callback.
    edit->callback([o, &status] { status = runEdit(*o); });
    about->callback([o, &status] { status = runAbout(*o); });
}

} // namespace qvh
