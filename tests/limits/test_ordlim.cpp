// The order limits page in a sheet of its own, logged on through the real logon window against
// the test host: the manager's user list, a user's limits read and set, the host's refusals, the
// dealer's read-only view, the queries that wait for send credit and the upload file.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/wire.h"
#include "limits/ordlim.h"
#include "logon/useradmindialog.h"
#include "session/windowtypes.h"
#include "tests/common/recording_wnd.h"
#include "tests/limits/userlimits_fixture.h"

namespace {

using namespace resources;
using limitstest::Hand;
using HostLimits = testhost::CTestHost::OrderLimits;
namespace fs = std::filesystem;

class OrdLimPage : public limitstest::PageInSheetFixture<COrdLim> {
protected:
    void TearDown() override {
        host.SetAutoCredit(true);
        PageInSheetFixture::TearDown();
    }
    void Open(int user, const std::string& password) {
        OpenPage(user, password, "Order Limits");
        // Offscreen nothing activates the sheet by itself: the keyboard focus goes to it as it would.
        if (sheet) Activate(*sheet);
    }
    // A manager's page once the user list and his own limits have come.
    void OpenManager(int user, const std::string& password) {
        Open(user, password);
        ASSERT_TRUE(PumpUntil([&] { return hand->Enabled(IDC_OL_CHECK) && Sent(TC_SPREAD_LIMITS_QUERY_REQ) == 1; }));
        ASSERT_TRUE(PumpUntil([&] { return hand->Text(IDC_OL_SPD_VALUE) != ""; }));
    }
    std::string Status() const { return hand->Text(IDC_OL_STATUS); }
    size_t Sent(int16_t code) const { return SentCount(code); }
    std::vector<testhost::ReceivedFrame> Frames(int16_t code) const {
        std::vector<testhost::ReceivedFrame> out;
        for (const auto& f : host.Received())
            if (f.Code() == code) out.push_back(f);
        return out;
    }
    static double Amount(const testhost::Bytes& m, size_t at) { return ReadLimitDouble(m.data() + at); }
    void ChooseUser(const std::string& id) {
        auto* combo = dynamic_cast<QComboBox*>(hand->W(IDC_OL_USERS));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < 20 && combo->currentText().toStdString() != id; ++i) {
            QTest::keyClick(combo, Qt::Key_Down);
            platform::PumpMessages();
        }
        ASSERT_EQ(combo->currentText().toStdString(), id);
    }
    // The host's credit withheld, then the user chosen and Check Limits pressed: both queries wait
    // in the page's queue with nothing on the wire.
    void CheckUserWithoutCredit(const std::string& id) {
        host.SetAutoCredit(false);
        ASSERT_TRUE(host.SendCredit(0));
        ASSERT_TRUE(PumpUntil([&] { return gApp.m_Utility.GetSendCredit(1) == 0; }));
        host.ClearReceived();
        ChooseUser(id);
        hand->Click(IDC_OL_CHECK);
        for (int i = 0; i < 20; ++i) platform::PumpMessages();
        ASSERT_EQ(page->PendingCount(), 2);
        ASSERT_EQ(Sent(TC_ORDER_LIMITS_QUERY_REQ) + Sent(TC_SPREAD_LIMITS_QUERY_REQ), 0u);
    }
    // The user chosen and Check Limits pressed; waits for both groups' answers.
    void CheckUser(const std::string& id) {
        ChooseUser(id);
        const size_t spread = Sent(TC_SPREAD_LIMITS_QUERY_REQ);
        hand->Click(IDC_OL_CHECK);
        ASSERT_TRUE(PumpUntil([&] { return Sent(TC_SPREAD_LIMITS_QUERY_REQ) == spread + 1; }));
        ASSERT_TRUE(PumpUntil([&] { return hand->Text(IDC_OL_SPD_VALUE) != "" || page->IsDlgButtonChecked(IDC_OL_SPD_UNLIMITED); }));
        for (int i = 0; i < 10; ++i) platform::PumpMessages();
    }
};

