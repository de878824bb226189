// The host as a render engine: the command-line renderer, a render with no
// user interface, watch-folder mode. Nobody is there to close a dialog or to
// read the debug window, and the render log is the only place a failure can
// be told: a frame whose code failed must fail, with its message.
#pragma once

#include "sdk/ae_sdk.h"

#include <string>

namespace qv {

// The error a frame ends with when its code failed in a render engine.
constexpr PF_Err kFrameFailedError = PF_Err_INTERNAL_STRUCT_DAMAGED;

// PF_IsRenderEngine of the App Suite. A host without the suite, or one that
// does not answer, has a user interface.
bool hostIsRenderEngine(PF_InData *in_data);

// Puts `message` into the host's render log (return_msg, cut to fit, a NUL
// in it written as \x00, with
// PF_OutFlag_DISPLAY_ERROR_MESSAGE) and returns kFrameFailedError.
PF_Err failFrame(PF_OutData *out_data, const std::string &message);

} // namespace qv
