// The active security list as a dealer meets it: logged on against the test host on loopback,
// Ctrl+S pressed on the main frame, the host's most active contracts of the day (1070/1071)
// through the real channel and routing, Refresh, Print and Cancel clicked on the sheet.
#include <QAbstractButton>
#include <QTest>

#include "inquiry/activesec.h"
#include "platform/controls.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "resources/commandids.h"
#include "tests/common/dealer_keys.h"
#include "tests/marketwatch/mw_menu_fixture.h"
#include "tests/common/print_view_list.h"

using namespace mwtest;

namespace {

class ActiveSecurityList : public WatchMenuFixture {
protected:
    void SetUp() override {
        WatchMenuFixture::SetUp();
        if (HasFatalFailure()) return;
        app->InstallMessageFilter();
        CActiveSec::Install();
    }
    void TearDown() override {
        if (CActiveSec* s = CActiveSec::Kept()) s->DestroyWindow();
        platform::PumpMessages();
        platform::SetPrintPreviewHook(nullptr);
        VEVARORADEre::SetCommandTarget(ID_ACTIVE_SECURITY_LIST, {});
        WatchMenuFixture::TearDown();
    }
    void LogOnWithTrades() {
        ASSERT_NO_FATAL_FAILURE(LogOnWithRows(2));
        const testhost::HostMarket hm = testhost::BuildHostMarket(spec);
        for (const testhost::ContractLine& c : hm.contracts) {
            if (c.token <= 1000 || c.deleteFlag == 'Y') continue;
            if (c.instrument.rfind("FUT", 0) == 0 && future.token == 0) future = c;
            if (c.instrument.rfind("OPT", 0) == 0 && option.token == 0) option = c;
            if (c.instrument.rfind("FUT", 0) == 0) futures.push_back(c);
        }
        ASSERT_NE(future.token, 0);
        ASSERT_NE(option.token, 0);
    }
    void CtrlS() {
        EXPECT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_S, Qt::ControlModifier));
        platform::PumpMessages();
    }
    static CActiveSec* Sheet() { return CActiveSec::Kept(); }
    static CListCtrl* List() { return Sheet() && Sheet()->Page() ? Sheet()->Page()->List() : nullptr; }
    static std::string Status() {
        std::string text;
        Sheet()->Page()->GetDlgItemText(resources::IDC_ACTIVE_STATUS, text);
        return text;
    }
    static bool Enabled(int id) { return Sheet()->GetDlgItem(id)->IsWindowEnabled() != 0; }
    static std::string ButtonText(int id) { return Sheet()->GetDlgItem(id)->GetWindowTextString(); }
    static void Click(int id) {
        auto* b = dynamic_cast<QAbstractButton*>(Sheet()->GetDlgItem(id)->GetSafeWidget());
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        platform::PumpMessages();
    }
    size_t Sent() const {
        size_t n = 0;
        for (const auto& f : host.Received()) n += f.Code() == 1070 ? 1 : 0;
        return n;
    }
    // The list's rows, cells joined by "|" with their blanks.
    static std::vector<std::string> Rows() {
        std::vector<std::string> out;
        CListCtrl* l = List();
        for (int r = 0; l != nullptr && r < l->GetItemCount(); ++r) {
            std::string line;
            for (int c = 0; c < 12; ++c) line += (c ? "|" : "") + l->GetItemText(r, c);
            out.push_back(line);
        }
        return out;
    }
    bool Answered() {
        return PumpUntil([] { return Sheet() != nullptr && Sheet()->Page() != nullptr && !Sheet()->Page()->m_bRequestPending; });
    }

    testhost::ContractLine future, option;
    std::vector<testhost::ContractLine> futures;
};

}  // namespace

// Ctrl+S sends one 1070 and lists the host's most active contracts in the page's columns, the
// largest traded value first; a second Ctrl+S shows the same sheet and sends nothing.
TEST_F(ActiveSecurityList, CtrlSListsTheMostActiveContracts) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTrades());
    host.RecordTrade(future.token, 12345, 1);    // 123.45 in value
    host.RecordTrade(option.token, 250, 10);      // (2.50 + strike) x 10
    host.ClearReceived();
    CtrlS();
    ASSERT_NE(Sheet(), nullptr);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Sent(), 1u);
    const auto& frames = host.Received();
    const auto it = std::find_if(frames.begin(), frames.end(), [](const auto& f) { return f.Code() == 1070; });
    ASSERT_NE(it, frames.end());
    EXPECT_EQ(it->body.size(), 40u);
    EXPECT_EQ(it->body[8], 'A');
    EXPECT_EQ(it->body[9], ' ');
    EXPECT_EQ(Sheet()->GetWindowTextString(), "Active Security List");
    EXPECT_EQ(ButtonText(IDOK), "&Refresh");
    EXPECT_EQ(ButtonText(IDCANCEL), "&Cancel");
    EXPECT_EQ(ButtonText(static_cast<int>(ID_APPLY_NOW)), "&Print");
    EXPECT_TRUE(Enabled(IDOK));
    EXPECT_TRUE(Enabled(static_cast<int>(ID_APPLY_NOW)));
    EXPECT_EQ(Status(), "");
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    // The option first: its value counts its strike.
    EXPECT_EQ(List()->GetItemText(0, 0), option.instrument);
    EXPECT_EQ(List()->GetItemText(0, 4), option.optionType);
    EXPECT_NE(List()->GetItemText(0, 3), "");
    EXPECT_EQ(List()->GetItemText(1, 0), future.instrument);
    EXPECT_EQ(List()->GetItemText(1, 1), future.symbol);
    EXPECT_EQ(List()->GetItemText(1, 3), "") << "a future shows no strike";
    EXPECT_EQ(List()->GetItemText(1, 4), "") << "\"XX\" is an empty cell";
    EXPECT_EQ(List()->GetItemText(1, 5), "         123.45") << "12345 hundredths in 15 characters";
    EXPECT_EQ(List()->GetItemText(1, 6), "        1");
    EXPECT_EQ(List()->GetItemText(1, 7), "        1");
    EXPECT_EQ(List()->GetItemText(1, 8), " 123.45");
    EXPECT_TRUE(host.OrderFaults().empty());

    CtrlS();
    shelltest::Settle(100);
    EXPECT_EQ(Sent(), 1u) << "shown again, nothing sent";
    EXPECT_EQ(Rows(), rows);
}