TEST_F(OrdLimPage, ACorporateManagerReadsAndSetsAUsersLimitsWhichTheHostKeeps) {
    HostLimits spread;
    spread.quantity = 300;
    spread.value = 20000000;
    host.SetOrderLimits("M0001", 25, true, spread);
    OpenManager(20, "Corp@020");
    EXPECT_EQ(gApp.GetWindow(WT_ORDER_LIMITS, 0), page.get());
    EXPECT_EQ(Sent(TC_MEMBER_USERS_REQ), 1u);
    // His own limits first: the logon's values.
    EXPECT_EQ(hand->Text(IDC_OL_USERS), "20");
    EXPECT_EQ(hand->Text(IDC_OL_VALUE), "   5.00");
    EXPECT_EQ(hand->Text(IDC_OL_QUANTITY), "0");
    CheckUser("25");
    EXPECT_EQ(hand->Text(IDC_OL_SPD_VALUE), "   2.00");
    EXPECT_EQ(hand->Text(IDC_OL_SPD_QUANTITY), "300");
    const auto queries = Frames(TC_ORDER_LIMITS_QUERY_REQ);
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(ReadBE32(queries.back().body.data() + kOrdLimUserAt), 25u);
    EXPECT_EQ(queries.back().Length(), kOrdLimQueryLength);
    EXPECT_TRUE(hand->Enabled(IDC_OL_SET));

    // The same values: nothing goes.
    hand->Click(IDC_OL_SET);
    EXPECT_EQ(Status(), "Values not changed");
    EXPECT_EQ(Sent(TC_ORDER_LIMITS_SET_REQ), 0u);
    hand->Type(IDC_OL_QUANTITY, "1000");
    hand->Type(IDC_OL_VALUE, "1.5");
    EXPECT_EQ(page->DefaultButton(), IDC_OL_SET);
    hand->Click(IDC_OL_SET);
    ASSERT_TRUE(PumpUntil([&] { return Status() == "Update successful"; }));
    const auto sets = Frames(TC_ORDER_LIMITS_SET_REQ);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].Length(), kOrdLimSetLength);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sets[0].body.data() + kOrdLimMemberAt), 5), "M0001");
    EXPECT_EQ(ReadBE32(sets[0].body.data() + kOrdLimUserAt), 25u);
    EXPECT_EQ(Amount(sets[0].body, kOrdLimQuantityAt), 1000.0);
    EXPECT_EQ(Amount(sets[0].body, kOrdLimValueAt), 15000000.0);
    EXPECT_EQ(host.GetOrderLimits("M0001", 25, false).quantity, 1000.0);
    EXPECT_EQ(host.GetOrderLimits("M0001", 25, false).value, 15000000.0);
    EXPECT_FALSE(hand->Enabled(IDC_OL_VALUE));
    // Another user's limits leave the manager's own as the logon set them.
    EXPECT_EQ(gApp.m_MarketSession[1].GetShared().dOrderValueLimit, 50000000.0);

    // The spread group, unlimited.
    CheckUser("25");
    hand->Click(IDC_OL_SPD_UNLIMITED);
    EXPECT_FALSE(hand->Enabled(IDC_OL_SPD_VALUE));
    hand->Click(IDC_OL_SET_SPREAD);
    ASSERT_TRUE(PumpUntil([&] { return Status() == "Update successful"; }));
    const auto spreads = Frames(TC_SPREAD_LIMITS_SET_REQ);
    ASSERT_EQ(spreads.size(), 1u);
    EXPECT_EQ(Amount(spreads[0].body, kOrdLimQuantityAt), -1.0);
    EXPECT_EQ(Amount(spreads[0].body, kOrdLimValueAt), -1.0);
    EXPECT_EQ(host.GetOrderLimits("M0001", 25, true).value, -1.0);
}

