// The offline order sheet and its list page in the running terminal: opened by Shift+F9 on the
// market watch after a real logon, files loaded through the file dialog, orders sent to the test
// host one at a time, and the sheet closed by its keys and its close box.
#include <QElapsedTimer>

#include <sys/resource.h>

#include <csignal>
#include <set>

#include "core/applog.h"
#include "logon/logoffdlg.h"
#include "logon/signoff.h"
#include "offline/offlnlistpage.h"
#include "session/windowtypes.h"
#include "tests/common/grid_fit.h"
#include "tests/common/modal_dialog.h"
#include "tests/offline/offline_sheet_fixture.h"

namespace {

using namespace offlinetest;

class OfflineSheetTest : public OfflineSheetFixture {};

// Shift+F9: the sheet without tabs and with its wizard buttons below its bottom edge; the list page
// is window type 26; a second Shift+F9 shows the same sheet; Esc closes it and frees type 26.
TEST_F(OfflineSheetTest, ShiftF9OpensOneSheetWhoseListPageIsWindowType26) {
    ASSERT_TRUE(OpenSheet());
    COfflnOrd* sheet = Sheet();
    std::string caption;
    sheet->GetWindowText(caption);
    EXPECT_EQ(caption, "Offline Order Entry");
    EXPECT_EQ(sheet->GetTabControl(), nullptr);
    EXPECT_EQ(sheet->GetActivePage(), &sheet->ListPage());
    RECT client, next;
    sheet->GetClientRect(&client);
    sheet->GetDlgItem(ID_WIZNEXT)->GetWindowRect(&next);
    sheet->ScreenToClient(&next);
    EXPECT_GE(next.top, client.bottom) << "the wizard buttons are cut off";
    for (int id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDHELP}) EXPECT_FALSE(sheet->GetDlgItem(id)->IsWindowEnabled());
    EXPECT_EQ(sheet->GetDefID() & 0xFFFF, static_cast<DWORD>(IDC_OFFLINE_ENTER));
    EXPECT_EQ(gApp.GetWindow(WT_OFFLINE_ORDER, 0), &sheet->ListPage());
    EXPECT_EQ(gApp.GetWindowCount(WT_OFFLINE_ORDER), 1);
    EXPECT_EQ(list->Headings(IDC_OFL_LIST),
              (std::vector<std::string>{"Buy/Sell", "Instrument", "Symbol1", "Ser", "Expiry", "Strike", "Opt ", "Qty",
                                        "Price", "Account No.", "Remarks"}));
    for (int id : {IDC_OFL_DELETE, IDC_OFL_SAVE, IDC_OFL_SEND}) EXPECT_FALSE(list->Enabled(id));
    EXPECT_FALSE(sheet->ListPage().GetDlgItem(IDC_OFL_PROGRESS)->IsWindowVisible());

    // Hidden, Shift+F9 brings the same sheet back.
    sheet->ShowWindow(SW_HIDE);
    QApplication::setActiveWindow(main->MainWindow());
    ASSERT_TRUE(OpenSheet());
    EXPECT_EQ(Sheet(), sheet);
    EXPECT_EQ(gApp.GetWindowCount(WT_OFFLINE_ORDER), 1);

    Key(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return Sheet() == nullptr; }));
    EXPECT_EQ(gApp.GetWindow(WT_OFFLINE_ORDER, 0), nullptr);
    EXPECT_EQ(gApp.GetWindowCount(WT_OFFLINE_ORDER), 0);
    EXPECT_FALSE(gApp.SnapshotDialog(kOfflineOrderKind).bKept);
}

