// The multi-leg order window: its form as the logon pre-creates it, its frame, colours, context
// menu and status line, the keys that open it on a spread row, and the host's direct replies to its
// inquiries (1723 and 1725 from the test host, and the error replies it passes to the order window);
// a confirmed spread printed offline.
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>

#include <fstream>
#include <iterator>
#include <set>

#include "controls/gedit.h"
#include "platform/controls.h"
#include "platform/menu.h"
#include "platform/resource.h"
#include "winbase/appfactory.h"
#include "winbase/layoutblock.h"
#include "testhost/testhost.h"
#include "tests/common/app_log.h"
#include "tests/common/grid_fit.h"
#include "tests/common/offline_print.h"
#include "tests/orderentry/multileg_fixture.h"

namespace oetest {
namespace {

TEST(MultiLegLayout, FieldsAndLabelsLieOnTheirRowsAtBothLayoutUnits) {
    const FORM_RECT_CASE cases[] = {
        {false, FLD_LEG2_BUYSELL, 1, {47, 23, 79, 36}},
        {false, FLD_LEG2_BUYSELL, 2, {59, 23, 113, 36}},
        {false, FLD_LEG3_PRICE, 1, {524, 41, 596, 54}},
        {false, FLD_LEG3_PRICE, 2, {1000, 41, 1072, 54}},
        {false, FLD_LEG2_STRIKE, 2, {680, 23, 800, 36}},
        {false, FLD_LEG3_SERIES, 1, {281, 41, 356, 54}},
        {false, FLD_MLKIND, 1, {45, 59, 75, 72}},
        {false, FLD_MLKIND, 2, {55, 59, 85, 72}},
        {false, FLD_IOC, 2, {116, 59, 256, 72}},
        {false, FLD_COL, 1, {336, 59, 426, 72}},
        {false, FLD_QTYFACTOR, 1, {670, 59, 760, 72}},
        {false, FLD_QTYFACTOR, 2, {1085, 59, 1175, 72}},
        {false, FLD_MLPRICEMODE, 2, {394, 59, 434, 72}},
        {true, LBL_LEG3, 2, {20, 41, 55, 54}},
        {true, LBL_LEG1_QUOTEPRC, 2, {1092, 5, 1202, 18}},
        {true, LBL_LEG2_VALPRC, 1, {736, 23, 791, 36}},
        {true, LBL_LEG3_YIELD, 2, {1222, 41, 1332, 54}},
    };
    ExpectFormRects(cases, [](bool label, int index, float u) {
        return label ? CMultiLegOrderWindow::MultiLegLabelRect(index, u) : CMultiLegOrderWindow::MultiLegFieldRect(index, u);
    });
}

class MultiLegWindowTest : public MultiLegWindowFixture {
protected:
    // Where the form shows its own background: left of the leg labels.
    static QRgb FormBackground() { return Pixel(ML()->GetSafeWidget(), 4, 30); }
    // The message line as painted: white behind red text.
    static void ExpectRedOnWhiteMessage() {
        ASSERT_TRUE(ML()->GetLabel(LBL_STATUS_CENTRE)->IsWindowVisible());
        const QImage line = ML()->GetLabel(LBL_STATUS_CENTRE)->GetSafeWidget()->grab().toImage();
        EXPECT_EQ(line.pixel(1, 1), qRgb(255, 255, 255));
        bool red = false;
        for (int y = 0; y < line.height() && !red; ++y)
            for (int x = 0; x < line.width() && !red; ++x)
                red = qRed(line.pixel(x, y)) - qGreen(line.pixel(x, y)) > 100 && qRed(line.pixel(x, y)) > 150;
        EXPECT_TRUE(red);
    }
    static std::pair<std::string, std::string> StatusLine() {
        return {MLLabel(LBL_STATUS_LEFT), MLLabel(LBL_STATUS_RIGHT)};
    }
    static bool FieldEnabled(int field) { return ML()->GetControl(field)->IsWindowEnabled() != 0; }
};

TEST_F(MultiLegWindowTest, TheLogonPreCreatesTheFormHiddenAndFree) {
    CTestMultiLegWindow* w = ML();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(MLShown());
    EXPECT_TRUE(MLFree());
    // The window is made, so the log does not say otherwise.
    EXPECT_EQ(ApplicationLogText().find(CAppFactory::UnavailableText(WT_MULTI_LEG_ORDER)), std::string::npos);
    ASSERT_EQ(gApp.m_fXFactor, 1.0f);
    for (int field = FLD_LEG2_BUYSELL; field < kMultiLegFieldCount; ++field) {
        CWidgetWnd* c = w->GetControl(field);
        ASSERT_NE(c, nullptr) << field;
        RECT placed{};
        c->GetWindowRect(&placed);
        w->ScreenToClient(&placed);
        const RECT want = CMultiLegOrderWindow::MultiLegFieldRect(field, 1);
        EXPECT_EQ(placed.left, want.left) << field;
        EXPECT_EQ(placed.top, want.top) << field;
        EXPECT_EQ(placed.right, want.right) << field;
        EXPECT_EQ(placed.bottom, want.bottom) << field;
    }
    for (int label = LBL_LEG1; label < kMultiLegLabelCount; ++label) {
        CWidgetWnd* l = w->GetLabel(label);
        ASSERT_NE(l, nullptr) << label;
        RECT placed{};
        l->GetWindowRect(&placed);
        w->ScreenToClient(&placed);
        EXPECT_EQ(placed.left, CMultiLegOrderWindow::MultiLegLabelRect(label, 1).left) << label;
        EXPECT_EQ(placed.top, CMultiLegOrderWindow::MultiLegLabelRect(label, 1).top) << label;
    }
    EXPECT_EQ(MLLabel(LBL_LEG2), "LEG 2");
    EXPECT_EQ(MLLabel(LBL_LEG3_QUOTEPRC), "QUOTE PRC");
    EXPECT_EQ(MLLabel(LBL_LEG1_VALPRC), "VAL PRC");
    // The order row: three check boxes, the legs' price mode and the quantity factor in font 17.
    const std::pair<int, const char*> checks[] = {
        {FLD_IOC, "&IMMEDIATE / CANCEL"}, {FLD_AON, "&ALL / NONE"}, {FLD_COL, "&COL"}};
    for (const auto& [field, text] : checks) {
        auto* box = dynamic_cast<CButton*>(w->GetControl(field));
        ASSERT_NE(box, nullptr) << field;
        EXPECT_EQ(box->GetWindowTextString(), text);
        EXPECT_EQ(box->GetButtonStyle() & 0xF, static_cast<UINT>(BS_AUTOCHECKBOX)) << field;
        EXPECT_FALSE(w->IsChecked(field));
    }
    EXPECT_EQ(MLField(FLD_MLPRICEMODE), "QP");
    ASSERT_NE(gApp.m_pFont[17], nullptr);
    EXPECT_EQ(w->GetControl(FLD_QTYFACTOR)->GetSafeWidget()->font(), *gApp.m_pFont[17]);
    EXPECT_EQ(w->GetControl(FLD_LEG2_SYMBOL)->GetSafeWidget()->font(), *gApp.m_pFont[8]);
    // Series are created hidden; the modes follow the leg columns.
    EXPECT_FALSE(w->GetControl(FLD_LEG2_SERIES)->IsWindowVisible());
    EXPECT_EQ(w->Field(FLD_LEG2_PRICE)->GetInputMode(), GEM_CHECKED_NUMBER);
    EXPECT_EQ(w->Field(FLD_LEG3_QUANTITY)->GetInputMode(), GEM_DIGITS);
    EXPECT_EQ(w->Field(FLD_LEG3_EXPIRY)->GetInputMode(), GEM_DATE);
    EXPECT_EQ(w->Field(FLD_MLKIND)->GetInputMode(), GEM_ITEMLIST);
    EXPECT_EQ(w->Field(FLD_PRICE)->GetInputMode(), GEM_CHECKED_NUMBER);
    // Its frame: numbered after the order window, a fixed track size, its own caption.
    EXPECT_EQ(w->GetNumericId(), 21001);
    const LAYOUT_BLOCK& layout = w->GetFrame()->Layout();
    EXPECT_EQ(layout.nMinTrackWidth, 700);
    EXPECT_EQ(layout.nMinTrackHeight, 122);
    EXPECT_EQ(layout.nMaxTrackHeight, 122);
    EXPECT_EQ(layout.rcWindow.left, 3);
    EXPECT_EQ(layout.rcWindow.top, 295);
    EXPECT_EQ(layout.rcWindow.right, 803);
    EXPECT_EQ(layout.rcWindow.bottom, 392);
    // Shown, the frame is as high as its rows need and as wide as its place: the whole form shows.
    w->GetFrame()->ShowChild(SW_SHOW);
    Settle();
    RECT client{};
    w->GetClientRect(&client);
    EXPECT_GE(client.right, CMultiLegOrderWindow::MultiLegFieldRect(FLD_QTYFACTOR, 1).right);
    EXPECT_GE(client.right, COrderWindow::LabelRect(LBL_STATUS_RIGHT, 1).right);
    EXPECT_EQ(w->GetFrame()->SubWindow()->height(), 122);
}

TEST_F(MultiLegWindowTest, TheContextMenuIsBuiltOnEachClick) {
    ML()->GetFrame()->ShowChild(SW_SHOW);
    gApp.SetWindowFree(WT_MULTI_LEG_ORDER, 0, 0);
    // A frame whose caption is kept on (state 3) offers the configuration alone, for this window.
    CheckCaptionMenu([] { return ML(); }, QPoint(4, 30), 22100, 22101, 3, WT_MULTI_LEG_ORDER);
}

// Before any opening the form has the combination kinds' colours; the spread keys paint it by side.
// The message line is red on white whatever the kind.
TEST_F(MultiLegWindowTest, TheFormTakesTheColoursOfItsKind) {
    ML()->GetFrame()->ShowChild(SW_SHOW);
    Settle();
    EXPECT_EQ(FormBackground(), Rgb(0xE1E116));
    ML()->ShowMessage("Leg 2 quantity is invalid.", -1);
    Settle();
    ExpectRedOnWhiteMessage();
    ML()->GetFrame()->ShowWindow(SW_HIDE);
    gApp.SetWindowFree(WT_MULTI_LEG_ORDER, 0, 1);

    struct CASE {
        int key;
        const char* kind;
        COLORREF form;
    };
    const CASE cases[] = {{1, "BSP", 0x980606}, {2, "SSP", 0x042DB2}, {0, "BSP", 0x980606}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(OpenSpreadOrder(c.key));
        EXPECT_EQ(MLField(FLD_MLKIND), c.kind);
        EXPECT_EQ(ML()->GetFormColour(), c.form);
        EXPECT_EQ(ML()->GetFormTextColour(), 0xFFFFFFu);
        EXPECT_EQ(FormBackground(), Rgb(c.form));
        // The check boxes lie on the form's colour, their captions included.
        const QImage box = ML()->GetControl(FLD_IOC)->GetSafeWidget()->grab().toImage();
        EXPECT_EQ(box.pixel(box.width() - 2, box.height() / 2), Rgb(c.form));
        ML()->ShowMessage("Price difference is invalid.", -1);
        Settle();
        ExpectRedOnWhiteMessage();
        ASSERT_TRUE(EscapeML());
    }
    // Another kind chosen in the open window repaints the fields and labels in its colours (Ctrl+F3
    // leaves the kind to the dealer; F1 and F2 fix it).
    ASSERT_TRUE(OpenSpreadOrder());
    CWidgetWnd* kind = ML()->GetControl(FLD_MLKIND);
    ASSERT_TRUE(kind->IsWindowEnabled());
    kind->SetFocus();
    for (int i = 0; i < 4 && MLField(FLD_MLKIND) != "SSP"; ++i) {
        QTest::keyClick(kind->GetSafeWidget(), Qt::Key_Down);
        platform::PumpMessages();
    }
    ASSERT_EQ(MLField(FLD_MLKIND), "SSP");
    Settle();
    for (int label : {LBL_LEG1, LBL_LEG2}) {
        const QImage picture = ML()->GetLabel(label)->GetSafeWidget()->grab().toImage();
        EXPECT_EQ(picture.pixel(1, 1), Rgb(0x042DB2)) << label;
    }
}

// Ctrl+F3 on a spread row opens the window on the request; Escape frees it for the next opening;
// while it is open the order window stays closed.
TEST_F(MultiLegWindowTest, TheSpreadKeyOpensTheWindowAndEscapeFreesIt) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(OpenSpreadOrder());
        EXPECT_FALSE(MLFree());
        EXPECT_EQ(ML()->GetRequest()->nAction, kActionSpreadOrder);
        EXPECT_EQ(ML()->GetOrderMode(), kMultiLegModeNew);
        EXPECT_EQ(ML()->GetOpeningKind(), 0);
        EXPECT_EQ(StatusLine(), std::make_pair(std::string("MULTILEG ORDER ENTRY"),
                                               std::string("Press Enter to Validate the Order.")));
        gApp.m_bCombinationRow = 1;
        ASSERT_TRUE(EscapeML());
        EXPECT_EQ(gApp.m_bCombinationRow, 0);
    }
    // While the multi-leg window is open the order window does not open.
    ASSERT_TRUE(OpenSpreadOrder());
    PressOnWatch(Qt::Key_F1);
    Settle();
    EXPECT_FALSE(OrderShown());
    EXPECT_TRUE(MLShown());
}