TEST_F(OrdLimPage, TheManagersOwnSetReplacesTheSessionsLimitsAndAFiveSevenThreeOneLeavesTheQuantity) {
    OpenManager(20, "Corp@020");
    hand->Type(IDC_OL_QUANTITY, "700");
    hand->Type(IDC_OL_VALUE, "8");
    hand->Click(IDC_OL_SET);
    ASSERT_TRUE(PumpUntil([&] { return Status() == "Update successful"; }));
    EXPECT_EQ(gApp.m_MarketSession[1].GetShared().dOrderQuantityLimit, 700.0);
    EXPECT_EQ(gApp.m_MarketSession[1].GetShared().dOrderValueLimit, 80000000.0);
    // The host's 5731 of his four value limits, larger in sum than his value limit: the value
    // limit follows it, the quantity limit is not a value and stays.
    testhost::Bytes m = testhost::BuildHostMessage(TC_USER_LIMITS_MODIFY_RESP, static_cast<int16_t>(sizeof(USER_LIMIT_INFO)));
    std::memcpy(m.data() + offsetof(USER_LIMIT_INFO, cMemberId), "M0001", 5);
    WriteBE32(m.data() + offsetof(USER_LIMIT_INFO, lUserId), 20);
    for (size_t at : {size_t{112}, size_t{120}, size_t{176}, size_t{184}}) WriteLimitDouble(m.data() + at, 30000000.0);
    ASSERT_TRUE(host.SendHostMessage(m));
    ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].GetShared().dOrderValueLimit == 120000000.0; }));
    EXPECT_EQ(gApp.m_MarketSession[1].GetShared().dOrderQuantityLimit, 700.0);
}

TEST_F(OrdLimPage, TheHostsRefusalsShowTheirTextsAndLeaveTheGroupsEditable) {
    OpenManager(20, "Corp@020");
    const struct {
        int16_t error;
        const char* text;
    } cases[] = {
        {16602, "The value lmt exceeds the lmt set by CM."},
        {16052, "Function Not Available"},
        {16001, "Invalid User"},
        {16273, "not found."},
        {16999, "Unable to update"},
    };
    CheckUser("26");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        host.ScriptOrderLimitsError(1, c.error);
        hand->Type(IDC_OL_QUANTITY, std::to_string(100 + n++));
        hand->Type(IDC_OL_VALUE, "2");
        hand->Click(IDC_OL_SET);
        ASSERT_TRUE(PumpUntil([&] { return Status() == c.text; }));
        EXPECT_TRUE(hand->Enabled(IDC_OL_VALUE));
        EXPECT_TRUE(hand->Enabled(IDC_OL_SET));
        EXPECT_TRUE(hand->W(IDC_OL_USERS)->hasFocus());
    }
    // Missing fields are refused on the page, with the focus on the field.
    hand->Type(IDC_OL_VALUE, "");
    hand->Click(IDC_OL_SET);
    EXPECT_EQ(Status(), "Value limit not entered");
    hand->Type(IDC_OL_VALUE, "3");
    hand->Type(IDC_OL_QUANTITY, "");
    hand->Click(IDC_OL_SET);
    EXPECT_EQ(Status(), "Quantity limit not entered");
    EXPECT_TRUE(hand->W(IDC_OL_QUANTITY)->hasFocus());
    EXPECT_EQ(host.GetOrderLimits("M0001", 26, false).quantity, 0.0);
}

