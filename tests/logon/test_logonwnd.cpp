// The logon window against the test host on loopback: the main frame makes it when the channel is
// ready, the user types into its fields and presses Enter, and the real interactive channel, the
// logon sequence and the local database carry the logon through to the main frame. Also the
// password change, the report connection, refusals and the answer timer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <utility>

#include "controls/controlmakers.h"
#include "core/ctrlnotify.h"
#include "logon/logonwnd.h"
#include "logon/resetpassword.h"
#include "logon/signoff.h"
#include "core/msgpoolmgr.h"
#include "net/netenvironment.h"
#include "net/threadwnd.h"
#include "net/zplusthread.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "reports/reportwnd.h"
#include "resources/resources.h"
#include "core/registry.h"
#include "session/appregistry.h"
#include "session/reportstart.h"
#include "winbase/mdichild.h"
#include "logon/uploadui.h"
#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "shell/shellhooks.h"
#include "shell/zortmain.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/pool_release_watch.h"
#include "tests/common/pump_until.h"
#include "tests/common/settings_fixture.h"
#include "tests/logon/logon_fixture.h"
#include "tests/logon/logon_typing.h"
#include "tests/logon/logon_window_fixture.h"
#include "tests/net/net_fixture.h"

using namespace logontest;

TEST_F(LogonWindowTest, TheWholeLogonByKeystrokesReachesTheMainFrame) {
    TypeLogon("25", "Deal@025");
    EXPECT_TRUE(logon->IsTimerRunning());
    EXPECT_FALSE(logon->IsFieldEnabled(kLogonUserIdField));
    // The main frame's logon-complete handling ends by marking the terminal logged on.
    ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return HostCodes().size() >= 6; }));
    // Then the message download of the logged-on terminal.
    const std::vector<int16_t> codes = HostCodes();
    EXPECT_EQ(std::vector<int16_t>(codes.begin(), codes.begin() + 6),
              (std::vector<int16_t>{2300, 1600, 7300, 1110, 5326, 5133}));
    const CMarketSession& s = gApp.m_MarketSession[1];
    EXPECT_EQ(s.m_bActive.Load(), 1);
    EXPECT_EQ(s.m_nUserId, 25);
    EXPECT_TRUE(s.MatchesPassword("Deal@025", 8));
    EXPECT_FALSE(logon->GetFrame()->IsWindowVisible());
    EXPECT_FALSE(logon->IsTimerRunning());
    EXPECT_EQ(logon->GetStatusText(), "");
    EXPECT_EQ(logon->GetFieldText(kLogonPasswordField), "");
    EXPECT_EQ(CAppRegistry().ReadUserId(1), "25");
    EXPECT_EQ(CAppRegistry().ReadMemberId(1), "M0001");
}

TEST_F(LogonWindowTest, ANewPasswordIsTypedTwiceAndTheLogonCarriesIt) {
    TypeLogon("26", "Deal@026", "Fresh#26");
    EXPECT_EQ(logon->GetStatusText(), kTextRetype);
    EXPECT_EQ(logon->GetFieldText(kLogonNewPasswordField), "");
    EXPECT_TRUE(HostCodes().empty());
    Type(kLogonNewPasswordField, "Fresh#26\r");
    ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 1; }));
    // The sign-on carried the old password and the new one; the session keeps the new one's check.
    EXPECT_EQ(FirstSignOnPasswords(), (std::pair<std::string, std::string>{"Deal@026", "Fresh#26"}));
    EXPECT_TRUE(gApp.m_MarketSession[1].MatchesPassword("Fresh#26", 8));
    EXPECT_FALSE(gApp.m_MarketSession[1].MatchesPassword("Deal@026", 8));
}

