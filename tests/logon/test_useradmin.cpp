// The user administration dialogs: reset password, reset user id and unlock user. Against the
// test host on loopback (a manager logged on through the real sequence; the CM market on a host
// of its own), and with answers written by hand for the edges a host does not easily produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "limits/branchlimits.h"
#include "limits/ordlim.h"
#include "logon/resetpassword.h"
#include "logon/resetuserdlg.h"
#include "logon/unlockuser.h"
#include "net/netenvironment.h"
#include "platform/controls.h"
#include "resources/resources.h"
#include "tests/common/pool_release_watch.h"
#include "tests/common/pump_until.h"
#include "tests/common/recording_wnd.h"
#include "tests/common/settings_fixture.h"
#include "tests/logon/logon_fixture.h"
#include "tests/logon/logon_host_fixture.h"

using namespace logontest;
using namespace resources;

namespace {

std::vector<std::string> Entries(CComboBox* box) {
    std::vector<std::string> out;
    for (int i = 0; box && i < box->GetCount(); ++i) {
        std::string text;
        box->GetLBText(i, text);
        out.push_back(text);
    }
    return out;
}

std::string Text(CWidgetWnd& dlg, int id) {
    std::string text;
    dlg.GetDlgItemText(id, text);
    return text;
}

bool Enabled(CWidgetWnd& dlg, int id) {
    CWidgetWnd* w = dlg.GetDlgItem(id);
    return w && w->IsWindowEnabled();
}

CComboBox* Combo(CWidgetWnd& dlg, int id) { return dynamic_cast<CComboBox*>(dlg.GetDlgItem(id)); }

// Chooses an entry as the user would, with the selection notice.
void Choose(CDialog& dlg, int id, const std::string& text) {
    CComboBox* box = Combo(dlg, id);
    ASSERT_NE(box, nullptr);
    const int at = box->FindStringExact(-1, text);
    ASSERT_NE(at, CB_ERR) << text;
    box->SetCurSel(at);
    dlg.OnCommand(MAKEWPARAM(id, CBN_SELCHANGE), 0);
}

// ---- against the test host ----

class UserAdminEndToEnd : public LogonHostFixture {
protected:
    void TearDown() override {
        dialogs.clear();
        LogonHostFixture::TearDown();
    }
    // Logs on through the sequence and waits for its last answer; then forgets what the host
    // received so far.
    void LogOnAs(const char* user, const char* password) {
        ASSERT_TRUE(Confirm(user, password));
        ASSERT_TRUE(WaitForEvent("complete: "));
        ASSERT_TRUE(PumpUntil([&] { return gApp.m_MarketSession[1].GetShared().dOrderValueLimit == 50000000.0; }));
        host.ClearReceived();
    }
    // A logon after another on the same connection: a fresh session record and logon window.
    bool LogOnAgainAs(const char* user, const char* password) {
        logon.reset();
        gApp.m_MarketSession[1].Reset();
        gApp.m_MarketSession[1].m_nUserType = -1;
        logon = std::make_unique<CLogonStandIn>();
        if (!Confirm(user, password)) return false;
        const bool ended = PumpUntil([&] {
            for (const auto& e : logon->view.events)
                if (e.rfind("complete: ", 0) == 0 || e.rfind("end: ", 0) == 0) return true;
            return false;
        });
        return ended && logon->view.Saw("complete: 1");
    }
    template <class D>
    D& Open(UINT templateId) {
        auto dlg = std::make_unique<D>();
        EXPECT_TRUE(dlg->Create(templateId));
        D& ref = *dlg;
        dialogs.push_back(std::move(dlg));
        return ref;
    }
    std::vector<testhost::ReceivedFrame> Frames(int16_t code) const {
        std::vector<testhost::ReceivedFrame> out;
        for (const auto& f : host.Received())
            if (f.Code() == code) out.push_back(f);
        return out;
    }

