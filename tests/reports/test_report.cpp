// The report base on its own: files opened with their folders and messages, lines with CR LF, the
// purge of old report files by their dates, and the printing of a finished report file through
// the print copy, the reprint copy and the recording spooler.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/clock.h"
#include "reports/report.h"
#include "reports/reportfolder.h"
#include "tests/printing/printing_fixture.h"

namespace fs = std::filesystem;

namespace {

class ReportBaseTest : public printingtest::PrintingFixture {
protected:
    void SetUp() override {
        PrintingFixture::SetUp();
        SetDevice("PrinterA,drvA,LPT1");
        for (int m = 0; m < 2; ++m) {
            gApp.m_Config[m].SetField("ReportDrive", "C");
            gApp.m_Config[m].SetField("LogDrive", "C");
        }
    }
    void TearDown() override {
        platform::ClearFakeClock();
        PrintingFixture::TearDown();
    }
    static std::string Bytes(const fs::path& path) { return printingtest::SpoolBytes(path); }
    static void Touch(const fs::path& path, const std::string& text = "x\r\n") {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
};

TEST_F(ReportBaseTest, FilesOpenWithTheirFoldersAndLinesEndInCarriageReturnLineFeed) {
    CReport report(1);
    const std::string path = report.ReportPath("031200025.COO");
    ASSERT_FALSE(path.empty());
    CReportFile file;
    ASSERT_TRUE(CReport::OpenReportFile(file, path, kReportModeCreateWrite));
    EXPECT_TRUE(CReport::WriteLine(file, "TITLE\n"));
    EXPECT_TRUE(CReport::WriteLine(file, "\f\nLINE\r\n"));  // a line end already whole stays as it is
    // A second writer of the same file finds it in use; the file is not emptied.
    CReportFile other;
    EXPECT_FALSE(CReport::OpenReportFile(other, path, kReportModeCreateWrite));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(Bytes(path), "TITLE\r\n\f\r\nLINE\r\n");
    // Reading a file that is not there; writing a file that is closed.
    EXPECT_FALSE(CReport::OpenReportFile(other, report.ReportPath("missing.COO"), kReportModeRead));
    EXPECT_FALSE(CReport::WriteLine(other, "lost\n"));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"File Creation Error : File in use!",
                                                    "File Open Error for Reading : 2"}));
    // A folder that cannot be made fails the open without a message.
    Touch(home.path() / "data" / "C" / "RazeVuroData-KWL");  // a file where the folder should be
    CReport cm(0);
    EXPECT_FALSE(CReport::OpenReportFile(other, cm.ReportPath("0312025.COO"), kReportModeCreateWrite));
    EXPECT_EQ(BoxTexts().size(), 2u);
}

TEST_F(ReportBaseTest, ThePurgeDeletesTheOldestByDateWhereJanuaryIsNewerThanDecember) {
    platform::FakeClock clock;
    clock.seconds = 1798957800;  // 3 January 2027, noon at the exchange
    clock.localTime = {2027, 1, 0, 3, 12, 0, 0, 0};
    platform::SetFakeClock(clock);
    CReport report(1);
    const fs::path folder = report.ReportPath("");
    const char* dates[] = {"2612", "2712", "2812", "2912", "3012", "3112", "0101", "0201", "0301"};
    for (const char* d : dates) Touch(folder / (std::string(d) + "00025.MS"));
    Touch(folder / "2512XXXXX.MD");  // another extension: only one file of it
    report.PurgeOldReports(1833, 3);
    EXPECT_FALSE(fs::exists(folder / "261200025.MS"));
    for (const char* d : {"2712", "3112", "0101", "0301"}) EXPECT_TRUE(fs::exists(folder / (std::string(d) + "00025.MS"))) << d;
    EXPECT_TRUE(fs::exists(folder / "2512XXXXX.MD"));
    // Seven files: nothing goes.
    fs::remove(folder / "271200025.MS");
    report.PurgeOldReports(1833, 3);
    EXPECT_TRUE(fs::exists(folder / "281200025.MS"));
    // Interactive reports purge by the user type's kinds only; a dealer's are not purged.
    for (const char* d : dates) Touch(folder / (std::string(d) + "00025.COO"));
    report.PurgeOldReports(1821, 3);
    EXPECT_TRUE(fs::exists(folder / "261200025.COO"));
    report.PurgeOldReports(1821, 4);
    EXPECT_FALSE(fs::exists(folder / "261200025.COO"));
}