TEST_F(LogonWindowTest, AControlUserTypesTheDealerIdInTheFieldThatAppears) {
    EXPECT_FALSE(logon->GetControl(kLogonDealerIdField)->IsWindowVisible());
    TypeLogon("30", "Ctrl@030");
    ASSERT_TRUE(WaitForStatus(kTextEnterDealerId));
    EXPECT_TRUE(logon->GetControl(kLogonDealerIdField)->IsWindowVisible());
    EXPECT_TRUE(logon->IsFieldEnabled(kLogonDealerIdField));
    EXPECT_FALSE(logon->IsFieldEnabled(kLogonUserIdField));
    EXPECT_FALSE(logon->IsTimerRunning());
    Type(kLogonDealerIdField, "26\r");
    ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 1; }));
    const std::vector<int16_t> codes = HostCodes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0], 2300);
    EXPECT_EQ(codes[1], 2310);
    EXPECT_EQ(gApp.m_MarketSession[1].m_nLogonUserId, 30);
    EXPECT_FALSE(logon->GetControl(kLogonDealerIdField)->IsWindowVisible());
}

TEST_F(LogonWindowTest, TheNewPasswordPolicyAndItsConfirmation) {
    struct Case {
        const char* fresh;
        const char* shown;
    } cases[] = {
        {"Short#7", kTextPolicy},
        {"Deal@026", kTextSameAsCurrent},
        {"Lmpq@ZR4", kTextNewNotValid},
    };
    for (const Case& c : cases) {
        TypeLogon("26", "Deal@026", c.fresh);
        EXPECT_EQ(logon->GetStatusText(), c.shown) << c.fresh;
        EXPECT_EQ(logon->GetFieldText(kLogonNewPasswordField), "") << c.fresh;
        logon->Cancel();
    }
    // A mismatch is asked again once; the second resets the whole form.
    TypeLogon("26", "Deal@026", "Fresh#26");
    Type(kLogonNewPasswordField, "Fresh#27\r");
    EXPECT_EQ(logon->GetStatusText(), kTextConfirmAgain);
    EXPECT_EQ(logon->GetFieldText(kLogonUserIdField), "26");
    Type(kLogonNewPasswordField, "Fresh#28\r");
    EXPECT_EQ(logon->GetStatusText(), kTextTypedTwice);
    EXPECT_EQ(logon->GetFieldText(kLogonUserIdField), "");
    // The default initial password alone asks for a change, and its prefix is not read again.
    TypeLogon("26", "Lmpq@ZR4");
    EXPECT_EQ(logon->GetStatusText(), kTextMustChange);
    EXPECT_EQ(logon->GetFieldText(kLogonPasswordField), "");
    // A user id whose number is 0 is refused.
    logon->Cancel();
    TypeLogon("0", "Deal@026");
    EXPECT_EQ(logon->GetStatusText(), kTextEnterUserId);
    EXPECT_TRUE(HostCodes().empty());
}

TEST_F(LogonWindowTest, RefusalsIncludingAnAdminUserLeaveTheFormUsable) {
    host.AddLogonUser(60, "Admn@060", kUserTypeAdmin, "M0001", 1, "ADMIN SIXTY");
    struct Case {
        const char* user;
        const char* password;
        const char* shown;
    } cases[] = {
        {"25", "Wrong#25", "Invalid Password "},
        {"40", "Lock@040", "User is locked "},
        {"60", "Admn@060", kTextAdminNotSupported},
    };
    for (const Case& c : cases) {
        TypeLogon(c.user, c.password);
        ASSERT_TRUE(WaitForStatus(c.shown)) << c.user << ": " << logon->GetStatusText();
        ExpectFormUsable();
        EXPECT_EQ(logon->GetFieldText(kLogonUserIdField), "") << c.user;
    }
    // The same window then logs on.
    TypeLogon("25", "Deal@025");
    ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 1; }));
    EXPECT_EQ(gApp.m_MarketSession[1].m_nUserId, 25);
}

namespace {

// A host that takes the sign-on and never answers it.
class SilentHostLogonWindowTest : public LogonWindowTest {
protected:
    void SetUp() override {
        answerLogon = false;
        LogonWindowTest::SetUp();
    }
};

}  // namespace