// While the order window shows, Shift+F9 opens nothing.
TEST_F(OfflineSheetTest, ShiftF9IsRefusedWhileTheOrderWindowShows) {
    ASSERT_TRUE(OpenOrder(1));
    PressInOrder(Qt::Key_F9, Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(Sheet(), nullptr);
    EXPECT_TRUE(EscapeOrder());
    QApplication::setActiveWindow(main->MainWindow());
    EXPECT_TRUE(OpenSheet());
}

// Loading: every row selected and counted; a ".csv" name refused, ".TXT" taken.
TEST_F(OfflineSheetTest, LoadShowsTheFilesLinesSelected) {
    const fs::path basket =
        WriteBasket("basket.txt", {Line(Futures(0), "100.00"), Line(Futures(1), "101.50"), Line(Futures(0), "MARKET")});
    ASSERT_TRUE(OpenSheet());
    Load(basket);
    EXPECT_EQ(Status(), "3 order(s) loaded");
    EXPECT_EQ(list->Selected(IDC_OFL_LIST), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list->Column(IDC_OFL_LIST, 0), (std::vector<std::string>{"BUY", "BUY", "BUY"}));
    EXPECT_EQ(list->Column(IDC_OFL_LIST, 2), (std::vector<std::string>{Futures(0).symbol, Futures(1).symbol,
                                                                       Futures(0).symbol}));
    EXPECT_EQ(list->Column(IDC_OFL_LIST, 9), (std::vector<std::string>{"CLIENT1", "CLIENT1", "CLIENT1"}));
    EXPECT_EQ(Remarks(), (std::vector<std::string>{"", "", ""}));
    for (int id : {IDC_OFL_DELETE, IDC_OFL_SAVE, IDC_OFL_SEND}) EXPECT_TRUE(list->Enabled(id));

    const fs::path csv = Files() / "basket.csv";
    fs::copy_file(basket, csv);
    Load(csv);
    EXPECT_EQ(Status(), "Only .txt are allowed to upload.");
    EXPECT_EQ(list->List(IDC_OFL_LIST)->GetItemCount(), 3);  // the list as it was

    const fs::path upper = Files() / "BASKET2.TXT";
    fs::copy_file(basket, upper);
    Load(upper);
    EXPECT_EQ(Status(), "3 order(s) loaded");
}

// A 2,000-line file whose line 1,234 names a contract the local database lacks: nothing loads, and
// the detail line says which line and which contract.
TEST_F(OfflineSheetTest, AnUnknownContractRefusesTheWholeFileAndNamesItsLine) {
    std::vector<ORDER_INFO> lines;
    for (int i = 0; i < 2000; ++i) lines.push_back(Line(Futures(i % 2), "100.00"));
    const fs::path basket = WriteBasket("big.txt", lines);
    std::string bytes = FileBytes(basket);
    ASSERT_EQ(bytes.size(), 2000u * 233u);
    bytes.replace(1233 * 233 + 33, 10, "NOSUCHSYM ");
    SetFileBytes(basket, bytes);
    ASSERT_TRUE(OpenSheet());
    Load(basket);
    EXPECT_EQ(Status(), "Error: Invalid file detected");
    char expiry[16] = {};
    CUtility::FormatDateTime(Futures(1).expiry, expiry, nullptr);
    EXPECT_EQ(Detail(), "Line 1234: contract not found: " + Futures(1).instrument + " NOSUCHSYM " + expiry);
    EXPECT_EQ(list->List(IDC_OFL_LIST)->GetItemCount(), 0);
    EXPECT_FALSE(list->Enabled(IDC_OFL_SEND));
}

// Enter on the list page does nothing; Modify leads to the edit page, where Esc returns with the
// list unchanged and Enter accepts (an unchanged line: "No Modifications Done").
TEST_F(OfflineSheetTest, EnterAndEscOnTheListAndTheEditPage) {
    const fs::path basket = WriteBasket("basket.txt", {Line(Futures(0), "100.00"), Line(Futures(1), "101.00")});
    ASSERT_TRUE(OpenSheet());
    Load(basket);
    COfflnOrd* sheet = Sheet();
    Key(Qt::Key_Return);
    EXPECT_EQ(sheet->GetActivePage(), &sheet->ListPage());
    EXPECT_EQ(Status(), "2 order(s) loaded");

    list->ClickRow(IDC_OFL_LIST, 1);
    list->Click(IDC_OFL_MODIFY);
    ASSERT_EQ(sheet->GetActivePage(), &sheet->OrderPage());
    EXPECT_EQ(sheet->OrderPage().Line(), 1);
    Key(Qt::Key_Escape);
    EXPECT_EQ(sheet->GetActivePage(), &sheet->ListPage());
    EXPECT_NE(Sheet(), nullptr);

    list->Click(IDC_OFL_MODIFY);
    ASSERT_EQ(sheet->GetActivePage(), &sheet->OrderPage());
    Key(Qt::Key_Return);
    EXPECT_EQ(sheet->GetActivePage(), &sheet->ListPage());
    EXPECT_EQ(Status(), "No Modifications Done");
    EXPECT_EQ(list->Column(IDC_OFL_LIST, 8), (std::vector<std::string>{"100.00", "101.00"}));

    // No row: the notice, cleared a moment later.
    list->List(IDC_OFL_LIST)->SetItemState(1, 0, LVIS_SELECTED);
    list->Click(IDC_OFL_MODIFY);
    EXPECT_EQ(Status(), "No Order Selected.");
    EXPECT_EQ(sheet->GetActivePage(), &sheet->ListPage());
    EXPECT_TRUE(PumpUntil([&] { return Status().empty(); }));
}

// Delete of row 2 of five: the rows below follow their lines, and Modify of the last row opens
// line 3 of the helper.
TEST_F(OfflineSheetTest, DeleteRenumbersTheRowsBelow) {
    std::vector<ORDER_INFO> lines;
    for (int i = 0; i < 5; ++i) lines.push_back(Line(Futures(0), std::to_string(100 + i) + ".00"));
    ASSERT_TRUE(OpenSheet());
    Load(WriteBasket("basket.txt", lines));
    list->ClickRow(IDC_OFL_LIST, 2);
    list->Click(IDC_OFL_DELETE);
    EXPECT_EQ(Status(), "Order deleted");
    CListCtrl* l = list->List(IDC_OFL_LIST);
    ASSERT_EQ(l->GetItemCount(), 4);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(l->GetItemData(row), static_cast<DWORD_PTR>(row));
    EXPECT_EQ(list->Column(IDC_OFL_LIST, 8), (std::vector<std::string>{"100.00", "101.00", "103.00", "104.00"}));
    list->ClickRow(IDC_OFL_LIST, 3);
    list->Click(IDC_OFL_MODIFY);
    EXPECT_EQ(Sheet()->OrderPage().Line(), 3);
    Key(Qt::Key_Escape);
    l->SetItemState(3, 0, LVIS_SELECTED);
    list->Click(IDC_OFL_DELETE);
    EXPECT_EQ(Status(), "No orders selected.");
}

// Normal and Spread each empty the list and both of the helper's lists; the spread columns.
TEST_F(OfflineSheetTest, NormalAndSpreadEmptyBothLists) {
    ASSERT_TRUE(OpenSheet());
    Load(WriteBasket("basket.txt", {Line(Futures(0), "100.00")}));
    list->Click(IDC_OFL_SPREAD);
    EXPECT_EQ(list->List(IDC_OFL_LIST)->GetItemCount(), 0);
    EXPECT_TRUE(Sheet()->ListPage().Helper()->Lines().empty());
    EXPECT_EQ(list->Headings(IDC_OFL_LIST),
              (std::vector<std::string>{"BSP/SSP", "Instrument", "Symbol1", "Symbol2", "ExpiryDate1", "ExpiryDate2",
                                        "Qty", "Price Diff", "Account No", "Remark"}));
    EXPECT_FALSE(list->Enabled(IDC_OFL_GENERATE));
    EXPECT_FALSE(list->Enabled(IDC_OFL_SEND));
    list->Click(IDC_OFL_NORMAL);
    EXPECT_EQ(list->Headings(IDC_OFL_LIST)[2], "Symbol");
    EXPECT_TRUE(list->Enabled(IDC_OFL_GENERATE));
}

// A spread file with a line marked at load (an account without a PAN): the count of marked lines
// and the digits of its mark in "Remark"; a click on that row explains it.
TEST_F(OfflineSheetTest, ASpreadFileShowsItsMarkedLines) {
    oetest::AddClientAccount("CLIENT2", "", "");
    const auto [near, far] = SpreadPair();
    ASSERT_NE(near, nullptr);
    const fs::path p = Files() / "spdbasket.txt";
    {
        COfflnOrdHelperFO maker;
        maker.AddSpreadLine(SpreadRecord(*near, *far, "CLIENT1", near->regularLot), -1);
        maker.AddSpreadLine(SpreadRecord(*near, *far, "CLIENT2", near->regularLot), -1);
        ASSERT_EQ(maker.SaveSpreadFile(p.string()), 0);
    }
    ASSERT_TRUE(OpenSheet());
    list->Click(IDC_OFL_SPREAD);
    Load(p);
    EXPECT_EQ(Status(), "2 order(s) loaded, Error in 1 order(s)");
    EXPECT_EQ(list->Column(IDC_OFL_LIST, 9), (std::vector<std::string>{"", "18237"}));
    EXPECT_EQ(list->Column(IDC_OFL_LIST, 0), (std::vector<std::string>{"SSP", "SSP"}));
    list->ClickRow(IDC_OFL_LIST, 1);
    EXPECT_EQ(Detail(), COfflnOrdHelperFO::GetSpreadErrorText(18237) + near->symbol + " Symbol");
}

// Both lists, loaded, show every title and every value whole: "Buy/Se" and "Accou" were the titles,
// "C..." the account.
TEST_F(OfflineSheetTest, EveryTitleAndValueOfBothListsIsWhole) {
    const auto [near, far] = SpreadPair();
    ASSERT_NE(near, nullptr);
    const fs::path spread = Files() / "spdbasket.txt";
    {
        COfflnOrdHelperFO maker;
        maker.AddSpreadLine(SpreadRecord(*near, *far, "CLIENT1", near->regularLot), -1);
        ASSERT_EQ(maker.SaveSpreadFile(spread.string()), 0);
    }
    const fs::path regular = WriteBasket("basket.txt", {Line(Futures(0), "100.00"), Line(Futures(1), "101.50")});
    ASSERT_TRUE(OpenSheet());
    const struct {
        const char* name;
        int mode;
        fs::path file;
    } lists[] = {{"normal", IDC_OFL_NORMAL, regular}, {"spread", IDC_OFL_SPREAD, spread}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        list->Click(l.mode);
        Load(l.file);
        ASSERT_GT(list->List(IDC_OFL_LIST)->GetItemCount(), 0) << Status();
        for (const std::string& cut : gridfit::CutListColumns(list->List(IDC_OFL_LIST), l.name)) ADD_FAILURE() << cut;
    }
}

// "&Generate File" converts an old-format file beside it and leaves the list empty.
TEST_F(OfflineSheetTest, GenerateFileConvertsAndLeavesTheListEmpty) {
    ASSERT_TRUE(OpenSheet());
    Load(WriteBasket("basket.txt", {Line(Futures(0), "100.00")}));
    char expiry[16] = {};
    CUtility::FormatDateTime(Futures(0).expiry, expiry, nullptr);
    const fs::path old = Files() / "orders.txt";
    SetFileBytes(old, "1," + Futures(0).instrument + "," + Futures(0).symbol + "," + expiry + ",,,100.00,50,2,,CLIENT1,0\n");
    AnswerFileDialogsWith(old.string());
    list->Click(IDC_OFL_BROWSE);
    EXPECT_EQ(list->Text(IDC_OFL_CONVERT_FILE), old.string());
    list->Click(IDC_OFL_GENERATE);
    EXPECT_EQ(list->List(IDC_OFL_LIST)->GetItemCount(), 0);
    EXPECT_TRUE(fs::exists(Files() / "orders_conv.txt"));

    SetFileBytes(Files() / "orders.csv", "x\n");
    Sheet()->ListPage().SetDlgItemText(IDC_OFL_CONVERT_FILE, (Files() / "orders.csv").string());
    list->Click(IDC_OFL_GENERATE);
    EXPECT_EQ(Status(), "Only .txt are allowed to upload.");
}

}  // namespace

