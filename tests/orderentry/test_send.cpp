// A new order from the dealer's keys to the host on loopback: validation, the Confirm key, the
// sending without confirmation, the PAN, the slices of an order above the freeze quantity, the
// send credit that drains them, and an entry cut short by a lost link or a log-off.
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include "core/wire.h"
#include "ldb/lookupkeys.h"
#include "ldb/razevurodb.h"
#include "orders/ordertext.h"
#include "orders/othosthelperfo.h"
#include "tests/common/app_log.h"
#include "tests/common/recording_wnd.h"
#include "tests/orderentry/orderentry_fixture.h"
#include "wire/orderrequest.h"

namespace oetest {
namespace {

using ordertext::Text;

using dealerkeys::kXkControlL;
using dealerkeys::kXkControlR;
// AURIVA ("FUTBLN"): lot 10, tick 1.00, freeze quantity 1001; here an explicit confirmation from 500.
constexpr int32_t kSendConfirmQuantity = 500;
constexpr int32_t kAurivaToken = 70001;

// What the dealer types for one order.
struct TYPED {
    const char* book = "RL";
    const char* quantity = "500";
    const char* price = "100";  // the whole rupees; the decimals are "00", or MARKET
    const char* trigger = "99";
    const char* kind = "CLI";
    const char* account = "CLIVA1";
};

class SendTest : public OrderEntryFixture {
protected:
    void SetUp() override {
        logOnAtStart = false;
        // The host order interface the terminal makes at start-up, before its message threads.
        COTHostHelperFO::Install();
        OrderEntryFixture::SetUp();
        ASSERT_TRUE(UseTradedFutures(kAurivaToken, kSendConfirmQuantity));
        ASSERT_TRUE(LogOn());
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
        AddClientAccount("CLIVA1", "", "AAAPL1234C");
        AddClientAccount("CLIVA2", "", "");
        AddClientAccount("CLIVA3", "", "AAAPL1234C567");
        DealerSettings();
        host.ClearReceived();
    }
    // What the dealer's settings hold for these tests (a logon reads them afresh): confirmation on,
    // a PRO PAN, slicing allowed, no account kept yet.
    static void DealerSettings() {
        gApp.m_bOrderConfirmation = 1;
        gApp.m_strProPan = "PROPAN0001";
        gApp.m_ClientDetail[1] = CLIENT_DETAIL{};
        gApp.m_ClientDetail[1].m_bOrderSlicing = 1;
        Order()->live = true;
    }
    void TearDown() override {
        if (Order() != nullptr) Order()->live = false;
        gApp.m_Utility.m_bOrderWindowWait = 0;
        // After the message threads, which may still be taking the host's answers.
        OrderEntryFixture::TearDown();
        DeleteOTHostHelperFO();
    }

    // F1 on the watch, the order typed field by field, then the keypad Enter.
    bool TypeOrder(const TYPED& t) {
        if (!OpenForm(1) || !OnContract("FUTBLN", "AURIVA") || !ChooseIn(FLD_BOOKTYPE, t.book)) return false;
        TypeInto(FLD_QUANTITY, t.quantity);
        const bool market = std::string(t.price) == "MARKET";
        TypeInto(FLD_PRICE, market ? "100" : t.price);
        TypeInto(FLD_PRICEDEC, "00");
        if (market) PressIn(FLD_PRICEDEC, Qt::Key_Slash, Qt::KeypadModifier);
        if (std::string(t.book) == "SL") {
            TypeInto(FLD_TRIGGER, t.trigger);
            TypeInto(FLD_TRIGGERDEC, "00");
        }
        if (!ChooseIn(FLD_PROCLI, t.kind)) return false;
        if (std::string(t.kind) == "CLI") TypeInto(FLD_ACCOUNT, t.account);
        return true;
    }
    bool EnterOrder(const TYPED& t) {
        if (!TypeOrder(t)) return false;
        if (std::string(t.price) == "MARKET" && Field(FLD_PRICEDEC) != "MARKET") {
            ADD_FAILURE() << "the keypad / left the price at " << Field(FLD_PRICE) << "." << Field(FLD_PRICEDEC);
            return false;
        }
        PressIn(FLD_QUANTITY, Qt::Key_Enter, Qt::KeypadModifier);
        return true;
    }
    // A Ctrl key as the dealer's hand holds it while the window reads it.
    static void PressCtrl(quint32 key) { PressCtrlInOrder(key); }
    static void PressOnWindow(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        PressInOrder(key, modifiers);
    }

