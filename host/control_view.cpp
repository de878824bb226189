// The controls a code text shows: annotations and used members (translate/)
// mapped onto the parameter indices, then handed to the host as names
// (PF_UpdateParamUI on a scratch copy) and hidden flags (the dynamic stream
// flag of each parameter's stream).
#include "host/control_view.h"

#include "base/global_data.h"
#include "base/handle_lock.h"
#include "base/handle_owner.h"
#include "base/suite_access.h"
#include "host/param_layout.h"
#include "host/ui_strings.h"
#include "storage/expression_data.h"
#include "translate/param_annotations.h"

#include <algorithm>
#include <cstring>

namespace qv {
namespace {

void nameMembers(ControlView &view)
{
    for (const BankKindInfo &info : kBankKinds)
        for (int m = 0; m < kBankSize; ++m)
            view.names[bankFirstParam(info.kind) + m] = bankMemberName(info.kind, m);
}

// A bank shows its group and reset button while one member shows; a
// member's switch ("Load layer") shows with it.
void showBank(ControlView &view, BankKind kind, const std::array<bool, kBankSize> &shown)
{
    bool any = false;
    for (int m = 0; m < kBankSize; ++m) {
        view.visible[bankFirstParam(kind) + m] = shown[m];
        any = any || shown[m];
        if (bankKindOf(kind).uiSwitch)
            view.visible[bankSwitchParam(kind) + m] = shown[m];
    }
    view.visible[bankGroupParam(kind)] = view.visible[bankResetParam(kind)] = any;
    view.visible[bankGroupEndParam(kind)] = any;
    view.visible[kParametersGroupParam] = view.visible[kParametersGroupParam] || any;
}

void listProblems(ControlView &view, const ParamAnnotations &notes)
{
    for (const AnnotationError &e : notes.errors)
        view.problems.push_back("@param on line " + std::to_string(e.line) + ": " + e.reason);
    if (notes.errorCount > notes.errors.size())
        view.problems.push_back("@param: " + std::to_string(notes.errorCount - notes.errors.size()) +
                                " more lines did not parse");
}

// The name a parameter record should carry, or null for one the view leaves alone.
const std::string *wantedName(const ControlView &view, PF_ParamIndex i)
{
    return view.names[i].empty() ? nullptr : &view.names[i];
}

bool isGroupEnd(PF_ParamIndex i)
{
    for (const BankKindInfo &info : kBankKinds)
        if (i == bankGroupEndParam(info.kind))
            return true;
    return i == kParametersGroupEndParam;
}

// One parameter's hidden flag through its stream; the stream is disposed on
// every way out.
A_Err setHidden(SuiteAccess &suites, AEGP_PluginID plugin, AEGP_EffectRefH effect, PF_ParamIndex i, bool hidden)
{
    const AEGP_StreamSuite4 *streams = streamSuite(suites);
    const AEGP_DynamicStreamSuite4 *dynamic = dynamicStreamSuite(suites);
    AEGP_StreamRefH stream = nullptr;
    if (A_Err err = streams->AEGP_GetNewEffectStreamByIndex(plugin, effect, i, &stream))
        return err;
    ReleaseOnExit dispose([streams, stream] { return streams->AEGP_DisposeStream(stream); });
    AEGP_DynStreamFlags flags = 0;
    A_Err err = dynamic->AEGP_GetDynamicStreamFlags(stream, &flags);
    if (!err && ((flags & AEGP_DynStreamFlag_HIDDEN) != 0) != hidden)
        err = dynamic->AEGP_SetDynamicStreamFlag(stream, AEGP_DynStreamFlag_HIDDEN, false, hidden);
    A_Err disposeErr = dispose.now();
    return err ? err : disposeErr;
}

} // namespace

AnnotationDialect annotationDialectOf(Language language)
{
    switch (language) {
    case Language::Shadertoy: return AnnotationDialect::Shadertoy;
    case Language::Lua: return AnnotationDialect::Lua;
    default: return AnnotationDialect::Glsl;
    }
}

ControlView controlViewOf(const std::string &code, Language language)
{
    ControlView view;
    view.visible.fill(true);
    nameMembers(view);
    ParamAnnotations notes = parseParamAnnotations(code, annotationDialectOf(language));
    listProblems(view, notes);
    if (notes.labels.empty())
        return view;
    UsedParams shown = findUsedParams(code, annotationDialectOf(language));
    for (const ParamLabel &label : notes.labels) {
        shown[static_cast<int>(label.bank)][label.member] = true;
        view.names[bankFirstParam(label.bank) + label.member] = label.label;
    }
    view.visible[kParametersGroupParam] = false;
    for (const BankKindInfo &info : kBankKinds)
        showBank(view, info.kind, shown[static_cast<int>(info.kind)]);
    view.visible[kResetAllParam] = view.visible[kParametersGroupEndParam] = view.visible[kParametersGroupParam];
    return view;
}

PF_Err controlViewOfParams(const CommandArgs &a, ControlView *view)
{
    std::string code;
    PF_Err err = readExpressionText(a.suites, a.in_data, a.params[kCodeParam]->u.arb_d.value, &code);
    if (!err)
        *view = controlViewOf(code, languageOfPopup(a.params[kLanguageParam]->u.pd.value));
    return err;
}

PF_Err controlViewOfCheckout(const CommandArgs &a, ControlView *view)
{
    PF_InData *in = a.in_data;
    if (!in->inter.checkout_param || !in->inter.checkin_param)
        return PF_Err_BAD_CALLBACK_PARAM;  /* a host that offers no checkout here */
    PF_ParamDef code, language;
    std::memset(&code, 0, sizeof code);
    std::memset(&language, 0, sizeof language);
    /* each checkout is checked in on every way out, refused or not, as the host asks */
    PF_Err err = PF_CHECKOUT_PARAM(in, kCodeParam, in->current_time, in->time_step, in->time_scale, &code);
    ReleaseOnExit checkinCode([in, &code] { return PF_CHECKIN_PARAM(in, &code); });
    PF_Err err2 = PF_CHECKOUT_PARAM(in, kLanguageParam, in->current_time, in->time_step, in->time_scale, &language);
    ReleaseOnExit checkinLanguage([in, &language] { return PF_CHECKIN_PARAM(in, &language); });
    PF_ParamDef *params[kParamCount] = {};
    params[kCodeParam] = &code;
    params[kLanguageParam] = &language;
    if (!err && !err2)
        err = controlViewOfParams(CommandArgs{a.suites, in, a.out_data, params, a.output, a.extra}, view);
    PF_Err in2 = checkinLanguage.now();
    PF_Err in1 = checkinCode.now();
    return err ? err : err2 ? err2 : in1 ? in1 : in2;
}

PF_Err applyControlNames(const CommandArgs &a, const ControlView &view)
{
    PF_Err err = PF_Err_NONE;
    for (PF_ParamIndex i = 1; i < kFirstLayerParam && !err; ++i) {
        const std::string *name = wantedName(view, i);
        if (!name || std::strcmp(a.params[i]->name, name->c_str()) == 0)
            continue;
        PF_ParamDef copy = *a.params[i];  /* a scratch copy: the host's record stays as it is */
        nameParamCopy(copy, view, i);
        err = paramUtilsSuite(a.suites)->PF_UpdateParamUI(a.in_data->effect_ref, i, &copy);
    }
    return err;
}

void nameParamCopy(PF_ParamDef &copy, const ControlView &view, PF_ParamIndex index)
{
    const std::string *name = wantedName(view, index);
    if (!name)
        return;
    std::memset(copy.name, 0, sizeof copy.name);
    std::memcpy(copy.name, name->data(), std::min(name->size(), sizeof copy.name - 1));
}

PF_Err applyControlVisibility(const CommandArgs &a, const ControlView &view)
{
    HandleLock lock(a.in_data, a.in_data->global_data);
    const GlobalData *global = lock.as<GlobalData>();
    if (!global)
        return PF_Err_NONE;  /* no registration to act under: the host skipped setup */
    auto plugin = static_cast<AEGP_PluginID>(global->pluginId);
    const AEGP_PFInterfaceSuite1 *pfInterface = pfInterfaceSuite(a.suites);
    const AEGP_EffectSuite3 *effects = effectSuite(a.suites);
    streamSuite(a.suites);
    dynamicStreamSuite(a.suites);  /* every suite before the effect reference is made */
    AEGP_EffectRefH effect = nullptr;
    if (A_Err err = pfInterface->AEGP_GetNewEffectForEffect(plugin, a.in_data->effect_ref, &effect))
        return err;
    ReleaseOnExit dispose([effects, effect] { return effects->AEGP_DisposeEffect(effect); });
    A_Err err = A_Err_NONE;
    for (PF_ParamIndex i = kParametersGroupParam; i < kParamCount && !err; ++i)
        if (!isGroupEnd(i))  /* a group end has no stream; its start hides the group */
            err = setHidden(a.suites, plugin, effect, i, !view.visible[i]);
    A_Err disposeErr = dispose.now();
    return err ? err : disposeErr;
}

} // namespace qv
