// The market watch's stored lines and rows: placeholders taken over, lines not doubled, and rows
// filled from the security master or the stored market picture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ldb/user_fixture.h"

namespace {

// The tests write watch lines and rows on market 0 through m_db, then compare what is stored with
// what went in. A write changes the record already there or takes over a placeholder, and it adds
// a new record only when its create argument is set. Much of a row is reached by byte offset, so
// Row writes its values at fixed places and At and TextAt read them back from the same ones.
class WatchRowsTest : public UserDbTest {
protected:
    // The second further value is one more than the first, so 9 gives 9 and 10 and a mix-up of the
    // two fields would show.
    static ldb_watch_composition Line(int16_t a, int16_t b, int32_t token, int16_t book = 1, int32_t further = 0) {
        ldb_watch_composition l{};
        l.iLine1 = a;
        l.iLine2 = b;
        l.lToken = token;
        l.iBookType = book;
        l.lFurther = further;
        l.lFurther2 = further + 1;
        return l;
    }
    // The record is zeroed first, which ends the short texts: FUTIDX fills bytes 8 to 13 and byte
    // 14 stays zero. The 16 characters at 164 have no terminator of their own.
    static ldb_watch_info Row(int32_t lastTraded) {
        ldb_watch_info r{};
        auto* b = reinterpret_cast<uint8_t*>(&r);
        std::memcpy(b + 8, "FUTIDX", 6);
        std::memcpy(b + 15, "NIVRA", 5);
        std::memcpy(b + 29, "CE", 2);
        std::memcpy(b + 64, &lastTraded, 4);
        const int32_t strike = 500;
        std::memcpy(b + 36, &strike, 4);
        std::memcpy(b + 164, "AUCTION TEXT 16B", 16);
        return r;
    }
    // The result points to the one row kept in the fixture, so it holds these values only until
    // the next call.
    const ldb_watch_info* RowPtr(int32_t lastTraded) {
        m_row = Row(lastTraded);
        return &m_row;
    }
    ldb_watch_info m_row{};
    // The value is copied out byte by byte, so the offset need not be aligned for an int32_t.
    static int32_t At(const ldb_watch_info& r, size_t offset) {
        int32_t v;
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + offset, 4);
        return v;
    }
    // Reading stops at the first zero byte, so the offset must be the start of a terminated text.
    static std::string TextAt(const ldb_watch_info& r, size_t offset) {
        return reinterpret_cast<const char*>(&r) + offset;
    }
    std::vector<ldb_watch_info> Rows() { return All<ldb_watch_info>(0, ldbrec::kWatchInfo); }
    std::vector<ldb_watch_composition> Lines() { return All<ldb_watch_composition>(0, ldbrec::kWatchComposition); }
};

TEST_F(WatchRowsTest, ALineIsAddedOnceUnlessDuplicatesAreAskedFor) {
    ldb_watch_composition first{};
    EXPECT_EQ(LDB_ABSENT, m_db.IsCompEmpty(&first, 0));
    EXPECT_EQ(LDB_OK, m_db.AddWatchCompLine(Line(1, 0, 1001, 5, 9), 0, 0));
    // The line numbers 1 and 0 are what make this a duplicate; the other token does not help.
    EXPECT_EQ(LDB_EXISTS, m_db.AddWatchCompLine(Line(1, 0, 1002), 0, 0));
    ASSERT_EQ(1u, Lines().size());
    // The last argument asks for duplicates. This line has book 2, so its further value 9 is
    // dropped on the way in.
    EXPECT_EQ(LDB_OK, m_db.AddWatchCompLine(Line(1, 0, 1002, 2, 9), 0, 1));
    const auto lines = Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(9, lines[0].lFurther);
    EXPECT_EQ(10, lines[0].lFurther2);
    EXPECT_EQ(0, lines[1].lFurther);  // only books 5 and 7 keep their further values
    ASSERT_EQ(LDB_OK, m_db.IsCompEmpty(&first, 0));
    EXPECT_EQ(1001, first.lToken);
}

