// The sending run of an offline order file against the test host on loopback after a real logon.
// Until the list page exists, a stand-in window of the offline order type takes the host's answers
// as the routing table delivers them and hands them to the helper.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "net/fomessage_fields.h"
#include "offline/offlnordhelper.h"
#include "session/windowtypes.h"
#include "tests/offline/offline_fixture.h"
#include "tests/orders/order_host_fixture.h"
#include "wire/orderrequest.h"

namespace {

using namespace orderstest;

class COfflineStandIn : public CWnd {
public:
    explicit COfflineStandIn(COfflnOrdHelper& helper) : m_helper(helper) {
        CreateHidden("offline order stand-in");
        gApp.RegisterWindow(WT_OFFLINE_ORDER, this);
    }
    ~COfflineStandIn() override { gApp.UnregisterWindow(WT_OFFLINE_ORDER, this); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_HOST_DATA) return CWnd::WindowProc(msg, wParam, lParam);
        const void* data = nullptr;
        if (!gApp.m_Utility.LockMessage(lParam, &data, 1)) return 1;
        results.push_back(m_helper.OnHostAnswer(static_cast<const uint8_t*>(data), HIWORD(wParam)));
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    std::vector<int> results;

private:
    COfflnOrdHelper& m_helper;
};

class OfflineRunTest : public OrderHostTest {
protected:
    // The 9020s as the host received them, whole.
    std::vector<testhost::Bytes> DelayRequests() const {
        std::vector<testhost::Bytes> out;
        for (const auto& f : host.Received())
            if (f.body.size() >= 12 && Be16(f.body, 10) == TC_DELAY_TIME_REQ) out.push_back(f.body);
        return out;
    }
};

// The delay asked for at a run's start: 01 00 and a count of 0; the host's 3 seconds become
// 3,000 ms, also when no run has begun.
TEST_F(OfflineRunTest, TheHostsDelayIsAskedForAndKept) {
    host.SetOfflineDelay(3);
    COfflnOrdHelperFO helper;
    COfflineStandIn standIn(helper);
    EXPECT_EQ(helper.m_nSendDelayMs, 0);
    ASSERT_EQ(helper.RequestDelayTime(), 1);
    ASSERT_TRUE(PumpUntil([&] { return !standIn.results.empty(); }));
    EXPECT_EQ(standIn.results, std::vector<int>{kOfflnDelayAnswer});
    EXPECT_EQ(helper.m_nSendDelayMs, 3000);

    const std::vector<testhost::Bytes> requests = DelayRequests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].size(), static_cast<size_t>(kDelayTimeLength));
    EXPECT_EQ(testhost::Bytes(requests[0].begin() + 40, requests[0].end()),
              (testhost::Bytes{0x01, 0x00, 0, 0, 0, 0, 0, 0}));
    const auto kept = host.OfflineDelayRequests();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].flag[0], 1);
    EXPECT_EQ(kept[0].count, 0);
}

}  // namespace