    std::vector<std::unique_ptr<CDialog>> dialogs;
};

TEST_F(UserAdminEndToEnd, ResetPasswordSendsTheDefaultPasswordAndTheUserLogsOnWithIt) {
    LogOnAs("20", "Corp@020");
    auto& dlg = Open<CResetPassword>(IDD_RESET_PASSWORD);
    EXPECT_EQ(gApp.GetWindowCount(WT_RESET_PASSWORD), 1);
    CComboBox* users = Combo(dlg, IDC_RESET_PASSWORD_USER);
    ASSERT_TRUE(PumpUntil([&] { return users->GetCount() > 0; }));
    // The manager's own id is not offered.
    EXPECT_EQ(Entries(users), (std::vector<std::string>{"25", "26", "30", "40"}));
    EXPECT_EQ(Text(dlg, IDC_RESET_PASSWORD_MESSAGE), "");

    Choose(dlg, IDC_RESET_PASSWORD_USER, "26");
    dlg.OnCheckStatus();
    ASSERT_TRUE(PumpUntil([&] { return Text(dlg, IDC_RESET_PASSWORD_ID) == "26"; }));
    EXPECT_EQ(Text(dlg, IDC_RESET_PASSWORD_STATUS), "INACTIVE");
    EXPECT_TRUE(Enabled(dlg, IDOK));
    CPoolReleaseWatch released;
    dlg.OnOK();
    EXPECT_EQ(Text(dlg, IDC_RESET_PASSWORD_MESSAGE), kTextSendingReset);
    EXPECT_FALSE(Enabled(dlg, IDOK));
    ASSERT_TRUE(PumpUntil([&] { return Text(dlg, IDC_RESET_PASSWORD_MESSAGE) == kTextPasswordReset; }));

    // The request as the host takes it: the password in clear, blank-padded to 8, a zero after it,
    // and the status answer's echo (which the host checked) sent back.
    const auto resets = Frames(5740);
    ASSERT_EQ(resets.size(), 1u);
    const testhost::Bytes& r = resets[0].body;
    ASSERT_EQ(r.size(), 58u);
    EXPECT_EQ(ReadBE32(r.data() + 40), 26u);
    EXPECT_EQ(r[44], 'I');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 45), 8), "Lmpq@ZR4");
    EXPECT_EQ(r[53], 0);
    EXPECT_NE(ReadBE32(r.data() + 54), 0u);
    // No copy of the password stays in the dialog, nor in the node that took 5740 to the channel.
    EXPECT_EQ(Text(dlg, IDC_RESET_PASSWORD_PASSWORD), "");
    EXPECT_FALSE(released.Blocks().empty());
    EXPECT_EQ(released.CountHolding("Lmpq@ZR4"), 0u);
    dlg.DestroyWindow();
    EXPECT_EQ(gApp.GetWindowCount(WT_RESET_PASSWORD), 0);

    // The host changed the user: the old password is refused, the default one logs on.
    EXPECT_FALSE(LogOnAgainAs("26", "Deal@026"));
    EXPECT_TRUE(LogOnAgainAs("26", "Lmpq@ZR4"));
}

TEST_F(UserAdminEndToEnd, ResetPasswordShowsTheHostsStatesAndSendsNothingForAnActiveUser) {
    LogOnAs("20", "Corp@020");
    host.SetUserStatus(25, 'A');
    auto& dlg = Open<CResetPassword>(IDD_RESET_PASSWORD);
    CComboBox* users = Combo(dlg, IDC_RESET_PASSWORD_USER);
    ASSERT_TRUE(PumpUntil([&] { return users->GetCount() > 0; }));

    Choose(dlg, IDC_RESET_PASSWORD_USER, "25");
    dlg.OnCheckStatus();
    ASSERT_TRUE(PumpUntil([&] { return Text(dlg, IDC_RESET_PASSWORD_ID) == "25"; }));
    EXPECT_EQ(Text(dlg, IDC_RESET_PASSWORD_STATUS), "ACTIVE");
    EXPECT_EQ(Text(dlg, IDC_RESET_PASSWORD_MESSAGE), kTextActiveNotReset);
    EXPECT_FALSE(Enabled(dlg, IDOK));
    dlg.OnOK();
    EXPECT_EQ(Text(dlg, IDC_RESET_PASSWORD_MESSAGE), kTextActiveNotReset);

    // The locked user is disabled; after the reset the dialog shows him inactive.
    Choose(dlg, IDC_RESET_PASSWORD_USER, "40");
    EXPECT_EQ(Text(dlg, IDC_RESET_PASSWORD_ID), "");
    dlg.OnCheckStatus();
    ASSERT_TRUE(PumpUntil([&] { return Text(dlg, IDC_RESET_PASSWORD_ID) == "40"; }));
    EXPECT_EQ(Text(dlg, IDC_RESET_PASSWORD_STATUS), "DISABLED");
    dlg.OnOK();
    ASSERT_TRUE(PumpUntil([&] { return Text(dlg, IDC_RESET_PASSWORD_MESSAGE) == kTextPasswordReset; }));
    EXPECT_EQ(Text(dlg, IDC_RESET_PASSWORD_STATUS), "INACTIVE");
    EXPECT_EQ(Frames(5740).size(), 1u);
    EXPECT_EQ(host.UserStatus(40), 'I');
}

