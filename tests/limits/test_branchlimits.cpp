// The branch order value limits page as a corporate manager of a category 2 member works it:
// logged on through the real logon window, the user and branch limits sheet opened by Ctrl+Shift+L,
// the branch picked with the Down key, the buttons clicked and the amounts typed, against the test
// host's branch table; the upload from a file, and the print lines through the preview hook.
#include <gtest/gtest.h>

#include <QComboBox>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/wire.h"
#include "limits/branchlimits.h"
#include "limits/ordlim.h"
#include "limits/usrbrlimitssheet.h"
#include "platform/printpreview.h"
#include "tests/common/print_view_list.h"
#include "tests/limits/userlimits_fixture.h"

namespace {

using namespace resources;
namespace fs = std::filesystem;

// One unit of the page's amounts as the host carries them: 250 in a box is 2500000000.0 in a
// message, and 10.5 is 105000000.0. An unlimited amount is outside this scale and travels as -1.0.
constexpr double kBlLakh = 10000000.0;

// There is no bounds check here, so the message must reach past offset. The limits lie eight bytes
// apart, starting at byte 72.
double BlAt(const testhost::Bytes& m, size_t offset) { return ReadLimitDouble(m.data() + offset); }

// The tests work through page and hand, which OpenSheet sets and ClosePage clears. Helpers that
// read the page, Status and Branches among them, dereference hand, so they need an open sheet.
class BranchLimitsPage : public limitstest::UsrBrSheetFixture {
protected:
    void SetUp() override {
        UsrBrSheetFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure has
        // to be looked for here before going on.
        if (HasFatalFailure()) return;
        // The hook copies the lines while the preview is being asked for, then answers IDCANCEL.
        // It captures this, which is why TearDown takes it out again.
        platform::SetPrintPreviewHook([this](const platform::PrintPreviewRecord&) {
            ++previews;
            previewed = PreviewedList();
            return IDCANCEL;
        });
    }
    // The hand holds a reference to the page's dialog, so both are dropped before the base fixture
    // is taken down.
    void TearDown() override {
        page = nullptr;
        hand.reset();
        platform::SetPrintPreviewHook({});
        UsrBrSheetFixture::TearDown();
    }
    // Ctrl+Shift+L: the sheet opens on the branch page, which asks for the list.
    void OpenSheet() {
        // The ASSERTs leave this function only. A caller that goes on to use page must check
        // HasFatalFailure or, as the tests do, rely on the sheet having opened.
        CUsrBrLimitsSheet* sheet = PressLimitsKey();
        ASSERT_NE(sheet, nullptr);
        page = dynamic_cast<CBranchLimits*>(sheet->Page(LimitsPageKind::Branch));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->GetSafeHwnd(), nullptr);
        hand = std::make_unique<limitstest::Hand>(*page);
        // Waits for the sending text to go away, not for a given result, so a refused list ends
        // the wait too. The list test needs that: it reads the error status afterwards.
        ASSERT_TRUE(PumpUntil([&] { return Status() != "Sending Message To Host - Please wait."; })) << Status();
    }
    // Seeding of branches has to come before this call, because the page asks for its list as it
    // opens.
    void Open() {
        LogOnManager();
        if (HasFatalFailure()) return;
        OpenSheet();
    }
    void ClosePage() {
        page = nullptr;
        hand.reset();
        CloseSheet();
    }
    std::string Status() const { return hand->Text(IDC_BL_STATUS); }
    // A status that already reads as text ends the wait at once, so waiting for the same words
    // twice running proves nothing about the second action.
    bool WaitStatus(const std::string& text) {
        return PumpUntil([&] { return Status() == text; });
    }
    std::vector<std::string> Branches() const {
        std::vector<std::string> out;
        auto* combo = dynamic_cast<QComboBox*>(hand->W(IDC_BL_BRANCHES));
        // A missing combo gives an empty vector, the same as a list without entries.
        for (int i = 0; combo != nullptr && i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
        return out;
    }
    // The branch chosen in the list by the Down key, then "&Ok" clicked; waits for its limits.
    void ReadBranch(const std::string& branch) {
        auto* combo = dynamic_cast<QComboBox*>(hand->W(IDC_BL_BRANCHES));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        // The bound exceeds the 99 entries a list can have and stops the loop when the branch is
        // absent. The key only moves down, so a branch above the current entry is not found.
        for (int i = 0; i < 120 && combo->currentText().toStdString() != branch; ++i) {
            QTest::keyClick(combo, Qt::Key_Down);
            platform::PumpMessages();
        }
        ASSERT_EQ(combo->currentText().toStdString(), branch);
        // An empty status means the answer has been taken. The id shown is then compared, so a
        // test cannot go on with another branch's limits.
        hand->Click(IDC_BL_ASK);
        ASSERT_TRUE(WaitStatus(""));
        ASSERT_EQ(hand->Text(IDC_BL_BRANCH_ID), branch);
    }
    // Returns copies of the bodies, so a result taken earlier does not grow with later traffic;
    // call again to see new messages.
    std::vector<testhost::Bytes> Sent(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const auto& f : host.Received())
            if (f.Code() == code) out.push_back(f.body);
        return out;
    }
    // Branch 12 "NORTH DESK": futures buy unlimited, sell 250 lakhs with 10 used; options buy 40
    // lakhs, sell unlimited with 2.5 used.
    void SeedBranch12() {
        host.AddBranches("M0001", {12});
        host.SetBranchName("M0001", 12, "NORTH DESK");
        testhost::CTestHost::OrderValueLimits set;
        // The first index is 0 for futures and 1 for options, the second 0 for buy and 1 for sell.
        // Entries not assigned here are expected back as -1.0, unlimited.
        set.limit[0][1] = 250 * kBlLakh;
        set.limit[1][0] = 40 * kBlLakh;
        host.SetOrderValueLimits("M0001", 12, 0, set);
        testhost::CTestHost::OrderValueLimits used;
        // Same layout as the set limits, but an unassigned -1.0 here shows as an empty box, not as
        // "Unlimited".
        used.limit[0][1] = 10 * kBlLakh;
        used.limit[1][1] = 2.5 * kBlLakh;
        host.SetBranchUsed("M0001", 12, used);
    }

