// The multiple-trade dialog's requests: its own 234-byte layout of 5440 and 5445 as the host
// receives it, and the batch held back against the send credit and sent as credit is granted.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/wire.h"
#include "ldb/records.h"
#include "orders/ordertext.h"
#include "platform/resource.h"
#include "resources/resources.h"
#include "platform/controls.h"
#include "resources/commandids.h"
#include "limits/clientdialogsimpl.h"
#include "orderentry/clientdialogs.h"
#include "tests/common/client_pick.h"
#include "tests/common/modal_dialog.h"
#include "tests/orderentry/orderentry_fixture.h"
#include "tests/orders/order_host_fixture.h"
#include "tests/trades/trades_fixture.h"
#include "trades/multipletradecxl.h"

namespace {


class MultipleTradeRequests : public tradestest::TradesFixture {
protected:
    void TearDown() override {
        dialog.reset();
        TradesFixture::TearDown();
    }

    // The per-trade record of one of the dealer's trades, as the dialog keeps it: the dealer's
    // side carries account, participant, the member id and 'O'; the other side nothing.
    static ORDER_INFO Record(const testhost::ContractLine& c, int16_t side, int32_t trade, int32_t quantity,
                             int32_t price, const char* account) {
        ORDER_INFO r{};
        r.iTradeSide = side;
        r.iBuySell = side;
        ordertext::Put(r.cInstrumentName, c.instrument);
        ordertext::Put(r.cSymbol, c.symbol);
        ordertext::Put(r.cSeries, "XX");
        ordertext::Put(r.cExpiryDate, Expiry(c.expiry));
        char strike[32];
        std::snprintf(strike, sizeof strike, "%.2f", c.strike / 100.0);
        ordertext::Put(r.cStrikePrice, c.instrument.rfind("FUT", 0) == 0 ? std::string("-1") : std::string(strike));
        ordertext::Put(r.cOptionType, c.optionType.empty() ? std::string("XX") : c.optionType);
        ordertext::Put(r.cQuantity, std::to_string(quantity));
        r.lTradeQuantity = quantity;
        r.lTradePrice = price;
        r.lTradeNumber = trade;
        r.cOrderKind = '1';
        if (side == 1) {
            ordertext::Put(r.cAccountNumber, account);
            ordertext::Put(r.cTradeParticipant1, "M0001");
            ordertext::Put(r.cTradeText1, "M0001");
            r.cOpenClose = 'O';
        } else {
            ordertext::Put(r.cOpAccountNumber, account);
            ordertext::Put(r.cTradeParticipant2, "M0001");
            ordertext::Put(r.cTradeText2, "M0001");
            r.cTradeChar1 = 'O';
        }
        return r;
    }

    // The dialog made as the dealer's command makes it; it is then the window of type 70.
    void OpenDialog() {
        dialog = std::make_unique<CMultipleTradeCxl>();
        ASSERT_TRUE(dialog->Create(resources::IDD_MULTIPLE_TRADE_CXL));
        ASSERT_EQ(gApp.GetWindow(WT_MULTIPLE_TRADE_CANCEL, 0), dialog.get());
    }
    // The host withholds credit and grants this much.
    void GrantOnly(int16_t credit) {
        host.SetAutoCredit(false);
        ASSERT_TRUE(host.SendCredit(credit));
        ASSERT_TRUE(PumpUntil([&] { return gApp.m_Utility.GetSendCredit(1) == credit; }));
    }
    static std::vector<int32_t> TradeNumbers(const std::vector<testhost::Bytes>& requests) {
        std::vector<int32_t> out;
        for (const testhost::Bytes& r : requests) out.push_back(orderstest::Be32(r, 72));
        return out;
    }

    std::unique_ptr<CMultipleTradeCxl> dialog;
};

// The strike travels as the record's "-1" for a futures trade and as hundredths of the price text
// for an option; the rest of the contract as the record names it.
TEST(MultipleTradeRequestBytes, StrikeAndContractOfFuturesAndOptions) {
    struct Case {
        const char* instrument;
        const char* strike;
        const char* optionType;
        int32_t wire;
    } cases[] = {
        {"FUTIDX", "-1", "XX", -1},
        {"OPTIDX", "250.00", "CE", 25000},
        {"OPTSTK", "2.01", "PE", 201},
    };
    for (const Case& c : cases) {
        ORDER_INFO r{};
        r.iTradeSide = 1;
        ordertext::Put(r.cInstrumentName, c.instrument);
        ordertext::Put(r.cSymbol, "ZEPHYR");
        ordertext::Put(r.cExpiryDate, "26MAR2026");
        ordertext::Put(r.cStrikePrice, c.strike);
        ordertext::Put(r.cOptionType, c.optionType);
        uint8_t m[kMultiTradeRequestLength];
        BuildMultipleTradeRequest(m, kMultiTradeCancelCode, r);
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(m + 64)), c.wire) << c.strike;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(m + 44), 6), c.instrument);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(m + 50), 10), "ZEPHYR    ");
        EXPECT_EQ(std::string(reinterpret_cast<char*>(m + 68), 2), c.optionType);
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(m + 60)), CUtility::ExpiryTextToSeconds("26MAR2026"));
    }
}

// A cancellation of a sell-side trade as the host receives it: blank buy fields, '2' and 'O', no
// new volume, no PAN, and zeros where the trade window's request carries cover flags and blanks.
TEST_F(MultipleTradeRequests, ACancellationOfASellSideTradeAsTheHostReceivesIt) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    OpenDialog();
    if (HasFatalFailure()) return;
    const testhost::ContractLine& o = options[0];
    host.ClearReceived();
    ASSERT_EQ(dialog->SendTradeCancelRequest(Record(o, 2, 123456789, 50, 10025, "CLISELL")), 1);
    ASSERT_TRUE(PumpUntil([&] { return !Received(5440).empty(); }));
    const testhost::Bytes r = Received(5440).front();
    ASSERT_EQ(r.size(), kMultiTradeRequestLength);
    EXPECT_EQ(static_cast<int16_t>(ReadBE16(r.data() + 38)), 234);
    EXPECT_EQ(orderstest::Be32(r, 72), 123456789);
    EXPECT_EQ(orderstest::Be32(r, 76), 50);
    EXPECT_EQ(orderstest::Be32(r, 80), 10025);
    EXPECT_EQ(r[84], '1');
    EXPECT_EQ(r[85], ' ');
    EXPECT_EQ(orderstest::Be32(r, 86), 0);
    EXPECT_EQ(orderstest::Chars(r, 90, 5), "     ");
    EXPECT_EQ(orderstest::Chars(r, 95, 5), "M0001");
    EXPECT_EQ(orderstest::Be32(r, 100), 25);
    EXPECT_EQ(r[104], '2');
    EXPECT_EQ(r[105], 'O');
    EXPECT_EQ(orderstest::Chars(r, 106, 10), std::string(10, ' '));
    EXPECT_EQ(orderstest::Chars(r, 116, 10), "CLISELL   ");
    EXPECT_EQ(orderstest::Chars(r, 126, 12), std::string(12, ' '));
    EXPECT_EQ(orderstest::Chars(r, 138, 12), "M0001       ");
    EXPECT_EQ(orderstest::Chars(r, 154, 20), std::string(20, ' '));
    for (int i : {150, 151, 152, 153}) EXPECT_EQ(r[static_cast<size_t>(i)], 0) << i;
    for (int i = 174; i < 234; ++i) EXPECT_EQ(r[static_cast<size_t>(i)], 0) << i;
}

