// The previous-trades models against the dealer's real trades: made at the test host, stored by the
// real row store after a real logon, paged and totalled as the previous trades window asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/wire.h"
#include "ldb/rdmdb.h"
#include "platform/msgbox.h"
#include "platform/sound.h"
#include "testhost/marketdata.h"
#include "tests/trades/trades_fixture.h"
#include "trades/prevtrdmodel.h"

namespace {

using tradestest::TradesFixture;
using Page = std::vector<std::string>;

// A text field of the record; a text of the field's full width (an account) has no NUL.
void PutText(char* field, size_t width, const std::string& text) {
    // Clears the whole field first, so a short text is followed by zero bytes and nothing of an
    // earlier value stays behind it. Text longer than the field is cut at its width: "CLIENT1" in
    // a ten-byte field gives seven characters and three zeros.
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(text.size(), width));
}
// The argument must be the array member itself, since its size comes from sizeof: a pointer would
// give the pointer's size and cut the text to that.
#define PUT(field, text) PutText(field, sizeof field, text)

// Common ground of the model tests. A test logs on, makes trades at the host and waits for their
// rows in the store, then runs an inquiry over the contract in selection and compares page, totals
// and message. The helpers below build both the input records and the expected pages.
class PrevTradesModelTest : public TradesFixture {
protected:
    // The strike is changed after the base has built the market and before the tests log on, so
    // the terminal gets the changed contract with the rest of the market.
    void SetUp() override {
        TradesFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(options.empty());
        // An option whose strike a double holds only as 0.28999...
        for (testhost::ContractLine& c : market.contracts)
            if (c.token == options[0].token) c.strike = 29;
        // The fixture's own copy must agree with the market's line: Contract(options[0]) writes
        // the inquiry's strike text from this one, while the host gets the other.
        options[0].strike = 29;
        host.SetMarket(market);
        // The hook counts sounds in a member of this object, so TearDown has to take it out again
        // before the fixture goes.
        platform::SetSoundHook([this](const platform::SoundRecord&) {
            ++beeps;
            return TRUE;
        });
    }
    void TearDown() override {
        platform::SetSoundHook(nullptr);
        TradesFixture::TearDown();
    }
    // The header's record for contract c, as the inquiry window's header holds it.
    static INQUIRY_CONTRACT Contract(const testhost::ContractLine& c, const char* letter = "N") {
        // The record starts zeroed, so fields not set here, such as the auction number, stay clear
        // until a test fills them.
        INQUIRY_CONTRACT s{};
        s.lToken = c.token;
        PUT(s.cMarketLetter, letter);
        PUT(s.cInstrumentName, c.instrument);
        PUT(s.cSymbol, c.symbol);
        PUT(s.cSeries, "XX");
        PUT(s.cExpiryDate, Expiry(c.expiry));
        // Looking for "OPT" from position 0 only makes this a prefix test: the name has to start
        // with it, not merely contain it.
        const bool option = c.instrument.rfind("OPT", 0) == 0;
        // A contract that is not an option keeps "-1" as its strike and "XX" as its option type.
        // An option's strike is held in hundredths, so 29 is written as "0.29".
        char strike[16] = "-1";
        if (option) std::snprintf(strike, sizeof strike, "%.2f", c.strike / 100.0);
        PUT(s.cStrikePrice, strike);
        PUT(s.cOptionType, option ? c.optionType : std::string("XX"));
        return s;
    }
    PREVTRD_FILTER Filter(const char* account = "ALL", const char* user = "25", const char* branch = "1") {
        PREVTRD_FILTER f{};
        // The filter points at the fixture's selection instead of copying it. A test must
        // therefore fill selection before StartInquiry, and a walk over contracts writes the
        // contract it found back into the same record.
        f.pSelection = &selection;
        PUT(f.cBrokerId, "M0001");
        PUT(f.cBranch, branch);
        PUT(f.cUserId, user);
        PUT(f.cAccount, account);
        // 'A' in both fields lets trades of either kind through; TotalsAndFilters replaces them
        // one at a time with 'V', 'O' and 'C'.
        f.cOpenClose = 'A';
        f.cCoverUncover = 'A';
        return f;
    }
    // "B<fill>" or "S<fill>" of each row of the page, top first.
    static Page Rows(const CPrimaryOTInq& m) {
        // Reads the page from the top and stops at the first row not marked valid, after m_nRows
        // rows or after four, whichever comes first. An empty result thus means that no row is
        // shown.
        Page out;
        for (int i = 0; i < m.m_nRows && i < 4; ++i) {
            const PRVTRD_ROW_FO& r = m.m_FORows[i];
            if (!r.nValid) break;
            out.push_back((r.iBuySell == 1 ? "B" : "S") + std::to_string(r.lFillNumber));
        }
        return out;
    }
    static Page Of(const std::vector<int32_t>& fills, const char* side, size_t from, size_t count) {
        // Cuts an expected page out of the fills in the order they were made. A range running past
        // the end gives a shorter page, and one starting past it an empty page: nine buys from
        // index 8, count 4, give one row.
        Page out;
        for (size_t i = from; i < from + count && i < fills.size(); ++i) out.push_back(side + std::to_string(fills[i]));
        return out;
    }
    static Page Join(Page a, const Page& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // The message the window would show, then cleared as it does.
    static int Message(CPrimaryOTInq& m) {
        // Reading a message resets it to 0, so the next check sees only what a later call has set.
        // The value -1 is left in place: it is what the model holds while an inquiry is out at the
        // host.
        const int id = m.m_nMessageId;
        if (id != -1) m.m_nMessageId = 0;
        return id;
    }
    // The dealer's trades of the fixture: quantities and prices vary so that totals tell them apart.
    struct Made {
        // The fill numbers keep the order in which the trades were made, which is the order the
        // expected pages use. Values are quantity times price in whole units, with the price in
        // hundredths divided by 100.
        std::vector<int32_t> buys, sells;
        int64_t buyQty = 0, sellQty = 0;
        double buyValue = 0, sellValue = 0;
    };
    // Makes the buys first and then the sells, with one index running through both. For 3 buys and
    // 2 sells the buys are 50 at 100.00, 100 at 100.05 and 150 at 100.10: quantity 300, value
    // 30020. The sells are 50 at 100.15 and 100 at 100.20: quantity 150, value 15027.50.
    Made MakeTrades(const testhost::ContractLine& c, int buys, int sells, const char* account = "CLIENT1") {
        Made m;
        for (int i = 0; i < buys + sells; ++i) {
            const int16_t side = i < buys ? 1 : 2;
            const int32_t qty = 50 * (1 + i % 3);
            const int32_t price = 10000 + 5 * i;
            const int32_t fill = Trade(c, side, qty, account, false, price);
            (side == 1 ? m.buys : m.sells).push_back(fill);
            (side == 1 ? m.buyQty : m.sellQty) += qty;
            (side == 1 ? m.buyValue : m.sellValue) += qty * (price / 100.0);
        }
        // The log shows a trade from the host's message; its row is stored on the message server's
        // thread: wait for every row before a page reads the store.
        std::vector<int32_t> fills = m.buys;
        fills.insert(fills.end(), m.sells.begin(), m.sells.end());
        // A failed read counts as "not yet" and is tried again on the next round. EXPECT is used
        // because an ASSERT returns without a value and so can't stand in a function that returns
        // one.
        EXPECT_TRUE(PumpUntil([&] {
            std::vector<ldb_order_info> rows;
            if (gApp.m_pDB->GetDisplayRecordsForPrvTrdVList(rows) != 0) return false;
            size_t stored = 0;
            // Each fill is looked for by itself, so rows of earlier calls in the store don't count
            // towards this call's total.
            for (int32_t f : fills)
                stored += std::any_of(rows.begin(), rows.end(), [f](const ldb_order_info& r) { return r.lFillNumber == f; });
            return stored == fills.size();
        }));
        return m;
    }

    // One record for all models of a test. A second inquiry on another contract overwrites what
    // the first one pointed at, so tests finish with one model before they refill it for the next.
    INQUIRY_CONTRACT selection{};
    int beeps = 0;
};

// The paging of one contract: buys before sells, four a page, both ends and back.
TEST_F(PrevTradesModelTest, PagesOfAContractBuysBeforeSellsBothWays) {
    LogOnAs("25", "Deal@025");
    // An ASSERT that fails inside a called helper returns only from that helper; without this
    // check the test would go on without a logon.
    ASSERT_FALSE(HasFatalFailure());
    // Fifteen trades make pages of 4, 4, 4 and 3 rows. The trades on the second future must not
    // turn up in them, and serve afterwards as the short list.
    const Made a = MakeTrades(futures[0], 9, 6);
    const Made b = MakeTrades(futures[1], 3, 2);
    ASSERT_FALSE(HasFatalFailure());

    CFOPrevTrd model;
    selection = Contract(futures[0]);
    ASSERT_EQ(model.StartInquiry(Filter(), 1), 1);
    EXPECT_EQ(Message(model), 0);
    const Page p1 = Of(a.buys, "B", 0, 4), p2 = Of(a.buys, "B", 4, 4);
    // The third page crosses from one side to the other: the ninth buy, then the first three
    // sells. The fourth holds the three sells that are left.
    const Page p3 = Join(Of(a.buys, "B", 8, 1), Of(a.sells, "S", 0, 3)), p4 = Of(a.sells, "S", 3, 3);
    // End does not show that short fourth page but a full one closing with the last trade: the
    // third to the sixth sell.
    const Page last = Of(a.sells, "S", 2, 4);
    EXPECT_EQ(Rows(model), p1);

    // A page key, the page it must leave on show and the message it must leave behind, with 0 for
    // none.
    struct Step {
        const char* key;
        int (CPrimaryOTInq::*op)();
        Page page;
        int message;
    };
    // The steps run in order on one model, each starting from the page the step before it left.
    // Paging beyond either end keeps the page and only sets a message, so the PgUp after the
    // failed PgDn still goes from the fourth page to the third.
    const std::vector<Step> steps = {
        {"PgDn", &CPrimaryOTInq::ShowNextPage, p2, 0},
        {"PgDn", &CPrimaryOTInq::ShowNextPage, p3, 0},
        {"PgDn", &CPrimaryOTInq::ShowNextPage, p4, 0},
        {"PgDn past the end", &CPrimaryOTInq::ShowNextPage, p4, 61235},
        {"PgUp", &CPrimaryOTInq::ShowPreviousPage, p3, 0},
        {"PgUp", &CPrimaryOTInq::ShowPreviousPage, p2, 0},
        {"PgUp", &CPrimaryOTInq::ShowPreviousPage, p1, 0},
        {"PgUp on the first page", &CPrimaryOTInq::ShowPreviousPage, p1, 65088},
        {"End", &CPrimaryOTInq::ShowLastPage, last, 0},
        {"Home", &CPrimaryOTInq::ShowFirstPage, p1, 0},
    };
    for (const Step& s : steps) {
        (model.*s.op)();
        // The rows are compared before the message is read, and reading it clears it, so a message
        // at one end can't be taken for the next step's.
        EXPECT_EQ(Rows(model), s.page) << s.key;
        EXPECT_EQ(Message(model), s.message) << s.key;
    }
    // Nothing of the local road went to the host.
    EXPECT_TRUE(Received(1060).empty());
    // No display window of type 34 exists yet to take the page.
    platform::ClearMessageBoxRecords();
    EXPECT_EQ(model.ShowTradesWindowFO(model.m_ContractText, model.m_Totals, model.m_TradeStats, model.m_FORows,
                                       model.m_nSecurityStatus, 1),
              0);
    // The count is asserted first because the next line reads the first record.
    ASSERT_EQ(platform::MessageBoxRecords().size(), 1u);
    EXPECT_EQ(platform::MessageBoxRecords()[0].text, "Can not display more tasks");

    CFOPrevTrd small;
    selection = Contract(futures[1]);
    ASSERT_EQ(small.StartInquiry(Filter(), 1), 1);
    // Three buys and two sells: the first page takes all the buys and one sell, and the two row
    // counters describe this page, not the whole list, which has two sells.
    EXPECT_EQ(Rows(small), Join(Of(b.buys, "B", 0, 3), Of(b.sells, "S", 0, 1)));
    EXPECT_EQ(small.m_nBuyRows, 3);
    EXPECT_EQ(small.m_nSellRows, 1);
    // End on the whole of a short list changes nothing.
    small.ShowNextPage();
    EXPECT_EQ(Rows(small), Of(b.sells, "S", 1, 1));
    // With the last trade on show, End leaves the single row as it is. It does not move back to
    // fill the page with four, as it did for the long list when pressed on its first page.
    EXPECT_EQ(small.m_bAtEnd, 1);
    EXPECT_EQ(small.ShowLastPage(), 0);
    EXPECT_EQ(Rows(small), Of(b.sells, "S", 1, 1));
}

// Totals and averages of every passing trade; the account, cover and time filters.
TEST_F(PrevTradesModelTest, TotalsAndFilters) {
    LogOnAs("25", "Deal@025");
    ASSERT_FALSE(HasFatalFailure());
    // Seven trades on one contract: five for a client and two on the member's own id "M0001". The
    // account filters below differ only in which of these two groups they take.
    const Made clients = MakeTrades(futures[0], 3, 2);
    const Made own = MakeTrades(futures[0], 1, 1, "M0001");
    ASSERT_FALSE(HasFatalFailure());

    // The field rows is the length of the first page; the counts, quantities and values are those
    // of the totals, which go beyond the page.
    struct Case {
        const char* account;
        char cover;
        char openClose;
        size_t rows;
        int32_t buyCount, sellCount;
        int64_t buyQty, sellQty;
        double buyValue, sellValue;
    };
    const double allBuy = clients.buyValue + own.buyValue, allSell = clients.sellValue + own.sellValue;
    // With "ALL", four buys and three sells pass, yet the page shows only four rows. "ALL CLIENT"
    // drops the trades on "M0001" and "PRO" takes just those. "CLIENT1" gives the same as "ALL
    // CLIENT" because it is the only client account traded here.
    const std::vector<Case> cases = {
        {"ALL", 'A', 'A', 4, 4, 3, clients.buyQty + own.buyQty, clients.sellQty + own.sellQty, allBuy, allSell},
        {"ALL CLIENT", 'A', 'A', 4, 3, 2, clients.buyQty, clients.sellQty, clients.buyValue, clients.sellValue},
        {"PRO", 'A', 'A', 2, 1, 1, own.buyQty, own.sellQty, own.buyValue, own.sellValue},
        {"CLIENT1", 'A', 'A', 4, 3, 2, clients.buyQty, clients.sellQty, clients.buyValue, clients.sellValue},
        // The host's trades are all uncovered: a covered page is empty, the totals are not filtered.
        {"ALL", 'V', 'A', 0, 4, 3, clients.buyQty + own.buyQty, clients.sellQty + own.sellQty, allBuy, allSell},
        // ... and all open: 'O' passes them, 'C' none, in the page and the totals alike.
        {"ALL", 'A', 'O', 4, 4, 3, clients.buyQty + own.buyQty, clients.sellQty + own.sellQty, allBuy, allSell},
        {"ALL", 'A', 'C', 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A new model for each case, so no totals can carry over from the case before.
        CFOPrevTrd model;
        selection = Contract(futures[0]);
        PREVTRD_FILTER f = Filter(c.account);
        f.cCoverUncover = c.cover;
        f.cOpenClose = c.openClose;
        ASSERT_EQ(model.StartInquiry(f, 1), 1) << c.account;
        EXPECT_EQ(Rows(model).size(), c.rows) << c.account << " " << c.cover << " " << c.openClose;
        // With nothing passing there is no average to compare: the expected one would divide by a
        // quantity of zero.
        if (c.buyQty == 0) {
            EXPECT_EQ(model.m_Totals.nBuyCount + model.m_Totals.nSellCount, 0) << c.openClose;
            continue;
        }
        const PRVTRD_TOTALS& t = model.m_Totals;
        EXPECT_EQ(t.nBuyCount, c.buyCount) << c.account;
        EXPECT_EQ(t.nSellCount, c.sellCount) << c.account;
        EXPECT_EQ(t.nBuyQty, c.buyQty) << c.account;
        EXPECT_EQ(t.nSellQty, c.sellQty) << c.account;
        EXPECT_NEAR(t.dBuyValue, c.buyValue, 1e-6) << c.account;
        EXPECT_NEAR(t.dSellValue, c.sellValue, 1e-6) << c.account;
        // The average is weighted by quantity, not taken over the trades. For the client's buys it
        // is 30020 / 300, about 100.0667, where a plain mean of the three prices would give
        // 100.05.
        EXPECT_NEAR(t.dBuyAverage, c.buyValue / static_cast<double>(c.buyQty), 1e-9) << c.account;
        EXPECT_NEAR(t.dSellAverage, c.sellValue / static_cast<double>(c.sellQty), 1e-9) << c.account;
    }

    // The times: checked before anything is read.
    const int32_t now = testhost::HostNow();
    // A time window that must be refused, and the message it is refused with.
    struct TimeCase {
        int32_t start, end;
        int message;
    };
    // In turn: a start without an end, a start two hours ahead, an end five minutes before its
    // start, and an end without a start. Zero in either field means that this time was not given.
    for (const TimeCase& t : std::vector<TimeCase>{{now - 600, 0, 65271},
                                                   {now + 7200, now + 7300, 65278},
                                                   {now - 600, now - 900, 65095},
                                                   {0, now, 65289}}) {
        CFOPrevTrd model;
        selection = Contract(futures[0]);
        PREVTRD_FILTER f = Filter();
        f.lStartTime = t.start;
        f.lEndTime = t.end;
        // A refused window returns 0, gives its message and leaves the page empty.
        EXPECT_EQ(model.StartInquiry(f, 1), 0) << t.message;
        EXPECT_EQ(Message(model), t.message);
        EXPECT_TRUE(Rows(model).empty()) << t.message;
    }
    // A window around the trades finds them all.
    CFOPrevTrd timed;
    selection = Contract(futures[0]);
    PREVTRD_FILTER f = Filter();
    f.lStartTime = now - 3600;
    f.lEndTime = now + 3600;
    ASSERT_EQ(timed.StartInquiry(f, 1), 1);
    EXPECT_EQ(Message(timed), 0);
    // Four buys and three sells: an hour to each side of now leaves out none of the seven.
    EXPECT_EQ(timed.m_Totals.nBuyCount + timed.m_Totals.nSellCount, 7);
}

// Pages of one inquiry count the totals once; a trade stored since, another filter or another
// contract counts them again.
TEST_F(PrevTradesModelTest, TotalsFollowTheStoreTheFilterAndTheContractBetweenPages) {
    LogOnAs("25", "Deal@025");
    ASSERT_FALSE(HasFatalFailure());
    const Made a = MakeTrades(futures[0], 5, 0);
    const Made b = MakeTrades(futures[1], 2, 1);
    ASSERT_FALSE(HasFatalFailure());

    CFOPrevTrd model;
    // Filled by the third step and read by the expectations from then on. This is why an
    // expectation is a function called after its action rather than a value worked out when the
    // table is built.
    Made later;
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<Made()> expected;
    };
    // An ASSERT in this lambda leaves only the lambda, so the loop below checks for a failure
    // after each action. The model is reused on purpose: a new one would have no earlier totals to
    // keep by mistake.
    auto start = [&](const testhost::ContractLine& c, const char* account) {
        selection = Contract(c);
        ASSERT_EQ(model.StartInquiry(Filter(account), 1), 1);
    };
    // Works on a copy of x, so the trades in a and later stay as they were and can be added again
    // by the next step.
    auto sum = [](const Made& x, const Made& y) {
        Made m = x;
        m.buys.insert(m.buys.end(), y.buys.begin(), y.buys.end());
        m.sells.insert(m.sells.end(), y.sells.begin(), y.sells.end());
        m.buyQty += y.buyQty, m.sellQty += y.sellQty, m.buyValue += y.buyValue, m.sellValue += y.sellValue;
        return m;
    };
    // The expected counts run 5 buys and 0 sells, the same after PgDn, then 5 and 2 once two sells
    // are stored, and the same at End. "PRO" then gives nothing, since these trades are for
    // "CLIENT1", and the other future gives 2 and 1.
    const std::vector<Step> steps = {
        {"start", [&] { start(futures[0], "ALL"); }, [&] { return a; }},
        {"PgDn", [&] { model.ShowNextPage(); }, [&] { return a; }},
        {"PgUp after two more trades",
         [&] {
             // MakeTrades comes back only after waiting for both rows in the store, so the page
             // key that follows finds them there.
             later = MakeTrades(futures[0], 0, 2);
             model.ShowPreviousPage();
         },
         [&] { return sum(a, later); }},
        {"End", [&] { model.ShowLastPage(); }, [&] { return sum(a, later); }},
        {"another account", [&] { start(futures[0], "PRO"); }, [] { return Made{}; }},
        {"another contract", [&] { start(futures[1], "ALL"); }, [&] { return b; }},
    };
    for (const Step& s : steps) {
        s.act();
        ASSERT_FALSE(HasFatalFailure()) << s.what;
        const Made m = s.expected();
        const PRVTRD_TOTALS& t = model.m_Totals;
        EXPECT_EQ(t.nBuyCount, static_cast<int32_t>(m.buys.size())) << s.what;
        EXPECT_EQ(t.nSellCount, static_cast<int32_t>(m.sells.size())) << s.what;
        EXPECT_EQ(t.nBuyQty, m.buyQty) << s.what;
        EXPECT_EQ(t.nSellQty, m.sellQty) << s.what;
        EXPECT_NEAR(t.dBuyValue, m.buyValue, 1e-6) << s.what;
        EXPECT_NEAR(t.dSellValue, m.sellValue, 1e-6) << s.what;
    }
}

// An option of strike 0.29 is keyed 29 hundredths, not 28: its trades are found.
TEST_F(PrevTradesModelTest, AnOptionOfStrikeTwentyNineHundredthsIsFound) {
    LogOnAs("25", "Deal@025");
    ASSERT_FALSE(HasFatalFailure());
    // In a double, 0.29 times 100 comes out just below 29. Cutting it to a whole number would give
    // 28, and an inquiry with that key would miss both trades made here.
    const Made made = MakeTrades(options[0], 1, 1);
    ASSERT_FALSE(HasFatalFailure());
    CFOPrevTrd model;
    selection = Contract(options[0]);
    // Makes sure that the inquiry really carries the strike this test is about before its result
    // is judged.
    ASSERT_STREQ(selection.cStrikePrice, "0.29");
    ASSERT_EQ(model.StartInquiry(Filter(), 1), 1);
    EXPECT_EQ(Message(model), 0);
    EXPECT_EQ(Rows(model), Join(Of(made.buys, "B", 0, 1), Of(made.sells, "S", 0, 1)));
    EXPECT_EQ(model.m_Totals.nBuyCount, 1);
    // The strike stands as text at offset 46 of the contract text and ends it there, as the
    // comparison runs to the closing zero.
    EXPECT_STREQ(model.m_ContractText + 46, "0.29");
}

// The contract's statistics come from its stored market information, else a 1140 asks the host.
TEST_F(PrevTradesModelTest, StatisticsFromTheStoreOrElseAskedOfTheHost) {
    LogOnAs("25", "Deal@025");
    ASSERT_FALSE(HasFatalFailure());
    MakeTrades(futures[0], 1, 0);
    ASSERT_FALSE(HasFatalFailure());
    // Drops what the host got during logon and trading, so a 1140 found below belongs to this
    // inquiry.
    host.ClearReceived();
    CFOPrevTrd model;
    selection = Contract(futures[0]);
    ASSERT_EQ(model.StartInquiry(Filter(), 1), 1);
    ldb_market_info info{};
    // The test reads the store with the same token, 1 and 0 that the request carries at bytes 40,
    // 44 and 46. Whether a record is there decides which of the two outcomes is expected.
    ldb_market_info_idx_mkttkbkau key{futures[0].token, 1, 0};
    if (gApp.m_pDB->GetPrvTrdStatusInfo(&key, &info) == LDB_OK) {
        EXPECT_EQ(model.m_TradeStats.lToken, futures[0].token);
        EXPECT_EQ(model.m_TradeStats.lLastTradedPrice, info.LastTradedPrice);
        EXPECT_EQ(model.m_TradeStats.lTotalTradedQty, info.VolTradedToday);
        EXPECT_TRUE(Received(1140).empty());
    } else {
        // The request travels by messages, so it is waited for. Its 48 bytes are a 40-byte header,
        // the four-byte token and two two-byte numbers.
        ASSERT_TRUE(PumpUntil([&] { return !Received(1140).empty(); }));
        const testhost::Bytes r = Received(1140).front();
        ASSERT_EQ(r.size(), 48u);
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 40)), futures[0].token);
        EXPECT_EQ(ReadBE16(r.data() + 44), 1);
        EXPECT_EQ(ReadBE16(r.data() + 46), 0);
        EXPECT_EQ(model.m_bRequestPending, 1);
        // The statistics already bear the asked token while the answer is still pending.
        EXPECT_EQ(model.m_TradeStats.lToken, futures[0].token);
    }
}

