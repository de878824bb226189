// The read and the write other parts of the effect make on the stored code,
// and the flat-buffer rule on its own.
#include "base/handle_lock.h"
#include "base/suite_access.h"
#include "common/storage_fixture.h"

namespace {

// Fixture for the read and write tests: each test gets an in-data block from the simulator and a
// SuiteAccess built on first use.
class ExpressionTextTest : public StorageTest {
protected:
    void TearDown() override
    {
        suites_.reset();  /* releases the suites before the fixture counts them */
        // Runs after suites_.reset(), so the base teardown sees the suites already released.
        StorageTest::TearDown();
    }

    qv::SuiteAccess &suites()
    {
        // Built on the first call only, so later calls in the same test return the same
        // SuiteAccess.
        if (!suites_)
            suites_.reset(new qv::SuiteAccess(qvh::host().suites.basicSuite()));
        return *suites_;
    }

    PF_InData in_ = qvh::makeInData();

private:
    std::unique_ptr<qv::SuiteAccess> suites_;
};

// Only one trailing NUL is dropped. For example, "abc\0\0" (5 bytes) gives 4, so the remaining NUL
// counts as text. A lone "\0" gives 0, and a null pointer gives 0 whatever size is passed.
TEST(flatTextLength, DropsOnlyOneTrailingNul)
{
    const struct {
        std::string bytes;
        std::size_t length;
    } cases[] = {
        {"abc", 3}, {Bytes("abc\0", 4), 3}, {Bytes("abc\0\0", 5), 4}, {Bytes("\0", 1), 0}, {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qv::flatTextLength(c.bytes.data(), c.bytes.size()), c.length) << c.bytes;
    EXPECT_EQ(qv::flatTextLength(nullptr, 5), 0u);
}

// "void main(){" is 12 bytes. With its newline, the 24-byte call line, the second newline and "}",
// that makes 39 bytes, not counting a terminator.
TEST(DefaultExpression, IsThePassThroughShaderIn39Bytes)
{
    EXPECT_EQ(std::string(qv::kDefaultExpressionText), "void main(){\noutColor = getColor(uv);\n}");
    EXPECT_EQ(qv::kDefaultExpressionLength, 39u);
    // Fixes ExpressionData at 12 bytes, so any change to its layout fails here.
    EXPECT_EQ(sizeof(qv::ExpressionData), 12u);
}

TEST_F(ExpressionTextTest, ReadGivesExactlyTheStoredBytes)
{
    // Eight stored bytes read back as seven: the inner NUL stays, and only the final one is
    // dropped.
    PF_ArbitraryH h = fromFlat(Bytes("one\0two\0", 8));
    std::string text;
    EXPECT_EQ(qv::readExpressionText(suites(), &in_, h, &text), PF_Err_NONE);
    EXPECT_EQ(text, Bytes("one\0two", 7));
    dispose(h);
}

// Every failure empties the output ("stale" becomes ""). A null handle gives
// PF_Err_UNRECOGNIZED_PARAM_TYPE. A failed AEGP_LockMemHandle passes its own code (55) through. A
// failed host_lock_handle becomes PF_Err_OUT_OF_MEMORY.
TEST_F(ExpressionTextTest, ReadOfNullOrUnlockableValuesFailsWithAnEmptyText)
{
    std::string text = "stale";
    EXPECT_EQ(qv::readExpressionText(suites(), &in_, nullptr, &text), PF_Err_UNRECOGNIZED_PARAM_TYPE);
    EXPECT_EQ(text, "");
    PF_ArbitraryH h = fromFlat("abc");
    qvh::host().faults.failFunction("AEGP_LockMemHandle", 55);
    text = "stale";
    EXPECT_EQ(qv::readExpressionText(suites(), &in_, h, &text), 55);
    EXPECT_EQ(text, "");
    // Cleared between faults, so only one function fails at a time.
    qvh::host().faults.clear();
    qvh::host().faults.failFunction("host_lock_handle", 1);
    EXPECT_EQ(qv::readExpressionText(suites(), &in_, h, &text), PF_Err_OUT_OF_MEMORY);
    qvh::host().faults.clear();
    dispose(h);
}

TEST_F(ExpressionTextTest, WriteReplacesTheTextInPlaceAndKeepsTheInvariant)
{
    // The same handle is rewritten each pass. It grows from "short", then holds an inner NUL, then
    // shrinks to "" (block size 1), then holds UTF-8. Each time the block must be exactly the
    // length plus one, with a NUL after the text.
    PF_ArbitraryH h = fromFlat("short");
    const std::string texts[] = {"a much longer text than before\n\twith 'quotes' and \"more\"",
                                 Bytes("x\0y", 3), "", "\xC3\xA9t\xC3\xA9"};
    for (const std::string &text : texts) {
        EXPECT_EQ(qv::writeExpressionText(suites(), &in_, h, text), PF_Err_NONE);
        Stored s = stored(h);
        EXPECT_EQ(s.text, text);
        EXPECT_EQ(s.length, text.size());
        EXPECT_EQ(s.blockSize, text.size() + 1);
        EXPECT_TRUE(s.nulAfterText);
    }
    dispose(h);
}

TEST_F(ExpressionTextTest, FailedResizeLeavesTheTextAsItWas)
{
    PF_ArbitraryH h = fromFlat("kept");
    // A failed resize returns its code (9), and the stored text must still read "kept".
    qvh::host().faults.failFunction("AEGP_ResizeMemHandle", 9);
    EXPECT_EQ(qv::writeExpressionText(suites(), &in_, h, "new"), 9);
    qvh::host().faults.clear();
    EXPECT_EQ(stored(h).text, "kept");
    dispose(h);
}

TEST_F(ExpressionTextTest, FailedLockAfterAShrinkKeepsReadsInsideTheBlock)
{
    // The 15-byte text is shrunk to "ab" and the relock then fails with 9. Whatever was left
    // behind, the stored length plus its NUL must still fit the block.
    PF_ArbitraryH h = fromFlat("a long old text");
    qvh::host().faults.failFunction("AEGP_LockMemHandle", 9);
    {
        qv::HandleLock lock(&in_, h);
        EXPECT_EQ(qv::SetExpressionText(suites(), lock.as<qv::ExpressionData>(), "ab", 2), 9);
    }
    qvh::host().faults.clear();
    Stored s = stored(h);
    EXPECT_LE(s.length + 1u, s.blockSize);
    dispose(h);
}

TEST_F(ExpressionTextTest, WriteToNullOrUnlockableValuesFails)
{
    // Neither failure may touch the stored text.
    EXPECT_EQ(qv::writeExpressionText(suites(), &in_, nullptr, "x"), PF_Err_UNRECOGNIZED_PARAM_TYPE);
    PF_ArbitraryH h = fromFlat("kept");
    qvh::host().faults.failFunction("host_lock_handle", 1);
    EXPECT_EQ(qv::writeExpressionText(suites(), &in_, h, "x"), PF_Err_OUT_OF_MEMORY);
    qvh::host().faults.clear();
    EXPECT_EQ(stored(h).text, "kept");
    dispose(h);
}

} // namespace
