// The per-instance sequence data: 11 bytes the host requires, and the record
// of applied defaults after them once there is one; made, copied for
// flattening and re-setup, and disposed. Byte 1 marks an instance made since
// iMouse follows point 0; the other bytes of the 11 are zero and unread.
#include "host/sequence_data.h"

#include "base/handle_lock.h"
#include "base/handle_owner.h"
#include "host/feedback_cache.h"

#include <algorithm>
#include <cstring>

namespace qv {
namespace {

constexpr std::size_t kMouseMarkByte = 1;  // 1: iMouse follows point 0

// A copy of `source` stored through `dest`: 0 when both locks gave bytes,
// else 4 with the new handle stored all the same. Nothing happens for a null
// source or destination; a handle that cannot be made is not stored.
PF_Err copySequenceData(PF_InData *in_data, PF_Handle source, PF_Handle *dest)
{
    if (!source || !dest)
        return PF_Err_NONE;
    /* a source from elsewhere may be shorter: never read past it; one with a record keeps it */
    A_u_longlong size = std::min(kLongSequenceDataSize, in_data->utils->host_get_handle_size(source));
    A_u_longlong copySize = size > kSequenceDataSize ? kLongSequenceDataSize : kSequenceDataSize;
    PF_Handle copy = in_data->utils->host_new_handle(copySize);
    if (!copy)
        return PF_Err_OUT_OF_MEMORY;
    *dest = copy;
    HandleLock from(in_data, source);
    HandleLock to(in_data, copy);
    if (!from || !to)
        return PF_Err_OUT_OF_MEMORY;
    std::memset(to.as<char>(), 0, copySize);
    std::memcpy(to.as<char>(), from.as<char>(), size);
    to.as<char>()[0] = 0;
    return PF_Err_NONE;
}

} // namespace

PF_Err onSequenceSetup(const CommandArgs &a)
{
    PF_UtilCallbacks *utils = a.in_data->utils;
    PFHandleOwner handle(utils->host_dispose_handle, utils->host_new_handle(kSequenceDataSize));
    if (!handle)
        return PF_Err_OUT_OF_MEMORY;  /* nothing stored */
    {
        HandleLock bytes(a.in_data, handle.get());
        if (!bytes)
            return PF_Err_OUT_OF_MEMORY;
        std::memset(bytes.as<char>(), 0, kSequenceDataSize);
        bytes.as<char>()[kMouseMarkByte] = 1;  /* a new instance: nothing stored relies on the raw point */
    }
    a.out_data->sequence_data = handle.release();
    return PF_Err_NONE;
}

PF_Err onSequenceResetup(const CommandArgs &a)
{
    return copySequenceData(a.in_data, a.in_data->sequence_data, &a.out_data->sequence_data);
}

PF_Err onGetFlattenedSequenceData(const CommandArgs &a)
{
    return copySequenceData(a.in_data, a.in_data->sequence_data, &a.out_data->sequence_data);
}

PF_Err onSequenceFlatten(const CommandArgs &a)
{
    PF_Err err = copySequenceData(a.in_data, a.in_data->sequence_data, &a.out_data->sequence_data);
    if (!err && a.in_data->sequence_data)  /* the flat copy is handed over even if the host throws here */
        callDroppingThrow([&a] { a.in_data->utils->host_dispose_handle(a.in_data->sequence_data); });
    return err;
}

ShadertoyMouse shadertoyMouseOf(const PF_InData *in_data)
{
    PF_Handle data = in_data->sequence_data;
    if (!data || in_data->utils->host_get_handle_size(data) <= kMouseMarkByte)
        return ShadertoyMouse::PointAsStored;
    HandleLock bytes(in_data, data);
    bool marked = bytes && bytes.as<char>()[kMouseMarkByte] == 1;
    return marked ? ShadertoyMouse::FollowsPoint : ShadertoyMouse::PointAsStored;
}

PF_Err onSequenceSetdown(const CommandArgs &a)
{
    feedbackCache().drop(a.in_data->effect_ref);  /* the instance's multipass states go with it */
    if (a.in_data->sequence_data)
        a.in_data->utils->host_dispose_handle(a.in_data->sequence_data);
    return PF_Err_NONE;
}

} // namespace qv