    static std::string Label(int label) {
        CWidgetWnd* c = Order()->GetLabel(label);
        return c->IsWindowVisible() ? c->GetWindowTextString() : std::string();
    }
    static bool Enabled(int field) { return Order()->GetControl(field)->IsWindowEnabled() != 0; }
    // The order requests (316 bytes; of one code unless 0) that the host has received so far.
    std::vector<testhost::Bytes> Requests(int16_t code = 0) const {
        std::vector<testhost::Bytes> out;
        for (const testhost::ReceivedFrame& f : host.Received())
            if (f.body.size() == static_cast<size_t>(orderreq::kLength) && (code == 0 || f.Code() == code))
                out.push_back(f.body);
        return out;
    }
    bool WaitRequests(size_t n, int16_t code = 0) const {
        return PumpUntil([&] { return Requests(code).size() >= n; });
    }
    static int32_t Be32(const testhost::Bytes& r, int at) { return static_cast<int32_t>(ReadBE32(r.data() + at)); }
    static int16_t Be16(const testhost::Bytes& r, int at) { return static_cast<int16_t>(ReadBE16(r.data() + at)); }
    static std::string Chars(const testhost::Bytes& r, int at, int width) {
        return std::string(reinterpret_cast<const char*>(r.data() + at), static_cast<size_t>(width));
    }
    static std::string Padded(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }
    // The host withholds credit: the terminal's falls to 0 and requests queue.
    bool WithholdCredit() {
        host.SetAutoCredit(false);
        return host.SendCredit(0) && PumpUntil([] { return gApp.m_Utility.GetSendCredit(1) == 0; });
    }
    static int Queued() { return COTHostHelperFO::Get()->GetPendingQueue().GetCount(); }
    // A 2,500 order the dealer agrees to slice while the host withholds credit: its three slices
    // wait in the queue, the window in state 7.
    bool SliceWithoutCredit() {
        yesNoAnswer = IDYES;
        if (!WithholdCredit()) return false;
        TYPED t;
        t.quantity = "2500";
        return EnterOrder(t) && Order()->GetState() == 7 && Queued() == 3;
    }
    static std::string KeptAccount() { return Text(gApp.m_ClientDetail[1].t1); }
    static constexpr const char* kConnectionLost = "CO: Network error - Interactive connection lost";
    static bool Shown(const std::string& text) {
        const std::vector<std::string> boxes = Boxes();
        return std::find(boxes.begin(), boxes.end(), text) != boxes.end();
    }
};

// ---- the entry ----

TEST_F(SendTest, AnOrderAtTheConfirmationQuantityGoesOnlyWithTheRightCtrl) {
    ASSERT_TRUE(EnterOrder({}));
    ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 4; }));
    EXPECT_EQ(Label(LBL_STATUS_LEFT), "ORDER ENTRY");
    EXPECT_EQ(Label(LBL_STATUS_RIGHT), "Press Confirm to confirm the Order.");
    for (int field = 0; field < 32; ++field) EXPECT_FALSE(Enabled(field)) << field;

    // The left Ctrl, and the keypad Enter, send nothing.
    PressCtrl(kXkControlL);
    PressOnWindow(Qt::Key_Enter, Qt::KeypadModifier);
    Settle();
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(Order()->GetState(), 4);

    PressCtrl(kXkControlR);
    ASSERT_TRUE(WaitRequests(1));
    EXPECT_EQ(Order()->GetState(), 6);
    EXPECT_EQ(Label(LBL_STATUS_LEFT), "Order Complete...");
    EXPECT_EQ(Label(LBL_STATUS_RIGHT), "");
    EXPECT_EQ(Order()->GetOrderObject(), nullptr);
    ASSERT_EQ(Requests(2000).size(), 1u);
    const testhost::Bytes r = Requests().front();
    EXPECT_EQ(Be32(r, orderreq::kToken), kAurivaToken);
    EXPECT_EQ(Be16(r, orderreq::kBook), 1);
    EXPECT_EQ(Be16(r, orderreq::kBuySell), 1);
    EXPECT_EQ(Be32(r, orderreq::kVolumeLeft), 500);
    EXPECT_EQ(Be32(r, orderreq::kPrice), 10000);
    EXPECT_EQ(Chars(r, orderreq::kAccount, 10), Padded("CLIVA1", 10));
    EXPECT_EQ(Chars(r, orderreq::kParticipant, 12), Padded("M0001", 12));
    EXPECT_EQ(Be16(r, orderreq::kProClient), 1);  // the wire's client
    EXPECT_EQ(Chars(r, orderreq::kPan, 10), "AAAPL1234C");
    // The Confirm key keeps the order's client values for the next order.
    EXPECT_EQ(KeptAccount(), "CLIVA1");
    EXPECT_EQ(gApp.m_ClientDetail[1].c, 2);
    // The PAN goes to the host, never to the log.
    EXPECT_EQ(ApplicationLogText().find("AAAPL1234C"), std::string::npos);
}

