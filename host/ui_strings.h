// The effect's UI strings: every parameter name, popup item and button label
// but the bank's (model/param_bank.h), looked up by number in one table of
// fixed 260-byte slots.
#pragma once

namespace qv {

enum UIStringId {
    kStrNone = 0,
    kStrName = 1,  // "Quorvel", also the AEGP registration name
    kStrCredits,
    kStrWorldRule,
    kStrEdit,
    kStrDebug,
    kStrLanguage,
    kStrAdvanced,
    kStrLanguageGLSL,
    kStrLanguageShadertoy,
    kStrLanguageLua,
    kStrWrapU,
    kStrWrapV,
    kStrRepeat,
    kStrMirroredRepeat,
    kStrClampToEdge,
    kStrMagnify,
    kStrMinify,
    kStrLinear,
    kStrNearest,
    kStrParameters,
    kStrResetAllParameters,
    kStrReset,
    kStrCount
};

constexpr int kUIStringSlot = 260;  // bytes per entry, the NUL included

// The entry's text; the empty text for a number outside the table.
const char *getUIString(int id);

} // namespace qv