namespace {

using namespace offlinetest;

class OfflineSendTest : public OfflineSheetFixture {
protected:
    // Releases the order requests the host holds and holds the next ones again.
    void AnswerHeld() {
        host.HoldNewOrderAnswers(false);
        host.HoldNewOrderAnswers(true);
    }
    bool WaitHeld(size_t n) {
        return PumpUntil([&] { return host.HeldNewOrderRequests() == n; });
    }
    static std::string ResultLine(const std::string& file, size_t line) { return file.substr(line * 233, 233); }
    // The order number a result line holds (its 16 columns at 201, blanks cut).
    static std::string NumberIn(const std::string& line) {
        std::string s = line.substr(201, 16);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
};

// Three lines: each 2000 reaches the host only after the previous line's answer; the order numbers
// in "Remarks" and in the result file, the rows deselected, the closing 9020 counting three.
TEST_F(OfflineSendTest, EachOrderGoesAfterThePreviousAnswer) {
    ASSERT_TRUE(OpenSheet());
    Load(WriteBasket("basket.txt", {Line(Futures(0), "100.00"), Line(Futures(1), "101.00"), Line(Futures(0), "99.00")}));
    host.HoldNewOrderAnswers(true);
    list->Click(IDC_OFL_SEND);
    for (size_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(WaitHeld(1)) << n;
        Settle();
        EXPECT_EQ(NewOrders().size(), n) << "no order before the previous one's answer";
        EXPECT_EQ(Status(), "Waiting for order requested");
        EXPECT_EQ(list->Text(IDC_OFL_SEND), "&Stop");
        EXPECT_FALSE(list->Enabled(IDC_OFL_LOAD));
        EXPECT_FALSE(list->Enabled(IDC_OFL_EXIT));
        EXPECT_TRUE(Sheet()->ListPage().GetDlgItem(IDC_OFL_PROGRESS)->IsWindowVisible());
        AnswerHeld();
    }
    ASSERT_TRUE(PumpUntil([&] { return !Sheet()->ListPage().IsRunning(); }));
    EXPECT_EQ(Status(), "3 Orders Placed : 3 Successful : 0 Failed");
    EXPECT_EQ(list->Text(IDC_OFL_SEND), "&Send");
    EXPECT_TRUE(list->Enabled(IDC_OFL_LOAD));
    EXPECT_FALSE(Sheet()->ListPage().GetDlgItem(IDC_OFL_PROGRESS)->IsWindowVisible());
    EXPECT_TRUE(list->Selected(IDC_OFL_LIST).empty());
    EXPECT_EQ(gApp.m_bOfflineEdit, 0);
    const std::string file = FileBytes(ResultFile());
    ASSERT_EQ(file.size(), 3u * 233u);
    const std::vector<std::string> remarks = Remarks();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(remarks[i].empty());
        EXPECT_EQ(NumberIn(ResultLine(file, i)), remarks[i]) << i;
    }
    ASSERT_TRUE(PumpUntil([&] { return host.OfflineDelayRequests().size() == 2; }));
    EXPECT_EQ(host.OfflineDelayRequests()[1].count, 3);
    EXPECT_EQ(host.OfflineDelayRequests()[1].answersSent, 3);
}

// The host's delay of 1 second: the next order leaves no sooner than a second after the answer.
TEST_F(OfflineSendTest, TheHostsDelaySeparatesTwoOrders) {
    host.SetOfflineDelay(1);
    ASSERT_TRUE(OpenSheet());
    Load(WriteBasket("basket.txt", {Line(Futures(0), "100.00"), Line(Futures(1), "101.00")}));
    host.HoldNewOrderAnswers(true);
    list->Click(IDC_OFL_SEND);
    ASSERT_TRUE(WaitHeld(1));
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    AnswerHeld();
    ASSERT_TRUE(WaitHeld(1));
    EXPECT_GE(sinceAnswer.elapsed(), 1000);
    AnswerHeld();
    ASSERT_TRUE(PumpUntil([&] { return !Sheet()->ListPage().IsRunning(); }));
    EXPECT_EQ(Status(), "2 Orders Placed : 2 Successful : 0 Failed");
}

// A line outside the day's band: the host's code in its "Remarks", counted as failed; a click on it
// explains the code with the symbol.
TEST_F(OfflineSendTest, AHostsRefusalShowsItsCodeAndItsText) {
    ASSERT_TRUE(OpenSheet());
    Load(WriteBasket("basket.txt", {Line(Futures(0), "100.00"), Line(Futures(1), OutsideBand(Futures(1))),
                                    Line(Futures(0), "99.00")}));
    ASSERT_TRUE(SendAll());
    EXPECT_EQ(Status(), "3 Orders Placed : 2 Successful : 1 Failed");
    const std::vector<std::string> remarks = Remarks();
    const int code = std::atoi(remarks[1].c_str());
    EXPECT_GT(code, 0);
    EXPECT_TRUE(list->Selected(IDC_OFL_LIST).empty());
    const std::string file = FileBytes(ResultFile());
    EXPECT_EQ(file.substr(233 + 218, remarks[1].size()), remarks[1]);
    list->ClickRow(IDC_OFL_LIST, 1);
    EXPECT_EQ(Detail(), Sheet()->ListPage().Helper()->GetErrorText(code) + Futures(1).symbol + " Symbol");
    list->ClickRow(IDC_OFL_LIST, 1, Qt::ControlModifier);  // none selected
    EXPECT_EQ(Detail(), "");
}

// A line refused before it was sent stays selected; once mended, a second Send sends it alone.
TEST_F(OfflineSendTest, ALineRefusedHereStaysSelectedForTheNextSend) {
    gApp.m_strProPan.clear();
    ORDER_INFO pro = Line(Futures(1), "101.00", "");
    pro.iProClient = 1;
    ASSERT_TRUE(OpenSheet());
    Load(WriteBasket("basket.txt", {Line(Futures(0), "100.00"), pro, Line(Futures(0), "99.00")}));
    ASSERT_TRUE(SendAll());
    EXPECT_EQ(Status(), "3 Orders Placed : 2 Successful : 1 Failed");
    EXPECT_EQ(Remarks()[1], "18237");
    EXPECT_EQ(list->Selected(IDC_OFL_LIST), std::vector<int>{1});
    EXPECT_EQ(NewOrders().size(), 2u);

    gApp.m_strProPan = "ABCDE1234F";
    host.ClearReceived();
    ASSERT_TRUE(SendAll());
    EXPECT_EQ(Status(), "1 Orders Placed : 1 Successful : 0 Failed");
    EXPECT_EQ(NewOrders().size(), 1u);
    EXPECT_TRUE(list->Selected(IDC_OFL_LIST).empty());
}

// A thousand lines, every tenth outside the band: each faulty row shows its own code, the result
// file holds each answer at its line, and the host receives each line once.
TEST_F(OfflineSendTest, AThousandLinesWithEveryTenthRefused) {
    std::vector<ORDER_INFO> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back(i % 10 == 9 ? Line(Futures(1), OutsideBand(Futures(1))) : Line(Futures(0), "100.00"));
    ASSERT_TRUE(OpenSheet());
    Load(WriteBasket("basket.txt", lines));
    ASSERT_EQ(Status(), "1000 order(s) loaded");
    list->Click(IDC_OFL_SEND);
    ASSERT_TRUE(PumpUntil([&] { return !Sheet()->ListPage().IsRunning(); }, 600000));
    EXPECT_EQ(Status(), "1000 Orders Placed : 900 Successful : 100 Failed");
    EXPECT_EQ(NewOrders().size(), 1000u);
    const std::string file = FileBytes(ResultFile());
    ASSERT_EQ(file.size(), 1000u * 233u);
    const std::vector<std::string> remarks = Remarks();
    std::set<std::string> numbers;
    for (size_t i = 0; i < 1000; ++i) {
        const std::string line = ResultLine(file, i);
        if (i % 10 == 9) {
            EXPECT_GT(std::atoi(remarks[i].c_str()), 0) << i;
            EXPECT_EQ(line.substr(218, remarks[i].size()), remarks[i]) << i;
        } else {
            EXPECT_EQ(NumberIn(line), remarks[i]) << i;
            numbers.insert(remarks[i]);
        }
    }
    EXPECT_EQ(numbers.size(), 900u) << "each accepted line its own order";
}

// Send with nothing to send, or nothing selected.
TEST_F(OfflineSendTest, NothingToSendOrNothingSelected) {
    const fs::path basket = WriteBasket("basket.txt", {Line(Futures(0), "100.00"), Line(Futures(1), "101.00")});
    ASSERT_TRUE(OpenSheet());
    Load(basket);
    list->ClickRow(IDC_OFL_LIST, 0, Qt::ControlModifier);
    list->ClickRow(IDC_OFL_LIST, 1, Qt::ControlModifier);
    ASSERT_TRUE(list->Selected(IDC_OFL_LIST).empty());
    list->Click(IDC_OFL_SEND);
    EXPECT_EQ(Status(), "Error: Please select orders to send");
    EXPECT_EQ(list->Text(IDC_OFL_SEND), "&Send");
    EXPECT_TRUE(list->Enabled(IDC_OFL_LOAD));

    // The conversion empties the list and leaves Send as it was.
    Sheet()->ListPage().SetDlgItemText(IDC_OFL_CONVERT_FILE, (Files() / "missing.txt").string());
    list->Click(IDC_OFL_GENERATE);
    EXPECT_EQ(Status(), "Error: Order file cannot be opened");
    list->Click(IDC_OFL_SEND);
    EXPECT_EQ(Status(), "Error: No orders to send");
    EXPECT_EQ(FileBytes(ResultFile()), "");
    EXPECT_TRUE(NewOrders().empty());
    EXPECT_EQ(gApp.m_bOfflineEdit, 0);
}

// Stop while a line awaits its answer: the run ends after that answer; pressing again meanwhile
// starts nothing, sends nothing and leaves the result file alone.
TEST_F(OfflineSendTest, StopWhileALineWaitsEndsAfterItsAnswer) {
    ASSERT_TRUE(OpenSheet());
    Load(WriteBasket("basket.txt", {Line(Futures(0), "100.00"), Line(Futures(1), "101.00")}));
    host.HoldNewOrderAnswers(true);
    list->Click(IDC_OFL_SEND);
    ASSERT_TRUE(WaitHeld(1));
    list->Click(IDC_OFL_SEND);
    EXPECT_EQ(Status(), "Stopping offline order processing...");
    EXPECT_EQ(gApp.m_bOfflineEdit, 0);
    const std::string before = FileBytes(ResultFile());
    list->Click(IDC_OFL_SEND);
    Settle();
    EXPECT_EQ(Status(), "Stopping offline order processing...");
    EXPECT_TRUE(Sheet()->ListPage().IsRunning());
    EXPECT_EQ(FileBytes(ResultFile()), before);
    EXPECT_EQ(host.OfflineDelayRequests().size(), 1u);

    AnswerHeld();
    ASSERT_TRUE(PumpUntil([&] { return !Sheet()->ListPage().IsRunning(); }));
    EXPECT_EQ(Status(), "Offline order processing stopped.");
    EXPECT_EQ(NewOrders().size(), 1u);
    EXPECT_EQ(list->Selected(IDC_OFL_LIST), std::vector<int>{1});
    EXPECT_FALSE(NumberIn(ResultLine(FileBytes(ResultFile()), 0)).empty());
    ASSERT_TRUE(PumpUntil([&] { return host.OfflineDelayRequests().size() == 2; }));
}

// The disk takes nothing of the result file past its first line while that line waits: its answer
// is written, the second line's sent mark is not, so the second line does not go; the run stops
// with the status that says why, the lines after it still selected for the next Send.
TEST_F(OfflineSendTest, AResultFileThatCannotBeWrittenMidFileStopsTheRun) {
    ASSERT_TRUE(OpenSheet());
    Load(WriteBasket("basket.txt", {Line(Futures(0), "100.00"), Line(Futures(1), "101.00"), Line(Futures(0), "99.00")}));
    host.HoldNewOrderAnswers(true);
    list->Click(IDC_OFL_SEND);
    ASSERT_TRUE(WaitHeld(1));
    rlimit normal{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &normal), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = normal;
    full.rlim_cur = 233;  // the first line of the result file
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    AnswerHeld();
    const bool stopped = PumpUntil([&] { return !Sheet()->ListPage().IsRunning(); });
    ::setrlimit(RLIMIT_FSIZE, &normal);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(Status(), kOfflnTextResultNotWritten);
    EXPECT_EQ(NewOrders().size(), 1u);
    EXPECT_EQ(host.HeldNewOrderRequests(), 0u);
    EXPECT_EQ(gApp.m_bOfflineEdit, 0);
    const std::string file = FileBytes(ResultFile());
    ASSERT_EQ(file.size(), 3u * 233u);
    EXPECT_FALSE(NumberIn(ResultLine(file, 0)).empty());
    EXPECT_TRUE(NumberIn(ResultLine(file, 1)).empty());
    EXPECT_EQ(list->Selected(IDC_OFL_LIST), (std::vector<int>{1, 2}));
}

// While a line waits for its answer, the frame's close box brings the sign-off strip, whose Enter
// is refused with the text; the session, the sheet and the run go on.
TEST_F(OfflineSendTest, SignOffIsRefusedWhileALineWaits) {
    ASSERT_TRUE(OpenSheet());
    Load(WriteBasket("basket.txt", {Line(Futures(0), "100.00"), Line(Futures(1), "101.00")}));
    host.HoldNewOrderAnswers(true);
    list->Click(IDC_OFL_SEND);
    ASSERT_TRUE(WaitHeld(1));
    platform::ClearMessageBoxRecords();
    const bool looked = modaltest::WithModalDialog<CSignOff>([&] { main->SendMessage(WM_CLOSE); }, [&](CSignOff& strip) {
        strip.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SIGNOFF_PERMANENT, BN_CLICKED), 0);
        strip.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SIGNOFF_ENTER, BN_CLICKED), 0);
        EXPECT_EQ(Boxes(), std::vector<std::string>{kTextOfflineEntryInProgress});
        EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 1);
    });
    EXPECT_TRUE(looked);
    EXPECT_EQ(gApp.m_bLoggedOn, 1);
    ASSERT_TRUE(SheetShown());
    EXPECT_TRUE(Sheet()->ListPage().IsRunning());
    host.HoldNewOrderAnswers(false);
    ASSERT_TRUE(PumpUntil([&] { return !Sheet()->ListPage().IsRunning(); }));
    EXPECT_EQ(Status(), "2 Orders Placed : 2 Successful : 0 Failed");
    EXPECT_EQ(NewOrders().size(), 2u);
}