    CBranchLimits* page = nullptr;
    std::unique_ptr<limitstest::Hand> hand;
    int previews = 0;
    // The lines of the latest preview; previews tells whether there was exactly one.
    std::vector<std::string> previewed;
};

// The steps build on one another: futures sell goes from 250 to 300, a change to 400 is refused,
// and then options buy goes from 40 to 45 while the 300 must survive.
TEST_F(BranchLimitsPage, ACorporateManagerReadsABranchAndChangesOneLimit) {
    SeedBranch12();
    Open();
    EXPECT_EQ(gApp.GetWindow(WT_BRANCH_LIMITS, 0), page);
    // The host has branches 1 and 2 of its own; only 12 comes from the seeding.
    EXPECT_EQ(Branches(), (std::vector<std::string>{"1", "2", "12"}));
    EXPECT_TRUE(hand->Enabled(IDC_BL_ASK));
    EXPECT_TRUE(hand->Enabled(IDC_BL_UPLOAD));
    // 5122: the member's characters over blanks, byte 45 zero.
    const auto lists = Sent(TC_BRANCH_LIST_REQ);
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].size(), 46u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lists[0].data() + 40), 5), "M0001");
    EXPECT_EQ(lists[0][45], 0);

    ReadBranch("12");
    EXPECT_EQ(hand->Text(IDC_BL_BRANCH_NAME), "NORTH DESK");
    // An unlimited side is seen in three places: the text, the ticked box, and the field for a new
    // amount being disabled.
    EXPECT_EQ(hand->Text(IDC_BL_FUT_BUY_SET), "Unlimited");
    EXPECT_EQ(hand->Text(IDC_BL_FUT_BUY_USED), "");
    EXPECT_EQ(page->IsDlgButtonChecked(IDC_BL_FUT_BUY_UNLIMITED), static_cast<UINT>(BST_CHECKED));
    EXPECT_FALSE(hand->Enabled(IDC_BL_FUT_BUY_NEW));
    EXPECT_EQ(hand->Text(IDC_BL_FUT_SELL_SET), "250.00");
    EXPECT_EQ(hand->Text(IDC_BL_FUT_SELL_USED), "10.00");
    EXPECT_EQ(page->IsDlgButtonChecked(IDC_BL_FUT_SELL_UNLIMITED), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_TRUE(hand->Enabled(IDC_BL_FUT_SELL_NEW));
    EXPECT_EQ(hand->Text(IDC_BL_OPT_BUY_SET), "40.00");
    EXPECT_EQ(hand->Text(IDC_BL_OPT_SELL_USED), "2.50");
    EXPECT_TRUE(hand->Enabled(IDC_BL_MODIFY));
    EXPECT_TRUE(hand->Enabled(IDC_BL_PRINT));
    const auto asks = Sent(TC_BRANCH_LIMITS_REQ);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].size(), 136u);
    EXPECT_EQ(ReadBE16(asks[0].data() + 70), 12);

    // One box changed: the other limits go back as received.
    hand->Type(IDC_BL_FUT_SELL_NEW, "300");
    hand->Click(IDC_BL_MODIFY);
    EXPECT_EQ(page->AnswerState(), 1);
    ASSERT_TRUE(WaitStatus("Modify Successful"));
    const auto sets = Sent(TC_BRANCH_LIMITS_SET_REQ);
    ASSERT_EQ(sets.size(), 1u);
    const testhost::Bytes& m = sets[0];
    ASSERT_EQ(m.size(), 136u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 45), 10), "NORTH DESK");
    EXPECT_EQ(ReadBE16(m.data() + 70), 12);
    // Futures come first, with set buy and sell at 72 and 80 and used buy and sell at 88 and 96.
    // Options follow, with set at 104 and 112 and used sell at 128. Only byte 80 differs from what
    // was read.
    EXPECT_EQ(BlAt(m, 72), -1.0);
    EXPECT_EQ(BlAt(m, 80), 300 * kBlLakh);
    EXPECT_EQ(BlAt(m, 88), -1.0);
    EXPECT_EQ(BlAt(m, 96), 10 * kBlLakh);
    EXPECT_EQ(BlAt(m, 104), 40 * kBlLakh);
    EXPECT_EQ(BlAt(m, 112), -1.0);
    EXPECT_EQ(BlAt(m, 128), 2.5 * kBlLakh);
    // The message alone does not show that the host took it, so its table is read too.
    const auto kept = host.GetOrderValueLimits("M0001", 12, 0);
    EXPECT_EQ(kept.limit[0][1], 300 * kBlLakh);
    EXPECT_EQ(kept.limit[0][0], -1.0);
    EXPECT_EQ(kept.limit[1][0], 40 * kBlLakh);
    EXPECT_EQ(hand->Text(IDC_BL_FUT_SELL_SET), "300.00");

    // The host's refusal: its text cut after its last full stop, Modify enabled again.
    host.ScriptBranchLimitsError(1, 16300, "Limits are frozen. Call the desk");
    hand->Type(IDC_BL_FUT_SELL_NEW, "400");
    hand->Click(IDC_BL_MODIFY);
    ASSERT_TRUE(WaitStatus("Limits are frozen."));
    EXPECT_TRUE(hand->Enabled(IDC_BL_MODIFY));
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 12, 0).limit[0][1], 300 * kBlLakh);
    // The refused 400 was never the branch's: the next Modify, which names only the options buy,
    // sends the futures sell as the host holds it.
    hand->Type(IDC_BL_FUT_SELL_NEW, "");
    hand->Type(IDC_BL_OPT_BUY_NEW, "45");
    hand->Click(IDC_BL_MODIFY);
    ASSERT_TRUE(WaitStatus("Modify Successful"));
    EXPECT_EQ(BlAt(Sent(TC_BRANCH_LIMITS_SET_REQ).back(), 80), 300 * kBlLakh);
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 12, 0).limit[0][1], 300 * kBlLakh);
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 12, 0).limit[1][0], 45 * kBlLakh);
}