// Without symbol and expiry the model walks the contracts with the dealer's trades.
TEST_F(PrevTradesModelTest, TheWalkOverTheContractsWithTrades) {
    LogOnAs("25", "Deal@025");
    ASSERT_FALSE(HasFatalFailure());
    // The two futures in the order the walk takes them: by symbol, then expiry.
    std::vector<testhost::ContractLine> two = {futures[0], futures[1]};
    std::sort(two.begin(), two.end(), [](const auto& x, const auto& y) {
        return x.symbol != y.symbol ? x.symbol < y.symbol : x.expiry < y.expiry;
    });
    // The contract the walk takes second is traded first, so a walk in the order of trading would
    // fail the checks below.
    const Made second = MakeTrades(two[1], 1, 0);
    const Made first = MakeTrades(two[0], 5, 0);
    ASSERT_FALSE(HasFatalFailure());

    CFOPrevTrd model;
    selection = Contract(two[0]);
    PUT(selection.cSymbol, "");
    PUT(selection.cExpiryDate, "");
    // A walk returns 0 even when it finds trades, unlike an inquiry on a named contract, which
    // returns 1. Success shows in the message, the page and m_bAllContracts.
    ASSERT_EQ(model.StartInquiry(Filter(), 1), 0);
    EXPECT_EQ(Message(model), 0);
    EXPECT_EQ(model.m_bAllContracts, 1);
    // The contract found is written into the record the filter points at, which is how the caller
    // learns which contract the page belongs to.
    EXPECT_EQ(std::string(selection.cSymbol), two[0].symbol);
    EXPECT_EQ(std::string(selection.cExpiryDate), Expiry(two[0].expiry));
    EXPECT_EQ(Rows(model), Of(first.buys, "B", 0, 4));
    // The first contract has five buys, four on the first page and one here. The next Page Down
    // has nothing left on this contract and so moves on instead of giving the end message 61235.
    model.ShowNextPage();
    EXPECT_EQ(Rows(model), Of(first.buys, "B", 4, 1));
    // Past the end of the first contract: the next one.
    model.ShowNextPage();
    EXPECT_EQ(Message(model), 0);
    EXPECT_EQ(std::string(selection.cSymbol), two[1].symbol);
    EXPECT_EQ(std::string(selection.cExpiryDate), Expiry(two[1].expiry));
    EXPECT_EQ(Rows(model), Of(second.buys, "B", 0, 1));
    EXPECT_TRUE(Received(1060).empty());

    // Another user's walk is not the dealer's to make.
    CFOPrevTrd other;
    selection = Contract(two[0]);
    // These two texts also count as a contract not filled in: the inquiry is treated as a walk,
    // and is refused because user 26 is not the one logged on.
    PUT(selection.cSymbol, "SYMBOL");
    PUT(selection.cExpiryDate, "DDMMMYYYY");
    other.StartInquiry(Filter("ALL", "26"), 1);
    EXPECT_EQ(Message(other), 61231);
    EXPECT_TRUE(Rows(other).empty());
}

