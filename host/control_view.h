// The effect controls as the code names them: labelled bank members under
// their labels, members the code reads under their own names, the rest of
// the bank hidden with the groups and reset buttons left empty. Code without
// a valid "@param" line shows the whole bank under the declared names.
#pragma once

#include "base/command_args.h"
#include "base/language.h"
#include "base/param_indices.h"
#include "translate/param_annotations.h"

#include <array>
#include <string>
#include <vector>

namespace qv {

struct ControlView {
    std::array<bool, kParamCount> visible;
    std::array<std::string, kParamCount> names;  // the name each bank member shows; empty elsewhere
    std::vector<std::string> problems;           // the "@param" lines that did not parse, for the log
};

// How the annotation parser reads code of `language`.
AnnotationDialect annotationDialectOf(Language language);

// The view of `code` in `language`. Pure: no host call.
ControlView controlViewOf(const std::string &code, Language language);

// The code and language of the parameter array, as a view.
PF_Err controlViewOfParams(const CommandArgs &a, ControlView *view);

// The same through checkout_param, for commands that carry no parameter array.
PF_Err controlViewOfCheckout(const CommandArgs &a, ControlView *view);

// Names the bank members but the layers through PF_UpdateParamUI where the
// array's name differs; allowed in USER_CHANGED_PARAM and UPDATE_PARAMS_UI.
// The layers are named by the update that rewrites their UI flags
// (host/params_ui.h), with nameParamCopy.
PF_Err applyControlNames(const CommandArgs &a, const ControlView &view);
void nameParamCopy(PF_ParamDef &copy, const ControlView &view, PF_ParamIndex index);

// Sets AEGP_DynStreamFlag_HIDDEN on the parameters the view hides and clears
// it on the others, touching only those whose flag differs.
PF_Err applyControlVisibility(const CommandArgs &a, const ControlView &view);

} // namespace qv
