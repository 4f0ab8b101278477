// The order entry window as a dealer meets it: the application with its menu commands, the real
// main frame, the logon typed against the test host on loopback (which pre-creates the order
// window), and the order keys pressed on the market watch the logon opens.
#pragma once

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/gedit.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "orderentry/orderwindow.h"
#include "orderentry/otinitiatorimpl.h"
#include "orders/ordertext.h"
#include "platform/clipboard.h"
#include "platform/commondlg.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/printpreview.h"
#include "session/startupobjects.h"
#include "winbase/app.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"
#include "testhost/hostmarket.h"
#include "tests/common/control_logon.h"
#include "tests/common/dealer_keys.h"
#include "tests/marketwatch/marketwatch_fixture.h"

namespace oetest {

// A field's or label's place on an order form at a layout unit, as a row of a table.
struct FORM_RECT_CASE {
    bool label;
    int index;
    float u;
    RECT expected;
};

// Each row's place as place(label, index, u) gives it, against the row's expected place.
template <size_t N, class Place>
void ExpectFormRects(const FORM_RECT_CASE (&cases)[N], Place place) {
    for (const FORM_RECT_CASE& c : cases) {
        const RECT r = place(c.label, c.index, c.u);
        EXPECT_EQ(r.left, c.expected.left) << c.label << " " << c.index << " u " << c.u;
        EXPECT_EQ(r.top, c.expected.top) << c.label << " " << c.index << " u " << c.u;
        EXPECT_EQ(r.right, c.expected.right) << c.label << " " << c.index << " u " << c.u;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.label << " " << c.index << " u " << c.u;
    }
}

// The order window with a count of its default actions (Enter), lookups and confirmations,
// registered in its place. Set live, it also validates, looks up and sends as the terminal's does.
class CCountingOrderWindow : public COrderWindow {
public:
    void OnDefaultAction() override {
        ++defaultActions;
        if (live) COrderWindow::OnDefaultAction();
    }
    int StartModification() override {
        ++modificationLookups;
        return live ? COrderWindow::StartModification() : 1;
    }
    int StartCancellation() override {
        ++cancellationLookups;
        return live ? COrderWindow::StartCancellation() : 1;
    }
    void ConfirmOrder() override {
        ++confirmations;
        if (live) COrderWindow::ConfirmOrder();
    }
    bool live = false;
    int confirmations = 0;
    // The validation and sending that lead into entry states 1, 2 and 5 come later.
    void SetEntryState(int state) { m_nState = state; }
    int defaultActions = 0;
    int modificationLookups = 0;
    int cancellationLookups = 0;
};

// A client of the derivatives market's client master, as the client master dialog adds one.
inline void AddClientAccount(const std::string& account, const std::string& participant, const std::string& pan) {
    ldb_client_info c{};
    ordertext::Put(c.cAccountNumber, account);
    ordertext::Put(c.cName, "CLIENT " + account);
    ordertext::Put(c.cParticipant, participant);
    ordertext::Put(c.cMemberId, "M0001");
    ordertext::Put(c.cPAN, pan);
    ASSERT_EQ(gApp.m_pDB->AddClient(c), 0) << account;
}

class OrderEntryFixture : public mwtest::MarketWatchFixture {
protected:
    static QRgb Pixel(QWidget* w, int x, int y) { return w->grab().toImage().pixel(x, y); }
    static QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
    // The order forms' contracts expiring two months from today, as a traded future does.
    // confirmToken, when given, asks for the Confirm key from confirmQuantity on.
    bool UseTradedFutures(int32_t confirmToken = 0, int32_t confirmQuantity = 0) {
        int32_t today = 0;
        if (CUtility::GetTodaySeconds(&today) != 1) return false;
        testhost::MarketSpec spec;
        spec.orderEntryContracts = true;
        spec.firstExpiry = today + 60 * 86400;
        testhost::HostMarket market = testhost::BuildHostMarket(spec);
        for (testhost::ContractLine& c : market.contracts)
            if (confirmToken != 0 && c.token == confirmToken) c.confirmQuantity = confirmQuantity;
        host.SetMarket(market);
        return true;
    }