TEST_F(UserAdminEndToEnd, ResetUserOnTheCoMarketResetsAnActiveUserAndShowsTheHostsRefusals) {
    LogOnAs("20", "Corp@020");
    host.SetUserStatus(26, 'A');
    auto& dlg = Open<CResetUserDlg>(IDD_RESET_USER);
    EXPECT_EQ(dlg.Market(), 1);
    EXPECT_EQ(gApp.GetWindowCount(WT_RESET_USER), 1);
    CComboBox* users = Combo(dlg, IDC_RESET_USER_ID);
    ASSERT_TRUE(PumpUntil([&] { return users->GetCount() > 0; }));
    EXPECT_EQ(Entries(users), (std::vector<std::string>{"25", "26", "30", "40"}));

    // Refused here, nothing sent: one's own id, 0 and 100000.
    const struct {
        const char* id;
        const char* shown;
    } local[] = {{"20", kTextCannotLogOffSelf}, {"0", kTextInvalidDealerId}, {"100000", kTextInvalidDealerId}};
    for (const auto& c : local) {
        dlg.SetDlgItemText(IDC_RESET_USER_ID, c.id);
        dlg.OnOK();
        EXPECT_EQ(Text(dlg, IDC_RESET_USER_MESSAGE), c.shown) << c.id;
    }
    EXPECT_TRUE(Frames(5584).empty());

    dlg.SetDlgItemText(IDC_RESET_USER_ID, "26");
    dlg.OnOK();
    EXPECT_FALSE(Enabled(dlg, IDOK));
    EXPECT_FALSE(Enabled(dlg, IDC_RESET_USER_ID));
    ASSERT_TRUE(PumpUntil([&] { return Text(dlg, IDC_RESET_USER_MESSAGE) == "User ID: 26  reset successfully."; }));
    EXPECT_TRUE(Enabled(dlg, IDOK));
    EXPECT_EQ(host.UserStatus(26), 'I');

    dlg.SetDlgItemText(IDC_RESET_USER_ID, "26");
    dlg.OnOK();
    ASSERT_TRUE(PumpUntil([&] { return Text(dlg, IDC_RESET_USER_MESSAGE) == kTextUserAlreadyReset; }));
    EXPECT_TRUE(Enabled(dlg, IDC_RESET_USER_ID));
    const auto resets = Frames(5584);
    ASSERT_EQ(resets.size(), 2u);
    EXPECT_EQ(resets[0].body.size(), 278u);
    EXPECT_EQ(ReadBE32(resets[0].body.data() + 40), 26u);
}

// The CM market has no logon of its own here: its session is set as a branch manager's, and its
// channel talks to a host of its own that counts the connection as his.
class ResetUserOnCm : public UserAdminEndToEnd {
protected:
    void MoreChannelSettings(CNetEnvironment& env) override {
        ASSERT_TRUE(ServeCmUserOnLoopback(cmHost, env)) << cmHost.Error();
    }
    void TearDown() override {
        gApp.m_MarketSession[0].Reset();
        UserAdminEndToEnd::TearDown();
        cmHost.Stop();
    }
    testhost::CTestHost cmHost;
};

TEST_F(ResetUserOnCm, TheAnswerReachesTheDialogAndAnIdBeyondSixteenBitsIsRefusedNotCut) {
    CMarketSession& cm = gApp.m_MarketSession[0];
    cm.m_bActive.Store(1);
    cm.m_nUserType = kUserTypeBranchManager;
    cm.m_nUserId = 21;
    cm.UpdateShared([](MARKET_SHARED& s) { s.nBranchNumber = 1; });
    cm.m_strMember = "M0001";
    cmHost.SetUserStatus(25, 'A');
    auto& dlg = Open<CResetUserDlg>(IDD_RESET_USER);
    EXPECT_EQ(dlg.Market(), 0);
    EXPECT_FALSE(Enabled(dlg, IDC_RESET_USER_CO));
    CComboBox* users = Combo(dlg, IDC_RESET_USER_ID);
    ASSERT_TRUE(PumpUntil([&] { return users->GetCount() > 0; }));
    // The branch manager's list is his branch's.
    EXPECT_EQ(Entries(users), (std::vector<std::string>{"20", "25", "30", "40"}));
    ASSERT_FALSE(cmHost.Received().empty());
    EXPECT_EQ(ReadBE16(cmHost.Received()[0].body.data() + 46), 1u);

    // 65561 would reach user 25 in the request's 16 bits.
    dlg.SetDlgItemText(IDC_RESET_USER_ID, "65561");
    dlg.OnOK();
    EXPECT_EQ(Text(dlg, IDC_RESET_USER_MESSAGE), kTextInvalidDealerId);
    dlg.SetDlgItemText(IDC_RESET_USER_ID, "25");
    dlg.OnOK();
    ASSERT_TRUE(PumpUntil([&] { return Text(dlg, IDC_RESET_USER_MESSAGE) == "User ID: 25  reset successfully."; }));
    EXPECT_TRUE(Enabled(dlg, IDOK));
    EXPECT_EQ(cmHost.UserStatus(25), 'I');
    std::vector<testhost::ReceivedFrame> resets;
    for (const auto& f : cmHost.Received())
        if (f.Code() == 5723) resets.push_back(f);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].body.size(), 210u);
    EXPECT_EQ(ReadBE16(resets[0].body.data() + 40), 25u);
}

