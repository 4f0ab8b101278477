// The close-out offline order sheet in the running terminal: a corporate manager of a member of
// category 3 logged on through the logon window against the test host, the sheet opened by
// Ctrl+Shift+W on the market watch, close-out files loaded and saved through the file dialog and
// their orders sent to the test host one at a time.
#include "core/wire.h"
#include "session/windowtypes.h"
#include "tests/common/full_disk.h"
#include "tests/offline/closeout_sheet_fixture.h"

namespace {

using namespace offlinetest;

constexpr size_t kDiskLine = 178;

int32_t Wire32(const testhost::Bytes& r, size_t at) { return static_cast<int32_t>(ReadBE32(r.data() + at)); }
int16_t Wire16(const testhost::Bytes& r, size_t at) { return static_cast<int16_t>(ReadBE16(r.data() + at)); }

std::string DiskLine(const std::string& file, size_t n) { return file.substr(n * kDiskLine, kDiskLine); }
std::string Cut(std::string s) {
    s.erase(s.find_last_not_of(std::string(" \0", 2)) + 1);
    return s;
}

class CloseoutSheetTest : public CloseoutSheetFixture {};

// Ctrl+Shift+W: the sheet with its wizard buttons cut off, the list page window type 78 with its
// 13 columns and the file buttons disabled; a second press shows the same sheet; Esc closes it.
TEST_F(CloseoutSheetTest, CtrlShiftWOpensOneSheetWhoseListPageIsWindowType78) {
    ASSERT_TRUE(OpenCloseout());
    CCloseoutOfflnOrd* sheet = Closeout();
    std::string caption;
    sheet->GetWindowText(caption);
    EXPECT_EQ(caption, "Closeout Offline Order Entry");
    for (int id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDHELP}) EXPECT_FALSE(sheet->GetDlgItem(id)->IsWindowEnabled());
    EXPECT_EQ(sheet->GetDefID() & 0xFFFF, static_cast<DWORD>(IDC_OFFLINE_ENTER));
    EXPECT_EQ(gApp.GetWindow(WT_CLOSEOUT_OFFLINE_ORDER, 0), &sheet->ListPage());
    EXPECT_EQ(gApp.GetWindowCount(WT_CLOSEOUT_OFFLINE_ORDER), 1);
    EXPECT_EQ(page->Headings(IDC_COL_LIST),
              (std::vector<std::string>{"Buy/Sell", "Broker ID", "Instrument", "Symbol", "Ser", "Expiry", "Strike",
                                        "Opt ", "Qty", "Price", "Account No.", "PAN", "Remarks"}));
    for (int id : {IDC_COL_DELETE, IDC_COL_SAVE, IDC_COL_SEND}) EXPECT_FALSE(page->Enabled(id));
    EXPECT_FALSE(sheet->ListPage().GetDlgItem(IDC_COL_PROGRESS)->IsWindowVisible());

    sheet->ShowWindow(SW_HIDE);
    ASSERT_TRUE(OpenCloseout());
    EXPECT_EQ(Closeout(), sheet);
    EXPECT_EQ(gApp.GetWindowCount(WT_CLOSEOUT_OFFLINE_ORDER), 1);

    page->Key(Qt::Key_Return);
    EXPECT_EQ(Closeout(), sheet) << "Enter does nothing on the list page";
    page->Key(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return Closeout() == nullptr; }));
    EXPECT_EQ(gApp.GetWindow(WT_CLOSEOUT_OFFLINE_ORDER, 0), nullptr);
    EXPECT_EQ(gApp.GetWindowCount(WT_CLOSEOUT_OFFLINE_ORDER), 0);
}

