// Multipass Shadertoy code: one text holding the Common pass, Buffers A to D
// and the Image pass, each after a marker line ("// @pass Buffer A"), and the
// channel lines that say what each pass's iChannelN reads
// ("// @channel 0 \"Buffer A\" linear clamp vflip"). Code before the first
// marker is the Image pass, so single-pass code is one Image pass with no
// channel lines. Pure text in, text out; the markers and channel lines are
// comments, so the text stays valid code for each pass.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace qv {

constexpr int kShadertoyBuffers = 4;   // Buffer A to D
constexpr int kShadertoyChannels = 10;  // iChannel0 to iChannel9, as the layers

enum class PassKind { Common, Buffer, Image };

enum class ChannelSource { Layer, Buffer, None };  // None: reads (0, 0, 0, 1), as an unbound texture
enum class ChannelFilter { Nearest, Linear, Mipmap };
enum class ChannelWrap { Clamp, Repeat };

// What one channel reads; without a channel line, layer N as single-pass code.
struct ChannelBinding {
    bool declared = false;  // a channel line names it
    ChannelSource source = ChannelSource::Layer;
    int index = 0;          // the layer (0 to 9) or the buffer (0 = A)
    ChannelFilter filter = ChannelFilter::Linear;
    ChannelWrap wrap = ChannelWrap::Clamp;
    bool vflip = false;
    int line = 0;           // the channel line's, in its pass
};

struct CodePass {
    PassKind kind = PassKind::Image;
    int buffer = 0;            // 0 = A, for a Buffer pass
    std::string code;          // the lines after the marker, the channel lines included
    std::array<ChannelBinding, kShadertoyChannels> channels;
};

struct ShadertoyProgram {
    std::string common;                 // "" without a Common pass
    std::vector<CodePass> buffers;  // in the order A, B, C, D, those present
    CodePass image;
    bool multipass = false;             // the text holds a marker
    std::string nameMacros;             // the caller's text before each pass (param_names.h)
};

// The text split, or the first error: "<pass>, line <n>: <what>", the line
// counted from the pass's first line after its marker.
struct PassParse {
    bool ok = false;
    std::string error;
    ShadertoyProgram program;
};

PassParse parseShadertoyPasses(const std::string &text);

// "Common", "Buffer A" .. "Buffer D", "Image": a pass's name in messages.
std::string passName(const CodePass &pass);
std::string bufferName(int buffer);

// A pass's source for the Shadertoy wrappings: Common, then the pass's own
// code numbered from its line 1 (Common's lines count from 1 as well).
std::string passSource(const ShadertoyProgram &program, const CodePass &pass);

} // namespace qv
