// The "@param" lines of an instance's code as the plug-in reads them: what
// `render --param` finds members by and what `params --project` shows.
#pragma once

#include "testhost/effect/instance.h"
#include "translate/param_annotations.h"

#include <string>

namespace qvh {

// The lines of the stored code, read in the dialect of its "Language".
qv::ParamAnnotations codeAnnotations(Instance &instance);

// The line that names `name` (the code's name first, then a label); null for
// none.
const qv::ParamLabel *findNamed(const qv::ParamAnnotations &notes, const std::string &name);

// The line of the bank member at parameter `index`; null for none.
const qv::ParamLabel *lineOfParam(const qv::ParamAnnotations &notes, PF_ParamIndex index);

// "speed, default 1.5" or the part of it the line gives; "" for neither.
std::string codeNote(const qv::ParamLabel &label);

} // namespace qvh
