// The outstanding-orders model in host mode: the CONTROL user 30 logs on by keystrokes naming
// dealer 25, so each page is a 1040 to the test host, whose 1041 comes back through the channel and
// the routing table to a window of type 28 that hands it to the model.
#include <random>

#include "tests/common/mutations.h"
#include "tests/outstanding/os_fixture.h"

using namespace ostest;

namespace {

class OsHostPages : public OutstandingFixture {
protected:
    void SetUp() override {
        OutstandingFixture::SetUp();
        if (HasFatalFailure()) return;
        LogOnAsControl();
        if (HasFatalFailure()) return;
        ListenForAnswers();
        platform::ClearMessageBoxRecords();
    }
    // Window 28's filter for the orders of every dealer and branch of the member.
    void SelectMember(const testhost::ContractLine& c, const char* book = "Regular Lot") {
        Select(c, book);
        filter.iBranchId = 0;
        filter.lUserId = 0;
    }
    // The first page as window 28 asks for it: the request goes, the answer is awaited.
    int LoadAndWait() {
        const int before = answers->answers;
        if (Load() != 1) return result;
        EXPECT_EQ(result, kOsWaitForHost);
        EXPECT_TRUE(PumpUntil([&] { return answers->answers > before; }));
        return answers->result;
    }
    // A side's cursor fields of a request as the host received it.
    struct Cursor {
        int32_t price = 0;
        int16_t tag = 0;
        int32_t time = 0;
        double number = 0;
        bool operator==(const Cursor&) const = default;
    };
    static Cursor CursorOf(const testhost::Bytes& r, int side) {
        const size_t k = static_cast<size_t>(side - 1);
        return {orderstest::Be32(r, static_cast<int>(86 + 4 * k)), orderstest::Be16(r, static_cast<int>(94 + 2 * k)),
                orderstest::Be32(r, static_cast<int>(98 + 4 * k)),
                std::bit_cast<double>(ReadBE64(r.data() + 106 + 8 * k))};
    }
    static Cursor CursorFrom(const RECORD_DATA& row, int side) {
        const int32_t price = row.iBookType == 3 ? row.lTriggerPrice : row.lPrice;
        return {side == 1 ? -price : price, row.iSortTag, row.lTimeStamp, row.dOrderNumber};
    }
};

}  // namespace

