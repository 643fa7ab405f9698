// A save while the running filter holds the rule file open: the save waits it out, or reports
// that the file was not saved, and the file is never left half written.
#include "MessageBoxCatcher.h"
#include "ProductHelpers.h"
#include "RuleFiles.h"
#include "RuleList.h"
#include "RuleStoreTexts.h"
#include "Services.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

namespace {

class HeldRuleFile : public ::testing::Test {
protected:
    // A failed ASSERT leaves the test before the reset at the end of its loop, so the hold is
    // cleared here too and cannot slow later tests.
    void TearDown() override
    {
        SetFilterHoldMs(0);
        StopServiceNow(kFilterService);
    }
};

// Reads the list back through the product's own loader, which ends each line with a line break: a
// saved "old" comes back as "old\r\n".
std::string Stored(const RuleFile& file)
{
    CString text;
    EXPECT_EQ(LoadRuleList(file.path, file.recordWidth, file.useDeviceNames, &text), 1);
    return text.Bytes();
}

} // namespace

TEST_F(HeldRuleFile, TheSaveWaitsOutAShortHoldAndReportsALongOne)
{
    const RuleFile& file = kStrictAllowedTypes;
    struct {
        DWORD holdMs;
        bool saved;
    } cases[] = {
        {2000, true},    // well inside the save's 31 attempts 100 ms apart
        {10000, false},  // far beyond them
    };
    // 31 attempts have 30 gaps of 100 ms, about 3 seconds of waiting: a 2000 ms hold ends within
    // that, a 10000 ms one does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holdMs);
        // The filter is stopped first so that "old" can be written unhindered, and the hold is set
        // before the start it is meant for.
        ASSERT_TRUE(StopServiceNow(kFilterService));
        ASSERT_EQ(SaveRuleList(file.path, 0, file.recordWidth, 0, CString("old")), 1);
        SetFilterHoldMs(c.holdMs);
        ASSERT_TRUE(StartServiceNow(kFilterService));
        // Without this check a save that met no hold would pass the short case and prove nothing.
        ASSERT_EQ(WriteOpenError(file.path), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "the filter does not hold the file";

        MessageBoxCatcher boxes;
        int result = SaveRuleList(file.path, 0, file.recordWidth, 0, CString("new1\r\nnew2"));
        if (c.saved) {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(boxes.Boxes().empty());
            EXPECT_EQ(Stored(file), "new1\r\nnew2\r\n");
        } else {
            EXPECT_EQ(result, 0);
            CString expected;
            expected.Format(kTextSaveFailed, file.path);
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].text, expected.Bytes());
            EXPECT_EQ(boxes.Boxes()[0].style, static_cast<unsigned>(MB_OK | MB_ICONINFORMATION));
            // The failed save must leave the earlier list whole.
            EXPECT_EQ(Stored(file), "old\r\n");
        }
        std::string raw = ReadBytes(file.path);
        // Records have a fixed width, so a remainder means a record was cut short.
        EXPECT_EQ(raw.size() % static_cast<size_t>(file.recordWidth), 0u) << "a partly written file";
        EXPECT_EQ(CountFiles(kConfigFolder, "*.tmp"), 0) << "a temporary file was left behind";
        SetFilterHoldMs(0);
    }
}