// The host confirms the order (2001, then 2073): the order book keeps one latest row of kind 1.
TEST_F(SendTest, TheConfirmedOrderLeavesOneLatestRow) {
    ASSERT_TRUE(EnterOrder({}));
    ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 4; }));
    PressCtrl(kXkControlR);
    ASSERT_TRUE(WaitRequests(1));
    std::vector<ldb_order_info> latest;
    const bool stored = PumpUntil([&] {
        LdbOrderList all;
        gApp.m_pDB->GetOrderTradeInfo(all, 1);
        latest.clear();
        for (const auto& row : all)
            if (row->iLatestStatus == 1 && Text(row->cSymbol) == "AURIVA") latest.push_back(*row);
        return latest.size() == 1 && latest.front().iOrderTradeStatus == 1;
    });
    ASSERT_TRUE(stored) << "the local order rows are written by the row store";
    EXPECT_EQ(latest.front().iBuySell, 1);
    EXPECT_EQ(latest.front().lVolume, 500);
}

TEST_F(SendTest, TheMainEnterReturnsToEditingAndTheKeypadEnterWaits) {
    struct CASE {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int state;
        const char* left;
    };
    const CASE cases[] = {
        {Qt::Key_Enter, Qt::KeypadModifier, 4, "ORDER ENTRY"},
        {Qt::Key_Return, Qt::NoModifier, 3, "Editing..."},
        {Qt::Key_Tab, Qt::NoModifier, 3, "Editing..."},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.left + std::to_string(c.key));
        ASSERT_TRUE(EnterOrder({}));
        ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 4; }));
        PressOnWindow(c.key, c.modifiers);
        EXPECT_EQ(Order()->GetState(), c.state);
        EXPECT_EQ(Label(LBL_STATUS_LEFT), c.left);
        EXPECT_EQ(Enabled(FLD_QUANTITY), c.state == 3);
        if (c.state == 3) {
            EXPECT_EQ(Label(LBL_STATUS_RIGHT), "Press Enter to Validate the Order.");
            EXPECT_TRUE(Focused(FLD_BOOKTYPE));
            // Edited and validated again, it waits once more.
            TypeInto(FLD_QUANTITY, "600");
            PressIn(FLD_QUANTITY, Qt::Key_Enter, Qt::KeypadModifier);
            ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 4; }));
        }
        Settle();
        EXPECT_TRUE(Requests().empty());
        ASSERT_TRUE(EscapeOrder());
    }
}