// The other member's answer has the same branch number, 12, so the member is what tells it from
// the page's own.
TEST_F(BranchLimitsPage, AnAnswerForAnotherMemberIsNeitherShownNorCalledASuccess) {
    SeedBranch12();
    Open();
    ReadBranch("12");
    host.HoldUserLimitsAnswers(true);
    hand->Type(IDC_BL_FUT_SELL_NEW, "300");
    hand->Click(IDC_BL_MODIFY);
    // The page's own request must have reached the host and be held there first; otherwise the
    // foreign answer would not meet a waiting page.
    ASSERT_TRUE(PumpUntil([&] { return host.HeldUserLimitsAnswers() == 1; }));
    // Another member's 5717 for the same branch number, while this page waits for its own.
    host.SetBranchName("M0002", 12, "SOMEONE ELSE");
    ASSERT_TRUE(host.SendBranchLimitsAnswer("M0002", 12));
    // Nothing is expected to change, so there is no condition to wait for; a fixed time gives the
    // message its chance to arrive.
    QTest::qWait(200);
    platform::PumpMessages();
    EXPECT_EQ(Status(), "Sending Message To Host - Please wait.");
    EXPECT_EQ(hand->Text(IDC_BL_BRANCH_NAME), "NORTH DESK");
    EXPECT_EQ(hand->Text(IDC_BL_FUT_SELL_SET), "250.00");
    // The page's own answer, let go now, still completes the change, which shows that the foreign
    // one did not use up the wait.
    host.HoldUserLimitsAnswers(false);
    ASSERT_TRUE(WaitStatus("Modify Successful"));
    EXPECT_EQ(hand->Text(IDC_BL_FUT_SELL_SET), "300.00");
}

