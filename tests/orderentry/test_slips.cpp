// Confirmation slips as the dealer gets them: logged on through the logon window against the test
// host on loopback, printing switched on in the Online Print dialog (Ctrl+O), an order typed into
// the order window (F1, keypad Enter, right Ctrl); the host's answers come through the interactive
// channel and the message server's dispatch on thread 3 to the print window, which prints into the
// file printer's spool folder.
#include <QAbstractButton>
#include <QTimer>

#include <algorithm>
#include <bit>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/wire.h"
#include "messages/messagewindow.h"
#include "net/slipposter.h"
#include "orders/othosthelperfo.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/printer.h"
#include "printing/offlineprint.h"
#include "printing/printhandler.h"
#include "platform/controls.h"
#include "resources/resources.h"
#include "testhost/orderbook.h"
#include "tests/common/offline_print.h"
#include "tests/common/pdf_text.h"
#include "tests/orderentry/orderentry_fixture.h"
#include "tests/orders/order_app_fixture.h"
#include "tests/orders/order_host_fixture.h"

namespace oetest {
namespace {

using dealerkeys::kXkControlR;
using namespace offlineprinttest;

constexpr int32_t kSlipConfirmQuantity = 500;
constexpr int32_t kSlipAurivaToken = 70001;

std::string SlipFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SlipPrintTest : public OrderEntryFixture {
protected:
    void SetUp() override {
        logOnAtStart = false;
        COTHostHelperFO::Install();
        // The print window's factory, the slip poster and the Online Print command, as at start-up.
        CPrintThrdHndlr::Install();
        OrderEntryFixture::SetUp();
        if (HasFatalFailure()) return;
        WriteProfileString("windows", "device", "ZORTCO File Printer,FILE,");
        // The logon makes the real message window.
        CMessageWindow::Register();
        ASSERT_TRUE(UseTradedFutures(kSlipAurivaToken, kSlipConfirmQuantity));
        if (memberCategory != 1) {
            testhost::SignOnValues values;
            values.memberCategory = memberCategory;
            host.SetSignOnValues(25, values);
        }
        ASSERT_TRUE(LogOn());
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
        AddClientAccount("CLIVA1", "", "AAAPL1234C");
        gApp.m_bOrderConfirmation = 1;
        gApp.m_strProPan = "PROPAN0001";
        gApp.m_ClientDetail[1] = CLIENT_DETAIL{};
        Order()->live = true;
    }
    void TearDown() override {
        if (Order() != nullptr) Order()->live = false;
        OrderEntryFixture::TearDown();
        CAppFactory::UnregisterClass("CMessageWindow");
        DeleteOTHostHelperFO();
        InstallSlipPoster(nullptr);
    }

    // The sign-on's member category of the dealer (1: give-up trades are not the dealer's).
    int16_t memberCategory = 1;

    static CDialog* PrintDialog() { return dynamic_cast<CDialog*>(gApp.m_pOnlinePrintDlg); }
    static QAbstractButton* Button(int id) {
        CDialog* dialog = PrintDialog();
        CWidgetWnd* control = dialog != nullptr ? dialog->GetDlgItem(id) : nullptr;
        return control != nullptr ? qobject_cast<QAbstractButton*>(control->GetSafeWidget()) : nullptr;
    }
    static bool Click(int id) {
        QAbstractButton* button = Button(id);
        if (button == nullptr) return false;
        button->click();
        platform::PumpMessages();
        return true;
    }
    // Ctrl+O in the main window, the two choices, OK.
    bool SwitchPrinting(int enableId, int formatId) {
        if (!dealerkeys::Press(main->MainWindow(), Qt::Key_O, Qt::ControlModifier)) return false;
        if (!PumpUntil([] { return PrintDialog() != nullptr; })) return false;
        return Click(enableId) && Click(formatId) && Click(IDOK) && PumpUntil([] { return PrintDialog() == nullptr; });
    }
    // The dealer's order of 500 AURIVA at 100.00: F1, typed, keypad Enter, right Ctrl.
    bool PlaceOrder() {
        if (!OpenForm(1) || !OnContract("FUTBLN", "AURIVA") || !ChooseIn(FLD_BOOKTYPE, "RL")) return false;
        TypeInto(FLD_QUANTITY, "500");
        TypeInto(FLD_PRICE, "100");
        TypeInto(FLD_PRICEDEC, "00");
        if (!ChooseIn(FLD_PROCLI, "CLI")) return false;
        TypeInto(FLD_ACCOUNT, "CLIVA1");
        PressIn(FLD_QUANTITY, Qt::Key_Enter, Qt::KeypadModifier);
        if (!PumpUntil([] { return Order()->GetState() == 4; })) return false;
        PressCtrlInOrder(kXkControlR);
        return true;
    }
    std::vector<testhost::Bytes> Own(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.userId == 25 && m.Code() == code) out.push_back(m.msg);
        return out;
    }
    static std::string NumberOf(const testhost::Bytes& msg) {
        char number[32];
        std::snprintf(number, sizeof number, "%.0f", std::bit_cast<double>(ReadBE64(msg.data() + 98)));
        return number;
    }
    // Printing switched on in the format formatId; another member's sell of 100 at 100.00 resting
    // at the host; the dealer's order meets it. The host's fill number (0 when it did not fill), once
    // the order's slip and the fill's are spooled.
    int32_t Fill(int formatId) {
        if (!SwitchPrinting(resources::IDC_ONLINE_PRINT_ENABLED, formatId)) return 0;
        testhost::OrderSpec sell;
        sell.token = kSlipAurivaToken;
        sell.side = 2;
        sell.volume = 100;
        sell.price = 10000;
        sell.userId = 41;
        sell.brokerId = "M0002";
        if (host.PlaceOrder(sell) == 0.0 || !PlaceOrder()) return 0;
        if (!PumpUntil([&] { return !Own(2222).empty(); }) || !WaitSpooled(2)) return 0;
        return static_cast<int32_t>(ReadBE32(Own(2222).front().data() + 96));
    }
    // The spooled slip that begins with start, "<none>" when there is none.
    static std::string SlipStarting(const std::string& start) {
        for (const auto& file : platform::SpooledDocuments()) {
            const std::string slip = SlipFileBytes(file);
            if (slip.rfind(start, 0) == 0) return slip;
        }
        return "<none>";
    }