// A modification carries the trade quantity as new volume and the new account's PAN on the
// dealer's side only.
TEST_F(MultipleTradeRequests, AModificationCarriesTheNewVolumeAndThePanOfTheDealersSide) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    OpenDialog();
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    ORDER_INFO r = Record(f, 1, 4711, 3 * f.regularLot, 9950, "NEWACC");
    ordertext::Put(r.cTradePan1, "ABCDE1234F");
    host.ClearReceived();
    ASSERT_EQ(dialog->SendTradeModifyRequest(r), 1);
    ASSERT_TRUE(PumpUntil([&] { return !Received(5445).empty(); }));
    const testhost::Bytes m = Received(5445).front();
    EXPECT_EQ(orderstest::Be32(m, 64), -1);
    EXPECT_EQ(orderstest::Be32(m, 86), 3 * f.regularLot);
    EXPECT_EQ(m[85], 'O');
    EXPECT_EQ(m[104], '1');
    EXPECT_EQ(m[105], ' ');
    EXPECT_EQ(orderstest::Chars(m, 90, 5), "M0001");
    EXPECT_EQ(orderstest::Chars(m, 95, 5), "     ");
    EXPECT_EQ(orderstest::Chars(m, 106, 10), "NEWACC    ");
    EXPECT_EQ(orderstest::Chars(m, 116, 10), std::string(10, ' '));
    EXPECT_EQ(orderstest::Chars(m, 154, 10), "ABCDE1234F");
    EXPECT_EQ(orderstest::Chars(m, 164, 10), std::string(10, ' '));
}

// With credit for two, a batch of five: two go at once, three wait in the dialog's queue and go
// oldest first as the host grants credit; the grant reaches the dialog even when a window that
// comes first in the channel's list is open.
TEST_F(MultipleTradeRequests, ABatchBeyondTheCreditWaitsAndGoesOldestFirstOnTheGrants) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    OpenDialog();
    if (HasFatalFailure()) return;
    CWnd first;
    first.CreateHidden("first credit window");
    gApp.RegisterWindow(17, &first);
    GrantOnly(2);
    if (HasFatalFailure()) return;
    host.ClearReceived();
    const testhost::ContractLine& f = futures[0];
    for (int32_t trade = 501; trade <= 505; ++trade)
        EXPECT_EQ(dialog->SendTradeCancelRequest(Record(f, 1, trade, f.regularLot, 10000, "CLIBUY")), 1);
    EXPECT_EQ(dialog->GetPendingCount(), 3);
    ASSERT_TRUE(PumpUntil([&] { return Received(5440).size() == 2; }));
    EXPECT_EQ(TradeNumbers(Received(5440)), (std::vector<int32_t>{501, 502}));

    ASSERT_TRUE(host.SendCredit(1));
    ASSERT_TRUE(PumpUntil([&] { return Received(5440).size() == 3; }));
    EXPECT_EQ(dialog->GetPendingCount(), 2);
    ASSERT_TRUE(host.SendCredit(10));
    ASSERT_TRUE(PumpUntil([&] { return Received(5440).size() == 5; }));
    EXPECT_EQ(TradeNumbers(Received(5440)), (std::vector<int32_t>{501, 502, 503, 504, 505}));
    EXPECT_EQ(dialog->GetPendingCount(), 0);
    gApp.UnregisterWindow(17, &first);
}

// Closing the dialog discards what waits: a later grant sends nothing of it.
TEST_F(MultipleTradeRequests, ClosingTheDialogDiscardsTheWaitingRequests) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    OpenDialog();
    if (HasFatalFailure()) return;
    GrantOnly(0);
    if (HasFatalFailure()) return;
    host.ClearReceived();
    const testhost::ContractLine& f = futures[0];
    EXPECT_EQ(dialog->SendTradeCancelRequest(Record(f, 1, 601, f.regularLot, 10000, "CLIBUY")), 1);
    EXPECT_EQ(dialog->GetPendingCount(), 1);
    dialog->DestroyWindow();
    EXPECT_EQ(gApp.GetWindow(WT_MULTIPLE_TRADE_CANCEL, 0), nullptr);
    ASSERT_TRUE(host.SendCredit(5));
    ASSERT_TRUE(PumpUntil([&] { return gApp.m_Utility.GetSendCredit(1) == 5; }));
    for (int i = 0; i < 20; ++i) platform::PumpMessages();
    EXPECT_TRUE(Received(5440).empty());
}

std::vector<int32_t> TradeNumbersOf(const std::vector<testhost::Bytes>& requests) {
    std::vector<int32_t> out;
    for (const testhost::Bytes& r : requests) out.push_back(orderstest::Be32(r, 72));
    return out;
}