TEST_F(SilentHostLogonWindowTest, ANoAnswerTimeOutAndEscapeGiveTheFormBack) {
    TypeLogon("25", "Deal@025");
    ASSERT_TRUE(PumpUntil([&] { return !HostCodes().empty(); }));
    EXPECT_TRUE(logon->IsTimerRunning());
    // The answer timer runs out.
    logon->SendMessage(WM_TIMER, kLogonAnswerTimer, 0);
    EXPECT_EQ(logon->GetStatusText(), kTextNoConnection);
    ExpectFormUsable();
    // The sign-off refilled the market at once: a logon typed before the next paint is not lost.
    EXPECT_EQ(logon->GetFieldText(kLogonMarketField), "CO");

    // Escape while an attempt waits gives the form back too.
    TypeLogon("25", "Deal@025");
    // The attempt may still be on its way to the host when Enter returns.
    ASSERT_TRUE(PumpUntil([&] { return logon->Controller().IsAwaitingAnswer(); }));
    // The fields are disabled while it waits and the window has the focus.
    QTest::keyClick(logon->GetSafeWidget(), Qt::Key_Escape);
    platform::PumpMessages();
    EXPECT_EQ(logon->GetStatusText(), "");
    ExpectFormUsable();
    EXPECT_TRUE(logon->GetFrame()->IsWindowVisible());
}

TEST_F(LogonWindowTest, TheReportConnectionLogsOnThroughTheReportWindow) {
    host.SetReportScript({.noReports = true});  // the logon alone; the download is the report window's
    ASSERT_EQ(gApp.GetWindowCount(WT_REPORT), 1);
    CPoolReleaseWatch released;
    Type(kLogonUserIdField, "25");
    Type(kLogonMemberIdField, "M0001");
    Type(kLogonPasswordField, "Deal@025");
    logon->Report();
    EXPECT_EQ(logon->GetStatusText(), kTextSendingLogon);
    EXPECT_TRUE(logon->IsTimerRunning());
    ASSERT_TRUE(PumpUntil([&] { return host.ReportLogons() == 1 && !logon->IsTimerRunning(); }));
    // An X.25 call with the report call data, though the market's interactive protocol is TCP.
    const auto calls = host.XotCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].called, "1100");
    EXPECT_EQ(std::string(calls[0].userData.begin(), calls[0].userData.end()), "ZORTCO_rpt");
    EXPECT_TRUE(calls[0].accepted);
    const auto frames = host.Received();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].report);
    EXPECT_EQ(frames[0].Code(), 1900);
    EXPECT_EQ(ReadBE32(frames[0].body.data() + 40), 25u);
    EXPECT_EQ(TextAt(frames[0].body, 106, 5), "M0001");
    EXPECT_EQ(TextAt(frames[0].body, 184, 14), "4711");
    // The answer's user type went to the session; the form is free again.
    EXPECT_EQ(gApp.m_MarketSession[1].m_nUserType, -1);
    ExpectFormUsable();
    EXPECT_NE(gApp.GetReportWindowHandle(1), nullptr);
    // The nodes that carried the password (the start record, 1900 to the channel) were given
    // back zeroed.
    EXPECT_FALSE(released.Blocks().empty());
    EXPECT_EQ(released.CountHolding("Deal@025"), 0u);

    // A refused report logon shows the host's text.
    Type(kLogonUserIdField, "25");
    Type(kLogonMemberIdField, "M0001");
    Type(kLogonPasswordField, "Wrong#25");
    logon->Report();
    ASSERT_TRUE(WaitForStatus("Invalid Password "));
    ExpectFormUsable();
    EXPECT_EQ(host.ReportLogons(), 2);
}