// With "OrderConfirmation" 0 every valid order goes at once through the Confirm path, which keeps
// the account; with 1 an order below the confirmation quantity goes with Enter alone, and the
// account is not kept.
TEST_F(SendTest, OrdersThatNeedNoConfirmKeyGoWithEnter) {
    struct CASE {
        int confirmation;
        const char* quantity;
        const char* kept;
    };
    const CASE cases[] = {{0, "500", "CLIVA1"}, {0, "10", "CLIVA1"}, {1, "490", ""}};
    size_t sent = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.confirmation) + " " + c.quantity);
        gApp.m_bOrderConfirmation = c.confirmation;
        gApp.m_ClientDetail[1].t1[0] = '\0';
        TYPED t;
        t.quantity = c.quantity;
        ASSERT_TRUE(EnterOrder(t));
        ASSERT_TRUE(WaitRequests(++sent));
        EXPECT_EQ(Order()->GetState(), 6);
        EXPECT_EQ(Label(LBL_STATUS_LEFT), "Order Complete...");
        EXPECT_EQ(Be32(Requests().back(), orderreq::kVolumeLeft), std::stoi(c.quantity));
        EXPECT_EQ(KeptAccount(), c.kept);
        EXPECT_EQ(Order()->GetOrderObject(), nullptr);
        ASSERT_TRUE(EscapeOrder());
    }
}

// The PAN of a client comes from the client master, a PRO order's from "PRO PAN Value"; a missing
// one, and one longer than the request's ten characters, are refused (never cut).
TEST_F(SendTest, ThePanIsCheckedBeforeTheOrderGoes) {
    struct CASE {
        const char* kind;
        const char* account;
        const char* proPan;
        const char* refusal;  // null: sent
        int focus;
        const char* pan;
    };
    const CASE cases[] = {
        {"CLI", "CLIVA2", "", "PAN ID is not associated with Account Number", FLD_ACCOUNT, nullptr},
        {"CLI", "CLIVA3", "", "PAN of the account is longer than 10 characters.", FLD_ACCOUNT, nullptr},
        {"PRO", "", "", "PAN ID is not associated with Account Number", FLD_PROCLI, nullptr},
        {"PRO", "", "PROPAN00012", "PRO PAN Value is longer than 10 characters.", FLD_PROCLI, nullptr},
        {"PRO", "", "PROPAN0001", nullptr, 0, "PROPAN0001"},
        {"CLI", "CLIVA1", "", nullptr, 0, "AAAPL1234C"},
    };
    gApp.m_bOrderConfirmation = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.account + " " + c.proPan);
        gApp.m_strProPan = c.proPan;
        host.ClearReceived();
        TYPED t;
        t.kind = c.kind;
        t.account = c.account;
        ASSERT_TRUE(EnterOrder(t));
        if (c.refusal != nullptr) {
            ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 2; }));
            EXPECT_EQ(Label(LBL_STATUS_CENTRE), c.refusal);
            EXPECT_TRUE(Focused(c.focus));
            // The form stays open for the correction.
            EXPECT_TRUE(Enabled(FLD_QUANTITY));
            Settle();
            EXPECT_TRUE(Requests().empty());
        } else {
            ASSERT_TRUE(WaitRequests(1));
            EXPECT_EQ(Chars(Requests().front(), orderreq::kPan, 10), c.pan);
            EXPECT_EQ(Be16(Requests().front(), orderreq::kProClient), std::string(c.kind) == "PRO" ? 2 : 1);
            // The host's answer comes back over the same road.
            ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 6; }));
        }
        ASSERT_TRUE(EscapeOrder());
    }
    // The PANs went to the host and back, never into the application log; the log read here is the
    // one the terminal writes.
    Settle();
    const std::string log = ApplicationLogText();
    for (const char* pan : {"AAAPL1234C", "PROPAN0001"}) EXPECT_EQ(log.find(pan), std::string::npos) << pan;
    CUtility::LogApplicationError("after the PAN checks");
    EXPECT_NE(ApplicationLogText().find("after the PAN checks", log.size()), std::string::npos);
}

