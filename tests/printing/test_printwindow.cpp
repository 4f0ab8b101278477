// The print window on worker thread 3 and the order slips it prints: online posts queued while
// printing is on, offline rows printed at once, every heap block freed, and the slips' texts as
// they reach the recording printer (raw documents for one-line slips, placed texts for tabular).
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/ldb_order_info.h"
#include "net/netmessages.h"
#include "net/slipposter.h"
#include "net/threadwnd.h"
#include "printing/onlineprint.h"
#include "printing/printhandler.h"
#include "printing/slipframe.h"
#include "session/appregistry.h"
#include "tests/common/app_log.h"
#include "tests/net/net_fixture.h"
#include "tests/orders/order_app_fixture.h"
#include "tests/printing/printing_fixture.h"

using namespace printingtest;
using nettest::CProbedThread;
using nettest::WaitFor;

namespace {

void PutBEDouble(uint8_t* at, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    WriteBE32(at, static_cast<uint32_t>(bits >> 32));
    WriteBE32(at + 4, static_cast<uint32_t>(bits));
}

// An order confirmation of the CO market (316 bytes): header code in host order, body big-endian.
struct HostOrder {
    std::vector<uint8_t> b = std::vector<uint8_t>(316, 0);
    HostOrder(int16_t code, double number) {
        std::memcpy(&b[10], &code, 2);
        PutBEDouble(&b[98], number);
        Text(58, "FUTIDX");
        Text(64, "GAMMA");
        I16(116, 1);   // book
        I16(118, 1);   // buy
        I32(128, 100); // quantity
        I32(140, 12345);
        I32(78, -1);   // no strike
        Text(106, "ACC01");
        Text(172, "M0001");
        I16(214, 1);
    }
    HostOrder& I16(size_t at, int16_t v) { WriteBE16(&b[at], static_cast<uint16_t>(v)); return *this; }
    HostOrder& I32(size_t at, int32_t v) { WriteBE32(&b[at], static_cast<uint32_t>(v)); return *this; }
    HostOrder& Text(size_t at, const std::string& t) { std::memcpy(&b[at], t.data(), t.size()); return *this; }
};

// The CM market's confirmation (212 bytes).
struct HostCMOrder {
    std::vector<uint8_t> b = std::vector<uint8_t>(212, 0);
    explicit HostCMOrder(int16_t code) {
        std::memcpy(&b[10], &code, 2);
        PutBEDouble(&b[74], 4711.0);
        std::memcpy(&b[54], "DELTA", 5);
        std::memcpy(&b[64], "EQ", 2);
        I16(92, 1);
        I16(94, 1);
        I32(104, 100);
        I32(116, 12345);
    }
    HostCMOrder& I16(size_t at, int16_t v) { WriteBE16(&b[at], static_cast<uint16_t>(v)); return *this; }
    HostCMOrder& I32(size_t at, int32_t v) { WriteBE32(&b[at], static_cast<uint32_t>(v)); return *this; }
    HostCMOrder& Terms(uint16_t bits) { b[140] = bits & 0xFF; b[141] = bits >> 8; return *this; }
};

ldb_order_info Row(int16_t status, int16_t side, int32_t price) {
    ldb_order_info row{};
    row.iOrderTradeStatus = status;
    row.dOrderNumber = 8080;
    std::memcpy(row.cSymbol, "DELTA", 5);
    std::memcpy(row.cSeries, "EQ", 2);
    std::memcpy(row.cInstrumentName, "FUTIDX", 6);
    row.iBuySell = side;
    row.lPrice = price;
    row.iBookType = 1;
    row.lStrikePrice = -1;
    int32_t quantity = 100;
    std::memcpy(reinterpret_cast<uint8_t*>(&row) + 64, &quantity, 4);
    return row;
}

// A one-line slip's case: a record of a direct kind, the pieces its slip holds and those it lacks.
struct SlipCase {
    const char* what;
    int kind;
    std::vector<uint8_t> bytes;
    std::vector<std::string> pieces;
    std::vector<std::string> absent = {};
};

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

class PrintWindowTest : public PrintingFixture {
protected:
    void SetUp() override {
        PrintingFixture::SetUp();
        SetDevice("PrinterA,drvA,LPT1");
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        CPrintThrdHndlr::Install();
        thread = std::make_unique<CProbedThread>(3);
        ASSERT_TRUE(thread->Start());
        ::SendMessage(gApp.GetThreadWindow(3), WM_THREAD_CREATE_HANDLER, 1001, 0);
        print = gApp.GetPrintThreadHandle();
        ASSERT_NE(print, nullptr);
        blocksBefore = CPrintThrdHndlr::LiveBlocks();
    }
    void TearDown() override {
        nettest::StopThread(thread.get());
        thread.reset();
        CThreadWnd::ClearRegistrations();
        InstallSlipPoster(nullptr);
        platform::ClearMessageBoxHook();
        PrintingFixture::TearDown();
    }
    // Runs fn on thread 3, where the dispatch posts its slips.
    void OnThread3(const std::function<void()>& fn) { ASSERT_TRUE(thread->RunOnThread(fn)); }
    // Waits until every posted block was handled.
    bool Drained() {
        return WaitFor([&] { return CPrintThrdHndlr::LiveBlocks() == blocksBefore; }) &&
               thread->RunOnThread([] {});
    }
    std::vector<platform::RecordedDocument> Docs() const { return recorder->Documents(); }
    // The one-line slip of a record posted with WM_PRINT_RECORD.
    std::string OneLine(int kind, const void* record, size_t length) {
        const size_t before = Docs().size();
        CPrintThrdHndlr::PostRecord(kind, static_cast<const uint8_t*>(record), length);
        if (!Drained() || Docs().size() != before + 1) return "<none>";
        return Docs().back().data;
    }

    // Each case's one-line slip, as printed, closed by the frame's "\n\r".
    void ExpectOneLines(const std::vector<SlipCase>& cases) {
        for (const SlipCase& c : cases) {
            const std::string slip = OneLine(c.kind, c.bytes.data(), c.bytes.size());
            for (const std::string& piece : c.pieces) EXPECT_TRUE(Has(slip, piece)) << c.what << ": " << slip;
            for (const std::string& piece : c.absent) EXPECT_FALSE(Has(slip, piece)) << c.what << ": " << slip;
            EXPECT_EQ(slip.substr(slip.size() < 4 ? 0 : slip.size() - 4), "\n\r\n\r") << c.what;
        }
    }
    // The one page of the document a WM_PRINT_RECORD of kind draws (empty when there is none).
    std::vector<platform::RecordedText> Page(int kind, const std::vector<uint8_t>& record) {
        const size_t before = Docs().size();
        CPrintThrdHndlr::PostRecord(kind, record.data(), record.size());
        EXPECT_TRUE(Drained());
        const auto docs = Docs();
        return docs.size() == before + 1 && docs.back().pages.size() == 1 ? docs.back().pages[0]
                                                                           : std::vector<platform::RecordedText>{};
    }
    // Where text stands on a page; (-1, -1) when it is not there.
    static std::pair<int, int> At(const std::vector<platform::RecordedText>& texts, const std::string& text) {
        for (const auto& t : texts)
            if (t.text == text) return std::pair{t.x, t.y};
        return std::pair{-1, -1};
    }