// The capital market's report logon, reached as the form's report path runs it for market 0: the
// request on market 0's own report circuit with its local address; its answer read without a
// logon helper.
TEST_F(LogonWindowTest, TheCapitalMarketsReportLogonIsAnsweredWithoutALogonHelper) {
    host.SetReportScript({.noReports = true});
    UseCapitalMarketReportCircuit();
    Type(kLogonUserIdField, "25");
    Type(kLogonMemberIdField, "M0001");
    Type(kLogonPasswordField, "Deal@025");
    logon->ReportFor(0);
    EXPECT_EQ(logon->GetStatusText(), kTextSendingLogon);
    ASSERT_TRUE(PumpUntil([&] { return host.ReportLogons() == 1 && !logon->IsTimerRunning(); }));
    const auto calls = host.XotCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].called, "1000");
    EXPECT_EQ(std::string(calls[0].userData.begin(), calls[0].userData.end()), "ZORTCO_rpt");
    const auto frames = host.Received();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].report);
    EXPECT_EQ(frames[0].Code(), 1900);
    EXPECT_EQ(ReadBE32(frames[0].body.data() + 40), 25u);
    EXPECT_EQ(TextAt(frames[0].body, 184, 14), "4700");
    // Market 0's session took the user type (a dealer); the form is given back as for "CO".
    EXPECT_EQ(gApp.m_MarketSession[0].m_nUserType, 0);
    EXPECT_EQ(gApp.m_MarketSession[1].m_nUserType, -1);
    ExpectFormUsable();
    EXPECT_NE(gApp.GetReportWindowHandle(0), nullptr);

    // Refused: the host's text on the logon line, market 0's session starting over.
    Type(kLogonUserIdField, "25");
    Type(kLogonMemberIdField, "M0001");
    Type(kLogonPasswordField, "Wrong#25");
    logon->ReportFor(0);
    ASSERT_TRUE(WaitForStatus("Invalid Password "));
    ExpectFormUsable();
    EXPECT_EQ(gApp.m_MarketSession[0].m_nUserType, -1);
    EXPECT_EQ(host.ReportLogons(), 2);
}

// "&Report" is the door to the report download: offered only where the logon market's
// configuration names a report connection, read as the settings are read at start.
TEST_F(LogonWindowTest, TheReportButtonIsOfferedOnlyWhenTheConfigurationNamesAReportConnection) {
    CWidgetWnd* button = logon->GetControl(kLogonReportButton);
    CWidgetWnd* exitButton = logon->GetControl(kLogonExitButton);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(exitButton, nullptr);
    // The fixture's connection as a stored configuration, read back with each case.
    gApp.m_Config[1].SetField("Market", "CO");
    ASSERT_EQ(gApp.m_Config[1].WriteApplicationSettings("CO"), 1);
    auto readBack = [&] {
        ASSERT_EQ(gApp.m_Config[1].ReadApplicationSettings("CO"), 1);
        logon->GetSafeWidget()->grab();  // a paint of the form
        platform::PumpMessages();
    };
    const struct {
        const char* value;  // nullptr: no such value
        bool offered;
    } cases[] = {{nullptr, false}, {"0", false}, {"yes", false}, {"1", true}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        CRegistry reg;
        ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kApplicationSettingsKey, "CO", 1));
        if (c.value) reg.WriteString("ReportConnection", c.value);
        else reg.DeleteValue("ReportConnection");
        readBack();
        EXPECT_EQ(gApp.m_Config[1].m_bReportConnection.load(), c.offered ? 1 : 0);
        EXPECT_EQ(button->IsWindowVisible(), c.offered);
        EXPECT_EQ(button->IsWindowEnabled(), c.offered);
    }

    // Turned on, it sits after Exit at the row's own step; the other buttons keep their places.
    CRegistry reg;
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kApplicationSettingsKey, "CO", 1));
    reg.WriteString("ReportConnection", "1");
    readBack();
    const QRect exitAt = exitButton->GetSafeWidget()->geometry();
    const QRect at = button->GetSafeWidget()->geometry();
    EXPECT_EQ(at.top(), exitAt.top());
    EXPECT_EQ(at.height(), exitAt.height());
    EXPECT_NEAR(at.width(), exitAt.width(), 1);
    const QRect confirmAt = logon->GetControl(kLogonConfirmButton)->GetSafeWidget()->geometry();
    const QRect cancelAt = logon->GetControl(kLogonCancelButton)->GetSafeWidget()->geometry();
    // 150, 285 ... 550, 685: one step of 135 from Confirm to Cancel and from Exit to Report.
    EXPECT_NEAR(at.left() - exitAt.left(), cancelAt.left() - confirmAt.left(), 1);

    // The sheet's writer puts the record back value by value and leaves this one as stored.
    ASSERT_EQ(gApp.m_Config[1].WriteApplicationSettings("CO"), 1);
    EXPECT_EQ(CRegistry().ReadStringDefault(HKEY_CURRENT_USER, kApplicationSettingsKey, "CO", "ReportConnection", ""),
              "1");
    readBack();
    EXPECT_TRUE(button->IsWindowVisible());

    // It is pressed like the others: a click starts the report logon.
    host.SetReportScript({.noReports = true});
    Type(kLogonUserIdField, "25");
    Type(kLogonMemberIdField, "M0001");
    Type(kLogonPasswordField, "Deal@025");
    QTest::mouseClick(button->GetSafeWidget(), Qt::LeftButton);
    platform::PumpMessages();
    EXPECT_TRUE(logon->IsTimerRunning());
    ASSERT_TRUE(PumpUntil([&] { return host.ReportLogons() == 1 && !logon->IsTimerRunning(); }));
}

