#include "host/render_engine.h"

#include "base/handle_owner.h"
#include "base/return_message.h"

namespace qv {

bool hostIsRenderEngine(PF_InData *in_data)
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

namespace {

// The return message is read up to its first NUL: one inside the message
// is written as the escape a reader knows, so the text after it stays.
std::string withoutNul(const std::string &message)
{
    std::string text;
    for (char c : message)
        text += c == '\0' ? std::string("\\x00") : std::string(1, c);
    return text;
}

} // namespace

PF_Err failFrame(PF_OutData *out_data, const std::string &message)
{
    setReturnMessage(out_data, message.empty() ? "Quorvel: the code failed" : withoutNul(message));
    out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
    return kFrameFailedError;
}

} // namespace qv