// The cases share one host and their branches add up: 2 at first, then 99, then 100. Their order
// matters.
TEST_F(BranchLimitsPage, TheBranchListIsTakenBelowAHundredAndOnlyWithinItsBytes) {
    LogOnManager();
    struct Case {
        const char* name;
        std::vector<int16_t> add;
        int16_t claim;  // -1: the count as sent
        size_t entries;
        const char* status;
    };
    std::vector<int16_t> upTo99;
    // Branches 3 to 99 are 97 more, which with the host's 1 and 2 make 99, the longest list taken.
    for (int16_t b = 3; b <= 99; ++b) upTo99.push_back(b);
    const Case cases[] = {
        {"a count beyond its bytes", {}, 50, 0, "Error in response - Please Try Again "},
        {"99 branches", upTo99, -1, 99, ""},
        {"100 branches", {100}, -1, 0, "Error in response - Please Try Again "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.AddBranches("M0001", c.add);
        if (c.claim >= 0) host.ScriptBranchListCount(c.claim);
        // The sheet is opened anew for each case because the list is asked for on opening.
        OpenSheet();
        EXPECT_EQ(Branches().size(), c.entries);
        EXPECT_EQ(Status(), c.status);
        // A refused list is dropped whole, not cut to the first 99, and leaves the Ok button
        // disabled.
        EXPECT_EQ(hand->Enabled(IDC_BL_ASK), c.entries > 0);
        ClosePage();
    }
    // The host did hold all 100, so the last empty list came from the page's bound and not from
    // failed additions.
    EXPECT_EQ(host.BranchCount("M0001"), 100u);
}

class BranchLimitsUpload : public BranchLimitsPage {
protected:
    void SetUp() override {
        BranchLimitsPage::SetUp();
        if (HasFatalFailure()) return;
        host.AddBranches("M0001", {12});
        Open();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(hand->Enabled(IDC_BL_UPLOAD));
        // Drops the traffic of logging on and opening, leaving what the upload sends.
        host.ClearReceived();
    }
    // Returns without waiting for the upload, so a test can look at the page or press Stop while a
    // line is pending.
    void Upload(const fs::path& path) {
        hand->Type(IDC_BL_UPLOAD_FILE, path.string());
        hand->Click(IDC_BL_UPLOAD);
    }
    // True once the upload has ended, whether it ran through or was stopped; the status text tells
    // which.
    bool Finished() {
        return PumpUntil([&] { return !page->IsUploading(); });
    }
};

TEST_F(BranchLimitsUpload, EachLineGetsItsResultAndTheFileComesBackWithThem) {
    // Two good lines surround ten with one thing wrong each, plus an empty line. The last has
    // spaces around its fields, "UNLIMITED" in capitals and no line end.
    const std::string content =
        "M0001,12,Unlimited,10.5,0,1000\n"
        "M00011,12,1,1,1,1\n"
        "M0001,0,1,1,1,1\n"
        "M0001,1000,1,1,1,1\n"
        "M0001,12a,1,1,1,1\n"
        "M0001,12,1,-1,1,1\n"
        "M0001,12,1,1234567890,1,1\n"
        "M0001,12,1,1,1,1,old\n"
        "M0001,12,1,1,1,1,old,more\n"
        "M0001,12\n"
        "M0001,12,1,1,1,\n"
        "\n"
        " M0001 , 2 ,UNLIMITED, 5 ,6,7";
    // The result goes in the seventh field. A text already there is replaced and makes the line
    // fail, a later field stays, and a short line is filled with commas first: "M0001,12" becomes
    // "M0001,12,,,,,30020". The empty line is kept but not counted, hence 12 records from 13
    // lines.
    const std::string back =
        "M0001,12,Unlimited,10.5,0,1000,Success\n"
        "M00011,12,1,1,1,1,16041\n"
        "M0001,0,1,1,1,1,16054\n"
        "M0001,1000,1,1,1,1,16054\n"
        "M0001,12a,1,1,1,1,16054\n"
        "M0001,12,1,-1,1,1,30022\n"
        "M0001,12,1,1234567890,1,1,30022\n"
        "M0001,12,1,1,1,1,33300\n"
        "M0001,12,1,1,1,1,33300,more\n"
        "M0001,12,,,,,30020\n"
        "M0001,12,1,1,1,,30026\n"
        "\n"
        " M0001 , 2 ,UNLIMITED, 5 ,6,7,Success";
    const fs::path p = WriteFile("branches.csv", content);
    Upload(p);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Status(),
              "Upload process finished. See file for details. (12 Records Processed: 2 Successful: 10 Failed)");
    EXPECT_EQ(limitstest::WithoutCr(limitstest::Slurp(p)), back);
    const auto sets = Sent(TC_BRANCH_LIMITS_SET_REQ);
    // Twelve records but two requests: the ten failed lines got their codes without being sent.
    ASSERT_EQ(sets.size(), 2u);
    // The first line's request: member, branch and the four set limits; name and used 0.
    const testhost::Bytes& m = sets[0];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 40), 5), "M0001");
    EXPECT_EQ(m[45], 0);
    EXPECT_EQ(ReadBE16(m.data() + 70), 12);
    EXPECT_EQ(BlAt(m, 72), -1.0);
    // 10.5 times 10000000 is 105000000, and the 1000 of the last field becomes 10000000000.
    EXPECT_EQ(BlAt(m, 80), 105000000.0);
    EXPECT_EQ(BlAt(m, 104), 0.0);
    EXPECT_EQ(BlAt(m, 112), 10000000000.0);
    EXPECT_EQ(BlAt(m, 88), 0.0);
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 12, 0).limit[1][1], 10000000000.0);
    // "UNLIMITED" is taken in capitals as well, and " 5 " is read without its spaces although the
    // file keeps them.
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 2, 0).limit[0][0], -1.0);
    EXPECT_EQ(host.GetOrderValueLimits("M0001", 2, 0).limit[0][1], 5 * kBlLakh);
    EXPECT_EQ(hand->Text(IDC_BL_UPLOAD), "Upload");
    EXPECT_TRUE(hand->Enabled(IDC_BL_BRANCHES));
}

