#include "translate/param_annotations.h"
#include "translate/glsl_comments.h"

#include "translate/param_names.h"

#include <algorithm>
#include <cstdint>

namespace qv {
namespace {

constexpr std::string_view kKeyword = "@param";
constexpr std::string_view kUserPrefix = "qv_user_";  /* what the Shadertoy conversion puts before bank names */
constexpr std::size_t kMaxEchoedName = 16;  /* bytes of an unknown name quoted in its error */
constexpr std::size_t kMaxCallScan = 256;   /* bytes looked at for the arguments of one call */

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isWordChar(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSpace(char c) { return isBlank(c) || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::size_t skipBlanks(std::string_view s, std::size_t i)
{
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return i;
}

std::size_t skipSpaces(std::string_view s, std::size_t i)
{
    while (i < s.size() && isSpace(s[i]))
        ++i;
    return i;
}

std::size_t wordEnd(std::string_view s, std::size_t i)
{
    while (i < s.size() && isWordChar(s[i]))
        ++i;
    return i;
}

bool bankNamed(std::string_view name, BankKind *bank)
{
    for (const BankKindInfo &info : kBankKinds)
        if (name == info.name) {
            *bank = info.kind;
            return true;
        }
    return false;
}

// Length of the UTF-8 sequence at s[i], or 0 when it is not one (overlong
// forms, surrogates and values past U+10FFFF included).
std::size_t utf8Length(std::string_view s, std::size_t i)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    std::uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    static const std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    bool valid = cp >= kLeast[n] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    return valid ? n : 0;
}

// Why `label` cannot name a control, or null.
const char *labelProblem(std::string_view label)
{
    if (label.empty())
        return "the label is empty";
    for (std::size_t i = 0; i < label.size();) {
        std::size_t n = utf8Length(label, i);
        if (n == 0)
            return "the label is not UTF-8 text";
        if (n == 1 && (static_cast<unsigned char>(label[i]) < 0x20 || label[i] == 0x7F))
            return "the label holds a control character";
        i += n;
    }
    return nullptr;
}

// "NAME[i]" at rest[*i]: the bank and member, or the reason it is none.
std::string parseName(std::string_view rest, std::size_t *i, BankKind *bank, int *member, bool converted)
{
    std::size_t end = wordEnd(rest, *i);
    std::string_view name = rest.substr(*i, end - *i);
    if (converted && name.substr(0, kUserPrefix.size()) == kUserPrefix)
        name.remove_prefix(kUserPrefix.size());
    if (name.empty())
        return "a parameter name such as slider[0] is missing";
    if (!bankNamed(name, bank))
        return "unknown parameter \"" + std::string(name.substr(0, kMaxEchoedName)) + "\"";
    if (end >= rest.size() || rest[end] != '[')
        return "\"" + std::string(name) + "\" needs an index in brackets";
    std::size_t digits = end + 1;
    std::size_t close = digits;
    while (close < rest.size() && isDigit(rest[close]))
        ++close;
    if (close == digits || close >= rest.size() || rest[close] != ']')
        return "the index of \"" + std::string(name) + "\" is not a number in brackets";
    if (close - digits != 1)
        return "the index of \"" + std::string(name) + "\" is not 0 to 9";
    *member = rest[digits] - '0';
    *i = close + 1;
    return {};
}

// An optional identifier at rest[*i], the name the code reads the member by.
std::string parseCodeName(std::string_view rest, std::size_t *i, std::string *name)
{
    if (*i >= rest.size() || isDigit(rest[*i]) || !isWordChar(rest[*i]))
        return {};
    std::size_t end = wordEnd(rest, *i);
    if (end - *i > kMaxNameBytes)
        return "the name is longer than " + std::to_string(kMaxNameBytes) + " bytes";
    *name = std::string(rest.substr(*i, end - *i));
    *i = skipBlanks(rest, end);
    return {};
}

// A decimal number at s[*i] ("-1.5", "2", ".25"); no exponent, no locale.
bool readDecimal(std::string_view s, std::size_t *i, double *value)
{
    std::size_t k = *i;
    double sign = k < s.size() && (s[k] == '-' || s[k] == '+') ? (s[k++] == '-' ? -1.0 : 1.0) : 1.0;
    double v = 0, scale = 1;  /* the digits as a whole number, then one division: 0.75 is exactly 75 / 100 */
    std::size_t digits = 0;
    for (; k < s.size() && isDigit(s[k]) && digits < 15; ++k, ++digits)
        v = v * 10 + (s[k] - '0');
    if (k < s.size() && s[k] == '.')
        for (++k; k < s.size() && isDigit(s[k]) && digits < 15; ++k, ++digits, scale *= 10)
            v = v * 10 + (s[k] - '0');
    if (digits == 0 || (k < s.size() && (isWordChar(s[k]) || s[k] == '.')))
        return false;
    *value = sign * v / scale;
    *i = k;
    return true;
}

// The values a default may take, by kind (in kBankKinds order).
struct DefaultRange {
    double least, most;
    bool whole;  // 0 or 1 only, for a checkbox
};
constexpr DefaultRange kDefaultRanges[kBankKindCount] = {
    {-1e9, 1e9, false},       // slider: the bank's valid range
    {-32000, 32000, false},   // angle, in degrees: the host keeps 16.16 fixed point
    {0, 1, true},             // checkbox
    {-100, 100, false},       // point, in 0-1 layer units; far outside the layer stays in fixed point
    {-1e9, 1e9, false},       // 3D point
    {0, 1, false},            // colour channels
    {0, 0, false},            // layer: none
};

// Why `values` cannot be the default of a member of `bank`, or empty.
std::string defaultProblem(BankKind bank, const std::vector<double> &values)
{
    const BankKindInfo &info = bankKindOf(bank);
    if (info.components == 0)
        return "a layer takes no default";
    if (values.size() != static_cast<std::size_t>(info.components))
        return std::string("the default of a ") + info.name + " is " + std::to_string(info.components) +
               (info.components == 1 ? " number" : " numbers");
    const DefaultRange &range = kDefaultRanges[static_cast<int>(bank)];
    for (double v : values)
        if (v < range.least || v > range.most || (range.whole && v != 0 && v != 1))
            return "the default is outside what a " + std::string(info.name) + " holds";
    return {};
}

// "= N[, N...]" at rest[i] to the line end.
std::string parseDefaults(std::string_view rest, std::size_t i, BankKind bank, std::vector<double> *values)
{
    do {
        i = skipBlanks(rest, i + 1);  /* past '=' or ',' */
        double v = 0;
        if (!readDecimal(rest, &i, &v) || values->size() >= 4)
            return "the default is not a list of numbers";
        values->push_back(v);
        i = skipBlanks(rest, i);
    } while (i < rest.size() && rest[i] == ',');
    if (i != rest.size())
        return "the default is not a list of numbers";
    return defaultProblem(bank, *values);
}

// The text after "@param": MEMBER, an optional name, a quoted label, an
// optional "= default", nothing else. Converted Shadertoy code has its bank
// names prefixed, comments included.
std::string parseAnnotation(std::string_view rest, ParamLabel *out, bool converted)
{
    std::size_t i = skipBlanks(rest, 0);
    std::string why = parseName(rest, &i, &out->bank, &out->member, converted);
    if (!why.empty())
        return why;
    i = skipBlanks(rest, i);
    if (why = parseCodeName(rest, &i, &out->name); !why.empty())
        return why;
    if (i >= rest.size() || rest[i] != '"')
        return "a label in double quotes is missing";
    std::size_t close = rest.find('"', i + 1);
    if (close == std::string_view::npos)
        return "the label has no closing quote";
    std::string_view label = rest.substr(i + 1, close - i - 1);
    std::size_t after = skipBlanks(rest, close + 1);
    if (after != rest.size() && rest[after] != '=')
        return "text follows the label";
    if (const char *problem = labelProblem(label))
        return problem;
    if (after != rest.size() && !(why = parseDefaults(rest, after, out->bank, &out->defaults)).empty())
        return why;
    out->label = cutUtf8(label, kMaxLabelBytes);
    return {};
}

// The text after "@param" when `line` is an annotation line.
bool annotationRest(std::string_view line, std::string_view marker, std::string_view *rest)
{
    std::size_t i = skipBlanks(line, 0);
    if (line.substr(i, marker.size()) != marker)
        return false;
    i = skipBlanks(line, i + marker.size());
    if (line.substr(i, kKeyword.size()) != kKeyword)
        return false;
    i += kKeyword.size();
    if (i < line.size() && !isBlank(line[i]))
        return false;  /* "@params" and the like are ordinary comments */
    *rest = line.substr(i);
    return true;
}

// Takes a parsed label unless its member already has one.
void addLabel(ParamAnnotations &result, ParamLabel label, std::vector<std::size_t> &firstLine)
{
    std::size_t slot = static_cast<std::size_t>(label.bank) * kBankSize + label.member;
    if (firstLine[slot]) {
        addError(result, label.line, std::string(bankKindOf(label.bank).name) + "[" +
                                         std::to_string(label.member) + "] was named on line " +
                                         std::to_string(firstLine[slot]));
        return;
    }
    firstLine[slot] = label.line;
    result.labels.push_back(std::move(label));
}

// ---- used members ----

void markAll(UsedParams &used, BankKind bank) { used[static_cast<int>(bank)].fill(true); }
void mark(UsedParams &used, BankKind bank, int member) { used[static_cast<int>(bank)][member] = true; }

// A small integer literal at s[*i] (optionally negative); false for none.
bool readInteger(std::string_view s, std::size_t *i, long *value)
{
    std::size_t k = *i;
    bool negative = k < s.size() && s[k] == '-';
    k += negative ? 1 : 0;
    std::size_t start = k;
    long v = 0;
    while (k < s.size() && isDigit(s[k]) && k - start < 6)
        v = v * 10 + (s[k++] - '0');
    if (k == start || (k < s.size() && (isWordChar(s[k]) || s[k] == '.')))
        return false;  /* no digits, or a float or a longer number */
    *i = k;
    *value = negative ? -v : v;
    return true;
}

// "[N]" after a bank name at s[i]: member N, the whole bank for another index.
void markIndexed(std::string_view s, std::size_t i, BankKind bank, UsedParams &used)
{
    i = skipSpaces(s, i);
    if (i >= s.size() || s[i] != '[')
        return;  /* the array as a whole, or another name's use */
    std::size_t k = skipSpaces(s, i + 1);
    long n = 0;
    if (readInteger(s, &k, &n) && skipSpaces(s, k) < s.size() && s[skipSpaces(s, k)] == ']') {
        if (n >= 0 && n < kBankSize)
            mark(used, bank, static_cast<int>(n));
        return;
    }
    markAll(used, bank);
}

// Arguments of the call whose '(' is at s[open], counted up to its ')' within
// kMaxCallScan bytes; 0 when the call does not close there.
int argumentCount(std::string_view s, std::size_t open)
{
    int depth = 0, commas = 0;
    for (std::size_t k = open; k < s.size() && k - open < kMaxCallScan; ++k) {
        char c = s[k];
        depth += (c == '(' || c == '[' || c == '{') ? 1 : (c == ')' || c == ']' || c == '}') ? -1 : 0;
        if (depth == 0)
            return commas + 1;
        commas += (depth == 1 && c == ',') ? 1 : 0;
    }
    return 0;
}

// getColor(N, ...) with `minArgs` or more arguments reads layer N.
void markGetColor(std::string_view s, std::size_t i, int minArgs, UsedParams &used)
{
    std::size_t open = skipSpaces(s, i);
    if (open >= s.size() || s[open] != '(' || argumentCount(s, open) < minArgs)
        return;
    std::size_t k = skipSpaces(s, open + 1);
    long n = 0;
    if (readInteger(s, &k, &n) && n >= 0 && n < kBankSize)
        mark(used, BankKind::Layer, static_cast<int>(n));
}

// The name argument of ch(: a quoted string or a number, as text.
bool luaNameArgument(std::string_view s, std::size_t *i, std::string_view *name)
{
    std::size_t k = *i;
    if (k < s.size() && (s[k] == '"' || s[k] == '\'')) {
        std::size_t close = s.find(s[k], k + 1);
        if (close == std::string_view::npos || close - k > kMaxCallScan)
            return false;
        *name = s.substr(k + 1, close - k - 1);
        *i = close + 1;
        return true;
    }
    std::size_t end = k;
    while (end < s.size() && (isDigit(s[end]) || s[end] == '.'))
        ++end;
    *name = s.substr(k, end - k);
    *i = end;
    return end > k;
}

// qv.ch(NAME, INDEX ...) at the '(' after "ch".
void markLuaCh(std::string_view s, std::size_t i, UsedParams &used)
{
    std::size_t k = skipSpaces(s, i);
    if (k >= s.size() || s[k] != '(')
        return;
    k = skipSpaces(s, k + 1);
    std::string_view name;
    BankKind bank;
    if (!luaNameArgument(s, &k, &name)) {
        for (int b = 0; b < kBankKindCount; ++b)  /* a computed name may reach any bank */
            markAll(used, static_cast<BankKind>(b));
        return;
    }
    if (!bankKindOfLuaName(name, &bank))
        return;
    k = skipSpaces(s, k);
    if (k >= s.size() || s[k] != ',')
        return;
    k = skipSpaces(s, k + 1);
    long n = 0;
    std::size_t after = k;
    if (!readInteger(s, &after, &n))
        markAll(used, bank);
    else if (n >= 0 && n < kBankSize)
        mark(used, bank, static_cast<int>(n));
}

// The Shadertoy inputs that read bank members.
void markShadertoyInput(std::string_view word, std::string_view s, std::size_t end, UsedParams &used)
{
    if (word.size() == 9 && word.substr(0, 8) == "iChannel" && isDigit(word[8]))
        mark(used, BankKind::Layer, word[8] - '0');
    else if (word == "iChannelResolution")
        markIndexed(s, end, BankKind::Layer, used);
    else if (word == "iMouse") {
        mark(used, BankKind::Point, 0);
        mark(used, BankKind::Checkbox, 9);  /* the button, in the full wrapping */
    }
}

void markGlslWord(std::string_view word, std::string_view s, std::size_t end, AnnotationDialect dialect,
                  UsedParams &used)
{
    BankKind bank;
    bool converted = dialect == AnnotationDialect::Shadertoy && word.substr(0, kUserPrefix.size()) == kUserPrefix;
    if (converted && bankNamed(word.substr(kUserPrefix.size()), &bank))
        markIndexed(s, end, bank, used);  /* the bank under its converted name (param_names.h) */
    else if (bankNamed(word, &bank))
        markIndexed(s, end, bank, used);
    else if (word == "layerResolution")
        markIndexed(s, end, BankKind::Layer, used);
    else if (word == "getColor")
        markGetColor(s, end, 2, used);
    else if (dialect == AnnotationDialect::Shadertoy)
        markShadertoyInput(word, s, end, used);
}

// Lua: "--[[" / "--[==[" long comments up to their closing brackets, other
// "--" comments to the line end.
std::size_t luaCommentEnd(std::string_view s, std::size_t i)
{
    if (s.substr(i, 2) != "--")
        return i;
    std::size_t k = i + 2;
    if (k < s.size() && s[k] == '[') {
        std::size_t eq = k + 1;
        while (eq < s.size() && s[eq] == '=')
            ++eq;
        if (eq < s.size() && s[eq] == '[') {
            std::string close = "]" + std::string(eq - k - 1, '=') + "]";
            std::size_t at = s.find(close, eq + 1);
            return at == std::string_view::npos ? s.size() : at + close.size();
        }
    }
    return std::min(s.find('\n', i), s.size());
}

// Lua reads the bank through ch; its GLSL passes, written in strings, by the
// prelude's names.
void markLuaWord(std::string_view word, std::string_view s, std::size_t start, std::size_t end, UsedParams &used)
{
    bool member = start > 0 && (s[start - 1] == '.' || s[start - 1] == ':');
    BankKind bank;
    if (!member && bankNamed(word, &bank))
        markIndexed(s, end, bank, used);
    else if (member && word == "ch")
        markLuaCh(s, end, used);
    else if (member && word == "getColor")
        markGetColor(s, end, 3, used);
}

} // namespace

void addError(ParamAnnotations &result, std::size_t line, std::string reason)
{
    if (result.errors.size() < kMaxReportedErrors)
        result.errors.push_back({line, std::move(reason)});
    ++result.errorCount;
}

std::string cutUtf8(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;  /* text[end] starts the first sequence that does not fit */
    return std::string(text.substr(0, end));
}

ParamAnnotations parseParamAnnotations(std::string_view code, AnnotationDialect dialect)
{
    std::string_view marker = dialect == AnnotationDialect::Lua ? "--" : "//";
    ParamAnnotations result;
    std::vector<std::size_t> firstLine(kBankKindCount * kBankSize, 0);
    std::size_t lineNumber = 0;
    for (std::size_t pos = 0; pos <= code.size(); ++lineNumber) {
        std::size_t end = std::min(code.find('\n', pos), code.size());
        std::string_view line = code.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view rest;
        if (!annotationRest(line, marker, &rest))
            continue;
        ParamLabel label{BankKind::Slider, 0, {}, lineNumber + 1, {}, {}};
        std::string why = parseAnnotation(rest, &label, dialect == AnnotationDialect::Shadertoy);
        if (why.empty())
            addLabel(result, std::move(label), firstLine);
        else
            addError(result, lineNumber + 1, std::move(why));
    }
    dropClashingNames(code, dialect, result);
    return result;
}

UsedParams findUsedParams(std::string_view code, AnnotationDialect dialect)
{
    UsedParams used{};
    bool lua = dialect == AnnotationDialect::Lua;
    for (std::size_t i = 0; i < code.size();) {
        std::size_t comment = lua ? luaCommentEnd(code, i) : glslCommentEnd(code, i);
        if (comment != i) {
            i = comment;
            continue;
        }
        if (!isWordChar(code[i]) || (i > 0 && isWordChar(code[i - 1]))) {
            ++i;
            continue;
        }
        std::size_t end = wordEnd(code, i);
        std::string_view word = code.substr(i, end - i);
        if (lua)
            markLuaWord(word, code, i, end, used);
        else
            markGlslWord(word, code, end, dialect, used);
        i = end;
    }
    return used;
}

} // namespace qv
