// Internal: the macro expansion under its bounds, the first step of the
// measure; its tokens carry the line of the source they come from.
#pragma once

#include "measure/glsl_measure.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv {

// Tokens are copied at every expansion, so the fields are small: the text
// points into the source's interned texts, and the set of macros the token
// may no longer expand is an id into the expansion's hide sets. A token made
// by a macro has the line of the macro's use.
struct GlslToken {
    std::string_view text;
    int hide;
    int line;  // the physical line, from 0
};
using GlslTokens = std::vector<GlslToken>;

// One copy of each token text, so equal texts share one address.
class InternedTexts {
public:
    std::string_view operator()(std::string_view text);

private:
    std::deque<std::string> texts_;  /* stays where it is as it grows */
    std::unordered_map<std::string_view, int> ids_;
};

// The source expanded, directives left out, and its lines as compile
// messages count them (#line included).
struct ExpandedGlsl {
    std::string text;        // the source as the preprocessor reads it: no comments, lines joined
    InternedTexts interned;  /* the tokens' texts */
    GlslTokens tokens;
    std::vector<int> logicalLines;  // by physical line
    int ownLines = 0;               // the physical lines of the engine's own text
    GlslMeasure refusal;            // a macro bound passed, or a reserved name defined

    int logicalLine(int physical) const;
    bool own(int physical) const { return physical < ownLines; }
};

// Expands `source`, whose first `ownLength` bytes are the engine's own.
std::unique_ptr<ExpandedGlsl> expandGlsl(std::string_view source, std::size_t ownLength);

bool isGlslIdentStart(char c);

// `s` with each comment made one space and each line continuation removed,
// every line keeping its number.
std::string withoutComments(std::string_view s);

// The refusal of `bound` at `line` (0 for the whole source), its message
// made of `what` and `figure`.
GlslMeasure glslRefusal(GlslBound bound, int line, const char *what, unsigned long long figure);
GlslMeasure glslRefusal(GlslBound bound, int line, const std::string &text);
GlslMeasure reservedNameRefusal(int line, std::string_view name);

} // namespace qv
