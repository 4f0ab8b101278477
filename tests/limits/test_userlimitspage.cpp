// The user limits page in a sheet of its own, logged on through the real logon window against
// the test host: the manager's user list, a user's limits read, changed and refused, the
// dealer's own limits and the printed lines, all by clicks and typed keys.
#include <gtest/gtest.h>

#include <QComboBox>

#include <memory>
#include <string>
#include <vector>

#include "limits/userlimits.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "session/windowtypes.h"
#include "tests/limits/userlimits_fixture.h"
#include "tests/common/print_view_list.h"

namespace {

using namespace resources;
using PageLimits = testhost::CTestHost::OrderValueLimits;
constexpr double kPageLakh = kLimitUnitsPerLakh;

class UserLimitsPage : public limitstest::UserLimitsPageFixture {
protected:
    void SetUp() override {
        UserLimitsPageFixture::SetUp();
        if (HasFatalFailure()) return;
        previews = 0;
        platform::SetPrintPreviewHook([this](const platform::PrintPreviewRecord&) {
            ++previews;
            return IDCANCEL;
        });
    }
    void TearDown() override {
        platform::SetPrintPreviewHook({});
        UserLimitsPageFixture::TearDown();
    }
    size_t Sent(int16_t code) const { return SentCount(code); }
    // The user chosen in the list by the Down key, then OK clicked; waits for the limits shown.
    void ReadUser(const std::string& id) {
        auto* combo = dynamic_cast<QComboBox*>(hand->W(IDC_UL_USERS));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        for (int i = 0; i < 20 && combo->currentText().toStdString() != id; ++i) {
            QTest::keyClick(combo, Qt::Key_Down);
            platform::PumpMessages();
        }
        ASSERT_EQ(combo->currentText().toStdString(), id);
        hand->Click(IDC_UL_ASK);
        // OK puts "Sending..." on the status line; the 5129 empties it.
        ASSERT_TRUE(WaitStatus(""));
        ASSERT_EQ(hand->Text(IDC_UL_USER_ID), id);
    }
    bool WaitStatus(const std::string& text) {
        return PumpUntil([&] { return Status() == text; });
    }

    int previews = 0;
};

TEST_F(UserLimitsPage, ACorporateManagerListsReadsAndModifiesAUsersLimits) {
    PageLimits branch;
    branch.limit[0][0] = 900 * kPageLakh;
    host.SetOrderValueLimits("M0001", 2, 0, branch);
    Open(20, "Corp@020");
    EXPECT_EQ(gApp.GetWindow(WT_USER_LIMITS, 0), page.get());
    ASSERT_TRUE(PumpUntil([&] { return hand->Enabled(IDC_UL_ASK); }));
    EXPECT_EQ(Sent(TC_MEMBER_USERS_REQ), 1u);
    EXPECT_EQ(Status(), "");
    ReadUser("26");
    EXPECT_EQ(hand->Text(IDC_UL_USER_NAME), "DEALER TWENTY SIX");
    EXPECT_EQ(hand->Text(IDC_UL_BRANCH_ID), "2");
    EXPECT_EQ(hand->Text(IDC_UL_FUT_BUY_SET), "Unlimited");
    EXPECT_EQ(hand->Text(IDC_UL_FUT_BUY_USED), "");
    EXPECT_EQ(hand->Text(IDC_UL_FUT_BR_BUY_SET), "900.00");
    EXPECT_EQ(hand->Text(IDC_UL_OPT_BR_SELL_SET), "Unlimited");
    EXPECT_EQ(page->IsDlgButtonChecked(IDC_UL_FUT_BUY_UNLIMITED), static_cast<UINT>(BST_CHECKED));
    EXPECT_FALSE(hand->Enabled(IDC_UL_FUT_BUY_NEW));
    EXPECT_TRUE(hand->Enabled(IDC_UL_MODIFY));
    EXPECT_TRUE(hand->Enabled(IDC_UL_PRINT));

    // A limited futures buy within the branch's limit; the rest stays unlimited.
    hand->Click(IDC_UL_FUT_BUY_UNLIMITED);
    EXPECT_TRUE(hand->Enabled(IDC_UL_FUT_BUY_NEW));
    hand->Type(IDC_UL_FUT_BUY_NEW, "125.5");
    hand->Click(IDC_UL_MODIFY);
    EXPECT_EQ(page->LastRequestKind(), 1);
    ASSERT_TRUE(WaitStatus("Modify Successful"));
    EXPECT_EQ(hand->Text(IDC_UL_FUT_BUY_SET), "125.50");
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 2, 26).limit[0][0], 125.5 * kPageLakh);
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 2, 26).limit[1][1], kLimitUnlimited);
}