    // The Offline Print dialog as Ctrl+F in the main window opens it.
    bool OpenOffline() { return offlineprinttest::OpenOffline(main->MainWindow()); }
    // The same command from the menu ("&Dialogs > O&ffLine Print"), with the order window in front.
    bool OpenOfflineFromMenu() {
        main->SendMessage(WM_COMMAND, ID_OFFLINE_PRINT, 0);
        return PumpUntil([] { return OfflineDialog() != nullptr; });
    }
};

// A dealer of member category 2, whose give-up trades offline printing lists.
class GiveUpSlipPrintTest : public SlipPrintTest {
protected:
    void SetUp() override {
        memberCategory = 2;
        SlipPrintTest::SetUp();
    }
};

}  // namespace

// After the logon's download printing is off (the logon stores "1|1"); switched on, one-line, the
// host's confirmation of the dealer's order is one raw document with the host's order number.
TEST_F(SlipPrintTest, TheConfirmationOfATypedOrderPrintsAOneLineSlip) {
    EXPECT_EQ(gApp.m_bOnlinePrint.load(), 0);
    EXPECT_EQ(gApp.m_bTabularSlip.load(), 1);
    ASSERT_TRUE(SwitchPrinting(resources::IDC_ONLINE_PRINT_ENABLED, resources::IDC_ONLINE_PRINT_ONE_LINE));
    EXPECT_EQ(gApp.m_bOnlinePrint.load(), 1);
    EXPECT_EQ(gApp.m_bTabularSlip.load(), 0);
    EXPECT_EQ(UserSetting("Online Print"), "0|0");

    ASSERT_TRUE(PlaceOrder());
    ASSERT_TRUE(PumpUntil([&] { return !Own(2073).empty(); }));
    ASSERT_TRUE(WaitSpooled(1));
    const auto files = platform::SpooledDocuments();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".prn");
    const std::string slip = SlipFileBytes(files[0]);
    EXPECT_EQ(slip.rfind("\n\rORDER CONFIRMATION SLIP at:", 0), 0u) << slip;
    EXPECT_NE(slip.find("\rOrder:" + NumberOf(Own(2073).front()) + " of TM:M0001 FUTBLN AURIVA "), std::string::npos)
        << slip;
    EXPECT_NE(slip.find("for Qty:500      (DQ:"), std::string::npos) << slip;
    EXPECT_NE(slip.find("for A/C:CLIVA1 "), std::string::npos) << slip;
}

// Tabular: the confirmation is a one-page PDF in the spool folder.
TEST_F(SlipPrintTest, TheTabularSlipIsAPdfPage) {
    ASSERT_TRUE(SwitchPrinting(resources::IDC_ONLINE_PRINT_ENABLED, resources::IDC_ONLINE_PRINT_TABULAR));
    EXPECT_EQ(UserSetting("Online Print"), "0|1");
    ASSERT_TRUE(PlaceOrder());
    ASSERT_TRUE(PumpUntil([&] { return !Own(2073).empty(); }));
    ASSERT_TRUE(WaitSpooled(1));
    const auto files = platform::SpooledDocuments();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string(), "000001-ZORTCO - Order Confirmation Slip.pdf");
    const std::string pdf = SlipFileBytes(files[0]);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);  // one page
    EXPECT_NE(pdftext::PdfText(files[0]).find("ORDER CONFIRMATION SLIP"), std::string::npos);
}