// Ten orders a side of dealers 25 and 26: the host's pages in the books' order, Page Down and Up
// through them, End and Home, each twice, with the host's totals; the second End and Home send
// nothing.
TEST_F(OsHostPages, AControlUserPagesTheHostsBookOfTwoDealersInItsOrder) {
    std::vector<double> buys, sells;
    for (int i = 0; i < 10; ++i) {
        buys.push_back(Rest(futures[0], 1, 10000 - 10 * i, 50 * (i + 1), i % 2 == 0 ? 25 : 26));
        sells.push_back(Rest(futures[0], 2, 10100 + 10 * i, 50 * (i + 1), i % 2 == 0 ? 26 : 25));
    }
    auto range = [](const std::vector<double>& all, size_t from, size_t to) {
        return std::vector<double>(all.begin() + static_cast<long>(from), all.begin() + static_cast<long>(to) + 1);
    };
    SelectMember(futures[0]);
    ASSERT_EQ(LoadAndWait(), 0);
    EXPECT_TRUE(model->IsHostMode());
    EXPECT_EQ(Numbers(page, 1), range(buys, 0, 3));
    EXPECT_EQ(Numbers(page, 2), range(sells, 0, 3));
    EXPECT_EQ(Cells(page, 1)[0], "100.00/50");
    EXPECT_EQ(page.Buy[1].lUserId, 26);
    EXPECT_STREQ(page.Buy[0].cBookTypeText, "RL");
    EXPECT_EQ(page.Buy[0].cCoverUncover, 'U');
    EXPECT_EQ(page.dTotalBuy, 50.0 * 55);
    EXPECT_EQ(page.dTotalSell, 50.0 * 55);
    const std::string title = page.cTitle;
    EXPECT_EQ(title.substr(0, title.find(futures[0].instrument)), "NORMAL\tP\t") << title;

    struct Step {
        int key;
        int result;
        std::vector<double> buys, sells;
        bool sent;
    } steps[] = {
        {kOsKeyPageDown, 0, range(buys, 4, 7), range(sells, 4, 7), true},
        {kOsKeyPageDown, 0, range(buys, 8, 9), range(sells, 8, 9), true},
        // Nothing after the last rows: the page on show stays.
        {kOsKeyPageDown, kOsEndOfList, range(buys, 8, 9), range(sells, 8, 9), true},
        // Back from the remembered first rows of the last answer that had some.
        {kOsKeyPageUp, 0, range(buys, 4, 7), range(sells, 4, 7), true},
        {kOsKeyEnd, 0, range(buys, 6, 9), range(sells, 6, 9), true},
        {kOsKeyEnd, kOsEndOfList, range(buys, 6, 9), range(sells, 6, 9), false},
        {kOsKeyHome, 0, range(buys, 0, 3), range(sells, 0, 3), true},
        {kOsKeyHome, kOsFirstPage, range(buys, 0, 3), range(sells, 0, 3), false},
        {kOsKeyPageUp, 0, range(buys, 0, 3), range(sells, 0, 3), true},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        const size_t requests = Requests1040().size();
        EXPECT_EQ(HostKey(s.key), s.result);
        EXPECT_EQ(Requests1040().size(), requests + (s.sent ? 1 : 0));
        EXPECT_EQ(Numbers(page, 1), s.buys);
        EXPECT_EQ(Numbers(page, 2), s.sells);
        EXPECT_EQ(page.dTotalBuy, 50.0 * 55);
    }
}