// An auction order without its auction number is refused on that field; with one, the window
// asks the host for the auction's details (1740) and waits. The host's answer is held back by its
// credit, so that the wait is seen before the answer ends it.
TEST_F(SendTest, AnAuctionOrderAsksForItsAuctionsDetailsFirst) {
    struct CASE {
        const char* number;
        int state;
    };
    const CASE cases[] = {{"", 2}, {"0", 2}, {"17", 1}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.number);
        host.ClearReceived();
        ASSERT_TRUE(OpenForm(1));
        ASSERT_TRUE(OnContract("FUTBLN", "AURIVA"));
        ASSERT_TRUE(ChooseIn(FLD_BOOKTYPE, "AU"));
        TypeInto(FLD_AUCTIONNO, c.number);
        ASSERT_TRUE(WithholdCredit());
        PressIn(FLD_AUCTIONNO, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(Order()->GetState(), c.state);
        if (c.state == 2) {
            EXPECT_EQ(Label(LBL_STATUS_CENTRE), "Enter a valid auction number");
            EXPECT_TRUE(Focused(FLD_AUCTIONNO));
            Settle();
            EXPECT_TRUE(host.Received().empty());
        } else {
            EXPECT_EQ(Label(LBL_STATUS_LEFT), "Validating...");
            EXPECT_TRUE(host.Received().empty());
        }
        host.SetAutoCredit(true);
        ASSERT_TRUE(host.SendCredit(100));
        if (c.state == 1) {
            ASSERT_TRUE(PumpUntil([&] {
                for (const testhost::ReceivedFrame& f : host.Received())
                    if (f.Code() == 1740) return true;
                return false;
            }));
        }
        ASSERT_TRUE(EscapeOrder());
    }
}

// ---- slicing ----

// Above the freeze quantity the dealer is asked whether to slice: No (the default) refuses the
// order, Yes sends it as slices of the freeze quantity less one. A market order, or a dealer
// without the slicing flag, waits for Confirm with the freeze prompt instead.
TEST_F(SendTest, AnOrderAboveTheFreezeQuantityIsSlicedWhenTheDealerAgrees) {
    struct CASE {
        const char* book;
        const char* price;
        int slicingFlag;
        int answer;
        int questions;
        std::vector<int32_t> slices;
        const char* message;  // the centre line, or the right part while it waits
    };
    const CASE cases[] = {
        {"SL", "100", 1, IDNO, 1, {}, "Quantity is greater than freeze quantity."},
        {"SL", "100", 1, IDYES, 1, {1000, 1000, 500}, ""},
        {"RL", "100", 1, IDYES, 1, {1000, 1000, 500}, ""},
        {"RL", "MARKET", 1, IDYES, 0, {}, "Order Qty will cause Freeze. Press Confirm."},
        // A limit order after a market order: the reset form takes its price again.
        {"RL", "100", 0, IDYES, 0, {}, "Order Qty will cause Freeze. Press Confirm."},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.book) + " " + c.price + " flag " + std::to_string(c.slicingFlag) +
                     (c.answer == IDYES ? " yes" : " no"));
        host.ClearReceived();
        platform::ClearMessageBoxRecords();
        gApp.m_ClientDetail[1].m_bOrderSlicing = c.slicingFlag;
        yesNoAnswer = c.answer;
        TYPED t;
        t.book = c.book;
        t.price = c.price;
        t.quantity = "2500";
        ASSERT_TRUE(EnterOrder(t));
        ASSERT_EQ(Boxes().size(), static_cast<size_t>(c.questions)) << (Boxes().empty() ? "" : Boxes()[0]);
        if (c.questions == 1) {
            EXPECT_EQ(Boxes()[0],
                      "Order qty 2500 is greater than Freeze Qty 1000. Do you want to slice the order in Multiple of Freeze Qty?");
            EXPECT_EQ(platform::MessageBoxRecords()[0].type & (MB_DEFBUTTON2 | MB_DEFBUTTON3), MB_DEFBUTTON2);
        }
        if (!c.slices.empty()) {
            ASSERT_TRUE(WaitRequests(c.slices.size()));
            std::vector<int32_t> sent;
            for (const testhost::Bytes& r : Requests()) sent.push_back(Be32(r, orderreq::kVolumeLeft));
            EXPECT_EQ(sent, c.slices);
            ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 6; }));
            EXPECT_EQ(Label(LBL_STATUS_LEFT), "Order Complete...");
            EXPECT_EQ(gApp.m_Utility.m_bOrderWindowWait.load(), 0);
        } else if (c.questions == 1) {
            EXPECT_EQ(Order()->GetState(), 2);
            EXPECT_EQ(Label(LBL_STATUS_CENTRE), c.message);
            EXPECT_TRUE(Enabled(FLD_QUANTITY));
            EXPECT_TRUE(Focused(FLD_QUANTITY));
        } else {
            EXPECT_EQ(Order()->GetState(), 4) << Label(LBL_STATUS_CENTRE);
            EXPECT_EQ(Label(LBL_STATUS_RIGHT), c.message);
        }
        if (c.slices.empty()) {
            Settle();
            EXPECT_TRUE(Requests().empty());
        }
        ASSERT_TRUE(EscapeOrder());
    }
}

