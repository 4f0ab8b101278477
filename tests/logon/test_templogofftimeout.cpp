// The "Automatic Lockout Interval" dialog over the idle time-out settings of the current market.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>

#include "logon/idletimeout.h"
#include "logon/templogofftimeout.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "tests/common/settings_fixture.h"

namespace {

// Tests the automatic lockout dialog by driving it from inside its own modal loop. SetUp selects
// market 1 and gives its session an interval of 900, a value neither test expects after a
// successful OK. WhileOpen starts a polling timer before DoModal blocks, and the timer hands the
// open dialog to the test's callback. Once the dialog has closed, the tests compare the session's
// interval and the stored settings with what was entered.
class AutoLockDialog : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        resources::Install();
        gApp.m_nMarket = 1;
        gApp.m_MarketSession[1].m_nUserId = 25;
        gApp.m_MarketSession[1].m_nLockInterval = 900;
    }
    // Runs the dialog modally and looks at it from inside its loop; the result of DoModal.
    INT_PTR WhileOpen(const std::function<void(CTempLogOffTimeout&)>& look) {
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dlg = dynamic_cast<CTempLogOffTimeout*>(CWidgetWnd::FromWidget(QApplication::activeModalWidget()));
            // A tick may come before the dialog is the active modal widget; the timer then simply
            // tries again 10 ms later.
            if (dlg == nullptr) return;
            // Stopped before the callback, so that events handled during it cannot start it a
            // second time.
            poll.stop();
            look(*dlg);
            // A callback that leaves the dialog open would otherwise keep DoModal from returning.
            if (dlg->IsWindowVisible()) dlg->EndDialog(IDCANCEL);
        });
        poll.start();
        CTempLogOffTimeout dialog;
        return dialog.DoModal();
    }
    static std::string Field(CTempLogOffTimeout& dlg, int id) {
        std::string text;
        dlg.GetDlgItemText(id, text);
        return text;
    }
    std::string Stored(const char* name) {
        CAppRegistry registry;
        // No test expects this text, so a read that leaves the string untouched cannot pass for a
        // stored value.
        std::string value = "<missing>";
        registry.ReadUserValue(name, value, 1);
        return value;
    }
};

}  // namespace

TEST_F(AutoLockDialog, OpensOnTheSystemPeriodInWholeMinutesAndKeepsItOnOk) {
    WriteSystemTimeOut(1, 90);
    const INT_PTR result = WhileOpen([&](CTempLogOffTimeout& dlg) {
        EXPECT_EQ(dlg.GetWindowTextString(), "Automatic Lockout Interval");
        EXPECT_TRUE(dlg.IsDlgButtonChecked(resources::IDC_AUTO_LOCK_USE_SYSTEM));
        EXPECT_EQ(Field(dlg, resources::IDC_AUTO_LOCK_MINUTES), "1");
        EXPECT_FALSE(dlg.GetDlgItem(resources::IDC_AUTO_LOCK_MINUTES)->IsWindowEnabled());
        dlg.OnOK();
    });
    EXPECT_EQ(result, IDOK);
    // The 90 seconds show as 1 whole minute, and OK turns that back into 1 * 60 = 60.
    EXPECT_EQ(gApp.m_MarketSession[1].m_nLockInterval, 60);
    EXPECT_EQ(Stored(kUseSystemTimeOutSetting), "Yes");
    EXPECT_EQ(Stored(kUserTimeOutSetting), "");
}

TEST_F(AutoLockDialog, TheUsersOwnPeriodIsRefusedAboveFiveHundredMinutes) {
    WriteSystemTimeOut(1, 600);
    WriteUserTimeOut(1, 180);
    const INT_PTR result = WhileOpen([&](CTempLogOffTimeout& dlg) {
        dlg.CheckDlgButton(resources::IDC_AUTO_LOCK_USE_SYSTEM, 0);
        // CheckDlgButton only changes the mark, so the click notice is sent by hand.
        dlg.OnCommand(MAKEWPARAM(resources::IDC_AUTO_LOCK_USE_SYSTEM, BN_CLICKED), 0);
        EXPECT_EQ(Field(dlg, resources::IDC_AUTO_LOCK_MINUTES), "3");
        EXPECT_TRUE(dlg.GetDlgItem(resources::IDC_AUTO_LOCK_MINUTES)->IsWindowEnabled());
        dlg.SetDlgItemText(resources::IDC_AUTO_LOCK_MINUTES, "501");
        dlg.OnOK();
        // A refused OK keeps the dialog open and the session at 900.
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_EQ(Field(dlg, resources::IDC_AUTO_LOCK_ERROR), kTextTimeOutTooLong);
        EXPECT_EQ(gApp.m_MarketSession[1].m_nLockInterval, 900);
        dlg.SetDlgItemText(resources::IDC_AUTO_LOCK_MINUTES, "500");
        dlg.OnOK();
    });
    EXPECT_EQ(result, IDOK);
    // 500 is still accepted: 500 * 60 = 30000 seconds.
    EXPECT_EQ(gApp.m_MarketSession[1].m_nLockInterval, 30000);
    EXPECT_EQ(Stored(kUseSystemTimeOutSetting), "No");
    EXPECT_EQ(Stored(kUserTimeOutSetting), "30000");
}