// Load: a ".txt" name is refused and the list kept; three lines are shown selected with the file
// buttons on; an empty file turns them off. Save writes 178-byte lines ending CR CR LF, readable
// by the user only, that load back equal, with the results of an earlier run blank.
TEST_F(CloseoutSheetTest, LoadAndSaveAFileOfCloseoutOrders) {
    ASSERT_TRUE(OpenCloseout());
    const fs::path three = WriteCsv("closeoutoffln.csv", {CloseoutLine(Futures(0)), CloseoutLine(Futures(1), {{6, "2"}}),
                                                          CloseoutLine(Futures(0), {{13, "mkt"}, {15, "1"}, {4, ""}})});
    LoadCloseout(three);
    EXPECT_EQ(CloseoutStatus(), "3 order(s) loaded");
    EXPECT_EQ(page->Selected(IDC_COL_LIST), (std::vector<int>{0, 1, 2}));
    for (int id : {IDC_COL_DELETE, IDC_COL_SAVE, IDC_COL_SEND}) EXPECT_TRUE(page->Enabled(id));
    EXPECT_EQ(page->Column(IDC_COL_LIST, 0), (std::vector<std::string>{"BUY", "SELL", "BUY"}));
    EXPECT_EQ(page->Column(IDC_COL_LIST, 1), (std::vector<std::string>(3, kOtherMember)));
    EXPECT_EQ(page->Column(IDC_COL_LIST, 9)[2], "MKT");
    EXPECT_EQ(page->Column(IDC_COL_LIST, 10), (std::vector<std::string>{"CLIENT1", "CLIENT1", ""}));
    EXPECT_EQ(page->Column(IDC_COL_LIST, 11), (std::vector<std::string>(3, "ABCDE1234F")));

    LoadCloseout(Files() / "closeout.txt");
    EXPECT_EQ(CloseoutStatus(), "Only .csv are allowed to upload.");
    EXPECT_EQ(page->List(IDC_COL_LIST)->GetItemCount(), 3);

    const fs::path saved = Files() / "saved.csv";
    AnswerFileDialogsWith(saved.string());
    page->Click(IDC_COL_SAVE);
    EXPECT_EQ(CloseoutStatus(), "Order file saved");
    const std::string bytes = FileBytes(saved);
    ASSERT_EQ(bytes.size(), 3 * kDiskLine);
    for (size_t n = 0; n < 3; ++n) EXPECT_EQ(DiskLine(bytes, n).substr(175), "\r\r\n") << n;
    EXPECT_EQ(DiskLine(bytes, 0).substr(17, 5), kOtherMember);
    EXPECT_EQ(fs::status(saved).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

    // An earlier run's results in the file are not carried in.
    std::string withResults = bytes;
    withResults.replace(146, 16, "1000000000000001");
    withResults.replace(kDiskLine + 163, 12, "ERR #18061  ");
    SetFileBytes(saved, withResults);
    LoadCloseout(saved);
    EXPECT_EQ(CloseoutStatus(), "3 order(s) loaded");
    EXPECT_EQ(Results(), (std::vector<std::string>(3, "")));
    AnswerFileDialogsWith((Files() / "again.csv").string());
    page->Click(IDC_COL_SAVE);
    EXPECT_EQ(FileBytes(Files() / "again.csv"), bytes);

    LoadCloseout(WriteCsv("empty.csv", {}));
    EXPECT_EQ(CloseoutStatus(), "0 order(s) loaded");
    for (int id : {IDC_COL_DELETE, IDC_COL_SAVE, IDC_COL_SEND}) EXPECT_FALSE(page->Enabled(id));
}

class CloseoutDealerTest : public CloseoutSheetFixture {
protected:
    CloseoutDealerTest() {
        user = 25;
        password = "Deal@025";
    }
};

// Ctrl+Shift+W of a dealer (user type 0) opens nothing.
TEST_F(CloseoutDealerTest, CtrlShiftWOpensNothing) {
    PressCtrlShiftW();
    Settle();
    EXPECT_EQ(Closeout(), nullptr);
}

class CloseoutCategory2Test : public CloseoutSheetFixture {
protected:
    CloseoutCategory2Test() { category = 2; }
};

// The corporate manager of a member of category 2 has no close-out orders.
TEST_F(CloseoutCategory2Test, CtrlShiftWOpensNothing) {
    PressCtrlShiftW();
    Settle();
    EXPECT_EQ(Closeout(), nullptr);
}

class CloseoutSendTest : public CloseoutSheetFixture {
protected:
    void AnswerHeld() {
        host.HoldNewOrderAnswers(false);
        host.HoldNewOrderAnswers(true);
    }
    bool WaitHeld(size_t n) {
        return PumpUntil([&] { return host.HeldNewOrderRequests() == n; });
    }
};

// The checks of a line before it goes, one line each: the code each failing line shows in its row
// and its result line; the lines that pass reach the host.
TEST_F(CloseoutSendTest, TheLineChecksAsOneTable) {
    const testhost::ContractLine& f = Futures(0);
    const std::string own = gApp.m_MarketSession[1].GetShared().strBrokerId;
    const struct {
        std::map<int, std::string> changes;
        const char* code;  // "" when the line reaches the host
    } cases[] = {
        {{{2, "2"}}, "549"},
        {{{14, "1"}}, "550"},
        {{{6, "3"}}, "18005"},
        {{{13, "MKT"}}, ""},
        {{{13, "10000000"}}, "1615"},
        {{{12, ""}}, "1566"},
        {{{15, "1"}}, "18009"},
        {{{4, ""}}, "16450"},
        {{{3, ""}}, "511"},
        {{{3, "00000"}}, "510"},
        {{{3, own}}, "512"},
        {{{5, "ABCDE1234"}}, "18061"},
        {{{5, "ABCD.1234F"}}, "18061"},
        {{{16, ""}}, "18060"},
        {{{16, "3"}}, "18060"},
        {{{11, "CE"}}, "1651"},
        {{{13, "100.059"}}, ""},
    };
    std::vector<std::string> lines;
    for (const auto& c : cases) lines.push_back(CloseoutLine(f, c.changes));
    ASSERT_TRUE(OpenCloseout());
    LoadCloseout(WriteCsv("closeoutoffln.csv", lines));
    ASSERT_TRUE(SendCloseout());
    const std::vector<std::string> shown = Results();
    const std::string result = FileBytes(CloseoutResult());
    ASSERT_EQ(result.size(), std::size(cases) * kDiskLine);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string line = DiskLine(result, i);
        if (*cases[i].code == '\0') {
            EXPECT_FALSE(shown[i].empty()) << i;
            EXPECT_EQ(Cut(line.substr(146, 16)), shown[i]) << i;
            continue;
        }
        EXPECT_EQ(shown[i], cases[i].code) << i;
        EXPECT_EQ(Cut(line.substr(163, 12)), std::string("ERR #") + cases[i].code) << i;
    }
    EXPECT_EQ(Closeout()->ListPage().Helper()->GetErrorText(18060), "");
    EXPECT_EQ(Closeout()->ListPage().Helper()->GetErrorText(18061), "Invalid PAN.");

    // Two orders went: the market one, and 100.059 cut to the symbol's two decimals (100.05).
    const std::vector<testhost::Bytes> sent = NewOrders();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Wire16(sent[0], host_order::kBookType), 1);
    EXPECT_EQ(Wire32(sent[1], host_order::kPrice), 10005);
    for (const testhost::Bytes& r : sent) {
        EXPECT_EQ(std::string(r.begin() + host_order::kBrokerId, r.begin() + host_order::kBrokerId + 5), kOtherMember);
        EXPECT_EQ(std::string(r.begin() + host_order::kPAN, r.begin() + host_order::kPAN + 10), "ABCDE1234F");
    }
}