// More contracts than a message holds come in several messages, appended; Refresh replaces the
// list; Refresh while a request is outstanding sends nothing, and Cancel stays usable then.
TEST_F(ActiveSecurityList, SeveralMessagesAppendAndRefreshReplaces) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTrades());
    ASSERT_GE(futures.size(), 4u);
    host.SetMostActivePerMessage(3);
    for (size_t i = 0; i < 4; ++i) host.RecordTrade(futures[i].token, 1000 + static_cast<int32_t>(i) * 100, 1);
    host.ClearReceived();
    CtrlS();
    ASSERT_TRUE(PumpUntil([] { return Rows().size() == 4; }));
    EXPECT_EQ(Sent(), 1u);
    EXPECT_EQ(List()->GetItemText(3, 5), "          10.00") << "the smallest value last, from the second message";

    host.HoldMostActive(true);
    Click(IDOK);
    EXPECT_TRUE(PumpUntil([&] { return Sent() == 2; }));
    EXPECT_EQ(Status(), "Sending Request To Host...");
    EXPECT_FALSE(Enabled(IDOK));
    EXPECT_FALSE(Enabled(static_cast<int>(ID_APPLY_NOW)));
    EXPECT_TRUE(Enabled(IDCANCEL)) << "an unanswered request leaves Cancel usable";
    Sheet()->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    shelltest::Settle(100);
    EXPECT_EQ(Sent(), 2u) << "Refresh while pending sends nothing";
    host.RecordTrade(futures[0].token, 1000, 1);  // the first future's value now 20.00
    host.SetMostActivePerMessage(10);
    host.HoldMostActive(false);
    ASSERT_TRUE(Answered());
    ASSERT_TRUE(PumpUntil([] { return Rows().size() == 4; }));
    EXPECT_EQ(List()->GetItemText(0, 5), "          20.00") << "the next answer replaces the list";
    EXPECT_TRUE(Enabled(IDOK));
}

// An error answer shows the host's text and leaves the sheet usable; an over-long count is read
// only as far as the message holds records.
TEST_F(ActiveSecurityList, ErrorsAndAnOverstatedCount) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTrades());
    host.RecordTrade(future.token, 10000, 2);
    host.FailNextMostActive(16000, "Most active list not available.");
    CtrlS();
    ASSERT_NE(Sheet(), nullptr);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Status(), "Most active list not available.");
    EXPECT_TRUE(Enabled(IDOK));
    host.OverstateNextMostActiveCount(200);
    Click(IDOK);
    ASSERT_TRUE(Answered());
    ASSERT_TRUE(PumpUntil([] { return Rows().size() == 1; }));
    EXPECT_EQ(List()->GetItemText(0, 0), future.instrument);
}

// Print hands the print view the title, the closing line, the headings and the rows, each after
// an empty line; Cancel destroys the sheet and the next Ctrl+S builds a new one that sends.
TEST_F(ActiveSecurityList, PrintThenCancelAndOpenAgain) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTrades());
    host.RecordTrade(future.token, 10000, 2);
    host.ClearReceived();
    CtrlS();
    ASSERT_TRUE(Answered());
    ASSERT_TRUE(PumpUntil([] { return Rows().size() == 1; }));
    int previews = 0;
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord&) {
        ++previews;
        return IDCANCEL;
    });
    Click(static_cast<int>(ID_APPLY_NOW));
    EXPECT_EQ(previews, 1);
    const std::vector<std::string> lines = PreviewedList();
    ASSERT_EQ(lines.size(), 2u + 6u + 2u);
    EXPECT_EQ(lines[0], "ACTIVE SECURITY  REPORT");
    EXPECT_EQ(lines[1], "End of REPORT");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3].rfind(" \tInstru    Symbol    Expiry Date", 0), 0u);
    EXPECT_EQ(lines[7], "  ");
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9].rfind("\t " + future.instrument, 0), 0u);

    Click(IDCANCEL);
    ASSERT_TRUE(PumpUntil([] { return Sheet() == nullptr; }));
    EXPECT_EQ(gApp.GetWindow(WT_ACTIVE_SECURITIES, 0), nullptr);
    CtrlS();
    ASSERT_NE(Sheet(), nullptr);
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(PumpUntil([&] { return Sent() == 2; })) << "a new sheet sends again";
    EXPECT_EQ(gApp.GetWindow(WT_ACTIVE_SECURITIES, 0), Sheet());
}
