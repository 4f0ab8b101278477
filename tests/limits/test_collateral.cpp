// The collateral limit page and its view as a corporate manager of a category 2 member works
// them: the sheet opened by Ctrl+Shift+L and turned to the page by Ctrl+Page Down, the codes
// picked with the Down key, amounts typed and buttons clicked, against the test host's codes;
// the view opened by "View &All", its columns clicked, exported through the file dialog hook and
// printed through the print dialog hook.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QTreeView>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/wire.h"
#include "limits/collaterallimit.h"
#include "limits/collateralview.h"
#include "limits/ordlim.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "tests/common/modal_dialog.h"
#include "tests/limits/userlimits_fixture.h"
#include "testhost/orderbook.h"

namespace {

using namespace resources;
namespace fs = std::filesystem;

// One unit of the amounts on screen: a limit held as 25 * kClLakh shows as "25.00", and 12.5 typed
// into the box is sent as 125000000.
constexpr double kClLakh = 10000000.0;
using Code = testhost::CTestHost::CollateralCode;

// Open() must run first in every test: it logs on, finds the page and fills both page and hand,
// which the other helpers use without a check. ReadCode() then brings one code's limits to the
// screen, and Sent() shows what the host received for it.
class CollateralPage : public limitstest::UsrBrSheetFixture {
protected:
    // The hand works on the page, so both go before the base class takes its own things down. The
    // print hook is cleared here because the tests' hooks capture local variables by reference,
    // which are gone once the test body returns.
    void TearDown() override {
        page = nullptr;
        hand.reset();
        platform::SetPrintDialogHook(nullptr);
        UsrBrSheetFixture::TearDown();
    }
    // Three codes: a trading member with 25 lakhs set and no used limit, a participant unlimited
    // with 25 lakhs used, and a trading member of 7.5 lakhs with 2 used.
    static std::vector<Code> ThreeCodes() {
        // In the last two columns, set and used, -1 stands for unlimited and -10 for not
        // applicable. The page shows them as "Unlimited" and "N.A".
        return {{"TM001", 'T', "ALPHA TRADERS", 25 * kClLakh, -10},
                {"PT002", 'P', "BETA PARTNERS", -1, 25 * kClLakh},
                {"TM003", 'T', "GAMMA HOUSE", 7.5 * kClLakh, 2 * kClLakh}};
    }
    // The sheet opened and turned to the collateral page, its code list answered.
    void Open(const std::vector<Code>& codes) {
        // The host gets its codes before the logon, so they are in place when the page asks for
        // its list.
        host.SetCollateralCodes("M0001", codes);
        LogOnManager();
        // A failed ASSERT inside LogOnManager leaves only that function, so the failure has to be
        // looked for here before going on.
        if (HasFatalFailure()) return;
        CUsrBrLimitsSheet* sheet = PressLimitsKey();
        ASSERT_NE(sheet, nullptr);
        limitstest::Hand sheetHand(*sheet);
        sheetHand.Key(Qt::Key_PageDown, Qt::ControlModifier);
        sheetHand.Key(Qt::Key_PageDown, Qt::ControlModifier);
        // The cast and the window check catch a sheet that holds another kind of page here, or one
        // that has no window yet.
        page = dynamic_cast<CCollateralLimitDlg*>(sheet->Page(LimitsPageKind::Collateral));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->GetSafeHwnd(), nullptr);
        hand = std::make_unique<limitstest::Hand>(*page);
        // The wait ends on a refused list as well as on a shown one, so tests of the failure can
        // use Open() too and check the state themselves.
        ASSERT_TRUE(PumpUntil([&] { return page->State() != CLS_LIST_SENT; }));
    }
    std::string Status() const { return hand->Text(IDC_CLT_STATUS); }
    bool WaitState(int state) {
        return PumpUntil([&] { return page->State() == state; });
    }
    // The code chosen by the Down key, then "&OK" clicked; waits for its limits.
    void ReadCode(const std::string& code) {
        auto* combo = dynamic_cast<QComboBox*>(hand->W(IDC_CLT_CODES));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        // Home puts the selection on the first code, so the walk down finds its target whichever
        // code was read before.
        QTest::keyClick(combo, Qt::Key_Home);
        platform::PumpMessages();
        // The bound is above the eighty codes the page accepts. A code that is not in the list
        // ends the loop at 90 presses and fails the comparison below instead of hanging the test.
        for (int i = 0; i < 90 && combo->currentText().toStdString() != code; ++i) {
            QTest::keyClick(combo, Qt::Key_Down);
            platform::PumpMessages();
        }
        ASSERT_EQ(combo->currentText().toStdString(), code);
        hand->Click(IDC_CLT_ASK);
        ASSERT_TRUE(WaitState(CLS_DETAILS_SHOWN));
        // The code shown is compared too, so that details left from an earlier code cannot pass
        // for the answer.
        ASSERT_EQ(hand->Text(IDC_CLT_CODE), code);
    }
    // Bodies of the received frames that carry this code, counted from the last ClearReceived(),
    // or from the start if a test never clears.
    std::vector<testhost::Bytes> Sent(int16_t c) const {
        std::vector<testhost::Bytes> out;
        for (const auto& f : host.Received())
            if (f.Code() == c) out.push_back(f.body);
        return out;
    }
    std::vector<std::string> Codes() const {
        std::vector<std::string> out;
        auto* combo = dynamic_cast<QComboBox*>(hand->W(IDC_CLT_CODES));
        // Reads the items by index, which leaves the selection and the page's state as they were.
        for (int i = 0; combo != nullptr && i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
        return out;
    }

    // Null until Open() has found the page. The fixture does not own it.
    CCollateralLimitDlg* page = nullptr;
    std::unique_ptr<limitstest::Hand> hand;
};

TEST_F(CollateralPage, CodesAndTheirLimitsShowWithTheLabelsOfTheirKind) {
    Open(ThreeCodes());
    EXPECT_EQ(gApp.GetWindow(WT_COLLATERAL_LIMIT, 0), page);
    EXPECT_EQ(page->State(), CLS_LIST_SHOWN);
    // The host was given TM001, PT002, TM003; the page lists them in order of code.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"PT002", "TM001", "TM003"}));
    EXPECT_TRUE(hand->Enabled(IDC_CLT_VIEW_ALL));
    const auto lists = Sent(TC_COLLATERAL_LIST_REQ);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].size(), 46u);

    struct Case {
        const char* code;
        const char* codeLabel;
        const char* nameLabel;
        const char* name;
        const char* set;
        const char* used;
        const char* remaining;
    };
    // Remaining is set less used, 7.50 - 2.00 = 5.50, only when both are amounts. An unlimited set
    // limit makes it "Unlimited", and a used limit that does not apply makes it "N.A".
    const Case cases[] = {
        {"PT002", "Participant ID", "Participant Name", "BETA PARTNERS", "Unlimited", "25.00", "Unlimited"},
        {"TM001", "TM ID", "TM Name", "ALPHA TRADERS", "25.00", "N.A", "N.A"},
        {"TM003", "TM ID", "TM Name", "GAMMA HOUSE", "7.50", "2.00", "5.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ReadCode(c.code);
        EXPECT_EQ(hand->Text(IDC_CLT_CODE_LABEL), c.codeLabel);
        EXPECT_EQ(hand->Text(IDC_CLT_NAME_LABEL), c.nameLabel);
        EXPECT_EQ(hand->Text(IDC_CLT_NAME), c.name);
        EXPECT_EQ(hand->Text(IDC_CLT_SET), c.set);
        EXPECT_EQ(hand->Text(IDC_CLT_USED), c.used);
        EXPECT_EQ(hand->Text(IDC_CLT_REMAINING), c.remaining);
        EXPECT_TRUE(hand->Enabled(IDC_CLT_MODIFY));
        EXPECT_EQ(Status(), "");
    }
    // 5304: blanks throughout but for the code, the member, the user id and a zero used limit.
    const auto asks = Sent(TC_COLLATERAL_LIMIT_REQ);
    ASSERT_EQ(asks.size(), 3u);
    // The cases are read in turn with one request each, so the third request is the one for TM003.
    const testhost::Bytes& m = asks[2];
    ASSERT_EQ(m.size(), 116u);
    // Five characters of member, then the code padded with blanks to thirteen.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 40), 18), "M0001TM003        ");
    // These eight bytes carry the set limit in a modification. In a request to read they stay
    // blanks and are not a number.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 58), 8), std::string(8, ' '));
    EXPECT_EQ(ReadLimitDouble(m.data() + 66), 0.0);
    EXPECT_EQ(ReadBE32(m.data() + 106), 0u);
    EXPECT_EQ(ReadBE32(m.data() + 110), 20u);
    EXPECT_EQ(m[114], ' ');
}