// With the credit withheld the slices wait in the queue: state 7 refuses Escape, and each grant
// sends what it allows until the last slice has gone (state 6). A window earlier in the credit
// list (type 17) does not keep the grants from the order window that drains the queue.
TEST_F(SendTest, CreditInStepsSendsTheQueuedSlices) {
    for (bool standIn : {false, true}) {
        SCOPED_TRACE(standIn ? "with a type-17 window" : "alone");
        CRecordingWnd positions;
        if (standIn) gApp.RegisterWindow(WT_NET_POSITION_PAGE, &positions);
        host.ClearReceived();
        ASSERT_TRUE(SliceWithoutCredit());
        EXPECT_EQ(Label(LBL_STATUS_LEFT), "Order entry in progress..");
        PressOnWindow(Qt::Key_Escape);
        EXPECT_TRUE(OrderShown());
        EXPECT_EQ(Order()->GetState(), 7);

        for (size_t n = 1; n <= 3; ++n) {
            ASSERT_TRUE(host.SendCredit(1));
            ASSERT_TRUE(WaitRequests(n));
            if (n < 3) {
                Settle();
                EXPECT_EQ(Requests().size(), n);
                EXPECT_EQ(Order()->GetState(), 7);
            }
        }
        ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 6; }));
        EXPECT_EQ(Label(LBL_STATUS_LEFT), "Order Complete...");
        EXPECT_EQ(Queued(), 0);
        EXPECT_EQ(gApp.m_Utility.m_bOrderWindowWait.load(), 0);
        if (standIn) {
            EXPECT_TRUE(std::any_of(positions.received.begin(), positions.received.end(),
                                    [](const RecordedMsg& m) { return m.msg == WM_SEND_CREDIT; }));
            gApp.UnregisterWindow(WT_NET_POSITION_PAGE, &positions);
        }
        host.SetAutoCredit(true);
        ASSERT_TRUE(host.SendCredit(100));
        ASSERT_TRUE(EscapeOrder());
    }
}

// A link dropped, or the market logged off, while the slices wait: the switch clears, the slices
// are dropped rather than sent by the next session, and the dealer is told the order is not
// complete (the window then closes with the session).
TEST_F(SendTest, ALinkDroppedOrALogOffWhileSlicesWaitEndsTheEntry) {
    const char* kNotComplete = "Order entry not complete: 3 slices not sent.";
    for (bool logOff : {false, true}) {
        SCOPED_TRACE(logOff ? "log-off" : "link dropped");
        if (logOff) {
            ASSERT_TRUE(LogOn());
            QApplication::setActiveWindow(main->MainWindow());
            DealerSettings();
        }
        ASSERT_TRUE(SliceWithoutCredit());
        ASSERT_EQ(gApp.m_Utility.m_bOrderWindowWait.load(), 1);
        platform::ClearMessageBoxRecords();

        if (logOff) gApp.m_Utility.HandleMarketLoggedOff(1);
        else host.CloseConnection();
        ASSERT_TRUE(PumpUntil([&] { return Shown(kNotComplete); }));
        // The channel's own notice of the loss comes from its thread, and must not outlive the test.
        if (!logOff) {
            ASSERT_TRUE(PumpUntil([] { return Shown(kConnectionLost); }));
        }
        ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 0; }));
        EXPECT_EQ(gApp.m_Utility.m_bOrderWindowWait.load(), 0);
        // Dropped, so the next session's first credit sends none of them.
        EXPECT_EQ(Queued(), 0);
        host.SetAutoCredit(true);
    }
}