// Four selected rows: the second fails its checks (18061), the fourth names a member the host does
// not know and is refused (2231). The result file holds the two numbers and both codes at
// n × 178; the refused rows show their codes, and a click shows the text; the closing 9020
// counts the three answers; a refusal is never counted a success.
TEST_F(CloseoutSendTest, FourRowsOneFailingHereAndOneRefusedByTheHost) {
    ASSERT_TRUE(OpenCloseout());
    LoadCloseout(WriteCsv("closeoutoffln.csv", {CloseoutLine(Futures(0)), CloseoutLine(Futures(0), {{5, "ABC"}}),
                                                CloseoutLine(Futures(1)), CloseoutLine(Futures(0), {{3, "ZZ999"}})}));
    ASSERT_TRUE(SendCloseout());
    EXPECT_EQ(CloseoutStatus(), "4 Orders Placed : 2 Successful : 2 Failed");
    EXPECT_EQ(Closeout()->ListPage().Failed(), 2);
    const std::vector<std::string> shown = Results();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1], "18061");
    EXPECT_EQ(shown[3], std::to_string(testhost::kCloseoutErrorBroker));
    EXPECT_FALSE(shown[0].empty());
    EXPECT_FALSE(shown[2].empty());
    // The rows answered by the host leave the selection; the one that failed here stays.
    EXPECT_EQ(page->Selected(IDC_COL_LIST), std::vector<int>{1});

    const std::string result = FileBytes(CloseoutResult());
    ASSERT_EQ(result.size(), 4 * kDiskLine);
    EXPECT_EQ(Cut(DiskLine(result, 0).substr(146, 16)), shown[0]);
    EXPECT_EQ(Cut(DiskLine(result, 2).substr(146, 16)), shown[2]);
    EXPECT_EQ(Cut(DiskLine(result, 1).substr(163, 12)), "ERR #18061");
    EXPECT_EQ(Cut(DiskLine(result, 3).substr(163, 12)), shown[3]);
    EXPECT_EQ(fs::status(CloseoutResult()).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);

    // A row's order number is no code: the status line stays.
    page->ClickRow(IDC_COL_LIST, 0);
    EXPECT_EQ(CloseoutStatus(), "4 Orders Placed : 2 Successful : 2 Failed");
    page->ClickRow(IDC_COL_LIST, 3);
    EXPECT_EQ(CloseoutStatus(), "Invalid Broker Id");
    page->ClickRow(IDC_COL_LIST, 1);
    EXPECT_EQ(CloseoutStatus(), "Invalid PAN.");

    ASSERT_TRUE(PumpUntil([&] { return host.OfflineDelayRequests().size() == 2; }));
    EXPECT_EQ(host.OfflineDelayRequests()[1].flag[0], 0);
    EXPECT_EQ(host.OfflineDelayRequests()[1].count, 3);
}