    void SetUp() override {
        // The application's start-up objects make a session of their own: they come first.
        statics = std::make_unique<CStartupObjects>();
        MarketWatchFixture::SetUp();
        app = std::make_unique<VEVARORADEre>(*statics);
        app->RegisterMenuCommands();
        // The keys reach the frame's accelerators as in the running terminal.
        app->InstallMessageFilter();
        // The host's generated market, with the order forms' instruments and contracts.
        testhost::MarketSpec spec;
        spec.orderEntryContracts = true;
        host.SetMarket(testhost::BuildHostMarket(spec));
        CAppFactory::RegisterViewClass("COrderWindow",
                                       [] { return static_cast<CMDIChildView*>(new CCountingOrderWindow()); });
        COTInitiatorImpl::Install();
        platform::SetMessageBoxHook(
            [this](const platform::MessageBoxRecord& r) { return (r.type & 0xF) == MB_YESNO ? yesNoAnswer : IDOK; });
        platform::ClearMessageBoxRecords();
        if (logOnAtStart) {
            ASSERT_TRUE(LogOn());
            // What the logon told the dealer is not the order window's.
            platform::ClearMessageBoxRecords();
            // The dealer works in the main window (offscreen nothing activates it by itself).
            QApplication::setActiveWindow(main->MainWindow());
        }
    }
    void TearDown() override {
        platform::ClearMessageBoxHook();
        platform::SetPopupMenuHook({});
        MarketWatchFixture::TearDown();
        CAppFactory::UnregisterClass("COrderWindow");
        app.reset();
        InstallOTInitiatorMaker(nullptr);
        statics.reset();
    }