TEST_F(WatchRowsTest, APlaceholderLineIsTakenOverAndWithoutCreateNothingElseIsWritten) {
    int16_t status = 77;
    // The first argument packs both line numbers: 3 in the low 16 bits and 1 in the high ones. The
    // call answers 1 whether or not it wrote, so only the status tells: it stays 77 when nothing
    // was stored and becomes 0 when the line was.
    EXPECT_EQ(1, m_db.WriteWatchCompLine(3 | (1 << 16), Line(3, 1, 1001), &status, 0, 0));
    EXPECT_EQ(77, status);
    EXPECT_TRUE(Lines().empty());
    ASSERT_EQ(LDB_OK, m_db.AddWatchCompLine(Line(-1, 0, 0), 0, 0));
    EXPECT_EQ(1, m_db.WriteWatchCompLine(3 | (1 << 16), Line(3, 1, 1001), &status, 0, 0));
    EXPECT_EQ(0, status);
    auto lines = Lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(3, lines[0].iLine1);
    EXPECT_EQ(1, lines[0].iLine2);
    EXPECT_EQ(1001, lines[0].lToken);
    // The line now exists: the next write changes it in place.
    EXPECT_EQ(1, m_db.WriteWatchCompLine(3 | (1 << 16), Line(3, 1, 1005), &status, 0, 0));
    EXPECT_EQ(1005, Lines()[0].lToken);
    EXPECT_EQ(1, m_db.WriteWatchCompLine(4, Line(4, 0, 1006), &status, 0, 1));
    EXPECT_EQ(2u, Lines().size());
}

TEST_F(WatchRowsTest, APlaceholderRowIsReusedAndOnlyCreateAddsARow) {
    ASSERT_EQ(LDB_OK, m_db.AddWatchPlaceholderRow(0, 0));
    auto rows = Rows();
    ASSERT_EQ(1u, rows.size());
    // Token 0 with book type -1 is the key of a placeholder row, and its texts are filled with
    // asterisks.
    EXPECT_EQ(0, rows[0].lToken);
    EXPECT_EQ(-1, rows[0].iBookType);
    EXPECT_EQ("******", TextAt(rows[0], 8));
    EXPECT_EQ("**********", TextAt(rows[0], 15));
    EXPECT_EQ("**", TextAt(rows[0], 26));
    EXPECT_EQ("**", TextAt(rows[0], 29));
    EXPECT_EQ("   ", TextAt(rows[0], 42));

    // Book 1 keeps neither the further value 55 nor the text at the end of the row, so both are
    // checked to be empty below.
    EXPECT_EQ(0, m_db.WriteWatchRow(1001, 1, 55, RowPtr(1500), 0, 0));
    rows = Rows();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(1001, rows[0].lToken);
    EXPECT_EQ(1, rows[0].iBookType);
    EXPECT_EQ(0, rows[0].lFurther);
    EXPECT_EQ("NIVRA", TextAt(rows[0], 15));
    EXPECT_EQ(1500, At(rows[0], 64));
    EXPECT_EQ(0, rows[0].cRest[0]);

    // No row of the security and no placeholder: only create writes one.
    EXPECT_EQ(LDB_ABSENT, m_db.WriteWatchRow(1002, 5, 8, RowPtr(1600), 0, 0));
    EXPECT_EQ(1u, Rows().size());
    EXPECT_EQ(0, m_db.WriteWatchRow(1002, 5, 8, RowPtr(1600), 0, 1));
    // For book 5 the further value is part of the key: 8 and 9 are two rows of one security. The
    // next write, again with 8, must change the first of them and leave 1700 in the other.
    EXPECT_EQ(0, m_db.WriteWatchRow(1002, 5, 9, RowPtr(1700), 0, 1));
    EXPECT_EQ(0, m_db.WriteWatchRow(1002, 5, 8, RowPtr(1800), 0, 0));
    rows = Rows();
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(8, rows[1].lFurther);
    EXPECT_EQ(1800, At(rows[1], 64));
    // These 16 characters fill their place without a terminator, so the length is given
    // explicitly.
    EXPECT_EQ("AUCTION TEXT 16B", std::string(rows[1].cRest, 16));
    EXPECT_EQ(1700, At(rows[2], 64));
}