TEST_F(BranchLimitsUpload, HostErrorSixteen488StopsTheUploadAtItsLine) {
    // The 2 counts requests from this call on, so the first line succeeds and the second is
    // refused.
    host.ScriptBranchLimitsError(2, 16488, "Upload suspended.");
    const fs::path p = WriteFile("stop.txt", "M0001,12,1,1,1,1\nM0001,2,1,1,1,1\nM0001,1,1,1,1,1\n");
    Upload(p);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Status(), "Upload process stopped. See file for details. (2 Records Processed: 1 Successful: 1 Failed)");
    // Other failures let the upload go on to the next line; after this code the third line is
    // neither sent nor marked.
    EXPECT_EQ(limitstest::WithoutCr(limitstest::Slurp(p)), "M0001,12,1,1,1,1,Success\nM0001,2,1,1,1,1,16488\nM0001,1,1,1,1,1\n");
    EXPECT_EQ(Sent(TC_BRANCH_LIMITS_SET_REQ).size(), 2u);
}

TEST_F(BranchLimitsUpload, StopWhileALineWaitsCountsItFailedAndLeavesItWithoutResult) {
    const fs::path p = WriteFile("held.csv", "M0001,12,1,1,1,1\nM0001,2,1,1,1,1\nM0001,1,1,1,1,1\n");
    // Holding must begin before the upload, or the first answer could be through before the test
    // looks.
    host.HoldUserLimitsAnswers(true);
    Upload(p);
    EXPECT_EQ(hand->Text(IDC_BL_UPLOAD), "Stop");
    EXPECT_FALSE(hand->Enabled(IDC_BL_BRANCHES));
    ASSERT_TRUE(PumpUntil([&] { return host.HeldUserLimitsAnswers() == 1; }));
    // Letting go and holding again at once releases the first line's answer and catches the
    // second's.
    host.HoldUserLimitsAnswers(false);
    host.HoldUserLimitsAnswers(true);
    ASSERT_TRUE(PumpUntil([&] { return host.HeldUserLimitsAnswers() == 1; }));
    // The second line waits; another member's 5717 meanwhile is not its answer.
    ASSERT_TRUE(host.SendBranchLimitsAnswer("M0002", 2));
    QTest::qWait(200);
    platform::PumpMessages();
    EXPECT_TRUE(page->IsUploading());
    // The upload button doubles as Stop while an upload runs, and the stop is expected to be
    // complete when the click returns.
    hand->Click(IDC_BL_UPLOAD);
    EXPECT_FALSE(page->IsUploading());
    EXPECT_EQ(Status(), "Upload process stopped. See file for details. (2 Records Processed: 1 Successful: 1 Failed)");
    EXPECT_EQ(limitstest::WithoutCr(limitstest::Slurp(p)), "M0001,12,1,1,1,1,Success\nM0001,2,1,1,1,1\nM0001,1,1,1,1,1\n");
    EXPECT_TRUE(hand->Enabled(IDC_BL_BRANCHES));
    // The second line's answer now arrives after the stop. The file must stay as it was, without a
    // late "Success".
    host.HoldUserLimitsAnswers(false);
    QTest::qWait(100);
    platform::PumpMessages();
    EXPECT_EQ(limitstest::WithoutCr(limitstest::Slurp(p)), "M0001,12,1,1,1,1,Success\nM0001,2,1,1,1,1\nM0001,1,1,1,1,1\n");
}

