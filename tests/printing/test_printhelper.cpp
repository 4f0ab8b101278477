// The printer helper over the platform's printers: the default printer's entry, the measures of the
// device, drawn documents on the recording printer, and raw documents through the spooler into the
// file printer's spool folder or the recording printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/paths.h"
#include "platform/printer.h"
#include "printing/printhelper.h"
#include "tests/common/pdf_text.h"
#include "tests/printing/printing_fixture.h"

using namespace printingtest;

namespace {

class PrintHelperTest : public PrintingFixture {};

}  // namespace

// The entry's three fields give driver, device and port; a caller's port replaces the entry's; a
// long entry is read whole (its port kept); an empty entry is no printer.
TEST_F(PrintHelperTest, TheDefaultPrinterEntryNamesDriverDeviceAndPort) {
    const std::string longName = "PrinterA" + std::string(100, 'x');
    struct Case {
        std::string device;     // the recording printer's name
        std::string entry;
        const char* port;       // the caller's
        std::string context;    // "" = the open fails
    } cases[] = {
        {"PrinterA", "PrinterA,drvA,LPT1", nullptr, "drvA|PrinterA|LPT1"},
        {"PrinterA", "PrinterA,drvA,LPT1", "LPT2:", "drvA|PrinterA|LPT2:"},
        {"PrinterA", "PrinterA,drvA", nullptr, "drvA|PrinterA|"},
        {longName, longName + ",drvB,LPT1", nullptr, "drvB|" + longName + "|LPT1"},
        {"PrinterA", "", nullptr, ""},
        {"PrinterA", ",drvA,LPT1", nullptr, ""},
    };
    for (const Case& c : cases) {
        recorder->name = c.device;
        SetDevice(c.entry);
        const size_t before = recorder->Contexts().size();
        COTPrintHelper helper;
        EXPECT_EQ(helper.OpenDefaultPrinter(c.port), !c.context.empty()) << c.entry;
        const auto contexts = recorder->Contexts();
        if (c.context.empty()) {
            EXPECT_EQ(contexts.size(), before) << c.entry;
            EXPECT_FALSE(helper.HasContext());
        } else {
            ASSERT_EQ(contexts.size(), before + 1) << c.entry;
            EXPECT_EQ(contexts.back(), c.context);
        }
    }
}

// Characters per line from the printable width and the widest character, lines per page from the
// printable height and the line step plus ten, and the slips' line height seven dots less.
TEST_F(PrintHelperTest, OpeningMeasuresTheDeviceAndRefusesAFontWithoutSize) {
    SetDevice("PrinterA,drvA,LPT1");
    struct Case {
        LONG maxWidth, height, leading;
        bool opens;
        int chars, lines, lineHeight;
    } cases[] = {
        {50, 100, 0, true, 96, 76, 93},
        {48, 90, 10, true, 100, 76, 93},
        {0, 100, 0, false, 0, 0, 0},
        {50, 0, 0, false, 0, 0, 0},
    };
    recorder->pageSize = {5100, 6600};
    recorder->offset = {150, 0};
    for (const Case& c : cases) {
        recorder->metrics.tmMaxCharWidth = c.maxWidth;
        recorder->metrics.tmHeight = c.height;
        recorder->metrics.tmExternalLeading = c.leading;
        COTPrintHelper helper;
        EXPECT_EQ(helper.OpenDefaultPrinter(), c.opens) << c.maxWidth << " " << c.height;
        if (!c.opens) continue;
        EXPECT_EQ(helper.CharsPerLine(), c.chars);
        EXPECT_EQ(helper.LinesPerPage(), c.lines);
        EXPECT_EQ(helper.LineHeight(), c.lineHeight);
        EXPECT_EQ(helper.CharWidth(), c.maxWidth);
    }
    recorder->fail = {"GetTextMetrics"};
    COTPrintHelper helper;
    EXPECT_FALSE(helper.OpenDefaultPrinter());
    EXPECT_TRUE(helper.HasContext());  // the context stays until the next open or DeleteDC
}

