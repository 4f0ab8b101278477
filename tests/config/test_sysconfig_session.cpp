// "System Configuration" over a running terminal: at the logon screen (the user page, the logon's
// request for a missing configuration) and after a dealer logged on by keystrokes to the test host.
#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <thread>

#include "logon/logonwnd.h"
#include "net/netenvironment.h"
#include "messages/messagewindow.h"
#include "platform/menu.h"
#include "tests/config/sysconfig_fixture.h"
#include "tests/orders/order_app_fixture.h"
#include "tests/shell/shell_fixture.h"

using namespace resources;
using namespace sysconfigtest;

namespace {

constexpr const char* kSavedText = "Settings Saved.\nPlease Restart the Application";

// A third page as its subsystem would make it.
class CThirdPageStandIn : public CPropertyPage {
public:
    CThirdPageStandIn() : CPropertyPage(IDD_ORD_PRC_LIMITS) {}
};

class SessionSheet : public shelltest::WithMenuCommands<orderstest::OrderAppFixture> {
protected:
    void SetUp() override {
        WithMenuCommands::SetUp();
        if (HasFatalFailure()) return;
        CSysConfiguration::Install();
        CMessageWindow::Register();
        app->InstallMessageFilter();
        platform::SetSoundHook([this](const platform::SoundRecord& r) {
            if (r.file.empty()) ++beeps;
            return TRUE;
        });
        // The template and two dealers of CO; dealer 31 changed the view since the last reset.
        const auto user = [](const char* id, const char* menu, const char* font, const char* standard) {
            CRegistry key(HKEY_CURRENT_USER, kUserSettingsKey, (std::string("CO\\") + id).c_str(), TRUE);
            for (const auto& [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
                     {"Menu", menu}, {"Toolbar", "1"}, {"IntRptPrint", "0"}, {"BstRptPrint", "1"},
                     {"Font", font}, {"FontSize", "13"}, {"StandardView", standard}, {"PreviousView", "1"},
                     {"ResetView", "0"}})
                key.WriteString(name, value);
        };
        user("0", "0", "Arial", "1");
        user("25", "1", "Verdana", "1");
        user("31", "1", "Arial Black", "0");
        CRegistry(HKEY_CURRENT_USER, kApplicationSettingsKey, "", TRUE).WriteString("CODefault", "CO");
        CRegistry(HKEY_CURRENT_USER, kRegistryBaseKey, "", TRUE).WriteString("DefaultMarket", "CO");
        StoreConfiguration("CO", {{"InteractiveProtocol", "TCP"}, {"Interactive IP Address", "127.0.0.1"}});
        gApp.m_strDefaultMarketKey = "CO";
        gApp.m_nDefaultMarket = 1;
    }
    void TearDown() override {
        platform::SetSoundHook(nullptr);
        VEVARORADEre::SetConfigurationSheet(nullptr);
        CZORTMain::SetConfigurationSheetAt(nullptr);
        CSysConfiguration::SetThirdPageMaker(nullptr);
        WithMenuCommands::TearDown();
    }
    // A key of the frame's (Ctrl+Space, Ctrl+T), the sheet looked at while it runs.
    bool WithSheet(Qt::Key key, const std::function<void(SheetHand&, CSysConfiguration&)>& look) {
        return modaltest::WithModalDialog<CSysConfiguration>(
            [&] { dealerkeys::Press(main->MainWindow(), key, Qt::ControlModifier); },
            [&](CSysConfiguration& sheet) {
                SheetHand hand(sheet);
                look(hand, sheet);
            });
    }
    void ToUserPage(SheetHand& h) {
        dealerkeys::Press(h.Window(), Qt::Key_Tab, Qt::ControlModifier);
        platform::PumpMessages();
    }

