// The per-instance sequence data's commands.
#pragma once

#include "base/command_args.h"

namespace qv {

PF_Err onSequenceSetup(const CommandArgs &a);
PF_Err onSequenceResetup(const CommandArgs &a);
PF_Err onSequenceFlatten(const CommandArgs &a);
PF_Err onSequenceSetdown(const CommandArgs &a);
PF_Err onGetFlattenedSequenceData(const CommandArgs &a);

} // namespace qv