TEST_F(OrdLimPage, ADealerSeesOnlyHisOwnLimitsAndTheHostRefusesHisSet) {
    Open(25, "Deal@025");
    ASSERT_TRUE(PumpUntil([&] { return Sent(TC_SPREAD_LIMITS_QUERY_REQ) == 1 && hand->Text(IDC_OL_VALUE) != ""; }));
    for (int i = 0; i < 10; ++i) platform::PumpMessages();
    EXPECT_EQ(Sent(TC_MEMBER_USERS_REQ), 0u);
    EXPECT_EQ(hand->Text(IDC_OL_USERS), "25");
    EXPECT_FALSE(hand->Enabled(IDC_OL_USERS));
    for (int id : {IDC_OL_VALUE, IDC_OL_QUANTITY, IDC_OL_UNLIMITED, IDC_OL_SET, IDC_OL_SPD_VALUE, IDC_OL_SET_SPREAD,
                   IDC_OL_UPLOAD})
        EXPECT_FALSE(hand->Enabled(id)) << id;
    // Over the wire the host refuses a dealer's change all the same.
    uint8_t request[kOrdLimSetLength] = {};
    BuildAdminRequest(request, TC_ORDER_LIMITS_SET_REQ, kOrdLimSetLength);
    std::memcpy(request + kOrdLimMemberAt, "M0001", 5);
    WriteBE32(request + kOrdLimUserAt, 25);
    WriteLimitDouble(request + kOrdLimQuantityAt, -1);
    WriteLimitDouble(request + kOrdLimValueAt, -1);
    ASSERT_TRUE(PostAdminRequest(1, request, kOrdLimSetLength));
    ASSERT_TRUE(PumpUntil([&] { return Sent(TC_ORDER_LIMITS_SET_REQ) == 1; }));
    for (int i = 0; i < 20; ++i) platform::PumpMessages();
    EXPECT_EQ(host.GetOrderLimits("M0001", 25, false).value, 50000000.0);
}

TEST_F(OrdLimPage, ABranchManagersOwnLimitsAreReadOnly) {
    OpenManager(50, "Brmg@050");
    EXPECT_EQ(hand->Text(IDC_OL_USERS), "50");
    EXPECT_FALSE(hand->Enabled(IDC_OL_SET));
    EXPECT_FALSE(hand->Enabled(IDC_OL_VALUE));
    EXPECT_TRUE(hand->Enabled(IDC_OL_UPLOAD));
}

TEST_F(OrdLimPage, QueriesWithoutCreditWaitInThePagesQueueUntilAGrant) {
    OpenManager(20, "Corp@020");
    // A window of an earlier type in the credit list is open: the page hears of the grant all the same.
    CRecordingWnd positions;
    gApp.RegisterWindow(WT_NET_POSITION_PAGE, &positions);
    ASSERT_NO_FATAL_FAILURE(CheckUserWithoutCredit("26"));
    ASSERT_TRUE(host.SendCredit(5));
    ASSERT_TRUE(PumpUntil([&] { return Sent(TC_ORDER_LIMITS_QUERY_REQ) == 1 && Sent(TC_SPREAD_LIMITS_QUERY_REQ) == 1; }));
    EXPECT_EQ(page->PendingCount(), 0);
    EXPECT_TRUE(std::any_of(positions.received.begin(), positions.received.end(),
                            [](const RecordedMsg& m) { return m.msg == WM_SEND_CREDIT; }));
    gApp.UnregisterWindow(WT_NET_POSITION_PAGE, &positions);
}

// A lost link while the queries wait for credit: the page drops them with the session, so that
// none goes with a later one.
TEST_F(OrdLimPage, ALostLinkDropsTheQueriesWaitingForCredit) {
    OpenManager(20, "Corp@020");
    ASSERT_NO_FATAL_FAILURE(CheckUserWithoutCredit("26"));
    host.CloseConnection();
    ASSERT_TRUE(PumpUntil([&] { return page->PendingCount() == 0; }));
    ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 0; }));
    EXPECT_EQ(Sent(TC_ORDER_LIMITS_QUERY_REQ) + Sent(TC_SPREAD_LIMITS_QUERY_REQ), 0u);
}

