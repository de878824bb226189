// An instance to and from a saved project: values by disk ID, arbitrary
// values by FLATTEN and UNFLATTEN, sequence data by GET_FLATTENED_SEQUENCE_DATA
// and SEQUENCE_RESETUP.
#include "testhost/images/composition.h"
#include "testhost/host/handles.h"
#include "testhost/effect/instance.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace qvh {
namespace {

// Every check of a loaded project fails this way, with the value named first, as in "disk ID 7:
// appears twice".
void require(bool ok, const std::string &where, const std::string &problem)
{
    if (!ok)
        throw ProjectError(where + ": " + problem);
}

bool isLong(double v)
{
    // The number must be whole and within A_long: 3.0 passes, 2.5 fails, and so does 2147483648,
    // one past A_long's maximum.
    return std::nearbyint(v) == v && v >= std::numeric_limits<A_long>::min() &&
           v <= std::numeric_limits<A_long>::max();
}

// Checks `numbers` against the declaration `def`; `where` names the value.
void checkNumbers(const PF_ParamDef &def, const std::vector<double> &n, const std::string &where)
{
    // The expected count comes from valueArity of the declared type, so a value with too few or
    // too many numbers is refused before any number is read.
    require(n.size() == valueArity(def.param_type), where,
            "needs " + std::to_string(valueArity(def.param_type)) + " numbers");
    for (double v : n)
        require(std::isfinite(v), where, "is not a finite number");
    // A float slider is checked against its valid range only; its value need not be whole.
    if (def.param_type == PF_Param_FLOAT_SLIDER) {
        const PF_FloatSliderDef &s = def.u.fs_d;
        require(n[0] >= s.valid_min && n[0] <= s.valid_max, where,
                "value " + std::to_string(n[0]) + " is outside the valid range");
        return;
    }
    // A 3D point may hold any finite numbers.
    if (def.param_type == PF_Param_POINT_3D)
        return;
    for (double v : n)
        require(isLong(v), where, "holds a number that is not a 32-bit integer");
    // Popup choices count from 1: with 3 choices, both 0 and 4 are refused.
    if (def.param_type == PF_Param_POPUP)
        require(n[0] >= 1 && n[0] <= def.u.pd.num_choices, where,
                "choice " + std::to_string(A_long(n[0])) + " is not between 1 and " +
                    std::to_string(def.u.pd.num_choices));
    if (def.param_type == PF_Param_CHECKBOX)
        require(n[0] == 0 || n[0] == 1, where, "is neither on nor off");
    if (def.param_type == PF_Param_COLOR)
        for (double v : n)
            require(v >= 0 && v <= 255, where, "has a channel outside 0 to 255");
    if (def.param_type == PF_Param_LAYER)  /* the composition's layers are 1 to kLayerCount */
        require(n[0] >= 0 && n[0] <= kLayerCount, where,
                "layer " + std::to_string(A_long(n[0])) + " is not between 0 (none) and " +
                    std::to_string(kLayerCount));
}

std::string describe(const PF_ParamDef &def, A_long diskId)
{
    std::string where = "disk ID " + std::to_string(diskId);
    // Disk ID 7 named Speed gives disk ID 7 ("Speed"); an empty name leaves out the quoted part.
    return def.name[0] ? where + " (\"" + def.name + "\")" : where;
}

std::string matchName(const DeclaredParams &params)
{
    return params.effect().plugin().pipl().pascalString("eMNA");
}

const SavedValue *savedArbitrary(const Project &project, A_long diskId)
{
    // The first saved value with this disk ID wins, and applyProject has already refused
    // duplicates.
    for (const SavedValue &v : project.values)
        if (v.diskId == diskId)
            return &v;
    return nullptr;
}

} // namespace

