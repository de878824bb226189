// Multipass Shadertoy code in the render: Buffers A to D stepped once per
// frame of the composition from frame 0, then the Image pass. Frame N's
// buffers are steps 0 to N, each with its own time's parameters, so a frame
// is the same however the frames are split, ordered or threaded; a render
// resumes from the nearest state the instance holds (host/feedback_cache.h).
#pragma once

#include "engine/take_errors.h"
#include "engine/pass_frame.h"
#include "host/empty_frame_hints.h"
#include "sdk/ae_sdk.h"
#include "translate/shadertoy_passes.h"
#include "translate/shadertoy_wrap.h"

#include <functional>
#include <string>

namespace qv {

// What the stepping asks of the host.
struct MultipassHost {
    const void *instance = nullptr;                       // whose states
    std::function<ParamSnapshot(int64_t step)> paramsAt;  // the parameters at a step's time
    std::function<double(int64_t step)> timeAt;           // a step's time in seconds
    ShadertoyMouse mouse = ShadertoyMouse::PointAsStored;  // what every pass's iMouse reads
};

// The host's answers for the frame that `in_data` renders at `fps`.
MultipassHost multipassHostOf(PF_InData *in_data, double fps);

// The first line of a message about the passes and channels themselves.
extern const char kPassesError[];

// Whether the parsed code needs this render: passes, or channel lines.
bool needsMultipass(const ShadertoyProgram &program);

// The frame number of `time` at `fps`: 0 before the start or without a rate.
int64_t frameOfTime(double time, double fps);

// One frame of `code` (the stored text, as parsed into `program`) into the
// context's output. Messages of a pass begin with the pass's name. `hints`,
// when given, gets what may explain an empty frame (empty_frame_hints.h).
PassReport renderMultipass(const std::string &code, const ShadertoyProgram &program, PassFrame &ctx,
                           const MultipassHost &host, EmptyFrameHints *hints);

} // namespace qv
