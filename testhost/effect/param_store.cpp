/*
 * Keeps one instance's parameter records, plus a layer number and a hidden flag per index, in
 * three vectors that share one index and one mutex. The constructor copies each declaration and
 * resets it to its default. Public setters reach a record through valueOf, which checks the
 * declared type. The protected members exchange records with the plug-in: paramArray hands copies
 * to a command, takeValue stores what came back, and updateUI serves PF_UpdateParamUI. They also
 * let ArbitraryValues swap or collect the arbitrary-data handles. The two-store members lock both
 * mutexes together.
 */
#include "testhost/effect/param_store.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace qvh {
namespace {

// The bits of a PF_ParamDef that PF_UpdateParamUI may change.
constexpr PF_ParamUIFlags kUpdatableUIFlags = PF_PUI_ECW_SEPARATOR | PF_PUI_DISABLED;

} // namespace

// layers_ starts at 0 (no layer) and hidden_ at false for every index, sized before the loop, so
// all three vectors have the same length.
ParamStore::ParamStore(const DeclaredParams &params) : layers_(params.count(), 0), hidden_(params.count(), false)
{
    for (PF_ParamIndex i = 0; i < params.count(); ++i) {
        // The declaration is pushed first and then reset in place, so setToDefault works on the
        // stored copy rather than on the caller's DeclaredParams.
        values_.push_back(params.def(i));
        setToDefault(values_.back());
    }
}

PF_ParamDef ParamStore::param(PF_ParamIndex index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // at() throws std::out_of_range for a bad index. The record is returned by value, so the
    // caller keeps nothing that points into the locked vector.
    return values_.at(index);
}

// Goes through param(), so it copies the whole record under the lock just to read the flags.
PF_ParamUIFlags ParamStore::uiFlags(PF_ParamIndex index) const { return param(index).ui_flags; }

void ParamStore::setUIFlags(PF_ParamIndex index, PF_ParamUIFlags flags)
{
    std::lock_guard<std::mutex> lock(mutex_);
    values_.at(index).ui_flags = flags;
}

bool ParamStore::hidden(PF_ParamIndex index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return hidden_.at(index);
}

void ParamStore::setHidden(PF_ParamIndex index, bool hidden)
{
    std::lock_guard<std::mutex> lock(mutex_);
    hidden_.at(index) = hidden;
}

// The record of `index`, which must be of `type`; the caller holds mutex_.
PF_ParamDef &ParamStore::valueOf(PF_ParamIndex index, PF_ParamType type)
{
    // The index is checked by at() before the type, so a bad index raises std::out_of_range rather
    // than std::logic_error.
    PF_ParamDef &def = values_.at(index);
    if (def.param_type != type)
        throw std::logic_error("parameter " + std::to_string(index) + " is a " + paramTypeName(def.param_type) +
                               ", not a " + paramTypeName(type));
    return def;
}

void ParamStore::setFloat(PF_ParamIndex index, double value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    valueOf(index, PF_Param_FLOAT_SLIDER).u.fs_d.value = value;
}

void ParamStore::setSlider(PF_ParamIndex index, A_long value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    valueOf(index, PF_Param_SLIDER).u.sd.value = value;
}

void ParamStore::setAngle(PF_ParamIndex index, PF_Fixed degrees)
{
    std::lock_guard<std::mutex> lock(mutex_);
    valueOf(index, PF_Param_ANGLE).u.ad.value = degrees;
}

void ParamStore::setCheckbox(PF_ParamIndex index, bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The record holds the checkbox as an integer, 1 for on and 0 for off.
    valueOf(index, PF_Param_CHECKBOX).u.bd.value = on ? 1 : 0;
}

void ParamStore::setPopup(PF_ParamIndex index, A_long choice)
{
    std::lock_guard<std::mutex> lock(mutex_);
    valueOf(index, PF_Param_POPUP).u.pd.value = choice;
}

void ParamStore::setPoint(PF_ParamIndex index, PF_Fixed x, PF_Fixed y)
{
    std::lock_guard<std::mutex> lock(mutex_);
    PF_PointDef &p = valueOf(index, PF_Param_POINT).u.td;
    p.x_value = x;
    p.y_value = y;
}

void ParamStore::setPoint3D(PF_ParamIndex index, double x, double y, double z)
{
    std::lock_guard<std::mutex> lock(mutex_);
    PF_Point3DDef &p = valueOf(index, PF_Param_POINT_3D).u.point3d_d;
    p.x_value = x;
    p.y_value = y;
    p.z_value = z;
}

void ParamStore::setColor(PF_ParamIndex index, PF_Pixel argb)
{
    std::lock_guard<std::mutex> lock(mutex_);
    valueOf(index, PF_Param_COLOR).u.cd.value = argb;
}

void ParamStore::setLayer(PF_ParamIndex index, A_long layer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The record is fetched only for its index and type check. The layer number lives in layers_,
    // so the unchecked [] below is reached only after at() has accepted the index.
    valueOf(index, PF_Param_LAYER);
    layers_[index] = layer;
}