// A control user's inquiry goes to the host; the page keys send their directions.
TEST_F(PrevTradesModelTest, AControlUserAsksTheHostAndPagesByDirection) {
    LogOnAsControl();
    ASSERT_FALSE(HasFatalFailure());
    host.ClearReceived();
    CFOPrevTrd model;
    selection = Contract(futures[0]);
    // "PRO" goes as the member's own id.
    ASSERT_EQ(model.StartInquiry(Filter("PRO", "25", "1"), 1), 1);
    // An id of -1 together with the pending flag marks an inquiry sent but not yet answered. It is
    // compared directly, since Message would return it unchanged anyway.
    EXPECT_EQ(model.m_nMessageId, -1);
    EXPECT_EQ(model.m_bRequestPending, 1);
    ASSERT_TRUE(PumpUntil([&] { return Received(1060).size() == 1; }));
    const testhost::Bytes first = Received(1060)[0];
    // The 90 bytes are a 40-byte header and a body of numbers in network order and texts padded
    // with spaces: token at 40, member at 46, branch at 52, user at 54, account at 58, page key at
    // 78, then side, open or close and direction at 86 to 88.
    ASSERT_EQ(first.size(), 90u);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(first.data() + 40)), futures[0].token);
    EXPECT_EQ(ReadBE16(first.data() + 44), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.data() + 46), 5), "M0001");
    EXPECT_EQ(ReadBE16(first.data() + 52), 1);
    EXPECT_EQ(ReadBE32(first.data() + 54), 25u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.data() + 58), 10), "M0001     ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.data() + 78), 8), "        ");
    EXPECT_EQ(first[86], '1');
    EXPECT_EQ(first[87], '0');
    // The first request has a blank direction; only the page keys below put a letter there.
    EXPECT_EQ(first[88], ' ');
    EXPECT_EQ(first[89], '0');

    // A page method and the letter its request must carry at byte 88.
    struct Key {
        int (CPrimaryOTInq::*op)();
        char direction;
    };
    for (const Key& k : std::vector<Key>{{&CPrimaryOTInq::ShowFirstPage, 'H'},
                                         {&CPrimaryOTInq::ShowLastPage, 'E'},
                                         {&CPrimaryOTInq::ShowPreviousPage, 'U'},
                                         {&CPrimaryOTInq::ShowNextPage, 'D'}}) {
        // Counting before the key and waiting for exactly one more ties the last request received
        // to this key.
        const size_t before = Received(1060).size();
        EXPECT_EQ((model.*k.op)(), 0) << k.direction;
        ASSERT_TRUE(PumpUntil([&] { return Received(1060).size() == before + 1; })) << k.direction;
        const testhost::Bytes r = Received(1060).back();
        EXPECT_EQ(r[88], k.direction);
        // The page is empty until the window puts the host's rows in: the host starts from the top.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 78), 8), "        ") << k.direction;
        EXPECT_EQ(r[86], '1') << k.direction;
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 40)), futures[0].token);
    }
}