namespace {

using offlinetest::FileBytes;

class OfflineOrderRunTest : public OfflineRunTest {
protected:
    void SetUp() override {
        OfflineRunTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(db->RestoreClients({offlinetest::InventedClient("CLIENT1", "ABCDE1234F"),
                                      offlinetest::InventedClient("CLIENT2", "")}),
                  0);
        result = root / "offlnres.txt";
        // The host's books check orders against the same contracts and their bands.
        testhost::HostMarket market;
        market.contracts = m_market.contracts;
        host.SetMarket(market);
    }
    void TearDown() override {
        COfflnOrdHelperFO::SetSending(false);
        OfflineRunTest::TearDown();
    }
    ORDER_INFO Line(int nth, const char* price) const {
        ORDER_INFO o = NewClientOrder(Futures(nth));
        Put(o.cParticipant, "");
        Put(o.cMinFillQty, "");
        Put(o.cTriggerPrice, "");
        Put(o.cOERemarks, "");
        Put(o.cPrice, price);
        o.cCoverUncover = 'U';
        return o;
    }
    // Sends a line (send returns the helper's result) and waits for its answer; the helper's
    // result of the answer, or of the send when nothing was handed to the host.
    template <typename Send>
    int SendAndWait(COfflineStandIn& standIn, Send send) {
        const size_t before = standIn.results.size();
        const int sent = send();
        if (sent != kOfflnAwaitingAnswer) return sent;
        if (!PumpUntil([&] {
                for (size_t k = before; k < standIn.results.size(); ++k)
                    if (standIn.results[k] == kOfflnAccepted || standIn.results[k] == kOfflnRefused) return true;
                return false;
            }))
            return -1;
        return standIn.results.back();
    }
    int SendAndWait(COfflnOrdHelperFO& helper, COfflineStandIn& standIn, int i) {
        return SendAndWait(standIn, [&] { return helper.SendOrderLine(i); });
    }
    std::filesystem::path result;
};

// Three lines, the second priced outside the day's band: the order numbers at lines 0 and 2, the
// host's code with NULs at line 1, every request marked as offline, and the closing 9020 counting
// the three answers.
TEST_F(OfflineOrderRunTest, ARegularRunWritesTheHostsAnswersIntoTheResultFile) {
    CCreditDrain drain;
    // The order model asks before sending a price far from the reference price: Yes.
    boxAnswer = IDYES;
    COfflnOrdHelperFO helper;
    COfflineStandIn standIn(helper);
    helper.AddOrderLine(Line(0, "100.00"), -1);
    // Above the day's band of its contract: the host's own refusal.
    const std::string outside = std::to_string(Futures(1).bandHigh / 100 + 10) + ".00";
    helper.AddOrderLine(Line(1, outside.c_str()), -1);
    helper.AddOrderLine(Line(2, "100.00"), -1);
    ASSERT_EQ(helper.SaveFile(result.string()), 0);
    const std::string saved = FileBytes(result);

    COfflnOrdHelperFO::SetSending(true);
    ASSERT_EQ(helper.RequestDelayTime(), 1);
    ASSERT_EQ(helper.BeginSending(), 0);
    EXPECT_EQ(SendAndWait(helper, standIn, 0), kOfflnAccepted);
    const double first = helper.m_dLastAnswer;
    EXPECT_EQ(SendAndWait(helper, standIn, 1), kOfflnRefused);
    EXPECT_EQ(helper.m_nErrorCode, 0) << helper.m_strMessage;
    const int bandCode = helper.m_dLastAnswer < 100000 ? static_cast<int>(helper.m_dLastAnswer) : 0;
    EXPECT_EQ(SendAndWait(helper, standIn, 2), kOfflnAccepted);
    EXPECT_EQ(helper.SendOrderLine(3), kOfflnNoLine);
    EXPECT_EQ(helper.EndSending(), 0);
    COfflnOrdHelperFO::SetSending(false);
    ASSERT_TRUE(PumpUntil([&] { return host.OfflineDelayRequests().size() == 2; }));

    const std::string after = FileBytes(result);
    ASSERT_EQ(after.size(), saved.size());
    char number[32] = {};
    std::snprintf(number, sizeof number, "%.0lf", first);
    std::string column = number;
    column.resize(16, ' ');
    EXPECT_EQ(after.substr(201, 16), column);
    EXPECT_EQ(after.substr(218, 12), std::string(12, ' '));
    std::string code = std::to_string(bandCode);
    EXPECT_NE(bandCode, 0);
    code.resize(12, '\0');
    EXPECT_EQ(after.substr(233 + 218, 12), code);
    EXPECT_NE(after.substr(2 * 233 + 201, 16), std::string(16, ' '));
    // Nothing else of the file moved.
    for (size_t n = 0; n < 3; ++n) EXPECT_EQ(after.substr(n * 233, 201), saved.substr(n * 233, 201));

    const auto runs = host.OfflineDelayRequests();
    EXPECT_EQ(runs[1].flag[0], 0);
    EXPECT_EQ(runs[1].flag[1], 0);
    EXPECT_EQ(runs[1].count, 3);
    EXPECT_EQ(runs[1].answersSent, 3);
    const auto requests = OrderRequests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& r : requests) EXPECT_EQ(Be16(r, orderreq::kOfflineFlag), 1);
}


