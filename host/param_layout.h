// PF_Cmd_PARAMS_SETUP: declares the effect's parameters.
#pragma once

#include "base/command_args.h"

#include <string>

namespace qv {

PF_Err OnParamsSetup(const CommandArgs &a);

// The declared name of member `i` of a bank whose UI string is `entry`
// (kStrSlider ...): "Slider 0".
std::string BankMemberName(int entry, int i);

} // namespace qv
