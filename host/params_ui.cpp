// The effect controls as the user sees them: each "Layer" enabled only while
// its "Load layer" checkbox is on, and the bank named and shown as the code's
// "@param" lines ask (host/control_view.h). The host's records are read,
// never written: names and flags go back through "PF Param Utils Suite",
// hidden flags through the parameters' streams.
#include "host/params_ui.h"

#include "base/global_data.h"
#include "base/handle_lock.h"
#include "base/param_indices.h"
#include "base/render_context.h"
#include "base/suite_access.h"
#include "bridge/debug_log.h"
#include "bridge/script_bridge.h"
#include "host/control_view.h"
#include "host/param_defaults.h"
#include "host/sequence_data.h"
#include "storage/expression_data.h"
#include "ui/user_changed_param.h"

namespace qv {
namespace {

// The layers' UI flags (and names, with a view); every copy is edited, the
// host hears until one update fails.
PF_Err updateLayers(const CommandArgs &a, const ControlView *view)
{
    PF_Err err = PF_Err_NONE;
    for (int i = 0; i < kBankSize; ++i) {
        PF_ParamDef layer = *a.params[kFirstLayerParam + i];  /* a scratch copy */
        if (a.params[kFirstLoadLayerParam + i]->u.bd.value)
            layer.ui_flags &= ~PF_PUI_DISABLED;
        else
            layer.ui_flags |= PF_PUI_DISABLED;
        if (view)
            nameParamCopy(layer, *view, kFirstLayerParam + i);
        if (!err)
            err = paramUtilsSuite(a.suites)->PF_UpdateParamUI(a.in_data->effect_ref, kFirstLayerParam + i, &layer);
    }
    return err;
}

// The hidden flags. They are cosmetic: a refusal, or a host without the
// stream suites, leaves the bank shown and never fails the command.
void hideControls(const CommandArgs &a, const ControlView &view)
{
    try {
        applyControlVisibility(a, view);
    } catch (PF_Err) {  /* a host without the stream suites shows the whole bank */
    }
}

// The whole update; `view` is null when the code could not be read, and
// then only the layers' flags change.
PF_Err refreshControls(const CommandArgs &a, const ControlView *view)
{
    PF_Err err = updateLayers(a, view);
    if (view && !err)
        err = applyControlNames(a, *view);
    if (view && !err)
        hideControls(a, *view);
    return err;
}

// The lines that did not parse go to the debug log when it is on and open.
void logProblems(const CommandArgs &a, const ControlView &view)
{
    HandleLock lock(a.in_data, a.in_data->global_data);
    const GlobalData *global = lock.as<GlobalData>();
    if (!global || !global->debugWindowOpened || !a.params[kDebugParam]->u.bd.value)
        return;
    for (const std::string &line : view.problems)
        RunScript(a.suites, debugLogAddScript(line));  /* the log is advice: a refusal changes nothing */
}

// A change after which the code's @param problems are worth logging: the
// code or its dialect may change, or "Debug" was ticked and the log window
// opened, where the user now looks for them.
bool changesCode(const CommandArgs &a)
{
    auto *changed = static_cast<const PF_UserChangedParamExtra *>(a.extra);
    return changed && (changed->param_index == kEditButtonParam || changed->param_index == kLanguageParam ||
                       changed->param_index == kDebugParam);
}

std::string codeText(const CommandArgs &a)
{
    std::string code;
    readExpressionText(a.suites, a.in_data, a.params[kCodeParam]->u.arb_d.value, &code);
    return code;
}

} // namespace

PF_Err onUpdateParamsUI(const CommandArgs &a)
{
    if (!a.params)
        return PF_Err_BAD_CALLBACK_PARAM;
    ControlView view;
    bool haveView = controlViewOfParams(a, &view) == PF_Err_NONE;
    return refreshControls(a, haveView ? &view : nullptr);
}

PF_Err onUserChangedControls(const CommandArgs &a)
{
    bool codeMayChange = a.params && changesCode(a);
    std::string before = codeMayChange ? codeText(a) : std::string();
    PF_Err err = OnUserChangedParam(a);
    if (err || !codeMayChange)
        return err;
    std::string code;
    if (readExpressionText(a.suites, a.in_data, a.params[kCodeParam]->u.arb_d.value, &code) != PF_Err_NONE)
        return PF_Err_NONE;  /* the controls stay as they were */
    Language language = languageOfPopup(a.params[kLanguageParam]->u.pd.value);
    ControlView view = controlViewOf(code, language);
    PF_ParamIndex index = static_cast<const PF_UserChangedParamExtra *>(a.extra)->param_index;
    bool edited = index == kEditButtonParam && code != before;
    if (index != kEditButtonParam || edited)  /* once per new text, dialect or log */
        logProblems(a, view);
    if (index == kLanguageParam || edited)
        err = applyNewDefaults(a, code, language);
    return err ? err : refreshControls(a, &view);
}

PF_Err onSequenceResetupControls(const CommandArgs &a)
{
    PF_Err err = onSequenceResetup(a);
    ControlView view;
    if (!err && controlViewOfCheckout(a, &view) == PF_Err_NONE)
        hideControls(a, view);
    return err;
}

} // namespace qv
