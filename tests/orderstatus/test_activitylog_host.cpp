// The activity log helper asking the host: users the local database cannot answer for (an INQUIRY
// user, a branch manager naming one of his dealers) log on by keystrokes; each page is a 1050 over
// the real channel to the test host, whose 1051 comes back through the routing table to a window
// of type 37 that hands it to the helper, as the inquiry window does. (The inquiry window itself
// never asks the host for these users: F7 is refused to INQUIRY users, and a manager's member,
// branch and dealer fields are his own and disabled there.)
#include <random>

#include "tests/common/mutations.h"
#include "tests/orderstatus/activitylog_fixture.h"

namespace altest {
namespace {

// Window 37 as far as the answers go.
class CAnswerWnd : public CWnd {
public:
    explicit CAnswerWnd(CActivityLogHelperFO* helper) : m_pHelper(helper) {
        CreateHidden("activity log answers");
        gApp.RegisterWindow(WT_ACTIVITY_LOG_INQUIRY, this);
    }
    ~CAnswerWnd() override { gApp.UnregisterWindow(WT_ACTIVITY_LOG_INQUIRY, this); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_HOST_DATA) return CWnd::WindowProc(msg, wParam, lParam);
        const void* data = nullptr;
        if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
            result = m_pHelper->OnAnswer(static_cast<const uint8_t*>(data), HIWORD(wParam));
            ++answers;
        }
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    int result = -1;
    int answers = 0;

private:
    CActivityLogHelperFO* m_pHelper;
};

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

class ActivityLogHostTest : public ActivityLogFixture {
protected:
    void TearDown() override {
        answers.reset();
        ActivityLogFixture::TearDown();
    }
    // Dealer 25's buy orders placed at the host (which keeps what it sent of them); their numbers.
    std::vector<double> PlaceAtHost(int count, const char* account = "CLIENT1", int16_t proClient = 1) {
        std::vector<double> n;
        for (int i = 0; i < count; ++i) {
            testhost::OrderSpec s;
            s.token = futures[0].token;
            s.side = 1;
            s.volume = 50;
            s.price = 9700 + 50 * i;
            s.userId = 25;
            s.brokerId = "M0001";
            s.account = account;
            s.proClient = proClient;
            n.push_back(host.PlaceOrder(s));
            EXPECT_NE(n.back(), 0);
        }
        return n;
    }
    void LogOnAs(int32_t user, const char* password, int16_t type) {
        host.AddLogonUser(user, password, type, "M0001", 1, "ACTIVITY USER");
        ASSERT_TRUE(LogOn(user, password));
        AfterLogOn();
        answers = std::make_unique<CAnswerWnd>(&helper);
    }
    // The window's filter for the first future: the member, branch 1, the user and "For".
    ACTIVITY_LOG_FILTER Filter(const std::string& user, const std::string& forText = "ALL") const {
        const testhost::ContractLine& c = futures[0];
        ACTIVITY_LOG_FILTER f{};
        Put(f.cBookLetter, "N");
        Put(f.cInstrumentName, c.instrument);
        Put(f.cSymbol, c.symbol);
        Put(f.cSeries, "XX");
        Put(f.cExpiryDate, ExpiryText(c));
        Put(f.cStrikePrice, "-1");
        Put(f.cOptionType, "XX");
        Put(f.cPosition, "ALL");
        Put(f.cUserId, user);
        Put(f.cMemberCode, "M0001");
        Put(f.cBranch, "1");
        Put(f.cFor, forText);
        return f;
    }
    // A page asked and its answer awaited; the helper's result of it.
    int Await(int before) {
        EXPECT_TRUE(PumpUntil([&] { return answers->answers > before; }));
        return answers->result;
    }
    std::vector<double> RowNumbers() const {
        std::vector<double> out;
        for (int i = 0; i < helper.m_nRowCount; ++i) out.push_back(helper.m_Rows[i].dOrderNumber);
        return out;
    }

