/*
 * Builds one effect instance from its roles and keeps a process-wide registry of live instances,
 * through which the parameter callbacks find the instance behind an effect reference. create,
 * duplicate and fromProject all make the arbitrary values first and the sequence data second. The
 * destructor sends SEQUENCE_SETDOWN and DISPOSE before the instance leaves the registry. command()
 * hands the plug-in copies of the values, then takes changed ones back, recording an undo step of
 * the old plain values first.
 */
#include "testhost/effect/instance.h"

#include "testhost/host/host.h"

#include <mutex>
#include <set>

namespace qvh {
namespace {

std::mutex registryMutex;
std::set<const Instance *> registry;

PF_Err checkoutCallback(PF_ProgPtr ref, PF_ParamIndex index, A_long, A_long, A_u_long, PF_ParamDef *param)
{
    Instance *instance = Instance::fromEffectRef(ref);
    if (!instance) {
        host().reportMisuse("checkout_param with an unknown effect reference");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    return instance->checkoutParam(index, param);  /* values never vary with time */
}

PF_Err checkinCallback(PF_ProgPtr ref, PF_ParamDef *param)
{
    Instance *instance = Instance::fromEffectRef(ref);
    if (!instance) {
        host().reportMisuse("checkin_param with an unknown effect reference");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    return instance->checkinParam(param);
}

PF_Err addParamOutsideSetup(PF_ProgPtr, PF_ParamIndex, PF_ParamDefPtr)
{
    host().reportMisuse("add_param outside parameter setup");
    return PF_Err_BAD_CALLBACK_PARAM;
}

constexpr InstanceCallbacks kCallbacks = {checkoutCallback, checkinCallback, addParamOutsideSetup};

bool isSmartFx(PF_Cmd cmd) { return cmd == PF_Cmd_SMART_PRE_RENDER || cmd == PF_Cmd_SMART_RENDER; }

} // namespace

// ---- life ----

Instance::Instance(DeclaredParams &params)
    : CommandSender(params, reinterpret_cast<PF_ProgPtr>(this), kCallbacks), ParamStore(params),
      ArbitraryValues(params, *this), SequenceData(static_cast<const CommandSender &>(*this)), params_(params)
{
    // The effect reference is this object's address, so the object is registered before any
    // command can call back with it.
    std::lock_guard<std::mutex> lock(registryMutex);
    registry.insert(this);
}

std::unique_ptr<Instance> Instance::create(DeclaredParams &params)
{
    std::unique_ptr<Instance> instance(new Instance(params));
    instance->makeArbitraryValues([](ArbitraryCalls &calls, PF_ParamIndex, PF_ArbitraryH *out) {
        return calls.newValue(out);
    });
    // In every way an instance is built, the arbitrary values are made before the sequence data.
    instance->setupSequence();
    return instance;
}

std::unique_ptr<Instance> Instance::duplicate()
{
    std::unique_ptr<Instance> copy(new Instance(params_));
    copy->copyPlainValues(*this);
    // The lambda reads this instance's handles, so COPY works from the original's current values.
    copy->makeArbitraryValues([this](ArbitraryCalls &calls, PF_ParamIndex i, PF_ArbitraryH *out) {
        return calls.copy(arbitraryHandle(i), out);
    });
    copy->resetupSequenceFrom(flatSequenceCopy(), "SEQUENCE_RESETUP of a duplicate");
    return copy;
}

Instance::~Instance()
{
    // Deregistration comes last, so callbacks made during SEQUENCE_SETDOWN and DISPOSE still find
    // this instance.
    setdownSequence();
    disposeArbitraryValues();
    if (checkouts_ != 0)
        host().reportMisuse(std::to_string(checkouts_) + " parameter checkouts never checked in");
    std::lock_guard<std::mutex> lock(registryMutex);
    registry.erase(this);
}

Instance *Instance::fromEffectRef(PF_ProgPtr ref)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    // A reference is turned back into an instance only after it is found in the registry; a
    // pointer that was never registered, or whose instance is already destroyed, gives null.
    auto it = registry.find(reinterpret_cast<const Instance *>(ref));
    return it == registry.end() ? nullptr : const_cast<Instance *>(*it);
}

// ---- commands ----

// The plain values a command changed, as they were before it. Arbitrary
// values are left out: the plug-in may rewrite one in place, so its old bytes
// are gone by now, and flattening it here would send commands of its own.
Instance::UndoStep Instance::undoStepFor(const std::vector<PF_ParamDef> &array)
{
    UndoStep step;
    // param(i) still holds the value from before the command here, because takeBack stores the new
    // values only after this runs.
    for (PF_ParamIndex i = 0; i < count(); ++i)
        if ((array[i].uu.change_flags & PF_ChangeFlag_CHANGED_VALUE) && array[i].param_type != PF_Param_ARBITRARY_DATA)
            step.plain.emplace_back(i, param(i));
    return step;
}

bool Instance::undo()
{
    UndoStep step;
    {
        std::lock_guard<std::mutex> lock(undoMutex_);
        if (undo_.empty())
            return false;
        // The step is removed under the lock and its values are put back outside it, so undoMutex_
        // is not held while values are stored.
        step = std::move(undo_.back());
        undo_.pop_back();
    }
    // Putting values back records no new step, so an undo cannot itself be undone.
    for (const auto &old : step.plain)
        takeValue(old.first, old.second);
    return true;
}

std::size_t Instance::undoSteps() const
{
    std::lock_guard<std::mutex> lock(undoMutex_);
    return undo_.size();
}

void Instance::takeBack(const std::vector<PF_ParamDef> &array)
{
    // The undo step must be built before any value is taken back, since it reads the values still
    // in the store.
    UndoStep step = undoStepFor(array);
    if (!step.plain.empty()) {
        std::lock_guard<std::mutex> lock(undoMutex_);
        undo_.push_back(std::move(step));
    }
    for (PF_ParamIndex i = 0; i < count(); ++i) {
        if (!(array[i].uu.change_flags & PF_ChangeFlag_CHANGED_VALUE))
            continue;
        if (array[i].param_type == PF_Param_ARBITRARY_DATA)
            adoptArbitrary(i, array[i].u.arb_d.value);
        else
            takeValue(i, array[i]);
    }
}

CommandResult Instance::command(PF_Cmd cmd, void *extra, PF_InData &in, PF_LayerDef *output)
{
    in.sequence_data = sequenceData();
    // The array holds copies, so the plug-in's writes reach the store only through takeBack.
    std::vector<PF_ParamDef> array = paramArray();
    std::vector<PF_ParamDef *> pointers;
    for (PF_ParamDef &def : array)
        pointers.push_back(&def);
    /* the SmartFX commands get no parameter array: values come by checkout */
    CommandResult r = run(cmd, extra, in, isSmartFx(cmd) ? nullptr : pointers.data(), output);
    // Runs whether or not the command failed. For SmartFX commands the array was never handed
    // over, so its change flags stay clear and nothing is taken.
    takeBack(array);
    adoptSequence(r.out.sequence_data);
    return r;
}

CommandResult Instance::command(PF_Cmd cmd, void *extra)
{
    PF_InData in = inData();
    return command(cmd, extra, in);
}

CommandResult Instance::userChangedParam(PF_ParamIndex index)
{
    PF_UserChangedParamExtra extra{index};
    return command(PF_Cmd_USER_CHANGED_PARAM, &extra);
}

CommandResult Instance::updateParamsUI() { return command(PF_Cmd_UPDATE_PARAMS_UI); }

// ---- host callbacks ----

PF_Err Instance::checkoutParam(PF_ParamIndex index, PF_ParamDef *param)
{
    if (!param)
        return PF_Err_BAD_CALLBACK_PARAM;
    if (index < 0 || index >= count())
        return PF_Err_INVALID_INDEX;
    PF_Err err = host().faults.check("checkout_param");  /* a throw checks nothing out */
    ++checkouts_;  /* checked in even when refused, as the plug-in must */
    if (err)
        return err;  /* the record stays as the plug-in gave it */
    *param = this->param(index);
    param->uu.change_flags = PF_ChangeFlag_NONE;
    return PF_Err_NONE;
}

PF_Err Instance::checkinParam(PF_ParamDef *param)
{
    if (!param)
        return PF_Err_BAD_CALLBACK_PARAM;
    // fetch_sub returns the count before the decrement. Starting from 0 it returns 0, the count
    // briefly reads -1, and the increment puts it back to 0.
    if (checkouts_.fetch_sub(1) <= 0) {
        ++checkouts_;
        host().reportMisuse("checkin_param without a checkout");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    return PF_Err_NONE;
}

PF_Err Instance::updateParamUI(PF_ParamIndex index, const PF_ParamDef *def)
{
    // updatingUI() is true only while run() is inside USER_CHANGED_PARAM or UPDATE_PARAMS_UI on
    // some thread.
    if (!updatingUI()) {
        host().reportMisuse("PF_UpdateParamUI outside USER_CHANGED_PARAM and UPDATE_PARAMS_UI");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    return updateUI(index, def);
}

} // namespace qvh