// The dialog as the dealer opens it: Shift+F6 in the main frame.
class MultipleTradeDialog : public tradestest::TradesFixture {
protected:
    void SetUp() override {
        TradesFixture::SetUp();
        if (HasFatalFailure()) return;
        CMultipleTradeCxl::Install();
    }
    void TearDown() override {
        VEVARORADEre::SetCommandTarget(ID_MULTIPLE_TRADE_CANCEL, {});
        TradesFixture::TearDown();
    }
    bool WithDialog(const std::function<void(CMultipleTradeCxl&)>& look) {
        return modaltest::WithModalDialog<CMultipleTradeCxl>(
            [&] {
                dealerkeys::ActivateAsTheWindowManagerWould(main->MainWindow());
                dealerkeys::Press(main->MainWindow(), Qt::Key_F6, Qt::ShiftModifier);
            },
            look);
    }
    static std::vector<std::string> Entries(CMultipleTradeCxl& d, int id) { return tradestest::ComboEntries(d, id); }
    static void Click(CMultipleTradeCxl& d, int id) {
        CWidgetWnd* b = d.GetDlgItem(id);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b->GetSafeWidget(), Qt::LeftButton);
        platform::PumpMessages();
    }
    // The order number typed into its field, a key at a time, as the dealer types it.
    static void TypeOrderNumber(CMultipleTradeCxl& d, const std::string& number) {
        QApplication::setActiveWindow(d.GetSafeWidget());
        d.GetDlgItem(resources::IDC_MTC_ORDER_NUMBER)->SetFocus();
        platform::PumpMessages();
        d.SetDlgItemText(resources::IDC_MTC_ORDER_NUMBER, "");
        dealerkeys::Type(d.GetSafeWidget(), QString::fromStdString(number));
    }
    // The instrument picked with the Down key in its list, as the dealer picks it.
    static void ChooseInstrument(CMultipleTradeCxl& d, const std::string& instrument) {
        ChooseIn(d, resources::IDC_MTC_INSTRUMENT, instrument);
    }
    static void ChooseIn(CMultipleTradeCxl& d, int id, const std::string& instrument) {
        auto* box = dynamic_cast<CComboBox*>(d.GetDlgItem(id));
        ASSERT_NE(box, nullptr);
        QApplication::setActiveWindow(d.GetSafeWidget());
        box->SetFocus();
        platform::PumpMessages();
        const auto chosen = [&] {
            std::string name;
            box->GetLBText(box->GetCurSel(), name);
            return name;
        };
        while (chosen() != instrument) {
            const int before = box->GetCurSel();
            ASSERT_TRUE(dealerkeys::Press(d.GetSafeWidget(), Qt::Key_Down));
            platform::PumpMessages();
            ASSERT_NE(box->GetCurSel(), before) << "no instrument " << instrument;
        }
    }
    static void TypeInto(CMultipleTradeCxl& d, int id, const std::string& text) {
        QApplication::setActiveWindow(d.GetSafeWidget());
        d.GetDlgItem(id)->SetFocus();
        platform::PumpMessages();
        dealerkeys::Type(d.GetSafeWidget(), QString::fromStdString(text));
    }
    static std::string Text(CMultipleTradeCxl& d, int id) { return tradestest::ControlText(d, id); }
    static std::string Status(CMultipleTradeCxl& d) {
        std::string text;
        d.GetDlgItemText(resources::IDC_MTC_STATUS, text);
        return text;
    }
    // The dealer's order of `fills` lots, filled a lot at a time by another member: its number.
    double FilledOrder(const testhost::ContractLine& c, int16_t side, int fills, int16_t proClient = 1) {
        testhost::OrderSpec own = crossedorders::DealerOrder(c, side, fills * c.regularLot, 10000, "CLIMTC");
        own.proClient = proClient;
        EXPECT_GT(host.PlaceOrder(own), 0);
        for (int i = 0; i < fills; ++i) {
            testhost::OrderSpec other = crossedorders::CounterOrder(own);
            other.volume = c.regularLot;
            const size_t before = host.Trades().size();
            EXPECT_GT(host.PlaceOrder(other), 0);
            if (host.Trades().size() <= before) return 0;
            const int32_t fill = host.Trades().back().fillNumber;
            EXPECT_TRUE(PumpUntil([&] { return Holds(fill, side); }));
        }
        const testhost::HostTrade t = host.Trades().back();
        const double order = side == 1 ? t.buyOrder : t.sellOrder;
        EXPECT_TRUE(PumpUntil([&] { return tradestest::StoredTrades(order) == fills; }));
        return order;
    }
    static std::string NumberText(double n) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", n);
        return text;
    }
    static bool IsEnabled(CMultipleTradeCxl& d, int id) {
        CWidgetWnd* w = d.GetDlgItem(id);
        return w != nullptr && w->IsWindowEnabled();
    }
    static void AddClient(const std::string& account, const std::string& participant, const std::string& pan) {
        oetest::AddClientAccount(account, participant, pan);
    }
    // The dealer goes to the field, empties it and types (leaving the field before runs its checks).
    static void Retype(CMultipleTradeCxl& d, int id, const std::string& text) {
        QApplication::setActiveWindow(d.GetSafeWidget());
        d.GetDlgItem(id)->SetFocus();
        platform::PumpMessages();
        d.SetDlgItemText(id, "");
        dealerkeys::Type(d.GetSafeWidget(), QString::fromStdString(text));
    }
    // Down pressed in an account field: the client picker's row chosen with the button.
    static bool PickWithDown(CMultipleTradeCxl& d, int id, int button) {
        std::string whilePicking;
        return modaltest::PickClient(
            [&] {
                QApplication::setActiveWindow(d.GetSafeWidget());
                d.GetDlgItem(id)->SetFocus();
                platform::PumpMessages();
                dealerkeys::Press(d.GetSafeWidget(), Qt::Key_Down);
            },
            [&] { return Text(d, id); }, button, &whilePicking);
    }
    // The accounts of the listed trades, after a fresh Get Details.
    static std::vector<std::string> ListedAccounts(CMultipleTradeCxl& d) {
        Click(d, resources::IDC_MTC_GET_DETAILS);
        std::vector<std::string> out;
        auto* list = dynamic_cast<CListCtrl*>(d.GetDlgItem(resources::IDC_MTC_TRADES));
        for (int i = 0; list != nullptr && i < list->GetItemCount(); ++i) out.push_back(list->GetItemText(i, 4));
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Shift+F6 opens the dialog in modification mode as the window of type 70, with "ALL" and the
// traded instruments to choose from and nothing to act on yet; closing it leaves the table.
TEST_F(MultipleTradeDialog, ShiftF6OpensItInModificationModeAsTheWindowOfType70) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const bool looked = WithDialog([&](CMultipleTradeCxl& d) {
        EXPECT_EQ(gApp.GetWindow(WT_MULTIPLE_TRADE_CANCEL, 0), &d);
        EXPECT_EQ(d.GetMode(), CMultipleTradeCxl::kModeModification);
        EXPECT_EQ(d.IsDlgButtonChecked(resources::IDC_MTC_MODIFICATION), 1u);
        const std::vector<std::string> instruments = Entries(d, resources::IDC_MTC_INSTRUMENT);
        ASSERT_FALSE(instruments.empty());
        EXPECT_EQ(instruments.front(), "ALL");
        EXPECT_NE(std::find(instruments.begin(), instruments.end(), futures[0].instrument), instruments.end());
        EXPECT_EQ(Entries(d, resources::IDC_MTC_OPTION_TYPE), (std::vector<std::string>{}));  // "ALL": no options
        for (int id : {resources::IDC_MTC_CANCEL_TRADES, resources::IDC_MTC_MODIFY_TRADES, resources::IDC_MTC_NEW_ACCOUNT,
                       resources::IDC_MTC_NEW_PARTICIPANT, resources::IDC_MTC_SYMBOL, resources::IDC_MTC_STRIKE})
            EXPECT_FALSE(IsEnabled(d, id)) << id;
        auto* list = dynamic_cast<CListCtrl*>(d.GetDlgItem(resources::IDC_MTC_TRADES));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetHeaderCtrl() != nullptr ? list->GetHeaderCtrl()->GetItemCount() : -1, 6);
    });
    EXPECT_TRUE(looked);
    EXPECT_EQ(gApp.GetWindow(WT_MULTIPLE_TRADE_CANCEL, 0), nullptr);
}