TEST_F(ReportBaseTest, AFinishedFileIsPrintedRawFromItsPrintCopyUnderItsTitle) {
    CReport fo(1);
    const fs::path folder = fo.ReportPath("");
    const struct {
        const char* name;
        int section;
        const char* printCopy;
        const char* reprintCopy;
        const char* title;
    } cases[] = {
        {"03120025.COO", kSectionOpenOrders, "03120025.pr1", "Trpt0025.A01", "OPEN ORDERS REPORT"},
        {"03120025.COL", kSectionOrderLog, "03120025.pr2", "Trpt0025.A02", "ORDER LOG REPORT"},
        {"03120025.CTD", kSectionTrades, "03120025.pr3", "Trpt0025.A03", "TRADES DONE TODAY REPORT"},
        {"03120025.CSPL", kSectionSpreadOrderLog, "03120025.pr6", "Trpt0025.A06", "SPREAD ORDER LOG REPORT"},
        {"031200000.MS", kSectionStatistics, "031200000.pr4", nullptr, "MARKET STATISTICS REPORT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Touch(folder / c.name, std::string("LINE 1\r\nLINE 2\r\n\f"));
        const size_t before = recorder->Documents().size();
        fo.PrintReportFile((folder / c.name).string(), c.section);
        EXPECT_EQ(Bytes(folder / c.printCopy), "LINE 1\r\nLINE 2\r\n\f");
        if (c.reprintCopy) {
            EXPECT_EQ(Bytes(folder / c.reprintCopy), "LINE 1\r\nLINE 2\r\n\f");
        }
        const auto docs = recorder->Documents();
        ASSERT_EQ(docs.size(), before + 1);
        EXPECT_EQ(docs.back().name, c.title);
        EXPECT_TRUE(docs.back().raw);
        EXPECT_EQ(docs.back().data, "LINE 1\r\nLINE 2\r\n\f");
    }
    // The capital market prints its reprint copy (its own object writes it), a carriage return
    // put only where a line feed has none.
    CReport cm(0);
    const fs::path cmFolder = cm.ReportPath("");
    Touch(cmFolder / "03120025.COO", "old");
    Touch(cmFolder / "Trpt0025.A01", "A\nB\r\nC\n");
    cm.PrintReportFile((cmFolder / "03120025.COO").string(), kSectionOpenOrders);
    EXPECT_EQ(recorder->Documents().back().data, "A\r\nB\r\nC\r\n");
    // Printing turned off: the copies, no document.
    const size_t count = recorder->Documents().size();
    fo.m_bPrintEnabled = 0;
    Touch(folder / "04120025.CTD");
    fo.PrintReportFile((folder / "04120025.CTD").string(), kSectionTrades);
    EXPECT_TRUE(fs::exists(folder / "04120025.pr3"));
    EXPECT_EQ(recorder->Documents().size(), count);
}

TEST_F(ReportBaseTest, TheInteractivePrintQuestionAsksOnlyForAnIncompleteReport) {
    CReport fo(1);
    const fs::path folder = fo.ReportPath("");
    for (const char* name : {"03120025.COO", "03120025.CTD"}) Touch(folder / name);
    fo.m_strSectionFile[kSectionOpenOrders] = (folder / "03120025.COO").string();
    fo.m_strSectionFile[kSectionTrades] = (folder / "03120025.CTD").string();
    for (int s : {kSectionOpenOrders, kSectionTrades}) fo.m_bSectionPresent[s] = fo.m_bSectionFinished[s] = 1;
    fo.m_bIntact[kIntactTrades] = 0;
    boxAnswer = IDNO;
    fo.AskPrintReports(1);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "\n Trades Done Today Report Not Complete\n                   -- Contact Support"
                             "\n\n\n Continue Printing Anyway ?");
    // No printed nothing of the trades; the complete open orders went.
    const auto docs = recorder->Documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].name, "OPEN ORDERS REPORT");
    EXPECT_TRUE(fo.m_strSectionFile[kSectionTrades].empty());
    EXPECT_EQ(fo.m_bSectionPresent[kSectionTrades], 0);
}

TEST_F(ReportBaseTest, ThePrintersOutputFileStaysInsideTheRunTimeFolder) {
    CReport fo(1);
    EXPECT_TRUE(fo.OpenPrinter());
    EXPECT_TRUE(fo.OpenPrinter("C:\\ZortCOData-KWL\\COReports\\out.prn"));
    EXPECT_NE(recorder->Contexts().back().find((home.path() / "data" / "C").string()), std::string::npos);
    EXPECT_FALSE(fo.OpenPrinter("..\\..\\etc\\out.prn"));
}

TEST_F(ReportBaseTest, ShortTextsOfAReportLine) {
    CReport cm(0);
    CReport fo(1);
    char text[64];
    cm.FormatAmount(99999999, text, sizeof text);
    EXPECT_STREQ(text, "999999.99");
    cm.FormatAmount(100000000, text, sizeof text);
    EXPECT_STREQ(text, "***");
    fo.FormatAmount(2147483647, text, sizeof text);
    EXPECT_STREQ(text, "21474836.47");
    CReport::GetBookTypeCode(text, sizeof text, 1);
    EXPECT_STREQ(text, "***");
    CReport::GetBookTypeName(text, sizeof text, 3, 0);
    EXPECT_STREQ(text, "RETDEBT MARKE");
    fo.GetReportTitle(text, sizeof text, 1993);
    EXPECT_STREQ(text, "SPREAD TRADES TODAY REPORT     ");
    cm.GetReportTitle(text, sizeof text, 1993);
    EXPECT_EQ(std::string(text), std::string(31, ' '));
    std::string note = "031200025.COO";
    CReport::SetNoteFileExtension(note, 1827);
    EXPECT_EQ(note, "031200025.NTT");
    EXPECT_EQ(ReportText("A\nB\0C,\x7f", 7), "A B C, ");
}

}  // namespace