    std::unique_ptr<CProbedThread> thread;
    HWND print = nullptr;
    long blocksBefore = 0;
};

}  // namespace

// Off: nothing copied or posted and 0; on: 1 and the slip prints; switched off after the post and
// before its handling: nothing queued or printed, and the block is freed all the same.
TEST_F(PrintWindowTest, OnlinePostsFollowTheSwitchAtPostingAndAtHandling) {
    HostOrder order(2073, 1001);
    gApp.m_bOnlinePrint = 0;
    int result = -1;
    OnThread3([&] { result = CPrintThrdHndlr::PostOrderSlip(order.b.data(), order.b.size()); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(CPrintThrdHndlr::LiveBlocks(), blocksBefore);

    OnThread3([&] {
        gApp.m_bOnlinePrint = 1;
        result = CPrintThrdHndlr::PostOrderSlip(order.b.data(), order.b.size());
        gApp.m_bOnlinePrint = 0;  // before the window handles the post
    });
    EXPECT_EQ(result, 1);
    ASSERT_TRUE(Drained());
    EXPECT_TRUE(Docs().empty());

    gApp.m_bOnlinePrint = 1;
    OnThread3([&] { result = CPrintThrdHndlr::PostOrderSlip(order.b.data(), order.b.size()); });
    EXPECT_EQ(result, 1);
    ASSERT_TRUE(Drained());
    ASSERT_EQ(Docs().size(), 1u);
    EXPECT_TRUE(Has(Docs()[0].data, "Order:1001 "));

    // No print window: still 1 (the dispatch goes on), the copy released and the slip logged.
    CWnd* window = nullptr;
    OnThread3([&] {
        window = platform::FromHandle(print);
        gApp.ClearPrintThread(window);
        result = CPrintThrdHndlr::PostOrderSlip(order.b.data(), order.b.size());
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(CPrintThrdHndlr::LiveBlocks(), blocksBefore);
    EXPECT_NE(ApplicationLogText().find("Slip of transaction 2073 dropped: no print window"), std::string::npos);
}

// Records posted with the print-now flag 0 wait; WM_PRINT_QUEUED_SLIPS prints them in arrival
// order, once each.
TEST_F(PrintWindowTest, WaitingRecordsPrintInArrivalOrder) {
    gApp.m_bOnlinePrint = 1;
    OnThread3([&] {
        for (double number : {11.0, 12.0, 13.0}) {
            HostOrder order(2073, number);
            CPrintThrdHndlr::PostOrderSlip(order.b.data(), order.b.size(), 0);
        }
    });
    ASSERT_TRUE(Drained());
    EXPECT_TRUE(Docs().empty());
    PostMessage(print, WM_PRINT_QUEUED_SLIPS, 0, 0);
    PostMessage(print, WM_PRINT_QUEUED_SLIPS, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return Docs().size() >= 3; }));
    nettest::Settle();
    const auto docs = Docs();
    ASSERT_EQ(docs.size(), 3u);
    for (size_t i = 0; i < docs.size(); ++i)
        EXPECT_TRUE(Has(docs[i].data, "Order:" + std::to_string(11 + i) + " ")) << docs[i].data;
}

// On the file printer the spooler writes the raw slips while the print window goes on: a burst's
// slips land one whole file each, numbered in arrival order, and the tabular slip after them is
// numbered after them. A slip whose file cannot be made shows its box, one per slip, and the next
// slip prints once the folder can be made again.
TEST_F(PrintWindowTest, FilePrinterSlipsLandInArrivalOrderAndAFailedFileShowsItsBox) {
    SetDevice(kFilePrinterEntry);
    gApp.m_bOnlinePrint = 1;
    gApp.m_bTabularSlip = 0;
    constexpr int kBurst = 40;
    OnThread3([&] {
        for (int i = 0; i < kBurst; ++i) {
            HostOrder order(2073, 5000 + i);
            CPrintThrdHndlr::PostOrderSlip(order.b.data(), order.b.size());
        }
    });
    ASSERT_TRUE(Drained());
    gApp.m_bTabularSlip = 1;
    HostOrder tabular(2073, 5999);
    OnThread3([&] { CPrintThrdHndlr::PostOrderSlip(tabular.b.data(), tabular.b.size()); });
    ASSERT_TRUE(Drained());
    auto files = Spooled();
    ASSERT_EQ(files.size(), static_cast<size_t>(kBurst + 1));
    for (int i = 0; i < kBurst; ++i) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%06d-", i + 1);
        EXPECT_EQ(files[i].filename().string().rfind(prefix, 0), 0u) << files[i];
        EXPECT_EQ(files[i].extension(), ".prn");
        const std::string slip = SpoolBytes(files[i]);
        EXPECT_TRUE(Has(slip, "\rOrder:" + std::to_string(5000 + i) + " ")) << slip;
        EXPECT_EQ(slip.substr(slip.size() - 4), "\n\r\n\r");
    }
    EXPECT_EQ(files[kBurst].extension(), ".pdf");

    // A file where the spool folder should be: no slip can be written.
    std::filesystem::remove_all(platform::SpoolFolder());
    std::ofstream(platform::SpoolFolder()) << "in the way";
    platform::ClearMessageBoxRecords();
    gApp.m_bTabularSlip = 0;
    OnThread3([&] {
        for (int i = 0; i < 3; ++i) {
            HostOrder order(2073, 6000 + i);
            CPrintThrdHndlr::PostOrderSlip(order.b.data(), order.b.size());
        }
    });
    ASSERT_TRUE(Drained());
    platform::WaitForSpooler();
    EXPECT_TRUE(WaitFor([] { return nettest::BoxCount("Error - cannot start print job") == 3; }));

    std::filesystem::remove(platform::SpoolFolder());
    HostOrder after(2073, 6100);
    OnThread3([&] { CPrintThrdHndlr::PostOrderSlip(after.b.data(), after.b.size()); });
    ASSERT_TRUE(Drained());
    files = Spooled();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(Has(SpoolBytes(files[0]), "\rOrder:6100 "));
    nettest::Settle();
    EXPECT_EQ(nettest::BoxCount("Error - cannot start print job"), 3);
}

// Offline rows print without the queue whatever the online switch says, in the offline format;
// online slips keep their own format. A kind outside 0 to 13 prints nothing and frees its block.
TEST_F(PrintWindowTest, OnlineAndOfflineFormatsAreIndependent) {
    gApp.m_bOnlinePrint = 1;
    gApp.m_bTabularSlip = 1;
    gApp.m_bOfflineTabularSlip = 0;
    HostOrder order(2073, 2002);
    OnThread3([&] { CPrintThrdHndlr::PostOrderSlip(order.b.data(), order.b.size()); });
    ASSERT_TRUE(Drained());
    gApp.m_bOnlinePrint = 0;
    const ldb_order_info row = Row(1, 2, 500);
    CPrintThrdHndlr::PostOrderRowSlip(reinterpret_cast<const uint8_t*>(&row));
    ASSERT_TRUE(Drained());
    auto docs = Docs();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_FALSE(docs[0].raw);
    EXPECT_EQ(docs[0].name, "ZORTCO - Order Confirmation Slip");
    EXPECT_TRUE(docs[1].raw);
    EXPECT_TRUE(Has(docs[1].data, "Order:8080 "));

    CPrintThrdHndlr::PostRecord(14, reinterpret_cast<const uint8_t*>(&row), sizeof row);
    ASSERT_TRUE(Drained());
    EXPECT_EQ(Docs().size(), 2u);
}

// Each offline row prints in the format of the run that posted it: a tabular run and then a
// one-line run, both posted while thread 3 is busy, give a drawn slip and then a raw one.
TEST_F(PrintWindowTest, AnOfflineRowKeepsTheFormatItWasPostedWith) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> busy;
    std::thread holder([&] { thread->RunOnThread([&] { busy.set_value(), released.wait(); }); });
    busy.get_future().wait();
    const ldb_order_info row = Row(1, 2, 500);
    gApp.m_bOfflineTabularSlip = 1;
    CPrintThrdHndlr::PostOrderRowSlip(reinterpret_cast<const uint8_t*>(&row));
    gApp.m_bOfflineTabularSlip = 0;
    CPrintThrdHndlr::PostOrderRowSlip(reinterpret_cast<const uint8_t*>(&row));
    EXPECT_TRUE(Docs().empty());
    release.set_value();
    holder.join();
    ASSERT_TRUE(Drained());
    const auto docs = Docs();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_FALSE(docs[0].raw);
    EXPECT_EQ(docs[0].pages.size(), 1u);
    EXPECT_TRUE(docs[1].raw);
    EXPECT_TRUE(Has(docs[1].data, "Order:8080 "));
}