TEST_F(UserLimitsPage, RefusedModificationsSendNothingAndKeepTheRecordAsReceived) {
    PageLimits branch;
    branch.limit[0][1] = 50 * kPageLakh;   // futures sell
    branch.limit[1][0] = 80 * kPageLakh;   // options buy
    host.SetOrderValueLimits("M0001", 1, 0, branch);
    PageLimits own;
    own.limit[0][1] = 20 * kPageLakh;
    own.limit[1][0] = 30 * kPageLakh;
    host.SetOrderValueLimits("M0001", 1, 25, own);
    Open(20, "Corp@020");
    ASSERT_GT(limitstest::RestFuturesBuy(host, 25), 0);
    ASSERT_TRUE(PumpUntil([&] { return hand->Enabled(IDC_UL_ASK); }));
    ReadUser("25");
    ASSERT_EQ(hand->Text(IDC_UL_FUT_BUY_USED), "0.05");
    const USER_LIMITS_RECORD received = page->Helper()->Record();

    struct Case {
        int edit;           // 0: the unlimited box of unlimitedBox is ticked instead
        std::string typed;
        int unlimitedBox;
        std::string refusal;
    };
    const Case cases[] = {
        {IDC_UL_FUT_BUY_NEW, "0.04", 0, "Buy User Limit should not be less than used Buy limit"},
        {IDC_UL_FUT_SELL_NEW, "60", 0, "Sell User Limit Should not exceed Sell Branch Limit"},
        {0, "", IDC_UL_FUT_SELL_UNLIMITED, "Sell User Limit Should not exceed Sell Branch Limit"},
        {IDC_UL_OPT_BUY_NEW, "80.01", 0, "Buy User Limit should not exceed Buy branch limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal + " " + c.typed);
        ReadUser("25");
        host.ClearReceived();
        // The futures buy side is unlimited as received: opened to type.
        if (c.edit == IDC_UL_FUT_BUY_NEW) hand->Click(IDC_UL_FUT_BUY_UNLIMITED);
        if (c.edit != 0) hand->Type(c.edit, c.typed);
        else hand->Click(c.unlimitedBox);
        hand->Click(IDC_UL_MODIFY);
        EXPECT_EQ(Status(), c.refusal);
        platform::PumpMessages();
        EXPECT_EQ(Sent(TC_USER_LIMITS_MODIFY_REQ), 0u);
        EXPECT_EQ(std::memcmp(&page->Helper()->Record(), &received, sizeof received), 0);
    }
    // A refused attempt leaves nothing behind: an unchanged modification sends the limits received.
    ReadUser("25");
    hand->Click(IDC_UL_MODIFY);
    ASSERT_TRUE(WaitStatus("Modify Successful"));
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 1, 25).limit[0][1], 20 * kPageLakh);
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 1, 25).limit[0][0], kLimitUnlimited);
}

// Lakhs typed become whole paise: a new limit of 0.41 lakhs equal to the 0.41 used (400 resting at
// 102.50) is no longer "less than used" as 4099999.9999999995 would be, and goes to the host
// as 4,100,000 exactly.
TEST_F(UserLimitsPage, ALimitTypedInLakhsGoesAsWholePaiseAndMayEqualTheAmountUsed) {
    Open(20, "Corp@020");
    testhost::OrderSpec buy;
    buy.token = limitstest::FirstToken(host, "FUT");
    buy.side = 1;
    buy.volume = 400;
    buy.price = 10250;
    buy.userId = 25;
    buy.brokerId = "M0001";
    ASSERT_GT(host.PlaceOrder(buy), 0);
    ASSERT_TRUE(PumpUntil([&] { return hand->Enabled(IDC_UL_ASK); }));
    ReadUser("25");
    ASSERT_EQ(hand->Text(IDC_UL_FUT_BUY_USED), "0.41");
    hand->Click(IDC_UL_FUT_BUY_UNLIMITED);
    hand->Type(IDC_UL_FUT_BUY_NEW, "0.41");
    hand->Click(IDC_UL_MODIFY);
    ASSERT_TRUE(WaitStatus("Modify Successful")) << Status();
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 1, 25).limit[0][0], 4100000.0);
    EXPECT_EQ(hand->Text(IDC_UL_FUT_BUY_SET), "0.41");
}

