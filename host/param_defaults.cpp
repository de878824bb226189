#include "host/param_defaults.h"

#include "base/handle_lock.h"
#include "host/control_view.h"
#include "host/sequence_data.h"
#include "translate/param_annotations.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qv {
namespace {

constexpr int kMembers = kBankKindCount * kBankSize;
constexpr char kRecordTag[4] = {'Q', 'V', 'd', '1'};
using RecordKeys = std::array<uint32_t, kMembers>;  // 0: no default applied

int slotOf(const ParamLabel &l) { return static_cast<int>(l.bank) * kBankSize + l.member; }

// The member's key: its line's name hashed (FNV-1a), never 0.
uint32_t keyOf(const ParamLabel &l)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : l.name)
        h = (h ^ c) * 16777619u;
    return h | 1u;
}

// Within 16.16 fixed point's range.
PF_Fixed toFixed(double v) { return static_cast<PF_Fixed>(std::lround(std::fmin(std::fmax(v, -32767.0), 32767.0) * 65536.0)); }
A_u_char toByte(double v) { return static_cast<A_u_char>(std::lround(v * PF_MAX_CHAN8)); }

// How each kind's default becomes the host's value, in kBankKinds order;
// false when it cannot be placed (a point on a layer of unknown size).
using MemberWriter = bool (*)(PF_ParamDefUnion &, const std::vector<double> &, const PF_InData &);
bool writeSlider(PF_ParamDefUnion &u, const std::vector<double> &v, const PF_InData &)
{
    u.fs_d.value = v[0];
    return true;
}

bool writeAngle(PF_ParamDefUnion &u, const std::vector<double> &v, const PF_InData &)
{
    u.ad.value = toFixed(v[0]);
    return true;
}

bool writeCheckbox(PF_ParamDefUnion &u, const std::vector<double> &v, const PF_InData &)
{
    u.bd.value = v[0] != 0;
    return true;
}

bool writePoint(PF_ParamDefUnion &u, const std::vector<double> &v, const PF_InData &in)
{
    if (in.width <= 0 || in.height <= 0)
        return false;
    u.td.x_value = toFixed(v[0] * in.width);  /* 0-1 across the layer, in its pixels */
    u.td.y_value = toFixed(v[1] * in.height);
    return true;
}

bool writePoint3D(PF_ParamDefUnion &u, const std::vector<double> &v, const PF_InData &)
{
    u.point3d_d.x_value = v[0];
    u.point3d_d.y_value = v[1];
    u.point3d_d.z_value = v[2];
    return true;
}

bool writeColor(PF_ParamDefUnion &u, const std::vector<double> &v, const PF_InData &)
{
    u.cd.value.red = toByte(v[0]);
    u.cd.value.green = toByte(v[1]);
    u.cd.value.blue = toByte(v[2]);
    return true;  /* the alpha stays */
}

constexpr MemberWriter kMemberWriters[kBankKindCount] = {
    writeSlider, writeAngle, writeCheckbox, writePoint, writePoint3D, writeColor, nullptr,
};

// The keys recorded in `data`; all 0 without a record.
RecordKeys readRecord(const PF_InData *in, PF_Handle data)
{
    RecordKeys keys{};
    if (!data || in->utils->host_get_handle_size(data) < kLongSequenceDataSize)
        return keys;
    HandleLock bytes(in, data);
    const char *at = bytes ? bytes.as<char>() + kSequenceDataSize : nullptr;
    if (at && std::memcmp(at, kRecordTag, sizeof kRecordTag) == 0)
        std::memcpy(keys.data(), at + sizeof kRecordTag, sizeof keys);
    return keys;
}

// Stores `keys` in the sequence data, grown to hold them; false when it
// cannot be.
bool writeRecord(const CommandArgs &a, const RecordKeys &keys)
{
    PF_Handle data = a.in_data->sequence_data;
    if (!data)
        return false;
    if (a.in_data->utils->host_get_handle_size(data) < kLongSequenceDataSize &&
        a.in_data->utils->host_resize_handle(kLongSequenceDataSize, &data) != PF_Err_NONE)
        return false;
    a.out_data->sequence_data = data;
    HandleLock bytes(a.in_data, data);
    if (!bytes)
        return false;
    char *at = bytes.as<char>() + kSequenceDataSize;
    std::memcpy(at, kRecordTag, sizeof kRecordTag);
    std::memcpy(at + sizeof kRecordTag, keys.data(), sizeof keys);
    return true;
}

// Sets the member's value in the command's array and marks it changed.
void applyDefault(const CommandArgs &a, const ParamLabel &label)
{
    PF_ParamDef *def = a.params[bankFirstParam(label.bank) + label.member];
    if (kMemberWriters[static_cast<int>(label.bank)](def->u, label.defaults, *a.in_data))
        def->uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
}

// Whether the label's default still waits to be applied and can be.
bool waiting(const ParamLabel &label, const RecordKeys &keys, const PF_InData &in)
{
    bool placeable = label.bank != BankKind::Point || (in.width > 0 && in.height > 0);
    return !label.defaults.empty() && keys[slotOf(label)] != keyOf(label) && placeable;
}

} // namespace

PF_Err applyNewDefaults(const CommandArgs &a, const std::string &code, Language language)
{
    if (!a.params)
        return PF_Err_NONE;
    ParamAnnotations notes = parseParamAnnotations(code, annotationDialectOf(language));
    RecordKeys keys = readRecord(a.in_data, a.in_data->sequence_data);
    std::vector<const ParamLabel *> due;
    for (const ParamLabel &label : notes.labels)
        if (waiting(label, keys, *a.in_data)) {
            due.push_back(&label);
            keys[slotOf(label)] = keyOf(label);
        }
    if (due.empty() || !writeRecord(a, keys))
        return PF_Err_NONE;  /* nothing new, or no record to keep it in: nothing applied */
    for (const ParamLabel *label : due)
        applyDefault(a, *label);
    return PF_Err_NONE;
}

} // namespace qv