// A batch of new rows looks for a placeholder only until it finds none, and a placeholder made
// later in the same batch, or before the next batch, is still taken over.
TEST_F(WatchRowsTest, ABatchTakesOverAPlaceholderMadeAfterItFoundNone) {
    auto tokens = [this] {
        std::vector<int32_t> out;
        for (const ldb_watch_info& r : Rows()) out.push_back(r.lToken);
        return out;
    };
    ASSERT_EQ(LDB_OK, m_db.BeginWriteBatch(0));
    EXPECT_EQ(0, m_db.WriteWatchRow(2001, 1, 0, RowPtr(100), 0, 1));
    EXPECT_EQ(0, m_db.WriteWatchRow(2002, 1, 0, RowPtr(200), 0, 1));
    ASSERT_EQ(LDB_OK, m_db.AddWatchPlaceholderRow(0, 0));
    // The two writes before found no placeholder and added rows. This one must look again and take
    // over the new placeholder, or a token 0 would be left in the list.
    EXPECT_EQ(0, m_db.WriteWatchRow(2003, 1, 0, RowPtr(300), 0, 1));
    // A placeholder-keyed row written by the batch is one too.
    ldb_watch_info made = Row(400);
    EXPECT_EQ(0, m_db.WriteWatchRow(0, -1, 0, &made, 0, 1));
    EXPECT_EQ(0, m_db.WriteWatchRow(2004, 1, 0, RowPtr(500), 0, 1));
    ASSERT_EQ(LDB_OK, m_db.EndWriteBatch(0));
    // Six calls leave four rows, because 2003 and 2004 each replaced a placeholder.
    EXPECT_EQ((std::vector<int32_t>{2001, 2002, 2003, 2004}), tokens());

    ASSERT_EQ(LDB_OK, m_db.AddWatchPlaceholderRow(0, 0));
    ASSERT_EQ(LDB_OK, m_db.BeginWriteBatch(0));
    EXPECT_EQ(0, m_db.WriteWatchRow(2005, 1, 0, RowPtr(600), 0, 1));
    // The only placeholder went to 2005, so this row is added.
    EXPECT_EQ(0, m_db.WriteWatchRow(2006, 1, 0, RowPtr(700), 0, 1));
    ASSERT_EQ(LDB_OK, m_db.EndWriteBatch(0));
    EXPECT_EQ((std::vector<int32_t>{2001, 2002, 2003, 2004, 2005, 2006}), tokens());
}