TEST_F(LogonWindowTest, TheReportStartRecordIsWipedOnceTheRequestIsBuilt) {
    CReportWnd* report = dynamic_cast<CReportWnd*>(gApp.GetWindow(WT_REPORT, 0));
    ASSERT_NE(report, nullptr);
    REPORT_START_RECORD start{};
    std::memcpy(start.szUserId, "25   ", 5);
    std::memcpy(start.szMemberId, "M0001", 5);
    std::memcpy(start.szPassword, "Pw#4x", 5);
    start.nMarket = 1;
    const auto request = BuildReportRequest(start);
    EXPECT_EQ(ReadBE32(request.data() + 40), 25u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.data() + 52), 8), "Pw#4x   ");
    // The node as the logon window posts it: no report connection, so nothing is sent, but the
    // node's password is gone when the report window lets go of it.
    CPoolReleaseWatch released;
    POOL_NODE* node = CopyToMessageNode(&start, sizeof start);
    ASSERT_NE(node, nullptr);
    report->SendMessage(WM_REPORT_START, 0, reinterpret_cast<LPARAM>(node));
    ASSERT_FALSE(released.Blocks().empty());
    EXPECT_EQ(released.CountHolding("Pw#4x"), 0u);
}

TEST_F(LogonWindowTest, AStatusTextFromTheReportWindowIsShownAndMayGiveTheFormBack) {
    Type(kLogonUserIdField, "25");
    const std::string text = "Downloading reports in Dir:C:";
    gApp.m_Utility.PostToWindow(logon->GetSafeHwnd(), WM_LOGON_STATUS_TEXT, 1, text.data(),
                                static_cast<WORD>(text.size()));
    ASSERT_TRUE(WaitForStatus(text));
    EXPECT_EQ(logon->GetFieldText(kLogonUserIdField), "");
    ExpectFormUsable();
}