// Lines 2 and 5 of six sent, line 5 refused before sending: its "ERR #" at 5 x 233 and every other
// byte of the file as saved; a PRO line without the "PRO PAN Value" is refused and posts nothing.
TEST_F(OfflineOrderRunTest, LinesRefusedBeforeSendingAreMarkedInTheirPlace) {
    CCreditDrain drain;
    boxAnswer = IDYES;
    COfflnOrdHelperFO helper;
    COfflineStandIn standIn(helper);
    for (int i = 0; i < 6; ++i) helper.AddOrderLine(Line(i % 3, "100.00"), -1);
    ORDER_INFO pro = Line(0, "100.00");
    pro.iProClient = 1;
    Put(pro.cAccountNumber, "");
    helper.AddOrderLine(pro, -1);
    ORDER_INFO bad = Line(2, "100.00");
    bad.cOpenClose = 'X';
    helper.AddOrderLine(bad, 5);
    ASSERT_EQ(helper.SaveFile(result.string()), 0);
    const std::string saved = FileBytes(result);
    gApp.m_strProPan.clear();

    COfflnOrdHelperFO::SetSending(true);
    ASSERT_EQ(helper.BeginSending(), 0);
    EXPECT_EQ(SendAndWait(helper, standIn, 2), kOfflnAccepted);
    EXPECT_EQ(helper.SendOrderLine(5), kOfflnRefused);
    EXPECT_EQ(helper.m_nErrorCode, 18011);
    EXPECT_EQ(helper.SendOrderLine(6), kOfflnRefused);
    EXPECT_EQ(helper.m_nErrorCode, 18237);
    helper.EndSending();
    COfflnOrdHelperFO::SetSending(false);
    ASSERT_TRUE(PumpUntil([&] { return host.OfflineDelayRequests().size() == 1; }));
    EXPECT_EQ(host.OfflineDelayRequests()[0].count, 1);
    EXPECT_EQ(OrderRequests().size(), 1u);

    std::string expected = saved;
    const std::string after = FileBytes(result);
    ASSERT_EQ(after.size(), saved.size());
    expected.replace(2 * 233 + 201, 16, after.substr(2 * 233 + 201, 16));
    expected.replace(5 * 233 + 218, 12, "ERR #18011  ");
    expected.replace(6 * 233 + 218, 12, "ERR #18237  ");
    EXPECT_EQ(after, expected);
    EXPECT_NE(after.substr(2 * 233 + 201, 16), std::string(16, ' '));
}

// Order answers that are not of the line in flight (before the first line, after a line's answer,
// after the run) change no byte of the result file and give 0.
TEST_F(OfflineOrderRunTest, AnswersOutsideTheLineInFlightWriteNothing) {
    CCreditDrain drain;
    boxAnswer = IDYES;
    COfflnOrdHelperFO helper;
    COfflineStandIn standIn(helper);
    helper.AddOrderLine(Line(0, "100.00"), -1);
    ASSERT_EQ(helper.SaveFile(result.string()), 0);
    // An order of the order window while the run's file is open: its answers come to the offline
    // type as well, since the routing table sends the order answers there.
    auto windowOrder = [&] {
        COrderFO order;
        COfflnOrdHelperFO other;
        other.AddOrderLine(Line(1, "100.00"), -1);
        ORDER_INFO o{};
        other.GetOrderInfo(0, &o);
        Put(o.cPan, "ABCDE1234F");
        std::string refusal;
        ASSERT_EQ(order.ValidateOrder(o), 1) << (order.GetErrorText(refusal, nullptr), refusal);
        order.CopyPan(&o);
        const size_t before = standIn.results.size();
        ASSERT_NE(order.SendOrder(), 0);
        ASSERT_TRUE(PumpUntil([&] { return standIn.results.size() >= before + 2; }));
        for (size_t k = before; k < standIn.results.size(); ++k) EXPECT_EQ(standIn.results[k], 0);
    };
    ASSERT_EQ(helper.BeginSending(), 0);
    const std::string saved = FileBytes(result);
    windowOrder();
    EXPECT_EQ(FileBytes(result), saved);
    EXPECT_EQ(SendAndWait(helper, standIn, 0), kOfflnAccepted);
    const std::string answered = FileBytes(result);
    windowOrder();
    EXPECT_EQ(FileBytes(result), answered);
    helper.EndSending();
    windowOrder();
    EXPECT_EQ(FileBytes(result), answered);
}