// The branch limits page where only the CM session has a corporate manager: no branch-limit
// request exists for CM, so the page says the feature is not there and asks no host anything.
TEST_F(ResetUserOnCm, TheBranchLimitsPageOfACmOnlyManagerAsksNothing) {
    CMarketSession& cm = gApp.m_MarketSession[0];
    cm.m_bActive.Store(1);
    cm.m_nUserType = kUserTypeCorpManager;
    cm.m_nUserId = 21;
    cm.m_strMember = "M0001";
    gApp.m_nMarket = 0;
    cmHost.ClearReceived();
    host.ClearReceived();
    CBranchLimits page;
    CPropertySheet sheet("User/Branch Order Value Limits");
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create(nullptr));
    platform::PumpMessages();
    EXPECT_EQ(page.Market(), 0);
    EXPECT_EQ(page.Helper(), nullptr);
    EXPECT_EQ(Text(page, IDC_BL_STATUS), "Feature not available for this market.");
    for (int id : {IDC_BL_BRANCHES, IDC_BL_ASK, IDC_BL_MODIFY, IDC_BL_PRINT, IDC_BL_UPLOAD, IDC_BL_UPLOAD_FILE, IDC_BL_CO})
        EXPECT_FALSE(Enabled(page, id)) << id;
    QTest::qWait(200);
    platform::PumpMessages();
    EXPECT_TRUE(cmHost.Received().empty());
    EXPECT_TRUE(Frames(TC_BRANCH_LIST_REQ).empty());
    sheet.DestroyWindow();
    platform::PumpMessages();
}

// The order limits page in the CM market's view: the CM session's own limits shown, set at the CM
// host with 5721 (his own id), taken back from its 5722 into the session; a refusal's text cut
// after its last full stop; no upload there.
TEST_F(ResetUserOnCm, TheOrderLimitsPageSetsTheCmUsersOwnLimitsAtTheCmHost) {
    CMarketSession& cm = gApp.m_MarketSession[0];
    cm.m_bActive.Store(1);
    cm.m_nUserType = kUserTypeBranchManager;
    cm.m_nUserId = 21;
    cm.m_strMember = "M0001";
    cm.UpdateShared([](MARKET_SHARED& s) {
        s.dOrderQuantityLimit = -1;
        s.dOrderValueLimit = -1;
    });
    gApp.m_nMarket = 0;
    COrdLim page;
    CPropertySheet sheet("Order Limits");
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create(nullptr));
    platform::PumpMessages();
    EXPECT_EQ(page.Market(), 0);
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_OL_UNLIMITED), static_cast<UINT>(BST_CHECKED));
    EXPECT_FALSE(Enabled(page, IDC_OL_UPLOAD));
    // Unlimited again is no change.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OL_SET, BN_CLICKED), 0);
    EXPECT_EQ(Text(page, IDC_OL_STATUS), "Values not changed");
    page.CheckDlgButton(IDC_OL_UNLIMITED, BST_UNCHECKED);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OL_UNLIMITED, BN_CLICKED), 0);
    page.SetDlgItemText(IDC_OL_QUANTITY, "300");
    page.SetDlgItemText(IDC_OL_VALUE, "4");
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OL_SET, BN_CLICKED), 0);
    ASSERT_TRUE(PumpUntil([&] { return Text(page, IDC_OL_STATUS) == "Update successful"; }));
    std::vector<testhost::ReceivedFrame> sets;
    for (const auto& f : cmHost.Received())
        if (f.Code() == 5721) sets.push_back(f);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].body.size(), 68u);
    EXPECT_EQ(ReadBE32(sets[0].body.data() + 46), 21u);
    EXPECT_EQ(cm.GetShared().dOrderQuantityLimit, 300.0);
    EXPECT_EQ(cm.GetShared().dOrderValueLimit, 40000000.0);
    EXPECT_EQ(Text(page, IDC_OL_VALUE), "   4.00");

    cmHost.ScriptOrderLimitsError(1, 16999);
    page.SetDlgItemText(IDC_OL_QUANTITY, "400");
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OL_SET, BN_CLICKED), 0);
    ASSERT_TRUE(PumpUntil([&] { return Text(page, IDC_OL_STATUS) == "The limit is refused."; }));
    EXPECT_EQ(cm.GetShared().dOrderQuantityLimit, 300.0);
    EXPECT_EQ(Text(page, IDC_OL_QUANTITY), "300");
    sheet.DestroyWindow();
    platform::PumpMessages();
    gApp.m_nMarket = 1;
}