TEST_F(CollateralPage, TheNewLimitBoxKeepsSixDigitsBeforeThePointAndTwoAfter) {
    Open(ThreeCodes());
    ReadCode("TM003");
    struct Case {
        const char* typed;
        const char* kept;
    };
    // Characters that do not fit are dropped one by one and the rest is kept: in "12a.5.1" the
    // letter and the second point go, which leaves 12.51. The seventh digit of "1234567" and the
    // third decimal of "1.234" go the same way.
    for (const Case& c : {Case{"1234567", "123456"}, Case{"12345.6", "12345.6"}, Case{"1234.56", "1234.56"},
                          Case{"1.234", "1.23"}, Case{"12a.5.1", "12.51"}}) {
        SCOPED_TRACE(c.typed);
        hand->Type(IDC_CLT_NEW, c.typed);
        EXPECT_EQ(hand->Text(IDC_CLT_NEW), c.kept);
        // An amount and the "Unlimited" tick exclude each other, so text in the box disables the
        // tick until the box is empty again.
        EXPECT_FALSE(hand->Enabled(IDC_CLT_UNLIMITED));
    }
    hand->Type(IDC_CLT_NEW, "");
    EXPECT_TRUE(hand->Enabled(IDC_CLT_UNLIMITED));
}

TEST_F(CollateralPage, ModifySendsTheLimitAndTheHostKeepsIt) {
    Open(ThreeCodes());
    struct Case {
        const char* name;
        const char* code;
        bool tick;
        const char* typed;
        double sent;
        double used;
        const char* shown;
    };
    // The used limit goes back to the host as it came, markers included: TM001 sends -10 again.
    // The set limit is -1 for unlimited, or the typed amount times kClLakh.
    const Case cases[] = {
        {"the box ticked", "TM003", true, "", -1.0, 2 * kClLakh, "Unlimited"},
        {"a typed amount, used not applicable", "TM001", false, "12.5", 12.5 * kClLakh, -10.0, "12.50"},
        // "Unlimited" shown and the box empty stays unlimited (its text would convert to 0).
        {"unlimited shown, box empty", "PT002", false, "", -1.0, 25 * kClLakh, "Unlimited"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadCode(c.code);
        // Cleared after the code is read, so that what is counted below belongs to this
        // modification alone.
        host.ClearReceived();
        if (c.tick) hand->Click(IDC_CLT_UNLIMITED);
        if (*c.typed != 0) hand->Type(IDC_CLT_NEW, c.typed);
        hand->Click(IDC_CLT_MODIFY);
        ASSERT_TRUE(PumpUntil([&] { return Status() == "Modify successful."; })) << Status();
        const auto sets = Sent(TC_COLLATERAL_LIMIT_SET_REQ);
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sets[0].data() + 45), 5), c.code);
        // Exact comparison is sound here, because 125000000 and -1 have exact values as doubles.
        EXPECT_EQ(ReadLimitDouble(sets[0].data() + 58), c.sent);
        EXPECT_EQ(ReadLimitDouble(sets[0].data() + 66), c.used);
        // Checked in the host's own store, and then on the page, which must show the new limit
        // without the test reading the code again.
        EXPECT_EQ(host.GetCollateralCode("M0001", c.code).set, c.sent);
        EXPECT_EQ(hand->Text(IDC_CLT_SET), c.shown);
    }
}

