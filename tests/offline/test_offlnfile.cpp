// The offline order file: lines written from order records byte for byte, saved through the
// text-mode rules (233 and 263 bytes a line on disk), loaded back against the local database of a
// real logon, and every mutation of a saved file loaded without reading past a line.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "offline/offlnordhelper.h"
#include "tests/common/mutations.h"
#include "tests/offline/offline_fixture.h"
#include "tests/orders/order_host_fixture.h"

namespace {

using namespace orderstest;
using namespace offlinetest;
namespace fs = std::filesystem;

std::string Pad(const std::string& text, size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
}

std::string LineText(const OFF_LINE_ORDER_FO& l) { return {reinterpret_cast<const char*>(&l), sizeof l}; }
std::string LineText(const SPD_OFF_LINE_ORDER& l) { return {reinterpret_cast<const char*>(&l), sizeof l}; }

class OfflineFileTest : public OrderHostTest {
protected:
    void SetUp() override {
        OrderHostTest::SetUp();
        if (HasFatalFailure()) return;
        folder = root / "offline";
        fs::create_directories(folder);
        ASSERT_EQ(db->RestoreClients({InventedClient("CLIENT1", "ABCDE1234F")}), 0);
    }

    // A client order on contract c as the edit page fills it: own participant, no remarks.
    ORDER_INFO Order(const testhost::ContractLine& c) const {
        ORDER_INFO o = NewClientOrder(c);
        Put(o.cParticipant, "");
        Put(o.cOERemarks, "BASKET ONE");
        Put(o.cAccountNumber, "CLIENT1");
        o.cCoverUncover = 'U';
        return o;
    }

    std::string Expiry(const testhost::ContractLine& c) const {
        char text[16] = {};
        CUtility::FormatDateTime(c.expiry, text, nullptr);
        return text;
    }

    std::pair<testhost::ContractLine, testhost::ContractLine> SpreadLegs() const {
        const auto [near, far] = offlinetest::SpreadLegs(m_market);
        if (near == nullptr) {
            ADD_FAILURE() << "no spread";
            return {};
        }
        return {*near, *far};
    }

    SPD_ORDER_INFO Spread() const {
        const auto [near, far] = SpreadLegs();
        return SpreadRecord(near, far, "CLIENT1", 100);
    }