// The slips' value texts over host bytes and local rows, as printed.
TEST_F(PrintWindowTest, OrderSlipValueTexts) {
    gApp.m_Utility.m_mapSymbolPrec["QUAD"] = 4;
    char date1000[16] = {};
    CUtility::SecondsToDateText(1000, date1000);
    const auto row = [](ldb_order_info r) {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        return std::vector<uint8_t>(p, p + sizeof r);
    };
    ldb_order_info goodTill = Row(1, 2, 12345);
    std::vector<SlipCase> cases = {
        {"buy row, price kept negated", 1, row(Row(1, 1, -12345)), {"@Price:123.45 (", "BUY Order:8080 "}},
        {"sell row", 1, row(Row(1, 2, 12345)), {"@Price:123.45 (", "SELL Order:8080 "}},
        {"rejected row", 1, row(Row(3, 2, 1)), {"ORDER REJECTION SLIP at:"}},
        {"CM quantity", 0, HostCMOrder(2073).b, {" for Qty:100      \n\r"}},
        {"CM auction at 0", 0, HostCMOrder(2073).I16(92, 7).I32(116, 0).b, {"@Price:ATA ("}},
        {"CM price 0 elsewhere", 0, HostCMOrder(2073).I32(116, 0).b, {"@Price:0.00 ("}},
        {"CM AON wins over MF", 0, HostCMOrder(2073).Terms(0x0003).I32(132, 50).b, {"MF/AON:AON)"}},
        {"CM MF alone", 0, HostCMOrder(2073).Terms(0x0001).I32(132, 50).b, {"MF/AON:50)"}},
        {"CM good till 5", 0, HostCMOrder(2073).I32(124, 5).b, {"Dur:5 Days \n\r"}},
        {"CM good till 999", 0, HostCMOrder(2073).I32(124, 999).b, {"Dur:999 Days \n\r"}},
        {"CM good till 1000", 0, HostCMOrder(2073).I32(124, 1000).b, {std::string("Dur:") + date1000 + " \n\r"}},
        {"CM pro/client 3", 0, HostCMOrder(2073).I16(188, 3).b, {"\rfor  A/C:"}},
        {"CM book 9", 0, HostCMOrder(2073).I16(92, 9).b, {" DELTA EQ  for Qty:"}},
        {"CO price, precision 2", 2, HostOrder(2073, 1).b, {") @Price:   123.45 (", "UNCOVERED"}},
        {"CO price, precision 4", 2, HostOrder(2073, 1).Text(64, "QUAD ").b, {") @Price: 123.4500 ("}},
        {"CO no strike", 2, HostOrder(2073, 1).Text(82, "CE").b, {" RL \n\r"}, {" CE "}},
        {"CO strike", 2, HostOrder(2073, 1).I32(78, 50000).Text(82, "CE").b, {"  500.00 CE RL \n\r"}},
        {"CO titles", 2, HostOrder(2042, 1).b, {"\n\rORDER MODIFICATION REJECTION SLIP at:"}},
        {"CO 9002", 2, HostOrder(9002, 1).b, {"\n\rORDER REJECTION SLIP at:"}},
        {"CO remarks blanked", 2, HostOrder(2073, 1).Text(177, "AB\x1b\x0c" "CD").b, {"\rRemarks:AB  CD\n\r"}},
    };
    goodTill.lGoodTillDate = 5;
    cases.push_back({"row good till 5", 1, row(goodTill), {"Dur:5 Days"}});
    ExpectOneLines(cases);
}

// The slips' prices, quantities and order numbers pass through Fixed and Padded: what they print
// is what printf prints, for the values the slips give them and the ones around the edges.
TEST(SlipValueFormats, FixedAndPaddedPrintWhatPrintfPrints) {
    const auto printf1 = [](const char* format, auto v) {
        char text[256];
        std::snprintf(text, sizeof text, format, v);
        return std::string(text).substr(0, 63);
    };
    std::vector<double> values;
    for (int64_t h : {0LL, 1LL, -1LL, 5LL, -5LL, 99LL, 100LL, 101LL, 12345LL, -12345LL, 999999LL, 2147483647LL,
                      -2147483648LL, 99999999999LL, -99999999999LL})
        values.push_back(static_cast<double>(h) / 100);
    for (int h = -100000; h <= 100000; h += 7) values.push_back(h / 100.0);
    for (double v : {-0.0, 0.125, 1.005, 2.675, 1e9, 1e9 + 0.25, 1e15, 1234567890123456.0, 9007199254740993.0,
                     -8080.0, 8080.5})
        values.push_back(v);
    for (const char* format : {"%.2f", "%.0f", "%7.2f", "%7.4f", "%7f", "%.6f", "%.7f", "%.1f", "%07.2f", "%-9.2f",
                               "%.2lf", "%12.3f"})
        for (double v : values) ASSERT_EQ(slipframe::Fixed(format, v), printf1(format, v)) << format << " " << v;
    const std::string longText(200, 'x');
    for (const char* format : {"%-9s", "%9s", "%-25s", "%s", "%2s", "%.3s", "%-0s", "%130s"})
        for (const std::string& text : {std::string(), std::string("100"), std::string("ABCDEFGHIJ"), longText,
                                        std::string("A\0B", 3)}) {
            char out[128];
            std::snprintf(out, sizeof out, format, text.c_str());
            ASSERT_EQ(slipframe::Padded(format, text), std::string(out)) << format << " [" << text << "]";
        }
}