TEST_F(BranchLimitsPage, PrintHandsThePreviewTheTwentyTwoLines) {
    SeedBranch12();
    Open();
    ReadBranch("12");
    hand->Click(IDC_BL_PRINT);
    // The hook runs within the click, so no wait is needed before counting.
    ASSERT_EQ(previews, 1);
    ASSERT_EQ(previewed.size(), 22u);
    const std::string rule(92, '-');
    const std::string blank;
    // The title and closing text come first, then twenty lines of body. Labels are padded so that
    // set amounts start at column 44 (20 + 9 + 15 or 20 + 10 + 14) and used amounts at 63; an
    // empty used amount still leaves the padding.
    const std::vector<std::string> expected = {
        "BRANCH ORDER VALUE LIMIT",
        "End of Report",
        blank,
        rule,
        std::string(30, ' ') + "Branch Id  12    Branch Name  NORTH DESK",
        rule,
        blank,
        std::string(44, ' ') + "Set Limit          Used Limit",
        std::string(44, ' ') + "( Lakhs)        ( Lakhs)",
        blank,
        std::string(15, ' ') + "FUTURES",
        blank,
        std::string(20, ' ') + "Buy Limit" + std::string(15, ' ') + "Unlimited" + std::string(10, ' '),
        std::string(20, ' ') + "Sell Limit" + std::string(14, ' ') + "250.00" + std::string(13, ' ') + "10.00",
        blank,
        std::string(15, ' ') + "OPTIONS",
        blank,
        std::string(20, ' ') + "Buy Limit" + std::string(15, ' ') + "40.00" + std::string(14, ' '),
        std::string(20, ' ') + "Sell Limit" + std::string(14, ' ') + "Unlimited" + std::string(10, ' ') + "2.50",
        blank,
        blank,
        rule,
    };
    EXPECT_EQ(previewed, expected);
}

}  // namespace
