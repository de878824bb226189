// A small preprocessor that only expands macros, under a budget: what the
// parsers after it read is bounded by what it lets through.
#include "measure/glsl_macros.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <map>
#include <optional>

namespace qv {

std::string_view InternedTexts::operator()(std::string_view text)
{
    auto found = ids_.find(text);
    if (found != ids_.end())
        return found->first;
    texts_.emplace_back(text);
    return ids_.emplace(texts_.back(), 0).first->first;
}

// The source with each comment made one space and each line continuation
// removed, as the preprocessor sees it. The newlines they held follow the
// next newline, so every line keeps its number.
std::string withoutComments(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    std::size_t held = 0;  /* newlines inside comments and continuations */
    auto skipTo = [&](std::size_t &i, std::size_t last) {
        held += static_cast<std::size_t>(std::count(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(last) + 1, '\n'));
        i = last;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && s.compare(i + 1, 1, "\n") == 0) {
            skipTo(i, i + 1);
        } else if (s[i] == '\\' && s.compare(i + 1, 2, "\r\n") == 0) {
            skipTo(i, i + 2);
        } else if (s.compare(i, 2, "//") == 0) {
            skipTo(i, std::min(s.find('\n', i), s.size()) - 1);
        } else if (s.compare(i, 2, "/*") == 0) {
            skipTo(i, std::min(s.find("*/", i + 2), s.size() - 2) + 1);
            out += ' ';
        } else {
            out += s[i];
            if (s[i] == '\n')
                out.append(std::exchange(held, 0), '\n');
        }
    }
    return out;
}

int ExpandedGlsl::logicalLine(int physical) const
{
    return physical >= 0 && static_cast<std::size_t>(physical) < logicalLines.size()
               ? logicalLines[static_cast<std::size_t>(physical)]
               : physical + 1;
}

bool isGlslIdentStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

GlslMeasure glslRefusal(GlslBound bound, int line, const char *what, unsigned long long figure)
{
    char text[240];
    std::snprintf(text, sizeof text, what, figure);
    return glslRefusal(bound, line, std::string(text));
}

GlslMeasure glslRefusal(GlslBound bound, int line, const std::string &text)
{
    GlslMeasure m;
    m.bound = bound;
    m.line = line;
    m.message = "Refused before compiling: ";
    if (line > 0)
        m.message += "line " + std::to_string(line) + ": ";
    m.message += text;
    m.message += ".\n";
    return m;
}

GlslMeasure reservedNameRefusal(int line, std::string_view name)
{
    return glslRefusal(GlslBound::ReservedName, line,
                       "\"" + std::string(name) + "\" is reserved: names starting with \"" +
                           std::string(kReservedPrefix) + "\" are the engine's own");
}

namespace {

using Token = GlslToken;
using Tokens = GlslTokens;

struct Macro {
    bool function = false;
    std::vector<std::string> params;
    Tokens body;
};

// Sets of macro ids, each stored once; the operations are remembered, as the
// same few sets meet again and again.
class HideSets {
public:
    bool has(int set, int macro) const
    {
        const std::vector<int> &v = sets_[static_cast<std::size_t>(set)];
        return std::binary_search(v.begin(), v.end(), macro);
    }

    int with(int set, int macro)
    {
        auto [at, fresh] = with_.emplace(key(set, macro), 0);
        if (fresh) {
            std::vector<int> v = sets_[static_cast<std::size_t>(set)];
            v.insert(std::lower_bound(v.begin(), v.end(), macro), macro);
            at->second = has(set, macro) ? set : idOf(std::move(v));
        }
        return at->second;
    }

    int merged(int a, int b)
    {
        if (a == 0 || a == b)
            return b;
        auto [at, fresh] = merged_.emplace(key(a, b), 0);
        if (fresh) {
            int set = b;
            for (int macro : sets_[static_cast<std::size_t>(a)])
                set = with(set, macro);
            at->second = set;
        }
        return at->second;
    }

private:
    std::vector<std::vector<int>> sets_{{}};  /* id 0 is the empty set */
    std::map<std::vector<int>, int> ids_{{{}, 0}};
    std::unordered_map<std::uint64_t, int> with_, merged_;

    static std::uint64_t key(int a, int b) { return (std::uint64_t(unsigned(a)) << 32) | unsigned(b); }

