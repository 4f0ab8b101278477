// The buy-back trades window: the wire record at its offsets, the download from the CM host in
// answers of up to six records, the CM broadcast kept while hidden, and the printed report.
#include <bit>
#include <cstring>

#include "core/wire.h"
#include "offline/buyback.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "testhost/testhost.h"
#include "tests/common/recording_wnd.h"
#include "tests/messages/message_fixture.h"

using namespace shelltest;

namespace {

using namespace resources;

// A wire record as the test host writes it (testhost::PutBuyBackRecord).
using WireRecord = testhost::BuyBackRecord;

void PutRecord(uint8_t* p, const WireRecord& r) { testhost::PutBuyBackRecord(p, r); }

WireRecord Numbered(int n) {
    WireRecord r;
    r.key = static_cast<int16_t>(n);
    r.symbol = "SYM" + std::to_string(n);
    r.series = "EQ";
    r.todayHigh = 10000 + n;
    return r;
}

// A message whose header is in host order, as the channels hand it on.
std::vector<uint8_t> HostMessage(int16_t code, int length, int16_t error = 0) {
    std::vector<uint8_t> m(static_cast<size_t>(length), 0);
    std::memcpy(m.data() + 10, &code, 2);
    std::memcpy(m.data() + 12, &error, 2);
    const auto len = static_cast<int16_t>(length);
    std::memcpy(m.data() + 38, &len, 2);
    return m;
}

// A 1301 carrying records first..last - 1 with the running count last.
std::vector<uint8_t> Answer(int first, int last, bool final) {
    std::vector<uint8_t> m = HostMessage(TC_BUY_BACK_RESP, kBuyBackRequestLength);
    for (int n = first; n < last; ++n) PutRecord(m.data() + 40 + (n - first) * kBuyBackSlotLength, Numbered(n));
    WriteBE16(m.data() + 40 + kBuyBackCountOffset, static_cast<uint16_t>(last));
    m[40 + kBuyBackLastOffset] = final ? 'T' : 'N';
    return m;
}

std::vector<uint8_t> Broadcast(const std::vector<WireRecord>& records, int stated) {
    std::vector<uint8_t> m = HostMessage(TC_BUY_BACK_BCAST, 42 + 62 * static_cast<int>(records.size()));
    WriteBE16(m.data() + 40, static_cast<uint16_t>(stated));
    for (size_t i = 0; i < records.size(); ++i) PutRecord(m.data() + 42 + 62 * i, records[i]);
    return m;
}

}  // namespace

TEST(BuyBackWire, ARecordIsReadAtItsOffsetsAndShownInItsColumns) {
    WireRecord w;
    w.key = 17;
    w.symbol = "ROLVANEX";
    w.series = "E";
    w.prevVolume = 1500;
    w.prevHigh = 20050;
    w.prevLow = 19900;
    w.prevAvg = 20001;
    w.todayVolume = 2500;
    w.todayHigh = 12345;
    w.todayLow = 12000;
    w.todayAvg = 12100;
    w.start = 0x01020304;
    w.end = 86400 * 365;
    uint8_t bytes[kBuyBackWireLength];
    PutRecord(bytes, w);
    const ldb_buyback_info r = BuyBackFromWire(bytes);
    EXPECT_EQ(r.iBuyBackNo, 17);
    EXPECT_STREQ(r.cSymbol, "ROLVANEX");
    EXPECT_STREQ(r.cSeries, "E");
    EXPECT_EQ(r.dPrevVolume, 1500);
    EXPECT_EQ(r.dVolumeToday, 2500);
    EXPECT_EQ(r.lPrevHighPrice, 20050);
    EXPECT_EQ(r.lPrevLowPrice, 19900);
    EXPECT_EQ(r.lPrevWtAvgPrice, 20001);
    EXPECT_EQ(r.lHighPriceToday, 12345);
    EXPECT_EQ(r.lLowPriceToday, 12000);
    EXPECT_EQ(r.lWtAvgPriceToday, 12100);
    EXPECT_EQ(r.lStartDate, 0x01020304);
    EXPECT_EQ(r.lEndDate, 86400 * 365);

    char start[16] = {};
    char end[16] = {};
    CUtility::FormatDateTime(r.lStartDate, start, nullptr);
    CUtility::FormatDateTime(r.lEndDate, end, nullptr);
    EXPECT_EQ(BuyBackColumns(r), (std::vector<std::string>{"ROLVANEX", "E", "120.00", "123.45", "121.00", "2500", "1500",
                                                           "199.00", "200.50", "200.01", "4000.00", start, end}));
    EXPECT_EQ(std::string(end).size(), 9u);
}

