// The first values "@param" lines give bank members ("= 1.5"). Each is
// applied once, when the code first gives it: as a change of the member's
// value inside the command the user made (the edit, or the language
// picked), so the host's undo takes it back with that step. Which members
// got theirs is recorded in the sequence data, keyed by the member and the
// name its line gives, so a later edit of the default, or of anything else
// in the code, leaves the value the user set alone.
#pragma once

#include "base/command_args.h"
#include "base/language.h"

#include <string>

namespace qv {

// Applies the defaults of `code` not yet recorded and records them. Only in
// PF_Cmd_USER_CHANGED_PARAM, with its parameter array. A sequence data
// that cannot hold the record gets no default: applying one without the
// record would apply it again at every edit.
PF_Err applyNewDefaults(const CommandArgs &a, const std::string &code, Language language);

} // namespace qv