// No printer: one "Error - cannot start print job" per slip, and nothing spooled; the orders go on.
TEST_F(SlipPrintTest, WithoutAPrinterEachSlipShowsTheErrorOnce) {
    ASSERT_TRUE(SwitchPrinting(resources::IDC_ONLINE_PRINT_ENABLED, resources::IDC_ONLINE_PRINT_ONE_LINE));
    WriteProfileString("windows", "device", "");
    const auto errors = [] {
        int n = 0;
        for (const auto& r : platform::MessageBoxRecords()) n += r.text == "Error - cannot start print job" ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(PlaceOrder());
    ASSERT_TRUE(PumpUntil([&] { return errors() == 1; }));
    ASSERT_TRUE(EscapeOrder());
    ASSERT_TRUE(PlaceOrder());
    ASSERT_TRUE(PumpUntil([&] { return Own(2073).size() == 2; }));
    EXPECT_TRUE(PumpUntil([&] { return errors() == 2; }));
    Settle();
    EXPECT_EQ(errors(), 2);
    EXPECT_TRUE(platform::SpooledDocuments().empty());
}

// The print error's box waits on the GUI thread while thread 3 goes on: with the first slip's box
// unanswered, the host's next confirmation reaches the message window, and its own slip shows its
// own box.
TEST_F(SlipPrintTest, TheNextConfirmationIsShownWhileThePrintErrorWaits) {
    ASSERT_TRUE(SwitchPrinting(resources::IDC_ONLINE_PRINT_ENABLED, resources::IDC_ONLINE_PRINT_ONE_LINE));
    WriteProfileString("windows", "device", "");
    int errors = 0;
    int heldWhenShown = -1;
    std::vector<int> boxThreads;
    std::string second;
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord& r) {
        if (r.text != "Error - cannot start print job") return (r.type & 0xF) == MB_YESNO ? yesNoAnswer : IDOK;
        // Asked on the GUI thread, not on thread 3 that printed.
        boxThreads.push_back(r.threadIndex);
        if (++errors > 1) return IDOK;
        // Meanwhile the dealer's order placed from elsewhere is confirmed by the host.
        QTimer::singleShot(0, [&] {
            testhost::OrderSpec spec;
            spec.token = kSlipAurivaToken;
            spec.volume = 100;
            spec.price = 9900;
            spec.userId = 25;
            spec.brokerId = "M0001";
            spec.account = "CLIVA1";
            spec.proClient = 1;
            char number[32];
            std::snprintf(number, sizeof number, "%.0f", host.PlaceOrder(spec));
            second = number;
            const auto shown = [&] {
                for (const std::string& line : orderstest::ShownPaneLines())
                    if (line.find(second) != std::string::npos) return true;
                return false;
            };
            if (PumpUntil(shown)) heldWhenShown = static_cast<int>(platform::HeldMessageBoxCount());
            PumpUntil([&] { return errors == 2; });
            platform::AnswerHeldMessageBox(IDOK);
        });
        return platform::kHoldMessageBox;
    });
    ASSERT_TRUE(PlaceOrder());
    ASSERT_TRUE(PumpUntil([&] { return errors == 2 && platform::HeldMessageBoxCount() == 0; })) << errors;
    EXPECT_NE(second, "0");
    EXPECT_EQ(heldWhenShown, 1) << second << ::testing::PrintToString(orderstest::ShownPaneLines());
    EXPECT_EQ(Own(2073).size(), 2u);
    Settle();
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(boxThreads, (std::vector<int>{0, 0}));
    EXPECT_TRUE(platform::SpooledDocuments().empty());
}

// Ctrl+O shows the switches as they are; "&Disabled" disables the format buttons, which keep their
// marks; a second Ctrl+O shows the same dialog; OK stores what is marked, "E&xit" nothing.
TEST_F(SlipPrintTest, TheOnlinePrintDialogSetsAndStoresBothSwitches) {
    using namespace resources;
    const auto openDialog = [&] {
        QApplication::setActiveWindow(main->MainWindow());
        return dealerkeys::Press(main->MainWindow(), Qt::Key_O, Qt::ControlModifier) &&
               PumpUntil([] { return PrintDialog() != nullptr && PrintDialog()->IsWindowVisible(); });
    };
    const auto checked = [](int id) { return Button(id) != nullptr && Button(id)->isChecked(); };
    const auto enabled = [](int id) { return Button(id) != nullptr && Button(id)->isEnabled(); };
    ASSERT_TRUE(openDialog());
    // After the logon's "1|1": printing off, tabular kept.
    EXPECT_TRUE(checked(IDC_ONLINE_PRINT_DISABLED));
    EXPECT_FALSE(checked(IDC_ONLINE_PRINT_ENABLED));
    EXPECT_TRUE(checked(IDC_ONLINE_PRINT_TABULAR));
    EXPECT_FALSE(enabled(IDC_ONLINE_PRINT_TABULAR));
    EXPECT_FALSE(enabled(IDC_ONLINE_PRINT_ONE_LINE));
    ASSERT_TRUE(Click(IDC_ONLINE_PRINT_ENABLED));
    EXPECT_TRUE(enabled(IDC_ONLINE_PRINT_ONE_LINE));
    ASSERT_TRUE(Click(IDC_ONLINE_PRINT_ONE_LINE));
    ASSERT_TRUE(Click(IDC_ONLINE_PRINT_DISABLED));
    EXPECT_FALSE(enabled(IDC_ONLINE_PRINT_ONE_LINE));
    EXPECT_TRUE(checked(IDC_ONLINE_PRINT_ONE_LINE));
    CDialog* first = PrintDialog();
    ASSERT_TRUE(openDialog());
    EXPECT_EQ(PrintDialog(), first);
    EXPECT_TRUE(checked(IDC_ONLINE_PRINT_ONE_LINE));  // the same dialog, as the dealer left it
    ASSERT_TRUE(Click(IDOK));
    ASSERT_TRUE(PumpUntil([] { return PrintDialog() == nullptr; }));
    EXPECT_EQ(UserSetting("Online Print"), "1|0");
    EXPECT_EQ(gApp.m_bOnlinePrint.load(), 0);
    EXPECT_EQ(gApp.m_bTabularSlip.load(), 0);

    ASSERT_TRUE(openDialog());
    ASSERT_TRUE(Click(IDC_ONLINE_PRINT_ENABLED));
    ASSERT_TRUE(Click(IDCANCEL));
    ASSERT_TRUE(PumpUntil([] { return PrintDialog() == nullptr; }));
    EXPECT_EQ(UserSetting("Online Print"), "1|0");
    EXPECT_EQ(gApp.m_bOnlinePrint.load(), 0);

    ASSERT_TRUE(SwitchPrinting(IDC_ONLINE_PRINT_ENABLED, IDC_ONLINE_PRINT_ONE_LINE));
    EXPECT_EQ(UserSetting("Online Print"), "0|0");
    EXPECT_EQ(gApp.m_bOnlinePrint.load(), 1);
}