    int idOf(std::vector<int> v)
    {
        auto [at, fresh] = ids_.emplace(std::move(v), static_cast<int>(sets_.size()));
        if (fresh)
            sets_.push_back(at->first);
        return at->second;
    }
};

bool isIdentStart(char c)
{
    return isGlslIdentStart(c);
}

bool isIdentChar(char c)
{
    return isIdentStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where the token starting at `i` ends.
std::size_t tokenEnd(std::string_view line, std::size_t i)
{
    std::size_t j = i + 1;
    if (isIdentStart(line[i])) {
        while (j < line.size() && isIdentChar(line[j]))
            ++j;
    } else if (isDigit(line[i]) || (line[i] == '.' && i + 1 < line.size() && isDigit(line[i + 1]))) {
        while (j < line.size() && (isIdentChar(line[j]) || line[j] == '.' ||
                                   ((line[j] == '+' || line[j] == '-') && (line[j - 1] | 0x20) == 'e')))
            ++j;
    } else if (line.compare(i, 2, "##") == 0 || line.compare(i, 2, "<<") == 0 || line.compare(i, 2, ">>") == 0) {
        ++j;
    }
    return j;
}

// One line's tokens; `gluedParen` says whether a '(' follows the second
// token with no space (a function-like #define).
Tokens lex(std::string_view line, int lineNumber, InternedTexts &interned, bool *gluedParen = nullptr)
{
    Tokens tokens;
    for (std::size_t i = 0; i < line.size();) {
        if (static_cast<unsigned char>(line[i]) <= ' ') {
            ++i;
            continue;
        }
        std::size_t end = tokenEnd(line, i);
        if (gluedParen && tokens.size() == 2 && end < line.size())
            *gluedParen = line[end] == '(';
        tokens.push_back({interned(line.substr(i, end - i)), 0, lineNumber});
        i = end;
    }
    return tokens;
}

// The macro table and the expansion under the bounds.
class Expander {
public:
    explicit Expander(ExpandedGlsl &x) : x_(x) {}

    bool refused() const { return x_.refusal.refused(); }

    void text(const Tokens &tokens) { expand(tokens, x_.tokens, 0); }

    void directive(std::string_view line, int lineNumber)
    {
        bool glued = false;
        Tokens t = lex(line, lineNumber, x_.interned, &glued);
        if (t.size() >= 3 && t[1].text == "undef")
            names_.erase(t[2].text.data());
        if (t.size() < 3 || t[1].text != "define" || !isIdentStart(t[2].text[0]))
            return;
        if (isReservedGlslName(t[2].text) && !x_.own(lineNumber))
            return refuseName(lineNumber, t[2].text);
        Macro m;
        std::size_t bodyAt = 3;
        if (glued) {
            m.function = true;
            for (bodyAt = 4; bodyAt < t.size() && t[bodyAt].text != ")"; ++bodyAt)
                if (t[bodyAt].text != ",")
                    m.params.push_back(std::string(t[bodyAt].text));
            ++bodyAt;
        }
        if (bodyAt < t.size())
            m.body.assign(t.begin() + static_cast<long>(bodyAt), t.end());
        names_[t[2].text.data()] = static_cast<int>(macros_.size());  /* a redefinition takes a new id */
        macros_.push_back(std::move(m));
    }

private:
    ExpandedGlsl &x_;
    std::vector<Macro> macros_;
    std::unordered_map<const char *, int> names_;  /* by the interned text's address */
    HideSets hideSets_;
    std::uint64_t steps_ = 0, bytes_ = 0;

    void refuse(GlslBound bound, const char *what, unsigned long long figure)
    {
        x_.refusal = glslRefusal(bound, 0, what, figure);
    }

    void refuseName(int lineNumber, std::string_view name)
    {
        x_.refusal = reservedNameRefusal(x_.logicalLine(lineNumber), name);
    }

    // The macro `t` expands, or -1.
    int macroOf(const Token &t) const
    {
        auto found = names_.find(t.text.data());
        return found == names_.end() || hideSets_.has(t.hide, found->second) ? -1 : found->second;
    }

    // Fully expands `input` into `result`; every token produced anywhere counts
    // against the byte bound, every token looked at against the step bound.
    void expand(const Tokens &input, Tokens &result, int depth)
    {
        if (depth > kMaxMacroNesting)
            return refuse(GlslBound::MacroNesting, "the shader's macro arguments nest more than %llu deep", kMaxMacroNesting);
        Tokens stack(input.rbegin(), input.rend());  /* the next token is at the back */
        while (!stack.empty() && !refused()) {
            Token t = std::move(stack.back());
            stack.pop_back();
            if (++steps_ > kMaxExpansionSteps)
                return refuse(GlslBound::MacroSteps, "the shader's macros take more than %llu steps to expand", kMaxExpansionSteps);
            int id = macroOf(t);
            if (id < 0 || !replace(t, id, stack, depth))
                emit(std::move(t), result);
        }
    }

    void emit(Token t, Tokens &result)
    {
        bytes_ += t.text.size() + 1;
        if (bytes_ > kMaxExpandedBytes)
            return refuse(GlslBound::MacroBytes, "the shader's macros expand to more than %llu bytes", kMaxExpandedBytes);
        result.push_back(std::move(t));
    }

    // Puts macro `id`'s replacement of `t` back on the stack to be rescanned;
    // false for a function-like macro with no argument list after it.
    bool replace(const Token &t, int id, Tokens &stack, int depth)
    {
        const Macro &m = macros_[static_cast<std::size_t>(id)];
        Tokens replacement;
        if (!m.function) {
            replacement = m.body;
        } else {
            std::vector<Tokens> args;
            if (!takeArguments(stack, args))
                return false;
            replacement = substitute(m, args, depth);
        }
        int hide = hideSets_.with(t.hide, id);
        for (auto it = replacement.rbegin(); it != replacement.rend(); ++it)
            stack.push_back({it->text, hideSets_.merged(it->hide, hide), t.line});
        return true;
    }

    // Takes "( a, b )" off the stack; false, leaving the stack alone, when
    // no whole list is next.
    bool takeArguments(Tokens &stack, std::vector<Tokens> &args)
    {
        if (stack.empty() || stack.back().text != "(")
            return false;
        int level = 0;
        std::size_t i = stack.size();
        args.emplace_back();
        while (i-- > 0) {
            std::string_view s = stack[i].text;
            if ((s == ")" && --level == 0))
                break;
            if (s == "," && level == 1)
                args.emplace_back();
            else if (level > 0 || s != "(")
                args.back().push_back(stack[i]);
            if (s == "(")
                ++level;
        }
        if (i == static_cast<std::size_t>(-1))
            return false;
        steps_ += stack.size() - i;
        stack.resize(i);
        return true;
    }

    // The body of `m` with its parameters replaced: by the argument's own
    // tokens next to # and ##, by its expansion elsewhere.
    Tokens substitute(const Macro &m, const std::vector<Tokens> &args, int depth)
    {
        std::vector<std::optional<Tokens>> expanded(args.size());
        Tokens result;
        for (std::size_t j = 0; j < m.body.size() && !refused(); ++j) {
            const Token &b = m.body[j];
            auto p = std::find(m.params.begin(), m.params.end(), b.text) - m.params.begin();
            if (b.text == "##" || b.text == "#" || static_cast<std::size_t>(p) >= args.size()) {
                if (b.text != "##" && b.text != "#")
                    result.push_back(b);
                continue;
            }
            bool raw = (j > 0 && (m.body[j - 1].text == "##" || m.body[j - 1].text == "#")) ||
                       (j + 1 < m.body.size() && m.body[j + 1].text == "##");
            std::optional<Tokens> &e = expanded[static_cast<std::size_t>(p)];
            if (!raw && !e)
                expand(args[static_cast<std::size_t>(p)], e.emplace(), depth + 1);
            const Tokens &with = raw ? args[static_cast<std::size_t>(p)] : *e;
            result.insert(result.end(), with.begin(), with.end());
        }
        return result;
    }
};

// The line number a "#line N" directive gives the line after it, or -1.
int lineDirective(std::string_view line)
{
    std::size_t at = line.find_first_not_of(" \t", line.find('#') + 1);
    if (at == std::string_view::npos || line.compare(at, 4, "line") != 0)
        return -1;
    at = line.find_first_not_of(" \t", at + 4);
    if (at == std::string_view::npos || !isDigit(line[at]))
        return -1;
    long n = std::strtol(std::string(line.substr(at, 10)).c_str(), nullptr, 10);
    return n > 0 && n < (1 << 30) ? static_cast<int>(n) : -1;
}

// Numbers the physical lines as compile messages do.
void numberLines(std::string_view source, ExpandedGlsl &x)
{
    int next = 1;
    for (std::size_t at = 0; at <= source.size();) {
        std::size_t end = std::min(source.find('\n', at), source.size());
        std::string_view line(source.data() + at, end - at);
        x.logicalLines.push_back(next++);
        std::size_t first = line.find_first_not_of(" \t\r\f\v");
        if (first != std::string_view::npos && line[first] == '#' && lineDirective(line) > 0)
            next = lineDirective(line);
        at = end + 1;
    }
}

// Runs the source through the expander, text and directives in their order.
void preprocess(const std::string &source, Expander &x, InternedTexts &interned)
{
    Tokens pending;  /* text between directives: a macro's arguments may span lines */
    int lineNumber = 0;
    for (std::size_t at = 0; at <= source.size() && !x.refused(); ++lineNumber) {
        std::size_t end = std::min(source.find('\n', at), source.size());
        std::string_view line(source.data() + at, end - at);
        std::size_t first = line.find_first_not_of(" \t\r\f\v");
        if (first != std::string_view::npos && line[first] == '#') {
            x.text(pending);
            pending.clear();
            x.directive(line, lineNumber);
        } else {
            Tokens t = lex(line, lineNumber, interned);
            pending.insert(pending.end(), std::make_move_iterator(t.begin()), std::make_move_iterator(t.end()));
        }
        at = end + 1;
    }
    if (!x.refused())
        x.text(pending);
}

} // namespace

std::unique_ptr<ExpandedGlsl> expandGlsl(std::string_view source, std::size_t ownLength)
{
    auto x = std::make_unique<ExpandedGlsl>();
    numberLines(source, *x);
    std::string_view own = source.substr(0, std::min(ownLength, source.size()));
    x->ownLines = static_cast<int>(std::count(own.begin(), own.end(), '\n'));
    x->text = withoutComments(source);
    Expander expander(*x);
    preprocess(x->text, expander, x->interned);
    return x;
}

} // namespace qv
