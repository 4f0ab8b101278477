// The market-watch list and the small list and rectangle helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/utility.h"
#include "session/appsession.h"

namespace {

// Each test gets a new session, because the list and its names live in the global gApp.
class MarketWatchListTest : public ::testing::Test {
protected:
    void SetUp() override { CreateSession(); }
    void TearDown() override { DestroySession(); }
    // Fills all five slots. An entry is a number and a value; a negative number marks a closed
    // list, and {0, -1} marks a free slot. Names use the number without its sign, so -2 is called
    // MW2.
    static void SetList(std::vector<std::array<int32_t, 2>> entries) {
        for (size_t i = 0; i < 5; ++i) {
            gApp.m_MarketWatchList[i] = i < entries.size() ? entries[i] : std::array<int32_t, 2>{0, -1};
            gApp.m_strMarketWatchName[i] = i < entries.size() ? "MW" + std::to_string(std::abs(entries[i][0])) : "";
        }
    }
};

TEST_F(MarketWatchListTest, NumbersCountsAndFreeSlots) {
    SetList({{1, 0}, {-2, 0}, {3, 0}});
    // The next number is the lowest one not in use, and a closed list still holds its own: 1, -2
    // and 3 give 4, while 2 and 3 alone give 1.
    EXPECT_EQ(CUtility::GetNextMarketWatchNumber(), 4);
    EXPECT_EQ(CUtility::CountMarketWatchEntries(), 3);
    EXPECT_EQ(CUtility::GetFirstFreeMarketWatchSlot(), 3);
    std::vector<int> open, closed, free;
    EXPECT_EQ(CUtility::GetOpenMarketWatchIds(open), 2);
    EXPECT_EQ(open, (std::vector<int>{1, 3}));
    EXPECT_EQ(CUtility::GetClosedMarketWatchIds(closed, gApp.m_MarketWatchList), 1);
    EXPECT_EQ(closed, std::vector<int>{-2});
    SetList({{2, 0}, {3, 0}});
    EXPECT_EQ(CUtility::GetNextMarketWatchNumber(), 1);
    SetList({{2, 0}, {5, 0}});
    EXPECT_EQ(CUtility::GetFreeMarketWatchNumbers(free), 3);
    EXPECT_EQ(free, (std::vector<int>{1, 3, 4}));
    SetList({{1, 501}, {2, 7}});
    // A stored 501 is read back as 0, while 7 comes back unchanged. The sign of the number asked
    // for is ignored, so -2 finds entry 2, and an unknown number gives -1.
    EXPECT_EQ(CUtility::GetMarketWatchEntryValue(1), 0);
    EXPECT_EQ(CUtility::GetMarketWatchEntryValue(-2), 7);
    EXPECT_EQ(CUtility::GetMarketWatchEntryValue(9), -1);
}

TEST_F(MarketWatchListTest, AddRenameUpdate) {
    SetList({});
    // An empty name asks for a new list, which is named after its number. The result is that
    // number, and a value of -1 is stored as 0.
    EXPECT_EQ(CUtility::AddMarketWatchEntry("", -1), 1);
    EXPECT_EQ(gApp.m_MarketWatchList[0][1], 0);
    EXPECT_EQ(CUtility::AddMarketWatchEntry("", 12), 2);
    std::string name;
    ASSERT_EQ(CUtility::GetMarketWatchName(2, name), 1);
    EXPECT_EQ(name, "MW2");
    // Closing and reopening by name (case ignored).
    EXPECT_EQ(CUtility::UpdateMarketWatchEntry(-2, 0), 1);
    // Closing only turns the sign; the entry keeps its slot and name, which lets the next call
    // reopen it by name. A name that is not in the list gives -1 and adds nothing.
    EXPECT_EQ(gApp.m_MarketWatchList[1][0], -2);
    EXPECT_EQ(CUtility::AddMarketWatchEntry("mw2", 0), 2);
    EXPECT_EQ(gApp.m_MarketWatchList[1][0], 2);
    EXPECT_EQ(CUtility::AddMarketWatchEntry("Nope", 0), -1);

    EXPECT_EQ(CUtility::RenameMarketWatch(2, "Banks"), 1);
    EXPECT_EQ(CUtility::RenameMarketWatch(1, "Banks"), 0);     // taken
    EXPECT_EQ(CUtility::RenameMarketWatch(1, "a,b"), 0);       // would break the stored list
    EXPECT_EQ(CUtility::RenameMarketWatch(1, "x:y"), 0);
    EXPECT_EQ(CUtility::RenameMarketWatch(7, "Free"), 0);
    EXPECT_EQ(CUtility::UpdateMarketWatchEntry(2, 33), 1);
    EXPECT_EQ(gApp.m_MarketWatchList[1][1], 33);
    // Removing the first moves the second up.
    EXPECT_EQ(CUtility::UpdateMarketWatchEntry(1, -1), 1);
    EXPECT_EQ(gApp.m_MarketWatchList[0][0], 2);
    // The names sit in an array of their own and have to move together with the entries, or list 2
    // would take over another list's name. The value -1 is what asks for the removal.
    EXPECT_EQ(gApp.m_strMarketWatchName[0], "Banks");
    EXPECT_EQ(CUtility::CountMarketWatchEntries(), 1);

    // One entry is left, so four more fill the five slots. The next call then reports a full list
    // with 100, which is not a list number.
    for (int i = 0; i < 4; ++i) CUtility::AddMarketWatchEntry("", 0);
    EXPECT_EQ(CUtility::AddMarketWatchEntry("", 0), 100);
}

TEST_F(MarketWatchListTest, RowRecordsSplitsAndRectangles) {
    SetList({{1, 0}, {2, 0}});
    // A valid row for list 2. Each bad row below changes a single field, so a row that is wrongly
    // accepted points straight at the missing check.
    CUtility::MW_ROW_RECORD row{2, 10, 35000, 1, 0, 3};
    EXPECT_EQ(CUtility::IsValidMarketWatchEntry(&row), 1);
    for (auto bad : {CUtility::MW_ROW_RECORD{3, 10, 35000, 1, 0, 3}, CUtility::MW_ROW_RECORD{2, 501, 35000, 1, 0, 3},
                     CUtility::MW_ROW_RECORD{2, 10, 0, 1, 0, 3}, CUtility::MW_ROW_RECORD{2, 10, 35000, 8, 0, 3},
                     CUtility::MW_ROW_RECORD{2, 10, 35000, 1, -1, 3}, CUtility::MW_ROW_RECORD{2, 10, 35000, 1, 0, 4}}) {
        EXPECT_EQ(CUtility::IsValidMarketWatchEntry(&bad), 0);
    }
    EXPECT_EQ(CUtility::IsValidMarketWatchEntry(nullptr), 0);

    std::vector<std::string> f;
    EXPECT_EQ(CUtility::SplitFields(f, "a,b\r\n", ","), 1);
    EXPECT_EQ(f, (std::vector<std::string>{"a", "b"}));
    f.clear();
    // Without a separator the result is 0, but the whole text is still delivered as one field.
    // Only an empty text delivers none, so callers must not take 0 for "no fields".
    EXPECT_EQ(CUtility::SplitFields(f, "abc", ","), 0);
    EXPECT_EQ(f, std::vector<std::string>{"abc"});
    f.clear();
    EXPECT_EQ(CUtility::SplitFields(f, "", ","), 0);
    EXPECT_TRUE(f.empty());

    gApp.m_fXFactor = 2.0f;
    gApp.m_fYFactor = 1.5f;
    RECT r{10, 20, 110, 60};
    // Factor 0 multiplies the right edge by the session's X factor: 110 * 2 = 220, with left still
    // 10. Factor 1000 moves the rectangle by the Y factor and keeps its height: top is 20 * 1.5 =
    // 30 and bottom 30 + 40 = 70.
    EXPECT_EQ(CUtility::ScaleRect(&r, 0, 1000), 1);
    EXPECT_EQ(r.right, 220);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.bottom, 70);
    RECT s{0, 0, 100, 100};
    // Here -1 leaves the width alone, and 0.5 is used directly as the factor: 100 * 0.5 = 50.
    EXPECT_EQ(CUtility::ScaleRect(&s, -1, 0.5f), 1);
    EXPECT_EQ(s.right, 100);
    EXPECT_EQ(s.bottom, 50);
    RECT empty{5, 5, 5, 9};
    // Left and right are both 5, so the rectangle has no width and the call gives 0.
    EXPECT_EQ(CUtility::ScaleRect(&empty, 2, 2), 0);
}

TEST_F(MarketWatchListTest, SelectedContractIsCopiedOut) {
    CONTRACT_SELECTION in{};
    // Filling every byte, padding included, makes the memcmp below a check of the whole record.
    std::memset(&in, 'x', sizeof in);
    gApp.m_Utility.SetSelectedContract(in);
    CONTRACT_SELECTION out{};
    EXPECT_EQ(gApp.m_Utility.GetSelectedContract(&out), 1);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
    EXPECT_EQ(gApp.m_Utility.GetSelectedContract(nullptr), 0);
}

}  // namespace