    int beeps = 0;
};

// Logged on: the sheet opens on the general page with OK disabled; the third page joins when its
// maker is installed, and the frame's Ctrl+T opens the sheet on it.
TEST_F(SessionSheet, AfterLogonTheSheetOnlyShowsAndTheThirdPageJoins) {
    LogOn();
    if (HasFatalFailure()) return;
    platform::ClearMessageBoxRecords();  // the logon's own notices
    ASSERT_TRUE(WithSheet(Qt::Key_Space, [&](SheetHand& h, CSysConfiguration& sheet) {
        EXPECT_EQ(sheet.GetPageCount(), 2);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_FALSE(h.Enabled(IDOK));
        EXPECT_EQ(h.Text(IDOK), "Ok");
        EXPECT_EQ(h.Text(IDC_GC_NAME), "CO");
        EXPECT_EQ(h.Text(IDC_GC_INT_ADDRESS), "127.0.0.1");
        // The user page shows the dealer logged on.
        ToUserPage(h);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(h.Text(IDC_UC_USER_ID), "25");
        EXPECT_EQ(h.Text(IDC_UC_FONT), "Verdana");
        EXPECT_EQ(h.Text(IDC_UC_MARKET), "CO");
        h.Press(IDCANCEL);
    }));
    EXPECT_EQ(gApp.m_nConfigMode, 1);

    CSysConfiguration::SetThirdPageMaker([] { return std::make_unique<CThirdPageStandIn>(); });
    // Ctrl+T opens the sheet on the third page.
    bool byKey = false;
    modaltest::WithModalDialog<CSysConfiguration>(
        [&] {
            dealerkeys::PressCtrl(main->MainWindow(), dealerkeys::kXkControlL,
                                  [&] { dealerkeys::Press(main->MainWindow(), Qt::Key_T, Qt::ControlModifier); });
        },
        [&](CSysConfiguration& sheet) {
            byKey = true;
            EXPECT_EQ(sheet.GetPageCount(), 3);
            EXPECT_EQ(sheet.GetActiveIndex(), 2);
            sheet.EndDialog(IDCANCEL);
        });
    EXPECT_TRUE(byKey);
    // The message window's "System Configuration" item opens the sheet on the third page.
    auto* pane = dynamic_cast<CMessageWindow*>(gApp.GetWindow(WT_MESSAGE_WINDOW, 0));
    ASSERT_NE(pane, nullptr);
    platform::SetPopupMenuHook([](const platform::PopupMenuRequest&) {
        return static_cast<UINT>(CMessageWindow::kSystemConfiguration);
    });
    bool third = false;
    const bool opened = modaltest::WithModalDialog<CSysConfiguration>(
        [&] {
            // The item's command reaches the window as a posted WM_COMMAND.
            pane->ShowContextMenu(0);
            PumpUntil([&] { return third; });
        },
        [&](CSysConfiguration& sheet) {
            third = true;
            EXPECT_EQ(sheet.GetPageCount(), 3);
            EXPECT_EQ(sheet.GetActiveIndex(), 2);
            EXPECT_EQ(sheet.GetActivePage(), sheet.ThirdPage());
            sheet.EndDialog(IDCANCEL);
        });
    platform::SetPopupMenuHook(nullptr);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(BoxTexts().empty());
}

// At the logon screen the user page shows the template and the market's users; the id box takes
// letters and digits only; an unlisted id starts from the template and is saved under its own key.
TEST_F(SessionSheet, TheUserPageAtTheLogonScreenSavesANewUserFromTheTemplate) {
    ASSERT_EQ(gApp.m_bLogonWindowBuilt, 1);
    bool looked = false;
    EXPECT_TRUE(EndsTheApplication([&] { looked = WithSheet(Qt::Key_Space, [&](SheetHand& h, CSysConfiguration& sheet) {
        EXPECT_TRUE(h.Enabled(IDOK));
        ToUserPage(h);
        ASSERT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(h.Text(IDC_UC_USER_ID), "0");
        EXPECT_EQ(h.Text(IDC_UC_FONT), "Arial");
        EXPECT_FALSE(h.Checked(IDC_UC_MENU));
        EXPECT_EQ(h.Entries(IDC_UC_USER_ID), (std::vector<std::string>{"0", "25", "31"}));
        EXPECT_EQ(h.Entries(IDC_UC_MARKET), std::vector<std::string>{"CO"});

        // A dealer whose view changed since the last reset cannot ask for the reset.
        h.Choose(IDC_UC_USER_ID, "31");
        EXPECT_EQ(h.Text(IDC_UC_USER_ID), "31");
        EXPECT_EQ(h.Text(IDC_UC_FONT), "Arial Black");
        EXPECT_FALSE(h.Enabled(IDC_UC_RESET_VIEW));
        h.Arrow(IDC_UC_USER_ID, Qt::Key_Up);
        EXPECT_EQ(h.Text(IDC_UC_USER_ID), "25");
        EXPECT_TRUE(h.Enabled(IDC_UC_RESET_VIEW));

        beeps = 0;
        h.Type(IDC_UC_USER_ID, "12#4");
        EXPECT_EQ(h.Text(IDC_UC_USER_ID), "124");
        EXPECT_EQ(beeps, 1);

        h.Type(IDC_UC_USER_ID, "77");
        h.Tab();
        EXPECT_EQ(h.Text(IDC_UC_USER_ID), "77");
        EXPECT_EQ(h.Text(IDC_UC_FONT), "Arial");
        EXPECT_FALSE(h.Checked(IDC_UC_MENU));
        platform::ClearMessageBoxRecords();
        h.Press(IDOK);
    }); }));
    EXPECT_TRUE(looked);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kSavedText});
    const std::string saved = std::string(kUserSettingsKey) + "\\CO\\77";
    EXPECT_EQ(StoredNow(saved, "Menu"), "0");
    EXPECT_EQ(StoredNow(saved, "Font"), "Arial");
    EXPECT_EQ(StoredNow(saved, "FontSize"), "13");
    EXPECT_EQ(StoredNow(saved, "BstRptPrint"), "1");
}