// The road of a cancellation: the order's two trades listed by Get Details, the dealer's Yes, and
// one 5440 per trade at the host. An empty number and an order without trades are refused.
TEST_F(MultipleTradeDialog, GetDetailsListsTheOrdersTradesAndCancelTradesSendsOnePerTrade) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    const double order = FilledOrder(f, 1, 2);
    ASSERT_NE(order, 0);
    std::vector<int32_t> fills;
    for (const testhost::HostTrade& t : host.Trades())
        if (t.buyOrder == order) fills.push_back(t.fillNumber);
    ASSERT_EQ(fills.size(), 2u);
    std::vector<std::string> boxes;
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord& r) {
        boxes.push_back(r.text);
        return IDYES;
    });
    host.ClearReceived();
    const bool looked = WithDialog([&](CMultipleTradeCxl& d) {
        Click(d, resources::IDC_MTC_CANCELLATION);
        EXPECT_EQ(d.GetMode(), CMultipleTradeCxl::kModeCancellation);
        Click(d, resources::IDC_MTC_GET_DETAILS);
        EXPECT_EQ(Status(d), "Order number not entered");
        TypeOrderNumber(d, "99999");
        Click(d, resources::IDC_MTC_GET_DETAILS);
        EXPECT_EQ(Status(d), "No trade for the order number entered");

        TypeOrderNumber(d, NumberText(order));
        Click(d, resources::IDC_MTC_GET_DETAILS);
        EXPECT_EQ(Status(d), "");
        auto* list = dynamic_cast<CListCtrl*>(d.GetDlgItem(resources::IDC_MTC_TRADES));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 2);
        std::vector<std::string> listed = {list->GetItemText(0, 0), list->GetItemText(1, 0)};
        std::sort(listed.begin(), listed.end());
        std::vector<std::string> expected = {std::to_string(fills[0]), std::to_string(fills[1])};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(list->GetItemText(0, 3), "CLI");
        EXPECT_EQ(list->GetItemText(0, 4), "CLIMTC");
        ASSERT_TRUE(IsEnabled(d, resources::IDC_MTC_CANCEL_TRADES));

        Click(d, resources::IDC_MTC_CANCEL_TRADES);
        EXPECT_EQ(Status(d), "Trades successfully sent to host for cancellation");
        EXPECT_FALSE(IsEnabled(d, resources::IDC_MTC_CANCEL_TRADES));
        ASSERT_TRUE(PumpUntil([&] { return Received(5440).size() == 2; }));
    });
    platform::ClearMessageBoxHook();
    EXPECT_TRUE(looked);
    EXPECT_EQ(boxes, std::vector<std::string>{"Do you want to Cancel all the trades for this order ?"});
    std::vector<int32_t> sent = TradeNumbersOf(Received(5440));
    std::sort(sent.begin(), sent.end());
    std::sort(fills.begin(), fills.end());
    EXPECT_EQ(sent, fills);
    for (const testhost::Bytes& r : Received(5440)) {
        EXPECT_EQ(r[104], '1');
        EXPECT_EQ(orderstest::Chars(r, 106, 10), "CLIMTC    ");
        EXPECT_EQ(orderstest::Be32(r, 76), f.regularLot);
    }
}

// Trades sent for cancellation are not sent again before the host has answered each: Get Details
// says they wait and lists nothing; a refusal (2286) answers as a cancellation (2282) does, and
// the refused trade is then listed to be sent again.
TEST_F(MultipleTradeDialog, TradesSentAreNotSentAgainBeforeTheHostAnswersEach) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const double order = FilledOrder(futures[0], 1, 2);
    ASSERT_NE(order, 0);
    std::vector<int32_t> fills;
    for (const testhost::HostTrade& t : host.Trades())
        if (t.buyOrder == order) fills.push_back(t.fillNumber);
    ASSERT_EQ(fills.size(), 2u);
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDYES; });
    host.ClearReceived();
    // The host keeps its answers; the test sends them.
    host.SetAnswerOrders(false);
    const std::string waiting = "The host has not yet answered the trades sent for this order";
    auto answer = [&](int32_t fill, int16_t code) {
        testhost::TradeNotice n;
        n.code = code;
        n.fillNumber = fill;
        n.side = 1;
        n.requestingSide = '1';
        if (code == 2286) n.error = 16617;
        const auto rows = [&] {
            std::vector<ldb_order_info> history;
            gApp.m_pDB->ReadOrderHistory(order, history, 1);
            return history.size();
        };
        const size_t before = rows();
        // Its row stored: the answer is in.
        return host.SendTradeNotice(n) && PumpUntil([&] { return rows() > before; });
    };
    const bool looked = WithDialog([&](CMultipleTradeCxl& d) {
        Click(d, resources::IDC_MTC_CANCELLATION);
        TypeOrderNumber(d, NumberText(order));
        Click(d, resources::IDC_MTC_GET_DETAILS);
        ASSERT_TRUE(IsEnabled(d, resources::IDC_MTC_CANCEL_TRADES));
        Click(d, resources::IDC_MTC_CANCEL_TRADES);
        ASSERT_TRUE(PumpUntil([&] { return Received(5440).size() == 2; }));

        Click(d, resources::IDC_MTC_GET_DETAILS);
        EXPECT_EQ(Status(d), waiting);
        EXPECT_FALSE(IsEnabled(d, resources::IDC_MTC_CANCEL_TRADES));
        ASSERT_TRUE(answer(fills[0], 2282));
        Click(d, resources::IDC_MTC_GET_DETAILS);
        EXPECT_EQ(Status(d), waiting);
        ASSERT_TRUE(answer(fills[1], 2286));
        Click(d, resources::IDC_MTC_GET_DETAILS);
        EXPECT_EQ(Status(d), "");
        auto* list = dynamic_cast<CListCtrl*>(d.GetDlgItem(resources::IDC_MTC_TRADES));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(list->GetItemText(0, 0), std::to_string(fills[1]));
        EXPECT_TRUE(IsEnabled(d, resources::IDC_MTC_CANCEL_TRADES));
    });
    platform::ClearMessageBoxHook();
    EXPECT_TRUE(looked);
    EXPECT_EQ(Received(5440).size(), 2u);
}