TEST_F(CollateralPage, MoreThanEightyCodesAreRefused) {
    std::vector<Code> many;
    // Codes C1000 to C1080, one more than eighty. The list is refused as a whole; the first eighty
    // are not shown.
    for (int i = 0; i < 81; ++i) many.push_back({"C" + std::to_string(1000 + i), 'P', "NAME", -1, -10});
    Open(many);
    EXPECT_EQ(page->State(), CLS_LIST_FAILED);
    EXPECT_EQ(Status(), "Error in response - Please Try Again ");
    EXPECT_TRUE(Codes().empty());
}

TEST_F(CollateralPage, ASpreadOrdersAnswerRoutedHereChangesNothing) {
    Open(ThreeCodes());
    ReadCode("TM003");
    // A refused modification: the page waits in the failed state with the host's text.
    host.ScriptCollateralError(TC_COLLATERAL_LIMIT_SET_REQ, 16500, "Limit is locked. Try later");
    hand->Type(IDC_CLT_NEW, "9");
    hand->Click(IDC_CLT_MODIFY);
    ASSERT_TRUE(WaitState(CLS_MODIFY_FAILED));
    // The status shows the host's text up to its first full stop, so "Try later" is cut off.
    EXPECT_EQ(Status(), "Limit is locked.");
    // This text is the witness: a page that took the order's answer for its own would be expected
    // to alter the box, the limit shown or the state.
    hand->Type(IDC_CLT_NEW, "12");
    // The manager's spread order, refused by the host after its echo 2101.
    testhost::OrderSpec leg;
    leg.token = limitstest::FirstToken(host, "FUT");
    leg.volume = 50;
    leg.price = 10000;
    leg.userId = 20;
    leg.brokerId = "M0001";
    testhost::OrderSpec other = leg;
    other.side = 2;
    testhost::OrderRefusal refusal;
    refusal.error = 16606;
    host.ScriptOrderRefusal(2100, refusal);
    const size_t before = host.OrderMessages().size();
    host.PlaceSpread(testhost::BuildSpreadRequest(2100, {leg, other}, 0), 20);
    // Two new messages are awaited, the echo and the refusal, so both have left the host before
    // the page is examined.
    ASSERT_TRUE(PumpUntil([&] { return host.OrderMessages().size() >= before + 2; }));
    // A change that must not happen gives nothing to wait for, so the messages get a fixed time to
    // reach the page.
    QTest::qWait(300);
    platform::PumpMessages();
    EXPECT_EQ(page->State(), CLS_MODIFY_FAILED);
    EXPECT_EQ(hand->Text(IDC_CLT_NEW), "12");
    EXPECT_EQ(hand->Text(IDC_CLT_SET), "7.50");
}

