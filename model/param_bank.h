// The parameter bank: the seven kinds of controls code can read, ten of each,
// in one table. Every layer reads the kinds from here: the host declares,
// names, resets and checks out the controls by it, the engine sets its
// uniforms by it, Lua's `ch` and the annotation parser read names by it.
// Stored projects find their values by the parameter indices it gives, so the
// first group's index and each kind's place never move (pinned below).
#pragma once

#include <cstddef>
#include <string_view>

namespace qv {

constexpr int kBankSize = 10;  // members of every kind, and layers

// In the order of the table below, which is the order code names the kinds.
enum class BankKind { Slider, Angle, Checkbox, Point, Point3D, Color, Layer };
constexpr int kBankKindCount = 7;

struct BankKindInfo {
    BankKind kind;
    const char *name;       // the GLSL array, the annotation's and qvhost's name
    const char *glslType;   // the GLSL array's element type
    char luaLetter;         // Lua's `ch` picks the kind by this letter of its name...
    int luaLetterAt;        // ...at this position (first letters are tried first)
    const char *uiGroup;    // the group's name in the effect controls
    const char *uiReset;    // its reset button's name
    const char *uiMember;   // a member's name, before its number
    const char *uiSwitch;   // null, or a switch's name: a switch per member ahead of the members
    int groupParam;         // index of the group start; its reset button follows
    int components;         // numbers code reads of a member (0: a layer is read by its pixels)
    const char *valueForm;  // how a member's value is written on the command line (null: by file)
};

// Each group: start, reset button, [switches,] members, end, one after the other.
constexpr BankKindInfo kBankKinds[kBankKindCount] = {
    {BankKind::Slider, "slider", "float", 's', 0, "Sliders", "Reset all sliders", "Slider ", nullptr, 13, 1, "V"},
    {BankKind::Angle, "angle", "float", 'a', 0, "Angles", "Reset all angles", "Angle ", nullptr, 26, 1, "DEGREES"},
    {BankKind::Checkbox, "checkbox", "bool", 'h', 1, "Checkboxes", "Reset all checkboxes", "Checkbox ", nullptr,
     65, 1, "0|1"},
    {BankKind::Point, "point", "vec2", 'p', 0, "Points", "Reset all points", "Point ", nullptr, 39, 2,
     "X,Y (pixels)"},
    {BankKind::Point3D, "point3d", "vec3", '3', 0, "3D Points", "Reset all 3D points", "3D Point ", nullptr, 52, 3,
     "X,Y,Z"},
    {BankKind::Color, "color", "vec4", 'o', 1, "Colors", "Reset all colors", "Color ", nullptr, 78, 3,
     "R,G,B[,A] (0 to 1)"},
    {BankKind::Layer, "layer", "sampler2D", 'l', 0, "Layers", "Reset all layers", "Layer ", "Load layer ", 91, 0,
     nullptr},
};

constexpr const BankKindInfo &bankKindOf(BankKind kind) { return kBankKinds[static_cast<int>(kind)]; }
constexpr BankKind bankKindAt(int i) { return kBankKinds[i].kind; }

// Parameter indices of a kind's group.
constexpr int bankGroupParam(BankKind k) { return bankKindOf(k).groupParam; }
constexpr int bankResetParam(BankKind k) { return bankGroupParam(k) + 1; }
constexpr int bankSwitchParam(BankKind k) { return bankResetParam(k) + 1; }  // with uiSwitch only
constexpr int bankFirstParam(BankKind k)
{
    return bankSwitchParam(k) + (bankKindOf(k).uiSwitch ? kBankSize : 0);
}
constexpr int bankGroupEndParam(BankKind k) { return bankFirstParam(k) + kBankSize; }
// Parameters the reset button sets to zero: the switches, then the members.
constexpr int bankResetCount(BankKind k) { return bankGroupEndParam(k) - bankSwitchParam(k); }

// The kind whose group comes `place`-th in the effect controls.
constexpr BankKind bankKindInPlace(int place)
{
    int earlier = 0;
    for (int i = 0; i < kBankKindCount; ++i) {
        earlier = 0;
        for (int j = 0; j < kBankKindCount; ++j)
            earlier += kBankKinds[j].groupParam < kBankKinds[i].groupParam ? 1 : 0;
        if (earlier == place)
            return kBankKinds[i].kind;
    }
    return BankKind::Slider;
}
constexpr int kFirstBankParam = bankGroupParam(bankKindInPlace(0));
constexpr int kBankParamsEnd = bankGroupEndParam(bankKindInPlace(kBankKindCount - 1)) + 1;

// Lua's `ch` name rule, case-insensitive: a kind whose first-position letter
// is the name's first character, else one whose second-position letter is
// its second. False for a name no kind takes.
constexpr bool bankKindOfLuaName(std::string_view name, BankKind *kind)
{
    for (std::size_t at = 0; at < 2 && at < name.size(); ++at) {
        char c = name[at] >= 'A' && name[at] <= 'Z' ? static_cast<char>(name[at] - 'A' + 'a') : name[at];
        for (const BankKindInfo &info : kBankKinds)
            if (info.luaLetterAt == static_cast<int>(at) && info.luaLetter == c) {
                *kind = info.kind;
                return true;
            }
    }
    return false;
}

namespace bank_checks {
constexpr bool inTableOrder()
{
    for (int i = 0; i < kBankKindCount; ++i)
        if (static_cast<int>(kBankKinds[i].kind) != i)
            return false;
    return true;
}
// Each group starts right after the previous one ends.
constexpr bool contiguous()
{
    for (int place = 1; place < kBankKindCount; ++place)
        if (bankGroupParam(bankKindInPlace(place)) != bankGroupEndParam(bankKindInPlace(place - 1)) + 1)
            return false;
    return true;
}
} // namespace bank_checks

static_assert(bank_checks::inTableOrder(), "kBankKinds is indexed by BankKind");
static_assert(bank_checks::contiguous(), "the bank's groups follow one another");
// Saved projects match values by these indices: they must not move.
static_assert(kFirstBankParam == 13 && kBankParamsEnd == 114);
static_assert(bankFirstParam(BankKind::Slider) == 15 && bankFirstParam(BankKind::Angle) == 28);
static_assert(bankFirstParam(BankKind::Point) == 41 && bankFirstParam(BankKind::Point3D) == 54);
static_assert(bankFirstParam(BankKind::Checkbox) == 67 && bankFirstParam(BankKind::Color) == 80);
static_assert(bankSwitchParam(BankKind::Layer) == 93 && bankFirstParam(BankKind::Layer) == 103);
static_assert(bankGroupEndParam(BankKind::Layer) == 113);

} // namespace qv
