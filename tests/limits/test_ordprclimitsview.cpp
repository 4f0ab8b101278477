// The contract descriptors of the order price limits: logged on against the test host, the
// instrument's limits set in the local database as the order price limits page sets them, the
// view opened on the instrument, searched by its fields and printed.
#include <gtest/gtest.h>

#include <QComboBox>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "ldb/records.h"
#include "limits/ordprclimitsview.h"
#include "platform/printer.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "tests/limits/userlimits_fixture.h"

namespace {

using namespace resources;

class OrdPrcLimitsView : public limitstest::PriceLimitsFixture {
protected:
    void SetUp() override {
        PriceLimitsFixture::SetUp();
        if (HasFatalFailure()) return;
        previews = 0;
        platform::SetPrintPreviewHook([this](const platform::PrintPreviewRecord&) {
            ++previews;
            return IDCANCEL;
        });
        ldb_pricelimit_info last{};
        gApp.m_pDB->InitOrderPriceLimits(&last);
    }
    void TearDown() override {
        if (view) view->DestroyWindow();
        platform::PumpMessages();
        view.reset();
        platform::SetPrintPreviewHook({});
        PriceLimitsFixture::TearDown();
    }
    static int Set(const char* instrument, int32_t lowerPercent, int32_t upperPercent) {
        ldb_pricelimit_info s{};
        std::memcpy(s.cInstrumentName, instrument, std::strlen(instrument));
        s.cSide = 'O';
        s.cLimitType = 'N';
        s.lLower = lowerPercent;
        s.lUpper = upperPercent;
        return gApp.m_pDB->UpdateOrderPriceLimit(s);
    }
    void Open(const std::string& instrument) {
        view = std::make_unique<COrdPrcLimitsView>(nullptr);
        view->SetInstrument(instrument);
        ASSERT_TRUE(view->Create(IDD_ORD_PRC_LIMITS_VIEW, nullptr));
        platform::PumpMessages();
        hand = std::make_unique<limitstest::Hand>(*view);
    }
    std::vector<std::string> Row(int row) const {
        std::vector<std::string> cells;
        CListCtrl* list = hand->List(IDC_OPLV_LIST);
        for (int c = 0; c < 10; ++c) cells.push_back(list->GetItemText(row, c));
        return cells;
    }

    std::unique_ptr<COrdPrcLimitsView> view;
    std::unique_ptr<limitstest::Hand> hand;
    int previews = 0;
};

TEST_F(OrdPrcLimitsView, FuturesRowsLeaveStrikeAndOptionEmptyAndShowTheSymbolsDecimals) {
    ASSERT_EQ(Set("FUTCUR", 500, 500), 0);
    Open("FUTCUR");
    EXPECT_EQ(hand->Headings(IDC_OPLV_LIST),
              (std::vector<std::string>{"Instr", "Symbol", "Expiry", "Strike", "Opt ", "Base Price", "Buy Min",
                                        "Buy Max", "Sell Min", "Sell Max"}));
    const std::vector<std::string> symbols = hand->Column(IDC_OPLV_LIST, 1);
    ASSERT_EQ(symbols.size(), 2u);
    for (int r = 0; r < 2; ++r) {
        const std::vector<std::string> cells = Row(r);
        SCOPED_TRACE(cells[1]);
        EXPECT_EQ(cells[0], "FUTCUR");
        EXPECT_EQ(cells[3], "");
        EXPECT_EQ(cells[4], "");
        // KORUNA's prices have four decimals, the other's two.
        const size_t decimals = cells[1] == "KORUNA" ? 4 : 2;
        for (int c = 5; c < 10; ++c) {
            const size_t point = cells[c].find('.');
            ASSERT_NE(point, std::string::npos) << cells[c];
            EXPECT_EQ(cells[c].size() - point - 1, decimals) << cells[c];
        }
    }
}

TEST_F(OrdPrcLimitsView, OptionsAreSearchedWithAllOptionTypesAndPrintedCellByCell) {
    ASSERT_EQ(Set("OPTIDX", 1000, 1000), 0);
    Open("OPTIDX");
    const size_t all = hand->Column(IDC_OPLV_LIST, 0).size();
    ASSERT_GT(all, 1u);
    std::vector<std::string> types;
    for (const std::string& t : hand->Column(IDC_OPLV_LIST, 4))
        if (std::find(types.begin(), types.end(), t) == types.end()) types.push_back(t);
    EXPECT_GT(types.size(), 1u);
    // "ALL" is the option type combo's first entry; Search lists every type again.
    auto* type = dynamic_cast<QComboBox*>(hand->W(1044));
    ASSERT_NE(type, nullptr);
    ASSERT_GT(type->count(), 0);
    EXPECT_EQ(type->itemText(0).toStdString(), "ALL");
    type->setFocus();
    QTest::keyClick(type, Qt::Key_Home);
    platform::PumpMessages();
    hand->Click(IDC_OPLV_SEARCH);
    EXPECT_EQ(hand->Column(IDC_OPLV_LIST, 0).size(), all);

    // Print goes straight to the default printer, without a dialog or a preview.
    auto printer = std::make_shared<platform::CRecordingPrinter>();
    printer->name = "LimitsPrinter";
    platform::InstallRecordingPrinter(printer);
    WriteProfileString("windows", "device", "LimitsPrinter,REC,");
    std::vector<std::string> lines;
    platform::SetPrintDialogHook([&](PrintDialogChoice*) { return IDCANCEL; });
    hand->Click(IDC_OPLV_PRINT);
    platform::SetPrintDialogHook(nullptr);
    platform::InstallRecordingPrinter(nullptr);
    EXPECT_EQ(previews, 0);
    const std::vector<platform::RecordedDocument> docs = printer->Documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].name, "PRICE LIMITS");
    std::vector<std::string> texts;
    for (const auto& page : docs[0].pages)
        for (const platform::RecordedText& t : page) texts.push_back(t.text);
    auto has = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    EXPECT_TRUE(has("PRICE LIMITS"));
    EXPECT_TRUE(has("End of Report"));
    // The heading row, its tabs expanded to the stops of every eight characters.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.rfind("Instr   Symb       Exp Dt.", 0) == 0;
    }));
    // "OPTIDX" is longer than its print width of 4: the symbol follows at once.
    const std::vector<std::string> cells = Row(0);
    std::string expected = "OPTIDX" + cells[1] + std::string(10 - cells[1].size(), ' ');
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(expected, 0) == 0; }));

    // Print clicked while another list's preview is up: the running preview keeps the print view
    // to itself and nothing goes to the printer.
    platform::InstallRecordingPrinter(printer);
    std::vector<std::string> duringPreview;
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord&) {
        ++previews;
        CPrintView::Get().m_Lines = {"the running job's lines"};
        hand->Click(IDC_OPLV_PRINT);
        duringPreview = CPrintView::Get().m_Lines;
        return IDCANCEL;
    });
    CPrintView::Get().m_Lines = {"OTHER LIST", "End of List", "Heading", "a row"};
    CPrintView::Get().OnCommand(ID_FILE_PRINT_PREVIEW);
    platform::InstallRecordingPrinter(nullptr);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(duringPreview, std::vector<std::string>{"the running job's lines"});
    EXPECT_EQ(printer->Documents().size(), 1u);
}

}  // namespace