TEST_F(CollateralPage, AnErrorWithNothingPendingShowsItsTextAndKeepsTheState) {
    Open(ThreeCodes());
    ReadCode("TM003");
    // The host's refusal of a request this page did not make.
    ASSERT_TRUE(host.SendHostMessage(
        testhost::BuildErrorAnswer(TC_COLLATERAL_LIMIT_RESP, 116, 16500, "Collateral file is being updated.")));
    ASSERT_TRUE(PumpUntil([&] { return Status() == "Collateral file is being updated."; }));
    // With no request pending, the error is only told. The details stay and can still be modified,
    // unlike after a refused modification, which moves the page to CLS_MODIFY_FAILED.
    EXPECT_EQ(page->State(), CLS_DETAILS_SHOWN);
    EXPECT_EQ(hand->Text(IDC_CLT_SET), "7.50");
    EXPECT_TRUE(hand->Enabled(IDC_CLT_MODIFY));
}

TEST_F(CollateralPage, PrintHandsThePositionLimitLines) {
    Open(ThreeCodes());
    ReadCode("PT002");
    std::vector<std::string> printed;
    // The lines are copied while the print dialog would be up. IDCANCEL then ends the job, so the
    // test needs no printer.
    platform::SetPrintDialogHook([&](PrintDialogChoice*) {
        printed = CPrintView::Get().m_Lines;
        return IDCANCEL;
    });
    hand->Click(IDC_CLT_PRINT);
    ASSERT_EQ(printed.size(), 8u);
    EXPECT_NE(printed[0].find("               POSITION LIMIT               "), std::string::npos);
    EXPECT_EQ(printed[1], "END OF REPORT");
    EXPECT_EQ(printed[2], std::string(102, '-'));
    EXPECT_EQ(printed[3], "TM/PART ID  TM/PART NAME                     SetLt(Rs.in Lakhs) UsedLt(Rs.in Lakhs) "
                          "RemLt(Rs.in Lakhs)");
    // The row has fixed columns and writes "UL" for an unlimited amount, which the last line of
    // the report explains.
    EXPECT_EQ(printed[5], "PT002        BETA PARTNERS                   UL                  25.00               UL        ");
    EXPECT_EQ(printed[7], "UL  -->   Unlimited");
    EXPECT_EQ(Status(), "");
}

