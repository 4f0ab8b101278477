// The trade handlers behind the message processor's dispatch, on the test host's own messages:
// dealer 25's trades against another member's resting order, and the host's notices and results
// of cancellations and modifications of those trades (sent on the test's request). Lines are
// compared whole: words, blanks, tabs and line counts.
#include <gtest/gtest.h>

#include <cstdio>

#include "ldb/razevurodb.h"
#include "tests/orders/trade_fixture.h"

using namespace orderstest;
using testhost::Bytes;

namespace {

// Order numbers travel as doubles; "%.0f" prints them without a fraction or an exponent, so
// 1100000000000001 comes out as those sixteen digits, where std::to_string would add ".000000".
std::string Number(double n) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", n);
    return text;
}

// Holds one trade made in SetUp and the pieces of text expected from it. Tests that need other
// field values edit a copy of the bytes, and notices refer back to the trade through its fill
// number.
class TradeLinesTest : public TradeHostTest {
protected:
    // The dealer's trade of 100 at 100.00, and the start of its notices' and results' details.
    void SetUp() override {
        TradeHostTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check Trade() would run on a host that never came up.
        if (HasFatalFailure()) return;
        trade = Trade();
        // The fill number is a big-endian 32-bit field at offset 96. The lines print it as the
        // trade number, and the host's notices name the trade by it.
        fill = Be32(trade, 96);
        // Ends with a blank, so a case can append its own words directly. The two blanks before
        // "N" belong to the compared text.
        details = ContractText() + " " + ExpiryText() + "  N 100 at 100.00 Trade " + std::to_string(fill) + " ";
    }
    // Read from the session at the time of the call, so the expected lines follow the branch the
    // logon delivered.
    std::string Branch() const { return std::to_string(gApp.m_MarketSession[1].GetShared().nBranchNumber); }
    Bytes trade;
    int32_t fill = 0;
    std::string details;
};

}  // namespace

TEST_F(TradeLinesTest, ATradeConfirmationIsStoredFirstThenShownWithItsExactLinesAndPrinted) {
    const Dispatched d = Dispatch(trade);
    EXPECT_EQ(d.disposition, kDispositionBoth);

    // The row writer had the message before any piece turned a field in place.
    ASSERT_EQ(storeCalls.size(), 1u);
    EXPECT_EQ(storeCalls[0].kind, TradeRowKind::Confirmed);
    EXPECT_FALSE(storeCalls[0].auction);
    // The expected bytes come from the message as the handler receives it, cut to the 296 bytes of
    // the record. A field converted in place before the store call would show up here as a
    // difference.
    const std::vector<uint8_t> handed = HandlerCopy(trade);
    EXPECT_EQ(storeCalls[0].msg, std::vector<uint8_t>(handed.begin(), handed.begin() + 296));
    // The slip is the message as it came, too.
    ASSERT_EQ(slips.trades.size(), 1u);
    EXPECT_EQ(slips.trades[0], std::vector<uint8_t>(handed.begin(), handed.begin() + 296));

    EXPECT_STREQ(d.rec.cCategory, "TRD");
    EXPECT_STREQ(d.rec.cSymbol, Futures().symbol.c_str());
    EXPECT_STREQ(d.rec.cBrokerId, "M0001");
    EXPECT_EQ(d.rec.lExpiryDate, Futures().expiry);
    EXPECT_EQ(d.rec.iLineCount, 2);

    ldb_security_info security{};
    gApp.m_pDB->GetSymbolPrecision(Futures().symbol, &security);
    char amount[48];
    // The amount is quantity times price times the contract's multiplier from the database: with a
    // multiplier of 1, 100 at 100.00 gives "10000.00". Reading the multiplier keeps the expected
    // text right for whatever contract the market holds.
    std::snprintf(amount, sizeof amount, "%.2f", 100.0 * 100 * security.lPriceMultiplier);
    double order = 0;
    // The order number is a big-endian double at offset 40. Its bytes are swapped as an integer
    // first and then copied into the double, because converting the integer by value would give a
    // different number.
    const uint64_t bits = ReadBE64(trade.data() + 40);
    std::memcpy(&order, &bits, sizeof order);
    EXPECT_EQ(d.Line(0), Start(trade, 114) + "TRD : BOUGHT for Ord " + Number(order) + "   O U " + ContractText() + " " +
                             ExpiryText() + " N  100 OF");
    // No account follows "CLI" for this trade, so "Trd" comes right after it. The next test covers
    // the other forms of these words.
    EXPECT_EQ(d.Line(1), "\t\t100 at 100.00 Amt " + std::string(amount) + " CLI Trd " + std::to_string(fill) +
                             "   Usr 25   Br " + Branch() + "  \t");
}

