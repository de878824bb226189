/*
 * Tests of the effect's global setup and setdown through the host simulator, with a fresh scratch
 * folder as the per-user data folder for each test. Each test runs effect().globalSetup() and
 * checks the returned out data, the host's recorded registrations and options button name, and the
 * global data behind the returned handle. Failure tests inject host faults: a missing suite, a
 * failed handle allocation, a host function that fails or throws, or a folder where the probe file
 * goes. They expect an error code, a message and no global data. Setup order matters:
 * XDG_DATA_HOME is set before HostTest::SetUp runs, so the base fixture already sees the scratch
 * folder.
 */
#include "common/effect_flags.h"
#include "common/host_fixture.h"
#include "common/scratch_folder.h"
#include "base/global_data.h"
#include "support/platform.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every test gets a fresh per-user data folder.
class GlobalSetupTest : public HostTest {
protected:
    void SetUp() override
    {
        // The overwrite flag of 1 replaces any value inherited from the environment, so each
        // test's user folder is its own scratch folder.
        setenv("XDG_DATA_HOME", userData_.c_str(), 1);
        HostTest::SetUp();
    }
    // The setup must leave an empty file at this path below the user data folder; tests stat it to
    // check that.
    std::string probePath() const { return userData_ + "/Tessmar/Quorvel/test"; }
    const qv::GlobalData &global() const
    {
        // globalData() yields a handle; dereferencing it gives the block pointer, read as
        // GlobalData. Tests call this only after a setup that succeeded.
        return *static_cast<const qv::GlobalData *>(*effect_ref().globalData());
    }
    // The const_cast lets const helpers reach the non-const effect() accessor.
    const qvh::Effect &effect_ref() const { return const_cast<GlobalSetupTest *>(this)->effect(); }

    // scratch_ is declared before userData_, so it is built first and userData_ can copy its path;
    // swapping the two would read an unbuilt member.
    ScratchFolder scratch_{"qv-userdata"};
    const std::string userData_{scratch_.path()};
};

TEST_F(GlobalSetupTest, ReportsVersionFlagsAndFillsGlobalData)
{
    qvh::host().appPath = u"/opt/It's \"Host\"";
    qvh::CommandResult r = effect().globalSetup();
    ASSERT_EQ(r.err, PF_Err_NONE) << r.message();
    EXPECT_EQ(r.out.my_version, 0x00080001u);
    EXPECT_EQ(r.out.out_flags, kEffectOutFlags);
    EXPECT_EQ(r.out.out_flags2, kEffectOutFlags2);
    EXPECT_EQ(effect().piplMismatch(), "");
    EXPECT_EQ(qvh::host().registeredNames(), std::vector<std::string>{"Quorvel"});
    EXPECT_EQ(global().pluginId, 1u);
    // Each apostrophe and double quote of the app path gets one backslash before it, and
    // "/Plug-ins" is appended.
    EXPECT_STREQ(global().pluginFolder, "/opt/It\\'s \\\"Host\\\"/Plug-ins");
    EXPECT_EQ(global().debugWindowOpened.load(), 0);
    EXPECT_EQ(qvh::host().optionsButtonName, "Test only");
    EXPECT_EQ(qvh::hostHandles().size(effect().globalData()), qv::kGlobalDataHandleSize);

    struct stat st;
    ASSERT_EQ(stat(probePath().c_str(), &st), 0) << "probe file missing";
    EXPECT_EQ(st.st_size, 0);
}

