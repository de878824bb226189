// The per-instance sequence data's commands.
#pragma once

#include "base/command_args.h"
#include "translate/shadertoy_wrap.h"

namespace qv {

PF_Err onSequenceSetup(const CommandArgs &a);
PF_Err onSequenceResetup(const CommandArgs &a);
PF_Err onSequenceFlatten(const CommandArgs &a);
PF_Err onSequenceSetdown(const CommandArgs &a);
PF_Err onGetFlattenedSequenceData(const CommandArgs &a);

// How the instance's Shadertoy iMouse reads point 0: following it for an
// instance its setup made, as stored for one from a project saved before
// (whose sequence data has no mark) or for no sequence data at all.
ShadertoyMouse shadertoyMouseOf(const PF_InData *in_data);

} // namespace qv