// Get Details lists nothing to act on, first failing check first, for an order that no trade of
// the account filter matches, a close-out of a linked member, a spread, a combination, an order
// still open, a give-up the exchange approved, and (for modification only) a pro order. The rows of
// the linked member, the spread leg and the combination are stored as the terminal stores them.
TEST_F(MultipleTradeDialog, GetDetailsRefusesOrdersWhoseTradesCannotAllBeActedOn) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    const double whole = FilledOrder(f, 1, 1);
    const double pro = FilledOrder(f, 2, 1, 2);
    const double gaveUp = FilledOrder(f, 1, 1);
    ASSERT_TRUE(whole != 0 && pro != 0 && gaveUp != 0);
    ASSERT_TRUE(host.SendGiveUpOfFill(4506, host.Trades().back().fillNumber, "M0001"));
    testhost::OrderSpec open = crossedorders::DealerOrder(f, 1, 2 * f.regularLot, 10000, "CLIMTC");
    open.proClient = 1;
    const double partly = host.PlaceOrder(open);
    testhost::OrderSpec counter = crossedorders::CounterOrder(open);
    counter.volume = f.regularLot;
    ASSERT_GT(host.PlaceOrder(counter), 0);
    ASSERT_TRUE(PumpUntil([&] { return tradestest::StoredTrades(partly) == 1; }));
    ldb_order_info row{};
    ASSERT_TRUE(PumpUntil([&] {
        return gApp.m_pDB->GetGTOrder(ldb_order_key_a{gaveUp, 2, 0, 0}, &row, 1) == 0 && row.iOrderTradeStatus == 17;
    }));
    // The stored rows, each a copy of a real trade row of the dealer.
    ASSERT_EQ(gApp.m_pDB->GetGTOrder(ldb_order_key_a{whole, 2, 0, 0}, &row, 1), 0);
    const double linked = 910000001, spread = 910000002, combination = 910000003;
    struct Stored {
        double order;
        const char* broker;
        int16_t from;
    } stored[] = {{linked, "M0009", 1}, {spread, "M0001", 2}, {combination, "M0001", 1}};
    for (const Stored& s : stored) {
        ldb_order_info r = row;
        r.dOrderNumber = s.order;
        ordertext::Put(r.cBrokerId, s.broker);
        r.iTradeIndicator = s.from;
        ASSERT_EQ(gApp.m_pDB->AddOrderTradeRecord(&r, 1), 0);
    }
    const struct Case {
        double order;
        int mode;
        const char* account;
        std::string status;
        int listed;
    } cases[] = {
        {whole, resources::IDC_MTC_MODIFICATION, "NOMATCH", "Order doesn't match with Account No/Particiant filter criteria", 0},
        {linked, resources::IDC_MTC_MODIFICATION, "", "Facility is not available to cancel/modify close out order trades of linked TM", 0},
        {spread, resources::IDC_MTC_CANCELLATION, "", "Facility is not available to cancel/modify spread order trades", 0},
        {combination, resources::IDC_MTC_CANCELLATION, "", "Facility is not available to cancel/modify 2L/3L order trades", 0},
        {partly, resources::IDC_MTC_CANCELLATION, "", "Trades can not be cancelled/ modified as order is not fully traded", 1},
        {gaveUp, resources::IDC_MTC_MODIFICATION, "", "Facility is not available to cancel/modify give up approved trades", 1},
        {pro, resources::IDC_MTC_MODIFICATION, "", "Facility is not available to modify Pro order trades", 1},
        {pro, resources::IDC_MTC_CANCELLATION, "", "", 1},  // a pro trade may be cancelled
        {whole, resources::IDC_MTC_MODIFICATION, "CLIMTC", "", 1},
    };
    const bool looked = WithDialog([&](CMultipleTradeCxl& d) {
        auto* list = dynamic_cast<CListCtrl*>(d.GetDlgItem(resources::IDC_MTC_TRADES));
        ASSERT_NE(list, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(NumberText(c.order) + " " + c.status);
            Click(d, c.mode);
            TypeOrderNumber(d, NumberText(c.order));
            if (*c.account != '\0') Retype(d, resources::IDC_MTC_ACCOUNT, c.account);
            Click(d, resources::IDC_MTC_GET_DETAILS);
            EXPECT_EQ(Status(d), c.status);
            EXPECT_EQ(list->GetItemCount(), c.listed);
            const bool passed = c.status.empty();
            EXPECT_EQ(IsEnabled(d, resources::IDC_MTC_CANCEL_TRADES), passed && c.mode == resources::IDC_MTC_CANCELLATION);
            EXPECT_EQ(IsEnabled(d, resources::IDC_MTC_MODIFY_TRADES), passed && c.mode == resources::IDC_MTC_MODIFICATION);
            EXPECT_EQ(IsEnabled(d, resources::IDC_MTC_NEW_ACCOUNT), passed && c.mode == resources::IDC_MTC_MODIFICATION);
        }
    });
    EXPECT_TRUE(looked);
}

// A strike typed as "2.01" is 201 hundredths: the option traded at that strike is found.
TEST_F(MultipleTradeDialog, TheStrikeTwoPointZeroOneFindsItsOption) {
    testhost::ContractLine option = options[0];
    int32_t token = 0;
    for (const testhost::ContractLine& c : market.contracts) token = std::max(token, c.token);
    option.token = token + 1;
    option.strike = 201;
    market.contracts.push_back(option);
    host.SetMarket(market);
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const double order = FilledOrder(option, 1, 1);
    ASSERT_NE(order, 0);
    const bool looked = WithDialog([&](CMultipleTradeCxl& d) {
        ChooseInstrument(d, option.instrument);
        if (::testing::Test::HasFatalFailure()) return;
        TypeInto(d, resources::IDC_MTC_SYMBOL, option.symbol);
        TypeInto(d, resources::IDC_MTC_EXPIRY, Expiry(option.expiry));
        TypeInto(d, resources::IDC_MTC_STRIKE, "2.01");
        ChooseIn(d, resources::IDC_MTC_OPTION_TYPE, option.optionType);
        if (::testing::Test::HasFatalFailure()) return;
        d.GetDlgItem(resources::IDC_MTC_ORDER_NUMBER)->SetFocus();
        platform::PumpMessages();
        EXPECT_EQ(Entries(d, resources::IDC_MTC_ORDER_NUMBER), std::vector<std::string>{NumberText(order)});
        EXPECT_EQ(Status(d), "");
    });
    EXPECT_TRUE(looked);
}