// Stop while an answer is awaited: the run stops at its next step, after the answer; Ctrl+Shift+X,
// Ctrl+Shift+W and F1 leave the sending sheet alone.
TEST_F(CloseoutSendTest, StopWhileAnAnswerIsAwaited) {
    ASSERT_TRUE(OpenCloseout());
    LoadCloseout(WriteCsv("closeoutoffln.csv", {CloseoutLine(Futures(0)), CloseoutLine(Futures(1))}));
    host.HoldNewOrderAnswers(true);
    page->Click(IDC_COL_SEND);
    ASSERT_TRUE(WaitHeld(1));
    EXPECT_EQ(gApp.m_bCloseoutEdit, 1);
    CCloseoutOfflnOrd* sheet = Closeout();
    QApplication::setActiveWindow(main->MainWindow());
    PressOnWatch(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    PressOnWatch(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    PressOnWatch(Qt::Key_F1);
    Settle();
    EXPECT_FALSE(OrderShown());
    EXPECT_EQ(Closeout(), sheet);
    EXPECT_TRUE(sheet->ListPage().IsRunning());
    Activate(*sheet);

    page->Click(IDC_COL_SEND);
    EXPECT_EQ(CloseoutStatus(), "Stopping offline order processing...");
    EXPECT_EQ(gApp.m_bCloseoutEdit, 0);
    page->Click(IDC_COL_SEND);
    Settle();
    EXPECT_TRUE(Closeout()->ListPage().IsRunning()) << "a second press starts nothing";
    AnswerHeld();
    ASSERT_TRUE(PumpUntil([&] { return !Closeout()->ListPage().IsRunning(); }));
    EXPECT_EQ(CloseoutStatus(), "Closeout Offline order processing stopped.");
    EXPECT_EQ(NewOrders().size(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return host.OfflineDelayRequests().size() == 2; }));
    EXPECT_EQ(host.OfflineDelayRequests()[1].count, 1);
}

// Deleting the second of three rows and sending the new second row sends the former third; the
// result file then holds two lines.
TEST_F(CloseoutSendTest, DeletingARowMovesTheLinesBelowUp) {
    const std::string oneLot = std::to_string(Futures(0).regularLot);
    const std::string twoLots = std::to_string(2 * Futures(0).regularLot);
    ASSERT_TRUE(OpenCloseout());
    LoadCloseout(WriteCsv("closeoutoffln.csv",
                          {CloseoutLine(Futures(0)), CloseoutLine(Futures(0), {{6, "2"}}), CloseoutLine(Futures(0), {{12, twoLots}})}));
    page->ClickRow(IDC_COL_LIST, 1);
    page->Click(IDC_COL_DELETE);
    EXPECT_EQ(CloseoutStatus(), "Order deleted");
    EXPECT_EQ(page->Column(IDC_COL_LIST, 8), (std::vector<std::string>{oneLot, twoLots}));
    page->ClickRow(IDC_COL_LIST, 1);
    ASSERT_TRUE(SendCloseout());
    EXPECT_EQ(CloseoutStatus(), "1 Orders Placed : 1 Successful : 0 Failed");
    const std::vector<testhost::Bytes> sent = NewOrders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Wire32(sent[0], host_order::kVolume), 2 * Futures(0).regularLot);
    EXPECT_EQ(Wire16(sent[0], host_order::kBuySell), 1);
    EXPECT_EQ(FileBytes(CloseoutResult()).size(), 2 * kDiskLine);
}

