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
    kSlidersGroupParam = bankGroupParam(BankKind::Slider),
    kResetSlidersParam = bankResetParam(BankKind::Slider),
    kFirstSliderParam = bankFirstParam(BankKind::Slider),
    kSlidersGroupEndParam = bankGroupEndParam(BankKind::Slider),
    kAnglesGroupParam = bankGroupParam(BankKind::Angle),
    kResetAnglesParam = bankResetParam(BankKind::Angle),
    kFirstAngleParam = bankFirstParam(BankKind::Angle),
    kAnglesGroupEndParam = bankGroupEndParam(BankKind::Angle),
    kPointsGroupParam = bankGroupParam(BankKind::Point),
    kResetPointsParam = bankResetParam(BankKind::Point),
    kFirstPointParam = bankFirstParam(BankKind::Point),
    kPointsGroupEndParam = bankGroupEndParam(BankKind::Point),
    kPoints3DGroupParam = bankGroupParam(BankKind::Point3D),
    kResetPoints3DParam = bankResetParam(BankKind::Point3D),
    kFirstPoint3DParam = bankFirstParam(BankKind::Point3D),
    kPoints3DGroupEndParam = bankGroupEndParam(BankKind::Point3D),
    kCheckboxesGroupParam = bankGroupParam(BankKind::Checkbox),
    kResetCheckboxesParam = bankResetParam(BankKind::Checkbox),
    kFirstCheckboxParam = bankFirstParam(BankKind::Checkbox),
    kCheckboxesGroupEndParam = bankGroupEndParam(BankKind::Checkbox),
    kColorsGroupParam = bankGroupParam(BankKind::Color),
    kResetColorsParam = bankResetParam(BankKind::Color),
    kFirstColorParam = bankFirstParam(BankKind::Color),
    kColorsGroupEndParam = bankGroupEndParam(BankKind::Color),
    kLayersGroupParam = bankGroupParam(BankKind::Layer),
    kResetLayersParam = bankResetParam(BankKind::Layer),
    kFirstLoadLayerParam = bankSwitchParam(BankKind::Layer),  // the "Load layer" checkboxes
    kFirstLayerParam = bankFirstParam(BankKind::Layer),
    kLayersGroupEndParam = bankGroupEndParam(BankKind::Layer),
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
constexpr A_long diskIdOf(PF_ParamIndex index) { return index; }
static_assert(diskIdOf(kFirstSliderParam) == 15 && diskIdOf(kLayersGroupEndParam) == 113);

} // namespace qv