// An order window's answer that arrives while a line awaits its own is not the line's: the line
// takes its own answer after it, and the result file holds the line's order number.
TEST_F(OfflineOrderRunTest, AnotherRequestsAnswerWhileALineWaitsIsNotTheLines) {
    CCreditDrain drain;
    boxAnswer = IDYES;
    COfflnOrdHelperFO helper;
    COfflineStandIn standIn(helper);
    helper.AddOrderLine(Line(0, "100.00"), -1);
    ASSERT_EQ(helper.SaveFile(result.string()), 0);
    COfflnOrdHelperFO::SetSending(true);
    ASSERT_EQ(helper.BeginSending(), 0);
    host.HoldNewOrderAnswers(true);
    // The window's order goes first, so its answer comes first.
    COrderFO order;
    {
        COfflnOrdHelperFO other;
        other.AddOrderLine(Line(1, "100.00"), -1);
        ORDER_INFO o{};
        other.GetOrderInfo(0, &o);
        Put(o.cPan, "ABCDE1234F");
        ASSERT_EQ(order.ValidateOrder(o), 1);
        order.CopyPan(&o);
        ASSERT_NE(order.SendOrder(), 0);
    }
    ASSERT_TRUE(PumpUntil([&] { return host.HeldNewOrderRequests() == 1; }));
    ASSERT_EQ(helper.SendOrderLine(0), kOfflnAwaitingAnswer);
    ASSERT_TRUE(PumpUntil([&] { return host.HeldNewOrderRequests() == 2; }));
    host.HoldNewOrderAnswers(false);
    ASSERT_TRUE(PumpUntil([&] { return std::count(standIn.results.begin(), standIn.results.end(), kOfflnAccepted) == 1; }));
    const auto answerTo = [&](int32_t token) {
        double number = 0;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.Code() == 2073 && static_cast<int32_t>(ReadBE32(m.msg.data() + orderreq::kToken)) == token)
                number = WireDouble(m.msg.data(), orderreq::kOrderNumber);
        return number;
    };
    // The window's answer came first on the link: it was in before the line's was taken.
    ASSERT_NE(answerTo(Futures(1).token), 0);
    EXPECT_EQ(std::count(standIn.results.begin(), standIn.results.end(), kOfflnAccepted), 1);
    EXPECT_EQ(helper.m_dLastAnswer, answerTo(Futures(0).token));
    char number[32];
    std::snprintf(number, sizeof number, "%-16.0lf", answerTo(Futures(0).token));
    EXPECT_EQ(FileBytes(result).substr(201, 16), number);
    helper.EndSending();
}

