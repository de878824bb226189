#include "translate/shadertoy_passes.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <sstream>

namespace qv {
namespace {

const char kPassMarker[] = "@pass";
// Channel lines are comments, so they stay in the pass's code while binding one of its channels.
const char kChannelMarker[] = "@channel";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string trimmed(const std::string &s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    // Only the end drops '\n', since each line handed in keeps its newline.
    while (e > b && (isBlank(s[e - 1]) || s[e - 1] == '\n'))
        --e;
    return s.substr(b, e - b);
}

// What follows `marker` in a line comment that holds only the marker and
// its words ("  // @pass Buffer A"), or nothing.
std::optional<std::string> markerWords(const std::string &line, const char *marker)
{
    std::string t = trimmed(line);
    if (t.compare(0, 2, "//") != 0)
        return std::nullopt;
    t = trimmed(t.substr(2));
    std::size_t n = std::strlen(marker);
    // The marker must end the text or be followed by a blank, so "// @passes" is no marker;
    // "//@pass Image" is one, since blanks after // are trimmed.
    if (t.compare(0, n, marker) != 0 || (t.size() > n && !isBlank(t[n])))
        return std::nullopt;
    return trimmed(t.substr(n));
}

// "A" to "D" (either case) as 0 to 3, or -1.
int bufferLetter(const std::string &s)
{
    if (s.size() != 1)
        return -1;
    // Clearing bit 0x20 upper-cases a letter: 'b' becomes 'B' and gives 1. Only a to d and A to D
    // land in range.
    char c = static_cast<char>(s[0] & ~0x20);
    return c >= 'A' && c <= 'D' ? c - 'A' : -1;
}

// "Buffer A" or "Buf A" as 0, any case and spacing; -1 otherwise.
int bufferOfName(const std::string &name)
{
    std::istringstream words(name);
    std::string word, letter, extra;
    words >> word >> letter;
    for (char &c : word)
        c = static_cast<char>(c | 0x20);
    // c | 0x20 lower-cases letters, so "BUF" matches. A third word, as in "Buffer A B", or a
    // missing letter gives -1.
    if ((word != "buffer" && word != "buf") || (words >> extra))
        return -1;
    return bufferLetter(letter);
}

// A layer's name, "Layer 3" (any case), as 3; -1 otherwise.
int layerOfName(const std::string &name)
{
    std::istringstream words(name);
    std::string word, extra;
    int n = -1;
    words >> word >> n;
    for (char &c : word)
        c = static_cast<char>(c | 0x20);
    // !words catches a missing or non-numeric number. "Layer 3x" fails because "x" is read as an
    // extra word.
    if (word != "layer" || !words || (words >> extra) || n < 0 || n >= kShadertoyChannels)
        return -1;
    return n;
}

struct LineError {
    std::string what;
};

// The source in quotes at the start of `words`, consumed.
std::optional<std::string> quotedSource(std::string &words)
{
    if (words.empty() || words[0] != '"')
        return std::nullopt;
    // There is no escaping: the next quote closes the source, and what follows it stays in words
    // for the options.
    std::size_t close = words.find('"', 1);
    if (close == std::string::npos)
        return std::nullopt;
    std::string source = words.substr(1, close - 1);
    words = words.substr(close + 1);
    return source;
}

// One option word of a channel line into `b`; false when it is none.
bool applyOption(const std::string &word, ChannelBinding &b)
{
    static const struct { const char *word; int filter, wrap; } kOptions[] = {
        {"nearest", int(ChannelFilter::Nearest), -1}, {"linear", int(ChannelFilter::Linear), -1},
        {"mipmap", int(ChannelFilter::Mipmap), -1},   {"clamp", -1, int(ChannelWrap::Clamp)},
        {"repeat", -1, int(ChannelWrap::Repeat)},
    };
    if (word == "vflip")
        return b.vflip = true;
    for (const auto &o : kOptions) {
        if (word != o.word)
            continue;
        // -1 marks a setting the option leaves alone, so "nearest clamp" sets both, and a later
        // filter word overrides an earlier one.
        if (o.filter >= 0)
            b.filter = static_cast<ChannelFilter>(o.filter);
        if (o.wrap >= 0)
            b.wrap = static_cast<ChannelWrap>(o.wrap);
        return true;
    }
    return false;
}

// A channel line's words ("0 \"Buffer A\" linear clamp vflip") into the pass.
std::optional<LineError> readChannel(std::string words, int line, CodePass &pass)
{
    std::size_t digits = 0;
    while (digits < words.size() && words[digits] >= '0' && words[digits] <= '9')
        ++digits;
    // Exactly one leading digit is accepted: "10" has two and "x" none, and both are refused.
    if (digits != 1)
        return LineError{"a channel line needs a channel number from 0 to 9"};
    ChannelBinding &b = pass.channels[words[0] - '0'];
    // This is tested before the reset below, which would wipe the earlier line's flag.
    if (b.declared)
        return LineError{"channel " + words.substr(0, 1) + " has two channel lines"};
    words = trimmed(words.substr(1));
    std::optional<std::string> source = quotedSource(words);
    if (!source)
        return LineError{"the channel's source needs quotes: \"Buffer A\" or \"Layer 0\""};
    b = ChannelBinding{};
    b.declared = true;
    b.line = line;
    // A buffer name wins and "None" takes index 0. Any other source must be a layer; it keeps the
    // source ChannelBinding{} gives, with the layer number as index.
    if ((b.index = bufferOfName(*source)) >= 0)
        b.source = ChannelSource::Buffer;
    else if (*source == "None" || *source == "none")
        b.source = ChannelSource::None, b.index = 0;
    else if ((b.index = layerOfName(*source)) < 0)
        return LineError{"unknown channel source \"" + *source + "\" (Buffer A to D, Layer 0 to 9, or None)"};
    std::istringstream options(words);
    for (std::string word; options >> word;)
        if (!applyOption(word, b))
            return LineError{"unknown channel option \"" + word + "\" (nearest, linear, mipmap, clamp, repeat, vflip)"};
    return std::nullopt;
}

// A marker's pass, or an error naming what it says.
std::optional<LineError> passOfMarker(const std::string &name, CodePass &pass)
{
    // "Common" and "Image" match only in these two spellings, while buffer names accept any case
    // through bufferOfName.
    pass = CodePass{};
    if (name == "Common" || name == "common")
        pass.kind = PassKind::Common;
    else if (name == "Image" || name == "image")
        pass.kind = PassKind::Image;
    else if ((pass.buffer = bufferOfName(name)) >= 0)
        pass.kind = PassKind::Buffer;
    else
        return LineError{"unknown pass \"" + name + "\" (Common, Buffer A to D, Image)"};
    return std::nullopt;
}

// Whether the text holds code: a line that is neither blank nor a comment line.
bool holdsCode(const std::string &code)
{
    std::istringstream lines(code);
    for (std::string line; std::getline(lines, line);) {
        std::string t = trimmed(line);
        // Only // line comments count as no code; a line starting a block comment counts as code.
        if (!t.empty() && t.compare(0, 2, "//") != 0)
            return true;
    }
    return false;
}

// The split in progress: the passes seen, the one being read and its line.
class Splitter {
public:
    PassParse parse(const std::string &text);

private:
    std::optional<LineError> line(const std::string &text);
    std::optional<LineError> close();
    std::optional<LineError> open(const std::string &name);

