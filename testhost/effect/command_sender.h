// How an instance sends commands: a PF_InData wired to the instance (its
// effect reference, parameter count and parameter callbacks), the command
// run on the effect, and the failures of the commands the host had to send.
#pragma once

#include "sdk/ae_sdk.h"
#include "testhost/effect/declared_params.h"
#include "testhost/effect/effect.h"

#include <atomic>
#include <stdexcept>
#include <string>

namespace qvh {

// A command the host had to send failed; the instance was not made or changed.
class HostCommandError : public std::runtime_error {
public:
    HostCommandError(const std::string &what, PF_Cmd cmd, const CommandResult &result);
    PF_Cmd cmd;
    CommandResult result;
};

// "WHAT failed with error N: message".
std::string commandFailure(const std::string &what, const CommandResult &r);
// Throws HostCommandError for the failed `cmd`.
[[noreturn]] void failCommand(const std::string &what, PF_Cmd cmd, const CommandResult &r);
// The host disposes of a handle it handed over unless the plug-in already did.
void disposeIfAlive(PF_Handle handle);

// The interaction callbacks a command's PF_InData carries.
struct InstanceCallbacks {
    PF_Err (*checkoutParam)(PF_ProgPtr, PF_ParamIndex, A_long, A_long, A_u_long, PF_ParamDef *);
    PF_Err (*checkinParam)(PF_ProgPtr, PF_ParamDef *);
    PF_Err (*addParam)(PF_ProgPtr, PF_ParamIndex, PF_ParamDefPtr);
};

class CommandSender {
public:
    // `params` outlives the sender; `ref` is the instance's effect reference.
    CommandSender(const DeclaredParams &params, PF_ProgPtr ref, const InstanceCallbacks &callbacks);
    CommandSender(const CommandSender &) = delete;
    CommandSender &operator=(const CommandSender &) = delete;

    // A PF_InData for a command at `time` (in `scale` units per second, frames
    // `step` apart), wired to this instance.
    PF_InData inData(A_long time = 0, A_long step = 1, A_u_long scale = 24) const;
    // One command, with the instance's own fields in `in`; nothing taken back.
    CommandResult run(PF_Cmd cmd, void *extra, PF_InData &in, PF_ParamDef **params, PF_LayerDef *output) const;
    // Inside USER_CHANGED_PARAM or UPDATE_PARAMS_UI, where PF_UpdateParamUI may answer.
    bool updatingUI() const { return uiCommands_ > 0; }
    // The size of the layer the effect is applied to, in every PF_InData's
    // width and height (1920x1080 until set).
    void setLayerSize(A_long width, A_long height) { width_ = width, height_ = height; }

private:
    const DeclaredParams &params_;
    PF_ProgPtr ref_;
    InstanceCallbacks callbacks_;
    mutable std::atomic<int> uiCommands_{0};
    std::atomic<A_long> width_{1920}, height_{1080};
};

} // namespace qvh
