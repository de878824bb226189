// GLSL comments as the scans of code text skip them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace qv {

// Where the comment at s[i] ends, or i when none starts there. An unclosed
// block comment runs to the end of the text, as the compiler reads it.
inline std::size_t glslCommentEnd(std::string_view s, std::size_t i)
{
    if (s.substr(i, 2) == "//")
        return std::min(s.find('\n', i), s.size());
    if (s.substr(i, 2) != "/*")
        return i;
    std::size_t close = s.find("*/", i + 2);
    return close == std::string_view::npos ? s.size() : close + 2;
}

} // namespace qv