class BuyBackTest : public messagetest::MessageWindowFixture {
protected:
    void SetUp() override {
        MessageWindowFixture::SetUp();
        gApp.SetChannelWindow(0, &channel);
        auto made = std::make_unique<CBuyBack>(main);
        ASSERT_TRUE(made->Create());
        window = made.release();
        ASSERT_FALSE(window->IsWindowVisible());
    }
    void TearDown() override {
        platform::SetPrintPreviewHook(nullptr);
        gApp.DestroyDialog(kKeptBuyBack);
        gApp.SetChannelWindow(0, nullptr);
        MessageWindowFixture::TearDown();
    }
    void Deliver(const std::vector<uint8_t>& m, int market = 0) {
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(window->GetSafeHwnd(), WM_HOST_DATA, static_cast<WORD>(market), m.data(),
                                                static_cast<WORD>(m.size())));
        platform::PumpMessages();
    }
    CListCtrl* List() const { return dynamic_cast<CListCtrl*>(window->GetDlgItem(IDC_BUY_BACK_LIST)); }
    std::string Text(int id) const {
        std::string text;
        window->GetDlgItemText(id, text);
        return text;
    }
    bool PrintEnabled() const { return window->GetDlgItem(IDC_BUY_BACK_PRINT)->IsWindowEnabled(); }
    int Requests() const {
        int n = 0;
        for (const RecordedMsg& r : channel.received) n += r.msg == WM_SEND_TO_HOST;
        return n;
    }
    int Stored() {
        std::vector<ldb_buyback_info> all;
        db->GetAllBuyBackRecs(all);
        return static_cast<int>(all.size());
    }

    CFakeChannelWnd channel{0, true};
    CBuyBack* window = nullptr;
};

TEST_F(BuyBackTest, TheFirstShowAsksTheCmHostAndADownloadInThreeAnswersStoresFourteen) {
    ASSERT_TRUE(CBuyBack::IsDownloadNeeded());
    EXPECT_EQ(gApp.GetWindow(WT_BUY_BACK, 0), window);
    EXPECT_EQ(gApp.GetDialog(kKeptBuyBack), window);
    window->ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitFor([&] { return Requests() == 1; }));
    // The request: 502 bytes, code 1300, two blanks at 8, the body all zero.
    const std::string& request = channel.received.back().data;
    ASSERT_EQ(request.size(), 502u);
    int16_t code = 0;
    int16_t length = 0;
    std::memcpy(&code, request.data() + 10, 2);
    std::memcpy(&length, request.data() + 38, 2);
    EXPECT_EQ(code, 1300);
    EXPECT_EQ(length, 502);
    EXPECT_EQ(request.substr(8, 2), "  ");
    EXPECT_EQ(request.find_first_not_of('\0', 40), std::string::npos);
    EXPECT_EQ(Text(IDC_BUY_BACK_STATUS), kTextBuyBackWaiting);
    EXPECT_FALSE(PrintEnabled());

    Deliver(Answer(0, 6, false));
    Deliver(Answer(6, 12, false));
    EXPECT_EQ(Stored(), 12);
    EXPECT_EQ(List()->GetItemCount(), 0);
    // The last answer holds two new records; the slots after them are not read.
    Deliver(Answer(12, 14, true));
    EXPECT_EQ(Stored(), 14);
    EXPECT_EQ(window->ReceivedCount(), 14);
    EXPECT_FALSE(CBuyBack::IsDownloadNeeded());
    ASSERT_EQ(List()->GetItemCount(), 14);
    EXPECT_EQ(List()->GetItemText(13, 0), "SYM13");
    EXPECT_EQ(List()->GetItemText(13, 3), "100.13");
    EXPECT_TRUE(PrintEnabled());
    EXPECT_EQ(Text(IDC_BUY_BACK_STATUS), "");
    EXPECT_EQ(Text(IDC_BUY_BACK_SYMBOL), "SYM0");
    EXPECT_EQ(Text(IDC_BUY_BACK_SERIES), "EQ");

    // Choosing a row shows its symbol and series; a refill keeps it chosen.
    List()->SetItemState(5, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    List()->SetSelectionMark(5);
    EXPECT_TRUE(WaitFor([&] { return Text(IDC_BUY_BACK_SYMBOL) == "SYM5"; }));
    // Exit only hides; the next show reads the database and asks the host nothing.
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BUY_BACK_EXIT, BN_CLICKED), 0);
    EXPECT_FALSE(window->IsWindowVisible());
    window->ShowWindow(SW_SHOW);
    Settle();
    EXPECT_EQ(Requests(), 1);
    EXPECT_EQ(List()->GetItemCount(), 14);
    EXPECT_EQ(List()->GetSelectionMark(), 5);
    EXPECT_EQ(Text(IDC_BUY_BACK_SYMBOL), "SYM5");
    // Escape hides too; Enter keeps the window.
    window->OnOK();
    EXPECT_TRUE(window->IsWindowVisible());
    window->OnCancel();
    EXPECT_FALSE(window->IsWindowVisible());
}

