#include "translate/param_names.h"
#include "translate/glsl_comments.h"

#include "translate/identifier_rewrite.h"

#include <algorithm>
#include <set>

namespace qv {
namespace {

// GLSL 3.30's keywords, reserved words, types and built-in functions: a
// macro of one of these names would rewrite the language itself.
const char *const kGlslWords[] = {
    "attribute", "const", "uniform", "varying", "layout", "centroid", "flat", "smooth", "noperspective",
    "break", "continue", "do", "for", "while", "switch", "case", "default", "if", "else", "in", "out", "inout",
    "true", "false", "invariant", "discard", "return", "struct", "precision", "highp", "mediump", "lowp",
    "float", "int", "uint", "void", "bool", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4", "uvec2", "uvec3",
    "uvec4", "bvec2", "bvec3", "bvec4", "mat2", "mat3", "mat4", "mat2x2", "mat2x3", "mat2x4", "mat3x2", "mat3x3",
    "mat3x4", "mat4x2", "mat4x3", "mat4x4", "sampler1D", "sampler2D", "sampler3D", "samplerCube", "sampler2DRect",
    "sampler1DArray", "sampler2DArray", "sampler2DShadow", "samplerBuffer", "sampler2DMS", "isampler2D",
    "usampler2D", "double", "dvec2", "dvec3", "dvec4", "common", "partition", "active", "asm", "class", "union",
    "enum", "typedef", "template", "this", "packed", "goto", "inline", "noinline", "volatile", "public", "static",
    "extern", "external", "interface", "long", "short", "half", "fixed", "unsigned", "superp", "input", "output",
    "hvec2", "hvec3", "hvec4", "fvec2", "fvec3", "fvec4", "sizeof", "cast", "namespace", "using", "patch",
    "sample", "subroutine", "buffer", "shared", "precise", "row_major", "defined",
    "radians", "degrees", "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh", "asinh", "acosh",
    "atanh", "pow", "exp", "log", "exp2", "log2", "sqrt", "inversesqrt", "abs", "sign", "floor", "trunc", "round",
    "roundEven", "ceil", "fract", "mod", "modf", "min", "max", "clamp", "mix", "step", "smoothstep", "isnan",
    "isinf", "floatBitsToInt", "floatBitsToUint", "intBitsToFloat", "uintBitsToFloat", "length", "distance",
    "dot", "cross", "normalize", "faceforward", "reflect", "refract", "matrixCompMult", "outerProduct",
    "transpose", "determinant", "inverse", "lessThan", "lessThanEqual", "greaterThan", "greaterThanEqual",
    "equal", "notEqual", "any", "all", "not", "textureSize", "texture", "textureProj", "textureLod",
    "textureOffset", "texelFetch", "texelFetchOffset", "textureProjOffset", "textureLodOffset", "textureProjLod",
    "textureProjLodOffset", "textureGrad", "textureGradOffset", "textureProjGrad", "textureProjGradOffset",
    "texture2D", "dFdx", "dFdy", "fwidth", "noise1", "noise2", "noise3", "noise4", "main"};

// The engine's names besides those the Shadertoy conversion renames, and
// the inputs the Shadertoy wrappings define.
const char *const kEngineWords[] = {
    "outLayer", "mainImage", "iResolution", "iTime", "iGlobalTime", "iTimeDelta", "iFrameRate", "iFrame",
    "iMouse", "iDate", "iSampleRate", "iChannel0", "iChannel1", "iChannel2", "iChannel3", "iChannel4",
    "iChannel5", "iChannel6", "iChannel7", "iChannel8", "iChannel9", "iChannelResolution", "iChannelTime",
    "HW_PERFORMANCE", "fragColor", "fragCoord"};

// Only these words clash in the Lua dialect, where names are table keys; GLSL and engine words are
// not checked there.
const char *const kLuaWords[] = {"and", "break", "do", "else", "elseif", "end", "false", "for", "function",
                                 "goto", "if", "in", "local", "nil", "not", "or", "repeat", "return", "then",
                                 "true", "until", "while"};

// The prefix convertedBankMacros looks for: a word such as qv_user_slider is mapped back to
// slider.
constexpr std::string_view kUserPrefix = "qv_user_";

bool isWordChar(char c)
{
    // ASCII letters, digits and underscore only; any other byte, non-ASCII included, ends a word.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

template <std::size_t N> bool listed(const char *const (&words)[N], const std::string &name)
{
    // Exact, case-sensitive comparison: "Float" is not listed, though "float" is.
    return std::any_of(std::begin(words), std::end(words), [&](const char *w) { return name == w; });
}

// Calls visit(word, start) for each identifier outside comments, in order.
template <class Visit> void forEachWord(std::string_view s, Visit visit)
{
    for (std::size_t i = 0; i < s.size();) {
        // A comment starting at i, as glslCommentEnd reports it, is skipped whole, so words inside
        // comments are never visited.
        if (std::size_t end = glslCommentEnd(s, i); end != i) {
            i = end;
        } else if (!isWordChar(s[i])) {
            ++i;
        } else {
            std::size_t end = i;
            while (end < s.size() && isWordChar(s[end]))
                ++end;
            // Example: in "a.xy 2.5f" the visits are "a" at 0 and "xy" at 2; "2" and "5f" start
            // with a digit and are skipped.
            if (s[i] < '0' || s[i] > '9')  /* a number's digits and suffix are no word */
                visit(s.substr(i, end - i), i);
            i = end;
        }
    }
}

// What the code makes of its own words, gathered once for every name.
struct CodeWords {
    // A copy of the code for declaresName; it stays empty for Lua.
    std::string text;
    std::set<std::string> macros;
    std::set<std::string, std::less<>> fields;   // after a dot: struct fields and swizzles
    std::set<std::string, std::less<>> structs;  // after "struct": the code's own types
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The fields and struct names of `code`, in one pass over its words.
void gatherWords(std::string_view code, CodeWords &words)
{
    std::string_view previous;
    forEachWord(code, [&](std::string_view word, std::size_t at) {
        // Blanks before the word are stepped over, so "v . xy" still counts xy as a field.
        while (at > 0 && isSpace(code[at - 1]))
            --at;
        if (at > 0 && code[at - 1] == '.')
            words.fields.emplace(word);
        else if (previous == "struct")
            words.structs.emplace(word);
        // Every word updates previous, so only the word right after "struct" is taken: in "struct
        // Light {" that is Light.
        previous = word;
    });
}

std::string reservedProblem(const std::string &name)
{
    // A name beginning gl_ or qv_, or holding a double underscore anywhere, is refused before the
    // lists are searched: "my__x" clashes as well as "gl_Color".
    bool ours = name.compare(0, 3, "gl_") == 0 || name.compare(0, 3, "qv_") == 0 || name.find("__") != std::string::npos;
    if (ours || listed(kGlslWords, name) || listed(kEngineWords, name))
        return "the name \"" + name + "\" is GLSL's or the engine's own";
    const std::vector<std::string> &engine = reservedNames();
    if (std::find(engine.begin(), engine.end(), name) != engine.end())
        return "the name \"" + name + "\" is GLSL's or the engine's own";
    return {};
}

// Cheap set lookups come first and the declaresName scan of the whole text comes last; the first
// hit gives the message.
std::string codeProblem(const std::string &name, const CodeWords &code)
{
    if (code.macros.count(name))
        return "the code defines \"" + name + "\" itself";
    if (code.fields.count(name))
        return "the code uses \"" + name + "\" after a dot (a field or swizzle)";
    if (code.structs.count(name))
        return "the code declares \"" + name + "\" itself";
    if (declaresName(code.text, name))
        return "the code declares \"" + name + "\" itself";
    return {};
}

// Why `label`'s name cannot be used, or empty.
std::string nameProblem(const ParamLabel &label, AnnotationDialect dialect, const CodeWords &code,
                        const std::vector<const ParamLabel *> &earlier)
{
    // A repeat is checked first in every dialect and names the line of the accepted name it
    // repeats.
    for (const ParamLabel *e : earlier)
        if (e->name == label.name)
            return "the name \"" + label.name + "\" was given on line " + std::to_string(e->line);
    // For Lua the check ends here: neither reservedProblem nor the code's words are consulted.
    if (dialect == AnnotationDialect::Lua)
        return listed(kLuaWords, label.name) ? "the name \"" + label.name + "\" is a Lua keyword" : std::string();
    std::string why = reservedProblem(label.name);
    return why.empty() ? codeProblem(label.name, code) : why;
}

bool hasNames(const ParamAnnotations &notes)
{
    // Lets dropClashingNames return before copying and scanning the code when no label has a name.
    return std::any_of(notes.labels.begin(), notes.labels.end(), [](const ParamLabel &l) { return !l.name.empty(); });
}

std::string memberText(const ParamLabel &label)
{
    // Example: member 0 of the slider bank gives "slider[0]".
    return std::string(bankKindOf(label.bank).name) + "[" + std::to_string(label.member) + "]";
}

// Shadertoy: each kind the converted code reads under its prefixed name and
// does not declare or define itself reads the bank.
std::string convertedBankMacros(std::string_view code)
{
    std::set<std::string, std::less<>> words;
    forEachWord(code, [&](std::string_view word, std::size_t) {
        if (word.substr(0, kUserPrefix.size()) == kUserPrefix)
            words.emplace(word);
    });
    std::string text(code), macros;
    std::set<std::string> defined = macroNames(text);
    for (const BankKindInfo &info : kBankKinds) {
        std::string prefixed = std::string(kUserPrefix) + info.name;
        // A prefixed name the code defines as a macro or declares is left alone; otherwise
        // qv_user_slider, for example, gets "#define qv_user_slider slider".
        if (words.count(prefixed) && !defined.count(prefixed) && !declaresName(text, prefixed))
            macros += "#define " + prefixed + " " + info.name + "\n";
    }
    return macros;
}

} // namespace

void dropClashingNames(std::string_view code, AnnotationDialect dialect, ParamAnnotations &notes)
{
    if (!hasNames(notes))
        return;
    CodeWords words;
    // Lua's checks need none of the code's words, so the copy and the scans are skipped and words
    // stays empty.
    if (dialect != AnnotationDialect::Lua) {
        words.text = std::string(code);
        words.macros = macroNames(words.text);
        gatherWords(code, words);
    }
    // Accepted labels so far; a refused name is not added, so a later repeat of it is judged on
    // its own and not reported as a duplicate.
    std::vector<const ParamLabel *> named;
    for (ParamLabel &label : notes.labels) {
        if (label.name.empty())
            continue;
        std::string why = nameProblem(label, dialect, words, named);
        if (why.empty())
            named.push_back(&label);
        else {
            addError(notes, label.line, why);
            // The name is cleared, so later steps see the label as unnamed.
            label.name.clear();
        }
    }
    // Errors added here come after any already in notes; the stable sort orders them all by line,
    // keeping the order of errors on the same line.
    std::stable_sort(notes.errors.begin(), notes.errors.end(),
                     [](const AnnotationError &a, const AnnotationError &b) { return a.line < b.line; });
}

std::string paramNameMacros(std::string_view code, AnnotationDialect dialect)
{
    if (dialect == AnnotationDialect::Lua)
        return {};
    std::string macros = dialect == AnnotationDialect::Shadertoy ? convertedBankMacros(code) : std::string();
    // Each named label becomes one define: speed on slider member 0 gives "#define speed
    // slider[0]".
    for (const ParamLabel &label : parseParamAnnotations(code, dialect).labels)
        if (!label.name.empty())
            macros += "#define " + label.name + " " + memberText(label) + "\n";
    return macros.empty() ? macros : macros + "#line 1\n";
}

} // namespace qv