// A single order that went into the queue was reported complete; when the link drops before any
// credit, the dealer hears it was not sent, and nothing is left to go out later.
TEST_F(SendTest, AnOrderQueuedForCreditIsDroppedWithTheLinkAndTheDealerTold) {
    ASSERT_TRUE(WithholdCredit());
    ASSERT_TRUE(EnterOrder({}));
    ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 4; }));
    host.ClearReceived();
    PressCtrl(kXkControlR);
    ASSERT_TRUE(PumpUntil([] { return Queued() == 1; }));
    EXPECT_EQ(Order()->GetState(), 6);
    platform::ClearMessageBoxRecords();

    host.CloseConnection();
    ASSERT_TRUE(PumpUntil([] { return Shown("1 order requests waiting for send credit were not sent."); }));
    ASSERT_TRUE(PumpUntil([] { return Shown(kConnectionLost); }));
    EXPECT_EQ(Queued(), 0);
    EXPECT_TRUE(Requests(2000).empty());
    host.SetAutoCredit(true);
}

// ---- one validation at a time ----

// Two keypad Enters the dealer pressed while the terminal was busy: the second finds the order
// waiting for the Confirm key and starts nothing, so Tab gives the form back as it was.
TEST_F(SendTest, TwoKeypadEntersQueuedTogetherValidateOnce) {
    ASSERT_TRUE(TypeOrder({}));
    ASSERT_TRUE(PressTogether({{Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Enter, Qt::KeypadModifier}}));
    ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 4; }));
    Settle();
    EXPECT_EQ(Order()->GetState(), 4);
    EXPECT_EQ(Label(LBL_STATUS_RIGHT), "Press Confirm to confirm the Order.");
    EXPECT_FALSE(Enabled(FLD_QUANTITY));
    PressOnWindow(Qt::Key_Tab);
    ASSERT_EQ(Order()->GetState(), 3);
    for (int f : {FLD_BOOKTYPE, FLD_QUANTITY, FLD_PRICE, FLD_PRICEDEC, FLD_PROCLI, FLD_ACCOUNT})
        EXPECT_TRUE(Enabled(f)) << f;
    Settle();
    EXPECT_TRUE(Requests().empty());
}

// A second keypad Enter pressed with the first is handled while the slicing question waits: it
// starts no second validation, and each slice goes once.
TEST_F(SendTest, ASecondEnterDuringTheSlicingQuestionSendsEachSliceOnce) {
    int questions = 0;
    HoldQuestionsThenAnswer(IDYES, &questions);
    TYPED t;
    t.quantity = "2500";
    ASSERT_TRUE(TypeOrder(t));
    ASSERT_TRUE(PressTogether({{Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Enter, Qt::KeypadModifier}}));
    ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 6; }));
    ASSERT_TRUE(PumpUntil([] { return platform::HeldMessageBoxCount() == 0; }));
    Settle();
    EXPECT_EQ(questions, 1);
    std::vector<int32_t> sent;
    for (const testhost::Bytes& r : Requests()) sent.push_back(Be32(r, orderreq::kVolumeLeft));
    EXPECT_EQ(sent, (std::vector<int32_t>{1000, 1000, 500}));
}