TEST_F(LogonWindowTest, UploadSaysWhichMasterFilesAreMissingOrLoadsThem) {
    const std::filesystem::path drive = Local("C:\\");
    { std::ofstream(drive / "co_contract.txt") << "ZORTCO\n"; }
    // Alt+U: the participant file is required and missing.
    logon->SendMessage(WM_COMMAND, ID_LOGON_UPLOAD, 0);
    EXPECT_EQ(logon->GetStatusText(), kTextUploadFailed);
    CUploadUI* dialog = logon->GetUploadDialog();
    ASSERT_NE(dialog, nullptr);
    std::string text;
    dialog->GetDlgItemText(resources::IDC_UPLOAD_PARTICIPANT_TEXT, text);
    EXPECT_EQ(text, "Participant.........File Not Found");
    dialog->GetDlgItemText(resources::IDC_UPLOAD_CONTRACT_TEXT, text);
    EXPECT_EQ(text, "Contract................File Found");
    EXPECT_TRUE(dialog->GetDlgItem(IDOK)->IsWindowEnabled());

    // With the exchange's files the button loads them.
    testhost::MarketSpec spec;
    ASSERT_TRUE(testhost::WriteMasterFiles(drive, testhost::GenerateMarket(spec), spec));
    ASSERT_TRUE(gApp.OpenCommonDatabase(1));
    QTest::mouseClick(logon->GetControl(kLogonUploadButton)->GetSafeWidget(), Qt::LeftButton);
    ASSERT_TRUE(WaitForStatus(kTextUploadDone)) << logon->GetStatusText();
    dialog->GetDlgItemText(resources::IDC_UPLOAD_CONTRACT_TEXT, text);
    EXPECT_EQ(text, "Contract File...................Uploaded");
    // A logged-on market does not upload.
    gApp.m_MarketSession[1].m_bActive.Store(1);
    logon->ShowStatusText("");
    logon->SendMessage(WM_COMMAND, ID_LOGON_UPLOAD, 0);
    EXPECT_EQ(logon->GetStatusText(), "");
    gApp.m_MarketSession[1].m_bActive.Store(0);
}

TEST_F(LogonWindowTest, AUserWhosePasswordAManagerResetIsToldToChangeItAndLogsOnWithTheNewOne) {
    // The corporate manager resets user 26's password to the default one.
    TypeLogon("20", "Corp@020");
    ASSERT_TRUE(LoggedOn());
    {
        CResetPassword dlg;
        ASSERT_TRUE(dlg.Create(resources::IDD_RESET_PASSWORD));
        auto* users = dynamic_cast<CComboBox*>(dlg.GetDlgItem(resources::IDC_RESET_PASSWORD_USER));
        ASSERT_NE(users, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return users->GetCount() > 0; }));
        const int at = users->FindStringExact(-1, "26");
        ASSERT_NE(at, CB_ERR);
        users->SetCurSel(at);
        dlg.OnCommand(MAKEWPARAM(resources::IDC_RESET_PASSWORD_USER, CBN_SELCHANGE), 0);
        dlg.OnCheckStatus();
        std::string shown;
        ASSERT_TRUE(PumpUntil([&] {
            dlg.GetDlgItemText(resources::IDC_RESET_PASSWORD_ID, shown);
            return shown == "26";
        }));
        dlg.OnOK();
        ASSERT_TRUE(PumpUntil([&] {
            dlg.GetDlgItemText(resources::IDC_RESET_PASSWORD_MESSAGE, shown);
            return shown == kTextPasswordReset;
        }));
        dlg.DestroyWindow();
    }
    SignOff();

    // The user logs on with the default password, is told to change it and types the new one twice.
    host.ClearReceived();
    TypeLogon("26", "Lmpq@ZR4");
    EXPECT_EQ(logon->GetStatusText(), kTextMustChange);
    Type(kLogonNewPasswordField, "Fresh#26\r");
    EXPECT_EQ(logon->GetStatusText(), kTextRetype);
    Type(kLogonNewPasswordField, "Fresh#26\r");
    // Neither field keeps a password while the answer is awaited.
    EXPECT_EQ(logon->GetFieldText(kLogonPasswordField), "");
    EXPECT_EQ(logon->GetFieldText(kLogonNewPasswordField), "");
    ASSERT_TRUE(LoggedOn()) << logon->GetStatusText();
    EXPECT_EQ(gApp.m_MarketSession[1].m_nUserId, 26);
    EXPECT_TRUE(gApp.m_MarketSession[1].MatchesPassword("Fresh#26", 8));
    // The sign-on carried the default password with the new one.
    EXPECT_EQ(FirstSignOnPasswords(), (std::pair<std::string, std::string>{"Lmpq@ZR4", "Fresh#26"}));
}

