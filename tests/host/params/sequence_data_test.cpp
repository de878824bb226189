/*
 * Checks how the plug-in keeps its sequence data, first by calling the effect's sequence commands
 * directly with a hand-made input handle, then through a fixture instance driven the way the host
 * drives it. The helpers copy bytes into and out of host handles, so each test can compare the
 * stored data byte for byte against the 11-byte layout. The test host's fault injection makes a
 * handle allocation, a lock or a whole suite fail, and the tests then check the error returned,
 * what was put in the output and which handles are still alive. Each test disposes of every handle
 * it made or was given, which keeps the host's count of live handles balanced.
 */
#include "common/host_fixture.h"

#include <string>

namespace {

using SequenceDataTest = HostTest;

// Eleven zero bytes, the size of the sequence data, passed as the old handle where only its copy
// or its disposal is checked.
const std::string kZeros(11, '\0');
// A new instance's: byte 1 marks that its iMouse follows point 0.
const std::string kNewInstance = std::string("\0\1", 2) + std::string(9, '\0');

// Reads the whole handle at the host's reported size, so embedded NULs and trailing bytes are
// compared too; h must be a live handle.
std::string bytesOf(PF_Handle h)
{
    return std::string(static_cast<const char *>(*h), qvh::hostGetHandleSize(h));
}

// Allocates a host handle of exactly bytes.size() and fills it. The caller owns the handle and
// must dispose of it, as each test here does.
PF_Handle handleWith(const std::string &bytes)
{
    PF_Handle h = qvh::hostNewHandle(bytes.size());
    std::copy(bytes.begin(), bytes.end(), static_cast<char *>(*h));
    return h;
}

// Runs a sequence command with `data` as the input's sequence data.
qvh::CommandResult run(qvh::Effect &effect, PF_Cmd cmd, PF_Handle data)
{
    // Only sequence_data is set and the other command arguments are null; the sequence commands
    // under test succeed without them.
    PF_InData in = qvh::makeInData();
    in.sequence_data = data;
    return effect.command(cmd, nullptr, nullptr, nullptr, &in);
}

// Setup with no input data allocates a fresh handle holding kNewInstance. The returned handle
// belongs to the test, which disposes of it.
TEST_F(SequenceDataTest, SetupStoresElevenBytesWithTheMouseMark)
{
    qvh::CommandResult r = run(effect(), PF_Cmd_SEQUENCE_SETUP, nullptr);
    EXPECT_EQ(r.err, PF_Err_NONE);
    ASSERT_NE(r.out.sequence_data, nullptr);
    EXPECT_EQ(bytesOf(r.out.sequence_data), kNewInstance);
    qvh::hostDisposeHandle(r.out.sequence_data);
}

// Two separate failure points, an allocation that fails and then, on the next setup, a lock that
// fails, must each give out-of-memory and leave no handle in the output.
TEST_F(SequenceDataTest, SetupWithoutAHandleReturns4AndStoresNothing)
{
    qvh::host().faults.failHandleAllocations(1);
    qvh::CommandResult r = run(effect(), PF_Cmd_SEQUENCE_SETUP, nullptr);
    EXPECT_EQ(r.err, PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(r.out.sequence_data, nullptr);
    qvh::host().faults.failFunction("host_lock_handle", 1);
    r = run(effect(), PF_Cmd_SEQUENCE_SETUP, nullptr);
    EXPECT_EQ(r.err, PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(r.out.sequence_data, nullptr);
}

// Resetup and get-flattened both copy the source into a new handle instead of reusing it, zero the
// copy's first byte and leave the source as it was: "ABCDEFGHIJK" comes back as a NUL followed by
// "BCDEFGHIJK".
TEST_F(SequenceDataTest, CopiesAreElevenBytesWithTheFirstZeroed)
{
    for (PF_Cmd cmd : {PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_GET_FLATTENED_SEQUENCE_DATA}) {
        PF_Handle source = handleWith("ABCDEFGHIJK");
        qvh::CommandResult r = run(effect(), cmd, source);
        EXPECT_EQ(r.err, PF_Err_NONE) << cmd;
        ASSERT_NE(r.out.sequence_data, nullptr);
        EXPECT_NE(r.out.sequence_data, source);
        EXPECT_EQ(bytesOf(r.out.sequence_data), std::string(1, '\0') + "BCDEFGHIJK") << cmd;
        EXPECT_EQ(bytesOf(source), "ABCDEFGHIJK") << cmd;
        qvh::hostDisposeHandle(r.out.sequence_data);
        qvh::hostDisposeHandle(source);
    }
}

// A two-byte source still gives the full 11 bytes: byte 0 is zeroed, byte 1 ('B') is copied, and
// the nine bytes the source lacks are filled with zeros.
TEST_F(SequenceDataTest, ACopyOfAShortSourceReadsNoFurtherThanItsEnd)
{
    PF_Handle source = handleWith("AB");
    qvh::CommandResult r = run(effect(), PF_Cmd_SEQUENCE_RESETUP, source);
    EXPECT_EQ(r.err, PF_Err_NONE);
    EXPECT_EQ(bytesOf(r.out.sequence_data), std::string(1, '\0') + "B" + std::string(9, '\0'));
    qvh::hostDisposeHandle(r.out.sequence_data);
    qvh::hostDisposeHandle(source);
}

// With no input data, both copying commands and flatten succeed and leave the output null; nothing
// is made up in place of the missing data.
TEST_F(SequenceDataTest, ACopyOfNoSourceReturnsZeroAndStoresNothing)
{
    for (PF_Cmd cmd : {PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_GET_FLATTENED_SEQUENCE_DATA, PF_Cmd_SEQUENCE_FLATTEN}) {
        qvh::CommandResult r = run(effect(), cmd, nullptr);
        EXPECT_EQ(r.err, PF_Err_NONE) << cmd;
        EXPECT_EQ(r.out.sequence_data, nullptr) << cmd;
    }
}

// Flatten replaces the handle: the old one leaves the host's live set and a new one holds the same
// bytes.
TEST_F(SequenceDataTest, FlattenDisposesTheOldHandle)
{
    PF_Handle old = handleWith(kZeros);
    qvh::CommandResult r = run(effect(), PF_Cmd_SEQUENCE_FLATTEN, old);
    EXPECT_EQ(r.err, PF_Err_NONE);
    EXPECT_FALSE(qvh::hostHandles().contains(old));
    EXPECT_EQ(bytesOf(r.out.sequence_data), kZeros);
    qvh::hostDisposeHandle(r.out.sequence_data);
}

// If locking the new handle fails, flatten reports out-of-memory but still hands back the new
// handle and does not dispose of the old one, so the test has to free both.
TEST_F(SequenceDataTest, AFailedLockReturns4StoresTheNewHandleAndKeepsTheOld)
{
    PF_Handle old = handleWith(kZeros);
    qvh::host().faults.failFunction("host_lock_handle", 1);
    qvh::CommandResult r = run(effect(), PF_Cmd_SEQUENCE_FLATTEN, old);
    qvh::host().faults.clear();
    EXPECT_EQ(r.err, PF_Err_OUT_OF_MEMORY);
    EXPECT_TRUE(qvh::hostHandles().contains(old));
    ASSERT_NE(r.out.sequence_data, nullptr);
    EXPECT_NE(r.out.sequence_data, old);
    qvh::hostDisposeHandle(r.out.sequence_data);
    qvh::hostDisposeHandle(old);
}

// Setdown frees the handle it is given, and a null handle is accepted as a no-op.
TEST_F(SequenceDataTest, SetdownDisposesTheHandle)
{
    PF_Handle data = handleWith(kZeros);
    EXPECT_EQ(run(effect(), PF_Cmd_SEQUENCE_SETDOWN, data).err, PF_Err_NONE);
    EXPECT_FALSE(qvh::hostHandles().contains(data));
    EXPECT_EQ(run(effect(), PF_Cmd_SEQUENCE_SETDOWN, nullptr).err, PF_Err_NONE);
}

// ---- through an instance, as the host drives it ----

using InstanceSequenceTest = InstanceTest;

// A new instance's flattened bytes match its live bytes, and a duplicate gets its own handle with
// the same contents, so the two never share storage.
TEST_F(InstanceSequenceTest, EachInstanceGetsItsOwnBytesAndKeepsThemThroughCopiesAndSaves)
{
    ASSERT_NE(instance().sequenceData(), nullptr);
    EXPECT_EQ(bytesOf(instance().sequenceData()), kNewInstance);
    EXPECT_EQ(instance().flattenedSequenceData(), kNewInstance);
    std::unique_ptr<qvh::Instance> copy = instance().duplicate();
    ASSERT_NE(copy->sequenceData(), nullptr);
    EXPECT_NE(copy->sequenceData(), instance().sequenceData());
    EXPECT_EQ(bytesOf(copy->sequenceData()), kNewInstance);
}

// Flatten disposes of the live handle and resetup rebuilds live data from the flattened bytes.
// kNewInstance comes through the round trip unchanged because its first byte, the one copies zero,
// is already zero.
TEST_F(InstanceSequenceTest, FlattenThenResetupGivesLiveDataAgain)
{
    PF_Handle live = instance().sequenceData();
    EXPECT_EQ(instance().flattenSequence().err, PF_Err_NONE);
    EXPECT_TRUE(instance().sequenceFlattened());
    EXPECT_FALSE(qvh::hostHandles().contains(live));
    EXPECT_EQ(instance().resetupSequence().err, PF_Err_NONE);
    EXPECT_FALSE(instance().sequenceFlattened());
    EXPECT_EQ(bytesOf(instance().sequenceData()), kNewInstance);  /* the mark survives a save */
}

// A flatten whose lock fails must leave the instance on its original live handle and still
// unflattened.
TEST_F(InstanceSequenceTest, AFailedFlattenKeepsTheLiveData)
{
    PF_Handle live = instance().sequenceData();
    qvh::host().faults.failFunction("host_lock_handle", 1);
    EXPECT_EQ(instance().flattenSequence().err, PF_Err_OUT_OF_MEMORY);
    qvh::host().faults.clear();
    EXPECT_EQ(instance().sequenceData(), live);
    EXPECT_FALSE(instance().sequenceFlattened());
}

// Creation that fails, first through a failed allocation and then through a missing memory suite,
// throws HostCommandError. Each time, every handle made before the failure is freed, so the live
// count returns to where it started.
TEST_F(InstanceSequenceTest, AnInstanceThatCannotBeMadeLeavesNothing)
{
    std::size_t handles = qvh::hostHandles().live();
    qvh::host().faults.failHandleAllocations(1);
    EXPECT_THROW(qvh::Instance::create(params()), qvh::HostCommandError);
    qvh::host().faults.clear();
    EXPECT_EQ(qvh::hostHandles().live(), handles);
    qvh::host().faults.removeSuite(kAEGPMemorySuite);
    try {
        qvh::Instance::create(params());
        ADD_FAILURE() << "made without a memory suite";
    } catch (const qvh::HostCommandError &e) {
        EXPECT_EQ(e.result.err, 516);
    }
    qvh::host().faults.clear();
    EXPECT_EQ(qvh::hostHandles().live(), handles);
}

} // namespace