// A logon to a market without a configuration asks for one: its message, then the sheet, whose OK
// stays the framework's and saves; the attempt is not carried on.
TEST_F(SessionSheet, TheLogonAsksForAMissingConfigurationAndSavingThereWorks) {
    CRegistry(HKEY_CURRENT_USER, kApplicationSettingsKey, "", TRUE).WriteString("CODefault", "");
    Type(kLogonUserIdField, "25");
    Type(kLogonMemberIdField, "m0001");
    Type(kLogonPasswordField, "Deal@025");
    bool requested = false;
    bool looked = false;
    EXPECT_TRUE(EndsTheApplication([&] {
        looked = modaltest::WithModalDialog<CSysConfiguration>([&] { Type(kLogonPasswordField, "\r"); },
                                                              [&](CSysConfiguration& sheet) {
        SheetHand h(sheet);
        requested = gApp.m_bConfigRequested != 0;
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{kTextNoConfiguration});
        EXPECT_TRUE(h.Enabled(IDOK));
        EXPECT_EQ(h.Text(IDOK), "OK");
        platform::ClearMessageBoxRecords();
        h.Type(IDC_GC_NAME, "EPSILON");
        h.Tab();
        h.Type(IDC_GC_INT_ADDRESS, "127.0.0.1");
        h.Press(IDOK);
    }); }));
    EXPECT_TRUE(looked);
    EXPECT_TRUE(requested);
    EXPECT_EQ(gApp.m_bConfigRequested, 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kSavedText});
    EXPECT_EQ(StoredNow(kApplicationSettingsKey, "CODefault"), "EPSILON");
    EXPECT_EQ(StoredNow(ConfigKey("EPSILON"), "Interactive IP Address"), "127.0.0.1");
    // No sign-on went to the host.
    for (const auto& f : host.Received()) EXPECT_NE(f.Code(), 2300);
}

// The general page reloads the record from the store while the logged-on session's channel thread
// reads its settings: the reads see one configuration or the other, never a mix (run under the
// thread sanitizer).
TEST_F(SessionSheet, ThePageReloadsTheRecordWhileTheChannelsReadIt) {
    StoreConfiguration("ZETA", {{"InteractiveProtocol", "X25"}, {"Interactive IP Address", "127.0.0.9"}});
    LogOn();
    if (HasFatalFailure()) return;
    std::atomic<bool> stop{false};
    std::atomic<int> odd{0};
    std::atomic<int> reads{0};
    std::thread channel([&] {
        while (!stop.load()) {
            const std::string protocol = GetNetEnvironment().GetSetting(1, 0, "InteractiveProtocol");
            if (protocol != "TCP" && protocol != "X25") ++odd;
            ++reads;
        }
    });
    ASSERT_TRUE(WithSheet(Qt::Key_Space, [&](SheetHand& h, CSysConfiguration&) {
        for (int i = 0; i < 6; ++i) {
            h.Choose(IDC_GC_NAME, i % 2 == 0 ? "ZETA" : "CO");
            EXPECT_EQ(h.Text(IDC_GC_INT_PROTOCOL), i % 2 == 0 ? "X25" : "TCP");
        }
        h.Press(IDCANCEL);
    }));
    PumpUntil([&] { return reads.load() > 100; });
    stop = true;
    channel.join();
    EXPECT_EQ(odd.load(), 0);
    // The record keeps what the page read last, also after Cancel.
    EXPECT_EQ(gApp.m_Config[1].GetField("InteractiveProtocol"), "TCP");
}

// While a logon waits for the host's answer, OK applies nothing and the sheet stays; no third page
// joins.
TEST_F(SessionSheet, WhileALogonIsBusyNothingIsAppliedAndThereIsNoThirdPage) {
    // A host that takes the sign-on and does not answer it.
    const uint16_t port = host.Port();
    host.Stop();
    testhost::HostOptions silent;
    silent.listenPort = port;
    silent.answerLogon = false;
    ASSERT_TRUE(host.Start(silent)) << host.Error();
    CSysConfiguration::SetThirdPageMaker([] { return std::make_unique<CThirdPageStandIn>(); });
    Type(kLogonUserIdField, "25");
    Type(kLogonMemberIdField, "m0001");
    Type(kLogonPasswordField, "Deal@025\r");
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& f : host.Received())
            if (f.Code() == 2300) return true;
        return false;
    }));
    ASSERT_EQ(gApp.m_bLogonBusy, 1);
    platform::ClearMessageBoxRecords();
    ASSERT_TRUE(WithSheet(Qt::Key_Space, [&](SheetHand& h, CSysConfiguration& sheet) {
        EXPECT_EQ(sheet.GetPageCount(), 2);
        h.Type(IDC_GC_NAME, "THETA");
        h.Type(IDC_GC_INT_ADDRESS, "10.9.9.9");
        h.Press(IDOK);
        EXPECT_TRUE(sheet.GetSafeWidget()->isVisible());
        h.Press(IDCANCEL);
    }));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(StoredNow(kApplicationSettingsKey, "CODefault"), "CO");
    EXPECT_EQ(StoredNow(ConfigKey("THETA"), "Market"), "<no key>");
}

}  // namespace