TEST_F(LogonWindowTest, ASecondLogonInTheSameWindowIsWatchedAsTheFirstWas) {
    GiveTheHostAMarket();
    TypeLogon("25", "Deal@025");
    ASSERT_TRUE(LoggedOn());
    SignOff();

    // The host takes the second sign-on and never answers it: the real timer gives the form back.
    // Only the unanswered attempt has the short time: a logon that must succeed keeps the full
    // time of each step, which a busy machine may need.
    CLogon::SetAnswerTimeoutForTests(kShortAnswerTimeoutMs);
    host.ScriptLogonAnswer(2300, Silent());
    TypeLogon("25", "Deal@025");
    EXPECT_TRUE(logon->IsTimerRunning());
    EXPECT_FALSE(logon->IsFieldEnabled(kLogonUserIdField));
    ASSERT_TRUE(WaitForStatus(kTextNoConnection)) << logon->GetStatusText();
    ExpectFormUsable();

    // A third logon goes the whole way again.
    CLogon::SetAnswerTimeoutForTests(kLogonAnswerTimeoutMs);
    TypeLogon("25", "Deal@025");
    ASSERT_TRUE(LoggedOn()) << logon->GetStatusText();
    EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 1);
}

// Market > Logout, Permanent, Enter: the logon window comes back with the keys in User ID, so the
// next dealer types without a click.
TEST_F(LogonWindowTest, APermanentSignOffGivesTheKeysBackToUserId) {
    GiveTheHostAMarket();
    TypeLogon("25", "Deal@025");
    ASSERT_TRUE(LoggedOn());
    gApp.m_bSuppressSaveQuestion = 1;
    const bool looked = modaltest::WithModalDialog<CSignOff>(
        [&] { main->SendMessage(WM_CLOSE); },
        [](CSignOff& strip) {
            QTest::mouseClick(strip.GetDlgItem(resources::IDC_SIGNOFF_PERMANENT)->GetSafeWidget(), Qt::LeftButton);
            QTest::mouseClick(strip.GetDlgItem(resources::IDC_SIGNOFF_ENTER)->GetSafeWidget(), Qt::LeftButton);
            // The frame's reset ends the strip.
            EXPECT_TRUE(PumpUntil([&] { return !strip.GetSafeWidget()->isVisible(); }));
        });
    ASSERT_TRUE(looked);
    ASSERT_TRUE(PumpUntil([&] { return gApp.m_bLoggedOn == 0 && logon->GetFrame()->IsWindowVisible(); }));
    platform::PumpMessages();
    // The frame asks for the activation; the offscreen screen does not carry it out, so the test
    // gives it as a window system would.
    QApplication::setActiveWindow(main->MainWindow());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_EQ(focus, logon->GetControl(kLogonUserIdField)->GetSafeWidget());
    QTest::keyClicks(focus, "26");
    EXPECT_EQ(logon->GetControl(kLogonUserIdField)->GetWindowTextString(), "26");
}

TEST_F(LogonWindowTest, ASignOnAnswerThatComesAfterTheTimeOutStartsNothing) {
    CLogon::SetAnswerTimeoutForTests(kShortAnswerTimeoutMs);
    host.ScriptLogonAnswer(2300, Silent());
    TypeLogon("25", "Deal@025");
    ASSERT_TRUE(WaitForStatus(kTextNoConnection)) << logon->GetStatusText();
    // Now the host answers, too late.
    EXPECT_EQ(host.SendHeldLogonAnswers(), 1);
    nettest::Settle(500);
    EXPECT_EQ(HostCodes(), std::vector<int16_t>{2300});
    ExpectFormUsable();
    EXPECT_EQ(gApp.m_bLoggedOn, 0);
    EXPECT_EQ(gApp.m_MarketSession[1].m_nUserId, 0);
    // The next attempt is answered on a connection of its own and logs on, in the full time.
    CLogon::SetAnswerTimeoutForTests(kLogonAnswerTimeoutMs);
    TypeLogon("25", "Deal@025");
    ASSERT_TRUE(LoggedOn()) << logon->GetStatusText();
}

