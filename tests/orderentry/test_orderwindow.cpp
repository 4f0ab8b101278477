// The order entry window's form, colours, context menu, forwarded keys, messages and error focus,
// on the window the logon pre-created.
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "orders/ordertext.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "tests/config/colourscheme_fixture.h"
#include "tests/orderentry/orderentry_fixture.h"

namespace oetest {
namespace {

TEST(OrderWindowLayout, FieldsAndLabelsLieWhereTheLayoutUnitPutsThem) {
    const FORM_RECT_CASE cases[] = {
        {false, FLD_BUYSELL, 1, {10, 5, 16, 18}},
        {false, FLD_BUYSELL, 2, {20, 5, 32, 18}},
        {false, FLD_STRIKE, 1, {391, 6, 450, 18}},
        {false, FLD_STRIKE, 2, {781, 6, 900, 18}},
        {false, FLD_PRICEDEC, 1, {613, 5, 678, 23}},
        {false, FLD_PRICEDEC, 2, {1180, 5, 1245, 23}},
        {false, FLD_PRICE, 2, {1131, 7, 1175, 20}},
        {false, FLD_GTDAYS, 1, {799, 5, 874, 18}},
        {false, FLD_TRIGGERDEC, 2, {176, 23, 241, 41}},
        {false, FLD_PARTICIPANT, 2, {935, 23, 1065, 36}},
        {false, FLD_REMARKS, 2, {1089, 23, 1089, 36}},
        {false, FLD_ORDERNO, 1, {436, 23, 616, 36}},
        {false, FLD_USER, 2, {276, 23, 356, 36}},
        {true, LBL_STATUS_RIGHT, 2, {702, 46, 1582, 59}},
        {true, LBL_MARKET, 1, {200, 23, 260, 36}},
        {true, LBL_PRICEPOINT, 2, {1176, 5, 1180, 18}},
        {true, LBL_VALPRC, 2, {1365, 23, 1467, 36}},
    };
    ExpectFormRects(cases, [](bool label, int index, float u) {
        return label ? COrderWindow::LabelRect(index, u) : COrderWindow::FieldRect(index, u);
    });
}

class OrderWindowTest : public OrderEntryFixture {
protected:
    // Where the form shows its own background: left of the first field.
    static QRgb FormBackground() { return Pixel(Order()->GetSafeWidget(), 3, 3); }
};

TEST_F(OrderWindowTest, TheFormIsBuiltAtTheSessionsLayoutUnitInItsCreationOrder) {
    COrderWindow* w = Order();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(gApp.m_fXFactor, 1.0f);
    const std::vector<int> order = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 13, ~7, 12, 11, 14, 15, 16, 17, 18, 19, 21, 20, ~8,
                                    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, ~9, ~10, ~11, ~0, ~1, ~2, ~3, ~4, ~5, 32, 33, ~6, 34, 35};
    std::vector<QObject*> expected;
    for (int item : order) {
        CWidgetWnd* c = item < 0 ? w->GetLabel(~item) : w->GetControl(item);
        ASSERT_NE(c, nullptr) << item;
        expected.push_back(c->GetSafeWidget());
        RECT placed{};
        c->GetWindowRect(&placed);
        w->ScreenToClient(&placed);
        const RECT want = item < 0 ? COrderWindow::LabelRect(~item, 1) : COrderWindow::FieldRect(item, 1);
        EXPECT_EQ(placed.left, want.left) << item;
        EXPECT_EQ(placed.top, want.top) << item;
        EXPECT_EQ(placed.right, want.right) << item;
        EXPECT_EQ(placed.bottom, want.bottom) << item;
    }
    std::vector<QObject*> made;
    for (QObject* child : w->GetSafeWidget()->children())
        if (std::find(expected.begin(), expected.end(), child) != expected.end()) made.push_back(child);
    EXPECT_EQ(made, expected);
    // Placeholders of the derivatives form; the order number has none.
    EXPECT_EQ(Field(FLD_INSTRUMENT), "FUTBLN");
    EXPECT_EQ(Field(FLD_SYMBOL), "SYMBOL");
    EXPECT_EQ(Field(FLD_PRICE), "0000000");
    EXPECT_EQ(Field(FLD_ORDERNO), "");
    EXPECT_EQ(w->GetLabel(LBL_ORDERNO)->GetWindowTextString(), "ORDER NUMBER");
    EXPECT_EQ(w->GetNumericId(), 20001);
}

TEST_F(OrderWindowTest, TheFormTakesTheSideColours) {
    // Before any request the form is a sell form.
    Order()->GetFrame()->ShowWindow(SW_SHOW);
    Settle();
    EXPECT_EQ(FormBackground(), Rgb(0x042DB2));
    Order()->GetFrame()->ShowWindow(SW_HIDE);
    gApp.SetWindowFree(WT_ORDER_WINDOW, 0, 1);
    ASSERT_TRUE(OpenOrder(1));
    EXPECT_EQ(FormBackground(), Rgb(0x980606));
    // It shows above the market watch the key was pressed in.
    const QList<QMdiSubWindow*> stack = main->MdiArea()->subWindowList(QMdiArea::StackingOrder);
    EXPECT_GT(stack.indexOf(Order()->GetFrame()->SubWindow()), stack.indexOf(Watch(0)->GetFrame()->SubWindow()));
    ASSERT_TRUE(EscapeOrder());
    ASSERT_TRUE(OpenOrder(2));
    EXPECT_EQ(FormBackground(), Rgb(0x042DB2));
    // The message line is red on white.
    Order()->ShowMessage("Quantity entered is invalid.", -1);
    Settle();
    const QImage line = Order()->GetLabel(LBL_STATUS_CENTRE)->GetSafeWidget()->grab().toImage();
    EXPECT_EQ(line.pixel(1, 1), qRgb(255, 255, 255));
    bool red = false;
    for (int y = 0; y < line.height() && !red; ++y)
        for (int x = 0; x < line.width() && !red; ++x) red = qRed(line.pixel(x, y)) - qGreen(line.pixel(x, y)) > 100;
    EXPECT_TRUE(red);
}

// The dealer's scheme reaches the order window the logon makes: each side's form and message line.
class OrderWindowSchemeTest : public OrderWindowTest {
protected:
    void SetUp() override {
        logOnAtStart = false;
        OrderWindowTest::SetUp();
    }
};

TEST_F(OrderWindowSchemeTest, TheDealersSchemeColoursBothSidesAndTheMessageLine) {
    const colourtest::Colours order = {RGB(0, 90, 30),    RGB(250, 250, 0), RGB(120, 0, 120), RGB(0, 255, 255),
                                       RGB(200, 200, 200), RGB(0, 0, 160),   RGB(255, 255, 150), RGB(0, 120, 0)};
    WriteUserSetting("ColorScheme", "Dealer");
    colourtest::WriteDataScheme("Dealer", colourtest::Record(WT_ORDER_WINDOW, 0, order));
    ASSERT_TRUE(LogOn());
    QApplication::setActiveWindow(main->MainWindow());
    EXPECT_EQ(colourtest::Colours(Order()->m_Colours.c, Order()->m_Colours.c + 8), order);
    struct CASE {
        int side;
        COLORREF back, messageBack;
    };
    for (const CASE& c : {CASE{2, order[2], order[6]}, CASE{1, order[0], order[4]}}) {
        SCOPED_TRACE(c.side);
        ASSERT_TRUE(OpenOrder(c.side));
        EXPECT_EQ(FormBackground(), Rgb(c.back));
        Order()->ShowMessage("Quantity entered is invalid.", -1);
        Settle();
        const QImage line = Order()->GetLabel(LBL_STATUS_CENTRE)->GetSafeWidget()->grab().toImage();
        EXPECT_EQ(line.pixel(1, 1), Rgb(c.messageBack));
        ASSERT_TRUE(EscapeOrder());
    }
}

TEST_F(OrderWindowTest, TheContextMenuOffersTheConfigurationAndTheCaption) {
    ASSERT_TRUE(OpenOrder(1));
    // A frame whose caption never changes (state 2) offers the configuration alone.
    CheckCaptionMenu([] { return Order(); }, QPoint(3, 3), 51, 52, 2, WT_ORDER_WINDOW);
}

TEST_F(OrderWindowTest, KeysForwardedByTheOrderListsMoveTheOrderNumber) {
    // The lists forward their keys to the order-number form (Shift+F2, a modification).
    PressOnWatch(Qt::Key_F2, Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }));
    CCountingOrderWindow* w = Order();
    const double number = 2026121400000123.0;
    // An arrow puts the row's order number in.
    w->SendMessage(WM_ORDER_LIST_KEY, VK_DOWN, reinterpret_cast<LPARAM>(&number));
    EXPECT_EQ(Field(FLD_ORDERNO), "2026121400000123");
    // A key without a row names no order.
    w->SendMessage(WM_ORDER_LIST_KEY, VK_UP, 0);
    EXPECT_EQ(Field(FLD_ORDERNO), "2026121400000123");
    // A digit typed in the list goes to the order number with the focus.
    w->SendMessage(WM_SPREAD_ORDER_LIST_KEY, '7', 0);
    Settle();
    EXPECT_EQ(Field(FLD_ORDERNO), "7");
    EXPECT_TRUE(Focused(FLD_ORDERNO));
    // With a row it is ignored.
    w->SendMessage(WM_ORDER_LIST_VIEW_KEY, '8', reinterpret_cast<LPARAM>(&number));
    EXPECT_EQ(Field(FLD_ORDERNO), "7");
    // Enter runs the default action only while the order number shows.
    w->SendMessage(WM_ORDER_LIST_KEY, VK_RETURN, reinterpret_cast<LPARAM>(&number));
    EXPECT_EQ(w->defaultActions, 1);
    w->GetControl(FLD_ORDERNO)->ShowWindow(SW_HIDE);
    w->SendMessage(WM_ORDER_LIST_KEY, VK_RETURN, reinterpret_cast<LPARAM>(&number));
    EXPECT_EQ(w->defaultActions, 1);
    w->GetControl(FLD_ORDERNO)->ShowWindow(SW_SHOW);
    // The auction inquiry's keys go to the auction number.
    w->SendMessage(WM_AUCTION_LIST_KEY, VK_RIGHT, 417);
    EXPECT_EQ(Field(FLD_AUCTIONNO), "417");
    // Escape hides the window, marks it free and hands the focus to the default window.
    w->SendMessage(WM_ORDER_LIST_KEY, VK_ESCAPE, 0);
    ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));
    EXPECT_TRUE(gApp.IsWindowFree(WT_ORDER_WINDOW, 0));
    // A depth window's Escape does the same, any other key nothing.
    ASSERT_TRUE(OpenOrder(2));
    w->SendMessage(WM_DEPTH_ESCAPE, VK_RETURN, 0);
    EXPECT_TRUE(OrderShown());
    w->SendMessage(WM_AGGREGATE_ESCAPE, VK_ESCAPE, 0);
    ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));
}

