// Bulk trade cancellation (Ctrl+Shift+H) and modification (Ctrl+Shift+B) logged on as dealer 25
// through the real logon window against the test host: the requests on the wire, the credit that
// holds some back, the result file, the line checks and the modification's client checks.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/wire.h"
#include "offline/blktrdupld.h"
#include "platform/resource.h"
#include "resources/commandids.h"
#include "winbase/app.h"
#include "tests/common/modal_dialog.h"
#include "tests/limits/limits_fixture.h"

namespace {

using namespace resources;
using limitstest::Hand;
namespace fs = std::filesystem;

// Fixture for both bulk trade dialogs. A test writes a CSV into its own folder, works the modal
// dialog through WithDialog, then compares the .out file beside the input with the requests the
// host received. The host's credit and the settings in gApp are shared state, so a test that needs
// a given credit sets it and waits for it before the upload starts.
class BulkTrades : public limitstest::ClientMasterFixture {
protected:
    // The base set-up runs with logOnAtStart false, so the uploads are installed before dealer 25
    // logs on. A fatal failure in the base only returns from the base's own method, hence the
    // check before going on.
    void SetUp() override {
        logOnAtStart = false;
        ClientMasterFixture::SetUp();
        if (HasFatalFailure()) return;
        InstallBulkTradeUploads();
        // The process id keeps test processes running side by side out of each other's files.
        dir = fs::temp_directory_path() / ("bulktrades-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ASSERT_TRUE(LogOn(25, "Deal@025"));
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
        // Frames received during the logon are dropped, so later counts cover just what the test
        // itself causes.
        host.ClearReceived();
    }
    void TearDown() override {
        // Tests that ration the credit switch this off; it is put back before the base takes the
        // terminal down.
        host.SetAutoCredit(true);
        VEVARORADEre::SetCommandTarget(ID_BULK_TRADE_CANCELLATION, {});
        VEVARORADEre::SetCommandTarget(ID_BULK_TRADE_MODIFICATION, {});
        ClientMasterFixture::TearDown();
        std::error_code ec;
        // The error_code overloads keep a failed clean-up from throwing out of TearDown.
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    // Binary mode writes the line ends as given. The stream is a temporary, closed at the end of
    // its statement, so the file is complete on disk before its path is returned.
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // The dialog is modal, so the key press does not return until it closes; look therefore runs
    // as a callback while the dialog is up. A failed ASSERT inside look leaves just that callback,
    // and the test body after WithDialog still runs, which is why the tests keep the result in
    // looked and check it.
    template <typename Dialog>
    bool WithDialog(bool modification, const std::function<void(Dialog&, Hand&)>& look) {
        return modaltest::WithModalDialog<Dialog>(
            [&] { PressOnWatch(modification ? Qt::Key_B : Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier); },
            [&](Dialog& d) {
                Activate(d);
                Hand hand(d);
                look(d, hand);
            });
    }
    // Copies the bodies of the frames with this code in the order the host received them, so index
    // 0 is the first one sent.
    std::vector<testhost::Bytes> Requests(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const auto& f : host.Received())
            if (f.Code() == code) out.push_back(f.body);
        return out;
    }
    // Waiting for a count cannot show that nothing more follows. These extra rounds of messages
    // give a surplus request the chance to turn up before the count is checked again.
    void Settle() {
        for (int i = 0; i < 20; ++i) platform::PumpMessages();
    }
    // The result file's lines as written (each record ends CR CR LF on disk).
    static std::string Out(const std::string& input) {
        return limitstest::Slurp(fs::path(input).replace_extension(".out"));
    }
    // Cuts a fixed-width field with its padding blanks kept, so expected values must be padded
    // too. The caller must keep at + width within the body.
    static std::string Text(const testhost::Bytes& r, size_t at, size_t width) {
        return std::string(reinterpret_cast<const char*>(r.data() + at), width);
    }

    fs::path dir;
};

TEST_F(BulkTrades, FiveCancellationsWithCreditForThreeGoAsTheCreditComes) {
    // With automatic credit off, what may be sent is decided by the SendCredit calls alone.
    host.SetAutoCredit(false);
    ASSERT_TRUE(host.SendCredit(3));
    // The grant travels over the connection, so the upload must wait until the terminal has
    // counted it; otherwise it would start with another credit than the three meant here.
    ASSERT_TRUE(PumpUntil([&] { return gApp.m_Utility.GetSendCredit(1) == 3; }));
    // The first line fills its columns to their full widths of 8, 6 and 5 digits; the shorter ones
    // below show the padding.
    const std::string path = Write("cancel.csv",
                                   "12345678,123456,1,12345\n"
                                   "2001,17,2,25\n"
                                   "2002,17,1,25\n"
                                   "2003,17,2,25\n"
                                   "2004,17,1,25\n");
    const bool looked = WithDialog<CBlkTrdCxlUpld>(false, [&](CBlkTrdCxlUpld& d, Hand& hand) {
        hand.Type(IDC_BT_PATH, path);
        hand.Click(IDC_BTC_UPLOAD);
        // Five lines against a credit of 3: three requests go out and 5 - 3 = 2 stay pending, with
        // Upload and the path locked meanwhile.
        ASSERT_TRUE(PumpUntil([&] { return Requests(TC_TRADE_CANCEL_REQ).size() == 3; }));
        Settle();
        EXPECT_EQ(Requests(TC_TRADE_CANCEL_REQ).size(), 3u);
        EXPECT_EQ(d.PendingCount(), 2);
        EXPECT_EQ(hand.Text(IDC_BT_STATUS), "File Upload in progress...");
        EXPECT_FALSE(hand.Enabled(IDC_BTC_UPLOAD));
        EXPECT_FALSE(hand.Enabled(IDC_BT_PATH));
        // Lines still waiting have no result yet.
        const std::string blank(10, ' ');
        EXPECT_NE(Out(path).find("2003    ,17    ,2 ,25   ," + blank + "\r\r\n"), std::string::npos) << Out(path);
        // Five more credits cover the two waiting requests, which go without another click.
        ASSERT_TRUE(host.SendCredit(5));
        ASSERT_TRUE(PumpUntil([&] { return hand.Text(IDC_BT_STATUS) == "5 Success, 0 Error"; }));
        // The dialog can report success before the host has read the last frames, so their arrival
        // is waited for separately.
        EXPECT_TRUE(PumpUntil([&] { return Requests(TC_TRADE_CANCEL_REQ).size() == 5; }));
        EXPECT_TRUE(hand.Enabled(IDC_BTC_UPLOAD));
    });
    EXPECT_TRUE(looked);
    const std::string out = Out(path);
    // One record is 38 characters: columns of 8, 6, 2 and 5, four commas, a result of 10 and the
    // three line-end characters.
    EXPECT_EQ(out.substr(0, 38), "12345678,123456,1 ,12345, S        \r\r\n");
    // A successful line holds a single S and the other columns are digits, so counting the letter
    // counts the successes.
    EXPECT_EQ(std::count(out.begin(), out.end(), 'S'), 5);
    // The first request at its offsets.
    const testhost::Bytes r = Requests(TC_TRADE_CANCEL_REQ)[0];
    EXPECT_EQ(r.size(), static_cast<size_t>(kBulkTradeRequestLength));
    // Numbers are big-endian on the wire. The CSV's second column lies at 40, its first at 72 and
    // its fourth at 100, while the third goes as a character at 104. A cancellation leaves the
    // account fields blank.
    EXPECT_EQ(ReadBE32(r.data() + 40), 123456u);
    EXPECT_EQ(Text(r, 50, 10), std::string(10, ' '));
    EXPECT_EQ(ReadBE32(r.data() + 60), 0u);
    EXPECT_EQ(ReadBE32(r.data() + 72), 12345678u);
    EXPECT_EQ(ReadBE32(r.data() + 100), 12345u);
    EXPECT_EQ(r[104], '1');
    EXPECT_EQ(Text(r, 106, 10), std::string(10, ' '));
    // Equality, not a test of single bits: any right for group or others on the result file fails
    // this.
    EXPECT_EQ(fs::status(fs::path(path).replace_extension(".out")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(BulkTrades, EachLineIsCheckedAndTheFileKindsAreTold) {
    // Values too long for their column are cut, and the cut value is what gets reported: 123456789
    // becomes 12345678 and is refused with 27002. The fourth column is less even: 123456 at the
    // end of a line passes as 12345, but with a comma after it gives 27005. An extra fifth field
    // does no harm.
    const std::string path = Write("lines.CSV",
                                   "1,2,3,4\n"
                                   "0,123,1,11\n"
                                   "1,2,1,0\n"
                                   "1,2,1\n"
                                   "\n"
                                   "123456789,2,1,5\n"
                                   "1,2,1,5,xyz\n"
                                   "1,2,1,123456\n"
                                   "1,2,1,123456,\n"
                                   "1,1234567,1,5\n");
    fs::permissions(path, fs::perms::owner_read);
    // One dialog serves all the attempts, so each refusal must leave the path and Upload usable
    // for the next.
    const bool looked = WithDialog<CBlkTrdCxlUpld>(false, [&](CBlkTrdCxlUpld&, Hand& hand) {
        hand.Type(IDC_BT_PATH, Write("list.txt", "1,2,1,5\n"));
        hand.Click(IDC_BTC_UPLOAD);
        EXPECT_EQ(hand.Text(IDC_BT_STATUS), "Only .csv are allowed to upload.");
        hand.Type(IDC_BT_PATH, "");
        hand.Click(IDC_BTC_UPLOAD);
        EXPECT_EQ(hand.Text(IDC_BT_STATUS), "File path cannot be blank.");
        hand.Type(IDC_BT_PATH, (dir / "none.csv").string());
        hand.Click(IDC_BTC_UPLOAD);
        EXPECT_EQ(hand.Text(IDC_BT_STATUS), "File does not exist.");
        hand.Type(IDC_BT_PATH, Write("empty.csv", ""));
        hand.Click(IDC_BTC_UPLOAD);
        EXPECT_EQ(hand.Text(IDC_BT_STATUS), "No records in file.");
        // A folder of the name opens but cannot be read: no such file either.
        fs::create_directories(dir / "folder.csv");
        hand.Type(IDC_BT_PATH, (dir / "folder.csv").string());
        hand.Click(IDC_BTC_UPLOAD);
        EXPECT_EQ(hand.Text(IDC_BT_STATUS), "File does not exist.");
        // Capitals and a read-only input are fine.
        hand.Type(IDC_BT_PATH, path);
        hand.Click(IDC_BTC_UPLOAD);
        EXPECT_EQ(hand.Text(IDC_BT_STATUS), "2 Success, 8 Error");
    });
    EXPECT_TRUE(looked);
    // Records keep the order of the input, and the empty line has one too, so line n of the result
    // answers line n of the file. In the line with three fields the last value lands in the fourth
    // column and the third stays blank.
    EXPECT_EQ(Out(path),
              "1       ,2     ,3 ,4    ,ERR #27004\r\r\n"
              "0       ,123   ,1 ,11   ,ERR #27002\r\r\n"
              "1       ,2     ,1 ,0    ,ERR #27005\r\r\n"
              "1       ,2     ,  ,1    ,ERR #27008\r\r\n"
              "        ,      ,  ,     ,ERR #27008\r\r\n"
              "12345678,2     ,1 ,5    ,ERR #27002\r\r\n"
              "1       ,2     ,1 ,5    , S        \r\r\n"
              "1       ,2     ,1 ,12345, S        \r\r\n"
              "1       ,2     ,1 ,12345,ERR #27005\r\r\n"
              "1       ,123456,1 ,5    ,ERR #27001\r\r\n");
    // Refused lines send nothing: ten lines, two requests. The second carries the cut 12345, the
    // same value the result file shows.
    ASSERT_TRUE(PumpUntil([&] { return Requests(TC_TRADE_CANCEL_REQ).size() == 2; }));
    const auto sent = Requests(TC_TRADE_CANCEL_REQ);
    EXPECT_EQ(ReadBE32(sent[1].data() + 100), 12345u);
}

TEST_F(BulkTrades, CancelWithRequestsWaitingAsksAndYesLeavesTheirLinesBlank) {
    host.SetAutoCredit(false);
    ASSERT_TRUE(host.SendCredit(1));
    ASSERT_TRUE(PumpUntil([&] { return gApp.m_Utility.GetSendCredit(1) == 1; }));
    const std::string path = Write("wait.csv", "3001,17,1,25\n3002,17,1,25\n");
    std::vector<std::string> asked;
    int answer = IDNO;
    // The hook reads answer by reference, so changing it between the two clicks on Cancel turns
    // the No into a Yes.
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord& r) {
        asked.push_back(r.text);
        return answer;
    });
    const bool looked = WithDialog<CBlkTrdCxlUpld>(false, [&](CBlkTrdCxlUpld& d, Hand& hand) {
        hand.Type(IDC_BT_PATH, path);
        hand.Click(IDC_BTC_UPLOAD);
        // Credit 1 lets the first of the two lines go; the other is the one the question is about.
        ASSERT_EQ(d.PendingCount(), 1);
        hand.Click(IDCANCEL);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], "There are some trades still to be sent to the host for cancellation.\n"
                            "Do you still wish to abort the operation?");
        // No must leave both the queue and the dialog as they were.
        EXPECT_EQ(d.PendingCount(), 1);
        EXPECT_TRUE(d.GetSafeWidget()->isVisible());
        answer = IDYES;
        hand.Click(IDCANCEL);
    });
    EXPECT_TRUE(looked);
    ASSERT_TRUE(PumpUntil([&] { return Requests(TC_TRADE_CANCEL_REQ).size() == 1; }));
    // The dropped request must not follow once the dialog has gone.
    Settle();
    EXPECT_EQ(Requests(TC_TRADE_CANCEL_REQ).size(), 1u);
    EXPECT_EQ(Out(path), "3001    ,17    ,1 ,25   , S        \r\r\n"
                         "3002    ,17    ,1 ,25   ,          \r\r\n");
}

TEST_F(BulkTrades, AModificationCarriesTheAccountsParticipantAndPanOnItsSide) {
    SeedClient("CLIENT7", "SEVEN", "PART7", "ABCDE1234F");
    // The debarred entry has to carry the member of the logged-on session.
    const std::string member = gApp.m_MarketSession[1].GetShared().strBrokerId;
    ldb_debarredcli_info barred{};
    std::strcpy(barred.cAccountNumber, "BARRED1");
    std::strcpy(barred.cMemberId, member.c_str());
    std::strcpy(barred.cSymbol, "ALL");
    ASSERT_EQ(gApp.m_pDB->RestoreDebClients({barred}), 0);
    gApp.m_bDebarredClients = 1;
    gApp.m_nOrderEntryDefault2[1] = 0;  // no question for an unknown account
    // BARRED1 is also put in the client master, so its refusal (27003) comes from the debarred
    // list and not from being unknown, which is 27007.
    SeedClient("BARRED1", "BARRED", "PART1", "ZZZZZ1111Z");
    // The lower-case client7 is deliberate: the account comes out in capitals both in the result
    // file and in the request.
    const std::string path = Write("modify.csv",
                                   "1234567,12345,2,25,client7\n"
                                   "1234568,12345,1,25,NOBODY\n"
                                   "1234569,12345,1,25,BARRED1\n"
                                   "1234570,12345,1,25,BAD-ONE\n");
    const bool looked = WithDialog<BlkTrdModUpld>(true, [&](BlkTrdModUpld&, Hand& hand) {
        hand.Type(IDC_BT_PATH, path);
        hand.Click(IDC_BTM_UPLOAD);
        EXPECT_EQ(hand.Text(IDC_BT_STATUS), "1 Success, 3 Error");
    });
    EXPECT_TRUE(looked);
    // With the question switched off, the unknown NOBODY is refused without a message box.
    EXPECT_TRUE(platform::MessageBoxRecords().empty());
    // gApp outlives the test, so both settings are changed back for those that follow.
    gApp.m_nOrderEntryDefault2[1] = 1;
    gApp.m_bDebarredClients = 0;
    EXPECT_EQ(Out(path),
              "1234567 ,12345 ,2 ,25   ,CLIENT7   , S        \r\r\n"
              "1234568 ,12345 ,1 ,25   ,NOBODY    ,ERR #27007\r\r\n"
              "1234569 ,12345 ,1 ,25   ,BARRED1   ,ERR #27003\r\r\n"
              "1234570 ,12345 ,1 ,25   ,BAD-ONE   ,ERR #27006\r\r\n");
    ASSERT_TRUE(PumpUntil([&] { return Requests(TC_TRADE_MODIFY_REQ).size() == 1; }));
    const auto sent = Requests(TC_TRADE_MODIFY_REQ);
    const testhost::Bytes& r = sent[0];
    // Side 2 fills the second of each pair of fields: account at 116, participant at 138 and PAN
    // at 164. The first side's fields at 106, 126 and 154 stay blank.
    EXPECT_EQ(r[104], '2');
    EXPECT_EQ(Text(r, 106, 10), std::string(10, ' '));
    EXPECT_EQ(Text(r, 116, 10), "CLIENT7   ");
    EXPECT_EQ(Text(r, 126, 12), std::string(12, ' '));
    EXPECT_EQ(Text(r, 138, 12), "PART7       ");
    EXPECT_EQ(Text(r, 154, 10), std::string(10, ' '));
    EXPECT_EQ(Text(r, 164, 10), "ABCDE1234F");
    EXPECT_EQ(ReadBE32(r.data() + 60), 0u);
}

// The client-master question open in the middle of an upload: a grant meanwhile drains the queue
// but leaves Upload disabled, so a second upload cannot empty the running one.
TEST_F(BulkTrades, AGrantWhileTheClientMasterQuestionIsOpenEnablesNothing) {
    SeedClient("CLIENT7", "SEVEN", "PART7", "ABCDE1234F");
    gApp.m_nOrderEntryDefault2[1] = 1;
    host.SetAutoCredit(false);
    // Credit 0 holds the CLIENT7 request in the queue until the hook grants more, so the queue
    // drains while the question is open.
    ASSERT_TRUE(host.SendCredit(0));
    ASSERT_TRUE(PumpUntil([&] { return gApp.m_Utility.GetSendCredit(1) == 0; }));
    const std::string path = Write("question.csv", "1234567,12345,1,25,CLIENT7\n1234568,12345,1,25,NOBODY\n");
    // Both start at values the checks below reject, so the test fails if the question is never
    // asked.
    bool uploadEnabledDuringQuestion = true;
    int pendingAfterGrant = -1;
    BlkTrdModUpld* dialog = nullptr;
    std::vector<std::string> asked;
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord& r) {
        asked.push_back(r.text);
        EXPECT_TRUE(host.SendCredit(5));
        // Messages are pumped inside the hook, before the question is answered; the grant arrives
        // and empties the queue while the upload is still halfway through its lines.
        PumpUntil([&] { return dialog != nullptr && dialog->PendingCount() == 0; });
        pendingAfterGrant = dialog != nullptr ? dialog->PendingCount() : -1;
        uploadEnabledDuringQuestion = dialog->GetDlgItem(IDC_BTM_UPLOAD)->IsWindowEnabled() != FALSE;
        return IDNO;
    });
    const bool looked = WithDialog<BlkTrdModUpld>(true, [&](BlkTrdModUpld& d, Hand& hand) {
        // Must be set before the click on Upload, since the hook looks at the dialog from within
        // that click.
        dialog = &d;
        hand.Type(IDC_BT_PATH, path);
        hand.Click(IDC_BTM_UPLOAD);
        EXPECT_EQ(hand.Text(IDC_BT_STATUS), "1 Success, 1 Error");
        EXPECT_TRUE(hand.Enabled(IDC_BTM_UPLOAD));
    });
    EXPECT_TRUE(looked);
    // CLIENT7 is in the client master and raises no question; just NOBODY does, and the No makes
    // it 27007.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], ::LoadString(65189));
    EXPECT_EQ(pendingAfterGrant, 0);
    EXPECT_FALSE(uploadEnabledDuringQuestion);
    EXPECT_TRUE(PumpUntil([&] { return Requests(TC_TRADE_MODIFY_REQ).size() == 1; }));
    EXPECT_EQ(Out(path), "1234567 ,12345 ,1 ,25   ,CLIENT7   , S        \r\r\n"
                         "1234568 ,12345 ,1 ,25   ,NOBODY    ,ERR #27007\r\r\n");
}