// The road by user type: a corporate manager asking another branch goes to the host when the
// system information says so; an inquiry user's keys beep. (The logon refuses an administrator.)
TEST_F(PrevTradesModelTest, TheRoadByUserType) {
    // The inquiry user has to be known to the host before the last case logs on with it.
    host.AddLogonUser(41, "Inqr@041", 3, "M0001", 1, "INQUIRY FORTY ONE");
    // The flag sends tells whether 1060 requests must reach the host, and beeps whether the page
    // keys must sound. In no case are both set; with neither, the inquiry stays at the terminal in
    // silence.
    struct Case {
        const char* user;
        const char* password;
        const char* askedUser;
        const char* askedBranch;
        bool hostFlag;
        bool sends;
        bool beeps;
    };
    // The first two cases differ only in the host's flag, so the flag alone turns the corporate
    // manager's inquiry from the host to the terminal.
    const std::vector<Case> cases = {
        {"20", "Corp@020", "26", "2", true, true, false},
        {"20", "Corp@020", "26", "2", false, false, false},
        {"41", "Inqr@041", "25", "1", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + (c.hostFlag ? " flag" : " no flag"));
        testhost::SystemInfoValues info;
        // The two values differ in the single bit 0x80: 0xBC is 0x3C with that bit set. The other
        // flags stay the same in both cases.
        info.flags = c.hostFlag ? 0xBC : 0x3C;
        host.SetSystemInfo(info);
        LogOnAs(c.user, c.password);
        ASSERT_FALSE(HasFatalFailure());
        host.ClearReceived();
        // Reset after the logon, so that sounds made while logging on are not counted.
        beeps = 0;
        {
            // The inner block ends the model's life before the sign-off that follows.
            CFOPrevTrd model;
            selection = Contract(futures[0]);
            model.StartInquiry(Filter("ALL", c.askedUser, c.askedBranch), 1);
            model.ShowNextPage();
            model.ShowPreviousPage();
            model.ShowFirstPage();
            // Gives a request that was sent by mistake the chance to arrive before the check that
            // there is none.
            platform::PumpMessages();
            if (c.sends) {
                ASSERT_TRUE(PumpUntil([&] { return Received(1060).size() >= 2; }));
            } else {
                EXPECT_TRUE(Received(1060).empty());
            }
            // Each of the three page keys beeps once for an inquiry user.
            EXPECT_EQ(beeps, c.beeps ? 3 : 0);
        }
        // Each case logs on as its own user, so the session has to be closed before the next turn.
        SignOff();
        ASSERT_FALSE(HasFatalFailure());
    }
}