class OrdLimUpload : public OrdLimPage {
protected:
    void SetUp() override {
        OrdLimPage::SetUp();
        if (HasFatalFailure()) return;
        dir = fs::temp_directory_path() / ("ordlim-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        OrdLimPage::TearDown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // The file uploaded to its end; its text afterwards.
    std::string Upload(const std::string& path) {
        hand->Type(IDC_OL_UPLOAD_FILE, path);
        hand->Click(IDC_OL_UPLOAD);
        EXPECT_TRUE(PumpUntil([&] { return !page->IsUploading(); }));
        return Unix(path);
    }
    // The file's text with the line ends the text-mode write gives (CR LF) read as line feeds.
    static std::string Unix(const std::string& path) {
        std::string text = limitstest::Slurp(path);
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }
    fs::path dir;
};

TEST_F(OrdLimUpload, EachLineGetsItsResultAndOnlyValidLinesGo) {
    OpenManager(20, "Corp@020");
    const std::string path = Write("limits.csv",
                                   "1,M0001,25,Unlimited,UNLIMITED\n"
                                   "2,M0001,25,1000,1.5\n"
                                   "1,M0001,25,Unlimited,3\n"
                                   "1,M0001,0,10,3\n"
                                   "1,M0001,25,10,3,x,seventh\n"
                                   "\n"
                                   "3,M0001,25,10,3\n"
                                   "1,M0002,25,10,3\n"
                                   "1,M0001,26,10,Unlimited\n"
                                   "1,M0001,26,12345678901,3\n"
                                   "1,M0001,26,10,12345678\n"
                                   " 1 , M0001 , 26 , 10 , 2.25 ,\n");
    EXPECT_EQ(Upload(path),
              "1,M0001,25,Unlimited,UNLIMITED,Success\n"
              "2,M0001,25,1000,1.5,Success\n"
              "1,M0001,25,Unlimited,3,30020\n"
              "1,M0001,0,10,3,16001\n"
              "1,M0001,25,10,3,33300,seventh\n"
              "\n"
              "3,M0001,25,10,3,16054\n"
              "1,M0002,25,10,3,16041\n"
              "1,M0001,26,10,Unlimited,30022\n"
              "1,M0001,26,12345678901,3,30022\n"
              "1,M0001,26,10,12345678,30020\n"
              " 1 , M0001 , 26 , 10 , 2.25 ,Success\n");
    EXPECT_EQ(Status(), "Upload process finished. See file for details. (11 Records Processed: 3 Successful: 8 Failed)");
    const auto sets = Frames(TC_ORDER_LIMITS_SET_REQ);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(Amount(sets[0].body, kOrdLimQuantityAt), -1.0);
    EXPECT_EQ(Amount(sets[0].body, kOrdLimValueAt), -1.0);
    EXPECT_EQ(Amount(sets[1].body, kOrdLimValueAt), 22500000.0);
    const auto spreads = Frames(TC_SPREAD_LIMITS_SET_REQ);
    ASSERT_EQ(spreads.size(), 1u);
    EXPECT_EQ(Amount(spreads[0].body, kOrdLimQuantityAt), 1000.0);
    EXPECT_EQ(Amount(spreads[0].body, kOrdLimValueAt), 15000000.0);
    EXPECT_EQ(host.GetOrderLimits("M0001", 26, false).value, 22500000.0);
    EXPECT_EQ(hand->Text(IDC_OL_UPLOAD), "Upload");
}

// A branch manager's lines reach the users of his branch alone, those the host listed to him: a
// line for another branch's user fails before the host.
TEST_F(OrdLimUpload, ABranchManagersLineForAnotherBranchsUserFailsBeforeTheHost) {
    OpenManager(50, "Brmg@050");
    auto* users = dynamic_cast<QComboBox*>(hand->W(IDC_OL_USERS));
    ASSERT_NE(users, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return users->findText("26") != -1; }));
    ASSERT_EQ(users->findText("25"), -1);
    const std::string path = Write("branch.csv", "1,M0001,25,10,1\n1,M0001,26,10,1\n");
    EXPECT_EQ(Upload(path), "1,M0001,25,10,1,16001\n1,M0001,26,10,1,Success\n");
    EXPECT_EQ(Frames(TC_ORDER_LIMITS_SET_REQ).size(), 1u);
}