// Before an open every drawing call fails; after it, a document is drawn page by page with the
// caller's fonts, and a second open starts a new context.
TEST_F(PrintHelperTest, DrawnDocumentsNeedAnOpenContext) {
    SetDevice("PrinterA,drvA,LPT1");
    COTPrintHelper helper;
    EXPECT_FALSE(helper.StartDoc("x"));
    EXPECT_EQ(helper.StartPage(), 0);
    EXPECT_FALSE(helper.EndPage());
    EXPECT_FALSE(helper.EndDoc());
    EXPECT_EQ(helper.DeleteDC(), 0);

    ASSERT_TRUE(helper.OpenDefaultPrinter());
    ASSERT_TRUE(helper.OpenDefaultPrinter());
    EXPECT_EQ(recorder->Contexts().size(), 2u);
    CFont bold;
    bold.CreateFont(0, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0x51, "");
    ASSERT_TRUE(helper.StartDoc("Doc"));
    ASSERT_NE(helper.StartPage(), 0);
    EXPECT_EQ(helper.PrintText(700, 465, "ORDER NO.", &bold), &bold);
    EXPECT_TRUE(helper.EndPage());
    EXPECT_TRUE(helper.EndDoc());
    EXPECT_NE(helper.DeleteDC(), 0);
    const auto docs = recorder->Documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].name, "Doc");
    EXPECT_TRUE(docs[0].ended);
    ASSERT_EQ(docs[0].pages.size(), 1u);
    ASSERT_EQ(docs[0].pages[0].size(), 1u);
    const platform::RecordedText& t = docs[0].pages[0][0];
    EXPECT_EQ(t.x, 700);
    EXPECT_EQ(t.y, 465);
    EXPECT_EQ(t.text, "ORDER NO.");
    EXPECT_EQ(t.font.lfWeight, 700);

    recorder->fail = {"StartDoc"};
    ASSERT_TRUE(helper.OpenDefaultPrinter());
    EXPECT_FALSE(helper.StartDoc("refused"));
}

// The raw family on the file printer: one spool file per document, named by a rising number and
// the cleaned first string; PrintRawText writes every string, the copies and buffer forms what
// follows the first, and the fixed form pads a short string with blanks.
TEST_F(PrintHelperTest, RawDocumentsLandInTheSpoolFolderByNumberAndName) {
    SetDevice(kFilePrinterEntry);
    COTPrintHelper helper;
    ASSERT_TRUE(helper.PrintRawText({"\n\rFIRST LINE at:10:00:00\n\r", "\rsecond\n\r", "\n\r"}));
    auto files = Spooled();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string(), "000001-FIRST LINE at_10_00_00.prn");
    EXPECT_EQ(SpoolBytes(files[0]), "\n\rFIRST LINE at:10:00:00\n\r\rsecond\n\r\n\r");

    const char buffer[] = "report body";
    ASSERT_TRUE(helper.PrintRawBuffer({"Report", "x"}, 2, 11, buffer));
    ASSERT_TRUE(helper.PrintRawBuffer({"Empty"}, 2, 11, buffer));
    ASSERT_TRUE(helper.PrintRawTextCopies({"Copies", "a", "b"}, 2));
    ASSERT_TRUE(helper.PrintRawTextCopies({"None"}, 0));
    ASSERT_TRUE(helper.PrintRawTextFixed({"Fixed", "toolongtext"}, 8));
    files = Spooled();
    ASSERT_EQ(files.size(), 8u);
    const std::pair<const char*, const char*> expected[] = {
        {"000002-Report.prn", "report body"}, {"000003-Report.prn", "report body"},
        {"000004-Empty.prn", ""},             {"000005-Empty.prn", ""},
        {"000006-Copies.prn", "ab"},          {"000007-Copies.prn", "ab"},
        {"000008-Fixed.prn", "Fixed   toolongt"},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(files[i + 1].filename().string(), expected[i].first);
        EXPECT_EQ(SpoolBytes(files[i + 1]), expected[i].second) << expected[i].first;
    }
}

// A long burst: every document lands whole and in order, while the spooler never holds more than
// its few dozen unnamed files open however far the naming lags behind.
TEST_F(PrintHelperTest, ALongBurstLandsInOrderWithFewFilesOpen) {
    SetDevice(kFilePrinterEntry);
    const auto openFiles = [] {
        size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
        return n;
    };
    platform::WaitForSpooler();
    const size_t before = openFiles();
    size_t most = before;
    COTPrintHelper helper;
    constexpr int kBurst = 600;
    for (int i = 1; i <= kBurst; ++i) {
        const std::string number = std::to_string(i);
        ASSERT_TRUE(helper.PrintRawText({"\n\rSLIP " + number + "\n\r", "\rbody " + number + "\n\r"}));
        if (i % 10 == 0) most = std::max(most, openFiles());
    }
    const auto files = Spooled();
    ASSERT_EQ(files.size(), static_cast<size_t>(kBurst));
    for (int i = 1; i <= kBurst; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%06d-SLIP %d.prn", i, i);
        ASSERT_EQ(files[static_cast<size_t>(i - 1)].filename().string(), name);
        ASSERT_EQ(SpoolBytes(files[static_cast<size_t>(i - 1)]),
                  "\n\rSLIP " + std::to_string(i) + "\n\r\rbody " + std::to_string(i) + "\n\r");
    }
    EXPECT_LE(most, before + 64 + 8);
    EXPECT_EQ(openFiles(), before);
}