// The next logon's download replays the confirmation: no second slip (printing is off while it
// runs, and the logon's "1|1" leaves it off); switched on again, the next order prints.
TEST_F(SlipPrintTest, ADownloadReplaysConfirmationsWithoutSlips) {
    ASSERT_TRUE(SwitchPrinting(resources::IDC_ONLINE_PRINT_ENABLED, resources::IDC_ONLINE_PRINT_ONE_LINE));
    ASSERT_TRUE(PlaceOrder());
    ASSERT_TRUE(PumpUntil([&] { return !Own(2073).empty(); }));
    ASSERT_TRUE(WaitSpooled(1));
    ASSERT_TRUE(EscapeOrder());

    ASSERT_TRUE(LogOff());
    ASSERT_TRUE(LogOn());
    Settle();
    EXPECT_EQ(platform::SpooledDocuments().size(), 1u);
    EXPECT_EQ(gApp.m_bOnlinePrint.load(), 0);
    EXPECT_EQ(UserSetting("Online Print"), "1|1");

    QApplication::setActiveWindow(main->MainWindow());
    gApp.m_bOrderConfirmation = 1;
    gApp.m_strProPan = "PROPAN0001";
    Order()->live = true;
    ASSERT_TRUE(SwitchPrinting(resources::IDC_ONLINE_PRINT_ENABLED, resources::IDC_ONLINE_PRINT_ONE_LINE));
    ASSERT_TRUE(PlaceOrder());
    ASSERT_TRUE(PumpUntil([&] { return Own(2073).size() == 2; }));
    ASSERT_TRUE(WaitSpooled(2));
    const auto files = platform::SpooledDocuments();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(SlipFileBytes(files[1]).find("\rOrder:" + NumberOf(Own(2073).back()) + " "), std::string::npos);
}