TEST_F(OrdLimUpload, HostErrorSixteenFourEightyEightEndsTheUploadAndTheFileKeepsTheRest) {
    OpenManager(20, "Corp@020");
    host.ScriptOrderLimitsError(2, 16488);
    const std::string path = Write("limits.txt",
                                   "1,M0001,25,10,1\n"
                                   "1,M0001,26,10,1\n"
                                   "1,M0001,25,20,2\n");
    EXPECT_EQ(Upload(path),
              "1,M0001,25,10,1,Success\n"
              "1,M0001,26,10,1,16488\n"
              "1,M0001,25,20,2\n");
    EXPECT_EQ(Status(), "Upload process stopped. See file for details. (2 Records Processed: 1 Successful: 1 Failed)");
}

// Stop pressed while the first line waits for its answer: that line counts as failed, no further
// line goes, the file is written back with the lines as they were, and the answer that comes after
// changes nothing.
TEST_F(OrdLimUpload, StopEndsTheUploadWhileALineWaits) {
    OpenManager(20, "Corp@020");
    const std::string text = "1,M0001,25,10,1\n1,M0001,26,10,1\n1,M0001,25,20,2\n";
    const std::string path = Write("limits.csv", text);
    host.HoldUserLimitsAnswers(true);
    hand->Type(IDC_OL_UPLOAD_FILE, path);
    hand->Click(IDC_OL_UPLOAD);
    ASSERT_TRUE(PumpUntil([&] { return host.HeldUserLimitsAnswers() == 1; }));
    EXPECT_EQ(hand->Text(IDC_OL_UPLOAD), "Stop");
    hand->Click(IDC_OL_UPLOAD);
    EXPECT_FALSE(page->IsUploading());
    EXPECT_EQ(hand->Text(IDC_OL_UPLOAD), "Upload");
    EXPECT_EQ(Status(), "Upload process stopped. See file for details. (1 Records Processed: 0 Successful: 1 Failed)");
    host.HoldUserLimitsAnswers(false);
    ASSERT_TRUE(PumpUntil([&] { return host.HeldUserLimitsAnswers() == 0; }));
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300) platform::PumpMessages();
    EXPECT_EQ(Frames(TC_ORDER_LIMITS_SET_REQ).size(), 1u);
    EXPECT_EQ(Unix(path), text);
}

// The user limits page opened while a line waits: the host's 5127 to its 5126 reaches this page
// too, and is neither the line's answer nor a new user list here.
TEST_F(OrdLimUpload, TheUserLimitsPagesUserListWhileALineWaitsChangesNothing) {
    OpenManager(20, "Corp@020");
    auto* users = dynamic_cast<QComboBox*>(hand->W(IDC_OL_USERS));
    ASSERT_NE(users, nullptr);
    ChooseUser("26");
    const int listed = users->count();
    const std::string path = Write("limits.csv", "1,M0001,25,10,1\n1,M0001,26,10,1\n");
    host.HoldUserLimitsAnswers(true);
    hand->Type(IDC_OL_UPLOAD_FILE, path);
    hand->Click(IDC_OL_UPLOAD);
    ASSERT_TRUE(PumpUntil([&] { return host.HeldUserLimitsAnswers() == 1; }));
    const size_t asked = Sent(TC_MEMBER_USERS_REQ);
    CUserLimits other;
    CPropertySheet otherSheet("User/Branch Order Value Limits");
    otherSheet.AddPage(&other);
    ASSERT_TRUE(otherSheet.Create(nullptr));
    ASSERT_TRUE(PumpUntil([&] { return Sent(TC_MEMBER_USERS_REQ) == asked + 1; }));
    auto* otherUsers = dynamic_cast<CComboBox*>(other.GetDlgItem(IDC_UL_USERS));
    ASSERT_NE(otherUsers, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return otherUsers->GetCount() > 0; }));
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300) platform::PumpMessages();
    // The first line still waits: the second has not gone.
    EXPECT_TRUE(page->IsUploading());
    EXPECT_EQ(Frames(TC_ORDER_LIMITS_SET_REQ).size(), 1u);
    EXPECT_EQ(users->count(), listed);
    EXPECT_EQ(users->currentText().toStdString(), "26");
    host.HoldUserLimitsAnswers(false);
    ASSERT_TRUE(PumpUntil([&] { return !page->IsUploading(); }));
    EXPECT_EQ(Unix(path), "1,M0001,25,10,1,Success\n1,M0001,26,10,1,Success\n");
    otherSheet.DestroyWindow();
    platform::PumpMessages();
}