// An Escape pressed with the keypad Enter is handled while the reference-price question waits:
// the form is gone, and the dealer's Yes sends nothing from it.
TEST_F(SendTest, EscapeDuringTheReferencePriceQuestionSendsNothing) {
    int questions = 0;
    HoldQuestionsThenAnswer(IDYES, &questions);
    TYPED t;
    t.quantity = "100";  // below the confirmation quantity: the keypad Enter alone would send it
    t.price = "120";     // a fifth above the reference price of 100.00
    ASSERT_TRUE(TypeOrder(t));
    ASSERT_TRUE(PressTogether({{Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Escape}}));
    ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));
    ASSERT_TRUE(PumpUntil([] { return platform::HeldMessageBoxCount() == 0; }));
    Settle();
    ASSERT_EQ(questions, 1);
    EXPECT_EQ(Boxes().front().rfind(" Order price is significantly away from reference price", 0), 0u) << Boxes().front();
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(Order()->GetState(), 0);
}

// ---- the price ----

// A limit price is above 0: Down stops at 0, the price field takes no minus, and a price of 0
// is refused by the order model before anything goes.
TEST_F(SendTest, ALimitPriceAtOrBelowZeroNeverGoes) {
    ASSERT_TRUE(OpenForm(1));
    TypeInto(FLD_PRICE, "0");
    PressIn(FLD_PRICE, Qt::Key_Down);
    EXPECT_EQ(Field(FLD_PRICE), "0");
    TypeInto(FLD_PRICE, "-5");
    EXPECT_EQ(Field(FLD_PRICE).find('-'), std::string::npos) << Field(FLD_PRICE);
    ASSERT_TRUE(EscapeOrder());

    TYPED t;
    t.quantity = "100";
    t.price = "0";
    ASSERT_TRUE(EnterOrder(t));
    ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 2; }));
    EXPECT_EQ(Label(LBL_STATUS_CENTRE), "PRICE must be entered.");
    Settle();
    EXPECT_TRUE(Requests().empty());
}

// A price typed with its point, on the main keys or the keypad: the point moves to the decimal
// part, whose old "00" the digits after it replace, and the order goes at the price typed (a
// paise the contract's tick of 1.00 refuses is read as paise, not lost).
TEST_F(SendTest, APriceTypedWithItsPointGoesAtThatPrice) {
    struct CASE {
        const char* whole;
        Qt::KeyboardModifiers point;
        const char* decimals;  // typed after the point
        const char* field;     // the decimal part then
        int32_t price;         // sent; 0 when refused with the tick's message
    };
    const CASE cases[] = {
        {"100", Qt::NoModifier, "00", "00", 10000},
        {"100", Qt::KeypadModifier, "", "00", 10000},
        {"100", Qt::NoModifier, "5", "5", 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.whole) + "." + c.decimals);
        host.ClearReceived();
        ASSERT_TRUE(OpenForm(1));
        ASSERT_TRUE(OnContract("FUTBLN", "AURIVA"));
        ASSERT_TRUE(ChooseIn(FLD_BOOKTYPE, "RL"));
        TypeInto(FLD_QUANTITY, "500");
        TypeInto(FLD_PRICE, c.whole);
        PressIn(FLD_PRICE, Qt::Key_Period, c.point);
        dealerkeys::Type(Order()->GetSafeWidget(), c.decimals);
        EXPECT_EQ(Field(FLD_PRICE), c.whole);
        EXPECT_EQ(Field(FLD_PRICEDEC), c.field);
        ASSERT_TRUE(ChooseIn(FLD_PROCLI, "CLI"));
        TypeInto(FLD_ACCOUNT, "CLIVA1");
        PressIn(FLD_QUANTITY, Qt::Key_Enter, Qt::KeypadModifier);
        if (c.price == 0) {
            ASSERT_TRUE(PumpUntil([] { return Label(LBL_STATUS_CENTRE) == "Price should be multiple of tick size."; }))
                << Label(LBL_STATUS_CENTRE);
            Settle();
            EXPECT_TRUE(Requests().empty());
            continue;
        }
        ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 4; })) << Label(LBL_STATUS_CENTRE);
        PressCtrl(kXkControlR);
        ASSERT_TRUE(WaitRequests(1));
        EXPECT_EQ(Be32(Requests().front(), orderreq::kPrice), c.price);
        Settle();
    }
}

}  // namespace
}  // namespace oetest