// The capital market: an auction inquiry needs its number; another user's walk needs a symbol.
TEST_F(PrevTradesModelTest, CapitalMarketChecksBeforeReadingOrSending) {
    LogOnAs("25", "Deal@025");
    ASSERT_FALSE(HasFatalFailure());
    host.ClearReceived();
    // A future will do here although the model is the capital market's: the inquiry is refused
    // before the contract is looked up.
    const testhost::ContractLine& c = futures[0];
    CCMPrevTrd model;
    selection = Contract(c, "A");
    PUT(selection.cSeries, "GS");
    EXPECT_EQ(model.StartInquiry(Filter(), 1), 0);
    EXPECT_EQ(Message(model), 10023);
    // After the refused start the page keys must stay quiet too: none of the four may send a
    // request or bring up a row.
    for (int (CPrimaryOTInq::*op)() : {&CPrimaryOTInq::ShowNextPage, &CPrimaryOTInq::ShowPreviousPage,
                                       &CPrimaryOTInq::ShowFirstPage, &CPrimaryOTInq::ShowLastPage})
        (model.*op)();
    platform::PumpMessages();
    EXPECT_TRUE(Received(1060).empty());
    EXPECT_TRUE(Received(1140).empty());
    EXPECT_TRUE(Rows(model).empty());

    CCMPrevTrd walk;
    selection = Contract(c, "N");
    PUT(selection.cSymbol, "SYMBOL");
    // User 26 of branch 2 while user 25 is logged on. The capital market refuses such a walk with
    // a message of its own, 57603, where the futures model gives 61231.
    walk.StartInquiry(Filter("ALL", "26", "2"), 1);
    EXPECT_EQ(Message(walk), 57603);
}

