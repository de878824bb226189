// What qvhost prints of text from plug-ins, scripts and projects: every
// control a terminal acts on and every bidirectional control escaped, lines
// and tabs as they are.
#include "testhost/os/terminal_text.h"

#include <gtest/gtest.h>

namespace {

TEST(terminalText, ControlsAreEscapedAndLinesKept)
{
    const struct {
        std::string in, out;
    } rows[] = {
        {"a\x1b[2Jb", "a\\x1b[2Jb"},
        {"over\rwrite\a", "over\\rwrite\\a"},
        {"line\n\tindented", "line\n\tindented"},
        {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
        {"csi \xC2\x9B" "31m", "csi \\u009b31m"},            /* a C1 control in UTF-8 */
        {"\xC3\xA9t\xC3\xA9 \xC2\xA0 \\n", "\xC3\xA9t\xC3\xA9 \xC2\xA0 \\n"},  /* other text as it is */
        {"cut \xC2", "cut \\xc2"},                             /* not UTF-8: each byte escaped */
        {"raw csi \x9B" "31m", "raw csi \\x9b31m"},              /* 8-bit CSI as a byte */
        {"\xE2\x80\xAE" "evil\xE2\x80\xAC", "\\u202eevil\\u202c"}, /* override and pop */
        {"\xE2\x81\xA6iso\xE2\x81\xA9 \xE2\x80\x8F \xD8\x9C", "\\u2066iso\\u2069 \\u200f \\u061c"},
        {"\xE2\x80\x8B \xE2\x82\xAC \xF0\x9F\x99\x82", "\xE2\x80\x8B \xE2\x82\xAC \xF0\x9F\x99\x82"},
        {"\xC0\x9B \xED\xA0\x80", "\\xc0\\x9b \\xed\\xa0\\x80"},  /* overlong, surrogate */
    };
    for (const auto &row : rows)
        EXPECT_EQ(qvh::terminalText(row.in), row.out) << row.in;
}

} // namespace
