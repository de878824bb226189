// The per-instance sequence data's commands.
#pragma once

#include "base/command_args.h"
#include "translate/shadertoy_wrap.h"
#include "model/param_bank.h"

namespace qv {

// The sequence data: 11 bytes every instance has, then, once the code gave a
// member its first value, the record of those values (host/param_defaults.h).
constexpr A_u_longlong kSequenceDataSize = 11;
constexpr A_u_longlong kDefaultsRecordSize = 4 + 4 * kBankKindCount * kBankSize;  // a tag, a key per member
constexpr A_u_longlong kLongSequenceDataSize = kSequenceDataSize + kDefaultsRecordSize;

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