// The host's modification, cancellation and refusal each print their own slip, titled by the code;
// offline, their stored rows print the same titles, each print type choosing its own.
TEST_F(SlipPrintTest, ModificationCancellationAndRefusalPrintTheirTitles) {
    ASSERT_TRUE(SwitchPrinting(resources::IDC_ONLINE_PRINT_ENABLED, resources::IDC_ONLINE_PRINT_ONE_LINE));
    ASSERT_TRUE(PlaceOrder());
    ASSERT_TRUE(PumpUntil([&] { return !Own(2073).empty(); }));
    ASSERT_TRUE(WaitSpooled(1));
    ASSERT_TRUE(EscapeOrder());
    testhost::ContractLine contract;
    contract.token = kSlipAurivaToken;
    contract.instrument = "FUTBLN";
    contract.symbol = "AURIVA";
    contract.expiry = static_cast<int32_t>(ReadBE32(Own(2073).front().data() + 74));
    const testhost::ContractLine* auriva = &contract;
    // The dealer's change of the confirmed order as the order model sends it.
    const auto change = [&](int16_t action, int16_t answer, const testhost::Bytes& last, const char* quantity) {
        ORDER_INFO fetched{};
        fetched.dOrderNumber = std::bit_cast<double>(ReadBE64(last.data() + 98));
        fetched.lEntryDateTime = static_cast<int32_t>(ReadBE32(last.data() + 152));
        fetched.lLastModified = static_cast<int32_t>(ReadBE32(last.data() + 160));
        std::strcpy(fetched.cBranchId, "1");
        std::strcpy(fetched.cTraderId, "25");
        ORDER_INFO order = orderstest::NewClientOrder(*auriva);
        std::strcpy(order.cQuantity, quantity);
        std::strcpy(order.cAccountNumber, "CLIVA1");
        order.nAction = action;
        const size_t before = Own(answer).size();
        return COTHostHelperFO::Get()->SendOrderRequest(&order, &fetched) == 1 &&
               PumpUntil([&] { return Own(answer).size() == before + 1; });
    };
    // The modification comes a second or more after the entry, so that its slip shows which time
    // it carries: the modification's (160), not the entry's (152).
    const int32_t entered = static_cast<int32_t>(ReadBE32(Own(2073).front().data() + 152));
    ASSERT_TRUE(PumpUntil([&] { return platform::NowSeconds() - kExchangeEpochOffset > entered; }));
    ASSERT_TRUE(change(3, 2074, Own(2073).front(), "600"));
    ASSERT_TRUE(WaitSpooled(2));
    {
        const testhost::Bytes modified = Own(2074).front();
        ASSERT_EQ(static_cast<int32_t>(ReadBE32(modified.data() + 152)), entered);
        const int32_t changed = static_cast<int32_t>(ReadBE32(modified.data() + 160));
        ASSERT_GT(changed, entered);
        char changedText[16] = {}, enteredText[16] = {};
        CUtility::SecondsToTimeText(changed, changedText);
        CUtility::SecondsToTimeText(entered, enteredText);
        const std::string slip = SlipFileBytes(platform::SpooledDocuments()[1]);
        EXPECT_EQ(slip.rfind(std::string("\n\rORDER MODIFICATION SLIP at:") + changedText, 0), 0u) << slip;
        EXPECT_EQ(slip.find(enteredText), std::string::npos) << slip;
    }
    ASSERT_TRUE(change(4, 2075, Own(2074).front(), "600"));
    ASSERT_TRUE(WaitSpooled(3));
    host.ScriptOrderRefusal(2000, testhost::OrderRefusal{});
    ASSERT_TRUE(PlaceOrder());
    ASSERT_TRUE(PumpUntil([&] { return !Own(2231).empty(); }));
    ASSERT_TRUE(WaitSpooled(4));
    const auto files = platform::SpooledDocuments();
    ASSERT_EQ(files.size(), 4u);
    const char* titles[] = {"CONFIRMATION", "MODIFICATION", "CANCELLATION", "REJECTION"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(SlipFileBytes(files[i]).rfind(std::string("\n\rORDER ") + titles[i] + " SLIP at:", 0), 0u)
            << SlipFileBytes(files[i]);

    // Offline, the stored rows print with the same titles: all four types, then cancellations only.
    const auto titlesOf = [&titles](const std::vector<std::filesystem::path>& slips) {
        std::multiset<std::string> out;
        for (const auto& f : slips) {
            const std::string slip = SlipFileBytes(f);
            for (const char* title : titles)
                if (slip.rfind(std::string("\n\rORDER ") + title + " SLIP at:", 0) == 0) out.insert(title);
        }
        return out;
    };
    ASSERT_TRUE(OpenOfflineFromMenu());
    size_t sent = 0;
    EXPECT_EQ(titlesOf(StartOffline(&sent)), (std::multiset<std::string>{"CANCELLATION", "CONFIRMATION", "MODIFICATION", "REJECTION"}))
        << Status();
    for (int id : {resources::IDC_OFP_CONFIRMATION, resources::IDC_OFP_MODIFICATION, resources::IDC_OFP_REJECTION})
        ASSERT_TRUE(ClickOffline(id));
    EXPECT_EQ(titlesOf(StartOffline(&sent)), (std::multiset<std::string>{"CANCELLATION"})) << Status();
    EXPECT_EQ(UserSetting("Offline Print"), "0|0|0|0|1|0");
}


// The dealer's buy meets a resting sell: the host's fill (2222) prints a one-line trade slip with
// the host's fill number and quantity, and the entry time and pro/client of the order's row that
// the print window reads on thread 3 (the host's trade message carries neither).
TEST_F(SlipPrintTest, AFillPrintsATradeSlipWithTheStoredOrdersTimeAndClient) {
    const int32_t fill = Fill(resources::IDC_ONLINE_PRINT_ONE_LINE);
    ASSERT_NE(fill, 0);
    const std::string slip = SlipStarting("\n\rTRADE CONFIRMATION SLIP Trade No: " + std::to_string(fill) + " ");
    EXPECT_NE(slip.find(" UNCOVERED Bought Qty: 100 in\n\r"), std::string::npos) << slip;
    EXPECT_NE(slip.find("\rRemarks:                          UserId: 25    Branch: "), std::string::npos) << slip;
    char entered[16] = {};
    CUtility::SecondsToTimeText(static_cast<int32_t>(ReadBE32(Own(2073).front().data() + 152)), entered);
    EXPECT_NE(slip.find("\rOrder Number:" + NumberOf(Own(2073).front()) + " at:" + entered + " CPId :"),
              std::string::npos)
        << slip;
    EXPECT_NE(slip.find(" for CLI\n\r"), std::string::npos) << slip;
    EXPECT_EQ(slip.substr(slip.size() - 4), "\n\r\n\r");
}

// The host's changes of that fill print their own slips: a modification with the new quantity,
// a cancellation, the two refusals, and the participant trade without order time and remarks.
TEST_F(SlipPrintTest, ChangesOfAFillPrintTheirTitles) {
    const int32_t fill = Fill(resources::IDC_ONLINE_PRINT_ONE_LINE);
    ASSERT_NE(fill, 0);
    struct Case {
        int16_t code;
        std::string start;
        std::vector<std::string> pieces;
        std::vector<std::string> absent = {};
    };
    const std::string number = " Trade No: " + std::to_string(fill) + " ";
    const std::vector<Case> cases = {
        {2287, "\n\rTRADE MODIFICATION SLIP" + number, {" Bought Qty: 50 in\n\r"}},
        {2282, "\n\rTRADE CANCELLATION SLIP" + number, {" Bought Qty: 100 in\n\r"}},
        {2286, "\n\rTRADE CANCELLATION REJECTION SLIP" + number, {}},
        {2288, "\n\rTRADE MODIFICATION REJECTION SLIP" + number, {}},
        {4508, "\n\rPARTICIPANT TRADE SLIP" + number, {" for CLI\n\r", "\rA/C:CLIVA1 Participant:PARTQ "},
         {"\rRemarks:"}},
    };
    size_t spooled = platform::SpooledDocuments().size();
    for (const Case& c : cases) {
        if (c.code == 4508) {
            ASSERT_TRUE(host.SendParticipantNotice(4508, fill, "PARTQ"));
        } else {
            testhost::TradeNotice notice;
            notice.code = c.code;
            notice.fillNumber = fill;
            notice.side = 1;
            notice.newQuantity = c.code == 2287 ? 50 : 0;
            ASSERT_TRUE(host.SendTradeNotice(notice)) << c.code;
        }
        ASSERT_TRUE(WaitSpooled(++spooled)) << c.code;
        const std::string slip = SlipStarting(c.start);
        ASSERT_NE(slip, "<none>") << c.code;
        for (const std::string& piece : c.pieces) EXPECT_NE(slip.find(piece), std::string::npos) << c.code << slip;
        for (const std::string& piece : c.absent) EXPECT_EQ(slip.find(piece), std::string::npos) << c.code << slip;
    }
    // The participant trade's fourth line has no order time, and no fifth line follows.
    const std::string participant = SlipStarting("\n\rPARTICIPANT TRADE SLIP");
    const size_t fourth = participant.find("\rOrder Number:");
    ASSERT_NE(fourth, std::string::npos);
    EXPECT_EQ(participant.substr(participant.find("\n\r", fourth)), "\n\r\n\r") << participant;
    EXPECT_EQ(participant.substr(fourth, participant.find(" CPId :", fourth) - fourth).find(" at:"), std::string::npos)
        << participant;
}

// A give-up of the dealer's fill: approved and rejected, each with "CLI" and empty remarks, the
// host's trade number, quantity and price.
TEST_F(SlipPrintTest, AGiveUpOfAFillPrintsItsApprovalAndRejection) {
    const int32_t fill = Fill(resources::IDC_ONLINE_PRINT_ONE_LINE);
    ASSERT_NE(fill, 0);
    const std::string number = " Trade No: " + std::to_string(fill) + " ";
    size_t spooled = 2;
    for (const auto& [code, title] : {std::pair{int16_t{4502}, "GIVEUP TRADE APPROVAL CONFIRMATION SLIP"},
                                      std::pair{int16_t{4505}, "GIVEUP TRADE REJECTION CONFIRMATION SLIP"}}) {
        ASSERT_TRUE(host.SendGiveUpOfFill(code, fill, "PARTG"));
        ASSERT_TRUE(WaitSpooled(++spooled)) << code;
        const std::string slip = SlipStarting("\n\r" + std::string(title) + number);
        EXPECT_NE(slip.find(" UNCOVERED Bought\n\r\rQty: 100 in FUTBLN AURIVA "), std::string::npos) << slip;
        EXPECT_NE(slip.find(" @ Price:  100.00 Amt:"), std::string::npos) << slip;
        EXPECT_NE(slip.find("\rCLI Participant:PARTG at:"), std::string::npos) << slip;
        EXPECT_NE(slip.find("\rOrder Number:" + NumberOf(Own(2073).front()) + " Remarks:\n\r\n\r"), std::string::npos)
            << slip;
    }
}

// Tabular, the fill is a one-page PDF of its own document name; a PDF reader finds the host's
// fill number beside "TRADE NO." and the account on the line of "COUNTER MEMBER" (the regular
// lot's counter member is empty).
TEST_F(SlipPrintTest, ATabularTradeSlipIsAPdfPage) {
    const int32_t fill = Fill(resources::IDC_ONLINE_PRINT_TABULAR);
    ASSERT_NE(fill, 0);
    const auto files = platform::SpooledDocuments();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].filename().string(), "000002-ZORTCO - Trade Confirmation Slip.pdf");
    const std::string pdf = SlipFileBytes(files[1]);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
    const std::string text = pdftext::PdfText(files[1]);
    ASSERT_FALSE(text.empty()) << "pdftotext (poppler-utils) runs";
    const auto lineWith = [&text](const std::string& piece) {
        const size_t at = text.find(piece);
        if (at == std::string::npos) return std::string("<no line with " + piece + ">");
        const size_t begin = text.rfind('\n', at);
        const size_t end = text.find('\n', at);
        return text.substr(begin == std::string::npos ? 0 : begin + 1, end == std::string::npos ? end : end - begin - 1);
    };
    EXPECT_NE(text.find("TRADE CONFIRMATION SLIP"), std::string::npos) << text;
    const std::string tradeLine = lineWith("TRADE NO.");
    EXPECT_NE(tradeLine.find(" : " + std::to_string(fill)), std::string::npos) << tradeLine;
    EXPECT_NE(tradeLine.find("TRADE TIME"), std::string::npos) << tradeLine;
    const std::string memberLine = lineWith("COUNTER MEMBER");
    EXPECT_NE(memberLine.find(" : CLIVA1"), std::string::npos) << memberLine;
    EXPECT_NE(lineWith("ORDER NO.").find(" : " + NumberOf(Own(2073).front())), std::string::npos) << text;
}

