// One pass over the expanded tokens with a stack of the open ( [ { and, for
// each, the operators since its last comma: their sum along the stack is a
// bound on how deep the expression's tree can be at that point (a chain of n
// binary operators is a tree n deep, whatever the order of evaluation).
#include "measure/glsl_tokens.h"

#include <cstring>
#include <vector>

namespace qv {
namespace {

bool isOpener(std::string_view t) { return t == "(" || t == "[" || t == "{"; }
bool isCloser(std::string_view t) { return t == ")" || t == "]" || t == "}"; }

bool isOperator(std::string_view t)
{
    return t.size() == 1 && std::strchr("+-*/%<>&|^=!?:~", t[0]);
}

class TokenPass {
public:
    explicit TokenPass(const ExpandedGlsl &x) : x_(x) {}

    GlslMeasure run()
    {
        if (x_.tokens.size() > kMaxTokens)
            return glslRefusal(GlslBound::Tokens, 0, "the shader is longer than %llu tokens once its macros are expanded",
                               kMaxTokens);
        for (const GlslToken &t : x_.tokens)
            if (GlslMeasure m = look(t); m.refused())
                return m;
        return {};
    }

private:
    const ExpandedGlsl &x_;
    std::vector<int> operators_{0};  // per open group, the outermost first
    int enclosing_ = 0;              // the operators and groups around the innermost group
    int statement_ = 0;

    GlslMeasure refuse(GlslBound bound, const GlslToken &t, const char *what, unsigned long long figure) const
    {
        return glslRefusal(bound, x_.logicalLine(t.line), what, figure);
    }

    GlslMeasure look(const GlslToken &t)
    {
        if (++statement_ > kMaxStatementTokens)
            return refuse(GlslBound::StatementTokens, t, "a statement is longer than %llu tokens",
                          kMaxStatementTokens);
        if (t.text == ";" || t.text == "{" || t.text == "}")
            statement_ = 0;
        if (isOpener(t.text))
            return open(t);
        if (isCloser(t.text))
            close();
        else if (t.text == "," || t.text == ";")
            operators_.back() = 0;
        else if (isOperator(t.text) && enclosing_ + ++operators_.back() > kMaxExpressionDepth)
            return refuse(GlslBound::ExpressionDepth, t, "an expression chains more than %llu operators",
                          kMaxExpressionDepth);
        else if (isReservedGlslName(t.text) && !x_.own(t.line))
            return reservedNameRefusal(x_.logicalLine(t.line), t.text);
        return {};
    }

    GlslMeasure open(const GlslToken &t)
    {
        if (static_cast<int>(operators_.size()) > kMaxNesting)
            return refuse(GlslBound::Nesting, t, "brackets and braces nest more than %llu deep", kMaxNesting);
        enclosing_ += operators_.back() + 1;
        operators_.push_back(0);
        return {};
    }

    void close()
    {
        if (operators_.size() < 2)
            return;  /* unbalanced: the parser's to report */
        operators_.pop_back();
        enclosing_ -= operators_.back() + 1;
    }
};

} // namespace

GlslMeasure checkGlslTokens(const ExpandedGlsl &x)
{
    return TokenPass(x).run();
}

} // namespace qv