TEST_F(OrderWindowTest, ARefusalShowsInTheMessageLineWithItsFieldFocused) {
    ASSERT_TRUE(OpenOrder(1));
    COrderWindow* w = Order();
    struct CASE {
        int code;
        int field;  // -1: the focus stays
    };
    const CASE cases[] = {{1, FLD_BOOKTYPE},  {28, FLD_BOOKTYPE},   {3, FLD_SYMBOL},     {8, FLD_QUANTITY},
                          {72, FLD_QUANTITY}, {9, FLD_PRICEDEC},    {10, FLD_PRICE},     {12, FLD_ACCOUNT},
                          {62, FLD_ACCOUNT},  {19, FLD_PARTICIPANT}, {64, FLD_PARTICIPANT}, {22, FLD_TRIGGERDEC},
                          {25, FLD_AUCTIONNO}, {26, FLD_MFAON},     {68, FLD_ORDERNO},   {77, FLD_ORDERNO},
                          {100, FLD_ORDERNO}, {104, FLD_BRANCH},    {105, FLD_USER},     {29, FLD_ACCOUNT},
                          {35, FLD_USER},     {103, FLD_BOOKTYPE},  {-1, -1}};
    // The codes name fields of every layout (the order-number form's, the quick cancellation's):
    // each is shown and open here, as its own layout has it.
    for (int f = 0; f < kOrderFieldCount; ++f) {
        w->GetControl(f)->ShowWindow(SW_SHOW);
        w->GetControl(f)->EnableWindow(TRUE);
    }
    for (const CASE& c : cases) {
        w->GetControl(FLD_REMARKS)->SetFocus();
        w->ShowMessage("Quantity entered is invalid.", c.code);
        Settle();
        EXPECT_EQ(w->GetLabel(LBL_STATUS_CENTRE)->GetWindowTextString(), "Quantity entered is invalid.") << c.code;
        EXPECT_TRUE(w->GetLabel(LBL_STATUS_CENTRE)->IsWindowVisible()) << c.code;
        EXPECT_FALSE(w->GetLabel(LBL_STATUS_LEFT)->IsWindowVisible()) << c.code;
        EXPECT_FALSE(w->GetLabel(LBL_STATUS_RIGHT)->IsWindowVisible()) << c.code;
        EXPECT_TRUE(Focused(c.field < 0 ? FLD_REMARKS : c.field)) << c.code;
        // 103 names no field: nothing is selected.
        if (c.field >= 0 && c.code != 103) {
            int start = -1, end = -1;
            static_cast<CEdit*>(w->GetControl(c.field))->GetSel(start, end);
            EXPECT_EQ(start, 0) << c.code;
            EXPECT_EQ(end, static_cast<int>(Field(c.field).size())) << c.code;
        }
    }
    // An empty text shows nothing but still focuses and selects.
    w->GetLabel(LBL_STATUS_CENTRE)->ShowWindow(SW_HIDE);
    w->ShowMessage("", 10);
    Settle();
    EXPECT_FALSE(w->GetLabel(LBL_STATUS_CENTRE)->IsWindowVisible());
    EXPECT_TRUE(Focused(FLD_PRICE));
    // A disabled field: the book type takes the focus, the field still gets the selection.
    w->GetControl(FLD_ACCOUNT)->EnableWindow(FALSE);
    w->ShowMessage("Account no must be Entered.", 61);
    Settle();
    EXPECT_TRUE(Focused(FLD_BOOKTYPE));
    int start = -1, end = -1;
    static_cast<CEdit*>(w->GetControl(FLD_ACCOUNT))->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, static_cast<int>(Field(FLD_ACCOUNT).size()));
    int code = 61;
    EXPECT_EQ(w->FocusErrorField(&code), 0);
    EXPECT_EQ(code, FLD_ACCOUNT);
    code = 9;
    EXPECT_EQ(w->FocusErrorField(&code), 1);
    EXPECT_EQ(code, FLD_PRICEDEC);
}