// Offline printing after the host's answers: the menu command opens the dialog on "&Order" with the order
// numbers; Start posts the stored confirmation rows, each a one-line slip; "&Trade" lists the fill
// numbers; tabular slips are PDFs; each run stores its choices.
TEST_F(SlipPrintTest, TheMenuCommandPrintsTheStoredOrdersAndTradesOffline) {
    const int32_t fill = Fill(resources::IDC_ONLINE_PRINT_ONE_LINE);
    ASSERT_NE(fill, 0);
    ASSERT_TRUE(OpenOfflineFromMenu());
    EXPECT_TRUE(OfflineChecked(resources::IDC_OFP_ORDER));
    EXPECT_TRUE(OfflineChecked(resources::IDC_OFP_ONE_LINE));
    // Member kind 1: give-up trades are not this dealer's.
    EXPECT_FALSE(OfflineButton(resources::IDC_OFP_GIVE_UP)->isEnabled());
    EXPECT_TRUE(OfflineButton(resources::IDC_OFP_SPREAD)->isEnabled());
    int from = -1, to = -1;
    const std::vector<std::string> orders = Entries(resources::IDC_OFP_FROM, &from);
    EXPECT_EQ(orders, std::vector<std::string>{NumberOf(Own(2073).front())});
    EXPECT_EQ(Entries(resources::IDC_OFP_TO, &to), orders);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, static_cast<int>(orders.size()) - 1);

    size_t sent = 0;
    auto slips = StartOffline(&sent);
    ASSERT_GE(sent, 1u) << Status();
    ASSERT_EQ(slips.size(), sent);
    for (const auto& file : slips) {
        EXPECT_EQ(file.extension(), ".prn");
        EXPECT_EQ(SlipFileBytes(file).rfind("\n\rORDER CONFIRMATION SLIP at:", 0), 0u) << file;
    }
    EXPECT_EQ(UserSetting("Offline Print"), "0|0|1|1|1|1");

    ASSERT_TRUE(ClickOffline(resources::IDC_OFP_TRADE));
    EXPECT_EQ(Entries(resources::IDC_OFP_FROM), std::vector<std::string>{std::to_string(fill)});
    slips = StartOffline(&sent);
    ASSERT_GE(sent, 1u) << Status();
    ASSERT_EQ(slips.size(), sent);
    EXPECT_NE(SlipFileBytes(slips[0]).find(" Trade No: " + std::to_string(fill) + " "), std::string::npos);
    EXPECT_EQ(UserSetting("Offline Print"), "1|0|1|1|1|1");

    ASSERT_TRUE(ClickOffline(resources::IDC_OFP_ORDER));
    ASSERT_TRUE(ClickOffline(resources::IDC_OFP_TABULAR));
    slips = StartOffline(&sent);
    ASSERT_GE(sent, 1u) << Status();
    for (const auto& file : slips) EXPECT_EQ(file.extension(), ".pdf") << file;
    EXPECT_EQ(UserSetting("Offline Print"), "0|1|1|1|1|1");

    // Ctrl+F again shows the same dialog; Exit ends it.
    CDialog* dialog = OfflineDialog();
    ASSERT_TRUE(OpenOfflineFromMenu());
    EXPECT_EQ(OfflineDialog(), dialog);
    ASSERT_TRUE(ClickOffline(IDCANCEL));
    ASSERT_TRUE(PumpUntil([] { return OfflineDialog() == nullptr; }));
}

