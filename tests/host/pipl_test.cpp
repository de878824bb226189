/*
 * Reads the plug-in's built PiPL resource from disk and checks its property list and each value in
 * it, then gives the parser malformed byte arrays and expects every one to be refused.
 * readPiplFile and parsePipl both come from the test host's reader. The first test locates the
 * file from the plug-in's path, and the second parses bytes held in memory.
 */
#include "common/effect_flags.h"
#include "testhost/host/pipl_reader.h"
#include "testhost/host/plugin.h"
#include "common/test_paths.h"

#include <gtest/gtest.h>

namespace {

// The properties must appear in exactly this order and all under the same vendor code. The two
// global flag words must equal the effect's flag constants, so the resource cannot drift away from
// the flags the code reports.
TEST(Pipl, BuiltResourceHoldsTheTwelveProperties)
{
    qvh::Pipl pipl = qvh::readPiplFile(qvh::piplPathFor(pluginPath()));
    const char *keys[] = {"kind", "name", "catg", "8664", "ePVR", "eSVR",
                          "eVER", "eINF", "eGLO", "eGL2", "eMNA", "aeFL"};
    ASSERT_EQ(pipl.properties.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(pipl.properties[i].key, keys[i]);
        EXPECT_EQ(pipl.properties[i].vendor, "8BIM");
    }
    EXPECT_EQ(pipl.fourcc("kind"), "eFKT");
    EXPECT_EQ(pipl.pascalString("name"), "Quorvel");
    EXPECT_EQ(pipl.pascalString("catg"), "Tessmar");
    EXPECT_EQ(pipl.cString("8664"), "EntryPointFunc");
    EXPECT_EQ(pipl.u16("ePVR", 0), 2);
    EXPECT_EQ(pipl.u16("ePVR", 1), 0);
    EXPECT_EQ(pipl.u16("eSVR", 0), 13);
    EXPECT_EQ(pipl.u16("eSVR", 1), 15);
    EXPECT_EQ(pipl.u32("eVER"), 0x00080001u);
    EXPECT_EQ(pipl.find("eINF")->length, 2u);
    EXPECT_EQ(pipl.u32("eGLO"), uint32_t(kEffectOutFlags));
    EXPECT_EQ(pipl.u32("eGL2"), uint32_t(kEffectOutFlags2));
    EXPECT_EQ(pipl.pascalString("eMNA"), "Tessmar Quorvel");
    EXPECT_EQ(pipl.u32("aeFL"), 0u);
}

// Each case must throw a runtime_error whose message contains the case's reason. A parse that
// returns normally is recorded as a failure and is never treated as a pass.
TEST(Pipl, MalformedResourcesAreRefusedWithAReason)
{
    struct Case { std::vector<uint8_t> bytes; const char *reason; };
    const Case cases[] = {
        {{}, "not a Windows PiPL"},
        {{1, 0, 0, 0, 0, 0, 1, 0, 0, 0}, "truncated"},
        {{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'M', 'I', 'B', '8', 'd', 'n', 'i', 'k', 0, 0, 0, 0, 64, 0, 0, 0},
         "overruns"},
    };
    for (const Case &c : cases) {
        try {
            qvh::parsePipl(c.bytes);
            ADD_FAILURE() << "accepted: " << c.reason;
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

} // namespace