// A reload saves every row and line of the watch, most of them as they stand: those are not
// written again (the table's write stamp, which readers follow, stays), and a change is.
TEST_F(WatchRowsTest, ARowOrLineSavedAsItStandsIsNotWrittenAgain) {
    // The stamp moves when the table is written, so comparing it before and after shows a write
    // even if the contents are the same.
    auto stamp = [this](int rectype) { return m_db.AppDatabase().RecordTypeStamp(rectype, m_db.GetDBContext(0)); };
    ASSERT_EQ(0, m_db.WriteWatchRow(1001, 1, 0, RowPtr(1500), 0, 1));
    int16_t status = -1;
    m_db.WriteWatchCompLine(1, Line(1, 0, 1001), &status, 0, 1);
    ASSERT_EQ(0, status);
    struct Save {
        const char* what;
        int32_t lastTraded;
        int32_t token;
        bool rewritesRow;
        bool rewritesLine;
    };
    // Each save is compared with what the one before left: 1600 is a change the first time and
    // none the second, and the last save changes only the token of the line.
    for (const Save& save :
         {Save{"the same", 1500, 1001, false, false}, Save{"another price", 1600, 1001, true, false},
          Save{"the same again", 1600, 1001, false, false}, Save{"another contract", 1600, 1002, false, true}}) {
        const uint64_t rowsBefore = stamp(ldbrec::kWatchInfo);
        const uint64_t linesBefore = stamp(ldbrec::kWatchComposition);
        EXPECT_EQ(0, m_db.WriteWatchRow(1001, 1, 0, RowPtr(save.lastTraded), 0, 0)) << save.what;
        // Setting the status to -1 first shows that the call reports 0 even when it has nothing to
        // rewrite.
        status = -1;
        m_db.WriteWatchCompLine(1, Line(1, 0, save.token), &status, 0, 0);
        EXPECT_EQ(0, status) << save.what;
        EXPECT_EQ(save.rewritesRow, stamp(ldbrec::kWatchInfo) != rowsBefore) << save.what;
        EXPECT_EQ(save.rewritesLine, stamp(ldbrec::kWatchComposition) != linesBefore) << save.what;
        const auto rows = Rows();
        ASSERT_EQ(1u, rows.size());
        EXPECT_EQ(save.lastTraded, At(rows[0], 64)) << save.what;
        const auto lines = Lines();
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(save.token, lines[0].lToken) << save.what;
    }
}

TEST_F(WatchRowsTest, ARowTakesItsTextsFromTheSecurityOrItsValuesFromTheMarketPicture) {
    AddSecurity(Security(1001, "OPTIDX", "BANKNIVRA", 2000000000, 500, "CE"));
    ldb_market_info mi{};
    mi.lToken = 1001;
    mi.iMarketType = 1;
    mi.VolTradedToday = 321;
    mi.LastTradeQty = 25;
    mi.ClosingPrice = 1400;
    mi.HighPrice = 1650;
    mi.LowPrice = 1350;
    AddRec(LDB_COMMON, ldbrec::kMarketInfo, mi);

    int16_t status = 77;
    ldb_watch_info row = Row(1500);
    // The last two arguments choose the security master and allow creating a row. Here the values
    // come from the market picture and the row is new.
    EXPECT_EQ(0, m_db.WriteWatchRowWithMarketData(1001, 1, 0, &row, &status, 0, 0, 1));
    EXPECT_EQ(0, status);
    auto rows = Rows();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(1500, At(rows[0], 64));
    EXPECT_EQ(25, At(rows[0], 76));
    EXPECT_EQ(321, At(rows[0], 80));
    EXPECT_EQ(1650, At(rows[0], 96));
    EXPECT_EQ(1350, At(rows[0], 100));
    // The change is the row's last price less the picture's closing price: 1500 - 1400 = 100.
    EXPECT_EQ(100, At(rows[0], 104));
    // The text is the caller's FUTIDX although the security says OPTIDX, so the market picture
    // fills values and no texts.
    EXPECT_EQ("FUTIDX", TextAt(rows[0], 8));

    // From the security master: the contract's own texts.
    EXPECT_EQ(0, m_db.WriteWatchRowWithMarketData(1001, 1, 0, &row, &status, 0, 1, 0));
    rows = Rows();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ("OPTIDX", TextAt(rows[0], 8));
    EXPECT_EQ("BANKNIVRA", TextAt(rows[0], 15));
    EXPECT_EQ("CE", TextAt(rows[0], 29));
    EXPECT_EQ(2000000000, At(rows[0], 32));
    EXPECT_EQ(1500, At(rows[0], 64));  // the market values stay as they were

    // Nothing there and no create: the caller's status comes back untouched.
    status = 42;
    // The return value is the caller's status itself, so 42 comes back when nothing is written.
    EXPECT_EQ(42, m_db.WriteWatchRowWithMarketData(1009, 1, 0, &row, &status, 0, 0, 0));
    EXPECT_EQ(1u, Rows().size());
}

}  // namespace