    fs::path folder;
};

// The whole line of a plain day order, column by column.
TEST_F(OfflineFileTest, ALineFromAnOrderRecordHoldsEveryFieldAtItsColumn) {
    const testhost::ContractLine& c = Futures();
    COfflnOrdHelperFO helper;
    const OFFLN_DISPLAY row = helper.AddOrderLine(Order(c), -1);
    const std::string expected = Pad("1", 13) + ",O,U," + Pad("1", 2) + ",0," + Pad("1", 2) + "," +
                                 Pad(c.instrument, 6) + "," + Pad(c.symbol, 10) + "," + Pad(Expiry(c), 10) + "," +
                                 Pad("", 11) + "," + Pad("", 2) + "," + Pad("1", 2) + "," + Pad("", 11) + "," +
                                 Pad("", 2) + "," + Pad("Min Fill", 9) + "," + Pad("100.00", 13) + "," +
                                 Pad("TrgPrice", 13) + "," + Pad("100", 9) + "," + Pad("", 9) + "," + Pad("", 12) +
                                 "," + Pad("2", 2) + "," + Pad("CLIENT1", 10) + "," + Pad("BASKET ONE", 24) + "," +
                                 Pad("0", 2) + "," + Pad("", 16) + "," + Pad("", 12) + "\r\n";
    ASSERT_EQ(helper.Lines().size(), 1u);
    EXPECT_EQ(LineText(helper.Lines()[0]), expected);
    EXPECT_EQ(row.lLineIndex, 0);
    EXPECT_EQ(row.lSide, 1);
    EXPECT_STREQ(row.cPrice, "100.00");
    EXPECT_STREQ(row.cAccount, "CLIENT1");
    EXPECT_STREQ(row.cSymbol, c.symbol.c_str());
}

// Each book and each duration in its codes; MARKET and DISCLOSED in any case.
TEST_F(OfflineFileTest, BooksDurationsAndCaptionTextsTakeTheirCodes) {
    struct Case {
        int16_t book, validity;
        const char* goodTill;
        const char* price;
        const char* disclosed;
        const char* book18;
        char mit21;
        const char* duration70;
        const char* column73;
        const char* column98;
        const char* column136;
    };
    const Case cases[] = {
        {1, 1, "", "100.00", "DISCLOSED", "1 ", '0', "1 ", "", "100.00", ""},
        {2, 2, "", "Market", "disclosed", "2 ", '0', "5 ", "", "MKT", ""},
        {3, 3, "", "mArKeT", "50", "3 ", '0', "2 ", "", "MKT", "50"},
        {10, 4, "20JAN2032", "99.95", "Disclosed", "3 ", '1', "4 ", "20JAN2032", "99.95", ""},
        {1, 5, "7", "100.00", "", "1 ", '0', "3 ", "7", "100.00", ""},
    };
    COfflnOrdHelperFO helper;
    for (const Case& k : cases) {
        ORDER_INFO o = Order(Futures());
        o.iBookType = k.book;
        o.iValidity = k.validity;
        Put(o.cGoodTillDate, k.validity == 4 ? k.goodTill : "");
        Put(o.cGoodTillDays, k.validity == 5 ? k.goodTill : "");
        Put(o.cPrice, k.price);
        Put(o.cDisclosedVol, k.disclosed);
        const OFFLN_DISPLAY row = helper.AddOrderLine(o, -1);
        const std::string l = LineText(helper.Lines().back());
        SCOPED_TRACE(k.price);
        EXPECT_EQ(l.substr(18, 2), k.book18);
        EXPECT_EQ(l[21], k.mit21);
        EXPECT_EQ(l.substr(70, 2), k.duration70);
        EXPECT_EQ(l.substr(73, 11), Pad(k.column73, 11));
        EXPECT_EQ(l.substr(98, 13), Pad(k.column98, 13));
        EXPECT_EQ(l.substr(136, 9), Pad(k.column136, 9));
        EXPECT_STREQ(row.cPrice, k.column98);
        // Back as the record the edit page shows.
        ORDER_INFO back{};
        ASSERT_EQ(helper.GetOrderInfo(row.lLineIndex, &back), 1);
        EXPECT_EQ(back.iBookType, k.book);
        EXPECT_EQ(back.iValidity, k.validity);
        EXPECT_EQ(back.iStopLossKind, k.book == 10 ? 3 : k.book == 3 ? 4 : -1);
        EXPECT_STREQ(back.cPrice, k.column98 == std::string("MKT") ? "MARKET" : k.price);
        EXPECT_STREQ(back.cDisclosedVol, *k.column136 ? k.column136 : "DISCLOSED");
        EXPECT_STREQ(back.cStrikePrice, "-1");
        EXPECT_STREQ(back.cOptionType, "XX");
        EXPECT_STREQ(back.cParticipant, gApp.m_MarketSession[1].GetShared().strBrokerId.c_str());
    }
}

// Save, load and save again give the same bytes; each line 233 bytes on disk ending CR CR LF, and
// the results of a saved line come back blank.
TEST_F(OfflineFileTest, SavedLinesLoadBackEqualWithBlankResults) {
    COfflnOrdHelperFO helper;
    for (int i = 0; i < 3; ++i) helper.AddOrderLine(Order(Futures(i)), -1);
    const fs::path first = folder / "basket.txt";
    ASSERT_EQ(helper.SaveFile(first.string()), 0);
    EXPECT_EQ(helper.m_strSavedPath, first.string());
    const std::string bytes = FileBytes(first);
    ASSERT_EQ(bytes.size(), 3u * 233u);
    for (size_t n = 0; n < 3; ++n) EXPECT_EQ(bytes.substr(n * 233 + 230, 3), "\r\r\n");

    // A result written into the file is not loaded back.
    std::string withResult = bytes;
    withResult.replace(201, 6, "123456");
    SetFileBytes(first, withResult);
    COfflnOrdHelperFO again;
    std::vector<OFFLN_DISPLAY> rows;
    ASSERT_EQ(again.LoadFile(first.string(), rows), kOfflnLoaded);
    ASSERT_EQ(rows.size(), 3u);
    for (size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(LineText(again.Lines()[n]), LineText(helper.Lines()[n]));
        EXPECT_EQ(rows[n].lLineIndex, static_cast<int32_t>(n));
    }
    const fs::path second = folder / "again.txt";
    ASSERT_EQ(again.SaveFile(second.string()), 0);
    EXPECT_EQ(FileBytes(second), bytes);
    // A folder that is not there: nothing written and the saved path kept.
    EXPECT_EQ(again.SaveFile((folder / "none" / "x.txt").string()), 1);
    EXPECT_EQ(again.m_strSavedPath, second.string());
}

// Lines typed by hand: a blank first column reads as "1", a client account loses its blanks, and
// a one-character field written two wide shifts the rest of its line.
TEST_F(OfflineFileTest, HandWrittenLinesLoadByTheirCommas) {
    const testhost::ContractLine& c = Futures();
    const std::string contract = c.instrument + "," + c.symbol + "," + Expiry(c) + ",,,";
    const std::string plain = " ,O,U,1,0,1," + contract + "1,,,,100.00,,100,,,2,CL 01,REMARK,0";
    const std::string shifted = "1,O ,U,1,0,1," + contract + "1,,,,100.00,,100,,,2,CL 01,REMARK,0";
    const fs::path file = folder / "hand.txt";
    SetFileBytes(file, plain + "\r\n" + shifted + "\n");
    COfflnOrdHelperFO helper;
    std::vector<OFFLN_DISPLAY> rows;
    // The shifted line moves its contract a field on, where no contract is.
    ASSERT_EQ(helper.LoadFile(file.string(), rows), kOfflnUnknownContract);
    EXPECT_EQ(helper.UnknownContractLine(), 2);

    SetFileBytes(file, plain + "\r\n");
    ASSERT_EQ(helper.LoadFile(file.string(), rows), kOfflnLoaded);
    ASSERT_EQ(rows.size(), 1u);
    const std::string l = LineText(helper.Lines()[0]);
    EXPECT_EQ(l.substr(0, 13), Pad("1", 13));
    EXPECT_EQ(l.substr(162, 10), Pad("CL 01", 10));
    EXPECT_STREQ(rows[0].cAccount, "CL01");
    EXPECT_STREQ(rows[0].cRemarks, "REMARK");
    EXPECT_EQ(rows[0].lSide, 1);
    EXPECT_EQ(l.substr(201, 16), Pad("", 16));
    EXPECT_EQ(l.substr(230, 2), "\r\n");
}

// Loads that refuse: a contract the database does not hold (its line number kept), an empty line,
// a file that is not there. Nothing is left of the lines held before.
TEST_F(OfflineFileTest, RefusedLoadsLeaveNoLine) {
    COfflnOrdHelperFO helper;
    helper.AddOrderLine(Order(Futures()), -1);
    ASSERT_EQ(helper.SaveFile((folder / "good.txt").string()), 0);
    const std::string good = FileBytes(folder / "good.txt");
    std::string unknown = good.substr(0, 233);
    unknown.replace(33, 10, Pad("NOSUCHSYM", 10));

    struct Case {
        const char* name;
        std::string bytes;
        int result;
        int line;
    };
    const Case cases[] = {
        {"unknown contract", good + good + unknown + good, kOfflnUnknownContract, 3},
        {"empty line in the middle", good + "\r\n" + good, kOfflnUnknownContract, 2},
        {"empty last line", good + "\n", kOfflnUnknownContract, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetFileBytes(folder / "in.txt", k.bytes);
        std::vector<OFFLN_DISPLAY> rows(1);
        EXPECT_EQ(helper.LoadFile((folder / "in.txt").string(), rows), k.result);
        EXPECT_TRUE(helper.Lines().empty());
        EXPECT_TRUE(rows.empty());
        EXPECT_EQ(helper.UnknownContractLine(), k.line);
    }
    std::vector<OFFLN_DISPLAY> rows;
    EXPECT_EQ(helper.LoadFile((folder / "missing.txt").string(), rows), kOfflnCannotOpen);
}

// Replacing and removing lines by index.
TEST_F(OfflineFileTest, LinesAreReplacedAndRemovedByIndex) {
    COfflnOrdHelperFO helper;
    for (int i = 0; i < 3; ++i) helper.AddOrderLine(Order(Futures(i)), -1);
    const std::string second = LineText(helper.Lines()[1]);
    const std::string third = LineText(helper.Lines()[2]);

    const OFFLN_DISPLAY none = helper.AddOrderLine(Order(Futures()), 5);
    const OFFLN_DISPLAY zero{};
    EXPECT_EQ(std::memcmp(&none, &zero, sizeof zero), 0);
    EXPECT_EQ(helper.Lines().size(), 3u);

    // A replaced line keeps its first column, whatever it held.
    OFF_LINE_ORDER_FO& first = const_cast<OFF_LINE_ORDER_FO&>(helper.Lines()[0]);
    std::memcpy(first.cLead, "7            ", 13);
    ORDER_INFO sell = Order(Futures(2));
    sell.iBuySell = 2;
    const OFFLN_DISPLAY replaced = helper.AddOrderLine(sell, 0);
    EXPECT_EQ(replaced.lLineIndex, 0);
    EXPECT_EQ(replaced.lSide, 2);
    EXPECT_EQ(LineText(helper.Lines()[0]).substr(0, 13), Pad("7", 13));
    EXPECT_EQ(LineText(helper.Lines()[0]).substr(23, 2), "2 ");

    EXPECT_EQ(helper.RemoveLine(0), 0);
    ASSERT_EQ(helper.Lines().size(), 2u);
    EXPECT_EQ(LineText(helper.Lines()[0]), second);
    EXPECT_EQ(LineText(helper.Lines()[1]), third);
    EXPECT_EQ(helper.RemoveLine(2), -1);
    EXPECT_EQ(helper.RemoveLine(-1), -1);
    ORDER_INFO out{};
    EXPECT_EQ(helper.GetOrderInfo(2, &out), 0);
    helper.ClearLines();
    EXPECT_TRUE(helper.Lines().empty());
}

// Spread lines: 263 bytes on disk, loaded back equal; a file of longer lines is rewritten shorter.
TEST_F(OfflineFileTest, SpreadLinesSaveLoadAndRewriteTheFile) {
    const auto [near, far] = SpreadLegs();
    COfflnOrdHelperFO helper;
    const SPD_OFFLN_DISPLAY row = helper.AddSpreadLine(Spread(), -1);
    EXPECT_EQ(row.lSpreadKind, 1);
    EXPECT_STREQ(row.cSymbol1, near.symbol.c_str());
    EXPECT_STREQ(row.cExpiry2, Expiry(far).c_str());
    EXPECT_STREQ(row.cQuantity1, "100");
    EXPECT_STREQ(row.cPriceDiff, "0.05");
    const std::string l = LineText(helper.SpreadLines()[0]);
    EXPECT_EQ(l.substr(0, 24), Pad("1", 13) + "," + Pad("1", 2) + "," + Pad("1", 2) + ",O,U,");
    EXPECT_EQ(l.substr(24, 2), "1 ");
    EXPECT_EQ(l.substr(95, 2), "2 ");
    EXPECT_EQ(l.substr(45, 10), Pad(Expiry(near), 10));
    EXPECT_EQ(l.substr(81, 9), Pad("100", 9));
    EXPECT_EQ(l.substr(152, 9), Pad("", 9));
    EXPECT_EQ(l.substr(162, 13), Pad("0.05", 13));
    EXPECT_EQ(l.substr(176, 2), "2 ");
    EXPECT_EQ(l.substr(179, 10), Pad("CLIENT1", 10));
    EXPECT_EQ(l.substr(203, 24), Pad("", 24));
    EXPECT_EQ(l.substr(228, 2), "0 ");
    EXPECT_EQ(l.substr(260, 2), "\r\n");

    helper.AddSpreadLine(Spread(), -1);
    const fs::path file = folder / "spdbasket.txt";
    ASSERT_EQ(helper.SaveSpreadFile(file.string()), 0);
    const std::string bytes = FileBytes(file);
    ASSERT_EQ(bytes.size(), 2u * 263u);
    EXPECT_EQ(bytes.substr(260, 3), "\r\r\n");

    COfflnOrdHelperFO again;
    std::vector<SPD_OFFLN_DISPLAY> rows;
    ASSERT_EQ(again.LoadSpreadFile(file.string(), rows), kOfflnLoaded);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(LineText(again.SpreadLines()[1]), LineText(helper.SpreadLines()[1]));
    EXPECT_STREQ(rows[1].cAccount, "CLIENT1");
    EXPECT_EQ(rows[1].lLineIndex, 1);
    SPD_ORDER_INFO back{};
    ASSERT_EQ(again.GetSpreadOrderInfo(0, &back), 1);
    EXPECT_EQ(back.lSpreadKind, 1);
    EXPECT_EQ(back.Legs[1].lBuySell, 2);
    EXPECT_EQ(back.Legs[0].lQuantity, 100);
    EXPECT_STREQ(back.Legs[1].cPrice, "0.05");
    EXPECT_EQ(back.lClientMark, 1);

    // Lines with text past their last field: the rewrite ends the file at its new end.
    std::string longer;
    for (int n = 0; n < 2; ++n) longer += bytes.substr(static_cast<size_t>(n) * 263, 230) + std::string(80, 'Z') + "\r\n";
    SetFileBytes(file, longer);
    again.ClearSpreadLines();
    rows.clear();
    ASSERT_EQ(again.LoadSpreadFile(file.string(), rows), kOfflnLoaded);
    EXPECT_EQ(FileBytes(file), bytes);

    // A leg with a strike is no spread contract; the line is named.
    std::string strike = bytes;
    strike.replace(263 + 56, 4, "1000");
    SetFileBytes(file, strike);
    again.ClearSpreadLines();
    EXPECT_EQ(again.LoadSpreadFile(file.string(), rows), kOfflnUnknownContract);
    EXPECT_EQ(again.UnknownContractLine(), 2);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(FileBytes(file), strike);
}

// Every mutation of a saved regular and a saved spread file loads to a result code, holding one row
// per line kept; the sanitizer stops any read past a line.
TEST_F(OfflineFileTest, MutatedFilesLoadToAResultCode) {
    COfflnOrdHelperFO maker;
    maker.AddOrderLine(Order(Futures(0)), -1);
    maker.AddOrderLine(Order(Futures(1)), -1);
    maker.AddSpreadLine(Spread(), -1);
    ASSERT_EQ(maker.SaveFile((folder / "seed.txt").string()), 0);
    ASSERT_EQ(maker.SaveSpreadFile((folder / "spdseed.txt").string()), 0);
    std::mt19937 rng(92);
    const fs::path file = folder / "mutated.txt";
    for (const bool spread : {false, true}) {
        const std::string seed = FileBytes(folder / (spread ? "spdseed.txt" : "seed.txt"));
        robust::ForEachMutation(robust::Bytes(seed.begin(), seed.end()), {}, rng, 150, [&](const robust::Bytes& b) {
            SetFileBytes(file, std::string(b.begin(), b.end()));
            COfflnOrdHelperFO helper;
            int result = 0;
            size_t rows = 0, lines = 0;
            if (spread) {
                std::vector<SPD_OFFLN_DISPLAY> r;
                result = helper.LoadSpreadFile(file.string(), r);
                rows = r.size();
                lines = helper.SpreadLines().size();
            } else {
                std::vector<OFFLN_DISPLAY> r;
                result = helper.LoadFile(file.string(), r);
                rows = r.size();
                lines = helper.Lines().size();
            }
            ASSERT_TRUE(result == kOfflnLoaded || result == kOfflnUnknownContract) << result;
            EXPECT_EQ(rows, lines);
        });
    }
}

}  // namespace