// The tabular page: the title on line 2 at x 604 in the bold font with its underscores on line 3,
// captions bold and values light at column × cw and line × lh; a negative strike drops the strike
// captions; a printer that cannot open shows the error once and draws nothing.
TEST_F(PrintWindowTest, TabularSlipsPlaceTheirTextsByLineAndColumn) {
    gApp.m_bOfflineTabularSlip = 1;
    const auto texts = [&](const void* record, int kind, size_t length) {
        const size_t before = Docs().size();
        CPrintThrdHndlr::PostRecord(kind, static_cast<const uint8_t*>(record), length);
        EXPECT_TRUE(Drained());
        const auto docs = Docs();
        return docs.size() == before + 1 && docs.back().pages.size() == 1 ? docs.back().pages[0]
                                                                           : std::vector<platform::RecordedText>{};
    };
    const auto find = [](const std::vector<platform::RecordedText>& page, const std::string& text) {
        for (const auto& t : page)
            if (t.text == text) return t;
        return platform::RecordedText{-1, -1, "<missing " + text + ">", {}};
    };
    ldb_order_info row = Row(1, 2, 12345);
    row.lStrikePrice = 50000;
    auto page = texts(&row, kPrintOrderRow, sizeof row);
    ASSERT_FALSE(page.empty());
    const auto title = find(page, "ORDER CONFIRMATION SLIP");
    EXPECT_EQ(title.x, 604);
    EXPECT_EQ(title.y, 2 * 93);
    EXPECT_EQ(title.font.lfWeight, 700);
    const auto underline = find(page, std::string(23, '_'));
    EXPECT_EQ(underline.x, 604);
    EXPECT_EQ(underline.y, 3 * 93);
    EXPECT_EQ(underline.font.lfHeight, 2);
    EXPECT_EQ(underline.font.lfWidth, 45);
    const auto number = find(page, " : 8080");
    EXPECT_EQ(number.x, 700);
    EXPECT_EQ(number.y, 465);
    EXPECT_EQ(number.font.lfWeight, 300);
    EXPECT_EQ(find(page, "STRIKE PRICE").y, 12 * 93);
    EXPECT_EQ(find(page, " 500.00").x, 44 * 50);  // the width-7 format
    row.lStrikePrice = -1;
    page = texts(&row, kPrintOrderRow, sizeof row);
    EXPECT_EQ(find(page, "STRIKE PRICE").x, -1);
    EXPECT_EQ(find(page, "OPTION TYPE").x, -1);

    HostCMOrder cm(2074);
    cm.I16(188, 2);
    gApp.m_bTabularSlip = 1;
    page = texts(cm.b.data(), kPrintCMOrder, cm.b.size());
    EXPECT_EQ(find(page, "ORDER MODIFICATION SLIP").y, 2 * 93);
    EXPECT_EQ(find(page, " : PRO").x, 14 * 50);
    EXPECT_EQ(find(page, "DELTA EQ").y, 14 * 93);
    EXPECT_EQ(Docs().back().name, "RAZEVuro - Order Confirmation Slip");

    recorder->fail = {"CreateDC"};
    platform::ClearMessageBoxRecords();
    const size_t before = Docs().size();
    CPrintThrdHndlr::PostRecord(kPrintOrderRow, reinterpret_cast<const uint8_t*>(&row), sizeof row);
    ASSERT_TRUE(Drained());
    EXPECT_EQ(Docs().size(), before);
    EXPECT_TRUE(WaitFor([] { return nettest::BoxCount("Error - cannot start print job") == 1; }));
}

namespace {

// A trade message of the CO market (296 bytes): header code in host order, body big-endian.
struct HostTrade {
    std::vector<uint8_t> b = std::vector<uint8_t>(296, 0);
    explicit HostTrade(int16_t code) {
        std::memcpy(&b[10], &code, 2);
        PutBEDouble(&b[40], 3003);
        I32(54, 25);   // user
        Text(58, "ACC01");
        I16(68, 1);    // buy
        I32(96, 777);  // trade number
        I32(100, 10);
        I32(104, 12345);
        Text(136, "FUTIDX");
        Text(142, "GAMMA");
        I32(156, -1);  // no strike
        Text(160, "CE");
        b[164] = 'O';
        b[166] = '1';
        I32(168, 8);   // a modification's new quantity
        Text(182, "PARTA");
    }
    HostTrade& I16(size_t at, int16_t v) { WriteBE16(&b[at], static_cast<uint16_t>(v)); return *this; }
    HostTrade& I32(size_t at, int32_t v) { WriteBE32(&b[at], static_cast<uint32_t>(v)); return *this; }
    HostTrade& Text(size_t at, const std::string& t) { std::memcpy(&b[at], t.data(), t.size()); return *this; }
};

// The CM market's trade confirmation (150 bytes).
struct HostCMTrade {
    std::vector<uint8_t> b = std::vector<uint8_t>(150, 0);
    explicit HostCMTrade(int16_t code) {
        std::memcpy(&b[10], &code, 2);
        PutBEDouble(&b[40], 4004);
        std::memcpy(&b[129], "DELTA", 5);
        std::memcpy(&b[139], "EQ", 2);
        WriteBE32(&b[94], 55);
        WriteBE32(&b[98], 10);
        WriteBE32(&b[102], 2500);
        WriteBE16(&b[66], 2);
        WriteBE16(&b[142], 1);
    }
};

// A local trade row of either market.
ldb_order_info TradeRow(int16_t status) {
    ldb_order_info row = Row(status, 1, 0);
    row.iLatestStatus = 2;
    const auto put = [&row](size_t at, int32_t v) { std::memcpy(reinterpret_cast<uint8_t*>(&row) + at, &v, 4); };
    put(176, 901);  // trade number
    put(180, 10);
    put(184, 12345);
    return row;
}

}  // namespace

