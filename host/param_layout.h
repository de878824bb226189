// PF_Cmd_PARAMS_SETUP: declares the effect's parameters.
#pragma once

#include "base/command_args.h"
#include "model/param_bank.h"

#include <string>

namespace qv {

PF_Err onParamsSetup(const CommandArgs &a);

// `base` followed by the member number: "Load layer 3".
std::string numberedName(const char *base, int i);
// The declared name of member `i` of a kind: "Slider 0".
std::string bankMemberName(BankKind kind, int i);

} // namespace qv