// The host refuses an Unlimited: the record stays as the host sent it, so a later Modify that
// names another side sends the futures buy limit the host holds, not the refused Unlimited.
TEST_F(UserLimitsPage, AModificationTheHostRefusedIsNotSentAgain) {
    PageLimits own;
    own.limit[0][0] = 20 * kPageLakh;
    host.SetOrderValueLimits("M0001", 1, 25, own);
    Open(20, "Corp@020");
    ASSERT_TRUE(PumpUntil([&] { return hand->Enabled(IDC_UL_ASK); }));
    ReadUser("25");
    const USER_LIMITS_RECORD received = page->Helper()->Record();
    hand->Click(IDC_UL_FUT_BUY_UNLIMITED);
    host.ScriptUserLimitsError(16602, "The value lmt exceeds the lmt set by CM.");
    hand->Click(IDC_UL_MODIFY);
    ASSERT_TRUE(WaitStatus("The value lmt exceeds the lmt set by CM."));
    EXPECT_EQ(std::memcmp(&page->Helper()->Record(), &received, sizeof received), 0);
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 1, 25).limit[0][0], 20 * kPageLakh);

    hand->Click(IDC_UL_FUT_BUY_UNLIMITED);
    EXPECT_EQ(page->IsDlgButtonChecked(IDC_UL_FUT_BUY_UNLIMITED), static_cast<UINT>(BST_UNCHECKED));
    hand->Click(IDC_UL_OPT_SELL_UNLIMITED);
    hand->Type(IDC_UL_OPT_SELL_NEW, "10");
    hand->Click(IDC_UL_MODIFY);
    ASSERT_TRUE(WaitStatus("Modify Successful"));
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 1, 25).limit[0][0], 20 * kPageLakh);
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 1, 25).limit[1][1], 10 * kPageLakh);
}

TEST_F(UserLimitsPage, HostErrorsAndOtherMembersAnswersChangeNoField) {
    Open(20, "Corp@020");
    ASSERT_TRUE(PumpUntil([&] { return hand->Enabled(IDC_UL_ASK); }));
    ReadUser("25");
    host.ScriptUserLimitsError(16488, "Limits are frozen for the day. Call the exchange");
    hand->Click(IDC_UL_MODIFY);
    ASSERT_TRUE(WaitStatus("Limits are frozen for the day."));
    EXPECT_TRUE(hand->Enabled(IDC_UL_MODIFY));

    // Another member's update, and an update after a refused modification of the own member.
    host.SetOrderValueLimits("M0001", 1, 25, PageLimits{{{7 * kPageLakh, 7 * kPageLakh}, {7 * kPageLakh, 7 * kPageLakh}}});
    ASSERT_TRUE(host.SendUserLimitsUpdate(25, "M0009"));
    hand->Click(IDC_UL_ASK);  // a request after it, so its answer shows the update went by
    ASSERT_TRUE(WaitStatus(""));
    EXPECT_EQ(hand->Text(IDC_UL_FUT_BUY_SET), "7.00");  // from the 5129, not the other member's 5720
    host.SetOrderValueLimits("M0001", 1, 25, PageLimits{});
    ASSERT_TRUE(host.SendUserLimitsUpdate(25, "M0009"));
    platform::PumpMessages();
    QTest::qWait(200);
    platform::PumpMessages();
    EXPECT_EQ(hand->Text(IDC_UL_FUT_BUY_SET), "7.00");
}

TEST_F(UserLimitsPage, AnUnaskedUpdateIsIgnored) {
    Open(20, "Corp@020");
    ASSERT_TRUE(PumpUntil([&] { return hand->Enabled(IDC_UL_ASK); }));
    ReadUser("25");
    host.SetOrderValueLimits("M0001", 1, 25, PageLimits{{{7 * kPageLakh, 7 * kPageLakh}, {7 * kPageLakh, 7 * kPageLakh}}});
    ASSERT_TRUE(host.SendUserLimitsUpdate(25));
    QTest::qWait(200);
    platform::PumpMessages();
    EXPECT_EQ(page->LastRequestKind(), 0);
    EXPECT_EQ(hand->Text(IDC_UL_FUT_BUY_SET), "Unlimited");
}

