// The measure's steps in their order, each bounding what the next one reads.
#include "measure/glsl_measure.h"

#include "measure/glsl_macros.h"
#include "measure/glsl_tokens.h"
#include "measure/glsl_tree.h"

#include <algorithm>

namespace qv {

bool isReservedGlslName(std::string_view name)
{
    if (name.compare(0, kReservedPrefix.size(), kReservedPrefix) != 0)
        return false;
    return std::none_of(std::begin(kAllowedPrefixes), std::end(kAllowedPrefixes),
                        [&](std::string_view allowed) { return name.compare(0, allowed.size(), allowed) == 0; });
}

GlslMeasure measureGlsl(std::string_view source, std::size_t ownLength)
{
    if (source.size() > kMaxSourceBytes)
        return glslRefusal(GlslBound::SourceBytes, 0, "the shader is larger than %llu bytes", kMaxSourceBytes);
    std::unique_ptr<ExpandedGlsl> expanded = expandGlsl(source, ownLength);
    if (expanded->refusal.refused())
        return expanded->refusal;
    if (GlslMeasure m = checkGlslTokens(*expanded); m.refused())
        return m;
    /* glslang joins continued lines only from version 4.20; the driver always does */
    std::string text = std::move(expanded->text);
    std::size_t ownText = withoutComments(source.substr(0, std::min(ownLength, source.size()))).size();
    expanded.reset();  /* the parser's memory comes after the expansion's */
    return measureGlslTree(text, ownText);
}

} // namespace qv
