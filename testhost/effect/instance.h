// One effect instance, as the host holds it, made of its roles: the values
// (ParamStore: value, PF_PUI flags, name and hidden flag of each parameter),
// the arbitrary values (ArbitraryValues), the sequence data (SequenceData)
// and the commands that carry them to the plug-in (CommandSender), with the
// project I/O in instance_project.cpp. Names and hidden flags are not saved
// in projects.
//
// Typical use (see tests/common/host_fixture.h, InstanceTest):
//
//     Effect effect(plugin);            effect.globalSetup();
//     DeclaredParams params(effect);    params.setup();
//     auto instance = Instance::create(params);
//     instance->setFloat(sliderIndex, 0.25);
//     instance->setArbitraryText(codeIndex, "void main(){ outColor = vec4(1.0); }");
//     PF_InData in = instance->inData(/*time*/ 48, /*step*/ 1, /*scale*/ 24);
//     CommandResult r = instance->command(PF_Cmd_SMART_PRE_RENDER, &extra, in);
//
// Setters only store: no command is sent.
//
// Commands. command() gives the plug-in a PF_InData carrying the instance's
// effect reference (use fromEffectRef() to get back to the instance inside a
// host callback), sequence data, the effect's global data, num_params and the
// parameter callbacks (checkout_param / checkin_param answer with the current
// values at any time), and a parameter array of fresh copies of the values
// with change flags cleared (none for the SmartFX commands, which read values
// by checkout only). Afterwards every copy whose change flags carry
// PF_ChangeFlag_CHANGED_VALUE is taken back as the new value (an arbitrary
// value the plug-in replaced is taken and the old one disposed), and a
// sequence-data handle the plug-in returned in out_data is adopted. The
// instance may run commands on several threads at once.
#pragma once

#include "sdk/ae_sdk.h"
#include "testhost/effect/arbitrary_values.h"
#include "testhost/effect/command_sender.h"
#include "testhost/effect/declared_params.h"
#include "testhost/effect/effect.h"
#include "testhost/effect/param_store.h"
#include "testhost/effect/sequence_data.h"
#include "testhost/project/project_file.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qvh {

class Instance : private CommandSender, public ParamStore, public ArbitraryValues, public SequenceData {
public:
    // A new instance: every value its default, each arbitrary value made by
    // NEW, sequence data by PF_Cmd_SEQUENCE_SETUP. Throws HostCommandError
    // (leaving nothing behind) when one of those fails. `params` has been set
    // up and outlives the instance.
    static std::unique_ptr<Instance> create(DeclaredParams &params);
    // An instance made from a saved project: values by disk ID (those the
    // project lacks take their defaults), arbitrary values by UNFLATTEN,
    // sequence data by PF_Cmd_SEQUENCE_RESETUP (SETUP when the project has
    // none). Throws ProjectError for a project that does not fit the
    // declaration, HostCommandError when the plug-in refuses it.
    static std::unique_ptr<Instance> fromProject(DeclaredParams &params, const Project &project);
    // Sends SEQUENCE_SETDOWN and DISPOSE; checkouts never checked in and
    // failures are reported as misuse.
    ~Instance();

    // The host's duplicate: values and UI flags copied, arbitrary values by
    // COPY, sequence data by GET_FLATTENED_SEQUENCE_DATA then RESETUP.
    std::unique_ptr<Instance> duplicate();
    const DeclaredParams &declared() const { return params_; }

    // ---- commands ----
    using CommandSender::inData;
    using CommandSender::setLayerSize;
    // Runs `cmd` with `in` (times as the caller wants them; the instance fills
    // its own fields) and the parameter array, then takes changed values and
    // returned sequence data back.
    CommandResult command(PF_Cmd cmd, void *extra, PF_InData &in, PF_LayerDef *output = nullptr);
    CommandResult command(PF_Cmd cmd, void *extra = nullptr);
    // The user changed parameter `index`: PF_Cmd_USER_CHANGED_PARAM.
    CommandResult userChangedParam(PF_ParamIndex index);
    // PF_Cmd_UPDATE_PARAMS_UI; PF_UpdateParamUI may answer during it.
    CommandResult updateParamsUI();

    // ---- the host's undo ----
    // The plain values the plug-in changed in one command
    // (PF_ChangeFlag_CHANGED_VALUE) are one undo step; arbitrary values are
    // not kept. undo() puts the newest step's values back as they were before
    // its command; false when there is no step.
    bool undo();
    std::size_t undoSteps() const;

    // ---- projects (instance_project.cpp) ----
    // Every value by disk ID, flattened arbitrary values, flattened sequence data.
    Project toProject();
    // Replaces this instance's state with the project's, or throws (as
    // fromProject) and leaves everything as it was.
    void loadProject(const Project &project);

    // ---- host callbacks ----
    static Instance *fromEffectRef(PF_ProgPtr ref);
    PF_ProgPtr effectRef() const { return reinterpret_cast<PF_ProgPtr>(const_cast<Instance *>(this)); }
    PF_Err checkoutParam(PF_ParamIndex index, PF_ParamDef *param);
    PF_Err checkinParam(PF_ParamDef *param);
    PF_Err updateParamUI(PF_ParamIndex index, const PF_ParamDef *def);
    int outstandingCheckouts() const { return checkouts_; }

private:
    explicit Instance(DeclaredParams &params);
    struct UndoStep {
        std::vector<std::pair<PF_ParamIndex, PF_ParamDef>> plain;  // values before the command
    };
    void takeBack(const std::vector<PF_ParamDef> &array);
    UndoStep undoStepFor(const std::vector<PF_ParamDef> &array);
    void applyProject(const Project &project);
    void swapState(Instance &other);

    DeclaredParams &params_;
    std::atomic<int> checkouts_{0};
    mutable std::mutex undoMutex_;
    std::vector<UndoStep> undo_;
};

} // namespace qvh