    CActivityLogHelperFO helper;
    std::unique_ptr<CAnswerWnd> answers;
};

TEST_F(ActivityLogHostTest, AnInquiryUserPagesTheHostsHistoryWithTheRequestsBytes) {
    const std::vector<double> n = PlaceAtHost(5);
    ASSERT_NO_FATAL_FAILURE(LogOnAs(50, "Inqy@050", 3));
    ASSERT_EQ(helper.Start(Filter("25")), 0);
    EXPECT_EQ(helper.m_bLocalRead, 0);
    ASSERT_EQ(Await(0), 0);
    ASSERT_EQ(Requests(1050).size(), 1u);
    const testhost::Bytes first = Requests(1050)[0];
    ASSERT_EQ(first.size(), 88u);
    EXPECT_EQ(orderstest::Be32(first, 40), futures[0].token);
    EXPECT_EQ(orderstest::Be16(first, 44), 1);
    EXPECT_EQ(orderstest::Chars(first, 46, 5), "M0001");
    EXPECT_EQ(first[51], 0);
    EXPECT_EQ(orderstest::Be16(first, 52), 1);
    EXPECT_EQ(orderstest::Be32(first, 54), 25);
    EXPECT_EQ(orderstest::Chars(first, 58, 10), std::string("ALL\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(first[68], '3');
    EXPECT_EQ(first[69], 'A');
    EXPECT_EQ(std::bit_cast<double>(ReadBE64(first.data() + 70)), 0.0);
    EXPECT_EQ(orderstest::Chars(first, 78, 8), "        ");
    EXPECT_EQ(first[86], 'H');
    EXPECT_EQ(RowNumbers(), (std::vector<double>{n[0], n[1], n[2], n[3]}));
    // The host sends a buy's price negated; the row holds it positive, as a local read does.
    EXPECT_EQ(helper.m_Rows[0].lPrice, 9700);
    EXPECT_EQ(std::string(helper.m_Rows[0].cActivity, 2), "  ");
    EXPECT_EQ(helper.m_Rows[0].iFlags, kActDay);

    const std::string lastKey(helper.m_Rows[3].cContinuation, 8);
    const std::string firstKey(helper.m_Rows[0].cContinuation, 8);
    ASSERT_EQ(helper.RequestPage(kActPageNext), 0);
    ASSERT_EQ(Await(1), 0);
    const testhost::Bytes next = Requests(1050).at(1);
    EXPECT_EQ(next[86], 'D');
    EXPECT_EQ(std::bit_cast<double>(ReadBE64(next.data() + 70)), n[3]);
    EXPECT_EQ(orderstest::Chars(next, 78, 8), lastKey);
    EXPECT_EQ(RowNumbers(), (std::vector<double>{n[4]}));
    // Past the end: the page shown stays, and says so.
    ASSERT_EQ(helper.RequestPage(kActPageNext), 0);
    ASSERT_EQ(Await(2), 0);
    EXPECT_EQ(RowNumbers(), (std::vector<double>{n[4]}));
    EXPECT_EQ(helper.m_bNoFurtherPage, 1);
    ASSERT_EQ(helper.RequestPage(kActPageLast), 0);
    ASSERT_EQ(Await(3), 0);
    EXPECT_EQ(Requests(1050).at(3)[86], 'E');
    EXPECT_EQ(RowNumbers(), (std::vector<double>{n[1], n[2], n[3], n[4]}));
    ASSERT_EQ(helper.RequestPage(kActPagePrevious), 0);
    ASSERT_EQ(Await(4), 0);
    const testhost::Bytes previous = Requests(1050).at(4);
    EXPECT_EQ(previous[86], 'U');
    EXPECT_EQ(std::bit_cast<double>(ReadBE64(previous.data() + 70)), n[1]) << "row 0's order number";
    EXPECT_EQ(RowNumbers(), (std::vector<double>{n[0], n[1], n[2], n[3]}));
    EXPECT_EQ(std::string(helper.m_Rows[0].cContinuation, 8), firstKey);
}

// The host's flags word becomes the row's duration, terms and price type.
TEST_F(ActivityLogHostTest, TheHostsFlagsBecomeTheRowsTerms) {
    struct Case {
        const char* name;
        uint16_t flags;
        bool market;
        uint16_t rowFlags;
        char priceType;
    };
    const Case cases[] = {
        {"IOC with GTC", orderreq::kFlagIoc | orderreq::kFlagGtc, false, kActGtc, ' '},
        {"DAY with IOC", orderreq::kFlagIoc | orderreq::kFlagDay, false, kActDay, ' '},
        {"at the opening", orderreq::kFlagDay | orderreq::kFlagAtOpen, false, kActDay, '1'},
        {"market IOC", orderreq::kFlagIoc, true, kActIoc, '2'},
        {"all or none", orderreq::kFlagDay | orderreq::kFlagAllOrNone | orderreq::kFlagMinFill, false,
         kActDay | kActAllOrNone | kActMinFill, ' '},
    };
    std::vector<double> numbers;
    for (const Case& c : cases) {
        testhost::OrderSpec o;
        o.token = futures[0].token;
        o.side = 2;
        o.volume = 50;
        o.price = 14000;
        o.market = c.market;
        o.flags = c.flags;
        o.userId = 25;
        o.brokerId = "M0001";
        o.account = "CLIENT1";
        o.proClient = 1;
        numbers.push_back(host.PlaceOrder(o));
        EXPECT_NE(numbers.back(), 0) << c.name << " " << ::testing::PrintToString(host.OrderFaults());
    }
    ASSERT_NO_FATAL_FAILURE(LogOnAs(50, "Inqy@050", 3));
    ASSERT_EQ(helper.Start(Filter("25")), 0);
    ASSERT_EQ(Await(0), 0);
    std::vector<ACTIVITY_ROW> entries;
    for (int page = 0; page < 4; ++page) {
        for (int i = 0; i < helper.m_nRowCount; ++i)
            if (std::string(helper.m_Rows[i].cActivity, 2) == "  ") entries.push_back(helper.m_Rows[i]);
        if (helper.m_nRowCount < 4) break;
        ASSERT_EQ(helper.RequestPage(kActPageNext), 0);
        ASSERT_EQ(Await(page + 1), 0);
        if (helper.m_bNoFurtherPage) break;  // the last page stays shown
    }
    ASSERT_EQ(entries.size(), std::size(cases));
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(entries[i].dOrderNumber, numbers[i]);
        EXPECT_EQ(entries[i].iFlags, cases[i].rowFlags);
        EXPECT_EQ(entries[i].cPriceType, cases[i].priceType);
        // A sell's price as sent; a market order's 0.
        EXPECT_EQ(entries[i].lPrice, cases[i].market ? 0 : 14000);
    }
}

TEST_F(ActivityLogHostTest, TheForChoiceTravelsAsTheAccountAndSelectsTheOrders) {
    const std::vector<double> clients = PlaceAtHost(2, "CLIENT1", 1);
    const std::vector<double> own = PlaceAtHost(1, "M0001", 2);
    ASSERT_NO_FATAL_FAILURE(LogOnAs(50, "Inqy@050", 3));
    struct Case {
        const char* choice;     // as the filter holds it
        std::string account;    // the 10 bytes at 58
        std::vector<double> rows;
    };
    const Case cases[] = {
        {"PRO", std::string("M0001\0\0\0\0\0", 10), own},
        {"ALL CLIENT", "ALL CLIENT", clients},
        {"CLIENT1", std::string("CLIENT1\0\0\0", 10), clients},
        {"ALL", std::string("ALL\0\0\0\0\0\0\0", 10), {clients[0], clients[1], own[0]}},
    };
    int asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        ASSERT_EQ(helper.Start(Filter("25", c.choice)), 0);
        ASSERT_EQ(Await(asked++), 0);
        EXPECT_EQ(orderstest::Chars(Requests(1050).back(), 58, 10), c.account);
        EXPECT_EQ(RowNumbers(), c.rows);
    }
}

TEST_F(ActivityLogHostTest, ABranchManagerAsksTheHostForHisDealerAndReadsHisOwnLocally) {
    const std::vector<double> n = PlaceAtHost(2);
    ASSERT_NO_FATAL_FAILURE(LogOnAs(21, "Bran@021", 5));
    ASSERT_EQ(helper.Start(Filter("21")), 0);
    EXPECT_EQ(helper.m_bLocalRead, 1);
    EXPECT_TRUE(Requests(1050).empty());
    CActivityLogHelperFO other;
    answers.reset();
    answers = std::make_unique<CAnswerWnd>(&other);
    ASSERT_EQ(other.Start(Filter("25")), 0);
    EXPECT_EQ(other.m_bLocalRead, 0);
    ASSERT_EQ(Await(0), 0);
    ASSERT_EQ(Requests(1050).size(), 1u);
    EXPECT_EQ(Requests(1050)[0][68], '5');
    EXPECT_EQ(other.m_nRowCount, 2);
    // Another member's user is refused with the host's text.
    CActivityLogHelperFO outside;
    answers.reset();
    answers = std::make_unique<CAnswerWnd>(&outside);
    ACTIVITY_LOG_FILTER f = Filter("25");
    Put(f.cMemberCode, "M0009");
    ASSERT_EQ(outside.Start(f), 0);
    ASSERT_EQ(Await(0), 1);
    EXPECT_EQ(outside.m_strErrorText, "Branch or User is outside the scope of the requesting user.");
}

TEST_F(ActivityLogHostTest, AnAnswerThatDoesNotFitItsRowsIsAnErrorAndChangesNoRow) {
    PlaceAtHost(5);
    ASSERT_NO_FATAL_FAILURE(LogOnAs(50, "Inqy@050", 3));
    ASSERT_EQ(helper.Start(Filter("25")), 0);
    ASSERT_EQ(Await(0), 0);
    // The answer as the window receives it: header in host order, body big-endian.
    testhost::Bytes seed;
    for (const testhost::OrderMessage& m : host.OrderMessages())
        if (m.Code() == 1051) seed = m.msg;
    ASSERT_EQ(seed.size(), 42u + 4 * 74);
    CUtility::SwapHeader(seed.data());
    ACTIVITY_ROW kept[4];
    std::memcpy(kept, helper.m_Rows, sizeof kept);
    const int keptCount = helper.m_nRowCount;
    auto feed = [&](const robust::Bytes& b) {
        robust::Exact exact(b);
        helper.m_bRequestPending = 1;
        return helper.OnAnswer(exact.data.get(), exact.size);
    };
    // A count of 5 would write past the page.
    robust::Bytes five = seed;
    WriteBE16(five.data() + 40, 5);
    EXPECT_EQ(feed(five), 1);
    EXPECT_EQ(helper.m_nRowCount, keptCount);
    EXPECT_EQ(std::memcmp(kept, helper.m_Rows, sizeof kept), 0);
    std::mt19937 rng(37);
    int refused = 0;
    robust::ForEachMutation(seed, {{40, 2, true}, {38, 2, false}}, rng, robust::RandomCases(200), [&](const robust::Bytes& b) {
        const int count = b.size() >= 42 ? static_cast<int16_t>(ReadBE16(b.data() + 40)) : -1;
        const bool error = b.size() >= 14 && (b[12] != 0 || b[13] != 0);
        const bool fits = count >= 0 && count <= 4 && 42 + 74 * static_cast<size_t>(count) <= b.size();
        const int result = feed(b);
        if (!error && !fits) {
            ++refused;
            EXPECT_EQ(result, 1) << b.size();
            EXPECT_EQ(std::memcmp(kept, helper.m_Rows, sizeof kept), 0) << b.size();
            EXPECT_EQ(helper.m_nRowCount, keptCount) << b.size();
        }
        // Put the page back for the next case.
        std::memcpy(helper.m_Rows, kept, sizeof kept);
        helper.m_nRowCount = keptCount;
    });
    EXPECT_GT(refused, 300);
}

TEST_F(ActivityLogHostTest, ARequestTheChannelRefusesIsNotPendingAndTheNextKeyTriesAgain) {
    PlaceAtHost(5);
    ASSERT_NO_FATAL_FAILURE(LogOnAs(50, "Inqy@050", 3));
    ASSERT_EQ(helper.Start(Filter("25")), 0);
    ASSERT_EQ(Await(0), 0);
    // The channel's window is gone.
    CWnd* channel = gApp.GetChannelWindow(1);
    ASSERT_NE(channel, nullptr);
    gApp.SetChannelWindow(1, nullptr);
    EXPECT_EQ(helper.RequestPage(kActPageNext), kActNotSent);
    EXPECT_EQ(helper.m_bRequestPending, 0);
    gApp.SetChannelWindow(1, channel);
    EXPECT_EQ(helper.RequestPage(kActPageNext), 0);
    EXPECT_EQ(helper.m_bRequestPending, 1);
    // A second key while the answer is awaited is dropped.
    EXPECT_EQ(helper.RequestPage(kActPageNext), 0);
    ASSERT_EQ(Await(1), 0);
    EXPECT_EQ(Requests(1050).size(), 2u);
    EXPECT_EQ(helper.m_nRowCount, 1);
}

}  // namespace
}  // namespace altest