A_long ParamStore::layer(PF_ParamIndex index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return layers_.at(index);
}

std::vector<double> ParamStore::numbers(PF_ParamIndex index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The layer number is passed along so that a layer parameter reports it as its single number.
    return valueNumbers(values_.at(index), layers_.at(index));
}

void ParamStore::setNumbers(PF_ParamIndex index, const std::vector<double> &numbers)
{
    std::lock_guard<std::mutex> lock(mutex_);
    PF_ParamDef &def = values_.at(index);
    std::size_t arity = valueArity(def.param_type);
    // An arity of 0 is refused even for an empty vector, so types without a numeric form can never
    // be set this way.
    if (arity == 0 || numbers.size() != arity)
        throw std::logic_error("parameter " + std::to_string(index) + " is a " + paramTypeName(def.param_type) +
                               " and takes " + std::to_string(arity) + " numbers, not " +
                               std::to_string(numbers.size()));
    // layers_[index] goes by reference, so setValueNumbers can store a layer parameter's number
    // there instead of in the record.
    setValueNumbers(def, layers_[index], numbers);
}

PF_ArbitraryH ParamStore::arbitraryHandle(PF_ParamIndex index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return values_.at(index).u.arb_d.value;
}

PF_ArbitraryH ParamStore::replaceArbitrary(PF_ParamIndex index, PF_ArbitraryH value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    PF_ArbitraryH old = values_.at(index).u.arb_d.value;
    // The same handle means the plug-in changed the data in place. Null tells the caller there is
    // nothing to dispose.
    if (old == value)
        return nullptr;  /* changed in place */
    values_[index].u.arb_d.value = value;
    return old;
}

std::vector<std::pair<PF_ParamIndex, PF_ArbitraryH>> ParamStore::takeArbitraryValues()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::pair<PF_ParamIndex, PF_ArbitraryH>> taken;
    for (PF_ParamIndex i = 0; i < count(); ++i) {
        PF_ArbitraryH &value = values_[i].u.arb_d.value;
        // Only non-null arbitrary handles are returned, so the caller never gets a null to
        // dispose.
        if (values_[i].param_type == PF_Param_ARBITRARY_DATA && value)
            taken.emplace_back(i, value);
        // Every arbitrary-data slot is cleared, so the store no longer points at handles the
        // caller is about to dispose. Other types are left alone because the union's bytes are
        // their values.
        if (values_[i].param_type == PF_Param_ARBITRARY_DATA)
            value = nullptr;
    }
    return taken;
}

void ParamStore::copyPlainValues(const ParamStore &other)
{
    std::scoped_lock lock(mutex_, other.mutex_);
    // Loops over this store's count and indexes `other` unchecked, so `other` must hold at least
    // as many records, as it does when built from the same declarations.
    for (PF_ParamIndex i = 0; i < count(); ++i) {
        copyValue(values_[i], other.values_[i]);
        values_[i].ui_flags = other.values_[i].ui_flags;
        std::memcpy(values_[i].name, other.values_[i].name, sizeof values_[i].name);
    }
    layers_ = other.layers_;
    hidden_ = other.hidden_;
}

std::vector<PF_ParamDef> ParamStore::paramArray() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<PF_ParamDef> array = values_;
    for (PF_ParamDef &def : array)
        def.uu.change_flags = PF_ChangeFlag_NONE;
    return array;
}

void ParamStore::takeValue(PF_ParamIndex index, const PF_ParamDef &changed)
{
    std::lock_guard<std::mutex> lock(mutex_);
    copyValue(values_.at(index), changed);
}

PF_Err ParamStore::updateUI(PF_ParamIndex index, const PF_ParamDef *def)
{
    // Index 0, the input layer, and any out-of-range index are refused before the lock is taken.
    if (index <= 0 || index >= count())
        return PF_Err_INVALID_INDEX;
    std::lock_guard<std::mutex> lock(mutex_);
    PF_ParamDef &current = values_[index];
    if (!def || def->param_type != current.param_type)
        return PF_Err_BAD_CALLBACK_PARAM;
    // Only the separator and disabled bits come from the plug-in, and all other bits stay as they
    // were. If current holds DISABLED plus another bit X and def sends only ECW_SEPARATOR, the
    // result is X | ECW_SEPARATOR, with DISABLED cleared.
    current.ui_flags = (current.ui_flags & ~kUpdatableUIFlags) | (def->ui_flags & kUpdatableUIFlags);
    std::memcpy(current.name, def->name, sizeof current.name);
    current.name[sizeof current.name - 1] = '\0';  /* the field holds 31 bytes, whatever the plug-in sent */
    return PF_Err_NONE;
}

void ParamStore::swapValues(ParamStore &other)
{
    std::scoped_lock lock(mutex_, other.mutex_);
    // Whole vectors are swapped, so arbitrary handles move with their records and nothing is
    // copied or disposed.
    values_.swap(other.values_);
    layers_.swap(other.layers_);
    hidden_.swap(other.hidden_);
}

} // namespace qvh