// The trade slips' value texts over host bytes and local rows, as printed (no local database here:
// precision 2, multiplier 1000, and no stored order row).
TEST_F(PrintWindowTest, TradeSlipValueTexts) {
    const auto row = [](ldb_order_info r) {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        return std::vector<uint8_t>(p, p + sizeof r);
    };
    ldb_order_info whole = TradeRow(11);
    const int16_t branch = 1234;
    const int32_t user = -12345;
    std::memcpy(reinterpret_cast<uint8_t*>(&whole) + 260, &branch, 2);
    std::memcpy(reinterpret_cast<uint8_t*>(&whole) + 268, &user, 4);
    std::memcpy(whole.cOERemarks, "AB\x1b\x0c" "CD", 6);
    ldb_order_info big = TradeRow(11);
    const int32_t bigQuantity = 100000, bigPrice = 300000000;
    std::memcpy(reinterpret_cast<uint8_t*>(&big) + 180, &bigQuantity, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&big) + 184, &bigPrice, 4);
    const std::vector<SlipCase> cases = {
        {"CO fill", kPrintTrade, HostTrade(2222).b,
         {"\n\rTRADE CONFIRMATION SLIP Trade No: 777 OPEN UNCOVERED Bought Qty: 10 in\n\r",
          " @ Price:  123.45 Amt:1234500.00 for PRO\n\r", "\rA/C:ACC01 Participant:PARTA at:", "\rOrder Number:3003 at:",
          " UserId: 25    Branch: "},
         {" CE "}},
        {"CO modification", kPrintTrade, HostTrade(2287).b, {"TRADE MODIFICATION SLIP", " Qty: 8 in"}},
        {"CO strike", kPrintTrade, HostTrade(2222).I32(156, 50000).b, {"  500.00 CE @ Price:"}},
        {"CO book 7", kPrintTrade, HostTrade(2222).Text(166, "7").b, {"FUTIDX GAMMA  @ Price:"}},
        {"CO 5439", kPrintTrade, HostTrade(5439).b, {"\n\rTRADE REJECTION SLIP Trade No:"}},
        {"CO 5570", kPrintTrade, HostTrade(5570).b, {"\n\rTRADE REJECTION SLIP Trade No:"}},
        {"CO participant", kPrintTrade, HostTrade(4508).b, {"PARTICIPANT TRADE SLIP", " for CLI\n\r", "\rOrder Number:3003 CPId :"},
         {"\rRemarks:"}},
        {"CM 5570", kPrintCMTrade, HostCMTrade(5570).b,
         {"\n\rTrade No: 55 Sold Qty: 10 in DELTA EQ N @ Price: 25.00 Amt:\n\r", "\r250.00 for A/C:", " TRADE MODIFICATION SLIP\n\r"}},
        {"CO row status 14", kPrintTradeRow, row(TradeRow(14)), {"\n\rTRADE REJECTION SLIP Trade No: 901 "}},
        {"CO row whole numbers", kPrintTradeRow, row(whole), {" UserId: -12345 Branch: 1234\n\r", "\rRemarks:AB  CD "}},
        {"CM row value in 64 bits", kPrintCMTradeRow, row(big), {"\r300000000000.00 for A/C:"}},
        {"CM row book 9", kPrintCMTradeRow, row([] { ldb_order_info r = TradeRow(12); r.iBookType = 9; return r; }()),
         {" in DELTA EQ  @ Price: 123.45", "TRADE MODIFICATION SLIP"}},
    };
    gApp.m_bOfflineTabularSlip = 0;
    gApp.m_bTabularSlip = 0;
    ExpectOneLines(cases);
}

// The tabular trade slips: the CO title on line 2 after an empty line 1, the trade time captioned
// by the code, a participant trade without order time and remarks; the CM title on line 1.
TEST_F(PrintWindowTest, TabularTradeSlipsPlaceTheirTexts) {
    gApp.m_bTabularSlip = 1;
    auto texts = Page(kPrintTrade, HostTrade(2287).b);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(Docs().back().name, "ZORTCO - Trade Confirmation Slip");
    EXPECT_EQ(At(texts, ""), (std::pair{604, 93}));
    EXPECT_EQ(At(texts, "TRADE MODIFICATION SLIP"), (std::pair{604, 2 * 93}));
    EXPECT_EQ(At(texts, "TRADE MOD TIME"), (std::pair{50 * 50, 7 * 93}));
    EXPECT_EQ(At(texts, "TRADE NO."), (std::pair{4 * 50, 7 * 93}));
    EXPECT_EQ(At(texts, " : 777"), (std::pair{14 * 50, 7 * 93}));
    EXPECT_EQ(At(texts, "COUNTER MEMBER"), (std::pair{50 * 50, 8 * 93}));
    EXPECT_EQ(At(texts, "ORDER TIME").second, 6 * 93);
    EXPECT_EQ(At(texts, "REMARKS").second, 26 * 93);
    EXPECT_EQ(At(texts, "N"), (std::pair{55 * 50, 24 * 93}));
    EXPECT_EQ(At(texts, "STRIKE PRICE").first, -1);

    texts = Page(kPrintTrade, HostTrade(4508).Text(166, "7").b);
    EXPECT_EQ(At(texts, "PARTICIPANT TRADE SLIP").second, 2 * 93);
    EXPECT_EQ(At(texts, "TRADE TIME").second, 7 * 93);
    EXPECT_EQ(At(texts, "ORDER TIME").first, -1);
    EXPECT_EQ(At(texts, "REMARKS").first, -1);
    EXPECT_EQ(At(texts, " : CLI"), (std::pair{19 * 50, 9 * 93}));
    EXPECT_EQ(At(texts, "A"), (std::pair{55 * 50, 24 * 93}));

    texts = Page(kPrintCMTrade, HostCMTrade(2282).b);
    EXPECT_EQ(Docs().back().name, "RAZEVuro - Trade Confirmation Slip");
    EXPECT_EQ(At(texts, "TRADE CANCELLATION SLIP"), (std::pair{604, 93}));
    EXPECT_EQ(At(texts, "TRADE CXL TIME"), (std::pair{50 * 50, 6 * 93}));
    EXPECT_EQ(At(texts, "DELTA EQ"), (std::pair{14 * 50, 13 * 93}));
    EXPECT_EQ(At(texts, "250.00"), (std::pair{60 * 50, 13 * 93}));
}

namespace {

// A multi-leg order message (480 bytes): two or three legs, big-endian body.
struct HostSpread {
    std::vector<uint8_t> b = std::vector<uint8_t>(480, 0);
    HostSpread(int16_t code, int16_t secondSide) {
        std::memcpy(&b[10], &code, 2);
        PutBEDouble(&b[98], 5005);
        Text(172, "M0001");
        I16(214, 1);
        Text(106, "ACC01");
        I32(316, -250);  // the price difference
        I16(116, 1);
        const size_t legs[3][6] = {{58, 64, 78, 132, 140, 118}, {324, 330, 344, 374, 382, 360}, {404, 410, 424, 454, 462, 440}};
        const char* symbols[3] = {"GAMMA", "DELTA", "SIGMA"};
        for (int i = 0; i < 3; ++i) {
            Text(legs[i][0], "FUTIDX");
            Text(legs[i][1], symbols[i]);
            I32(legs[i][2], -1);
            I32(legs[i][3], 100 * (i + 1));
            I32(legs[i][4], 1050 * (i + 1));
            I16(legs[i][5], i == 1 ? secondSide : 1);
        }
        b[164] = 0x08;  // DAY on the first leg
    }
    HostSpread& I16(size_t at, int16_t v) { WriteBE16(&b[at], static_cast<uint16_t>(v)); return *this; }
    HostSpread& I32(size_t at, int32_t v) { WriteBE32(&b[at], static_cast<uint32_t>(v)); return *this; }
    HostSpread& Text(size_t at, const std::string& t) { std::memcpy(&b[at], t.data(), t.size()); return *this; }
};

// A local spread order row (384 bytes).
std::vector<uint8_t> SpreadRow(int16_t status, int16_t kind) {
    std::vector<uint8_t> r(384, 0);
    const auto put16 = [&r](size_t at, int16_t v) { std::memcpy(&r[at], &v, 2); };
    const auto put32 = [&r](size_t at, int32_t v) { std::memcpy(&r[at], &v, 4); };
    put16(0, status);
    const double number = 6006;
    std::memcpy(&r[8], &number, 8);
    put16(16, kind);
    std::memcpy(&r[25], "GAMMA", 5);
    std::memcpy(&r[107], "DELTA", 5);
    put32(40, -1);
    put32(124, -1);
    put32(208, -1);
    put32(72, -1050);  // a buy leg, stored negated
    put16(84, 1);
    put32(156, 1050);  // a sell leg
    put16(168, 2);
    put16(308, 1);
    return r;
}

}  // namespace

