// Text that came from a plug-in, a script or a project, made safe to print:
// a terminal acts on control characters, so a message or stored code could
// otherwise move the cursor, rewrite qvhost's own lines or ring the bell,
// and a bidirectional override would show a line in another order than it
// is read. Every line qvhost prints of such text goes through here.
#pragma once

#include <string>

namespace qvh {

// `text` with control characters written as escapes: ESC as \x1b, CR as
// \r, BEL as \a, NUL as \x00 (the text after it kept), a byte that is not
// part of UTF-8 (8-bit CSI 0x9B, say) as \x9b; the C1 controls (U+0080 to
// U+009F) and the bidirectional marks, embeddings, overrides and isolates
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) as \u009b,
// \u202e, ... Line feeds and tabs stay, so multi-line messages and code
// read as they are.
std::string terminalText(const std::string &text);

} // namespace qvh
