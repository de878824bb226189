// qvhost params: the parameter list as the host sees it after parameter setup,
// or a saved project's effect controls as the user sees them.
#include "base/param_indices.h"
#include "testhost/effect/arbitrary_calls.h"
#include "testhost/qvhost/cli.h"
#include "testhost/qvhost/cli_errors.h"
#include "testhost/qvhost/cli_support.h"
#include "testhost/qvhost/code_names.h"
#include "testhost/host/param_values.h"
#include "testhost/os/terminal_text.h"
#include "testhost/qvhost/plugin_messages.h"
#include "testhost/scripting/script_engine.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace qvh {
namespace {

// The default of an arbitrary parameter: its flattened bytes as text, less
// the NUL that ends them.
std::string arbitraryDefault(Effect &effect, const PF_ParamDef &def)
{
    if (!def.u.arb_d.dephault)
        return "none";
    std::string bytes;
    CommandResult r = ArbitraryCalls(effect, def).flattenAll(def.u.arb_d.dephault, &bytes);
    if (r.err)
        return "(FLATTEN failed with error " + std::to_string(r.err) + ")";
    std::size_t size = bytes.size();
    if (size && bytes.back() == '\0')
        bytes.pop_back();
    return quoteText(bytes) + " (flat size " + std::to_string(size) + ")";
}

void printParam(CliSession &s, PF_ParamIndex index)
{
    const PF_ParamDef &def = s.params().def(index);
    std::string id = index == 0 ? "-" : std::to_string(def.uu.id);
    std::string name = index == 0 ? "(input layer)" : def.name;
    std::string dephault = def.param_type == PF_Param_ARBITRARY_DATA ? arbitraryDefault(s.effect(), def)
                           : index == 0                              ? "the layer the effect is applied to"
                                                                     : formatDefault(def);
    std::printf("%5d %7s  %-14s 0x%08X 0x%08X  %-22s %s\n", index, id.c_str(), paramTypeName(def.param_type).c_str(),
                static_cast<unsigned>(def.flags), static_cast<unsigned>(def.ui_flags), terminalText(name).c_str(), terminalText(dephault).c_str());
}

int runParams(const std::string &path)
{
    std::unique_ptr<CliSession> session = CliSession::open(path);
    std::printf("index disk ID  type           flags      UI flags    name                   default\n");
    for (PF_ParamIndex i = 0; i < session->params().count(); ++i)
        printParam(*session, i);
    std::printf("%d parameters; num_params %d\n", session->params().count(), session->params().numParams());
    return session->params().count() == session->params().numParams() ? kExitDone : kExitFailed;
}

struct ParamsOptions {
    std::string plugin = defaultPluginPath();
    std::string project;
    bool all = false;
};

// Rows the effect controls never show: the input layer, group ends, a
// parameter without UI (the code).
bool outsideControls(const PF_ParamDef &def, PF_ParamIndex index)
{
    return index == 0 || def.param_type == PF_Param_GROUP_END || (def.ui_flags & (PF_PUI_INVISIBLE | PF_PUI_NO_ECW_UI));
}

// A control's current value as the user reads it; empty for a row without
// one (a group, a button, the code).
std::string currentValue(Instance &instance, const PF_ParamDef &def, PF_ParamIndex index)
{
    if (!paramHoldsValue(def.param_type) || def.param_type == PF_Param_ARBITRARY_DATA)
        return "";
    return formatValue(def, instance.layer(index));
}

// What the code's "@param" line says of the row besides its label: "(speed,
// default 1.5)", or "".
std::string noteOf(const qv::ParamAnnotations &notes, PF_ParamIndex index)
{
    const qv::ParamLabel *label = lineOfParam(notes, index);
    std::string note = label ? codeNote(*label) : "";
    return note.empty() ? note : "  (" + terminalText(note) + ")";
}

// One control row, indented by its group depth, with its value and the
// code's name and default.
void printControl(Instance &instance, const PF_ParamDef &def, PF_ParamIndex index, int depth, const char *mark,
                  const std::string &note)
{
    std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    std::string value = currentValue(instance, def, index);
    std::string name = indent + terminalText(def.name);
    if (!value.empty())
        name.resize(std::max<std::size_t>(name.size() + 1, 28), ' ');  /* two spaces at least before the value */
    std::printf("%5d  %-14s %-8s %s%s%s\n", index, paramTypeName(def.param_type).c_str(), mark, name.c_str(),
                value.empty() ? "" : (" " + terminalText(value)).c_str(), note.c_str());
}

// The plug-in's notes on the code's @param lines, learnt as the host learns
// them: ticking "Debug" opens the log window, where the plug-in writes each
// line it ignored, with its number and the reason. Then the update the host
// sends before it shows the controls. The instance's own Debug value is put
// back for the listing.
std::vector<LogEntry> updateWithNotes(Instance &instance)
{
    installScriptEngine();
    listenToDebugLog();
    bool debug = instance.param(qv::kDebugParam).u.bd.value != 0;
    DebugLogCapture capture;
    tickDebug(instance);
    CommandResult r = instance.updateParamsUI();
    if (r.err)
        throw RunError("PF_Cmd_UPDATE_PARAMS_UI failed with error " + std::to_string(r.err));
    instance.setCheckbox(qv::kDebugParam, debug);
    return capture.entries();
}

void printNotes(const std::vector<LogEntry> &notes)
{
    if (notes.empty())
        return;
    std::printf("@param lines ignored:\n");
    for (const LogEntry &note : notes)
        std::printf("  %s\n", terminalText(note.text).c_str());
}

// The controls after the update the host sends before it shows them.
int runControls(const ParamsOptions &o)
{
    std::unique_ptr<CliSession> session = CliSession::open(o.plugin);
    std::unique_ptr<Instance> instance = session->loadProject(o.project);
    std::vector<LogEntry> notes = updateWithNotes(*instance);
    qv::ParamAnnotations lines = codeAnnotations(*instance);
    int depth = 0, shown = 0;
    for (PF_ParamIndex i = 0; i < instance->count(); ++i) {
        PF_ParamDef def = instance->param(i);
        depth -= def.param_type == PF_Param_GROUP_END ? 1 : 0;
        bool hidden = instance->hidden(i), outside = outsideControls(def, i);
        shown += hidden || outside ? 0 : 1;
        if (o.all || (!hidden && !outside))
            printControl(*instance, def, i, depth, hidden ? "hidden" : outside ? "no UI" : "", noteOf(lines, i));
        depth += def.param_type == PF_Param_GROUP_START ? 1 : 0;
    }
    std::printf("%d controls shown\n", shown);
    printNotes(notes);
    return kExitDone;
}

} // namespace

void addParamsCommand(CLI::App &app, int &status)
{
    auto o = std::make_shared<ParamsOptions>();
    CLI::App *cmd = app.add_subcommand("params", "List the parameters the plug-in declares");
    cmd->add_option("plugin", o->plugin, "Path of the plug-in library");
    CLI::Option *project = cmd->add_option("--project", o->project, "Show this project's effect controls");
    cmd->add_flag("--all", o->all, "With --project: every row, hidden ones marked")->needs(project);
    cmd->callback([o, &status] { status = o->project.empty() ? runParams(o->plugin) : runControls(*o); });
}

} // namespace qvh
