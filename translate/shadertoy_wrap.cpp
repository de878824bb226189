#include "translate/shadertoy_wrap.h"
#include "translate/glsl_comments.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qv {

// Kept as literals rather than files: the head's trailing spaces and missing
// final line feed would not survive an editor.
const char kShadertoyHead[] =
    "\n#define iResolution resolution\n#define iTime time\n#define iMouse point[0]\n"
    "#define iTimeDelta (1/fps)\n#define iFrame (fps*time)\n    ";
const char kShadertoyTail[] = "\nvoid main(){\nmainImage(outColor,uv2xy(uv));\n}\n";

std::string headWithMouse(const char *head, ShadertoyMouse mouse)
{
    static const std::string stored = "point[0]";
    std::string text = head;
    if (mouse == ShadertoyMouse::FollowsPoint)  /* the host's points count y down from the top */
        text.replace(text.find(stored), stored.size(), "vec2(point[0].x,resolution.y-point[0].y)");
    return text;
}

void wrapShadertoyCode(std::string &code, ShadertoyMouse mouse)
{
    code.insert(0, headWithMouse(kShadertoyHead, mouse));
    code += kShadertoyTail;
}

namespace {

constexpr unsigned kAllLayers = (1u << 10) - 1;

// Calls that always pass a level or gradients.
const char *const kLevelCalls[] = {"textureLod", "textureGrad", "textureLodOffset", "textureGradOffset",
                                   "textureProjLod", "textureProjGrad", "texture2DLod", "texture2DLodEXT",
                                   "texture2DGradEXT"};

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A sampling call's first argument and its number of arguments.
struct Call {
    std::string first;
    int arguments = 0;
};

// The call whose '(' is at `open`: arguments split at commas outside brackets.
Call callAt(const std::string &code, size_t open)
{
    Call call;
    int depth = 0;
    call.arguments = 1;
    for (size_t i = open + 1; i < code.size(); ++i) {
        char c = code[i];
        if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            if (depth-- == 0)
                break;
        } else if (c == ',' && depth == 0) {
            ++call.arguments;
            continue;
        }
        if (call.arguments == 1 && !std::isspace(static_cast<unsigned char>(c)))
            call.first += c;
    }
    return call;
}

// The layer a sampler expression names ("layer[3]", "iChannel3"), else every layer.
unsigned layersOf(const std::string &sampler)
{
    for (const char *prefix : {"layer[", "iChannel"}) {
        size_t n = std::strlen(prefix);
        bool digit = sampler.size() > n && std::isdigit(static_cast<unsigned char>(sampler[n]));
        size_t end = n + 1 + (prefix[0] == 'l');  /* "layer[3]" ends in a bracket */
        if (sampler.compare(0, n, prefix) == 0 && digit && sampler.size() == end)
            return 1u << (sampler[n] - '0');
    }
    return kAllLayers;
}

bool isLevelCall(const std::string &name, int arguments)
{
    for (const char *call : kLevelCalls)
        if (name == call)
            return true;
    return (name == "texture" || name == "texture2D") && arguments == 3;  /* a bias */
}

size_t skipSpaces(const std::string &code, size_t i)
{
    while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i])))
        ++i;
    return i;
}

bool isDigitAt(const std::string &code, size_t i)
{
    return i < code.size() && std::isdigit(static_cast<unsigned char>(code[i]));
}

// The channel that the word code[i, end) and what follows it name:
// "iChannel3", or "layer[3]" with spaces around the index; -1 for none.
int channelNamedAt(const std::string &code, size_t i, size_t end)
{
    if (end - i == 9 && code.compare(i, 8, "iChannel") == 0 && isDigitAt(code, i + 8))
        return code[i + 8] - '0';
    if (code.compare(i, end - i, "layer") != 0)
        return -1;
    size_t at = skipSpaces(code, end);
    if (at >= code.size() || code[at] != '[')
        return -1;
    at = skipSpaces(code, at + 1);
    if (!isDigitAt(code, at))
        return -1;
    size_t close = skipSpaces(code, at + 1);
    return close < code.size() && code[close] == ']' ? code[at] - '0' : -1;
}

} // namespace

unsigned channelsNamed(const std::string &code)
{
    unsigned channels = 0;
    for (size_t i = 0; i < code.size();) {
        size_t end = glslCommentEnd(code, i);
        if (end == i) {
            for (end = i; end < code.size() && isWordChar(code[end]);)
                ++end;
            int n = end > i ? channelNamedAt(code, i, end) : -1;
            channels |= n >= 0 ? 1u << n : 0u;
        }
        i = std::max(end, i + 1);
    }
    return channels;
}

unsigned layersSampledWithLevel(const std::string &code)
{
    unsigned layers = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        if (!isWordChar(code[i]) || (i > 0 && isWordChar(code[i - 1])))
            continue;
        size_t end = i;
        while (end < code.size() && isWordChar(code[end]))
            ++end;
        std::string name = code.substr(i, end - i);
        size_t open = end;
        while (open < code.size() && std::isspace(static_cast<unsigned char>(code[open])))
            ++open;
        if (open < code.size() && code[open] == '(' && name.compare(0, 7, "texture") == 0) {
            Call call = callAt(code, open);
            if (isLevelCall(name, call.arguments))
                layers |= layersOf(call.first);
        }
        i = end - 1;
    }
    return layers;
}

} // namespace qv