// Sends one buy for each case and compares the second line from the client words to its end, so
// the amount in front of them does not matter here.
TEST_F(TradeLinesTest, TheClientWordsOfATradeFollowItsAccountPanAndParticipant) {
    struct Case {
        const char* name;
        const char* account;
        const char* pan;
        const char* participant;
        std::string words;  // between the amount and "Trd"
    } cases[] = {
        {"a client's account", "AB1234", "", "", "CLI AB1234 "},
        {"a client's account and PAN", "AB1234", "ABCDE1234F", "", "CLI AB1234 PAN ABCDE1234F "},
        {"an account named CLI...", "CLIENT9", "ABCDE1234F", "", "CLI PAN ABCDE1234F "},
        {"the member's own account with a PAN", "M0001", "ABCDE1234F", "", "PAN ABCDE1234F "},
        {"the member's own account", "M0001", "", "", ""},
        {"a participant", "M0001", "", "PART01", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buy below needs an order on the other side to trade against. Without one no trade
        // message would come, and the wait further down would fail instead of the comparison.
        ASSERT_GT(Other(2), 0);
        ORDER_INFO buy = FuturesOrder();
        Put(buy.cAccountNumber, c.account);
        // The account is wrapped in std::string to compare its characters; comparing the two char
        // pointers would not do that. An order on the member's own account also has to carry the
        // matching iProClient.
        if (std::string(c.account) == "M0001") buy.iProClient = 1;
        Put(buy.cPan, c.pan);
        // Left alone when the case names no participant, so the value FuturesOrder put there
        // stays.
        if (*c.participant != '\0') Put(buy.cParticipant, c.participant);
        // Counted before the order goes out. The wait for a larger count makes back() this order's
        // trade and not the one of the previous case.
        const size_t before = OwnMessages(2222).size();
        ASSERT_EQ(Helper().SendOrderRequest(&buy, nullptr), 1);
        ASSERT_TRUE(PumpUntil([&] { return OwnMessages(2222).size() > before; }));
        const Bytes t = OwnMessages(2222).back();
        const std::string line = Dispatch(t).Line(1);
        const std::string from = " Amt ";
        const size_t at = line.find(from);
        ASSERT_NE(at, std::string::npos) << line;
        // Steps over the amount, whose length varies. In "\t\t100 at 100.00 Amt 10000.00 CLI ..."
        // the match is at 15, the amount starts at 20, the blank after it is at 28 and the client
        // words start at 29.
        const size_t words = line.find(' ', at + from.size()) + 1;
        // The participant is printed after the trade number, not among the client words, which is
        // why its case has an empty words entry.
        const std::string pcpt = *c.participant != '\0' ? std::string("Pcpt ") + c.participant + " " : "";
        EXPECT_EQ(line.substr(words), c.words + "Trd " + std::to_string(Be32(t, 96)) + "   " + pcpt + "Usr 25   Br " +
                                          Branch() + "  \t");
    }
}

// What makes a trade a repeat is the row writer's answer, not the message: 0 lets the trade
// through, 1 stops it before the line, the slip and the traded quantity. Both passes therefore use
// the same fill number.
TEST_F(TradeLinesTest, AResentTradeGivesNoLineNoSlipAndNoTradedQuantityInEitherBook) {
    struct Case {
        const char* name;
        char book;
    } cases[] = {{"regular", '1'}, {"auction", '7'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes t = trade;
        // Byte 166 holds the book as a digit character; '7' sends the same trade down the auction
        // path.
        t[166] = static_cast<uint8_t>(c.book);
        // Emptied for each pass, so the sizes checked below count this book's calls and slips
        // alone.
        storeCalls.clear();
        slips.trades.clear();
        TRDQTYDATA before{};
        // The result is not checked, because there may be no entry for this token before the first
        // trade. The zeroed struct then serves as the starting point.
        Helper().LookupTradedQty(Futures().token, &before);

        storeAnswer = 0;
        const Dispatched first = Dispatch(t);
        EXPECT_EQ(first.disposition, kDispositionBoth);
        EXPECT_EQ(slips.trades.size(), 1u);
        TRDQTYDATA after{};
        ASSERT_EQ(Helper().LookupTradedQty(Futures().token, &after), 1);
        // Compared with the quantity before the dispatch because the second pass adds its 100 on
        // top of what the first one left.
        EXPECT_EQ(after.dBought, before.dBought + 100);

        storeAnswer = 1;  // "already stored"
        const Dispatched again = Dispatch(t);
        // The second call proves that the repeat did reach the row writer and was dropped on its
        // answer.
        ASSERT_EQ(storeCalls.size(), 2u);
        EXPECT_EQ(storeCalls[1].auction, c.book == '7');
        EXPECT_EQ(again.disposition, 0);
        EXPECT_EQ(again.Line(0), "");
        // Still the one slip of the first dispatch.
        EXPECT_EQ(slips.trades.size(), 1u);
        TRDQTYDATA still{};
        Helper().LookupTradedQty(Futures().token, &still);
        EXPECT_EQ(still.dBought, after.dBought);
        EXPECT_EQ(still.dSold, after.dSold);
    }
}

TEST_F(TradeLinesTest, AnAuctionTradeShowsGsForItsExpiryAndNoPanAndItsPriceInFull) {
    Bytes t = trade;
    t[166] = '7';
    // Offset 104 is the price in hundredths. At four decimals 300000.00 would be 3000000000, more
    // than the 2147483647 a signed 32-bit int can hold, so a conversion through such an int would
    // print a wrong price.
    WriteBE32(t.data() + 104, 30000000);  // 300000.00: above 214748.3647, within an int's hundredths
    const Dispatched d = Dispatch(t);
    EXPECT_STREQ(d.rec.cSeries, "GS");
    EXPECT_EQ(d.rec.lExpiryDate, -1);
    // The auction form has "GS" in place of the expiry and "A" where the regular line has "N".
    EXPECT_NE(d.Line(0).find(" U " + ContractText() + " GS A  100 OF"), std::string::npos) << d.Line(0);
    // rfind with position 0 can match at the start alone, which makes this a prefix test; the
    // amount and the words after it are left open.
    EXPECT_EQ(d.Line(1).rfind("\t\t100 at 300000.00 Amt ", 0), 0u) << d.Line(1);
}

// Each notice and result of the trade, from the host, through the dispatch.
TEST_F(TradeLinesTest, TheLinesOfTradeCancellationsAndModifications) {
    const std::string s = "   Usr 25   Br ";  // after the trade number, "%ld" and two blanks, a blank
    struct Case {
        const char* name;
        testhost::TradeNotice notice;
        uint8_t marks;  // the user's modification request, before the notice
        std::vector<std::string> lines;
        const char* category = "TRD";
    };
    // Starts from a notice for this test's trade and lets the case change what it needs. The edit
    // parameter is auto, so each lambda can be passed without a wrapper.
    auto notice = [&](int16_t code, auto edit) {
        testhost::TradeNotice n;
        n.code = code;
        n.fillNumber = fill;
        edit(n);
        return n;
    };
    const auto none = [](testhost::TradeNotice&) {};
    const auto fourChanges = [](testhost::TradeNotice& n) {
        n.newQuantity = 60;
        n.buyAccount = "NEWBUY";
        n.sellAccount = "NEWSELL";
        n.buyParticipant = "PARTB";
    };
    // The results' own tail: a single blank before "Usr", where the confirmation has three, and
    // then two blanks and a tab at the end.
    const std::string result = ContractText() + " " + ExpiryText() + "  N 100 at 100.00 Trade " + std::to_string(fill) +
                               " Usr 25   Br " + Branch() + "  \t";
    // The cases run in this order on one and the same trade, so a new one must leave the trade
    // usable for those after it.
    std::vector<Case> cases = {
        {"5441 asked by the buyer", notice(5441, none), 0,
         {"Trade CXL : " + details, "\t\tBUY Trade Cancellation requested \t"}},
        {"5442 asked by both", notice(5442, [](auto& n) { n.requestingSide = '3'; }), 0,
         {"Trade CXL : " + details + "Trade Cancellation requested \t", "\t\tBUY/SELL "}},
        {"5561 of the seller's asking", notice(5561, [](auto& n) { n.requestingSide = '2'; }), 0,
         {"Trade CXL : " + details + "Trade Cancelled \t", "\t\tSELL "}},
        {"5566 without marks or a changed quantity", notice(5566, none), 0, {"Trade MOD : " + details, "\t\tBUY  \t"}},
        {"5566 with a new quantity and accounts", notice(5566, fourChanges),
         0x01 | 0x02 | 0x04,
         {"Trade MOD : " + details,
          "\t\tBUY  Trade qty modified to 60 Acc No to NEWBUY/NEWSELL   ", "\t\tParticipant to  PARTB  \t"}},
        {"5446 with the quantity, both accounts and a participant", notice(5446, fourChanges),
         0x01 | 0x02 | 0x04,
         {"Trade MOD : " + details,
          "\t\tBUY Modification of Trade Qty to 60  Acc No to  NEWBUY / NEWSELL   ",
          "\t\tParticipant to  PARTB / -   REQUESTED \t"}},
        {"5447 with the seller's position flag", notice(5447, [](auto& n) { n.sellOpenClose = 'C'; }), 0x20,
         {"Trade MOD : " + details + "Modification of Position Flag to  -/C   REQUESTED \t", "\t\tBUY "}},
        {"5446 with the covered flags of both", notice(5446, [](auto& n) {
             n.buyCover = 'V';
             n.sellCover = 'V';
         }),
         0x40 | 0x80, {"Trade MOD : " + details, "\t\tBUY Modification of Cover/Uncover Flag to  V/V   REQUESTED \t"}},
        {"2286 without an error", notice(2286, none), 0,
         {"\tTrade CXL :  " + result, "\t\tBUY  Trade CXL request rejected.  by the Exchange.\t"}},
        {"2287 with four changes by the exchange", notice(2287, [](auto& n) {
             n.modifier = 'C';
             n.newQuantity = 60;
             n.buyAccount = "NEWBUY";
             n.pan = "ABCDE1234F";
             n.buyParticipant = "PARTB";
         }),
         0,
         {"Trade MOD :  " + result,
          "\t\tBUY  Modified  Trade Qty to 60  Acc No to NEWBUY  PAN to ABCDE1234F  Participant to PARTB  ",
          "\t\tTrade Modified by Exchange\t"},
         "TMD"},
        {"2288 without an error", notice(2288, none), 0,
         {"Trade MOD : " + result, "\t\tBUY  Request for trade modification rejected  by the Exchange.\t"}},
        // Last: once cancelled, the trade takes no modification.
        {"2282 by the exchange", notice(2282, [](auto& n) { n.modifier = 'C'; }), 0,
         {"\tTrade CXL :  " + result, "\t\tBUY  Trade Cancelled by Exchange\t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.marks != 0) {
            // Turns the mark bits into a pair of orders from which the flags are recorded; a field
            // counts by being filled, not by its value. Marks 0x07 fill the two accounts and the
            // participant and leave the four flag characters at zero.
            ORDER_INFO now{}, changed{};
            now.lTradeNumber = fill;
            now.iTradeSide = 3;
            Put(changed.cAccountNumber, (c.marks & 0x01) ? "X" : "");
            Put(changed.cOpAccountNumber, (c.marks & 0x02) ? "X" : "");
            Put(changed.cTradeParticipant1, (c.marks & 0x04) ? "X" : "");
            changed.cOpenClose = (c.marks & 0x10) ? 'X' : '\0';
            changed.cCoverUncover = (c.marks & 0x40) ? 'X' : '\0';
            changed.cTradeChar1 = (c.marks & 0x20) ? 'X' : '\0';
            changed.cTradeChar2 = (c.marks & 0x80) ? 'X' : '\0';
            Helper().RecordTradeChangeFlags(now, changed);
        }
        const Bytes m = Notice(c.notice);
        // Cleared right before the dispatch, so the count below belongs to this one message.
        storeCalls.clear();
        const Dispatched d = Dispatch(m);
        // A result's row writer has the message before the line turns any of its fields.
        const bool result = c.notice.code >= 2282 && c.notice.code <= 2288;
        // The codes from 2282 to 2288 in the table are results and write one row; the 54xx and
        // 55xx notices write none.
        ASSERT_EQ(storeCalls.size(), result ? 1u : 0u);
        if (result) {
            const std::vector<uint8_t> handed = HandlerCopy(m);
            EXPECT_EQ(storeCalls[0].msg, std::vector<uint8_t>(handed.begin(), handed.begin() + 296));
            EXPECT_EQ(storeCalls[0].code, c.notice.code);
            const TradeRowKind kind = c.notice.code == 2282   ? TradeRowKind::Cancelled
                                      : c.notice.code == 2286 ? TradeRowKind::CancelRejected
                                      : c.notice.code == 2287 ? TradeRowKind::Modified
                                                              : TradeRowKind::ModRejected;
            EXPECT_EQ(storeCalls[0].kind, kind);
        }
        EXPECT_STREQ(d.rec.cCategory, c.category);
        EXPECT_EQ(d.rec.iLineCount, static_cast<int16_t>(c.lines.size()));
        // Only the first line carries the prefix from Start; the lines below begin with their own
        // tabs.
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(d.Line(static_cast<int>(i)), (i == 0 ? Start(m) : std::string()) + c.lines[i]) << "line " << i;
        // The marks are read once: none is left for the trade.
        EXPECT_FALSE(gApp.m_TradeChangeMap.Lookup(fill, nullptr));
    }
    EXPECT_TRUE(host.OrderFaults().empty());
}

TEST_F(TradeLinesTest, ResultsWithErrorsAndAnAuctionRejectionWhoseSideWordIsMissing) {
    const HostTextMap& errors = processor->GetErrorTexts();
    // The expected reasons are taken from the table the processor itself uses, so the test does
    // not depend on their wording.
    const std::string t16690 = LookupHostText(errors, 16690);
    const std::string t16617 = LookupHostText(errors, 16617);
    // With an empty text the comparisons below would also accept a line that shows no reason.
    ASSERT_FALSE(t16690.empty());
    // 2288 with 16690: the reason replaces "BUY" and its two blanks; no tab follows.
    testhost::TradeNotice n;
    n.code = 2288;
    n.fillNumber = fill;
    n.error = 16690;
    const Dispatched rejected = Dispatch(Notice(n));
    EXPECT_EQ(rejected.Line(1), "\t\t" + t16690);

    // The auction book's line 2 has no side word for a side other than buy or sell: the reason
    // still stays behind the line's two tabs.
    n.bookDigit = '7';
    Bytes auction = Notice(n);
    // Offset 68 is the side as a big-endian 16-bit number. It is overwritten in the finished
    // message with 3, which is neither buy (1) nor sell (2).
    WriteBE16(auction.data() + 68, 3);
    const Dispatched odd = Dispatch(auction);
    EXPECT_EQ(odd.Line(1), "\t\t" + t16690);
    EXPECT_STREQ(odd.rec.cSeries, "GS");

    // 2286 with 16617 names the reason on its line and on its own line below.
    n = {};
    n.code = 2286;
    n.fillNumber = fill;
    n.error = 16617;
    const Dispatched cxl = Dispatch(Notice(n));
    EXPECT_EQ(cxl.Line(1), "\t\tBUY  Trade CXL request rejected.  " + t16617 + "\t");
    EXPECT_EQ(cxl.rec.iLineCount, 3);
    EXPECT_EQ(cxl.Line(2), "\t\t" + t16617);
}
