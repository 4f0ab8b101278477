// The common database as the market and system messages change it: the once-a-day reset of the
// index and CCIL tables (6571) and the auction book's status (6581), through their handlers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/wire.h"
#include "net/fomessage.h"
#include "net/othosthelper.h"
#include "resources/resources.h"
#include "tests/ldb/user_fixture.h"

namespace {

// Sends messages 6571 and 6581 through CFOMessage and looks at what they leave in the common
// database. Message builds a buffer, the test fills in the body, and Dispatch passes it to the
// handler the way the header's code and length say. The close message has to empty the index and
// CCIL tables once, guarded by a stored marker, and the auction message has to change a single
// book. Some tests call the database functions directly, to see the return codes that a dispatched
// message does not give back.
class MarketMessagesTest : public UserDbTest {
protected:
    void SetUp() override {
        UserDbTest::SetUp();
        resources::Install();
        gApp.m_MarketSession[1].m_bDownloadComplete.Store(1);
        m_processor = std::make_unique<CFOMessage>();
    }
    void TearDown() override {
        // The processor is released before the base class takes down the fixture it was working
        // with.
        m_processor.reset();
        gApp.m_MarketSession[1].m_bDownloadComplete.Store(0);
        UserDbTest::TearDown();
    }

    // A shown system message of code as the thread handler hands it on: header in host order,
    // body in wire order.
    static std::vector<uint8_t> Message(int16_t code) {
        std::vector<uint8_t> m(kHostMessageBuffer, 0);
        const int16_t length = 200;
        // The code at 10 and the length at 38 are plain copies in host order. Dispatch reads them
        // back the same way, whereas the body is written with WriteBE16.
        std::memcpy(m.data() + 10, &code, 2);
        std::memcpy(m.data() + 38, &length, 2);
        m[37] = 1;
        return m;
    }

    void Dispatch(std::vector<uint8_t>& m) {
        int handled = 0;
        int16_t disposition = 0;
        int16_t code = 0;
        int16_t length = 0;
        std::memcpy(&code, m.data() + 10, 2);
        std::memcpy(&length, m.data() + 38, 2);
        MESSAGE_AREA_RECORD rec{};
        m_processor->DispatchMessage(&handled, m.data(), static_cast<size_t>(length), code, &rec, &disposition);
        // Without this check an unhandled message would look like a handler that rightly changed
        // nothing.
        EXPECT_EQ(1, handled);
    }

    // Puts one row into both tables, so that a reset which empties just one of them shows up in
    // the counts.
    void AddIndexAndCcil(int32_t token) {
        ldb_index_info index{};
        index.lIndexToken = token;
        AddRec(LDB_COMMON, ldbrec::kIndex, index);
        ldb_ccilmarket_info ccil{};
        ccil.lToken = token;
        AddRec(LDB_COMMON, ldbrec::kCcilMarket, ccil);
    }

    size_t IndexCount() { return All<ldb_index_info>(LDB_COMMON, ldbrec::kIndex).size(); }
    size_t CcilCount() { return All<ldb_ccilmarket_info>(LDB_COMMON, ldbrec::kCcilMarket).size(); }