// The capital market's auctions: the market with the auction book's security "KESTRA" in series
// "GS" and a second one, "ANVELO", whose symbol the walk takes first.
class AuctionPrevTradesTest : public PrevTradesModelTest {
protected:
    // The first token is that of a security the host's market already has and is used to find it;
    // the second belongs to the copy that SetUp adds, and must differ from it.
    static constexpr int32_t kKestra = 801;
    static constexpr int32_t kAnvelo = 802;
    void SetUp() override {
        PrevTradesModelTest::SetUp();
        if (HasFatalFailure()) return;
        // Replaces the market built by the base, with its changed option strike, by one that has
        // the auction contracts. The host gets it only at the end, when the second security is in
        // it.
        testhost::MarketSpec spec = orderstest::OrderAppMarketSpec();
        spec.rateAndAuctionContracts = true;
        market = testhost::BuildHostMarket(spec);
        // Takes each expiry through its text and back, so it has the time of day that the terminal
        // gives to that text and the two sides agree on it.
        for (testhost::ContractLine& c : market.contracts)
            if (c.expiry > 0) c.expiry = CUtility::ExpiryTextToSeconds(Expiry(c.expiry).c_str());
        auto kestra = std::find_if(market.contracts.begin(), market.contracts.end(),
                                   [](const testhost::ContractLine& c) { return c.token == kKestra; });
        ASSERT_NE(kestra, market.contracts.end());
        // A copy by value, taken before the push_back below, which may move the contracts and
        // leave kestra pointing nowhere.
        testhost::ContractLine anvelo = *kestra;
        anvelo.token = kAnvelo;
        anvelo.symbol = "ANVELO";
        anvelo.name = "ANVELO LIMITED";
        market.contracts.push_back(anvelo);
        market.assets.push_back(testhost::HostAsset{anvelo.symbol, anvelo.token, 2, 0, anvelo.multiplier, 0});
        host.SetMarket(market);
    }
    // The token has to be in the market, since the search result is used without a check. The
    // reference holds only as long as the list of contracts is not changed.
    const testhost::ContractLine& Security(int32_t token) const {
        return *std::find_if(market.contracts.begin(), market.contracts.end(),
                             [token](const testhost::ContractLine& c) { return c.token == token; });
    }
    // The dealer's auction orders of `number` on the security, each met by another member's order of
    // the same quantity and price, and the auction closed: the dealer's trades, once stored.
    Made Auction(int32_t token, int16_t number, const std::vector<int16_t>& sides) {
        // Quantities and values are added up from the orders, the fill numbers come from the
        // trades the host reports at the close. Sides 1, 1, 2, 1, 1, 2 give quantities 10, 20, 30,
        // 10, 20, 30 at 50.00 to 50.50: buys of 60 worth 3013 and sells of 60 worth 3021.
        const testhost::ContractLine& c = Security(token);
        Made m;
        std::vector<int32_t> prices;
        for (size_t i = 0; i < sides.size(); ++i) {
            testhost::OrderSpec own = crossedorders::DealerOrder(c, sides[i], 10 * static_cast<int32_t>(1 + i % 3),
                                                                 5000 + 10 * static_cast<int32_t>(i));
            // Book and auction number are set before the counter order is derived from this one,
            // so that both orders meet in the same auction.
            own.book = 7;
            own.auction = number;
            EXPECT_GT(host.PlaceOrder(own), 0);
            const testhost::OrderSpec other = crossedorders::CounterOrder(own);
            EXPECT_GT(host.PlaceOrder(other), 0);
            (own.side == 1 ? m.buyQty : m.sellQty) += own.volume;
            (own.side == 1 ? m.buyValue : m.sellValue) += own.volume * (own.price / 100.0);
        }
        // The host keeps the trades of earlier auctions as well; those from this index on are the
        // ones the close has made.
        const size_t before = host.Trades().size();
        EXPECT_EQ(host.CloseAuction(token, number), static_cast<int>(sides.size()));
        const std::vector<testhost::HostTrade> trades = host.Trades();
        // The dealer, user 25, is on one side of each of these trades, so a trade he did not buy
        // is one he sold.
        for (size_t i = before; i < trades.size(); ++i)
            (trades[i].buyUser == 25 ? m.buys : m.sells).push_back(trades[i].fillNumber);
        std::vector<int32_t> fills = m.buys;
        fills.insert(fills.end(), m.sells.begin(), m.sells.end());
        EXPECT_TRUE(PumpUntil([&] {
            size_t stored = 0;
            ldb_order_key_trade first{};
            ldb_auction_order_info row{};
            CRazeVuroDB& db = *gApp.m_pDB;
            // Goes through the trade store row by row until a read returns something other than
            // LDB_OK. Only rows with status 2 and one of the fills just made count towards the
            // number awaited.
            for (int rc = db.GetTradeGT(&first, &row, 1); rc == LDB_OK; rc = db.GetTradeNext(nullptr, &row, 1))
                stored += row.iLatestStatus == 2 && std::count(fills.begin(), fills.end(), row.lFillNumber) > 0;
            return stored == fills.size();
        }));
        return m;
    }
    // The header's record of an auction inquiry on the security.
    INQUIRY_CONTRACT AuctionContract(int32_t token, const char* number) const {
        INQUIRY_CONTRACT s = Contract(Security(token), "A");
        // Replaces the "XX" that Contract has put there. The number is given as text, as the
        // inquiry's field holds it.
        PUT(s.cSeries, "GS");
        PUT(s.cAuctionNumber, number);
        return s;
    }
};

// The close of an auction: each own side's 2222 of the auction book with the auction's number, and
// only that auction's trades shown and counted.
TEST_F(AuctionPrevTradesTest, AnAuctionsTradesAreShownAndCountedAnothersAreNot) {
    LogOnAs("25", "Deal@025");
    ASSERT_FALSE(HasFatalFailure());
    // Both auctions are on the same security and series, so only the number can keep their trades
    // apart.
    const Made eleven = Auction(kKestra, 11, {1, 1, 2, 1, 1, 2});
    const Made twelve = Auction(kKestra, 12, {1, 2});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(eleven.buys.size(), 4u);
    ASSERT_EQ(eleven.sells.size(), 2u);

    // On the wire: the auction book's digit and the auction's number where the row store reads them.
    const std::vector<testhost::Bytes> confirmations = Own(2222);
    ASSERT_EQ(confirmations.size(), 8u);
    for (size_t i = 0; i < confirmations.size(); ++i) {
        EXPECT_EQ(confirmations[i][testhost::host_trade::kBookDigit], '7') << i;
        // The confirmations come in the order of the closes: the first six belong to auction 11
        // and the last two to auction 12.
        EXPECT_EQ(ReadBE32(confirmations[i].data() + testhost::host_trade::kGoodTill), i < 6 ? 11u : 12u) << i;
    }

    CCMPrevTrd model;
    selection = AuctionContract(kKestra, "11");
    ASSERT_EQ(model.StartInquiry(Filter(), 1), 1);
    EXPECT_EQ(Message(model), 0);
    EXPECT_EQ(Rows(model), Of(eleven.buys, "B", 0, 4));
    // The totals count this auction's trades only.
    const PRVTRD_TOTALS t = model.m_Totals;
    EXPECT_EQ(t.nBuyCount, 4);
    EXPECT_EQ(t.nSellCount, 2);
    EXPECT_EQ(t.nBuyQty, eleven.buyQty);
    EXPECT_EQ(t.nSellQty, eleven.sellQty);
    EXPECT_NEAR(t.dBuyValue, eleven.buyValue, 1e-6);
    EXPECT_NEAR(t.dSellValue, eleven.sellValue, 1e-6);
    // 3013 over 60, about 50.2167.
    EXPECT_NEAR(t.dBuyAverage, eleven.buyValue / static_cast<double>(eleven.buyQty), 1e-9);
    model.ShowNextPage();
    EXPECT_EQ(Rows(model), Of(eleven.sells, "S", 0, 2));
    // There is no page after the two sells, so they stay on show and the end message is given, as
    // in the futures model.
    model.ShowNextPage();
    EXPECT_EQ(Rows(model), Of(eleven.sells, "S", 0, 2));
    EXPECT_EQ(Message(model), 61235);

    CCMPrevTrd other;
    selection = AuctionContract(kKestra, "12");
    ASSERT_EQ(other.StartInquiry(Filter(), 1), 1);
    // The same security under the other number shows one buy and one sell, none of the six trades
    // of auction 11.
    EXPECT_EQ(Rows(other), Join(Of(twelve.buys, "B", 0, 1), Of(twelve.sells, "S", 0, 1)));
    EXPECT_EQ(other.m_Totals.nBuyCount, 1);
    EXPECT_EQ(other.m_Totals.nSellCount, 1);
    EXPECT_EQ(other.m_Totals.nBuyQty, twelve.buyQty);
    EXPECT_TRUE(Received(1060).empty());
}