    PassParse result;
    CodePass current;
    // Indexed by slotOf: 0 Common, 1 to 4 Buffers A to D, 5 Image.
    bool seen[6] = {};  // Common, Buffers A to D, Image
    bool markerSeen = false;
    int lineInPass = 0;
};

std::string missingBuffer(const ShadertoyProgram &program);

int slotOf(const CodePass &p)
{
    return p.kind == PassKind::Common ? 0 : p.kind == PassKind::Buffer ? 1 + p.buffer : 5;
}

// The pass read so far joins the program. Code before the first marker is
// the Image pass unless it is only comments (a licence, say).
std::optional<LineError> Splitter::close()
{
    // Before any marker, text that is blank or only // comments is dropped and fills no slot.
    if (!markerSeen && !holdsCode(current.code))
        return std::nullopt;
    seen[slotOf(current)] = true;
    if (current.kind == PassKind::Common)
        result.program.common = current.code;
    else if (current.kind == PassKind::Buffer)
        result.program.buffers.push_back(current);
    else
        result.program.image = current;
    return std::nullopt;
}

std::optional<LineError> Splitter::open(const std::string &name)
{
    CodePass next;
    // Counts the marker line itself, so an error from it names that line.
    ++lineInPass;  /* errors name the marker's line */
    if (std::optional<LineError> e = passOfMarker(name, next))
        return e;
    // The previous pass is recorded before the duplicate test, so a marker for a slot already
    // filled is refused.
    if (std::optional<LineError> e = close())
        return e;
    if (seen[slotOf(next)])
        return LineError{"a second " + passName(next) + " pass"};
    current = next;
    markerSeen = true;
    result.program.multipass = true;
    lineInPass = 0;
    return std::nullopt;
}

std::optional<LineError> Splitter::line(const std::string &text)
{
    if (std::optional<std::string> name = markerWords(text, kPassMarker))
        return open(*name);
    ++lineInPass;
    // The line keeps its newline.
    current.code += text;
    std::optional<std::string> words = markerWords(text, kChannelMarker);
    if (!words)
        return std::nullopt;
    if (current.kind == PassKind::Common)
        return LineError{"the Common pass has no channels"};
    return readChannel(*words, lineInPass, current);
}

PassParse Splitter::parse(const std::string &text)
{
    for (std::size_t at = 0; at < text.size();) {
        // Clamping npos to size-1 lets a last line without a newline run to the end: "a\nb" splits
        // into "a\n" and "b".
        std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        if (std::optional<LineError> e = line(text.substr(at, end - at))) {
            // The first error ends the split, naming the current pass and its line.
            result.error = passName(current) + ", line " + std::to_string(std::max(lineInPass, 1)) + ": " + e->what;
            return result;
        }
        at = end;
    }
    close();
    if (markerSeen && !seen[5]) {
        result.error = "Image: the code has passes but no Image pass (\"// @pass Image\")";
        return result;
    }
    // Buffers end up in letter order, whatever order their markers came in.
    std::sort(result.program.buffers.begin(), result.program.buffers.end(),
              [](const CodePass &a, const CodePass &b) { return a.buffer < b.buffer; });
    result.error = missingBuffer(result.program);
    result.ok = result.error.empty();
    return result;
}

// A channel that reads a buffer the code does not have: its message, or "".
std::string missingBuffer(const ShadertoyProgram &program)
{
    bool present[kShadertoyBuffers] = {};
    for (const CodePass &b : program.buffers)
        present[b.buffer] = true;
    std::vector<const CodePass *> passes = {&program.image};
    for (const CodePass &b : program.buffers)
        passes.push_back(&b);
    // Image is checked first, then the buffers in letter order; only the first dangling channel is
    // reported.
    for (const CodePass *p : passes)
        for (int n = 0; n < kShadertoyChannels; ++n) {
            const ChannelBinding &c = p->channels[n];
            if (c.declared && c.source == ChannelSource::Buffer && !present[c.index])
                return passName(*p) + ", line " + std::to_string(c.line) + ": channel " + std::to_string(n) +
                       " reads " + bufferName(c.index) + ", which the code does not have";
        }
    return "";
}

} // namespace

std::string bufferName(int buffer) { return std::string("Buffer ") + char('A' + buffer); }

std::string passName(const CodePass &pass)
{
    switch (pass.kind) {
    case PassKind::Common: return "Common";
    case PassKind::Buffer: return bufferName(pass.buffer);
    default: return "Image";
    }
}

PassParse parseShadertoyPasses(const std::string &text)
{
    PassParse parse = Splitter().parse(text);
    if (parse.ok && !parse.program.multipass)
        parse.program.image.code = text;  /* single-pass code, byte for byte */
    return parse;
}

std::string passSource(const ShadertoyProgram &program, const CodePass &pass)
{
    if (!program.multipass)
        return pass.code;
    std::string source = program.common;
    // Keeps "#line" on a line of its own when Common lacks a final newline.
    if (!source.empty() && source.back() != '\n')
        source += '\n';
    return source + "#line 1\n" + pass.code;
}

} // namespace qv
