// The print view's pages on the recording printer, reached as the default printer by the view's
// direct print and by its print with the print dialog answered: strips of wide lines, pages down,
// the page header and footer, and a list without body lines.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/printpreview.h"
#include "printing/printview.h"
#include "tests/printing/printing_fixture.h"

using namespace printingtest;

namespace {

// The recorder's page: 100 characters of 50 dots across, 5 lines of 100 dots down below the
// heading half inch (600 dots per inch).
constexpr int kChars = 100;
constexpr int kRows = 5;
constexpr int kLine = 100;
constexpr int kBodyTop = 300;
constexpr int kVertRes = 600 + kRows * kLine;

class PrintViewTest : public PrintingFixture {
protected:
    void SetUp() override {
        PrintingFixture::SetUp();
        recorder->pageSize = POINT{kChars * 50 + 300, kVertRes};
        recorder->offset = POINT{150, 0};
        SetDevice("PrinterA,REC,");
        platform::SetPrintDialogHook([this](PrintDialogChoice*) {
            ++dialogs;
            return IDOK;
        });
    }
    void TearDown() override {
        platform::SetPrintDialogHook(nullptr);
        CPrintView::Get().m_Lines.clear();
        CPrintView::Get().m_bLandscape = 0;
        PrintingFixture::TearDown();
    }
    // The view prints title, end text, header and body on the default printer; its pages.
    std::vector<std::vector<platform::RecordedText>> Print(const std::string& header,
                                                           const std::vector<std::string>& body,
                                                           UINT command = ID_FILE_PRINT_DIRECT) {
        CPrintView& view = CPrintView::Get();
        view.m_Lines = {"Order Book", "End of Order Book", header};
        view.m_Lines.insert(view.m_Lines.end(), body.begin(), body.end());
        const size_t before = recorder->Documents().size();
        EXPECT_EQ(view.OnCommand(command), 1);
        EXPECT_EQ(view.IsPrinting(), 0);
        EXPECT_TRUE(view.m_Lines.empty());
        const std::vector<platform::RecordedDocument> docs = recorder->Documents();
        if (docs.size() != before + 1) return {};
        EXPECT_EQ(docs.back().name, "Order Book");
        EXPECT_TRUE(docs.back().ended);
        return docs.back().pages;
    }
    // The text drawn at x (any x when x < 0) and y on a page, or "<none>".
    static std::string At(const std::vector<platform::RecordedText>& page, int x, int y) {
        for (const platform::RecordedText& t : page)
            if (t.y == y && (x < 0 || t.x == x)) return t.text;
        return "<none>";
    }
    static std::string Row(const std::vector<platform::RecordedText>& page, int row) {
        return At(page, 0, kBodyTop + row * kLine);
    }
    int dialogs = 0;
};

// A line of n characters, each telling its row and its place.
std::string Line(char row, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(i % 10 == 0 ? row : static_cast<char>('0' + i % 10));
    return s;
}

}  // namespace

// The first body line, 250 characters on a page of 100, makes 3 strips; two pages of rows make 6
// pages, down the first strip, then the second, then the third. The column header is cut alike; a
// later longer line is cut at the page edge and a line shorter than the strip's offset is empty.
TEST_F(PrintViewTest, AWideFirstLinePrintsInStripsOfPagesDown) {
    std::vector<std::string> body;
    for (int i = 0; i < 2 * kRows; ++i) body.push_back(Line(static_cast<char>('a' + i), 250));
    body[3] = Line('L', 320);
    body[6] = Line('S', 150);
    const std::string header = Line('H', 250);
    const auto pages = Print(header, body);
    ASSERT_EQ(pages.size(), 6u);
    CPrintView& view = CPrintView::Get();
    EXPECT_EQ(view.m_bWideLines, 1);
    EXPECT_EQ(view.m_nPagesAcross, 3);
    for (int p = 0; p < 6; ++p) {
        SCOPED_TRACE(p + 1);
        const size_t offset = static_cast<size_t>(p / 2) * kChars;
        const int firstRow = (p % 2) * kRows;
        EXPECT_EQ(At(pages[p], 0, 100 + kLine), header.substr(offset, kChars));
        for (int r = 0; r < kRows; ++r) {
            const std::string& line = body[firstRow + r];
            EXPECT_EQ(Row(pages[p], r), line.size() < offset ? "" : line.substr(offset, kChars));
        }
    }
    EXPECT_EQ(Row(pages[4], 3), body[3].substr(200, 100));
    EXPECT_EQ(Row(pages[5], 1), "");
    EXPECT_EQ(Row(pages[3], 1), body[6].substr(100, 50));
}