// A lost link while requests wait: they are dropped with the session, their lines stay blank and
// the dialog says how many did not go; the next session's credit sends none of them.
TEST_F(BulkTrades, ALostLinkDropsTheWaitingRequestsAndTheDialogSaysHowMany) {
    host.SetAutoCredit(false);
    ASSERT_TRUE(host.SendCredit(1));
    ASSERT_TRUE(PumpUntil([&] { return gApp.m_Utility.GetSendCredit(1) == 1; }));
    const std::string path = Write("lost.csv", "4001,17,1,25\n4002,17,1,25\n4003,17,1,25\n");
    // The low four bits of the type hold the button set. Yes/no boxes get Yes and others OK, so no
    // box raised by the lost link holds up the test.
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord& r) {
        return (r.type & 0xF) == MB_YESNO ? IDYES : IDOK;
    });
    const bool looked = WithDialog<CBlkTrdCxlUpld>(false, [&](CBlkTrdCxlUpld& d, Hand& hand) {
        hand.Type(IDC_BT_PATH, path);
        hand.Click(IDC_BTC_UPLOAD);
        // Credit 1 for three lines: one is sent and two wait, the 2 in the status text below.
        ASSERT_EQ(d.PendingCount(), 2);
        host.CloseConnection();
        ASSERT_TRUE(PumpUntil([&] { return d.PendingCount() == 0; }));
        EXPECT_EQ(hand.Text(IDC_BT_STATUS), "2 trades were not sent to host for cancellation: the session with the host ended");
        EXPECT_TRUE(hand.Enabled(IDC_BTC_UPLOAD));
        // The log-off is waited for while the dialog is still open, so the dialog has to outlast
        // the session.
        ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 0; }));
    });
    EXPECT_TRUE(looked);
    EXPECT_EQ(Out(path), "4001    ,17    ,1 ,25   , S        \r\r\n"
                         "4002    ,17    ,1 ,25   ,          \r\r\n"
                         "4003    ,17    ,1 ,25   ,          \r\r\n");
    // At most one, because the link may close before the host has read the request already sent;
    // the two dropped ones must never appear.
    EXPECT_LE(Requests(TC_TRADE_CANCEL_REQ).size(), 1u);
}

}  // namespace