TEST_F(UserAdminEndToEnd, UnlockUserUnlocksTheLockedUserWhoThenLogsOn) {
    host.SetUserAddresses(40, {"10.0.0.40", "10.0.1.1", "10.0.1.2", "10.0.1.3", "", "10.0.9.9"});
    LogOnAs("20", "Corp@020");
    auto& dlg = Open<CUnlockUser>(IDD_UNLOCK_USER);
    EXPECT_EQ(gApp.GetWindowCount(WT_UNLOCK_USER), 1);
    EXPECT_EQ(Text(dlg, IDC_UNLOCK_MESSAGE), kTextRequestSent);
    CComboBox* users = Combo(dlg, IDC_UNLOCK_USER_ID);
    ASSERT_TRUE(PumpUntil([&] { return users->GetCount() > 0; }));
    EXPECT_EQ(Entries(users), (std::vector<std::string>{"25", "26", "30", "40"}));
    EXPECT_TRUE(Enabled(dlg, IDOK));
    EXPECT_FALSE(Enabled(dlg, IDC_UNLOCK_SEND));

    // A user who is not locked: the details say so and nothing is sent.
    Choose(dlg, IDC_UNLOCK_USER_ID, "25");
    dlg.OnOK();
    EXPECT_FALSE(Enabled(dlg, IDCANCEL));
    ASSERT_TRUE(PumpUntil([&] { return Text(dlg, IDC_UNLOCK_PRIMARY) == "127.0.0.1"; }));
    dlg.OnSendRequest();
    EXPECT_EQ(Text(dlg, IDC_UNLOCK_MESSAGE), kTextAlreadyUnlocked);

    Choose(dlg, IDC_UNLOCK_USER_ID, "40");
    EXPECT_EQ(Text(dlg, IDC_UNLOCK_PRIMARY), "");
    dlg.OnOK();
    ASSERT_TRUE(PumpUntil([&] { return Text(dlg, IDC_UNLOCK_PRIMARY) == "10.0.0.40"; }));
    auto* secondary = dynamic_cast<CListCtrl*>(dlg.GetDlgItem(IDC_UNLOCK_SECONDARY));
    ASSERT_NE(secondary, nullptr);
    // The last received first; the blank fifth text ends the list.
    ASSERT_EQ(secondary->GetItemCount(), 3);
    EXPECT_EQ(secondary->GetItemText(0, 0), "10.0.1.3");
    EXPECT_EQ(secondary->GetItemText(2, 0), "10.0.1.1");
    EXPECT_EQ(dlg.UnlockFlag(), 'Y');
    EXPECT_TRUE(Enabled(dlg, IDC_UNLOCK_SEND));

    Choose(dlg, IDC_UNLOCK_REASON, "VSAT/LL FLUCTUATION");
    dlg.OnSendRequest();
    ASSERT_TRUE(PumpUntil([&] { return Text(dlg, IDC_UNLOCK_MESSAGE) == kTextUnlockSent; }));
    EXPECT_FALSE(Enabled(dlg, IDC_UNLOCK_SEND));
    EXPECT_FALSE(host.IsUserLocked(40));
    const auto unlocks = Frames(5427);
    ASSERT_EQ(unlocks.size(), 1u);
    const testhost::Bytes& u = unlocks[0].body;
    ASSERT_EQ(u.size(), 114u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(u.data() + 84), 5), "M0001");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(u.data() + 89), 25), "VSAT/LL FLUCTUATION      ");

    // A second request for the same user: the host's answer is shown.
    Choose(dlg, IDC_UNLOCK_USER_ID, "40");
    dlg.OnOK();
    ASSERT_TRUE(PumpUntil([&] { return Text(dlg, IDC_UNLOCK_PRIMARY) == "10.0.0.40"; }));
    EXPECT_EQ(dlg.UnlockFlag(), 'N');
    dlg.DestroyWindow();
    EXPECT_EQ(gApp.GetWindowCount(WT_UNLOCK_USER), 0);

    EXPECT_TRUE(LogOnAgainAs("40", "Lock@040"));
}

TEST_F(UserAdminEndToEnd, ADealerIsRefusedWhenEachDialogRunsAndNothingReachesTheHost) {
    LogOnAs("25", "Deal@025");
    auto& password = Open<CResetPassword>(IDD_RESET_PASSWORD);
    auto& reset = Open<CResetUserDlg>(IDD_RESET_USER);
    auto& unlock = Open<CUnlockUser>(IDD_UNLOCK_USER);
    EXPECT_TRUE(password.IsRefused());
    EXPECT_TRUE(reset.IsRefused());
    EXPECT_TRUE(unlock.IsRefused());
    EXPECT_EQ(Text(password, IDC_RESET_PASSWORD_MESSAGE), kTextOnlyCorpManager);
    EXPECT_EQ(Text(reset, IDC_RESET_USER_MESSAGE), kTextNotAuthorisedToReset);
    EXPECT_EQ(Text(unlock, IDC_UNLOCK_MESSAGE), kTextNotAuthorisedToUnlock);
    for (int type : {WT_RESET_PASSWORD, WT_RESET_USER, WT_UNLOCK_USER}) EXPECT_EQ(gApp.GetWindowCount(type), 0);
    EXPECT_FALSE(Enabled(password, IDC_RESET_PASSWORD_CHECK));
    EXPECT_FALSE(Enabled(reset, IDOK));
    EXPECT_FALSE(Enabled(unlock, IDOK));
    EXPECT_TRUE(Enabled(unlock, IDCANCEL));

    // Even driven directly, the refused dialogs send nothing.
    password.OnCheckStatus();
    reset.SetDlgItemText(IDC_RESET_USER_ID, "26");
    reset.OnReset();
    unlock.OnGetDetails();
    unlock.OnSendRequest();
    // A marker request posted by the test itself, after them, on the same channel: once the host
    // has it, anything the dialogs sent would have arrived before it.
    uint8_t marker[48];
    BuildAdminRequest(marker, 5116, 48);
    PutMemberUsersBody(marker, 1, false);
    ASSERT_TRUE(PostAdminRequest(1, marker, 48));
    ASSERT_TRUE(PumpUntil([&] { return !Frames(5116).empty(); }));
    for (const auto& f : host.Received()) {
        for (int16_t admin : {5135, 5322, 5740, 5126, 5584, 5118, 5427}) EXPECT_NE(f.Code(), admin);
    }
    EXPECT_EQ(Frames(5116).size(), 1u);
}

