// The report output of the windows: the export's Save As dialog and file, the clipboard copy and
// the print view's list, through the dialog, clipboard, box and preview hooks the program's own
// calls meet.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/clipboard.h"
#include "platform/commondlg.h"
#include "platform/msgbox.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"
#include "tests/common/temp_home.h"

namespace {

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ReportOutputTest : public testing::Test {
protected:
    void SetUp() override {
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord& r) {
            m_boxes.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override {
        platform::ClearMessageBoxHook();
        platform::SetFileDialogHook(nullptr);
        platform::ClearClipboardHook();
        platform::SetPrintPreviewHook(nullptr);
        platform::ClearMessageBoxRecords();
    }
    // The report's own boxes (the application log may have its say too when it has no folder).
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const std::string& t : m_boxes)
            if (t.find("Application Log") == std::string::npos) texts.push_back(t);
        return texts;
    }
    std::vector<std::string> m_boxes;
    TempHome home;
};

}  // namespace

// The dialog carries the caller's name, ".csv.txt", the flags 0x806 and the text-or-comma filter;
// the chosen path's last three characters, in any case, pick the layout the lines are built for;
// each line ends in CR LF and replaces what the file held.
TEST_F(ReportOutputTest, AnExportBuildsTheLinesForThePathsLayoutAndWritesThemWithCrLf) {
    struct Case {
        const char* name;
        ReportLayout layout;
    };
    const Case cases[] = {{"a.txt", ReportLayout::Text}, {"b.TXT", ReportLayout::Text}, {"c.Txt", ReportLayout::Text},
                          {"d.csv", ReportLayout::Comma}, {"e.CSV", ReportLayout::Comma}, {"f.ctxt", ReportLayout::Text},
                          {"g.txt.csv", ReportLayout::Comma}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = home.path() / c.name;
        std::ofstream(path) << "an older and longer content\n";
        platform::FileDialogRequest asked;
        platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
            asked = r;
            return platform::FileDialogAnswer{true, path.string(), 1};
        });
        std::vector<ReportLayout> built;
        EXPECT_TRUE(report::Export(nullptr, "MBPDataExport", [&](ReportLayout layout) {
            built.push_back(layout);
            const ReportSeparators s = ReportSeparatorsOf(layout);
            return std::vector<std::string>{"head", std::string("a") + s.cell + "b" + s.group + "c", ""};
        }));
        EXPECT_FALSE(asked.open);
        EXPECT_EQ(asked.fileName, "MBPDataExport");
        EXPECT_EQ(asked.defExt, ".csv.txt");
        EXPECT_EQ(asked.filter, "Text Files (*.txt)|*.txt|Comma Separated Files (*.csv)|*.csv||");
        EXPECT_EQ(asked.flags, 0x806u);
        EXPECT_EQ(built, std::vector<ReportLayout>{c.layout});
        const std::string middle = c.layout == ReportLayout::Text ? "a       b      |      c" : "a      ,b      ,c";
        EXPECT_EQ(FileBytes(path), "head\r\n" + middle + "\r\n\r\n");
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ReportOutputTest, ACancelledDialogWritesNothingAndBuildsNothing) {
    platform::SetFileDialogHook([](const platform::FileDialogRequest&) { return platform::FileDialogAnswer{}; });
    bool built = false;
    EXPECT_FALSE(report::Export(nullptr, "MBODataExport", [&](ReportLayout) {
        built = true;
        return std::vector<std::string>{"x"};
    }));
    EXPECT_FALSE(built);
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
    EXPECT_TRUE(Boxes().empty());
}

// A file that cannot be opened (a missing folder, a folder in its place) shows the box, not nothing.
TEST_F(ReportOutputTest, AFileThatCannotBeWrittenShowsTheBox) {
    std::filesystem::create_directory(home.path() / "taken.txt");
    for (const std::filesystem::path& path : {home.path() / "missing" / "x.txt", home.path() / "taken.txt"}) {
        SCOPED_TRACE(path.string());
        m_boxes.clear();
        platform::SetFileDialogHook([&](const platform::FileDialogRequest&) {
            return platform::FileDialogAnswer{true, path.string(), 1};
        });
        EXPECT_FALSE(report::Export(nullptr, "MBPDataExport", [](ReportLayout) { return std::vector<std::string>{"x"}; }));
        EXPECT_EQ(Boxes(), std::vector<std::string>{kReportFileOpenText});
    }
    EXPECT_EQ(std::string(kReportFileOpenText), "The action can\u2019t be completed because file is open in another program.");
}

// The copy: every line followed by CR LF, as CF_TEXT; a clipboard another window holds open is left alone.
TEST_F(ReportOutputTest, TheCopyPutsTheLinesWithCrLfOnTheClipboard) {
    std::vector<std::string> put;
    platform::SetClipboardHook({[&](const std::string& text) { put.push_back(text); }, [] { return std::string(); }});
    EXPECT_TRUE(report::Copy(nullptr, {"a\tb", "", "c"}));
    ASSERT_FALSE(put.empty());
    EXPECT_EQ(put.back(), "a\tb\r\n\r\nc\r\n");
    const size_t puts = put.size();
    int other = 0;
    ASSERT_TRUE(OpenClipboard(reinterpret_cast<HWND>(&other)));
    EXPECT_FALSE(report::Copy(nullptr, {"x"}));
    CloseClipboard();
    EXPECT_EQ(put.size(), puts);
}

// The print view's list: heading, ending, an empty second heading, then every line given; while
// a print job runs the list is left alone.
TEST_F(ReportOutputTest, ThePrintViewGetsAnEmptyThirdHeadSoEveryLinePrints) {
    CPrintView& view = CPrintView::Get();
    EXPECT_TRUE(report::Print(nullptr, "MARKET  BY  PRICE  REPORT", "End of MARKET  BY  PRICE  REPORT", {"first", "second"}, 0));
    const std::vector<std::string> filled = {"MARKET  BY  PRICE  REPORT", "End of MARKET  BY  PRICE  REPORT", "", "first", "second"};
    EXPECT_EQ(view.m_Lines, filled);
    int previews = 0;
    bool refused = false;
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord& r) {
        ++previews;
        EXPECT_EQ(r.title, "MARKET  BY  PRICE  REPORT");
        EXPECT_FALSE(r.pages.empty());
        refused = !report::Print(nullptr, "other", "other end", {"x"}, 0);
        return IDCANCEL;
    });
    EXPECT_TRUE(report::Print(nullptr, "MARKET  BY  PRICE  REPORT", "End of MARKET  BY  PRICE  REPORT", {"first", "second"},
                              ID_FILE_PRINT_PREVIEW));
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(refused);
    // The preview took the three heading lines; the body and the texts stay for a print from it.
    EXPECT_EQ(view.m_Lines, std::vector<std::string>(filled.begin() + 3, filled.end()));
    EXPECT_EQ(view.m_strTitle, "MARKET  BY  PRICE  REPORT");
    EXPECT_EQ(view.m_strEndText, "End of MARKET  BY  PRICE  REPORT");
    EXPECT_EQ(view.m_strColumnHeader, "");
}