// Credit for two and an order of five trades: two requests go, three wait; while they wait Get
// Details and the radios are refused and Exit asks first; the grants send them oldest first.
TEST_F(MultipleTradeDialog, ABatchBeyondTheCreditHoldsTheDialogUntilTheGrantsSendTheRest) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[1];
    const double order = FilledOrder(f, 2, 5);
    ASSERT_NE(order, 0);
    host.SetAutoCredit(false);
    ASSERT_TRUE(host.SendCredit(2));
    ASSERT_TRUE(PumpUntil([&] { return gApp.m_Utility.GetSendCredit(1) == 2; }));
    host.ClearReceived();
    std::vector<std::string> boxes;
    int answer = IDYES;
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord& r) {
        boxes.push_back(r.text);
        return answer;
    });
    std::vector<std::string> listed;
    const bool looked = WithDialog([&](CMultipleTradeCxl& d) {
        Click(d, resources::IDC_MTC_CANCELLATION);
        TypeOrderNumber(d, NumberText(order));
        Click(d, resources::IDC_MTC_GET_DETAILS);
        ASSERT_EQ(d.GetTradeCount(), 5);
        auto* list = dynamic_cast<CListCtrl*>(d.GetDlgItem(resources::IDC_MTC_TRADES));
        for (int i = 0; i < list->GetItemCount(); ++i) listed.push_back(list->GetItemText(i, 0));
        Click(d, resources::IDC_MTC_CANCEL_TRADES);
        EXPECT_EQ(Status(d), "Trades successfully sent to host for cancellation");
        ASSERT_TRUE(PumpUntil([&] { return Received(5440).size() == 2; }));
        EXPECT_EQ(d.GetPendingCount(), 3);

        boxes.clear();
        answer = IDNO;
        Click(d, resources::IDC_MTC_GET_DETAILS);
        Click(d, resources::IDC_MTC_MODIFICATION);
        EXPECT_EQ(d.GetMode(), CMultipleTradeCxl::kModeCancellation);
        EXPECT_EQ(d.IsDlgButtonChecked(resources::IDC_MTC_CANCELLATION), 1u);
        EXPECT_EQ(list->GetItemCount(), 5);  // Get Details changed nothing
        Click(d, IDCANCEL);                  // No: the dialog stays
        EXPECT_TRUE(d.GetSafeWidget()->isVisible());
        EXPECT_EQ(boxes, (std::vector<std::string>{
                             "There are some trades still to be sent to the host \nfor cancellation/modification.",
                             kTextMtcQueuedForCancellation,
                             "There are some trades still to be sent to the host for cancellation.\nDo you still "
                             "wish to abort the operation?"}));

        ASSERT_TRUE(host.SendCredit(10));
        ASSERT_TRUE(PumpUntil([&] { return Received(5440).size() == 5; }));
        EXPECT_EQ(d.GetPendingCount(), 0);
    });
    platform::ClearMessageBoxHook();
    EXPECT_TRUE(looked);
    std::vector<std::string> sent;
    for (int32_t n : TradeNumbersOf(Received(5440))) sent.push_back(std::to_string(n));
    EXPECT_EQ(sent, listed);  // in list order
    for (const testhost::Bytes& r : Received(5440)) {
        EXPECT_EQ(r[104], '2');
        EXPECT_EQ(r[105], 'O');
        EXPECT_EQ(orderstest::Chars(r, 106, 10), std::string(10, ' '));
        EXPECT_EQ(orderstest::Chars(r, 116, 10), "CLIMTC    ");
    }
}

// Requests that wait for credit when the link to the host is lost, or the dealer logs off, are
// dropped with the session (the next one's credit must not send them), and the dialog says so.
TEST_F(MultipleTradeDialog, AnEndedSessionDropsTheWaitingRequestsAndTheDialogSaysHowMany) {
    for (bool logOff : {false, true}) {
        SCOPED_TRACE(logOff ? "log-off" : "link lost");
        LogOnAs("25", "Deal@025");
        if (HasFatalFailure()) return;
        const double order = FilledOrder(futures[0], 1, 2);
        ASSERT_NE(order, 0);
        host.SetAutoCredit(false);
        ASSERT_TRUE(host.SendCredit(0));
        ASSERT_TRUE(PumpUntil([&] { return gApp.m_Utility.GetSendCredit(1) == 0; }));
        host.ClearReceived();
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord& r) {
            return (r.type & 0xF) == MB_YESNO ? IDYES : IDOK;
        });
        const bool looked = WithDialog([&](CMultipleTradeCxl& d) {
            Click(d, resources::IDC_MTC_CANCELLATION);
            TypeOrderNumber(d, NumberText(order));
            Click(d, resources::IDC_MTC_GET_DETAILS);
            Click(d, resources::IDC_MTC_CANCEL_TRADES);
            ASSERT_EQ(d.GetPendingCount(), 2);
            if (logOff) gApp.m_Utility.HandleMarketLoggedOff(1);
            else host.CloseConnection();
            ASSERT_TRUE(PumpUntil([&] { return d.GetPendingCount() == 0; }));
            EXPECT_EQ(Status(d), "2 trades were not sent to host for cancellation: the session with the host ended");
            ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 0; }));
        });
        platform::ClearMessageBoxHook();
        EXPECT_TRUE(looked);
        EXPECT_TRUE(Received(5440).empty());
        host.SetAutoCredit(true);
    }
}

// The order-number list as the field gains the focus: by account under "ALL", by the contract
// of the filter otherwise; a filter no trade matches says so and lists one empty entry.
TEST_F(MultipleTradeDialog, TheOrderNumberListComesFromTheAccountOrTheContractFilter) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const testhost::ContractLine& f = futures[0];
    const double order = FilledOrder(f, 1, 1);
    ASSERT_NE(order, 0);
    const auto typeInto = [](CMultipleTradeCxl& d, int id, const std::string& text) {
        QApplication::setActiveWindow(d.GetSafeWidget());
        d.GetDlgItem(id)->SetFocus();
        platform::PumpMessages();
        dealerkeys::Type(d.GetSafeWidget(), QString::fromStdString(text));
    };
    const auto focusNumbers = [](CMultipleTradeCxl& d) {
        QApplication::setActiveWindow(d.GetSafeWidget());
        d.GetDlgItem(resources::IDC_MTC_ACCOUNT)->SetFocus();
        platform::PumpMessages();
        d.GetDlgItem(resources::IDC_MTC_ORDER_NUMBER)->SetFocus();
        platform::PumpMessages();
    };
    const bool looked = WithDialog([&](CMultipleTradeCxl& d) {
        focusNumbers(d);
        EXPECT_EQ(Entries(d, resources::IDC_MTC_ORDER_NUMBER), std::vector<std::string>{""});
        EXPECT_EQ(Status(d), "");
        typeInto(d, resources::IDC_MTC_ACCOUNT, "CLIMTC");
        focusNumbers(d);
        EXPECT_EQ(Entries(d, resources::IDC_MTC_ORDER_NUMBER), std::vector<std::string>{NumberText(order)});
        typeInto(d, resources::IDC_MTC_ACCOUNT, "X");  // "CLIMTCX": no trade of that account
        focusNumbers(d);
        EXPECT_EQ(Entries(d, resources::IDC_MTC_ORDER_NUMBER), std::vector<std::string>{""});
        EXPECT_EQ(Status(d), "No fully/partially traded order found for the specified Acc No/CP Code");

        // The futures instrument picked with the keys: symbol and expiry name the contract.
        d.SetDlgItemText(resources::IDC_MTC_ACCOUNT, "");
        ChooseInstrument(d, f.instrument);
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_TRUE(d.GetDlgItem(resources::IDC_MTC_SYMBOL)->IsWindowEnabled());
        typeInto(d, resources::IDC_MTC_SYMBOL, f.symbol);
        typeInto(d, resources::IDC_MTC_EXPIRY, Expiry(f.expiry));
        focusNumbers(d);
        EXPECT_EQ(Entries(d, resources::IDC_MTC_ORDER_NUMBER), std::vector<std::string>{NumberText(order)});
        d.SetDlgItemText(resources::IDC_MTC_SYMBOL, "");
        typeInto(d, resources::IDC_MTC_SYMBOL, "NOSUCH");
        focusNumbers(d);
        EXPECT_EQ(Entries(d, resources::IDC_MTC_ORDER_NUMBER), std::vector<std::string>{""});
        EXPECT_EQ(Status(d), "Not a valid contract");
    });
    EXPECT_TRUE(looked);
}