TEST_F(UserLimitsPage, AUserListOfMoreThanAHundredIdsIsRefusedWithItsStringText) {
    for (int32_t id = 1000; id < 1100; ++id) host.AddLogonUser(id, "Deal@xxx", 0, "M0001", 1, "DEALER MANY");
    Open(20, "Corp@020");
    ASSERT_TRUE(WaitStatus("Error - cannot start print job"));
    EXPECT_EQ(dynamic_cast<QComboBox*>(hand->W(IDC_UL_USERS))->count(), 0);
    EXPECT_FALSE(hand->Enabled(IDC_UL_ASK));
}

TEST_F(UserLimitsPage, ADealerSeesOnlyHisOwnLimitsWithTheEditsDisabled) {
    Open(25, "Deal@025");
    EXPECT_TRUE(hand->Enabled(IDC_UL_ASK));
    EXPECT_EQ(Sent(TC_MEMBER_USERS_REQ), 0u);
    auto* combo = dynamic_cast<QComboBox*>(hand->W(IDC_UL_USERS));
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentText().toStdString(), "25");
    hand->Click(IDC_UL_ASK);
    ASSERT_TRUE(PumpUntil([&] { return hand->Text(IDC_UL_USER_ID) == "25"; }));
    for (int id : {IDC_UL_FUT_BUY_NEW, IDC_UL_FUT_SELL_NEW, IDC_UL_OPT_BUY_NEW, IDC_UL_OPT_SELL_NEW,
                   IDC_UL_FUT_BUY_UNLIMITED, IDC_UL_OPT_SELL_UNLIMITED, IDC_UL_MODIFY})
        EXPECT_FALSE(hand->Enabled(id)) << id;
    EXPECT_TRUE(hand->Enabled(IDC_UL_PRINT));
}

TEST_F(UserLimitsPage, PrintFillsTheTwentyTwoLinesAndShowsThePreview) {
    PageLimits own;
    own.limit[0][0] = 12 * kPageLakh;
    host.SetOrderValueLimits("M0001", 1, 25, own);
    Open(20, "Corp@020");
    ASSERT_TRUE(PumpUntil([&] { return hand->Enabled(IDC_UL_ASK); }));
    ReadUser("25");
    hand->Click(IDC_UL_PRINT);
    EXPECT_EQ(previews, 1);
    const std::vector<std::string> lines = PreviewedList();
    ASSERT_EQ(lines.size(), 22u);
    const std::string rule(90, '-');
    EXPECT_EQ(lines[0], "USER ORDER VALUE LIMIT");
    EXPECT_EQ(lines[1], "End of Report");
    EXPECT_EQ(lines[3], rule);
    EXPECT_EQ(lines[4], std::string(25, ' ') + "User Id  25    User Name  DEALER TWENTY FIVE    Branch Id  1");
    EXPECT_EQ(lines[7], std::string(44, ' ') + "Set Limit          Used Limit");
    EXPECT_EQ(lines[8], std::string(44, ' ') + "(Lakhs)        (Lakhs)");
    EXPECT_EQ(lines[10], std::string(15, ' ') + "FUTURES");
    EXPECT_EQ(lines[12], std::string(20, ' ') + "Buy Limit" + std::string(15, ' ') + "12.00" + std::string(14, ' '));
    EXPECT_EQ(lines[13], std::string(20, ' ') + "Sell Limit" + std::string(14, ' ') + "Unlimited" + std::string(10, ' '));
    EXPECT_EQ(lines[15], std::string(15, ' ') + "OPTIONS");
    EXPECT_EQ(lines[21], rule);

    // Print again while the preview is up: the running job keeps the print view to itself.
    EXPECT_EQ(limitstest::PrintWhilePrinting(*hand, IDC_UL_PRINT, previews), std::vector<std::string>{"the running job's lines"});
    EXPECT_EQ(previews, 2);
}

}  // namespace