    static CCountingOrderWindow* Order() {
        return dynamic_cast<CCountingOrderWindow*>(gApp.GetWindow(WT_ORDER_WINDOW, 0));
    }
    static bool OrderShown() { return Order() != nullptr && Order()->GetFrame()->IsWindowVisible(); }
    // A key as the dealer presses it on the market watch (the frame's keys reach the commands).
    void PressOnWatch(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Watch(0)->GetSafeWidget(), key, modifiers);
        platform::PumpMessages();
    }
    // F1 or F2 on the market watch; true once the order window shows the request.
    bool OpenOrder(int side) {
        const int before = openings;
        PressOnWatch(side == 1 ? Qt::Key_F1 : Qt::Key_F2);
        const bool shown = PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; });
        ++openings;
        return shown && before + 1 == openings;
    }
    // The order window as the dealer sees it (its frame): where its keys must be pressed.
    static QWidget* OrderFrame() {
        return Order() != nullptr && Order()->GetFrame() != nullptr ? Order()->GetFrame()->GetSafeWidget() : nullptr;
    }
    // A key pressed where the dealer's keyboard is, which must be in the order window.
    static bool PressInOrder(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return dealerkeys::Press(OrderFrame(), key, modifiers);
    }
    // A Ctrl key (dealerkeys::kXkControlR is Confirm) held in the order window while `held` runs.
    static bool PressCtrlInOrder(quint32 key, const std::function<void()>& held = {}) {
        return dealerkeys::PressCtrl(OrderFrame(), key, held);
    }
    // Keys pressed in the order window one after the other before it handles any (the dealer
    // typing ahead of a busy terminal): each reaches the field that has the keyboard, and their
    // notifications wait in the queue together. The caller lets the queue run.
    struct KEY {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    static bool PressTogether(std::initializer_list<KEY> keys) {
        QWidget* target = dealerkeys::KeyboardIn(OrderFrame());
        if (target == nullptr) return false;
        for (const KEY& k : keys) {
            QTest::keyPress(target, k.key, k.modifiers);
            QTest::keyRelease(target, k.key, k.modifiers);
        }
        return true;
    }
    // A box inside a validation runs the loop while it asks; the holder keeps it open until the
    // queue has run, then gives the answer.
    static void HoldQuestionsThenAnswer(int answer, int* questions) {
        platform::SetMessageBoxHook([answer, questions](const platform::MessageBoxRecord& r) {
            if ((r.type & 0xF) != MB_YESNO) return IDOK;
            ++*questions;
            QTimer::singleShot(300, [answer] { platform::AnswerHeldMessageBox(answer); });
            return platform::kHoldMessageBox;
        });
    }
    // Escape pressed in the order window: hidden and free again.
    bool EscapeOrder() { return PressInOrder(Qt::Key_Escape) && PumpUntil([] { return !OrderShown(); }); }
    // Lets the queues run a little (for what must not happen).
    static void Settle() {
        QElapsedTimer t;
        t.start();
        PumpUntil([&] { return t.elapsed() >= 200; });
    }
    // The order windows' context menu through real right clicks at at on the window: the
    // configuration (configId), a separator and the caption item (captionId), which toggles the
    // caption and says so in the next menu; with the caption state fixedCaption the configuration
    // alone, which is asked for this window (windowType, slot 0).
    static void CheckCaptionMenu(const std::function<CMDIChildView*()>& window, QPoint at, UINT configId,
                                 UINT captionId, uint8_t fixedCaption, int windowType) {
        std::vector<platform::PopupMenuItem> items;
        UINT choice = 0;
        platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& r) {
            items = r.items;
            return choice;
        });
        auto rightClick = [&] {
            items.clear();
            QTest::mouseClick(window()->GetSafeWidget(), Qt::RightButton, Qt::NoModifier, at);
            Settle();
        };
        rightClick();
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].text, "System Config&uration");
        EXPECT_EQ(items[0].id, configId);
        EXPECT_TRUE(items[1].flags & MF_SEPARATOR);
        const bool captioned = window()->HasFrameCaption() != 0;
        EXPECT_EQ(items[2].text, captioned ? "&Hide Caption" : "&Show Caption");
        EXPECT_EQ(items[2].id, captionId);
        choice = captionId;
        rightClick();
        choice = 0;
        EXPECT_EQ(window()->HasFrameCaption() != 0, !captioned);
        rightClick();
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[2].text, captioned ? "&Show Caption" : "&Hide Caption");
        window()->GetFrame()->Layout().cCaptionState = fixedCaption;
        rightClick();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].id, configId);
        choice = configId;
        rightClick();
        EXPECT_EQ(gApp.m_nConfigWindowType, windowType);
        EXPECT_EQ(gApp.m_nConfigWindowSlot, 0);
        EXPECT_EQ(gApp.m_nConfigMode, 2);
    }
    // The CONTROL user 30 of the member logs on by keystrokes, on behalf of dealer 25; back once the
    // watch is open, broadcasts flow and the download is over.
    void LogOnControlUser() {
        controllogon::LogOnControlUser(logon, [this](int field, const std::string& keys) { Type(field, keys); });
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PumpUntil([] { return Watch(0) != nullptr && gApp.m_bBroadcastHold.load() == 0; }));
        ASSERT_TRUE(PumpUntil([] { return gApp.m_bDownloadRunning.load() == 0; }));
        QCoreApplication::processEvents();
        platform::PumpMessages();
    }
    // The hooks of an inquiry window's outputs (menu, save dialog, clipboard, preview) removed.
    static void ClearOutputHooks() {
        platform::SetPopupMenuHook(nullptr);
        platform::SetFileDialogHook(nullptr);
        platform::ClearClipboardHook();
        platform::SetPrintPreviewHook(nullptr);
    }
    static std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& r : platform::MessageBoxRecords()) out.push_back(r.text);
        return out;
    }
    static std::string Field(int field) { return Order()->FieldText(field); }
    // A key pressed in a field of the order window, as the dealer presses it.
    // The field takes the focus first: the dealer's keys reach no other.
    static void PressIn(int field, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        CWidgetWnd* c = Order()->GetControl(field);
        if (CWidgetWnd::GetFocus() != c) {
            c->SetFocus();
            platform::PumpMessages();
        }
        dealerkeys::Press(c->GetSafeWidget(), key, modifiers);
    }
    // A key sent straight to a field the dealer cannot reach (locked or hidden): only for the
    // few tests that still drive such a field; they say why.
    static void ForceKeyIn(int field, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Order()->GetControl(field)->GetSafeWidget(), key, modifiers);
        platform::PumpMessages();
    }
    // The dealer clicks into a field of the order window (the click gives it the keyboard).
    static void ClickIn(int field) {
        QTest::mouseClick(Order()->GetControl(field)->GetSafeWidget(), Qt::LeftButton);
        platform::PumpMessages();
    }
    // The dealer focuses a field, selects its text and types over it.
    static void TypeInto(int field, const std::string& text) {
        CWidgetWnd* c = Order()->GetControl(field);
        c->SetFocus();
        c->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
        platform::PumpMessages();
        dealerkeys::Type(c->GetSafeWidget(), QString::fromStdString(text));
    }
    // F1 or F2 on the watch onto the form the last Escape reset (the opening itself leaves the
    // form as it finds it).
    bool OpenForm(int side) { return OpenOrder(side) && EscapeOrder() && OpenOrder(side); }
    // The form on a derivatives contract of the host's market: instrument, symbol and its expiry.
    static bool OnContract(const std::string& instrument, const std::string& symbol) {
        if (!ChooseIn(FLD_INSTRUMENT, instrument)) return false;
        TypeInto(FLD_SYMBOL, symbol);
        TypeInto(FLD_EXPIRY, gApp.m_Utility.LookupSymbolText(symbol));
        return Field(FLD_SYMBOL) == symbol && Field(FLD_EXPIRY) == gApp.m_Utility.LookupSymbolText(symbol);
    }
    // Steps through a list field with the Down key until it shows the text.
    static bool ChooseIn(int field, const std::string& text) {
        for (int i = 0; i < 40; ++i) {
            if (Field(field) == text) return true;
            PressIn(field, Qt::Key_Down);
        }
        return Field(field) == text;
    }
    // The control's whole text fits the room its line edit draws text in, in the control's own
    // font, as QLineEdit lays it out (the style's contents, less the text margins and 2 pixels
    // each side): the dealer sees the text unscrolled.
    static bool ShowsWhole(CWidgetWnd* control) {
        auto* line = control ? qobject_cast<QLineEdit*>(control->GetSafeWidget()) : nullptr;
        if (line == nullptr || !line->isVisible()) return false;
        QStyleOptionFrame option;
        option.initFrom(line);
        option.rect = line->contentsRect();
        option.lineWidth = line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line) : 0;
        const QRect room = line->style()->subElementRect(QStyle::SE_LineEditContents, &option, line)
                               .marginsRemoved(line->textMargins());
        return QFontMetrics(line->font()).horizontalAdvance(line->text()) <= room.width() - 4;
    }
    // Where a control lies in the window, in the window's pixels.
    static QRect Place(CWidgetWnd* control) { return control->GetSafeWidget()->geometry(); }
    static bool Focused(int field) {
        CWidgetWnd* focus = CWidgetWnd::GetFocus();
        return focus != nullptr && focus == Order()->GetControl(field);
    }

    bool logOnAtStart = true;
    int yesNoAnswer = IDNO;
    int openings = 0;
    std::unique_ptr<CStartupObjects> statics;
    std::unique_ptr<VEVARORADEre> app;
};

}  // namespace oetest
