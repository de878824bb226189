// The values of one instance as the host keeps them: a record per declared
// parameter with its value, PF_PUI flags and name, the layer number of each
// layer parameter and the hidden flag of each stream. Thread-safe: the
// plug-in checks values out on render threads while the caller sets them.
//
// Every value is kept in the host's own form and never varies with time (no
// keyframes): float sliders as doubles, angles and points in 16.16 fixed
// point, 3D points as doubles, checkboxes and popups as integers (popups
// count from 1), colours as 8-bit ARGB, layers as a layer number the
// simulator's compositions give meaning to (0 = no layer). Each setter checks
// the declared type and throws std::logic_error for another one.
#pragma once

#include "sdk/ae_sdk.h"
#include "testhost/effect/declared_params.h"

#include <mutex>
#include <utility>
#include <vector>

namespace qvh {

class ParamStore {
public:
    // Every value its declared default; arbitrary values none yet.
    explicit ParamStore(const DeclaredParams &params);
    ParamStore(const ParamStore &) = delete;
    ParamStore &operator=(const ParamStore &) = delete;

    int count() const { return static_cast<int>(values_.size()); }
    // The current record of `index`: the declaration with the value and UI flags.
    PF_ParamDef param(PF_ParamIndex index) const;
    PF_ParamUIFlags uiFlags(PF_ParamIndex index) const;
    // Sets the UI flags as an earlier update (of this effect or another tool)
    // left them; no command is sent.
    void setUIFlags(PF_ParamIndex index, PF_ParamUIFlags flags);
    // AEGP_DynStreamFlag_HIDDEN of the parameter's stream: hidden from the
    // effect controls, its value and name kept.
    bool hidden(PF_ParamIndex index) const;
    void setHidden(PF_ParamIndex index, bool hidden);

    void setFloat(PF_ParamIndex index, double value);              // float slider
    void setSlider(PF_ParamIndex index, A_long value);             // integer slider
    void setAngle(PF_ParamIndex index, PF_Fixed degrees);          // 16.16
    void setCheckbox(PF_ParamIndex index, bool on);
    void setPopup(PF_ParamIndex index, A_long choice);             // 1 = first item
    void setPoint(PF_ParamIndex index, PF_Fixed x, PF_Fixed y);    // 16.16
    void setPoint3D(PF_ParamIndex index, double x, double y, double z);
    void setColor(PF_ParamIndex index, PF_Pixel argb);
    void setLayer(PF_ParamIndex index, A_long layer);              // 0 = no layer
    A_long layer(PF_ParamIndex index) const;
    // Any value but arbitrary data as valueArity numbers in host units (see
    // testhost/host/param_values.h), a layer's its layer number; and a new
    // value from such numbers, which throws std::logic_error for a count that
    // does not fit the type.
    std::vector<double> numbers(PF_ParamIndex index) const;
    void setNumbers(PF_ParamIndex index, const std::vector<double> &numbers);

    // The arbitrary value's handle (the host's; lock it, do not dispose it).
    PF_ArbitraryH arbitraryHandle(PF_ParamIndex index) const;

protected:
    friend class ArbitraryValues;  /* keeps the handles here, makes and disposes them */

    // Puts `value` in place of the arbitrary value at `index`; the one it
    // replaced, which the caller disposes (null when none or the same).
    PF_ArbitraryH replaceArbitrary(PF_ParamIndex index, PF_ArbitraryH value);
    // Takes every arbitrary handle out, for disposal: (index, handle) pairs.
    std::vector<std::pair<PF_ParamIndex, PF_ArbitraryH>> takeArbitraryValues();
    // Values, UI flags, names, layer numbers and hidden flags of `other`, not
    // its arbitrary handles.
    void copyPlainValues(const ParamStore &other);
    // Fresh copies of the records for a command, change flags cleared.
    std::vector<PF_ParamDef> paramArray() const;
    // The value fields of a record the plug-in changed.
    void takeValue(PF_ParamIndex index, const PF_ParamDef &changed);
    // PF_UpdateParamUI: the UI flags it may change and the name.
    PF_Err updateUI(PF_ParamIndex index, const PF_ParamDef *def);
    void swapValues(ParamStore &other);

private:
    PF_ParamDef &valueOf(PF_ParamIndex index, PF_ParamType type);

    mutable std::mutex mutex_;
    std::vector<PF_ParamDef> values_;
    std::vector<A_long> layers_;
    std::vector<bool> hidden_;
};

} // namespace qvh
