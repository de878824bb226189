// PF_Cmd_UPDATE_PARAMS_UI: each "Layer" is enabled only while its "Load layer"
// is on; the bank is named and shown as the code's "@param" lines ask.
#pragma once

#include "base/command_args.h"

namespace qv {

PF_Err onUpdateParamsUI(const CommandArgs &a);

// PF_Cmd_USER_CHANGED_PARAM (ui/user_changed_param.h), then, when the code or
// its language may have changed, the controls the new code asks for; its
// "@param" lines that did not parse go to the debug log, and the defaults it
// gives for the first time are applied (host/param_defaults.h).
PF_Err onUserChangedControls(const CommandArgs &a);

// PF_Cmd_SEQUENCE_RESETUP (host/sequence_data.h), then the hidden flags of the
// saved code's controls; their names wait for the next UPDATE_PARAMS_UI, the
// only other command that may set them. The result is the resetup's.
PF_Err onSequenceResetupControls(const CommandArgs &a);

} // namespace qv