    std::unique_ptr<CFOMessage> m_processor;
};

TEST_F(MarketMessagesTest, TheFirstCloseOfTheDayEmptiesTheIndexAndCcilTablesOnce) {
    ldb_asset_info asset{};
    asset.lAssetToken = 5;
    // A row in a third table of the same database, there to show that the reset does not reach
    // beyond its two tables.
    AddRec(LDB_COMMON, ldbrec::kAsset, asset);
    AddIndexAndCcil(11);
    auto close = Message(6571);
    WriteBE16(close.data() + 76, 0x80);
    Dispatch(close);
    EXPECT_EQ(3, gApp.m_MarketSession[1].GetShared().nNormalStatus[1]);
    EXPECT_EQ(0u, IndexCount());
    EXPECT_EQ(0u, CcilCount());
    EXPECT_EQ(1u, (All<ldb_asset_info>(LDB_COMMON, ldbrec::kAsset).size()));

    // The day's later closes leave what the broadcasts stored since.
    AddIndexAndCcil(12);
    // The very same message is sent again. The marker left by the first one keeps the new rows of
    // token 12 in place.
    Dispatch(close);
    EXPECT_EQ(1u, IndexCount());
    EXPECT_EQ(1u, CcilCount());
    const auto markers = All<ldb_common_marker_info>(LDB_COMMON, ldbrec::kCommonMarker);
    ASSERT_EQ(1u, markers.size());
    EXPECT_EQ(1, markers[0].iMarker);

    // A marker set back to 0 lets the next close empty them again.
    EXPECT_EQ(LDB_OK, m_db.SetCommonResetMarker(0));
    EXPECT_EQ(1u, (All<ldb_common_marker_info>(LDB_COMMON, ldbrec::kCommonMarker).size()));
    Dispatch(close);
    EXPECT_EQ(0u, IndexCount());
    EXPECT_EQ(0u, CcilCount());
}

TEST_F(MarketMessagesTest, ARefusedResetLeavesNeitherTheMarkerNorEmptiedTables) {
    AddIndexAndCcil(11);
    Close(LDB_COMMON);
    // With the database closed the reset reports a failure. It must not leave a marker behind, or
    // the next attempt would take the work as done and the old rows would stay.
    EXPECT_NE(0, m_db.ClearIndexAndCcilOnce());
    EXPECT_EQ(LDB_ABSENT, m_db.SetCommonResetMarker(1));
    Reopen(LDB_COMMON);
    EXPECT_TRUE((All<ldb_common_marker_info>(LDB_COMMON, ldbrec::kCommonMarker).empty()));
    EXPECT_EQ(1u, IndexCount());
    // The next try does it.
    EXPECT_EQ(0, m_db.ClearIndexAndCcilOnce());
    EXPECT_EQ(0u, IndexCount());
}

TEST_F(MarketMessagesTest, AnAuctionStatusChangesTheAuctionBookOfItsSymbolAndAuctionOnly) {
    AddSecurity(Security(1001, "EQ", "ABC", 0, 0, "XX", "GS"));
    // "ABCD" begins with "ABC", so a comparison by prefix would wrongly reach the book of token
    // 1002.
    AddSecurity(Security(1002, "EQ", "ABCD", 0, 0, "XX", "GS"));
    const struct {
        int32_t token;
        int16_t book;
        int16_t auction;
    } books[] = {{1001, 7, 3}, {1001, 7, 4}, {1001, 1, 0}, {1002, 7, 3}};
    for (const auto& b : books) {
        ldb_market_info rec{};
        rec.cSideLetter = 'B';
        // Book 7 with auction 3 and with auction 4 pack to different values, so token 1001 gets
        // three separate records here.
        ASSERT_EQ(LDB_OK, m_db.UpdateMktInfo(b.token, PackMarketAuction(b.book, b.auction), &rec, 1));
    }
    auto status = Message(6581);
    // The symbol field is ten bytes, filled up with blanks, and has to match the stored "ABC"
    // regardless.
    std::memcpy(status.data() + 50, "ABC       ", 10);
    WriteBE16(status.data() + 72, 3);
    status[74] = 'Z';
    WriteBE16(status.data() + 78, 0x80);
    Dispatch(status);
    for (const auto& b : books) {
        ldb_market_info out{};
        ASSERT_EQ(LDB_OK, m_db.GetMarketInfoRecordB(b.token, PackMarketAuction(b.book, b.auction), &out));
        const bool changed = b.token == 1001 && b.book == 7 && b.auction == 3;
        EXPECT_EQ(changed ? 'Z' : 'B', out.cSideLetter) << b.token << " " << b.book << " " << b.auction;
    }
    // No auction book of that number: nothing is written.
    WriteBE16(status.data() + 72, 5);
    EXPECT_EQ(LDB_ABSENT, m_db.UpdateAuctionMktStatus(status.data(), 200));
    // A length of 74 ends just before the status letter at offset 74. The answer is LDB_ABSENT
    // here as well.
    EXPECT_EQ(LDB_ABSENT, m_db.UpdateAuctionMktStatus(status.data(), 74));
}

}  // namespace
