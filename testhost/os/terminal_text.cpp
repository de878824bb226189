/*
 * Walks the text one UTF-8 sequence at a time. decodeAt gives the length of the sequence at each
 * offset. One-byte characters go through appendAscii, and longer ones are kept unless
 * isControlCharacter flags them. A byte that starts no valid sequence is escaped alone, so the
 * scan always moves forward by at least one byte.
 */
#include "testhost/os/terminal_text.h"

#include <cstdio>

namespace qvh {
namespace {

const char *namedEscape(unsigned char c)
{
    switch (c) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\r': return "\\r";
    case '\v': return "\\v";
    default: return nullptr;
    }
}

std::string hexEscape(const char *format, unsigned c)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, format, c);
    return escape;
}

// The length of the UTF-8 sequence at `i` and its code point; 0 when the
// bytes there are not one (a stray continuation byte, a cut or overlong
// sequence, a surrogate).
std::size_t decodeAt(const std::string &text, std::size_t i, char32_t &cp)
{
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5 and up would pass U+10FFFF,
    // so none of them counts as a lead byte.
    std::size_t n = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > text.size())
        return 0;
    // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for two, three or four bytes.
    // E2 80 AE gives 0x2, then 0x80, then 0x202E, a bidirectional override.
    cp = n == 1 ? lead : lead & (0xFF >> (n + 1));
    for (std::size_t k = 1; k < n; ++k) {
        unsigned char c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (c & 0x3F);
    }
    static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    bool valid = cp >= least[n] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    return valid ? n : 0;
}

// Characters a terminal acts on or that reorder what follows them.
bool isControlCharacter(char32_t cp)
{
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

void appendAscii(std::string &out, unsigned char c)
{
    if (c == '\n' || c == '\t' || (c >= 0x20 && c != 0x7F))
        out += static_cast<char>(c);
    else if (const char *named = namedEscape(c))
        out += named;
    else
        out += hexEscape("\\x%02x", c);
}

} // namespace

std::string terminalText(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t n = decodeAt(text, i, cp);
        // A bad byte is escaped alone and scanning resumes at the next one, so the continuation
        // bytes of a cut sequence are each escaped in turn.
        if (n == 0)
            out += hexEscape("\\x%02x", static_cast<unsigned char>(text[i])), n = 1;
        else if (n == 1)
            appendAscii(out, static_cast<unsigned char>(text[i]));
        else if (isControlCharacter(cp))
            out += hexEscape("\\u%04x", static_cast<unsigned>(cp));
        else
            out.append(text, i, n);
        i += n;
    }
    return out;
}

} // namespace qvh