TEST_F(UserAdminEndToEnd, ResetPasswordAndUnlockCheckTheRightsAgainWhenTheyWouldSend) {
    LogOnAs("20", "Corp@020");
    auto& password = Open<CResetPassword>(IDD_RESET_PASSWORD);
    auto& unlock = Open<CUnlockUser>(IDD_UNLOCK_USER);
    ASSERT_TRUE(PumpUntil([&] { return Combo(password, IDC_RESET_PASSWORD_USER)->GetCount() > 0; }));
    ASSERT_TRUE(PumpUntil([&] { return Combo(unlock, IDC_UNLOCK_USER_ID)->GetCount() > 0; }));
    Choose(password, IDC_RESET_PASSWORD_USER, "26");
    Choose(unlock, IDC_UNLOCK_USER_ID, "40");
    host.ClearReceived();

    // The market is logged off while both dialogs are open: nothing they would send goes.
    gApp.m_Utility.LogOffMarket(1);
    password.OnCheckStatus();
    password.OnOK();
    unlock.OnGetDetails();
    unlock.OnSendRequest();
    EXPECT_EQ(Text(password, IDC_RESET_PASSWORD_MESSAGE), kTextOnlyCorpManager);
    EXPECT_EQ(Text(unlock, IDC_UNLOCK_MESSAGE), kTextNotAuthorisedToUnlock);
    // A marker posted after them on the same channel: once the channel has refused it (its
    // session ended), anything the dialogs sent would have been handled before it.
    uint8_t marker[48];
    BuildAdminRequest(marker, 5116, 48);
    PutMemberUsersBody(marker, 1, false);
    ASSERT_TRUE(PostAdminRequest(1, marker, 48));
    ASSERT_TRUE(PumpUntil([] {
        const auto lines = GetNetEnvironment().LoggedLines();
        return std::find(lines.begin(), lines.end(), "CO: request 5116 not sent: the session has ended") != lines.end();
    }));
    for (const auto& f : host.Received())
        for (int16_t admin : {5322, 5740, 5118, 5427}) EXPECT_NE(f.Code(), admin);
}

TEST_F(UserAdminEndToEnd, TheHostTakesUserAdministrationOnlyFromASignedOnManagerOfTheTargetsBranch) {
    host.AddLogonUser(22, "Bran@022", kUserTypeBranchManager, "M0001", 1, "BRANCH MANAGER");
    for (int32_t id : {25, 26}) host.SetUserStatus(id, 'A');
    // Posts a CO user reset as the dialog builds it and waits for the host's answer to it.
    auto resetUser = [&](int32_t id) {
        const size_t before = Frames(5584).size();
        uint8_t request[278];
        BuildAdminRequest(request, 5584, sizeof request);
        WriteBE32(request + 40, static_cast<uint32_t>(id));
        ASSERT_TRUE(PostAdminRequest(1, request, sizeof request));
        ASSERT_TRUE(PumpUntil([&] { return Frames(5584).size() > before; }));
        // The answer follows the request on the host's thread before the next one is read.
        nettest::Settle();
    };

    // No sign-on on the connection yet: refused.
    ASSERT_TRUE(Confirm("25", "Wrong#25"));
    ASSERT_TRUE(WaitForEvent("end: "));
    resetUser(26);
    EXPECT_EQ(host.UserStatus(26), 'A');

    // A branch manager resets a user of his branch, not one of another branch.
    ASSERT_TRUE(LogOnAgainAs("22", "Bran@022"));
    resetUser(26);
    EXPECT_EQ(host.UserStatus(26), 'A');
    resetUser(25);
    EXPECT_EQ(host.UserStatus(25), 'I');

    // A failed sign-on on the same connection leaves nobody signed on.
    host.SetUserStatus(25, 'A');
    EXPECT_FALSE(LogOnAgainAs("20", "Wrong#20"));
    EXPECT_EQ(host.SignedOnUser(), 0);
    resetUser(25);
    EXPECT_EQ(host.UserStatus(25), 'A');

    // Nor does such a connection get a user's order limits.
    CMarketSession& session = gApp.m_MarketSession[1];
    session.m_nUserId = 25;
    session.m_strMember = "M0001";
    session.UpdateShared([](MARKET_SHARED& shared) { shared.dOrderValueLimit = 0; });
    ASSERT_EQ(logon->controller.GetHelper(1)->Send5133Request(), 1);
    ASSERT_TRUE(PumpUntil([&] { return !Frames(5133).empty(); }));
    nettest::Settle(200);
    EXPECT_EQ(session.GetShared().dOrderValueLimit, 0.0);
}

// ---- answers written by hand ----