// The spread and multi-leg slips' texts over host messages and local spread rows, as printed.
TEST_F(PrintWindowTest, SpreadSlipValueTexts) {
    const std::vector<SlipCase> cases = {
        {"buy spread", kPrintSpread, HostSpread(2124, 1).b,
         {"\n\r BUY SPREAD ORDER CONFIRMATION SLIP for order no.:5005\n\r  of TM:M0001\n\r",
          "\r FIRST LEG OF SPREAD ORDER :CLOSE UNCOVERED BUY Order on \n\r", " AND \n\r",
          "\r SECOND LEG OF SPREAD ORDER :", "\r For Qty:200       @ Price Diff:   -2.50\n\r", " IOC/DAY:DAY "},
         {"@Price:"}},
        {"sell spread", kPrintSpread, HostSpread(2124, 2).b, {"\n\r SELL SPREAD ORDER CONFIRMATION SLIP"}},
        {"other side", kPrintSpread, HostSpread(2124, 3).b, {"\n\r SPREAD ORDER CONFIRMATION SLIP"}},
        {"cancelled spread", kPrintSpread, HostSpread(2130, 1).b, {"\n\rSPREAD ORDER CANCELLATION SLIP for"}},
        {"2L", kPrintSpread, HostSpread(2125, 2).b,
         {" 2L ORDER CONFIRMATION SLIP", " for Qty:100       @Price:  10.50\n\r", " for Qty:200       @Price:  21.00\n\r"},
         {"Price Diff"}},
        {"3L refused", kPrintSpread, HostSpread(2156, 1).b,
         {"\n\r 3L ORDER REJECTION SLIP", " SECOND LEG OF 3L ORDER :", "\r AND \n\r\r THIRD LEG OF 3L ORDER :",
          " SIGMA 01JAN1980", " RL for Qty:300       @Price:  31.50\n\r"}},
        {"2133", kPrintSpread, HostSpread(2133, 1).b, {"\n\r for order no.:5005", "\r\r", " @ Price Diff: "},
         {"LEG OF"}},
        {"9004", kPrintSpread, HostSpread(9004, 1).b, {"\n\r for order no.:5005"}, {"LEG OF"}},
        {"strike 0", kPrintSpread, HostSpread(2125, 1).I32(78, 0).Text(82, "CE").b, {"    0.00 CE for Qty:"}},
        {"row 2L, both legs 10.50", kPrintSpreadRow, SpreadRow(1, 2),
         {" 2L ORDER CONFIRMATION SLIP", " for Qty:0         @Price:  10.50\n\r"}, {"-10.50"}},
        {"row status 2 kind 3", kPrintSpreadRow, SpreadRow(2, 3), {"\n\r 3L ORDER MODIFCATION SLIP for"}},
    };
    gApp.m_bTabularSlip = 0;
    gApp.m_bOfflineTabularSlip = 0;
    ExpectOneLines(cases);
    // A row of status 3 prints nothing.
    const auto row = SpreadRow(3, 1);
    const size_t before = Docs().size();
    CPrintThrdHndlr::PostRecord(kPrintSpreadRow, row.data(), row.size());
    ASSERT_TRUE(Drained());
    EXPECT_EQ(Docs().size(), before);
}

// The tabular spread slip: "@ a PRICE DIFF:" two lines below the second leg's values, the remarks
// row after the order type row; a 2L slip's legs show price and quantity.
TEST_F(PrintWindowTest, TabularSpreadSlipsPlaceTheirTexts) {
    gApp.m_bTabularSlip = 1;
    auto texts = Page(kPrintSpread, HostSpread(2124, 1).b);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(Docs().back().name, "ZORTCO - Order Confirmation Slip");
    EXPECT_EQ(At(texts, " BUY SPREAD ORDER CONFIRMATION SLIP"), (std::pair{604, 2 * 93}));
    EXPECT_EQ(At(texts, " FIRST LEG OF SPREAD ORDER :"), (std::pair{10 * 50, 16 * 93}));
    EXPECT_EQ(At(texts, "AND"), (std::pair{604, 26 * 93}));
    EXPECT_EQ(At(texts, "SECOND LEG OF SPREAD ORDER"), (std::pair{604, 27 * 93}));
    EXPECT_EQ(At(texts, "@ a PRICE DIFF:"), (std::pair{4 * 50, 37 * 93}));
    EXPECT_EQ(At(texts, "  -2.50"), (std::pair{21 * 50, 37 * 93}));
    EXPECT_EQ(At(texts, "ORDER TYPE :"), (std::pair{29 * 50, 39 * 93}));
    EXPECT_EQ(At(texts, "REMARKS"), (std::pair{4 * 50, 41 * 93}));

    texts = Page(kPrintSpread, HostSpread(2125, 1).b);
    EXPECT_EQ(At(texts, "  21.00"), (std::pair{16 * 50, 35 * 93}));
    EXPECT_EQ(At(texts, "@ a PRICE DIFF:").first, -1);
    EXPECT_EQ(At(texts, "REMARKS"), (std::pair{4 * 50, 37 * 93}));
}