class CollateralView : public CollateralPage {
protected:
    // "View &All" clicked; look() runs while the view is up, once its list has come.
    void WithView(const std::function<void(CCollateralLimitView&, limitstest::Hand&)>& look) {
        // The click does not return while the modal view is open, so the checks are passed in as a
        // second function that runs meanwhile. The result tells whether it ran at all, without
        // which a view that never opened would pass unnoticed.
        const bool looked = modaltest::WithModalDialog<CCollateralLimitView>(
            [&] { hand->Click(IDC_CLT_VIEW_ALL); },
            [&](CCollateralLimitView& view) {
                limitstest::Hand h(view);
                // Export is enabled once the rows have come, which makes it the sign that the list
                // can be read.
                ASSERT_TRUE(PumpUntil([&] { return h.Enabled(IDC_CLTV_EXPORT); }));
                look(view, h);
            });
        EXPECT_TRUE(looked);
    }
    static void ClickHeader(limitstest::Hand& h, int column) {
        auto* view = qobject_cast<QTreeView*>(h.W(IDC_CLTV_LIST));
        ASSERT_NE(view, nullptr);
        QHeaderView* header = view->header();
        // The middle of the column's heading is clicked, away from its edges, where a press would
        // start a resize.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
        platform::PumpMessages();
    }
};

TEST_F(CollateralView, RowsFromThreeAnswersSortByTheClickedColumn) {
    std::vector<Code> codes = {{"TM007", 'T', "ETA", 3 * kClLakh, -10},   {"TM002", 'T', "BETA", -1, -10},
                               {"PT005", 'P', "EPSILON", 50 * kClLakh, 0}, {"TM001", 'T', "ALPHA", 1 * kClLakh, -10},
                               {"PT004", 'P', "DELTA", 2.5 * kClLakh, 0},  {"TM006", 'T', "ZETA", -1, -10},
                               {"PT003", 'P', "GAMMA", 10 * kClLakh, 0}};
    Open(codes);
    WithView([&](CCollateralLimitView& view, limitstest::Hand& h) {
        EXPECT_EQ(gApp.GetWindow(WT_COLLATERAL_LIMIT_VIEW, 0), &view);
        const auto asks = Sent(TC_COLLATERAL_VIEW_REQ);
        ASSERT_EQ(asks.size(), 1u);
        ASSERT_EQ(asks[0].size(), 414u);
        EXPECT_EQ(ReadBE32(asks[0].data()), 20u);
        EXPECT_EQ(h.Headings(IDC_CLTV_LIST), (std::vector<std::string>{"TM/Participant ID", "TM/Participant Name", "Set Limit"}));
        EXPECT_EQ(h.Text(IDC_CLTV_MEMBER_ID), "M0001");
        // Before any click the rows stand in ascending order of ID, though the host holds them
        // unsorted.
        EXPECT_EQ(h.Column(IDC_CLTV_LIST, 0),
                  (std::vector<std::string>{"PT003", "PT004", "PT005", "TM001", "TM002", "TM006", "TM007"}));
        EXPECT_EQ(h.Column(IDC_CLTV_LIST, 2),
                  (std::vector<std::string>{"10.00", "2.50", "50.00", "1.00", "Unlimited", "Unlimited", "3.00"}));
        // Limits sort by value, largest first, with unlimited above every amount. Compared as
        // text, "3.00" would come before "10.00".
        ClickHeader(h, 2);
        EXPECT_EQ(h.Column(IDC_CLTV_LIST, 2),
                  (std::vector<std::string>{"Unlimited", "Unlimited", "50.00", "10.00", "3.00", "2.50", "1.00"}));
        // The directions differ by column here: the IDs go to descending, while the names below
        // come up ascending.
        ClickHeader(h, 0);
        EXPECT_EQ(h.Column(IDC_CLTV_LIST, 0),
                  (std::vector<std::string>{"TM007", "TM006", "TM002", "TM001", "PT005", "PT004", "PT003"}));
        ClickHeader(h, 1);
        EXPECT_EQ(h.Column(IDC_CLTV_LIST, 1),
                  (std::vector<std::string>{"ALPHA", "BETA", "DELTA", "EPSILON", "ETA", "GAMMA", "ZETA"}));
    });
    // Closing the view must also take it out of the application's table of windows.
    EXPECT_EQ(gApp.GetWindow(WT_COLLATERAL_LIMIT_VIEW, 0), nullptr);
}