// Without a symbol the walk takes the securities with trades by symbol (the auction store keeps
// every trade in series "GS").
TEST_F(AuctionPrevTradesTest, TheWalkWithoutASymbolTakesTheSecuritiesBySymbol) {
    LogOnAs("25", "Deal@025");
    ASSERT_FALSE(HasFatalFailure());
    // Traded in the other order than the walk takes them.
    const Made kestra = Auction(kKestra, 21, {1, 2});
    // Five buys make this security run over one page, so the walk must show its fifth trade before
    // it goes on to the next security.
    const Made anvelo = Auction(kAnvelo, 21, {1, 1, 1, 1, 1});
    ASSERT_FALSE(HasFatalFailure());

    CCMPrevTrd model;
    selection = AuctionContract(kKestra, "21");
    PUT(selection.cSymbol, "");
    PUT(selection.cSeries, "");
    // As in the futures walk, 0 is returned although a page is shown; the symbol and series found
    // are written back into selection.
    ASSERT_EQ(model.StartInquiry(Filter(), 1), 0);
    EXPECT_EQ(Message(model), 0);
    EXPECT_EQ(model.m_bAllContracts, 1);
    EXPECT_EQ(std::string(selection.cSymbol), "ANVELO");
    EXPECT_EQ(std::string(selection.cSeries), "GS");
    EXPECT_EQ(Rows(model), Of(anvelo.buys, "B", 0, 4));
    model.ShowNextPage();
    EXPECT_EQ(Rows(model), Of(anvelo.buys, "B", 4, 1));
    // Past the end of the first security: the next one.
    model.ShowNextPage();
    EXPECT_EQ(Message(model), 0);
    EXPECT_EQ(std::string(selection.cSymbol), "KESTRA");
    EXPECT_EQ(std::string(selection.cSeries), "GS");
    EXPECT_EQ(Rows(model), Join(Of(kestra.buys, "B", 0, 1), Of(kestra.sells, "S", 0, 1)));
    EXPECT_TRUE(Received(1060).empty());
}

}  // namespace

namespace {

// A 1060 as the terminal sends it (header in host order, body in network order).
testhost::Bytes PrevTradesRequest(int32_t token, const std::string& member, int16_t branch, int32_t user,
                                  const std::string& account, char direction = ' ', int32_t keyTime = 0,
                                  int32_t keyFill = 0, char side = '1', int32_t start = 0, int32_t end = 0,
                                  char openClose = '0') {
    // Builds the request byte by byte, so the host can be asked things the terminal would not
    // send, such as another member's trades. The code goes to byte 10 and the length to byte 38,
    // both copied as they lie in memory.
    testhost::Bytes r(90, 0);
    const int16_t code = 1060, length = 90;
    std::memcpy(r.data() + 10, &code, 2);
    std::memcpy(r.data() + 38, &length, 2);
    WriteBE32(r.data() + 40, static_cast<uint32_t>(token));
    WriteBE16(r.data() + 44, 1);
    // Member and account are filled up with spaces, not zeros, and cut at 5 and 10 characters.
    for (size_t i = 0; i < 5; ++i) r[46 + i] = i < member.size() ? static_cast<uint8_t>(member[i]) : ' ';
    WriteBE16(r.data() + 52, static_cast<uint16_t>(branch));
    WriteBE32(r.data() + 54, static_cast<uint32_t>(user));
    for (size_t i = 0; i < 10; ++i) r[58 + i] = i < account.size() ? static_cast<uint8_t>(account[i]) : ' ';
    // On the wire the end time comes before the start time, the reverse of the parameters' order.
    WriteBE32(r.data() + 70, static_cast<uint32_t>(end));
    WriteBE32(r.data() + 74, static_cast<uint32_t>(start));
    // A fill number of 0 means no page key: the eight bytes are then blank, as in the terminal's
    // own first request, and keyTime is ignored.
    if (keyFill == 0) {
        std::memset(r.data() + 78, ' ', 8);
    } else {
        WriteBE32(r.data() + 78, static_cast<uint32_t>(keyTime));
        WriteBE32(r.data() + 82, static_cast<uint32_t>(keyFill));
    }
    r[86] = static_cast<uint8_t>(side);
    r[87] = static_cast<uint8_t>(openClose);
    r[88] = static_cast<uint8_t>(direction);
    r[89] = '0';
    return r;
}

// The host's 1061 to the asker's requests, as a table of askers and filters.
TEST_F(PrevTradesModelTest, TheHostAnswersPreviousTradesWithinTheAskersScope) {
    LogOnAs("25", "Deal@025");
    ASSERT_FALSE(HasFatalFailure());
    const Made clients = MakeTrades(futures[0], 5, 2);
    const Made own = MakeTrades(futures[0], 1, 0, "M0001");
    ASSERT_FALSE(HasFatalFailure());
    // Buys before sells, each by time and fill number (trade numbers rise with time).
    std::vector<int32_t> buys = clients.buys;
    // The member's own buy was made after the clients' trades, so it is the sixth and last buy.
    buys.push_back(own.buys[0]);

    // Starts at zero with no rows, which is also what a refused request leaves besides its error
    // code.
    struct Answer {
        int error = 0;
        int32_t buyCount = 0, sellCount = 0;
        Page rows;
        std::vector<std::pair<int32_t, int32_t>> keys;  // the row keys: (time, fill)
    };
    // Sends one request over the terminal's channel and takes the newest 1061 once there is one
    // more than before. The requests must go one at a time, as an answer is matched to its request
    // only by its arrival.
    auto ask = [&](const testhost::Bytes& request) {
        Answer a;
        const size_t before = Own(1061).size();
        EXPECT_TRUE(gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(1), WM_SEND_TO_HOST, 0, request.data(),
                                                static_cast<WORD>(request.size())));
        if (!PumpUntil([&] { return Own(1061).size() > before; })) {
            ADD_FAILURE() << "no answer";
            return a;
        }
        const testhost::Bytes m = Own(1061).back();
        a.error = ReadBE16(m.data() + 12);
        if (a.error != 0) return a;
        a.buyCount = static_cast<int32_t>(ReadBE32(m.data() + 84));
        a.sellCount = static_cast<int32_t>(ReadBE32(m.data() + 88));
        // The row count is at byte 92 and rows of 68 bytes follow from 94, so the fourth starts at
        // 94 + 3 * 68 = 298. Within a row the side is at 8, the fill number at 10, and the time
        // and fill that make its key at 26 and 30.
        const int n = ReadBE16(m.data() + 92);
        for (int i = 0; i < n; ++i) {
            const uint8_t* r = m.data() + 94 + 68 * i;
            a.rows.push_back((r[8] == '1' ? "B" : "S") + std::to_string(ReadBE32(r + 10)));
            a.keys.emplace_back(static_cast<int32_t>(ReadBE32(r + 26)), static_cast<int32_t>(ReadBE32(r + 30)));
        }
        return a;
    };
    const int32_t t = futures[0].token;
    const Page first = Of(buys, "B", 0, 4);
    // Eight trades pass in all, so the second page is full: the fifth client buy, the member's own
    // buy and the two sells.
    const Page last = Join(Of(buys, "B", 4, 2), Of(clients.sells, "S", 0, 2));
    // These two answers come before the table because the keys of their rows go into its page
    // requests.
    const Answer home = ask(PrevTradesRequest(t, "M0001", 1, 25, "ALL"));
    EXPECT_EQ(home.rows, first);
    EXPECT_EQ(home.buyCount, 6);
    EXPECT_EQ(home.sellCount, 2);
    ASSERT_EQ(home.keys.size(), 4u);
    const Answer end = ask(PrevTradesRequest(t, "M0001", 1, 25, "ALL", 'E'));
    ASSERT_EQ(end.keys.size(), 4u);