// Every raw operation fails on an empty list, on no printer or an unknown one, and when the
// spooler refuses the document, a write or its end; a failure leaves no file behind.
TEST_F(PrintHelperTest, RawFailuresAreReported) {
    COTPrintHelper helper;
    const std::vector<std::string> lines = {"name", "data"};
    const char buffer[] = "b";
    const auto all = [&] {
        return std::vector<bool>{helper.PrintRawText(lines), helper.PrintRawTextCopies(lines, 1),
                                 helper.PrintRawBuffer(lines, 1, 1, buffer), helper.PrintRawTextFixed(lines, 4)};
    };
    SetDevice(kFilePrinterEntry);
    EXPECT_FALSE(helper.PrintRawText({}));
    EXPECT_FALSE(helper.PrintRawTextCopies({}, 1));
    EXPECT_FALSE(helper.PrintRawBuffer({}, 1, 1, buffer));
    EXPECT_FALSE(helper.PrintRawTextFixed({}, 4));
    EXPECT_TRUE(Spooled().empty());

    for (const char* entry : {"", "NoSuchPrinter,drv,LPT1"}) {
        SetDevice(entry);
        EXPECT_EQ(all(), std::vector<bool>(4, false)) << entry;
    }
    SetDevice("PrinterA,drvA,LPT1");
    EXPECT_EQ(all(), std::vector<bool>(4, true));
    for (const char* call : {"OpenPrinter", "StartDocPrinter", "WritePrinter", "EndDocPrinter"}) {
        recorder->fail = {call};
        EXPECT_EQ(all(), std::vector<bool>(4, false)) << call;
    }
    EXPECT_TRUE(Spooled().empty());
}

// The file printer draws PDF pages; a caller's port names the output file under the data folder,
// and a port that would leave it fails the open.
TEST_F(PrintHelperTest, TheFilePrinterWritesPdfToTheSpoolFolderOrTheCallersFile) {
    SetDevice(kFilePrinterEntry);
    COTPrintHelper helper;
    for (const char* port : {static_cast<const char*>(nullptr), "C:\\Slips\\report.pdf"}) {
        ASSERT_TRUE(helper.OpenDefaultPrinter(port));
        EXPECT_GT(helper.CharWidth(), 0);
        EXPECT_GT(helper.LineHeight(), 0);
        ASSERT_TRUE(helper.StartDoc("ZORTCO - Order Confirmation Slip"));
        ASSERT_NE(helper.StartPage(), 0);
        CFont light;
        light.CreateFont(0, 0, 0, 0, 300, 0, 0, 0, 0, 0, 0, 0, 0x51, "");
        helper.PrintText(604, helper.LineHeight() * 2, "ORDER CONFIRMATION SLIP", &light);
        EXPECT_TRUE(helper.EndPage());
        EXPECT_TRUE(helper.EndDoc());
        helper.DeleteDC();
    }
    const auto files = Spooled();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string(), "000001-ZORTCO - Order Confirmation Slip.pdf");
    EXPECT_EQ(SpoolBytes(files[0]).substr(0, 5), "%PDF-");
    // The page's text as a PDF reader finds it.
    EXPECT_NE(pdftext::PdfText(files[0]).find("ORDER CONFIRMATION SLIP"), std::string::npos)
        << "pdftotext (poppler-utils) runs";
    const auto own = platform::MapPath("C:\\Slips\\report.pdf");
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(SpoolBytes(*own).substr(0, 5), "%PDF-");
    EXPECT_FALSE(helper.OpenDefaultPrinter("..\\..\\outside.pdf"));
    EXPECT_FALSE(helper.OpenDefaultPrinter("/tmp/outside.pdf"));
}