// Stored choices with no print type: Start (enabled by the listed numbers) refuses with the box and
// sends nothing; the statuses of a run without matching rows.
TEST_F(SlipPrintTest, OfflineStartRefusesWithoutAPrintTypeAndSaysWhenNothingMatches) {
    ASSERT_TRUE(PlaceOrder());
    ASSERT_TRUE(PumpUntil([&] { return !Own(2073).empty(); }));
    CAppRegistry registry;
    registry.WriteUserValue("Offline Print", "0|0|0|0|0|0", 1);
    ASSERT_TRUE(OpenOffline());
    for (int id : {resources::IDC_OFP_CONFIRMATION, resources::IDC_OFP_MODIFICATION, resources::IDC_OFP_CANCELLATION,
                   resources::IDC_OFP_REJECTION})
        EXPECT_FALSE(OfflineChecked(id)) << id;
    platform::ClearMessageBoxRecords();
    ASSERT_TRUE(ClickOffline(IDOK));
    const auto boxes = platform::MessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please select a print type");
    EXPECT_EQ(boxes[0].caption, "Offline Printing");
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(UserSetting("Offline Print"), "0|0|0|0|0|0");

    // Only cancellations: the confirmed order has none.
    ASSERT_TRUE(ClickOffline(resources::IDC_OFP_CANCELLATION));
    ASSERT_TRUE(ClickOffline(IDOK));
    EXPECT_EQ(Status(), "No Orders or Trades found.");
    EXPECT_EQ(UserSetting("Offline Print"), "0|0|0|0|1|0");
    EXPECT_TRUE(platform::SpooledDocuments().empty());
}