class AdminDialogAnswers : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        resources::Install();
        CMarketSession& co = gApp.m_MarketSession[1];
        co.Reset();
        co.m_bActive.Store(1);
        co.m_nUserType = kUserTypeCorpManager;
        co.m_nUserId = 20;
        co.m_strMember = "M0001";
        gApp.m_MarketSession[0].Reset();
        gApp.SetChannelWindow(1, &channel);
    }
    void TearDown() override {
        gApp.SetChannelWindow(1, nullptr);
        gApp.m_MarketSession[1].Reset();
        SettingsFixture::TearDown();
    }
    // Delivers a host message (header in network order) as the channel of the market does.
    static void Deliver(CWnd& dlg, testhost::Bytes m, int market = 1) {
        m = Received(m);
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(dlg.GetSafeHwnd(), WM_HOST_DATA, static_cast<WORD>(market), m.data(),
                                                static_cast<WORD>(m.size())));
        platform::PumpMessages();
    }
    static testhost::Bytes List(int16_t code, int16_t count, const std::vector<int32_t>& ids) {
        testhost::Bytes m = testhost::BuildHostMessage(code, static_cast<int16_t>(48 + 4 * ids.size()));
        WriteBE16(m.data() + 40, static_cast<uint16_t>(count));
        for (size_t i = 0; i < ids.size(); ++i) WriteBE32(m.data() + 48 + 4 * i, static_cast<uint32_t>(ids[i]));
        return m;
    }
    std::vector<int16_t> Sent() const {
        platform::PumpMessages();
        std::vector<int16_t> out;
        for (const auto& r : channel.received)
            if (r.msg == WM_SEND_TO_HOST && r.data.size() >= 40) {
                int16_t code;
                std::memcpy(&code, r.data.data() + 10, 2);
                out.push_back(code);
            }
        return out;
    }

    CFakeChannelWnd channel{1, false};
};

TEST_F(AdminDialogAnswers, UserListsBeyondAHundredAreNotTakenAndOwnIdsAreNotOffered) {
    std::vector<int32_t> many(101);
    for (int i = 0; i < 101; ++i) many[static_cast<size_t>(i)] = 100 + i;
    {
        CResetPassword dlg;
        ASSERT_TRUE(dlg.Create(IDD_RESET_PASSWORD));
        EXPECT_EQ(Sent(), std::vector<int16_t>{5135});
        Deliver(dlg, List(5136, 101, many));
        EXPECT_EQ(Combo(dlg, IDC_RESET_PASSWORD_USER)->GetCount(), 0);
        // A list that claims more ids than it carries is read only as far as it goes.
        Deliver(dlg, List(5136, 3, {20, 31}));
        EXPECT_EQ(Entries(Combo(dlg, IDC_RESET_PASSWORD_USER)), std::vector<std::string>{"31"});
        dlg.DestroyWindow();
    }
    {
        CResetUserDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_RESET_USER));
        Deliver(dlg, List(5127, 2, {31, 32}));
        Deliver(dlg, List(5127, 101, many));
        EXPECT_EQ(Entries(Combo(dlg, IDC_RESET_USER_ID)), (std::vector<std::string>{"31", "32"}));
        EXPECT_EQ(Text(dlg, IDC_RESET_USER_MESSAGE), kTextUserListTooLong);
        Deliver(dlg, List(5127, -1, {}));
        EXPECT_EQ(Text(dlg, IDC_RESET_USER_MESSAGE), kTextUserListTooLong);
        // A second list adds only what is new; the other market's answers are not this dialog's.
        Deliver(dlg, List(5127, 2, {32, 33}));
        Deliver(dlg, List(5127, 1, {77}), 0);
        EXPECT_EQ(Entries(Combo(dlg, IDC_RESET_USER_ID)), (std::vector<std::string>{"31", "32", "33"}));
        dlg.DestroyWindow();
    }
}

TEST_F(AdminDialogAnswers, ResetPasswordErrorsAndEchoGoBackAsReceived) {
    CResetPassword dlg;
    ASSERT_TRUE(dlg.Create(IDD_RESET_PASSWORD));
    Deliver(dlg, List(5136, 1, {31}));
    testhost::Bytes status = testhost::BuildHostMessage(5323, 58);
    WriteBE32(status.data() + 40, 31);
    status[44] = 'I';
    const uint8_t echo[4] = {0xDE, 0xAD, 0x00, 0x7F};
    std::memcpy(status.data() + 54, echo, 4);
    Deliver(dlg, status);
    ASSERT_TRUE(Enabled(dlg, IDOK));
    dlg.OnOK();
    ASSERT_FALSE(Sent().empty());
    ASSERT_EQ(Sent().back(), 5740);
    const std::string& r = channel.received.back().data;
    EXPECT_EQ(r.substr(54, 4), std::string(reinterpret_cast<const char*>(echo), 4));

    const struct {
        int16_t error;
        const char* shown;
    } errors[] = {{16001, kTextOnlyCorpManager},
                  {16017, "Please re-submit your value."},
                  {16264, "User is deleted."},
                  {17015, "Can not change status, User should be dealer/Branch Manager/Admin/Inquiry."},
                  {12345, "Unknown Error."}};
    for (const auto& e : errors) {
        Deliver(dlg, testhost::BuildHostMessage(5741, 40, e.error));
        EXPECT_EQ(Text(dlg, IDC_RESET_PASSWORD_MESSAGE), e.shown) << e.error;
    }
    dlg.DestroyWindow();
}