// What the dealer types is filtered at the caret: digits only in the order number, letters and
// digits in the codes, and the strike's sign, point, decimals and length.
TEST_F(MultipleTradeDialog, TheInputFiltersKeepOnlyWhatEachFieldTakes) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const bool looked = WithDialog([&](CMultipleTradeCxl& d) {
        // Typing a number resets the filters: the number first, then the strike's option.
        d.SetDlgItemText(resources::IDC_MTC_ORDER_NUMBER, "");
        TypeInto(d, resources::IDC_MTC_ORDER_NUMBER, "12a3-4");
        EXPECT_EQ(Text(d, resources::IDC_MTC_ORDER_NUMBER), "1234");
        ChooseInstrument(d, options[0].instrument);
        if (::testing::Test::HasFatalFailure()) return;
        struct Case {
            int field;
            const char* typed;
            const char* kept;
        } cases[] = {
            {resources::IDC_MTC_ACCOUNT, "ab-1 c", "AB1C"},
            {resources::IDC_MTC_PARTICIPANT, "p.q_9", "PQ9"},
            {resources::IDC_MTC_STRIKE, "12.345", "12.34"},     // a third decimal
            {resources::IDC_MTC_STRIKE, "1.2.3", "1.23"},       // a second point
            {resources::IDC_MTC_STRIKE, "12-3", "123"},         // a sign not first
            {resources::IDC_MTC_STRIKE, "-12.5", "-12.5"},
            {resources::IDC_MTC_STRIKE, "12345678", "1234567"},  // seven whole digits
            {resources::IDC_MTC_STRIKE, "-12345678", "-1234567"},
        };
        for (const Case& c : cases) {
            d.SetDlgItemText(c.field, "");
            TypeInto(d, c.field, c.typed);
            EXPECT_EQ(Text(d, c.field), c.kept) << c.typed;
        }
        // A number typed after them starts a new selection: "ALL", no strike, no account.
        TypeInto(d, resources::IDC_MTC_ORDER_NUMBER, "5");
        EXPECT_EQ(Text(d, resources::IDC_MTC_ORDER_NUMBER), "5");
        EXPECT_EQ(Text(d, resources::IDC_MTC_INSTRUMENT), "ALL");
        EXPECT_FALSE(IsEnabled(d, resources::IDC_MTC_STRIKE));
        EXPECT_EQ(Text(d, resources::IDC_MTC_ACCOUNT), "");
    });
    EXPECT_TRUE(looked);
}

// Modification: the new codes checked first, a new account without a PAN refused, then one 5445
// with the new account's PAN per trade. Once the host has moved every trade, the same codes ask
// nothing of it; when it has moved only some, the question says so and only the others go.
TEST_F(MultipleTradeDialog, ModifyTradesChecksTheNewCodesAndSendsOnlyTheTradesThatDoNotCarryThem) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const double order = FilledOrder(futures[0], 1, 3);
    ASSERT_NE(order, 0);
    std::vector<int32_t> fills;
    for (const testhost::HostTrade& t : host.Trades())
        if (t.buyOrder == order) fills.push_back(t.fillNumber);
    ASSERT_EQ(fills.size(), 3u);
    AddClient("NEWACC", "M0001", "ABCDE1234F");
    AddClient("NOPAN1", "M0001", "");
    std::vector<std::string> boxes;
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord& r) {
        boxes.push_back(r.text);
        return r.text == ::LoadString(65189) ? IDNO : IDYES;
    });
    host.ClearReceived();
    const std::string question = "Do you want to modify all the trades for this order ?";
    const bool looked = WithDialog([&](CMultipleTradeCxl& d) {
        TypeOrderNumber(d, NumberText(order));
        Click(d, resources::IDC_MTC_GET_DETAILS);
        ASSERT_TRUE(IsEnabled(d, resources::IDC_MTC_MODIFY_TRADES));
        EXPECT_EQ(Text(d, resources::IDC_MTC_NEW_ACCOUNT), "CLIMTC");  // the first trade's

        struct Refusal {
            const char* account;
            const char* participant;
            std::string status;
            std::vector<std::string> asked;
        } refusals[] = {
            {"", "M0001", ::LoadString(10067), {}},
            {"M0001", "M0001", ::LoadString(10046), {}},
            {"NEWACC", "", "Participant is Invalid.", {}},
            {"NEWACC", "NOSUCH", "Participant is Invalid.", {}},
            {"NOPAN1", "M0001", "PAN ID is not associated with Account Number", {question}},
            // Not in the client master: the offer to add it, declined.
            {"GHOST1", "M0001", "PAN ID is not associated with Account Number", {question, ::LoadString(65189)}},
        };
        for (const Refusal& r : refusals) {
            Retype(d, resources::IDC_MTC_NEW_ACCOUNT, r.account);
            Retype(d, resources::IDC_MTC_NEW_PARTICIPANT, r.participant);
            boxes.clear();
            Click(d, resources::IDC_MTC_MODIFY_TRADES);
            EXPECT_EQ(Status(d), r.status) << r.account << "/" << r.participant;
            EXPECT_EQ(boxes, r.asked) << r.account;
            EXPECT_TRUE(IsEnabled(d, resources::IDC_MTC_GET_DETAILS)) << r.account;
        }
        platform::PumpMessages();
        EXPECT_TRUE(Received(5445).empty());

        Retype(d, resources::IDC_MTC_NEW_ACCOUNT, "NEWACC");
        Retype(d, resources::IDC_MTC_NEW_PARTICIPANT, "M0001");
        boxes.clear();
        Click(d, resources::IDC_MTC_MODIFY_TRADES);
        EXPECT_EQ(boxes, std::vector<std::string>{question});
        EXPECT_EQ(Status(d), "Trades successfully sent to host for modification");
        EXPECT_FALSE(IsEnabled(d, resources::IDC_MTC_MODIFY_TRADES));
        ASSERT_TRUE(PumpUntil([&] { return Received(5445).size() == 3; }));
        // The host approves each; the trade rows then carry the new codes.
        const std::vector<std::string> moved(3, "NEWACC");
        ASSERT_TRUE(PumpUntil([&] { return ListedAccounts(d) == moved; }));
        EXPECT_EQ(Text(d, resources::IDC_MTC_NEW_ACCOUNT), "NEWACC");
        EXPECT_EQ(Text(d, resources::IDC_MTC_NEW_PARTICIPANT), "M0001");
        boxes.clear();
        Click(d, resources::IDC_MTC_MODIFY_TRADES);
        EXPECT_EQ(Status(d), ::LoadString(61768));
        EXPECT_TRUE(boxes.empty());

        // The exchange moves one trade back: only that one goes, after the question says so.
        testhost::TradeNotice back;
        back.code = 2287;
        back.fillNumber = fills[1];
        back.side = 1;
        back.buyAccount = "CLIMTC";
        ASSERT_TRUE(host.SendTradeNotice(back));
        ASSERT_TRUE(PumpUntil([&] { return ListedAccounts(d) == std::vector<std::string>{"CLIMTC", "NEWACC", "NEWACC"}; }));
        Retype(d, resources::IDC_MTC_NEW_ACCOUNT, "NEWACC");
        Retype(d, resources::IDC_MTC_NEW_PARTICIPANT, "M0001");
        boxes.clear();
        Click(d, resources::IDC_MTC_MODIFY_TRADES);
        EXPECT_EQ(boxes, std::vector<std::string>{
                             "Order has multiple trades with different client codes/ CP codes including NEWACC/M0001."
                             "\nThe change will be effective for remaining trades.\n\n" +
                             question});
        ASSERT_TRUE(PumpUntil([&] { return Received(5445).size() == 4; }));
    });
    platform::ClearMessageBoxHook();
    EXPECT_TRUE(looked);
    const std::vector<testhost::Bytes> sent = Received(5445);
    ASSERT_EQ(sent.size(), 4u);
    std::vector<int32_t> first = TradeNumbersOf({sent.begin(), sent.begin() + 3});
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, fills);
    EXPECT_EQ(orderstest::Be32(sent[3], 72), fills[1]);
    for (const testhost::Bytes& m : sent) {
        EXPECT_EQ(orderstest::Chars(m, 106, 10), "NEWACC    ");
        EXPECT_EQ(orderstest::Chars(m, 126, 12), "M0001       ");
        EXPECT_EQ(orderstest::Chars(m, 154, 10), "ABCDE1234F");
        EXPECT_EQ(orderstest::Chars(m, 164, 10), std::string(10, ' '));
        EXPECT_EQ(orderstest::Be32(m, 86), futures[0].regularLot);
    }
}