// A spread run: each line answered by 2124 with its number at n x 263; a line marked when the file
// was loaded is skipped with result 5 and code 0, nothing written.
TEST_F(OfflineOrderRunTest, ASpreadRunWritesTheNumbersAndSkipsMarkedLines) {
    CCreditDrain drain;
    boxAnswer = IDYES;
    const auto legs = offlinetest::SpreadLegs(m_market);
    ASSERT_NE(legs.first, nullptr);
    auto spread = [&](const char* account) {
        return offlinetest::SpreadRecord(*legs.first, *legs.second, account, legs.first->regularLot);
    };
    const std::filesystem::path basket = root / "spdbasket.txt";
    {
        COfflnOrdHelperFO maker;
        maker.AddSpreadLine(spread("CLIENT1"), -1);
        maker.AddSpreadLine(spread("CLIENT2"), -1);  // no PAN: marked at load
        maker.AddSpreadLine(spread("CLIENT1"), -1);
        ASSERT_EQ(maker.SaveSpreadFile(basket.string()), 0);
    }
    COfflnOrdHelperFO helper;
    COfflineStandIn standIn(helper);
    std::vector<SPD_OFFLN_DISPLAY> rows;
    ASSERT_EQ(helper.LoadSpreadFile(basket.string(), rows), kOfflnLoaded);
    const std::filesystem::path spreadResult = root / "spdofflnres.txt";
    ASSERT_EQ(helper.SaveSpreadFile(spreadResult.string()), 0);
    const std::string saved = FileBytes(spreadResult);

    COfflnOrdHelperFO::SetSending(true);
    ASSERT_EQ(helper.RequestDelayTime(), 1);
    ASSERT_EQ(helper.BeginSpreadSending(), 0);
    auto sendAndWait = [&](int i) { return SendAndWait(standIn, [&] { return helper.SendSpreadLine(i); }); };
    EXPECT_EQ(sendAndWait(0), kOfflnAccepted) << helper.m_strMessage;
    EXPECT_EQ(sendAndWait(1), kOfflnRefused);
    EXPECT_EQ(helper.m_nErrorCode, 0);
    EXPECT_EQ(sendAndWait(2), kOfflnAccepted) << helper.m_strMessage;
    helper.EndSending();
    COfflnOrdHelperFO::SetSending(false);
    ASSERT_TRUE(PumpUntil([&] { return host.OfflineDelayRequests().size() == 2; }));
    EXPECT_EQ(host.OfflineDelayRequests()[1].count, 2);
    EXPECT_EQ(host.OfflineDelayRequests()[1].answersSent, 2);

    const std::string after = FileBytes(spreadResult);
    ASSERT_EQ(after.size(), 3u * 263u);
    std::string expected = saved;
    for (const size_t n : {0u, 2u}) {
        const std::string number = after.substr(n * 263 + 231, 16);
        EXPECT_NE(number, std::string(16, ' '));
        EXPECT_GT(std::atof(number.c_str()), 0);
        expected.replace(n * 263 + 231, 16, number);
    }
    EXPECT_EQ(after, expected);
    EXPECT_EQ(after.substr(263 + 248, 12), "ERR #18237  ");
}

// A client barred after the file was loaded: his line passed the load's checks, and the send
// checks again; it is refused there and nothing goes to the host, while the next line goes.
TEST_F(OfflineOrderRunTest, AClientBarredAfterTheLoadIsRefusedAtTheSend) {
    CCreditDrain drain;
    boxAnswer = IDYES;
    const auto legs = offlinetest::SpreadLegs(m_market);
    ASSERT_NE(legs.first, nullptr);
    auto spread = [&](const char* account) {
        return offlinetest::SpreadRecord(*legs.first, *legs.second, account, legs.first->regularLot);
    };
    ASSERT_EQ(db->AddClient(offlinetest::InventedClient("CLIENT3", "PQRST9876Z")), 0);
    const std::filesystem::path basket = root / "spdbasket.txt";
    {
        COfflnOrdHelperFO maker;
        maker.AddSpreadLine(spread("CLIENT3"), -1);
        maker.AddSpreadLine(spread("CLIENT1"), -1);
        ASSERT_EQ(maker.SaveSpreadFile(basket.string()), 0);
    }
    COfflnOrdHelperFO helper;
    COfflineStandIn standIn(helper);
    std::vector<SPD_OFFLN_DISPLAY> rows;
    ASSERT_EQ(helper.LoadSpreadFile(basket.string(), rows), kOfflnLoaded);
    ASSERT_EQ(helper.SaveSpreadFile((root / "spdofflnres.txt").string()), 0);
    // Barred now, as the debarred-client dialog stores him (it sets the session's flag).
    ldb_debarredcli_info barred{};
    std::strcpy(barred.cAccountNumber, "CLIENT3");
    std::strcpy(barred.cMemberId, gApp.m_MarketSession[1].GetShared().strBrokerId.c_str());
    std::strcpy(barred.cSymbol, "ALL");
    ASSERT_EQ(db->AddDebarredClient(barred), 0);
    gApp.m_bDebarredClients = 1;
    const auto spreadRequests = [this] {
        size_t n = 0;
        for (const auto& f : host.Received()) n += f.body.size() == 480 ? 1 : 0;
        return n;
    };
    const size_t before = spreadRequests();

    COfflnOrdHelperFO::SetSending(true);
    ASSERT_EQ(helper.RequestDelayTime(), 1);
    ASSERT_EQ(helper.BeginSpreadSending(), 0);
    auto sendAndWait = [&](int i) { return SendAndWait(standIn, [&] { return helper.SendSpreadLine(i); }); };
    EXPECT_EQ(sendAndWait(0), kOfflnRefused);
    EXPECT_EQ(helper.m_strMessage, "The Account is debarred from trading for the ");
    EXPECT_EQ(sendAndWait(1), kOfflnAccepted) << helper.m_strMessage;
    helper.EndSending();
    COfflnOrdHelperFO::SetSending(false);
    EXPECT_EQ(spreadRequests(), before + 1);
    gApp.m_bDebarredClients = 0;
}

