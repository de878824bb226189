// Named controls from the code: the "@param MEMBER [name] "Label" [= default]"
// comment lines that give parameters of the bank a label, a name the code
// reads and a first value, and the bank members the code reads.
// Pure text in, facts out; the host side maps them onto the effect controls.
//
// Untrusted code may hold anything: both scans are one pass over the text,
// keep at most one label per bank member and a bounded list of bad lines.
#pragma once

#include "model/param_bank.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The three dialects differ in their comment marker and in how code reads
// the bank.
enum class AnnotationDialect { Glsl, Shadertoy, Lua };

// The longest label the host's name field holds (32 bytes with the NUL).
constexpr std::size_t kMaxLabelBytes = 31;
// Bad lines kept for the log; more are counted only.
constexpr std::size_t kMaxReportedErrors = 20;

// The longest name the code may give a member.
constexpr std::size_t kMaxNameBytes = 64;

struct ParamLabel {
    BankKind bank;
    int member;
    std::string label;             // UTF-8, at most kMaxLabelBytes
    std::size_t line;              // 1-based
    std::string name;              // the identifier the code reads the member by; empty for none
    std::vector<double> defaults;  // none, or one number per component (a point's in 0-1 layer units)
};

struct AnnotationError {
    std::size_t line;  // 1-based
    std::string reason;
};

struct ParamAnnotations {
    std::vector<ParamLabel> labels;       // in the order of the code
    std::vector<AnnotationError> errors;  // at most kMaxReportedErrors
    std::size_t errorCount = 0;           // all of them
};

// One flag per bank member: used[bank][member].
using UsedParams = std::array<std::array<bool, kBankSize>, kBankKindCount>;

// Every "@param" line of `code`: a line that starts (after blanks) with the
// dialect's line-comment marker, optional blanks and "@param" followed by a
// blank or the line end. Lines that do not parse land in `errors`; the first
// label of a member wins, a later one is an error. In the Shadertoy dialect
// MEMBER may carry the "qv_user_" prefix the edit-time conversion gives it.
// A name that the code, the prelude or an earlier line already uses is an
// error of its line and is dropped; the label and default stay
// (translate/param_names.h).
ParamAnnotations parseParamAnnotations(std::string_view code, AnnotationDialect dialect);

// The bank members `code` reads outside its comments: slider[3] (an index
// that is not a number marks the whole bank), getColor(2, ...) for layers;
// Shadertoy's iChannelN, iChannelResolution[N] and iMouse (point 0 and, for
// the button, checkbox 9); Lua's qv.ch("slider", 3) by the first letters of
// the name as the host function reads them, qv.getColor(N, x, y), and the
// prelude's names in the GLSL passes it writes in strings.
UsedParams findUsedParams(std::string_view code, AnnotationDialect dialect);

// Counts an error of `line`, keeping its reason while fewer than
// kMaxReportedErrors are kept.
void addError(ParamAnnotations &result, std::size_t line, std::string reason);

// `text` cut to at most `maxBytes` bytes without splitting a UTF-8 sequence.
std::string cutUtf8(std::string_view text, std::size_t maxBytes);

} // namespace qv