TEST_F(OrderWindowTest, SavedEnabledStatesComeBack) {
    COrderWindow* w = Order();
    CWidgetWnd* quantity = w->GetControl(FLD_QUANTITY);
    CWidgetWnd* account = w->GetControl(FLD_ACCOUNT);
    account->EnableWindow(FALSE);
    w->SaveFieldEnabled(FLD_QUANTITY);
    w->SaveFieldEnabled(FLD_ACCOUNT);
    quantity->EnableWindow(FALSE);
    account->EnableWindow(TRUE);
    w->RestoreFieldEnabled(FLD_QUANTITY);
    w->RestoreFieldEnabled(FLD_ACCOUNT);
    EXPECT_TRUE(quantity->IsWindowEnabled());
    EXPECT_FALSE(account->IsWindowEnabled());
    // A field never saved is disabled by a restore.
    w->RestoreFieldEnabled(FLD_REMARKS);
    EXPECT_FALSE(w->GetControl(FLD_REMARKS)->IsWindowEnabled());
}

TEST_F(OrderWindowTest, TheOrderKeysAreEnabledWithTheirReceivingWindow) {
    // The order window exists from the logon on; the trade and multi-leg windows do not yet.
    const std::pair<UINT, bool> keys[] = {{7008, true},  {7009, true},   {32853, true}, {7010, true}, {7011, true},
                                          {32822, true}, {32812, false}, {32813, false}, {7024, false}};
    for (const auto& [id, enabled] : keys) EXPECT_EQ(main->IsCommandEnabled(id), enabled) << id;
}

}  // namespace
}  // namespace oetest