// Every page but the last says "Continued" centred and "P of M" at the left a quarter inch above the
// bottom; the last page's footer is two text heights below the place of the next row. The page
// number stands right, the title centred at the top.
TEST_F(PrintViewTest, PagesDownCarryTheirNumbersAndFooters) {
    struct Case {
        int bodyLines;
        size_t pages;
    };
    for (const Case c : {Case{kRows, 1}, Case{kRows + 1, 2}, Case{1, 1}}) {
        SCOPED_TRACE(c.bodyLines);
        std::vector<std::string> body;
        for (int i = 0; i < c.bodyLines; ++i) body.push_back("row\t" + std::to_string(i + 1));
        const auto pages = Print("", body);
        ASSERT_EQ(pages.size(), c.pages);
        const int last = static_cast<int>(c.pages);
        for (int p = 1; p <= last; ++p) {
            const auto& page = pages[p - 1];
            const std::string number = "PageNo:=" + std::to_string(p) + " ";
            EXPECT_EQ(At(page, kChars * 50 - 10 * 50 - 150, 100), number);
            EXPECT_EQ(At(page, (kChars * 50 - 10 * 50) / 2, 0), "Order Book");
            const std::string count = std::to_string(p) + " of " + std::to_string(last);
            const int rows = p < last ? kRows : c.bodyLines - (last - 1) * kRows;
            EXPECT_EQ(Row(page, 0), "row     " + std::to_string((p - 1) * kRows + 1));
            EXPECT_EQ(Row(page, rows), "<none>");
            const int footer = p < last ? kVertRes - 600 / 4 : kBodyTop + rows * kLine + 2 * kLine;
            EXPECT_EQ(At(page, 0, footer), count);
            const std::string text = p < last ? "Continued" : "End of Order Book";
            EXPECT_EQ(At(page, (kChars * 50 - static_cast<int>(text.size()) * 50) / 2, footer), text);
        }
    }
    EXPECT_EQ(dialogs, 0);
}

// The print command asks the print dialog first: OK prints on the default printer, Cancel prints
// nothing and empties the list. Heading lines alone start no job and ask nothing.
TEST_F(PrintViewTest, ThePrintDialogDecidesAndHeadingsAloneAskNothing) {
    ASSERT_EQ(Print("", {"one", "two"}, ID_FILE_PRINT).size(), 1u);
    EXPECT_EQ(dialogs, 1);

    platform::SetPrintDialogHook([this](PrintDialogChoice*) {
        ++dialogs;
        return IDCANCEL;
    });
    const size_t before = recorder->Documents().size();
    CPrintView& view = CPrintView::Get();
    view.m_Lines = {"Order Book", "End of Order Book", "", "one"};
    view.OnCommand(ID_FILE_PRINT);
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(view.m_Lines.empty());
    EXPECT_EQ(recorder->Documents().size(), before);

    int previews = 0;
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord&) { return ++previews, IDCANCEL; });
    for (UINT command : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW}) {
        view.m_Lines = {"Order Book", "End of Order Book", "Header"};
        view.OnCommand(command);
        EXPECT_TRUE(view.m_Lines.empty());
        EXPECT_EQ(view.m_strTitle, "");
        EXPECT_EQ(view.m_bTakeHeadings, 1);
    }
    platform::SetPrintPreviewHook(nullptr);
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(recorder->Documents().size(), before);
}

// A window that asked for landscape gets turned pages on the printer as in the preview: the
// recorder's page is wide and short (16 characters of 47 rows), so six rows that take two portrait
// pages take one, the page number stands at the turned page's right; the file printer's PDF page is
// landscape A4. Portrait again, the same rows take two pages.
TEST_F(PrintViewTest, ALandscapeListPrintsOnTurnedPages) {
    CPrintView& view = CPrintView::Get();
    std::vector<std::string> body;
    for (int i = 0; i < kRows + 1; ++i) body.push_back("row " + std::to_string(i + 1));
    view.m_bLandscape = 1;
    auto pages = Print("", body);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(recorder->Documents().back().landscape);
    EXPECT_EQ(At(pages[0], kVertRes - 300 - 10 * 50 - 150, 100), "PageNo:=1 ");
    EXPECT_EQ(Row(pages[0], kRows), "row 6");

    SetDevice(printingtest::kFilePrinterEntry);
    view.m_Lines = {"Order Book", "End of Order Book", ""};
    view.m_Lines.insert(view.m_Lines.end(), body.begin(), body.end());
    view.OnCommand(ID_FILE_PRINT_DIRECT);
    const auto spooled = Spooled();
    ASSERT_EQ(spooled.size(), 1u);
    // The page's box in points: A4 turned is 842 wide and 595 high.
    const std::string pdf = printingtest::SpoolBytes(spooled[0]);
    const size_t box = pdf.find("/MediaBox");
    ASSERT_NE(box, std::string::npos);
    double left = -1, bottom = -1, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(pdf.c_str() + box, "/MediaBox [%lf %lf %lf %lf]", &left, &bottom, &width, &height), 4)
        << pdf.substr(box, 40);
    EXPECT_NEAR(width, 842, 1);
    EXPECT_NEAR(height, 595, 1);

    view.m_bLandscape = 0;
    SetDevice("PrinterA,REC,");
    pages = Print("", body);
    EXPECT_EQ(pages.size(), 2u);
    EXPECT_FALSE(recorder->Documents().back().landscape);
}