// Give-up slips: a book-7 message and row leave the expiry empty and print the market letter "A"
// (tabular); a symbol without a security record multiplies the amount by 1000; the row's status
// gives the title; the tabular page carries "CLI" and the participant under its caption.
TEST_F(PrintWindowTest, GiveUpSlipTexts) {
    std::vector<uint8_t> msg(122, 0);
    const int16_t code = 4506, book = 7;
    std::memcpy(&msg[10], &code, 2);
    std::memcpy(&msg[54], "FUTIDX", 6);
    std::memcpy(&msg[60], "GAMMA", 5);
    WriteBE32(&msg[70], 1000);
    WriteBE32(&msg[74], static_cast<uint32_t>(-1));
    WriteBE32(&msg[50], 4242);
    WriteBE32(&msg[82], 10);
    WriteBE32(&msg[86], 12345);
    WriteBE16(&msg[96], 2);
    std::memcpy(&msg[98], &book, 2);  // the book in host order
    std::memcpy(&msg[107], "PARTG", 5);
    gApp.m_bTabularSlip = 0;
    std::string slip = OneLine(kPrintGiveUp, msg.data(), msg.size());
    EXPECT_TRUE(Has(slip, "\n\rGIVEUP TRADE APPROVAL CONFIRMATION SLIP Trade No: 4242 CLOSE UNCOVERED Sold\n\r")) << slip;
    EXPECT_TRUE(Has(slip, "\rQty: 10 in FUTIDX GAMMA  @ Price:  123.45 Amt:1234500.00 for \n\r")) << slip;

    std::vector<uint8_t> row(88, 0);
    std::memcpy(&row[19], "GAMMA", 5);
    const int32_t expiry = 1000, strike = -1, tradeNumber = 77;
    std::memcpy(&row[32], &expiry, 4);
    std::memcpy(&row[36], &strike, 4);
    std::memcpy(&row[8], &tradeNumber, 4);
    std::memcpy(&row[62], &book, 2);
    row[84] = 'R';
    row[70] = 'C';
    CPrintThrdHndlr::PostGiveUpRowSlip(row.data());
    ASSERT_TRUE(Drained());
    slip = Docs().back().data;
    EXPECT_TRUE(Has(slip, "\n\rGIVEUP TRADE REJECTION CONFIRMATION SLIP Trade No: 77 CLOSE COVERED Sold\n\r")) << slip;
    EXPECT_TRUE(Has(slip, " GAMMA  @ Price:")) << slip;

    gApp.m_bTabularSlip = 1;
    const auto texts = Page(kPrintGiveUp, msg);
    EXPECT_EQ(Docs().back().name, "ZORTCO - Participant Trade Slip");
    EXPECT_EQ(At(texts, "GIVEUP TIME"), (std::pair{50 * 50, 6 * 93}));
    EXPECT_EQ(At(texts, "CLI"), (std::pair{14 * 50, 20 * 93}));
    EXPECT_EQ(At(texts, "A"), (std::pair{55 * 50, 18 * 93}));
    EXPECT_EQ(At(texts, "PARTG"), (std::pair{4 * 50, 26 * 93}));
    EXPECT_EQ(At(texts, "STRIKE PRICE").first, -1);
}

namespace {

// An exercise confirmation (160 bytes) as the host sends it: body big-endian.
std::vector<uint8_t> HostExercise(int16_t kind, int16_t flag, int16_t marketType) {
    std::vector<uint8_t> m(160, 0);
    const int16_t code = 4002;
    std::memcpy(&m[10], &code, 2);
    std::memcpy(&m[46], "OPTIDX", 6);
    std::memcpy(&m[52], "GAMMA     ", 10);
    WriteBE32(&m[62], 1000);
    WriteBE32(&m[66], 50000);
    std::memcpy(&m[70], "CE", 2);
    WriteBE16(&m[74], static_cast<uint16_t>(kind));
    PutBEDouble(&m[76], 31);
    WriteBE16(&m[84], static_cast<uint16_t>(marketType));
    std::memcpy(&m[86], "ACC01", 5);
    WriteBE32(&m[96], 75);
    WriteBE16(&m[100], 2);
    WriteBE16(&m[102], static_cast<uint16_t>(flag));
    WriteBE16(&m[108], 7);
    WriteBE16(&m[110], 25);
    std::memcpy(&m[112], "M0001", 5);
    return m;
}

}  // namespace

// Exercise slips: the market type's texts in both formats, the request line of each flag, the
// tabular request type, and an own-account request that hides the account on one line only.
TEST_F(PrintWindowTest, ExerciseSlipTexts) {
    gApp.m_bOnlinePrint = 1;
    const auto post = [&](const std::vector<uint8_t>& m) {
        const size_t before = Docs().size();
        OnThread3([&] { CPrintThrdHndlr::PostExerciseSlip(m.data(), m.size()); });
        EXPECT_TRUE(Drained());
        const auto docs = Docs();
        return docs.size() == before + 1 ? docs.back() : platform::RecordedDocument{};
    };
    gApp.m_bTabularSlip = 0;
    char expiry[16] = {};
    CUtility::SecondsToDateText(1000, expiry);
    const char* letters[] = {"N market", "O market", "S market", "A market", ""};
    for (int16_t type = 1; type <= 5; ++type) {
        const std::string slip = post(HostExercise(1, 1, type)).data;
        EXPECT_TRUE(Has(slip, std::string(" OPTIDX GAMMA ") + expiry + "  500.00 CE " + letters[type - 1] + "\n\r"))
            << slip;
    }
    std::string slip = post(HostExercise(1, 2, 1)).data;
    EXPECT_TRUE(Has(slip, "\n\r\n\rDon't Exercise Request:E31 of TM:M0001 \n\r")) << slip;
    EXPECT_TRUE(Has(slip, " N market \n\rFor Qty:75 For PRO For Participant: For UserID:25 Branch:7\n\r")) << slip;
    EXPECT_TRUE(Has(slip, "EXERCISE REQUEST CONFIRMATION SLIP at:")) << slip;
    slip = post(HostExercise(1, 3, 1)).data;
    EXPECT_EQ(slip.rfind("\n\rFor Qty:75 ", 0), 0u) << slip;

    gApp.m_bTabularSlip = 1;
    const auto doc = post(HostExercise(1, 2, 4));
    EXPECT_EQ(doc.name, " ");
    ASSERT_EQ(doc.pages.size(), 1u);
    const auto& texts = doc.pages[0];
    EXPECT_EQ(At(texts, "EXERCISE REQUEST CONFIRMATION SLIP"), (std::pair{604, 93}));
    EXPECT_EQ(At(texts, "DON'T EXERCISE "), (std::pair{16 * 50, 3 * 93}));
    EXPECT_EQ(At(texts, ": E31"), (std::pair{44 * 50, 3 * 93}));
    EXPECT_EQ(At(texts, " : 25   "), (std::pair{14 * 50, 5 * 93}));
    EXPECT_EQ(At(texts, " : 7  "), (std::pair{65 * 50, 5 * 93}));
    EXPECT_EQ(At(texts, ": ACC01"), (std::pair{67 * 50, 7 * 93}));
    EXPECT_EQ(At(texts, "Auction"), (std::pair{24 * 50, 16 * 93}));
    EXPECT_EQ(At(texts, " 500.00"), (std::pair{55 * 50, 13 * 93}));
}

