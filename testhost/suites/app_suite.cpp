// The App Suite: only PF_IsRenderEngine answers; it reports whether the host
// plays a render engine (qvhost render --render-engine).
#include "testhost/host/host.h"

#include <cstring>

namespace qvh {
namespace {

PF_Err isRenderEngine(PF_Boolean *renderEngine)
{
    if (int err = host().faults.check("PF_IsRenderEngine"))
        return err;
    if (!renderEngine)
        return PF_Err_BAD_CALLBACK_PARAM;
    *renderEngine = host().renderEngine ? 1 : 0;
    return PF_Err_NONE;
}

PFAppSuite6 makeApp()
{
    PFAppSuite6 s;
    std::memset(&s, 0, sizeof s);  /* the calls of the user interface are not offered */
    s.PF_IsRenderEngine = isRenderEngine;
    return s;
}

const PFAppSuite6 kApp = makeApp();

} // namespace

void registerAppSuite(SuiteRegistry &registry)
{
    registry.add(kPFAppSuite, kPFAppSuiteVersion6, &kApp);
}

} // namespace qvh