// The order model's question about a price far from the reference price, answered No, refuses the
// line with 18064; once the sending flag is off, an order goes without the offline marker.
TEST_F(OfflineOrderRunTest, ADealersNoToTheReferencePriceQuestionMarksTheLine) {
    CCreditDrain drain;
    COfflnOrdHelperFO helper;
    COfflineStandIn standIn(helper);
    const std::string far = std::to_string(Futures(0).bandHigh / 100 + 10) + ".00";
    helper.AddOrderLine(Line(0, far.c_str()), -1);
    ASSERT_EQ(helper.SaveFile(result.string()), 0);
    COfflnOrdHelperFO::SetSending(true);
    ASSERT_EQ(helper.BeginSending(), 0);
    boxAnswer = IDNO;
    EXPECT_EQ(helper.SendOrderLine(0), kOfflnRefused);
    EXPECT_EQ(helper.m_nErrorCode, 18064);
    EXPECT_EQ(FileBytes(result).substr(218, 12), "ERR #18064  ");
    helper.EndSending();
    COfflnOrdHelperFO::SetSending(false);
    EXPECT_EQ(gApp.m_bOfflineEdit, 0);

    COrderFO order;
    COfflnOrdHelperFO other;
    other.AddOrderLine(Line(1, "100.00"), -1);
    ORDER_INFO o{};
    other.GetOrderInfo(0, &o);
    Put(o.cPan, "ABCDE1234F");
    ASSERT_EQ(order.ValidateOrder(o), 1);
    order.CopyPan(&o);
    ASSERT_NE(order.SendOrder(), 0);
    const auto requests = WaitForOrderRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Be16(requests[0], orderreq::kOfflineFlag), 0);
}

// A client line whose account the client master lacks, with the session's check on: the dealer is
// asked, Yes opens the client master with the account, and the line, still without a PAN, is
// refused with 18237 and posts nothing.
TEST_F(OfflineOrderRunTest, AnAccountMissingFromTheClientMasterIsOfferedDuringTheRun) {
    CCreditDrain drain;
    offlinetest::CRecordingClientDialogs dialogs;
    InstallClientDialogs(&dialogs);
    gApp.m_nOrderEntryDefault2[1] = 1;
    boxAnswer = IDYES;
    COfflnOrdHelperFO helper;
    COfflineStandIn standIn(helper);
    ORDER_INFO o = Line(0, "100.00");
    Put(o.cAccountNumber, "CLIENT9");
    helper.AddOrderLine(o, -1);
    ASSERT_EQ(helper.SaveFile(result.string()), 0);
    ASSERT_EQ(helper.BeginSending(), 0);
    EXPECT_EQ(helper.SendOrderLine(0), kOfflnRefused);
    helper.EndSending();
    InstallClientDialogs(nullptr);
    EXPECT_EQ(dialogs.masters, std::vector<std::string>{"1:CLIENT9"});
    EXPECT_EQ(helper.m_nErrorCode, 18237) << helper.m_strMessage;
    EXPECT_EQ(FileBytes(result).substr(218, 12), "ERR #18237  ");
    EXPECT_TRUE(OrderRequests().empty());
}
}  // namespace