// F1 and F2 on a spread row: each leg's side shows whole, "BUY" and "SELL" (they showed as "BU" and
// "SE"), and so does every other field the form fills.
TEST_F(MultiLegWindowTest, EachLegsSideAndFieldsShowWhole) {
    for (int key : {1, 2}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(OpenSpreadOrder(key));
        const std::set<std::string> sides{MLField(FLD_BUYSELL), MLField(FLD_LEG2_BUYSELL)};
        EXPECT_EQ(sides, (std::set<std::string>{"BUY", "SELL"}));
        std::vector<int> fields;
        for (int f = 0; f < kMultiLegFieldCount; ++f) fields.push_back(f);
        for (const std::string& cut : gridfit::CutFields(ML(), fields)) ADD_FAILURE() << cut;
        ASSERT_TRUE(EscapeML());
    }
}

TEST_F(MultiLegWindowTest, TheStatusLineOfANewOrderFollowsTheEntryState) {
    ASSERT_TRUE(OpenSpreadOrder());
    struct CASE {
        int state;
        const char* left;
        const char* right;
    };
    const CASE cases[] = {
        {0, "MULTILEG ORDER ENTRY", "Press Enter to Validate the Order."},
        {3, "Editing...", "Press Enter to Validate the Order."},
        {1, "Validating...", ""},
        {4, "MULTILEG ORDER ENTRY", "Press Confirm to Confirm the Order."},
        {5, "Sending to Host...", ""},
        {6, "MULTILEG Order Complete...", ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.state);
        ML()->SetEntryState(c.state);
        ML()->UpdateStatusLine();
        EXPECT_EQ(StatusLine(), std::make_pair(std::string(c.left), std::string(c.right)));
        EXPECT_TRUE(ML()->GetLabel(LBL_STATUS_LEFT)->IsWindowVisible());
        EXPECT_FALSE(ML()->GetLabel(LBL_STATUS_CENTRE)->IsWindowVisible());
    }
    // A message shown (state 2) keeps its line.
    ML()->SetEntryState(2);
    ML()->ShowMessage("Leg 1 price is invalid.", -1);
    ML()->UpdateStatusLine();
    EXPECT_EQ(MLLabel(LBL_STATUS_CENTRE), "Leg 1 price is invalid.");
    EXPECT_TRUE(ML()->GetLabel(LBL_STATUS_CENTRE)->IsWindowVisible());
    EXPECT_FALSE(ML()->GetLabel(LBL_STATUS_LEFT)->IsWindowVisible());
    // The host's text is shown as it came: no markup, no mnemonic eaten.
    ML()->ShowMessage("<b>Order</b> of A&B refused", -1);
    auto* shown = qobject_cast<QLabel*>(ML()->GetLabel(LBL_STATUS_CENTRE)->GetSafeWidget());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->textFormat(), Qt::PlainText);
    EXPECT_EQ(shown->text().toStdString(), "<b>Order</b> of A&B refused");
}

