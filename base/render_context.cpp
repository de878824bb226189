#include "base/render_context.h"

namespace qv {

RenderRequest &handRenderRequestToHost(PF_PreRenderExtra *extra)
{
    RenderRequest *request = new RenderRequest;  /* nothing that can throw until the host holds it */
    extra->output->pre_render_data = request;
    extra->output->delete_pre_render_data_func = freeRenderRequest;
    return *request;
}

void freeRenderRequest(void *request)
{
    delete static_cast<RenderRequest *>(request);
}

} // namespace qv