    // A request with the error and page it must bring. The buy count is compared only where rows
    // are expected.
    struct Case {
        const char* what;
        testhost::Bytes request;
        int error;
        Page rows;
        int32_t buyCount;
    };
    const int32_t now = testhost::HostNow();
    // Page Down carries the key of the last row shown and Page Up that of the first. The side goes
    // with the key's row: "Page Down past the end" passes '2' because the last row of that page is
    // a sell, while the other keys are buys and keep the default '1'.
    const std::vector<Case> cases = {
        {"another user", PrevTradesRequest(t, "M0001", 1, 26, "ALL"), 16148, {}, 0},
        {"another branch", PrevTradesRequest(t, "M0001", 2, 0, "ALL"), 16148, {}, 0},
        {"another member", PrevTradesRequest(t, "M0002", 1, 25, "ALL"), 16148, {}, 0},
        {"all clients", PrevTradesRequest(t, "M0001", 1, 25, "ALL CLIENT"), 0, Of(clients.buys, "B", 0, 4), 5},
        {"one account", PrevTradesRequest(t, "M0001", 1, 25, "CLIENT1"), 0, Of(clients.buys, "B", 0, 4), 5},
        {"the member's own", PrevTradesRequest(t, "M0001", 1, 25, "M0001"), 0, Of(own.buys, "B", 0, 1), 1},
        {"after every trade", PrevTradesRequest(t, "M0001", 1, 25, "ALL", ' ', 0, 0, '1', now + 60, now + 120), 0, {}, 0},
        {"around them", PrevTradesRequest(t, "M0001", 1, 25, "ALL", ' ', 0, 0, '1', now - 3600, now + 60), 0, first, 6},
        {"opening trades", PrevTradesRequest(t, "M0001", 1, 25, "ALL", ' ', 0, 0, '1', 0, 0, '1'), 0, first, 6},
        {"closing trades", PrevTradesRequest(t, "M0001", 1, 25, "ALL", ' ', 0, 0, '1', 0, 0, '2'), 0, {}, 0},
        {"Page Down", PrevTradesRequest(t, "M0001", 1, 25, "ALL", 'D', home.keys[3].first, home.keys[3].second), 0, last, 6},
        {"Page Down past the end", PrevTradesRequest(t, "M0001", 1, 25, "ALL", 'D', end.keys[3].first, end.keys[3].second, '2'), 0, {}, 6},
        {"Page Up", PrevTradesRequest(t, "M0001", 1, 25, "ALL", 'U', end.keys[0].first, end.keys[0].second), 0, first, 6},
        {"Page Up past the top", PrevTradesRequest(t, "M0001", 1, 25, "ALL", 'U', home.keys[0].first, home.keys[0].second), 0, {}, 6},
        {"End", PrevTradesRequest(t, "M0001", 1, 25, "ALL", 'E'), 0, last, 6},
        {"Home", PrevTradesRequest(t, "M0001", 1, 25, "ALL", 'H'), 0, first, 6},
    };
    for (const Case& c : cases) {
        const Answer a = ask(c.request);
        EXPECT_EQ(a.error, c.error) << c.what;
        EXPECT_EQ(a.rows, c.rows) << c.what;
        if (c.error == 0 && !c.rows.empty()) {
            EXPECT_EQ(a.buyCount, c.buyCount) << c.what;
        }
    }
}

// 1140 gets the token's market data in 1141.
TEST_F(PrevTradesModelTest, TheHostAnswersTheStatistics) {
    LogOnAs("25", "Deal@025");
    ASSERT_FALSE(HasFatalFailure());
    Trade(futures[0], 1, 100, "CLIENT1", false, 10050);
    // The two bytes at 46 are not written below and stay zero, the value the terminal's own
    // request has there.
    testhost::Bytes r(48, 0);
    const int16_t code = 1140, length = 48;
    std::memcpy(r.data() + 10, &code, 2);
    std::memcpy(r.data() + 38, &length, 2);
    WriteBE32(r.data() + 40, static_cast<uint32_t>(futures[0].token));
    WriteBE16(r.data() + 44, 1);
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(1), WM_SEND_TO_HOST, 0, r.data(), 48));
    ASSERT_TRUE(PumpUntil([&] { return !Own(1141).empty(); }));
    const testhost::Bytes m = Own(1141).back();
    ASSERT_EQ(m.size(), 62u);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(m.data() + 40)), futures[0].token);
    // The traded price, 10050 or 100.50, and the quantity of 100 come back at bytes 46 and 50; the
    // figure at 58 must equal the volume the host itself keeps for the token.
    EXPECT_EQ(ReadBE32(m.data() + 46), 10050u);
    EXPECT_EQ(ReadBE32(m.data() + 50), 100u);
    EXPECT_GT(ReadBE32(m.data() + 54), 0u);
    EXPECT_EQ(ReadBE32(m.data() + 58), static_cast<uint32_t>(host.MarketData(futures[0].token).volume));
}

}  // namespace