TEST_F(CollateralView, AnAnswerClaimingMoreRecordsThanItHoldsIsReadToItsEnd) {
    // The host will announce 40 records but send the three it has. The view must stop at the end
    // of the data and make no rows from bytes beyond it.
    host.ScriptCollateralViewCount(40);
    Open(ThreeCodes());
    WithView([&](CCollateralLimitView& view, limitstest::Hand& h) {
        EXPECT_EQ(view.Rows().size(), 3u);
        EXPECT_EQ(h.Column(IDC_CLTV_LIST, 0), (std::vector<std::string>{"PT002", "TM001", "TM003"}));
    });
}

TEST_F(CollateralView, TheExportKeepsEachFieldInItsColumnAndFormulasInert) {
    // One name holds the separator itself, the other begins like a spreadsheet formula.
    Open({{"TM001", 'T', "SMITH, JONES", 25 * kClLakh, -10}, {"TM002", 'T', "=SUM(A1:A9)", -1, -10}});
    const fs::path out = Files() / "CollateralLimitExport.csv";
    const fs::path nowhere = Files() / "missing" / "CollateralLimitExport.csv";
    WithView([&](CCollateralLimitView&, limitstest::Hand& h) {
        AnswerFileDialogsWith(out.string());
        h.Click(IDC_CLTV_EXPORT);
        std::string text = limitstest::Slurp(out);
        // Carriage returns are removed so that the comparison does not depend on the line ending
        // written.
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        // The name with a comma is quoted to stay one field. The one that begins with "=" gets an
        // apostrophe in front, so that a spreadsheet takes it as text.
        EXPECT_EQ(text, "TM/Participant ID,TM/Participant Name,Set Limit\n"
                        "TM001,\"SMITH, JONES\",25.00\n"
                        "TM002,'=SUM(A1:A9),Unlimited\n");
        EXPECT_EQ(h.Text(IDC_CLTV_STATUS), "");
        // A folder that is not there: the write fails and the status line says so.
        AnswerFileDialogsWith(nowhere.string());
        h.Click(IDC_CLTV_EXPORT);
        EXPECT_EQ(h.Text(IDC_CLTV_STATUS), "Failed to write to file.");
        // The missing folder must not be created by the attempt.
        EXPECT_FALSE(fs::exists(nowhere));

        std::vector<std::string> printed;
        platform::SetPrintDialogHook([&](PrintDialogChoice*) {
            printed = CPrintView::Get().m_Lines;
            return IDCANCEL;
        });
        h.Click(IDC_CLTV_PRINT);
        // Title, end line, member line, headings and one line for each of the two codes.
        ASSERT_EQ(printed.size(), 6u);
        EXPECT_EQ(printed[0], "COLLATERAL LIMIT VIEW");
        EXPECT_EQ(printed[1], "END OF REPORT");
        EXPECT_EQ(printed[2], " PCM_ID : M0001\tPCM_NAME : " + h.Text(IDC_CLTV_MEMBER_NAME));
        // The list's lines as PrintListControl lays them out, each behind a blank.
        EXPECT_EQ(printed[3].rfind(" TM/Participant ID   TM/Participant Name   Set Limit", 0), 0u) << printed[3];
        EXPECT_EQ(printed[4].front(), ' ');
        EXPECT_NE(printed[4].find("TM001   "), std::string::npos) << printed[4];
        EXPECT_NE(printed[4].find("SMITH, JONES"), std::string::npos) << printed[4];
        EXPECT_NE(printed[5].find("Unlimited"), std::string::npos) << printed[5];
    });
}

}  // namespace