// The host answers the window's inquiry with the spread order it keeps: 1723 reopens the window
// for a modification, 1725 for a cancellation, each in its own order mode while the base's opening
// kind keeps the order window's meaning (1 modification, 2 cancellation).
TEST_F(MultiLegWindowTest, TheHostsAnswersReopenTheWindowForModificationAndCancellation) {
    ASSERT_GE(futures.size(), 3u);
    const double number = Keep(Spread(), 2124);
    ASSERT_NE(number, 0);
    ASSERT_TRUE(OpenSpreadOrder());

    struct CASE {
        int inquiry;
        int16_t answer;
        int32_t orderMode;
        int openingKind;
        const char* title;
    };
    const CASE cases[] = {
        {2, 1723, kMultiLegModeModify, 1, "ORDER MODIFICATION"},
        {1, 1725, kMultiLegModeCancel, 2, "ORDER CANCELLATION"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(Inquire(number, c.inquiry, c.answer));
        ASSERT_TRUE(PumpUntil([&] { return ML()->IsFetched() == 1 && ML()->GetOrderMode() == c.orderMode; }));
        EXPECT_TRUE(MLShown());
        ASSERT_NE(ML()->GetFetchedRow(), nullptr);
        EXPECT_EQ(ML()->GetFetchedRow()->dOrderNumber, number);
        EXPECT_EQ(ML()->GetFetchedRow()->lAction, c.orderMode);
        EXPECT_EQ(ML()->GetOrderRecord().lAction, c.orderMode);
        EXPECT_EQ(ML()->GetOpeningKind(), c.openingKind);
        EXPECT_EQ(StatusLine(), std::make_pair(std::string(c.title), std::string("Press Enter to Validate the Order.")));
        // Further on, the status line follows the fetched order's mode.
        ML()->SetEntryState(4);
        ML()->UpdateStatusLine();
        EXPECT_EQ(StatusLine(), std::make_pair(std::string(c.title), std::string("Press Confirm to Confirm the Order.")));
        ML()->SetEntryState(6);
        ML()->UpdateStatusLine();
        EXPECT_EQ(StatusLine().first, "MULTILEG Order Complete...");
        ML()->SetEntryState(0);
        ML()->UpdateStatusLine();
    }
    // The cancellation shows the order locked.
    for (int field = 0; field <= FLD_COL; ++field) {
        if (ML()->GetControl(field) != nullptr) {
            EXPECT_FALSE(FieldEnabled(field)) << field;
        }
    }

    // The same answer once more answers no inquiry: nothing reopens.
    const std::vector<testhost::Bytes> answers = Own(1723);
    ASSERT_FALSE(answers.empty());
    const size_t seen = ML()->hostData.size();
    ASSERT_TRUE(host.SendHostMessage(answers.back()));
    ASSERT_TRUE(PumpUntil([&] { return ML()->hostData.size() > seen; }));
    Settle();
    EXPECT_EQ(ML()->GetOrderMode(), kMultiLegModeCancel);
    EXPECT_EQ(MLLabel(LBL_STATUS_LEFT), "ORDER CANCELLATION");
}

// A fetched order whose third leg carries a contract would be shown and changed as a two-leg
// spread, its third leg lost: it is not offered for modification, only for cancellation.
TEST_F(MultiLegWindowTest, AFetchedOrderWithAThirdLegIsNotOpenedForModification) {
    ASSERT_GE(futures.size(), 3u);
    MULTI_LEG_ORDER threeLegs = Spread();
    threeLegs.Legs[2] = Leg(futures[2], 1, 100, 0);
    const double number = Keep(threeLegs, 2124);
    ASSERT_NE(number, 0);
    ASSERT_TRUE(OpenSpreadOrder());
    const size_t seen = ML()->hostData.size();
    ASSERT_TRUE(Inquire(number, 2, 1723));
    ASSERT_TRUE(PumpUntil([&] { return ML()->hostData.size() > seen; }));
    Settle();
    EXPECT_EQ(ML()->IsFetched(), 0);
    EXPECT_EQ(ML()->GetFetchedRow(), nullptr);
    EXPECT_EQ(MLLabel(LBL_STATUS_CENTRE), "A three-leg order cannot be modified; it can be cancelled.");
    ASSERT_TRUE(Inquire(number, 1, 1725));
    ASSERT_TRUE(PumpUntil([] { return ML()->IsFetched() == 1 && ML()->GetOrderMode() == kMultiLegModeCancel; }));
}

// An error answer to a lookup of the window (action 8 or 9) goes to the order window, node and all,
// and the multi-leg window closes; while the message download runs it is dropped.
TEST_F(MultiLegWindowTest, AnErrorAnswerToALookupGoesToTheOrderWindow) {
    ASSERT_TRUE(OpenSpreadOrder());
    ORDER_ACTION_REQUEST lookup = *ML()->GetRequest();
    ASSERT_TRUE(EscapeML());
    const testhost::Bytes refusal = testhost::BuildErrorAnswer(1723, 120, testhost::kInquiryErrorNotFound, "Order not found");

    struct CASE {
        int16_t action;
        bool downloading;
    };
    const CASE cases[] = {{kActionMultiLegModify, true}, {kActionMultiLegModify, false}, {kActionMultiLegCancel, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + (c.downloading ? " downloading" : ""));
        lookup.nAction = c.action;
        GetOTInitiator()->InitiateOrderWindow(lookup);
        ASSERT_TRUE(PumpUntil([&] { return MLShown() && ML()->GetRequest()->nAction == c.action; }));
        // No order fetched yet: the line asks for the lookup.
        EXPECT_EQ(StatusLine(), std::make_pair(std::string(), std::string("Press Enter to Get Order Details.")));
        gApp.m_bDownloadRunning = c.downloading ? 1 : 0;
        const size_t seen = ML()->hostData.size();
        const size_t passed = OW()->hostData.size();
        ASSERT_TRUE(host.SendHostMessage(refusal));
        ASSERT_TRUE(PumpUntil([&] { return ML()->hostData.size() > seen; }));
        if (c.downloading) {
            Settle();
            EXPECT_TRUE(MLShown());
            EXPECT_EQ(OW()->hostData.size(), passed);
            gApp.m_bDownloadRunning = 0;
            ASSERT_TRUE(EscapeML());
            continue;
        }
        ASSERT_TRUE(PumpUntil([&] { return OW()->hostData.size() > passed; }));
        const HOST_DATA_SEEN& got = ML()->hostData.back();
        const HOST_DATA_SEEN& passedOn = OW()->hostData.back();
        EXPECT_EQ(passedOn.wParam, got.wParam);
        EXPECT_EQ(passedOn.lParam, got.lParam);
        EXPECT_EQ(passedOn.code, 1723);
        EXPECT_EQ(passedOn.error, testhost::kInquiryErrorNotFound);
        EXPECT_TRUE(PumpUntil([] { return !MLShown() && MLFree(); }));
    }
}

using MultiLegOfflinePrintTest = offlineprinttest::WithPrintWindow<MultiLegWindowFixture>;

// A buy spread confirmed by the host is listed under "S&pread/2L/3L" by its order number, and Start
// prints its confirmation slip.
TEST_F(MultiLegOfflinePrintTest, TheSpreadKindListsAndPrintsTheConfirmedSpread) {
    using namespace offlineprinttest;
    ASSERT_GE(futures.size(), 2u);
    const double number = Keep(Spread(), 2124);
    ASSERT_NE(number, 0);
    ASSERT_TRUE(PumpUntil([] {
        std::vector<double> numbers;
        gApp.m_pDB->GetAllOrderNumbers(numbers, -1, 1);
        return !numbers.empty();
    }));
    ASSERT_TRUE(OpenOffline(main->MainWindow()));
    ASSERT_TRUE(ClickOffline(resources::IDC_OFP_SPREAD));
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", number);
    EXPECT_EQ(Entries(resources::IDC_OFP_FROM), std::vector<std::string>{text});
    size_t sent = 0;
    const auto slips = StartOffline(&sent);
    ASSERT_EQ(slips.size(), 1u) << Status();
    EXPECT_EQ(Status(), "1 slips sent for printing");
    EXPECT_EQ(slips[0].extension(), ".prn");
    std::ifstream in(slips[0], std::ios::binary);
    const std::string slip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(slip.find("SPREAD ORDER CONFIRMATION SLIP"), std::string::npos) << slip;
    EXPECT_NE(slip.find(text), std::string::npos) << slip;
    ASSERT_TRUE(ClickOffline(IDCANCEL));
}

}  // namespace
}  // namespace oetest