// The request's bytes at the host: the first, Page Down after two buys and four sells, Page Down
// after a page without buys (the remembered buy row), a stop-loss buy's cursor, and the refusal of
// all books for another dealer that sends nothing.
TEST_F(OsHostPages, RequestsCarryTheFilterAndTheCursorsOfThePageOnShow) {
    std::vector<double> buys, sells;
    for (int i = 0; i < 2; ++i) buys.push_back(Rest(futures[0], 1, 10000 - 10 * i, 50, 25));
    for (int i = 0; i < 8; ++i) sells.push_back(Rest(futures[0], 2, 10100 + 10 * i, 50, 25));
    Select(futures[0]);
    ASSERT_EQ(LoadAndWait(), 0);
    ASSERT_EQ(Requests1040().size(), 1u);
    const testhost::Bytes first = Requests1040().back();
    ASSERT_EQ(first.size(), 150u);
    EXPECT_EQ(orderstest::Be16(first, 10), 1040);
    EXPECT_EQ(orderstest::Be16(first, 38), 150);
    EXPECT_EQ(orderstest::Be16(first, 40), gApp.m_MarketSession[1].m_nUserType);
    EXPECT_EQ(orderstest::Be32(first, 42), futures[0].token);
    EXPECT_EQ(first[46], '1');
    EXPECT_EQ(orderstest::Chars(first, 47, 3), std::string(3, '\0'));
    EXPECT_EQ(first[50], '0');
    EXPECT_EQ(orderstest::Chars(first, 51, 5), "M0001");
    EXPECT_EQ(orderstest::Be16(first, 56), filter.iBranchId);
    EXPECT_EQ(orderstest::Be32(first, 58), 25);
    // The account's NULs go as blanks.
    EXPECT_EQ(orderstest::Chars(first, 62, 10), "ALL       ");
    EXPECT_EQ(orderstest::Chars(first, 72, 5), "M0001");
    EXPECT_EQ(orderstest::Be16(first, 84), 0);
    EXPECT_EQ(CursorOf(first, 1), Cursor{});
    EXPECT_EQ(CursorOf(first, 2), Cursor{});
    EXPECT_EQ(first[122], ' ');
    EXPECT_EQ(orderstest::Chars(first, 123, 27), std::string(27, '\0'));

    ASSERT_EQ(page.iBuyCount, 2);
    ASSERT_EQ(page.iSellCount, 4);
    const Cursor secondBuy = CursorFrom(page.Buy[1], 1);
    EXPECT_EQ(secondBuy.price, -9990);
    EXPECT_EQ(HostKey(kOsKeyPageDown), 0);
    const testhost::Bytes down = Requests1040().back();
    EXPECT_EQ(down[122], 'D');
    EXPECT_EQ(CursorOf(down, 1), secondBuy);
    EXPECT_EQ(CursorOf(down, 2).number, sells[3]);
    EXPECT_EQ(CursorOf(down, 2).price, 10130);
    EXPECT_EQ(page.iBuyCount, 0);
    EXPECT_EQ(Numbers(page, 2), std::vector<double>(sells.begin() + 4, sells.end()));

    // No buys on show: the buy cursor is the last buy row of the answer that brought two.
    EXPECT_EQ(HostKey(kOsKeyPageDown), kOsEndOfList);
    const testhost::Bytes again = Requests1040().back();
    EXPECT_EQ(CursorOf(again, 1), secondBuy);
    EXPECT_EQ(CursorOf(again, 2).number, sells[7]);

    // A stop-loss buy's cursor is its trigger, negated as the book sorts it.
    const double stop = Rest(futures[1], 1, 10200, 50, 25, 3, 10150);
    Select(futures[1], "Stop Loss");
    ASSERT_EQ(LoadAndWait(), 0);
    ASSERT_EQ(Numbers(page, 1), std::vector<double>{stop});
    EXPECT_EQ(page.Buy[0].lTriggerPrice, 10150);
    EXPECT_STREQ(page.Buy[0].cPriceText, " 101.50");
    EXPECT_EQ(HostKey(kOsKeyPageDown), kOsEndOfList);
    EXPECT_EQ(Requests1040().back()[46], '3');
    EXPECT_EQ(CursorOf(Requests1040().back(), 1).price, -10150);

    // All books are for the own user id only: nothing goes.
    const size_t sent = Requests1040().size();
    Select(futures[0], "ALL");
    filter.lUserId = 26;
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(result, kOsAllBooksOwnOnly);
    EXPECT_STREQ(resources::FindString(kOsAllBooksOwnOnly), "ALL Books available for own User Id only.");
    platform::PumpMessages();
    EXPECT_EQ(Requests1040().size(), sent);
}

// The host pages the stop-loss book in the order of the dealer's own stop-loss index: by the
// trigger's size on both sides, lowest first, the buys' cursors going back negated.
TEST_F(OsHostPages, TheHostsStopLossBookPagesByTriggerAsTheLocalIndexDoes) {
    std::vector<double> buys, sells;
    for (int i = 0; i < 5; ++i) buys.push_back(Rest(futures[0], 1, 10200 + 100 * i, 50, 25, 3, 10100 + 100 * i));
    for (int i = 0; i < 6; ++i) sells.push_back(Rest(futures[0], 2, 9800 - 100 * i, 50, 26, 3, 9900 - 100 * i));
    auto pick = [](const std::vector<double>& all, std::initializer_list<int> at) {
        std::vector<double> out;
        for (int i : at) out.push_back(all[static_cast<size_t>(i)]);
        return out;
    };
    SelectMember(futures[0], "Stop Loss");
    ASSERT_EQ(LoadAndWait(), 0);
    EXPECT_EQ(Numbers(page, 1), pick(buys, {0, 1, 2, 3}));
    EXPECT_EQ(Numbers(page, 2), pick(sells, {5, 4, 3, 2}));
    EXPECT_EQ(page.dTotalBuy, 250);
    struct Step {
        int key;
        int result;
        std::vector<double> buys, sells;
    } steps[] = {
        {kOsKeyPageDown, 0, pick(buys, {4}), pick(sells, {1, 0})},
        {kOsKeyPageDown, kOsEndOfList, pick(buys, {4}), pick(sells, {1, 0})},
        {kOsKeyPageUp, 0, pick(buys, {0, 1, 2, 3}), pick(sells, {5, 4, 3, 2})},
        {kOsKeyEnd, 0, pick(buys, {1, 2, 3, 4}), pick(sells, {3, 2, 1, 0})},
        {kOsKeyHome, 0, pick(buys, {0, 1, 2, 3}), pick(sells, {5, 4, 3, 2})},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        EXPECT_EQ(HostKey(s.key), s.result);
        EXPECT_EQ(Numbers(page, 1), s.buys);
        EXPECT_EQ(Numbers(page, 2), s.sells);
    }
}