TEST_F(GlobalSetupTest, ProbeTruncatesAnExistingFileAndSucceedsAgain)
{
    ASSERT_EQ(effect().globalSetup().err, PF_Err_NONE);
    effect().globalSetdown();
    // The temporary stream writes 8 bytes and closes at the end of the statement, so the second
    // setup finds a non-empty file to truncate.
    std::ofstream(probePath()) << "leftover";
    ASSERT_EQ(effect().globalSetup().err, PF_Err_NONE);
    struct stat st;
    ASSERT_EQ(stat(probePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
}

TEST_F(GlobalSetupTest, FailsWith514WhenTheProbeFileIsAFolder)
{
    // A folder at the probe file's path makes opening it as a file fail, giving the "Is a
    // directory" text below.
    std::system(("mkdir -p '" + probePath() + "'").c_str());
    qvh::CommandResult r = effect().globalSetup();
    EXPECT_EQ(r.err, 514);
    EXPECT_EQ(r.out.global_data, nullptr);
    EXPECT_EQ(qvh::host().optionsButtonName, "");  // no step after the failure
    EXPECT_EQ(r.message(), "Quorvel needs a writable user folder: " + userData_ +
                               "/Tessmar/Quorvel is not writable (Is a directory)");
    EXPECT_TRUE(r.out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
}

TEST_F(GlobalSetupTest, FailsWithOutOfMemoryWhenNoHandle)
{
    qvh::host().faults.failHandleAllocations(1);
    qvh::CommandResult r = effect().globalSetup();
    EXPECT_EQ(r.err, PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(r.out.global_data, nullptr);
    // The first handle allocation fails before registration, so the host records no names.
    EXPECT_TRUE(qvh::host().registeredNames().empty());
}

TEST_F(GlobalSetupTest, MissingEffectUISuiteGives516WithMessageAndFlag)
{
    qvh::host().faults.removeSuite(kPFEffectUISuite);
    qvh::CommandResult r = effect().globalSetup();
    EXPECT_EQ(r.err, 516);
    EXPECT_STREQ(r.out.return_msg, "Not able to acquire AEFX Suite.");
    EXPECT_TRUE(r.out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
}

TEST_F(GlobalSetupTest, HostErrorsOfThePathLookupAreTheResult)
{
    struct Case { const char *function; int err; };
    // Each case pairs the failing host function with the error it returns; clear() drops the
    // previous case's fault first.
    for (Case c : {Case{"AEGP_GetPluginPaths", 7}, Case{"AEGP_LockMemHandle", 3}}) {
        qvh::host().faults.clear();
        qvh::host().faults.failFunction(c.function, c.err);
        qvh::CommandResult r = effect().globalSetup();
        EXPECT_EQ(r.err, c.err) << c.function;
        EXPECT_EQ(r.out.global_data, nullptr) << c.function;
    }
}

TEST_F(GlobalSetupTest, MissingUtilitySuiteIsThrown516AsErrorId)
{
    qvh::host().faults.removeSuite(kAEGPUtilitySuite);
    qvh::CommandResult r = effect().globalSetup();
    EXPECT_EQ(r.err, 516);
    EXPECT_STREQ(r.out.return_msg, "Error Id : 516");
}

TEST_F(GlobalSetupTest, PremiereGetsUnfilledGlobalDataAndNoRegistration)
{
    qvh::host().applId = 0x50724D72;  // 'PrMr'
    qvh::CommandResult r = effect().globalSetup();
    ASSERT_EQ(r.err, PF_Err_NONE);
    ASSERT_NE(r.out.global_data, nullptr);
    EXPECT_TRUE(qvh::host().registeredNames().empty());
    EXPECT_EQ(qvh::host().optionsButtonName, "");
    EXPECT_EQ(global().pluginId, 0u);
    EXPECT_STREQ(global().pluginFolder, "");
}

TEST_F(GlobalSetupTest, OverlongFolderIsCutAtAWholeEscape)
{
    // 4045 units of "'" escape to 8090 bytes: the text must be cut to an
    // even number of bytes (whole "\'" pairs) that fits the field.
    qvh::host().appPath = std::u16string(5000, u'\'');
    ASSERT_EQ(effect().globalSetup().err, PF_Err_NONE);
    std::string folder = global().pluginFolder;
    // 4094 bytes are 2047 whole "\'" pairs, so the text ends on the quote of its last pair and
    // never on a lone backslash.
    EXPECT_EQ(folder.size(), 4094u);
    EXPECT_EQ(folder.substr(0, 4), "\\'\\'");
    EXPECT_EQ(folder.back(), '\'');
}

TEST_F(GlobalSetupTest, AppPathIsCutAt4045UnitsBeforeTheFolderName)
{
    qvh::host().appPath = std::u16string(5000, u'a');
    ASSERT_EQ(effect().globalSetup().err, PF_Err_NONE);
    // A plain 'a' needs no escape, so the 4045 kept units plus the 9 bytes of "/Plug-ins" give
    // 4054 bytes.
    EXPECT_EQ(std::string(global().pluginFolder), std::string(4045, 'a') + "/Plug-ins");
}

TEST_F(GlobalSetupTest, SetdownDisposesGlobalDataAndIgnoresAMissingOne)
{
    ASSERT_EQ(effect().globalSetup().err, PF_Err_NONE);
    EXPECT_EQ(effect().globalSetdown().err, PF_Err_NONE);
    EXPECT_EQ(effect().command(PF_Cmd_GLOBAL_SETDOWN).err, PF_Err_NONE);  // none left: no-op
}

} // namespace

namespace {

TEST_F(GlobalSetupTest, FailsWith514WhenNoRoamingFolderCanBeHad)
{
    std::string blocker = userData_ + "/file";
    std::ofstream(blocker) << "x";
    // Set after the fixture's SetUp, so only this test's setup sees a data folder below a regular
    // file. Creating it then fails with "Not a directory".
    setenv("XDG_DATA_HOME", (blocker + "/data").c_str(), 1);  // below a plain file
    qvh::CommandResult r = effect().globalSetup();
    EXPECT_EQ(r.err, 514);
    EXPECT_EQ(r.out.global_data, nullptr);
    EXPECT_EQ(r.message(), "Quorvel needs a writable user folder: the user data folder " + blocker +
                               "/data cannot be made: Not a directory");
}

TEST_F(GlobalSetupTest, ForeignExceptionsBecomeAnInternalErrorAndLeakNothing)
{
    // The host function throws an exception that is not one of the plug-in's own error types. The
    // setup turns it into PF_Err_INTERNAL_STRUCT_DAMAGED and returns no global data.
    qvh::host().faults.throwFrom("AEGP_RegisterWithAEGP");
    qvh::CommandResult r = effect().globalSetup();
    EXPECT_EQ(r.err, PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(r.message(), "QUORVEL::INNER_ERROR: injected fault in AEGP_RegisterWithAEGP");
    EXPECT_EQ(r.out.global_data, nullptr);
}

} // namespace