TEST_F(AdminDialogAnswers, ResetUserTypingAnswersAndErrors) {
    CResetUserDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_RESET_USER));
    // "12a3" in the field (pasted) leaves 12; a digit typed after a cut one goes on.
    dlg.SetDlgItemText(IDC_RESET_USER_ID, "12a3");
    dlg.OnCommand(MAKEWPARAM(IDC_RESET_USER_ID, CBN_EDITCHANGE), 0);
    EXPECT_EQ(Text(dlg, IDC_RESET_USER_ID), "12");

    testhost::Bytes done = testhost::BuildHostMessage(5585, 44);
    WriteBE32(done.data() + 40, 4321);
    Deliver(dlg, done);
    EXPECT_EQ(Text(dlg, IDC_RESET_USER_MESSAGE), "User ID: 4321  reset successfully.");
    // An id beyond 16 bits in the CO answer is shown whole.
    WriteBE32(done.data() + 40, 123456);
    Deliver(dlg, done);
    EXPECT_EQ(Text(dlg, IDC_RESET_USER_MESSAGE), "User ID: 123456  reset successfully.");

    Deliver(dlg, testhost::BuildHostMessage(5585, 44, 16260));
    EXPECT_EQ(Text(dlg, IDC_RESET_USER_MESSAGE), kTextUserDeleted);
    // A CM-only code on the CO market leaves the line as it was.
    Deliver(dlg, testhost::BuildHostMessage(5585, 44, 16561));
    EXPECT_EQ(Text(dlg, IDC_RESET_USER_MESSAGE), kTextUserDeleted);
    EXPECT_STREQ(ResetUserErrorText(0, 16561), kTextControlUserSignedOn);
    EXPECT_STREQ(ResetUserErrorText(1, 16685), kTextControlUserSignedOn);
    dlg.DestroyWindow();
}

TEST_F(AdminDialogAnswers, UnlockUserDetailsErrorsAndOwnId) {
    CUnlockUser dlg;
    ASSERT_TRUE(dlg.Create(IDD_UNLOCK_USER));
    // The reasons are kept and returned in capitals.
    EXPECT_EQ(Entries(Combo(dlg, IDC_UNLOCK_REASON)),
              (std::vector<std::string>{"VSAT/LL DOWN", "VSAT/LL FLUCTUATION", "VSAT/LL SLOW"}));
    Deliver(dlg, List(5117, 3, {20, 31, 1234}));
    EXPECT_EQ(Entries(Combo(dlg, IDC_UNLOCK_USER_ID)), (std::vector<std::string>{"1234", "31"}));

    // One's own id is not asked for (typed into the list's text by other means).
    auto* users = Combo(dlg, IDC_UNLOCK_USER_ID);
    users->AddString("20");
    Choose(dlg, IDC_UNLOCK_USER_ID, "20");
    const size_t before = Sent().size();
    dlg.OnOK();
    EXPECT_EQ(Text(dlg, IDC_UNLOCK_MESSAGE), kTextNotForSelf);
    EXPECT_EQ(Sent().size(), before);

    // Details without a primary address.
    testhost::Bytes details = testhost::BuildHostMessage(5119, 322);
    WriteBE32(details.data() + 40, 31);
    std::memset(details.data() + 46, ' ', 270);
    details[320] = 'Y';
    Deliver(dlg, details);
    EXPECT_EQ(Text(dlg, IDC_UNLOCK_MESSAGE), kTextInvalidAddress);
    EXPECT_FALSE(Enabled(dlg, IDC_UNLOCK_SEND));
    EXPECT_TRUE(Enabled(dlg, IDOK));
    // Too short to hold the flag: read as one without an address, nothing beyond its length.
    Deliver(dlg, testhost::BuildHostMessage(5119, 100));
    EXPECT_EQ(Text(dlg, IDC_UNLOCK_MESSAGE), kTextInvalidAddress);

    testhost::Bytes error = testhost::BuildHostMessage(5428, 44, 16810);
    WriteBE32(error.data() + 40, 1234);
    Deliver(dlg, error);
    EXPECT_EQ(Text(dlg, IDC_UNLOCK_MESSAGE), "User 1234 Already Unlocked ");
    error = testhost::BuildHostMessage(5428, 44, 16811);
    WriteBE32(error.data() + 40, 1234);
    Deliver(dlg, error);
    EXPECT_EQ(Text(dlg, IDC_UNLOCK_MESSAGE), "Duplicate request for user 1234");
    Deliver(dlg, testhost::BuildHostMessage(5428, 44, 16001));
    EXPECT_EQ(Text(dlg, IDC_UNLOCK_MESSAGE), "");
    dlg.DestroyWindow();
}

}  // namespace
