// The per-instance sequence data's commands.
#pragma once

#include "base/command_args.h"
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

} // namespace qv
