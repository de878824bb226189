// A look at a GLSL source before the driver compiles it. Mesa's compiler takes
// gigabytes and minutes for a one-line `float a[2000000000];`, crashes on a
// 30,000-term sum and runs for minutes on 12,000 terms, so sources past these
// bounds are refused instead of compiled. The checks run in this order, each
// bounding what the next one reads:
//
//  1. kMaxSourceBytes: the source's own size.
//  2. The macros, expanded as the preprocessor expands them (arguments
//     expanded, the result rescanned, a macro never expanding inside itself),
//     stopped as soon as they pass kMaxExpandedBytes of text,
//     kMaxExpansionSteps tokens looked at or kMaxMacroNesting levels of
//     arguments; conditionals are not evaluated, so every #define counts.
//  3. A token pass over the expanded text, bounding what a parser recurses on:
//     kMaxTokens tokens in all, kMaxNesting levels of ( [ {,
//     kMaxStatementTokens tokens between two of
//     ; { }, kMaxExpressionDepth operators in one chain (an estimate of the
//     depth of the expression's tree: the operators between two commas of a
//     parenthesis, added up over the open parentheses). It also refuses a
//     name with the reserved prefix in the user's code (kReservedPrefix).
//  4. glslang parses the source with its own #version (3.30 core when it has
//     none), folding every constant, and its tree is walked:
//     kMaxArrayElements bounds the elements of the arrays the user's code
//     declares and uses, each variable counted once for every copy the
//     driver makes of it: an array of arrays or of structs multiplies, a
//     struct counts its members' arrays, a function's locals and parameters
//     count once for every call (calls are inlined). kMaxLoopWork bounds the
//     tree's nodes with every loop of a constant trip count repeated that
//     many times and every call replaced by its function, as an unrolling
//     and inlining driver sees them.
//
// The driver's cost grows with an array's size times its indexed accesses
// (10 indexed writes to a float[4096] compile in about 14 s, to a
// float[16384] in a minute), hence the low array bound. A source glslang
// cannot parse is measured as far as glslang built its tree; the driver then
// reports the error in its own words.
//
// The engine's own text before the user's code (the prelude: `ownLength`
// bytes) is parsed with it but not counted, and may use the reserved prefix.
// Pure text in, outcome out: no GL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::size_t kMaxSourceBytes = 1u << 20;
inline constexpr std::uint64_t kMaxExpandedBytes = 4u << 20;
inline constexpr int kMaxMacroNesting = 200;
inline constexpr std::uint64_t kMaxExpansionSteps = 20000000;
inline constexpr int kMaxNesting = 256;
inline constexpr int kMaxStatementTokens = 100000;
inline constexpr std::uint64_t kMaxTokens = 500000;
inline constexpr int kMaxExpressionDepth = 1000;
inline constexpr std::uint64_t kMaxArrayElements = 4096;
inline constexpr std::uint64_t kMaxLoopWork = 50000;
// Names of the engine's own (the prelude's helpers); the user's code may not
// use them. Two kinds of names carry it in user code and are allowed: those
// the Shadertoy conversion gives the user's own names (kUserPrefix) and those
// of the Shadertoy wrapping put around the code at render time.
inline constexpr std::string_view kReservedPrefix = "qv_";
inline constexpr std::string_view kAllowedPrefixes[] = {"qv_user_", "qv_st_"};

// The bound a source passes first, in the order they are checked.
enum class GlslBound {
    None,
    SourceBytes,
    MacroBytes,
    MacroSteps,
    MacroNesting,
    Tokens,
    Nesting,
    StatementTokens,
    ExpressionDepth,
    ReservedName,
    ArrayElements,
    LoopWork,
};

struct GlslMeasure {
    GlslBound bound = GlslBound::None;
    int line = 0;         // the refused line as compile messages count it; 0 for the whole source
    std::string message;  // why, one line ending in a newline; empty when within every bound

    bool refused() const { return bound != GlslBound::None; }
};

// Measures `source`, whose first `ownLength` bytes are the engine's own.
GlslMeasure measureGlsl(std::string_view source, std::size_t ownLength = 0);

// Whether the user's code may not use `name`.
bool isReservedGlslName(std::string_view name);

} // namespace qv