// The host's refusal comes as its text, cut after its last full stop; a text without one shows
// whole. The page on show stays.
TEST_F(OsHostPages, AHostRefusalShowsItsTextCutAfterItsLastStop) {
    Rest(futures[0], 1, 10000, 50, 25);
    Select(futures[0]);
    ASSERT_EQ(LoadAndWait(), 0);
    ASSERT_EQ(page.iBuyCount, 1);
    struct Case {
        const char* sent;
        const char* shown;
    } cases[] = {
        {"Outstanding orders are not available. Try again later", "Outstanding orders are not available."},
        {"Inquiry refused for this member", "Inquiry refused for this member"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        testhost::OrderRefusal refusal;
        refusal.error = 16000;
        refusal.text = c.sent;
        host.ScriptOrderRefusal(1040, refusal);
        EXPECT_EQ(HostKey(kOsKeyPageDown), kOsWaitForHost);
        EXPECT_STREQ(answers->errorText, c.shown);
        EXPECT_EQ(page.iBuyCount, 1);
    }
}

// Every truncation and lying count of a 1041 is dropped with the page on show unchanged; what is
// read never leaves the answer's bytes.
TEST_F(OsHostPages, MutatedAnswersAreDroppedWithThePageUnchanged) {
    for (int i = 0; i < 3; ++i) Rest(futures[0], 1, 10000 - 10 * i, 50, 25);
    for (int i = 0; i < 5; ++i) Rest(futures[0], 2, 10100 + 10 * i, 50, 25);
    Select(futures[0]);
    ASSERT_EQ(LoadAndWait(), 0);
    // The answer as the window receives it: header in host order, body big-endian.
    testhost::Bytes seed;
    for (const testhost::OrderMessage& m : host.OrderMessages())
        if (m.Code() == 1041) seed = m.msg;
    ASSERT_EQ(seed.size(), 408u);
    CUtility::SwapHeader(seed.data());
    const std::vector<robust::Field> fields = {{44, 2, true}, {46, 2, true}, {38, 2, false}};
    std::mt19937 rng(71);
    int dropped = 0;
    robust::ForEachMutation(seed, fields, rng, robust::RandomCases(300), [&](const robust::Bytes& b) {
        const OUTSTANDING_PAGE before = page;
        robust::Exact exact(b);
        int res = 0;
        char text[kHostErrorTextLength + 1] = {};
        model->ProcessReply(exact.data.get(), exact.size, &res, &page, text);
        const bool fits = b.size() >= 408;
        const int buyCount = fits ? static_cast<int16_t>(ReadBE16(b.data() + 44)) : -1;
        const int sellCount = fits ? static_cast<int16_t>(ReadBE16(b.data() + 46)) : -1;
        const bool answer = b.size() >= 14 && b[10] == (1041 & 0xFF) && b[11] == (1041 >> 8) && b[12] == 0 && b[13] == 0;
        if (answer && (!fits || buyCount < 0 || buyCount > 4 || sellCount < 0 || sellCount > 4)) {
            ++dropped;
            EXPECT_EQ(res, kOsWaitForHost);
            EXPECT_STREQ(text, "Outstanding orders answer could not be read.");
            EXPECT_EQ(std::memcmp(&before, &page, sizeof page), 0) << b.size();
        }
        if (!answer) {
            EXPECT_EQ(std::memcmp(&before, &page, sizeof page), 0) << b.size();
        }
    });
    EXPECT_GT(dropped, 400);
}