// Give-up trades offline: "&Give Up Trd" relabels the first box "&Approve", checks "&Rejection",
// disables the cancellation and modification boxes and lists the give-up numbers; the host's
// approval prints; a run without approvals or rejections says so; "&Order" restores the boxes.
TEST_F(GiveUpSlipPrintTest, GiveUpModeListsTheGiveUpNumbersAndChecksItsPrintTypes) {
    const int32_t fill = Fill(resources::IDC_ONLINE_PRINT_ONE_LINE);
    ASSERT_NE(fill, 0);
    // The participant's notice stores the pending give-up row; the host's approval settles it.
    ASSERT_TRUE(host.SendParticipantNotice(4508, fill, "PARTG"));
    ASSERT_TRUE(WaitSpooled(3));
    ASSERT_TRUE(host.SendGiveUpOfFill(4502, fill, "PARTG"));
    ASSERT_TRUE(WaitSpooled(4));
    ASSERT_TRUE(OpenOfflineFromMenu());
    ASSERT_TRUE(ClickOffline(resources::IDC_OFP_GIVE_UP));
    EXPECT_EQ(OfflineButton(resources::IDC_OFP_CONFIRMATION)->text().toStdString(), "&Approve");
    EXPECT_TRUE(OfflineChecked(resources::IDC_OFP_REJECTION));
    EXPECT_FALSE(OfflineButton(resources::IDC_OFP_CANCELLATION)->isEnabled());
    EXPECT_FALSE(OfflineButton(resources::IDC_OFP_MODIFICATION)->isEnabled());
    EXPECT_FALSE(OfflineChecked(resources::IDC_OFP_ORDER));
    const std::vector<std::string> numbers = Entries(resources::IDC_OFP_FROM);
    ASSERT_FALSE(numbers.empty());
    for (const std::string& n : numbers) EXPECT_EQ(n, std::to_string(fill));

    // The host's approval leaves the row approved: Start prints its approval slip.
    size_t sent = 0;
    const auto slips = StartOffline(&sent);
    ASSERT_EQ(slips.size(), 1u) << Status();
    EXPECT_EQ(SlipFileBytes(slips[0]).rfind("\n\rGIVEUP TRADE APPROVAL CONFIRMATION SLIP Trade No: " + std::to_string(fill) + " ", 0), 0u)
        << SlipFileBytes(slips[0]);
    EXPECT_EQ(UserSetting("Offline Print"), "3|0|1|1|1|1");

    // Only rejections: there is none, and the status says so with its trailing blank.
    ASSERT_TRUE(ClickOffline(resources::IDC_OFP_CONFIRMATION));
    const size_t spooled = platform::SpooledDocuments().size();
    ASSERT_TRUE(ClickOffline(IDOK));
    EXPECT_EQ(Status(), "No Giveup Confirmation or Rejection found. ");
    EXPECT_EQ(platform::SpooledDocuments().size(), spooled);
    EXPECT_EQ(UserSetting("Offline Print"), "3|0|0|1|1|1");

    // Without "&Approve" and "&Rejection" a give-up run is refused.
    ASSERT_TRUE(ClickOffline(resources::IDC_OFP_REJECTION));
    platform::ClearMessageBoxRecords();
    ASSERT_TRUE(ClickOffline(IDOK));
    const auto boxes = platform::MessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Must select atleast one print type");

    ASSERT_TRUE(ClickOffline(resources::IDC_OFP_ORDER));
    EXPECT_EQ(OfflineButton(resources::IDC_OFP_CONFIRMATION)->text().toStdString(), "&Confirmation");
    EXPECT_TRUE(OfflineButton(resources::IDC_OFP_CANCELLATION)->isEnabled());
    EXPECT_TRUE(OfflineButton(resources::IDC_OFP_MODIFICATION)->isEnabled());
}

// Seeded order rows: a number in both the order and the auction table is listed twice; Start takes
// the rows whose status a checked type names (never 7 or 8); From equal to To prints only that
// number; From above To is refused.
TEST_F(SlipPrintTest, OfflineOrderRowsBySeededNumberAndStatus) {
    struct Seed {
        double number;
        int16_t status;
        bool auction;
    };
    for (const Seed& seed : {Seed{9001, 1, false}, Seed{9001, 1, true}, Seed{9002, 2, false}, Seed{9003, 7, false},
                             Seed{9004, 8, false}, Seed{9005, 5, false}}) {
        ldb_order_info row{};
        row.iOrderTradeStatus = seed.status;
        row.iLatestStatus = 1;
        row.dOrderNumber = seed.number;
        std::memcpy(row.cInstrumentName, "FUTBLN", 6);
        std::memcpy(row.cSymbol, "AURIVA", 6);
        if (seed.auction) {
            ldb_auction_order_info a{};
            std::memcpy(&a, &row, sizeof a);
            ASSERT_EQ(gApp.m_pDB->AddAuctionOrderTradeRecord(&a, 1), 0) << seed.number;
        } else {
            ASSERT_EQ(gApp.m_pDB->AddOrderTradeRecord(&row, 1), 0) << seed.number;
        }
    }
    ASSERT_TRUE(OpenOffline());
    const std::vector<std::string> numbers = Entries(resources::IDC_OFP_FROM);
    EXPECT_EQ(numbers, (std::vector<std::string>{"9001", "9001", "9002", "9003", "9004", "9005"}));

    size_t sent = 0;
    EXPECT_EQ(StartOffline(&sent).size(), 4u);
    EXPECT_EQ(Status(), "4 slips sent for printing");

    auto* from = dynamic_cast<CComboBox*>(OfflineDialog()->GetDlgItem(resources::IDC_OFP_FROM));
    auto* to = dynamic_cast<CComboBox*>(OfflineDialog()->GetDlgItem(resources::IDC_OFP_TO));
    ASSERT_TRUE(from != nullptr && to != nullptr);
    from->SetCurSel(2);
    to->SetCurSel(2);
    const auto slips = StartOffline(&sent);
    ASSERT_EQ(slips.size(), 1u) << Status();
    EXPECT_NE(SlipFileBytes(slips[0]).find("Order:9002 "), std::string::npos);

    from->SetCurSel(5);
    to->SetCurSel(0);
    platform::ClearMessageBoxRecords();
    const size_t spooled = platform::SpooledDocuments().size();
    ASSERT_TRUE(ClickOffline(IDOK));
    const auto boxes = platform::MessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please select the number range.");
    EXPECT_EQ(platform::SpooledDocuments().size(), spooled);
}

}  // namespace oetest