// While a run sends: F1 on the watch opens no order window and a second Shift+F9 changes nothing;
// the close box ends the run (the closing 9020 reaches the host), the line that went without an
// answer is written to the application log, and log-off goes on.
TEST_F(OfflineSendTest, TheCloseBoxEndsARunningSend) {
    ASSERT_TRUE(OpenSheet());
    Load(WriteBasket("basket.txt", {Line(Futures(0), "100.00"), Line(Futures(1), "101.00")}));
    host.HoldNewOrderAnswers(true);
    list->Click(IDC_OFL_SEND);
    ASSERT_TRUE(WaitHeld(1));
    EXPECT_EQ(gApp.m_bOfflineEdit, 1);
    QApplication::setActiveWindow(main->MainWindow());
    PressOnWatch(Qt::Key_F1);
    Settle();
    EXPECT_FALSE(OrderShown());
    EXPECT_TRUE(SheetShown());

    Sheet()->GetSafeWidget()->close();
    ASSERT_TRUE(PumpUntil([] { return Sheet() == nullptr; }));
    EXPECT_EQ(gApp.m_bOfflineEdit, 0);
    ASSERT_TRUE(PumpUntil([&] { return host.OfflineDelayRequests().size() == 2; }));
    EXPECT_EQ(host.OfflineDelayRequests()[1].flag[0], 0);
    const std::string log = FileBytes(ApplicationLogPath());
    EXPECT_NE(log.find("line 1 of the file awaited its answer"), std::string::npos) << log;
    EXPECT_EQ(gApp.GetWindow(WT_OFFLINE_ORDER, 0), nullptr);
    EXPECT_TRUE(LogOff());
}

}  // namespace