TEST_F(BuyBackTest, ARefusedOrUnsentRequestIsAskedAgainAndAnEmptyAnswerSaysNoBuyBacks) {
    // No CM channel: the user is told the request did not leave; the next show tries again.
    gApp.SetChannelWindow(0, nullptr);
    window->ShowWindow(SW_SHOW);
    Settle();
    EXPECT_EQ(Text(IDC_BUY_BACK_STATUS), kTextBuyBackRequestFailed);
    EXPECT_TRUE(CBuyBack::IsDownloadNeeded());
    window->ShowWindow(SW_HIDE);
    gApp.SetChannelWindow(0, &channel);
    window->ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitFor([&] { return Requests() == 1; }));

    // The host refuses: its text in a warning box, the status emptied, and the next show asks again.
    std::vector<uint8_t> refusal = HostMessage(TC_BUY_BACK_RESP, 120, 16001);
    std::memcpy(refusal.data() + 52, "Buy back not available.", 23);
    platform::ClearMessageBoxRecords();
    Deliver(refusal);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Buy back not available.");
    EXPECT_EQ(Text(IDC_BUY_BACK_STATUS), "");
    EXPECT_TRUE(CBuyBack::IsDownloadNeeded());
    window->ShowWindow(SW_HIDE);
    window->ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitFor([&] { return Requests() == 2; }));

    // A last answer with no records.
    Deliver(Answer(0, 0, true));
    EXPECT_EQ(Text(IDC_BUY_BACK_STATUS), kTextNoBuyBacks);
    EXPECT_FALSE(PrintEnabled());
    EXPECT_EQ(List()->GetItemCount(), 0);
    EXPECT_FALSE(CBuyBack::IsDownloadNeeded());
    // An answer too short to carry its count and last mark is not read.
    Deliver(HostMessage(TC_BUY_BACK_RESP, 300));
    EXPECT_EQ(Stored(), 0);
}

TEST_F(BuyBackTest, TheCmBroadcastIsStoredEvenHiddenAndOnlyWholeRecordsAreRead) {
    WireRecord a = Numbered(1);
    WireRecord b = Numbered(2);
    // The CO market's 7211 is another broadcast.
    Deliver(Broadcast({a, b}, 2), 1);
    EXPECT_EQ(Stored(), 0);
    Deliver(Broadcast({a, b}, 2), 0);
    EXPECT_EQ(Stored(), 2);
    EXPECT_EQ(List()->GetItemCount(), 0);
    // A broadcast that states more records than it carries stores the whole ones only.
    Deliver(Broadcast({Numbered(3)}, 40), 0);
    EXPECT_EQ(Stored(), 3);
    Deliver(Broadcast({Numbered(4)}, -1), 0);
    EXPECT_EQ(Stored(), 3);

    // Visible, the list follows each broadcast; a record of a known number is replaced.
    Deliver(Answer(0, 0, true));
    window->ShowWindow(SW_SHOW);
    Settle();
    ASSERT_EQ(List()->GetItemCount(), 3);
    b.todayHigh = 55555;
    Deliver(Broadcast({b}, 1), 0);
    ASSERT_EQ(List()->GetItemCount(), 3);
    EXPECT_EQ(List()->GetItemText(1, 3), "555.55");
}

TEST_F(BuyBackTest, PrintHandsTheReportLinesInOrderAndWaitsForARunningJob) {
    WireRecord wide = Numbered(1);
    wide.prevVolume = 123456789012.0;
    wide.todayVolume = 987654321098.0;
    Deliver(Broadcast({wide}, 1), 0);
    Deliver(Answer(0, 0, true));
    window->ShowWindow(SW_SHOW);
    Settle();
    ASSERT_EQ(List()->GetItemCount(), 1);

    int jobs = 0;
    std::vector<std::string> printed;
    // Print asks the print dialog with the whole list.
    platform::SetPrintDialogHook([&](PrintDialogChoice*) {
        ++jobs;
        printed = CPrintView::Get().m_Lines;
        return IDCANCEL;
    });
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BUY_BACK_PRINT, BN_CLICKED), 0);
    platform::SetPrintDialogHook(nullptr);
    EXPECT_EQ(jobs, 1);
    // Title, closing line, then per text line (heading, row) its first 100 characters, the rest and
    // a dashed line.
    ASSERT_EQ(printed.size(), 2u + 2 * 3);
    EXPECT_EQ(printed[0], kBuyBackReportTitle);
    EXPECT_EQ(printed[1], kBuyBackReportEnd);
    const std::string dashes(100, '-');
    for (size_t line : {2u, 5u}) {
        EXPECT_EQ(printed[line].size(), 100u) << line;
        EXPECT_FALSE(printed[line + 1].empty()) << line;
        EXPECT_EQ(printed[line + 2], dashes) << line;
    }
    EXPECT_EQ(printed[2].substr(0, 6), "Symbol");
    EXPECT_NE(printed[5].find("SYM1"), std::string::npos);
    EXPECT_NE((printed[5] + printed[6]).find("   "), std::string::npos);
    EXPECT_EQ(CPrintView::Get().IsPrinting(), 0);
}