namespace {

// The real print window on the message server's thread after dealer 25's logon typed against the
// test host: the logon's download fills the local database (the first underlying's contracts
// priced to four decimals, instruments numbered 200, 201, 1000 and 1001) and the logon opens it on
// every thread, as the print window reads it. Slips go to the recording printer.
class PrintWindowAfterLogon : public orderstest::OrderAppFixture {
protected:
    void SetUp() override {
        // The print window's factory, as at start-up: the channel's readiness makes the window.
        CPrintThrdHndlr::Install();
        orderstest::OrderAppFixture::SetUp();
        if (HasFatalFailure()) return;
        recorder = std::make_shared<platform::CRecordingPrinter>();
        recorder->name = "PrinterA";
        platform::InstallRecordingPrinter(recorder);
        WriteProfileString("windows", "device", "PrinterA,drvA,LPT1");
        host.EditMarket([](testhost::HostMarket& m) {
            m.assets[0].precision = 4;
            for (const auto& [code, name] : {std::pair<int16_t, const char*>{200, "IN0200"}, {201, "IN0201"},
                                             {1000, "IN1000"}, {1001, "IN1001"}}) {
                testhost::HostInstrument i;
                i.code = code;
                i.name = name;
                i.description = std::string("INSTRUMENT ") + name;
                i.time = m.instruments.empty() ? 0 : m.instruments[0].time;
                m.instruments.push_back(i);
            }
        });
        LogOn();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].m_bDownloadComplete.Load() != 0; }));
        ASSERT_NE(gApp.GetPrintThreadHandle(), nullptr);
        // The message server's thread loads the stored printing switches when the download ends;
        // once it answers, that load is behind it. Then printing on, one-line, as stored.
        ::SendMessage(gApp.GetPrintThreadHandle(), WM_NULL, 0, 0);
        CAppRegistry().WriteUserValue("Online Print", "0|0", 1);
        LoadOnlinePrintSettings();
        ASSERT_EQ(gApp.m_bOnlinePrint.load(), 1);
        ASSERT_EQ(gApp.m_bTabularSlip.load(), 0);
    }
    void TearDown() override {
        // The CM market's database, when a test opened it (closing a closed one does nothing).
        gApp.CloseIndividualDatabaseAllThreads(0);
        orderstest::OrderAppFixture::TearDown();
        platform::InstallRecordingPrinter(nullptr);
    }
    // The futures of the downloaded master whose price precision is precision.
    static std::vector<ldb_security_info> FuturesOfPrecision(int16_t precision) {
        std::vector<ldb_security_info> all, out;
        gApp.m_pDB->ReadAllSecurityRecords(all);
        for (const ldb_security_info& s : all)
            if (std::strncmp(s.cInstrumentName, "FUT", 3) == 0 && s.iPricePrecision == precision) out.push_back(s);
        return out;
    }
    // The one document the print window prints after fn posted to it, "<none>" when none came.
    std::string Printed(const std::function<void()>& fn) {
        const size_t before = recorder->Documents().size();
        fn();
        // The document is there from its start; its text once it ended.
        if (!PumpUntil([&] { return recorder->Documents().size() > before && recorder->Documents().back().ended; }))
            return "<none>";
        return recorder->Documents().back().data;
    }

    std::shared_ptr<platform::CRecordingPrinter> recorder;
};

}  // namespace

// A CO trade's price in the format of its contract's precision, as the download stored it; the
// CM side record finds its matching trade row by side; an exercise's instrument numbered 201 to
// 1000 empties strike and option type, 200 and 1001 keep them.
TEST_F(PrintWindowAfterLogon, TheSlipsReadTheLocalDatabaseOnThePrintWindowsThread) {
    const auto fours = FuturesOfPrecision(4);
    const auto twos = FuturesOfPrecision(2);
    ASSERT_FALSE(fours.empty());
    ASSERT_FALSE(twos.empty());
    const auto tradeOf = [](const ldb_security_info& s) {
        HostTrade t(2222);
        std::memset(&t.b[142], 0, 10);
        t.Text(136, std::string(s.cInstrumentName, strnlen(s.cInstrumentName, 6)));
        t.Text(142, std::string(s.cSymbol, strnlen(s.cSymbol, 10)));
        return t.b;
    };
    for (const auto& [security, price] : {std::pair{fours[0], std::string(" @ Price: 123.4500 Amt:")},
                                          std::pair{twos[0], std::string(" @ Price:  123.45 Amt:")}}) {
        const std::vector<uint8_t> trade = tradeOf(security);
        const std::string slip =
            Printed([&] { CPrintThrdHndlr::PostRecord(kPrintTrade, trade.data(), trade.size()); });
        EXPECT_NE(slip.find(price), std::string::npos) << security.cSymbol << ": " << slip;
    }

    // The CM market's database, opened on every thread as the logon opens a market's; its two
    // trade rows of one trade number, bought and sold, stored through the row store (the CM market
    // is not served here, so no host message makes them).
    SetConfigField(gApp.m_Config[0].m_Record, *FindConfigField("LogDrive"), "C");
    gApp.m_MarketSession[0].m_nUserId = 26;
    ASSERT_EQ(gApp.OpenIndividualDatabaseAllThreads(0), 1) << ::testing::PrintToString(BoxTexts());
    for (int16_t side : {int16_t{1}, int16_t{2}}) {
        ldb_order_info row{};
        row.dOrderNumber = 9000 + side;
        row.iLatestStatus = 2;
        row.iOrderTradeStatus = 11;
        row.lFillNumber = 4711;
        row.iBuySell = side;
        std::memcpy(row.cAccountNumber, side == 1 ? "BUYACC" : "SELACC", 6);
        std::memcpy(row.cSymbol, "DELTA", 5);
        std::memcpy(row.cSeries, "EQ", 2);
        ASSERT_EQ(gApp.m_pDB->AddOrderTradeRecord(&row, 0), 0);
    }
    for (int16_t side : {int16_t{2}, int16_t{1}}) {
        std::vector<uint8_t> record(kSlipCMSideTradeBytes, 0);
        const int16_t code = 2222;
        std::memcpy(&record[10], &code, 2);
        std::memcpy(&record[40], "DELTA", 5);
        std::memcpy(&record[50], "EQ", 2);
        WriteBE32(&record[52], 4711);
        WriteBE32(&record[56], 10);
        WriteBE32(&record[60], 2500);
        WriteBE16(&record[64], 1);
        WriteBE16(&record[106], static_cast<uint16_t>(side));
        const std::string slip =
            Printed([&] { CPrintThrdHndlr::PostRecord(kPrintCMSideTrade, record.data(), record.size()); });
        const std::string order = side == 1 ? "Order Number:9001 " : "Order Number:9002 ";
        EXPECT_NE(slip.find(side == 1 ? " for A/C:BUYACC " : " for A/C:SELACC "), std::string::npos) << slip;
        EXPECT_NE(slip.find(order), std::string::npos) << slip;
    }

    char expiry[16] = {};
    CUtility::SecondsToDateText(1000, expiry);
    for (const auto& [instrument, keeps] : {std::pair{"IN0200", true}, std::pair{"IN0201", false},
                                            std::pair{"IN1000", false}, std::pair{"IN1001", true}}) {
        std::vector<uint8_t> exercise = HostExercise(1, 1, 1);
        std::memcpy(&exercise[46], instrument, 6);
        const std::string slip = Printed([&] { CPrintThrdHndlr::PostExerciseSlip(exercise.data(), exercise.size()); });
        const std::string contract = std::string(" ") + instrument + " GAMMA " + expiry;
        EXPECT_NE(slip.find(contract + (keeps ? "  500.00 CE N market\n\r" : "   N market\n\r")), std::string::npos)
            << instrument << ": " << slip;
    }
}