namespace {

using namespace offlinetest;

class OfflineSpreadSendTest : public OfflineSheetFixture {};

// A spread file of three lines, the second marked at load (its account has no PAN): two 2100s
// reach the host, the order numbers in "Remark", the marked line keeps its mark and stays selected.
TEST_F(OfflineSpreadSendTest, ASpreadRunSkipsTheLineMarkedAtLoad) {
    oetest::AddClientAccount("CLIENT2", "", "");
    const auto [near, far] = SpreadPair();
    ASSERT_NE(near, nullptr);
    const fs::path p = Files() / "spdbasket.txt";
    {
        COfflnOrdHelperFO maker;
        for (const char* account : {"CLIENT1", "CLIENT2", "CLIENT1"})
            maker.AddSpreadLine(SpreadRecord(*near, *far, account, near->regularLot), -1);
        ASSERT_EQ(maker.SaveSpreadFile(p.string()), 0);
    }
    ASSERT_TRUE(OpenSheet());
    list->Click(IDC_OFL_SPREAD);
    Load(p);
    ASSERT_EQ(Status(), "3 order(s) loaded, Error in 1 order(s)");
    ASSERT_TRUE(SendAll());
    EXPECT_EQ(Status(), "3 Orders Placed : 2 Successful : 1 Failed");
    const std::vector<std::string> remark = list->Column(IDC_OFL_LIST, 9);
    EXPECT_FALSE(remark[0].empty());
    EXPECT_EQ(remark[1], "18237");
    EXPECT_FALSE(remark[2].empty());
    EXPECT_EQ(list->Selected(IDC_OFL_LIST), std::vector<int>{1});
    size_t spreads = 0;
    for (const testhost::ReceivedFrame& f : host.Received()) spreads += f.Code() == 2100 ? 1 : 0;
    EXPECT_EQ(spreads, 2u);
    const std::string file = FileBytes(ResultFile("spdofflnres.txt"));
    ASSERT_EQ(file.size(), 3u * 263u);
    std::string number = file.substr(231, 16);
    number.erase(number.find_last_not_of(' ') + 1);
    EXPECT_EQ(number, remark[0]);
}

}  // namespace