TEST_F(LogonWindowTest, EachStepAfterTheSignOnIsTimedOutAsTheSignOnIs) {
    CLogon::SetAnswerTimeoutForTests(kShortAnswerTimeoutMs);
    GiveTheHostAMarket();
    // The host falls silent after the sign-on, and after the download (the symbol lists built).
    for (int16_t silentAt : {int16_t{1600}, int16_t{1110}}) {
        SCOPED_TRACE(silentAt);
        host.ScriptLogonAnswer(silentAt, Silent());
        host.ClearReceived();
        TypeLogon("25", "Deal@025");
        ASSERT_TRUE(PumpUntil([&] {
            const auto codes = HostCodes();
            return std::find(codes.begin(), codes.end(), silentAt) != codes.end();
        }));
        ASSERT_TRUE(WaitForStatus(kTextNoConnection)) << logon->GetStatusText();
        ExpectFormUsable();
        EXPECT_EQ(gApp.m_bLoggedOn, 0);
    }
}

TEST_F(LogonWindowTest, TheHostsPasswordExpiredAndMustChangeAnswersShapeTheForm) {
    // Expired: the ids stay, the password is typed again with a new one, and the logon goes on.
    host.ScriptLogonAnswer(2300, {testhost::kLogonErrorPasswordExpired, testhost::kLogonTextPasswordExpired, false});
    TypeLogon("25", "Deal@025");
    ASSERT_TRUE(WaitForStatus("Password has expired ")) << logon->GetStatusText();
    EXPECT_EQ(logon->GetFieldText(kLogonUserIdField), "25");
    EXPECT_EQ(logon->GetFieldText(kLogonMemberIdField), "M0001");
    EXPECT_EQ(logon->GetFieldText(kLogonPasswordField), "");
    ExpectFormUsable();
    Type(kLogonPasswordField, "Deal@025");
    Type(kLogonNewPasswordField, "Fresh#25\r");
    EXPECT_EQ(logon->GetStatusText(), kTextRetype);
    Type(kLogonNewPasswordField, "Fresh#25\r");
    ASSERT_TRUE(LoggedOn()) << logon->GetStatusText();
    EXPECT_TRUE(gApp.m_MarketSession[1].MatchesPassword("Fresh#25", 8));
    SignOff();

    // Must change: the user fields stay disabled until Escape gives the form back.
    host.ScriptLogonAnswer(2300, {testhost::kLogonErrorMustChange, testhost::kLogonTextMustChange, false});
    TypeLogon("25", "Fresh#25");
    ASSERT_TRUE(WaitForStatus("Password must be changed ")) << logon->GetStatusText();
    for (int slot : {kLogonUserIdField, kLogonMemberIdField, kLogonPasswordField, kLogonNewPasswordField})
        EXPECT_FALSE(logon->IsFieldEnabled(slot)) << slot;
    EXPECT_FALSE(logon->IsTimerRunning());
    QTest::keyClick(logon->GetSafeWidget(), Qt::Key_Escape);
    platform::PumpMessages();
    ExpectFormUsable();
}

// The window paints its market field's list: a paint that found the list as it should be used to
// empty and refill it all the same, which asked for another paint, so that the window painted
// without end and kept a processor busy from start-up until the logon.
TEST_F(LogonWindowTest, TheShownWindowRestsOnceItIsPainted) {
    // Ahead of the window layer's own filter, which takes the paint to the window's handler.
    struct PaintCounter : QObject {
        CWidgetWnd* window = nullptr;
        int paints = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint && o->isWidgetType() && CWidgetWnd::FromWidget(static_cast<QWidget*>(o)) == window)
                ++paints;
            return false;
        }
    } counter;
    counter.window = logon;
    QCoreApplication::instance()->installEventFilter(&counter);
    // Each pass of the loop delivers the paint the one before asked for.
    auto passes = [] {
        for (int pass = 0; pass < 20; ++pass) QCoreApplication::processEvents();
    };
    logon->GetSafeWidget()->update();
    passes();
    EXPECT_GT(counter.paints, 0);
    counter.paints = 0;
    passes();
    EXPECT_EQ(counter.paints, 0);
    QCoreApplication::instance()->removeEventFilter(&counter);
    EXPECT_EQ(logon->GetFieldText(kLogonMarketField), "CO");
}