TEST_F(OrdLimUpload, AnotherMessageWhileALineWaitsChangesNothingAndAnUnwritableFileKeepsItsLines) {
    OpenManager(20, "Corp@020");
    // A 5127 from the host while the first line waits: not the line's answer, and no list.
    const std::string path = Write("limits.csv", "1,M0001,25,10,1\n1,M0001,26,10,1\n");
    testhost::Bytes list = testhost::BuildHostMessage(TC_MEMBER_USERS_RESP, 52);
    WriteBE16(list.data() + 40, 1);
    WriteBE32(list.data() + 48, 99);
    // The host holds its answer: the first line waits while the 5127 comes.
    host.HoldUserLimitsAnswers(true);
    hand->Type(IDC_OL_UPLOAD_FILE, path);
    hand->Click(IDC_OL_UPLOAD);
    ASSERT_TRUE(PumpUntil([&] { return host.HeldUserLimitsAnswers() == 1; }));
    ASSERT_TRUE(host.SendHostMessage(list));
    // Time for the list to arrive and be handled while the line still waits.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 500) platform::PumpMessages();
    EXPECT_TRUE(page->IsUploading());
    EXPECT_EQ(Frames(TC_ORDER_LIMITS_SET_REQ).size(), 1u);
    host.HoldUserLimitsAnswers(false);
    ASSERT_TRUE(PumpUntil([&] { return !page->IsUploading(); }));
    EXPECT_EQ(Unix(path), "1,M0001,25,10,1,Success\n1,M0001,26,10,1,Success\n");
    auto* users = dynamic_cast<QComboBox*>(hand->W(IDC_OL_USERS));
    EXPECT_EQ(users->findText("99"), -1);
    // Outside an upload, a list that claims more ids than it carries is no list either.
    WriteBE16(list.data() + 40, 5);
    ASSERT_TRUE(host.SendHostMessage(list));
    // A whole list after it shows when the first has been handled.
    testhost::Bytes whole = testhost::BuildHostMessage(TC_MEMBER_USERS_RESP, 52);
    WriteBE16(whole.data() + 40, 1);
    WriteBE32(whole.data() + 48, 98);
    ASSERT_TRUE(host.SendHostMessage(whole));
    ASSERT_TRUE(PumpUntil([&] { return users->findText("98") != -1; }));
    EXPECT_EQ(users->findText("99"), -1);

    // The file written beside it cannot be made (a folder stands in its place): status 13 and
    // the file as it was.
    const std::string locked = Write("locked.csv", "1,M0001,25,30,1\n");
    fs::create_directories(locked + ".part");
    Upload(locked);
    EXPECT_EQ(limitstest::Slurp(locked), "1,M0001,25,30,1\n");
    EXPECT_EQ(Status(),
              "Upload process finished. Failed to write to file. (1 Records Processed: 1 Successful: 0 Failed)");
}

}  // namespace