// A corporate manager whose database's disk can fill.
class CloseoutFullDiskTest : public CloseoutSendTest {
protected:
    void BeforeLogOn() override {
        CloseoutSendTest::BeforeLogOn();
        disk = TakeDatabasePlace(db);
    }
    CFullDiskDb* disk = nullptr;
};

// A line whose order could not be handed to the channel (the session's first order, whose block of
// request numbers could not be stored): the status line says so during the pause, the row and its
// result line carry no code, not even the one of the line refused before, and the line counts
// failed; nothing reaches the host.
TEST_F(CloseoutFullDiskTest, ALineThatCouldNotBeSentShowsNoCode) {
    host.SetOfflineDelay(1);
    ASSERT_TRUE(OpenCloseout());
    LoadCloseout(WriteCsv("closeoutoffln.csv", {CloseoutLine(Futures(0), {{5, "ABC"}}), CloseoutLine(Futures(0))}));
    page->ClickRow(IDC_COL_LIST, 0);
    ASSERT_TRUE(SendCloseout());
    ASSERT_EQ(Results()[0], "18061");
    // The host's pause is known before the next run.
    ASSERT_TRUE(PumpUntil([&] { return host.OfflineDelayRequests().size() == 2; }));
    Settle();

    disk->full = true;
    page->ClickRow(IDC_COL_LIST, 1);
    page->Click(IDC_COL_SEND);
    ASSERT_TRUE(PumpUntil([&] { return CloseoutStatus() == "Order could not be sent to host."; })) << CloseoutStatus();
    EXPECT_EQ(Results()[1], "");
    ASSERT_TRUE(PumpUntil([&] { return !Closeout()->ListPage().IsRunning(); }));
    disk->full = false;
    EXPECT_EQ(CloseoutStatus(), "1 Orders Placed : 0 Successful : 1 Failed");
    EXPECT_EQ(Results(), (std::vector<std::string>{"18061", ""}));
    const std::string result = FileBytes(CloseoutResult());
    ASSERT_EQ(result.size(), 2 * kDiskLine);
    EXPECT_EQ(Cut(DiskLine(result, 1).substr(146, 16)), "");
    EXPECT_EQ(Cut(DiskLine(result, 1).substr(163, 12)), "");
    EXPECT_TRUE(NewOrders().empty());
}

}  // namespace
