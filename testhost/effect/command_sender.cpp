/*
 * Builds the PF_InData for one instance and sends its commands through the effect. It counts the
 * UI commands in progress so that updatingUI() can tell when PF_UpdateParamUI may answer. Failed
 * host commands become HostCommandError.
 */
#include "testhost/effect/command_sender.h"

#include "testhost/host/handles.h"
#include "testhost/host/host.h"

namespace qvh {
namespace {

bool mayUpdateUI(PF_Cmd cmd) { return cmd == PF_Cmd_USER_CHANGED_PARAM || cmd == PF_Cmd_UPDATE_PARAMS_UI; }

} // namespace

HostCommandError::HostCommandError(const std::string &what, PF_Cmd c, const CommandResult &r)
    : std::runtime_error(what), cmd(c), result(r)
{
}

std::string commandFailure(const std::string &what, const CommandResult &r)
{
    std::string text = what + " failed with error " + std::to_string(r.err);
    // For example "DISPOSE of parameter 3 failed with error 7", with ": " and the message added
    // only when there is one.
    return r.message().empty() ? text : text + ": " + r.message();
}

void failCommand(const std::string &what, PF_Cmd cmd, const CommandResult &r)
{
    throw HostCommandError(commandFailure(what, r), cmd, r);
}

void disposeIfAlive(PF_Handle handle)
{
    // The host's handle table decides: a handle the plug-in already disposed is no longer in it
    // and is left alone.
    if (handle && hostHandles().contains(handle))
        hostDisposeHandle(handle);
}

CommandSender::CommandSender(const DeclaredParams &params, PF_ProgPtr ref, const InstanceCallbacks &callbacks)
    : params_(params), ref_(ref), callbacks_(callbacks)
{
}

PF_InData CommandSender::inData(A_long time, A_long step, A_u_long scale) const
{
    PF_InData in = makeInData();
    in.current_time = time;
    in.time_step = step;
    in.local_time_step = step;
    in.time_scale = scale;
    in.width = width_;
    in.height = height_;
    return in;
}

CommandResult CommandSender::run(PF_Cmd cmd, void *extra, PF_InData &in, PF_ParamDef **params,
                                 PF_LayerDef *output) const
{
    // These fields are overwritten whatever the caller put in them.
    in.effect_ref = ref_;
    in.num_params = params_.count();
    in.inter.checkout_param = callbacks_.checkoutParam;
    in.inter.checkin_param = callbacks_.checkinParam;
    in.inter.add_param = callbacks_.addParam;
    // This is a counter, not a flag, so nested commands or commands on several threads keep
    // updatingUI() true until the last one ends.
    if (mayUpdateUI(cmd))
        ++uiCommands_;
    CommandResult r = params_.effect().command(cmd, extra, params, output, &in);
    if (mayUpdateUI(cmd))
        --uiCommands_;
    return r;
}

} // namespace qvh
