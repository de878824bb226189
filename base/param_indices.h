// Where each parameter sits in the effect's parameter list. Indices are what
// the code reads values by; disk IDs are what saved projects match values by,
// so neither may move.
// The bank's indices come from its table (model/param_bank.h): each kind holds
// kBankSize members, member i at the first index + i.
#pragma once

#include "engine/pass_frame.h"
#include "model/param_bank.h"
#include "sdk/ae_sdk.h"

namespace qv {

enum ParamIndex : PF_ParamIndex {
    kInputLayerParam = 0,         // supplied by the host
    kEditButtonParam = 1,         // "World rule", labelled "Edit"
    kCodeParam = 2,               // "Expression", the hidden code value
    kDebugParam = 3,
    kLanguageParam = 4,           // a Language (base/language.h) as its popup value
    kAdvancedGroupParam = 5,
    kWrapUParam = 6,              // a WrapMode (engine/sampler_modes.h) as its popup value
    kWrapVParam = 7,
    kMagFilterParam = 8,          // a FilterMode (engine/sampler_modes.h) as its popup value
    kMinFilterParam = 9,
    kAdvancedGroupEndParam = 10,
    kParametersGroupParam = 11,
    kResetAllParam = 12,
    kSlidersGroupParam = BankGroupParam(BankKind::Slider),
    kResetSlidersParam = BankResetParam(BankKind::Slider),
    kFirstSliderParam = BankFirstParam(BankKind::Slider),
    kSlidersGroupEndParam = BankGroupEndParam(BankKind::Slider),
    kAnglesGroupParam = BankGroupParam(BankKind::Angle),
    kResetAnglesParam = BankResetParam(BankKind::Angle),
    kFirstAngleParam = BankFirstParam(BankKind::Angle),
    kAnglesGroupEndParam = BankGroupEndParam(BankKind::Angle),
    kPointsGroupParam = BankGroupParam(BankKind::Point),
    kResetPointsParam = BankResetParam(BankKind::Point),
    kFirstPointParam = BankFirstParam(BankKind::Point),
    kPointsGroupEndParam = BankGroupEndParam(BankKind::Point),
    kPoints3DGroupParam = BankGroupParam(BankKind::Point3D),
    kResetPoints3DParam = BankResetParam(BankKind::Point3D),
    kFirstPoint3DParam = BankFirstParam(BankKind::Point3D),
    kPoints3DGroupEndParam = BankGroupEndParam(BankKind::Point3D),
    kCheckboxesGroupParam = BankGroupParam(BankKind::Checkbox),
    kResetCheckboxesParam = BankResetParam(BankKind::Checkbox),
    kFirstCheckboxParam = BankFirstParam(BankKind::Checkbox),
    kCheckboxesGroupEndParam = BankGroupEndParam(BankKind::Checkbox),
    kColorsGroupParam = BankGroupParam(BankKind::Color),
    kResetColorsParam = BankResetParam(BankKind::Color),
    kFirstColorParam = BankFirstParam(BankKind::Color),
    kColorsGroupEndParam = BankGroupEndParam(BankKind::Color),
    kLayersGroupParam = BankGroupParam(BankKind::Layer),
    kResetLayersParam = BankResetParam(BankKind::Layer),
    kFirstLoadLayerParam = BankSwitchParam(BankKind::Layer),  // the "Load layer" checkboxes
    kFirstLayerParam = BankFirstParam(BankKind::Layer),
    kLayersGroupEndParam = BankGroupEndParam(BankKind::Layer),
    kParametersGroupEndParam = kBankParamsEnd,
    kParamCount = 115
};

// The bank's groups fill the parameters group; saved projects match values by
// these indices, so they must not move.
static_assert(kParametersGroupParam + 2 == kFirstBankParam && kParametersGroupEndParam == kBankParamsEnd);
static_assert(kSlidersGroupParam == 13 && kFirstSliderParam == 15 && kAnglesGroupParam == 26);
static_assert(kFirstPointParam == 41 && kFirstPoint3DParam == 54 && kFirstCheckboxParam == 67);
static_assert(kFirstColorParam == 80 && kFirstLoadLayerParam == 93 && kFirstLayerParam == 103);
static_assert(kLayersGroupEndParam == 113 && kParamCount == 115);

// The disk ID of the parameter at `index` (1 to 114): its index, the group
// end at 10 included, so every ID is unique.
constexpr A_long DiskIdOf(PF_ParamIndex index) { return index; }
static_assert(DiskIdOf(kFirstSliderParam) == 15 && DiskIdOf(kLayersGroupEndParam) == 113);

} // namespace qv
