/*
 * Turns a Shadertoy JSON export into one code text, with a "// @pass" marker per pass and "//
 * @channel" lines for its inputs, or into an error. importShadertoyJson parses the text; convert
 * finds the pass list and reads each pass with readPass, which picks the pass's marker and builds
 * one channel line per input with channelLine. joined then puts the passes in order (Common,
 * Buffers A to D, Image) and concatenates them. Any refusal is thrown as ImportError and becomes
 * the result's error. notes gathers what the user must do by hand, such as giving a texture as a
 * layer.
 */
#include "testhost/qvhost/shadertoy_import.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

namespace qvh {
namespace {

using Json = nlohmann::json;

// The website's fixed output ids of Buffers A to D.
const char *const kBufferIds[] = {"4dXGR8", "XsXGR8", "4sXGR8", "XdfGR8"};

// Thrown at any point of the conversion and caught only in importShadertoyJson, so a refused
// export returns no code at all.
struct ImportError {
    std::string what;
};

// A missing key and a value that is not a string both give "", and every caller treats "" as
// absent.
std::string text(const Json &j, const char *key)
{
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A flag the website writes as "true" or true.
bool flag(const Json &j, const char *key)
{
    auto it = j.find(key);
    return it != j.end() && ((it->is_boolean() && it->get<bool>()) || (it->is_string() && *it == "true"));
}

// The index into kBufferIds, so 0 to 3 stand for Buffers A to D.
std::optional<int> bufferOfId(const std::string &id)
{
    for (int b = 0; b < 4; ++b)
        if (id == kBufferIds[b])
            return b;
    return std::nullopt;
}

// "Buffer A", "Buf A" (any case) as 0.
std::optional<int> bufferOfName(std::string name)
{
    for (char &c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The name must be exactly a prefix plus one letter: "BUF c" gives 2, while "Buffer E" and
    // "Buffer A2" give nothing.
    for (const char *prefix : {"buffer ", "buf "})
        if (name.rfind(prefix, 0) == 0 && name.size() == std::string(prefix).size() + 1) {
            char letter = name.back();
            if (letter >= 'a' && letter <= 'd')
                return letter - 'a';
        }
    return std::nullopt;
}

// A buffer pass's letter: its output's id, else its name.
std::optional<int> bufferOfPass(const Json &pass)
{
    // The first output with a known buffer id wins; the name is used only when no output has one.
    if (auto outs = pass.find("outputs"); outs != pass.end() && outs->is_array())
        for (const Json &o : *outs)
            if (std::optional<int> b = bufferOfId(text(o, "id")))
                return b;
    return bufferOfName(text(pass, "name"));
}

// The buffer an input reads: its id, else the file name the website gives
// buffers ("/media/previz/buffer02.png").
std::optional<int> bufferOfInput(const Json &input)
{
    if (std::optional<int> b = bufferOfId(text(input, "id")))
        return b;
    // Either key may hold the path, so both are searched together. For
    // "/media/previz/buffer02.png", "buffer0" is found and the character after it, '2', gives 2
    // (Buffer C); only '0' to '3' are accepted.
    std::string src = text(input, "src") + text(input, "filepath");
    std::size_t at = src.find("buffer0");
    if (at != std::string::npos && at + 7 < src.size() && src[at + 7] >= '0' && src[at + 7] <= '3')
        return src[at + 7] - '0';
    return std::nullopt;
}

std::string inputType(const Json &input)
{
    // ctype takes precedence; type is the fallback.
    std::string t = text(input, "ctype");
    return t.empty() ? text(input, "type") : t;
}

// The channel line's options. The website flips only the pictures it loads
// (textures, video), never a buffer, whatever a buffer input's vflip says.
std::string samplerWords(const Json &input, bool flips)
{
    // A missing sampler reads as an empty object and gives " linear clamp". A filter other than
    // nearest or mipmap becomes linear, and a wrap other than repeat becomes clamp. With flips,
    // {"filter":"mipmap","wrap":"repeat","vflip":"true"} gives " mipmap repeat vflip".
    Json sampler = input.value("sampler", Json::object());
    std::string filter = text(sampler, "filter"), wrap = text(sampler, "wrap");
    std::string words = filter == "nearest" || filter == "mipmap" ? " " + filter : " linear";
    words += wrap == "repeat" ? " repeat" : " clamp";
    return flips && flag(sampler, "vflip") ? words + " vflip" : words;
}

struct Pass {
    std::string marker;  // "Common", "Buffer A", "Image"
    std::string header;  // its channel lines
    std::string code;
};

// One input's channel line, or the error that refuses it.
std::string channelLine(const Json &input, const std::string &passName, bool isImage, std::string &notes)
{
    // A missing channel defaults to -1, so it fails the range check below.
    int channel = input.value("channel", -1);
    std::string where = passName + ", channel " + std::to_string(channel);
    if (channel < 0 || channel > 3)
        throw ImportError{passName + ": an input without a channel from 0 to 3"};
    std::string n = std::to_string(channel), type = inputType(input);
    if (type == "buffer") {
        std::optional<int> b = bufferOfInput(input);
        if (!b)
            throw ImportError{where + ": a buffer input that names no buffer"};
        return "// @channel " + n + " \"Buffer " + char('A' + *b) + "\"" + samplerWords(input, false) + "\n";
    }
    // A keyboard is accepted with a note; it reads channel "None".
    if (type == "keyboard") {
        notes += where + ": the keyboard reads as no key pressed\n";
        return "// keyboard: no key is ever pressed\n// @channel " + n + " \"None\"\n";
    }
    // Pictures are allowed only in the Image pass, where each one is read from the layer with the
    // same number as its channel.
    if ((type == "texture" || type == "video" || type == "webcam") && isImage) {
        notes += where + ": the " + type + " is read from layer " + n + " (tick \"Load layer " + n + "\")\n";
        return "// " + type + " " + text(input, "src") + text(input, "filepath") + ": give it as layer " + n + "\n" +
               "// @channel " + n + " \"Layer " + n + "\"" + samplerWords(input, true) + "\n";
    }
    if (type == "texture" || type == "video" || type == "webcam")
        throw ImportError{where + ": a " + type + " in a buffer pass (buffer passes read buffers only)"};
    // Any other type, or none at all, refuses the whole import.
    throw ImportError{where + ": a " + (type.empty() ? std::string("missing") : type) + " input cannot be imported"};
}

Pass readPass(const Json &pass, std::string &notes)
{
    std::string type = text(pass, "type"), name = text(pass, "name");
    Pass out;
    out.code = text(pass, "code");
    if (type == "common")
        out.marker = "Common";
    else if (type == "image")
        out.marker = "Image";
    else if (type == "buffer") {
        std::optional<int> b = bufferOfPass(pass);
        if (!b)
            throw ImportError{(name.empty() ? "a buffer pass" : name) + ": not one of Buffers A to D"};
        out.marker = std::string("Buffer ") + char('A' + *b);
    } else {
        throw ImportError{(name.empty() ? type : name) + ": a " + type + " pass cannot be imported"};
    }
    if (auto inputs = pass.find("inputs"); inputs != pass.end() && inputs->is_array())
        for (const Json &input : *inputs)
            out.header += channelLine(input, out.marker, type == "image", notes);
    return out;
}

// The passes in the order Common, Buffers A to D, Image.
int rank(const Pass &p)
{
    // Common is 0, Buffers A to D are 1 to 4, and Image is 9; convert's seen array has ten slots
    // indexed by this rank.
    return p.marker == "Common" ? 0 : p.marker == "Image" ? 9 : 1 + (p.marker.back() - 'A');
}

std::string joined(std::vector<Pass> passes, const Json &info)
{
    std::stable_sort(passes.begin(), passes.end(), [](const Pass &a, const Pass &b) { return rank(a) < rank(b); });
    std::string code;
    std::string name = text(info, "name"), user = text(info, "username");
    if (!name.empty())
        code += "// \"" + name + "\"" + (user.empty() ? "" : " by " + user) + ", from the Shadertoy website\n";
    for (const Pass &p : passes) {
        // A newline is added where a pass's code ends without one, so the next marker starts its
        // own line.
        code += "// @pass " + p.marker + "\n" + p.header + p.code;
        if (!p.code.empty() && p.code.back() != '\n')
            code += '\n';
    }
    return code;
}

ShadertoyImport convert(const Json &root)
{
    // Accepts an export wrapped in a "Shader" object as well as a bare one.
    const Json &shader = root.contains("Shader") ? root["Shader"] : root;
    auto passes = shader.find("renderpass");
    if (passes == shader.end() || !passes->is_array())
        throw ImportError{"no \"renderpass\" list: not a Shadertoy export"};
    ShadertoyImport result;
    std::vector<Pass> read;
    std::array<bool, 10> seen{};
    for (const Json &pass : *passes) {
        read.push_back(readPass(pass, result.notes));
        // exchange returns the slot's old value, so a second pass of the same rank, such as two
        // Buffer A passes, is refused.
        if (std::exchange(seen[rank(read.back())], true))
            throw ImportError{read.back().marker + ": a second pass of that name"};
    }
    // Only the Image pass is required; Common and the buffers are optional.
    if (!seen[9])
        throw ImportError{"no Image pass"};
    result.code = joined(read, shader.value("info", Json::object()));
    result.ok = true;
    return result;
}

} // namespace

ShadertoyImport importShadertoyJson(const std::string &json)
{
    // A fresh result is used for failures, so notes gathered before an error are dropped and ok is
    // set only by convert.
    ShadertoyImport result;
    try {
        // Malformed text throws Json::exception, which is reported below with the "not valid JSON"
        // prefix.
        Json root = Json::parse(json);
        if (!root.is_object())
            throw ImportError{"not a Shadertoy export (an object is expected)"};
        return convert(root);
    } catch (const ImportError &e) {
        result.error = e.what;
    } catch (const Json::exception &e) {
        result.error = std::string("not valid JSON: ") + e.what();
    }
    return result;
}

} // namespace qvh