Project Instance::toProject()
{
    Project project;
    project.effect = matchName(params_);
    // Saving starts at index 1 and skips parameters that hold no value.
    for (PF_ParamIndex i = 1; i < count(); ++i) {
        PF_ParamDef def = param(i);
        if (!paramHoldsValue(def.param_type))
            continue;
        SavedValue value;
        // The disk ID comes from the declaration, which is what applyProject looks values up by.
        value.diskId = params_.def(i).uu.id;
        value.type = def.param_type;
        if (def.param_type == PF_Param_ARBITRARY_DATA)
            value.bytes = arbitraryBytes(i);
        else
            value.numbers = valueNumbers(def, layer(i));
        project.values.push_back(value);
    }
    project.hasSequenceData = sequenceData() != nullptr;
    if (project.hasSequenceData)
        project.sequenceData = flattenedSequenceData();
    return project;
}

// Stores the project's plain values into a fresh instance, checking each
// against the declaration; arbitrary values come later.
void Instance::applyProject(const Project &project)
{
    // Holds the disk IDs already applied, so that a value saved twice is refused.
    std::set<A_long> seen;
    for (const SavedValue &v : project.values) {
        PF_ParamIndex i = params_.indexOfDiskId(v.diskId);
        if (i < 0)
            throw ProjectError("unknown disk ID " + std::to_string(v.diskId));
        const PF_ParamDef &def = params_.def(i);
        std::string where = describe(def, v.diskId);
        require(seen.insert(v.diskId).second, where, "appears twice");
        require(paramHoldsValue(def.param_type), where, "is a " + paramTypeName(def.param_type) + " and holds no value");
        require(def.param_type == v.type, where,
                "is a " + paramTypeName(def.param_type) + " but the project holds a " + paramTypeName(v.type));
        // Arbitrary values pass the type check here but are unflattened later, in fromProject.
        if (v.type == PF_Param_ARBITRARY_DATA)
            continue;
        checkNumbers(def, v.numbers, where);
        // A value is stored only after every check on it passes. A later failing value still
        // throws, and the half-filled instance is then dropped with its unique_ptr in fromProject.
        setNumbers(i, v.numbers);
    }
}

std::unique_ptr<Instance> Instance::fromProject(DeclaredParams &params, const Project &project)
{
    // Only versions 1 through kProjectFormatVersion are read; any other is refused before an
    // instance exists.
    if (project.version < 1 || project.version > kProjectFormatVersion)
        throw ProjectError("format version " + std::to_string(project.version) + " is not one this qvhost reads");
    if (project.effect != matchName(params))
        throw ProjectError("the project is for the effect \"" + project.effect + "\", not \"" + matchName(params) + "\"");
    std::unique_ptr<Instance> instance(new Instance(params));
    instance->applyProject(project);
    // The lambda captures project by reference, which holds because makeArbitraryValues calls it
    // before returning. A value the project lacks is made fresh by NEW.
    instance->makeArbitraryValues([&](ArbitraryCalls &calls, PF_ParamIndex i, PF_ArbitraryH *out) {
        const SavedValue *saved = savedArbitrary(project, params.def(i).uu.id);
        return saved ? calls.unflatten(saved->bytes, out) : calls.newValue(out);
    });
    // Without saved sequence data, the instance gets SEQUENCE_SETUP, as a new one would.
    if (!project.hasSequenceData) {
        instance->setupSequence();
        return instance;
    }
    PF_Handle flat = hostNewHandle(project.sequenceData.size());
    if (!flat)
        throw ProjectError("the host could not allocate the saved sequence data");
    // An empty saved blob gives a zero-size handle and nothing is copied.
    if (!project.sequenceData.empty())
        std::memcpy(*flat, project.sequenceData.data(), project.sequenceData.size());
    instance->resetupSequenceFrom(flat, "SEQUENCE_RESETUP of the saved sequence data");
    return instance;
}

void Instance::loadProject(const Project &project)
{
    // The new state is built completely before anything here changes, so a throw leaves this
    // instance as it was.
    std::unique_ptr<Instance> loaded = fromProject(params_, project);
    swapState(*loaded);
}  /* `loaded` now holds the old state and releases it */

void Instance::swapState(Instance &other)
{
    swapValues(other);
    swapSequence(other);
}

} // namespace qvh
