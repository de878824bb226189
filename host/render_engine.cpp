#include "host/render_engine.h"

#include "base/handle_owner.h"
#include "base/return_message.h"

namespace qv {

bool HostIsRenderEngine(PF_InData *in_data)
{
    SPBasicSuite *basic = in_data->pica_basicP;
    const void *table = nullptr;
    if (!basic || basic->AcquireSuite(kPFAppSuite, kPFAppSuiteVersion6, &table) != kSPNoError || !table)
        return false;
    ReleaseOnExit release([basic] { return basic->ReleaseSuite(kPFAppSuite, kPFAppSuiteVersion6); });
    const PFAppSuite6 *app = static_cast<const PFAppSuite6 *>(table);
    PF_Boolean renderEngine = 0;
    return app->PF_IsRenderEngine && app->PF_IsRenderEngine(&renderEngine) == PF_Err_NONE && renderEngine;
}

PF_Err FailFrame(PF_OutData *out_data, const std::string &message)
{
    SetReturnMessage(out_data, message.empty() ? "Quorvel: the code failed" : message);
    out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
    return kFrameFailedError;
}

} // namespace qv