// The codes beside an account come from the client master: as the dealer leaves the account field
// (the member's own id for a client without one), or with the client picker that Down opens.
TEST_F(MultipleTradeDialog, TheParticipantComesFromTheClientMasterAndDownPicksAClient) {
    LogOnAs("25", "Deal@025");
    if (HasFatalFailure()) return;
    const double order = FilledOrder(futures[0], 1, 1);
    ASSERT_NE(order, 0);
    InstallClientMasterDialogs();
    AddClient("PICK1", "PART100", "ABCDE1234F");
    AddClient("XNOPART", "", "ABCDE1234F");  // the picker lists it after PICK1
    const bool looked = WithDialog([&](CMultipleTradeCxl& d) {
        struct Leave {
            const char* account;
            const char* participant;
        } leaves[] = {{"PICK1", "PART100"}, {"XNOPART", "M0001"}, {"NOSUCH", "KEPT"}};
        for (const Leave& l : leaves) {
            Retype(d, resources::IDC_MTC_PARTICIPANT, "KEPT");
            Retype(d, resources::IDC_MTC_ACCOUNT, l.account);
            dealerkeys::Press(d.GetSafeWidget(), Qt::Key_Tab);
            platform::PumpMessages();
            EXPECT_EQ(Text(d, resources::IDC_MTC_PARTICIPANT), l.participant) << l.account;
        }

        Retype(d, resources::IDC_MTC_ACCOUNT, "");
        Retype(d, resources::IDC_MTC_PARTICIPANT, "");
        ASSERT_TRUE(PickWithDown(d, resources::IDC_MTC_ACCOUNT, IDOK));
        ASSERT_TRUE(PumpUntil([&] { return Text(d, resources::IDC_MTC_ACCOUNT) == "PICK1"; }));
        EXPECT_EQ(Text(d, resources::IDC_MTC_PARTICIPANT), "PART100");

        TypeOrderNumber(d, NumberText(order));
        Retype(d, resources::IDC_MTC_ACCOUNT, "");
        Click(d, resources::IDC_MTC_GET_DETAILS);
        ASSERT_TRUE(IsEnabled(d, resources::IDC_MTC_NEW_ACCOUNT));
        ASSERT_TRUE(PickWithDown(d, resources::IDC_MTC_NEW_ACCOUNT, IDCANCEL));
        platform::PumpMessages();
        EXPECT_EQ(Text(d, resources::IDC_MTC_NEW_ACCOUNT), "CLIMTC");  // a cancelled pick changes nothing
        ASSERT_TRUE(PickWithDown(d, resources::IDC_MTC_NEW_ACCOUNT, IDOK));
        ASSERT_TRUE(PumpUntil([&] { return Text(d, resources::IDC_MTC_NEW_ACCOUNT) == "PICK1"; }));
        EXPECT_EQ(Text(d, resources::IDC_MTC_NEW_PARTICIPANT), "PART100");
        EXPECT_EQ(Text(d, resources::IDC_MTC_ACCOUNT), "");
    });
    InstallClientDialogs(nullptr);
    EXPECT_TRUE(looked);
}

// An inquiry user may not cancel or move trades: his Shift+F6 opens nothing.
TEST_F(MultipleTradeDialog, AnInquiryUsersShiftF6OpensNothing) {
    host.AddLogonUser(41, "Inqu@041", kUserTypeInquiry, "M0001", 1, "INQUIRY USER");
    LogOnAs("41", "Inqu@041");
    if (HasFatalFailure()) return;
    bool opened = false;
    const bool looked = modaltest::WithModalDialog<CMultipleTradeCxl>(
        [&] {
            dealerkeys::ActivateAsTheWindowManagerWould(main->MainWindow());
            dealerkeys::Press(main->MainWindow(), Qt::Key_F6, Qt::ShiftModifier);
            for (int i = 0; i < 20; ++i) platform::PumpMessages();
        },
        [&](CMultipleTradeCxl&) { opened = true; });
    EXPECT_FALSE(looked || opened);
    EXPECT_EQ(gApp.GetWindow(WT_MULTIPLE_TRADE_CANCEL, 0), nullptr);
}

}  // namespace
