// "AEGP Dynamic Stream Suite" v4: the dynamic flags of an effect parameter's
// stream, of which the simulator keeps AEGP_DynStreamFlag_HIDDEN per instance.
#include "testhost/host/aegp_refs.h"
#include "testhost/host/host.h"
#include "testhost/effect/instance.h"

#include <cstring>

namespace qvh {
namespace {

A_Err getDynamicStreamFlags(AEGP_StreamRefH ref, AEGP_DynStreamFlags *flags)
{
    AegpRefs::Stream stream;
    if (!flags || !aegpRefs().stream(ref, stream))
        return A_Err_PARAMETER;
    if (int err = host().faults.check("AEGP_GetDynamicStreamFlags"))
        return err;
    *flags = stream.instance->hidden(stream.index) ? AEGP_DynStreamFlag_HIDDEN : 0;
    return A_Err_NONE;
}

// Only the hidden flag is modelled; the host takes one flag per call.
A_Err setDynamicStreamFlag(AEGP_StreamRefH ref, AEGP_DynStreamFlags flag, A_Boolean, A_Boolean set)
{
    AegpRefs::Stream stream;
    if (!aegpRefs().stream(ref, stream) || flag != AEGP_DynStreamFlag_HIDDEN)
        return A_Err_PARAMETER;
    if (int err = host().faults.check("AEGP_SetDynamicStreamFlag"))
        return err;
    stream.instance->setHidden(stream.index, set != 0);
    return A_Err_NONE;
}

AEGP_DynamicStreamSuite4 makeSuite()
{
    AEGP_DynamicStreamSuite4 s;
    std::memset(&s, 0, sizeof s);
    s.AEGP_GetDynamicStreamFlags = getDynamicStreamFlags;
    s.AEGP_SetDynamicStreamFlag = setDynamicStreamFlag;
    return s;
}

const AEGP_DynamicStreamSuite4 kSuite = makeSuite();

} // namespace

void registerDynamicStreamSuite(SuiteRegistry &registry)
{
    registry.add(kAEGPDynamicStreamSuite, kAEGPDynamicStreamSuiteVersion4, &kSuite);
}

} // namespace qvh
