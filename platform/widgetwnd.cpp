/*
 * Runs Windows-style window objects on Qt widgets. An application-wide event filter, the router,
 * finds the window a widget belongs to, makes a message of the Qt event, offers input to
 * pre-translation and delivers it. WindowProc leads it to an On... handler, and the default
 * handling ends in DefWindowProc, which may pass the original Qt event on to the widget. A message
 * context joins these steps. Handlers may destroy their own window, so the code after a call
 * checks the shared m_alive flag or looks the handle up again. Widgets belong to the GUI thread,
 * and OnGui carries calls there.
 */
#include "platform/widgetwnd.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <type_traits>
#include <cstring>

#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/paintregion.h"
#include "platform/qtext.h"
#include "platform/widgetwnd_internal.h"

// One message being handled by a window: where it came from, and whether the widget's own
// processing (Default) ran for it.
struct CWidgetWnd::MsgContext {
    // The message as delivered; Default() repeats it from here, whatever arguments a handler
    // passed on.
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    QEvent* event = nullptr;        // the Qt event the message was made from
    QPointer<QWidget> receiver;     // the widget Qt meant the event for
    bool forwardable = false;       // Default() hands the event to the widget
    bool typesChars = false;        // a key-down whose characters follow as WM_CHAR
    bool* forwarded = nullptr;      // shared by a key-down and its characters
    // Set by DefWindowProc. HandlePaint reads it to decide whether Qt still paints the widget.
    bool defaultCalled = false;
};

namespace {

// The region of the paint being delivered on this thread.
thread_local std::vector<RECT> tPaintRegion;

// The plain widget of a window that draws everything itself. Input that reached it was already
// handled as the window's messages: it goes no further up.
class HostWidget : public QWidget {
public:
    explicit HostWidget(QWidget* parent) : QWidget(parent) {
        setFocusPolicy(Qt::ClickFocus);
        // Without tracking, Qt reports mouse moves only while a button is held.
        setMouseTracking(true);
    }

protected:
    // Accepting, here and below, keeps Qt from offering the event to the parent widget, whose
    // window would then handle the same input a second time.
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }
    void keyReleaseEvent(QKeyEvent* e) override { e->accept(); }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }
};

// The frame a top-level window has around its client area; none before it was first shown, when
// its frame is not known yet (and GetWindowRect reports the client area too).
QMargins FrameMargins(const QWidget* w) {
    if (!w->isWindow()) return {};
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    // With the frame's left at 100 and the client's at 104 the left margin is 4. QRect's right and
    // bottom are one less than the true edge on both sides, so the differences come out right.
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// The client size of a window of the given outer size: a top-level window's size takes in its
// frame, as GetWindowRect reports it; a child's is its own.
QSize ClientSizeFor(const QWidget* w, const QSize& outer) {
    const QMargins m = FrameMargins(w);
    // With margins of 4 left, 26 top, 4 right and 4 bottom, an outer 400 x 300 leaves 392 x 270.
    // The result does not go below zero.
    return {std::max(0, outer.width() - m.left() - m.right()), std::max(0, outer.height() - m.top() - m.bottom())};
}

// Places a window at an outer rectangle: a top-level window by its frame (moving a window to the
// rectangle GetWindowRect gave keeps it where and as big as it was), a child by its own rectangle.
void PlaceOuter(QWidget* w, const QRect& outer) {
    if (!w->isWindow()) {
        w->setGeometry(outer);
        return;
    }
    // QWidget::resize counts without the frame, so the outer size has to lose it first.
    w->resize(ClientSizeFor(w, outer.size()));
    w->move(outer.topLeft());  // a top-level window's position is its frame's
}

// Events being handed to widgets on this thread, the innermost last. The router's filter meets
// them again and must let them pass, or they would become messages a second time.
thread_local std::vector<QEvent*> tForwarding;
// Asked by PreTranslate after the target and its parents have all declined a message.
std::function<bool(MSG*)> gPreTranslateHook;

struct ForwardGuard {
    explicit ForwardGuard(QEvent* e) { tForwarding.push_back(e); }
    ~ForwardGuard() { tForwarding.pop_back(); }
};

// The event a widget is processing for a window, or Qt's copy of a mouse event that the widget
// did not take and that goes on to its parent widgets.
bool IsForwarding(QEvent* e) {
    if (std::find(tForwarding.begin(), tForwarding.end(), e) != tForwarding.end()) return true;
    if (tForwarding.empty() || !e->isPointerEvent()) return false;
    const auto* m = static_cast<const QSinglePointEvent*>(e);
    // Qt's copy is a different object, so the address does not help: type, time stamp, global
    // position and button together identify it.
    for (QEvent* f : tForwarding) {
        if (f->type() != e->type() || !f->isPointerEvent()) continue;
        const auto* o = static_cast<const QSinglePointEvent*>(f);
        if (o->timestamp() == m->timestamp() && o->globalPosition() == m->globalPosition() && o->button() == m->button()) {
            return true;
        }
    }
    return false;
}

// Key events built for messages that code sent need modifiers too; they come from the key state,
// where a negative value means the key is down.
Qt::KeyboardModifiers ModifiersFromKeyState() {
    Qt::KeyboardModifiers m;
    if (GetKeyState(VK_SHIFT) < 0) m |= Qt::ShiftModifier;
    if (GetKeyState(VK_CONTROL) < 0) m |= Qt::ControlModifier;
    if (GetKeyState(VK_MENU) < 0) m |= Qt::AltModifier;
    return m;
}

// Widgets live on the GUI thread: a call from another thread is carried out there, as a window
// call from another thread is sent to the window's own.
template <typename F>
auto OnGui(F&& f) -> decltype(f()) {
    using R = decltype(f());
    if (platform::IsGuiThread()) return f();
    if constexpr (std::is_void_v<R>) {
        platform::RunOnGuiThread([&] { f(); });
    } else {
        // The result type needs a default value, which f's answer replaces. Both are captured by
        // reference, so this depends on RunOnGuiThread returning only after f has run.
        R r{};
        platform::RunOnGuiThread([&] { r = f(); });
        return r;
    }
}

LPARAM PackPoint(const QPoint& p) {
    // Each coordinate becomes a signed 16-bit half: (-5, 10) gives 0xFFFB low and 0x000A high, and
    // GET_X_LPARAM reads -5 again. Screens to the left of or above the primary one need this.
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x())), static_cast<WORD>(static_cast<SHORT>(p.y())));
}

}  // namespace

namespace platform {

namespace {
// The gate of a PumpInputOnce running on this thread, null outside one.
thread_local const std::function<bool(const MSG&)>* tInputGate = nullptr;

// The user's input event as the message its window would see (null handle: no window of ours).
bool InputMessage(const WindowRouter& router, QWidget* w, QEvent* e, MSG* out) {
    *out = MSG{};
    // Only message and hwnd are filled in, so a gate cannot go by the key, the wheel distance or
    // the position.
    const bool mouse = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease ||
                       e->type() == QEvent::MouseButtonDblClick;
    switch (e->type()) {
    case QEvent::KeyPress: out->message = WM_KEYDOWN; break;
    case QEvent::KeyRelease: out->message = WM_KEYUP; break;
    case QEvent::MouseMove: out->message = WM_MOUSEMOVE; break;
    case QEvent::Wheel: out->message = WM_MOUSEWHEEL; break;
    case QEvent::ContextMenu: out->message = WM_CONTEXTMENU; break;
    case QEvent::Close: out->message = WM_CLOSE; break;
    default:
        // Other events, such as paints, resizes and focus changes, are not the user's input and
        // pass without asking the gate.
        if (!mouse) return false;
        {
            const auto* me = static_cast<QMouseEvent*>(e);
            const bool press = e->type() == QEvent::MouseButtonPress;
            const bool dbl = e->type() == QEvent::MouseButtonDblClick;
            if (me->button() == Qt::LeftButton) out->message = press ? WM_LBUTTONDOWN : dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONUP;
            else if (me->button() == Qt::RightButton) out->message = press ? WM_RBUTTONDOWN : dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONUP;
            else out->message = press ? WM_MBUTTONDOWN : dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONUP;
        }
        break;
    }
    // The same choice the handlers make: a close belongs to the widget's own window, other input
    // to the nearest window up the parents.
    CWidgetWnd* target = e->type() == QEvent::Close ? router.Window(w) : router.Nearest(w);
    out->hwnd = target != nullptr ? target->GetSafeHwnd() : nullptr;
    // True even when no window was found, so the gate also decides about input to widgets that
    // have none.
    return true;
}
}  // namespace

void PumpInputOnce(const std::function<bool(const MSG&)>& gate) {
    PostHold hold;
    // Pumps may nest: the inner gate applies while the inner pump runs, then the outer one is back
    // in force. Only the gate's address is kept, which is enough because it outlives the call.
    const std::function<bool(const MSG&)>* outer = tInputGate;
    tInputGate = &gate;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    tInputGate = outer;
}

// ---- the router: Qt's events to the windows ----

WindowRouter& WindowRouter::Instance() {
    // Made at first use and not deleted. The application object must exist by then, since the
    // filter is installed on it and from there sees the events of all widgets.
    static WindowRouter* router = [] {
        auto* r = new WindowRouter();
        qApp->installEventFilter(r);
        // The signal of a focus change that a focus-in handler redirected comes last, naming
        // the redirected widget: the focus is read afresh.
        QObject::connect(qApp, &QApplication::focusChanged, r,
                         [r](QWidget*, QWidget*) { r->HoldClickFocusAround(QApplication::focusWidget()); });
        return r;
    }();
    return *router;
}

void WindowRouter::Register(QWidget* w, CWidgetWnd* wnd) { m_windows.insert(w, wnd); }

void WindowRouter::RegisterPaint(QWidget* w, CWidgetWnd* wnd) {
    // Kept apart from m_windows because a window may paint on several widgets, or on one that is
    // not its main widget. HandlePaint looks here; input and state events go by m_windows.
    m_paint.insert(w, wnd);
    w->setMouseTracking(true);
}

void WindowRouter::Unregister(CWidgetWnd* wnd) {
    // A window can stand in both maps, and several times in the paint map, so both are searched by
    // value. erase returns the next position, which keeps the loop going.
    for (auto* map : {&m_windows, &m_paint}) {
        for (auto it = map->begin(); it != map->end();) {
            if (it.value() == wnd) it = map->erase(it);
            else ++it;
        }
    }
    // The focus memory goes too, or a later WM_SETFOCUS would name a handle that no longer exists.
    if (m_focus == wnd->m_hWnd) m_focus = nullptr;
    if (m_lostFocus == wnd->m_hWnd) m_lostFocus = nullptr;
}

CWidgetWnd* WindowRouter::Window(const QWidget* w) const { return m_windows.value(w, nullptr); }

void WindowRouter::HoldClickFocusAround(QWidget* focus) {
    // The policies changed for the previous focus widget are put back first, so one chain of
    // parents at most is held. A widget deleted in the meantime is null here and skipped.
    for (const auto& [w, policy] : m_clickFocusHeld)
        if (w) w->setFocusPolicy(policy);
    m_clickFocusHeld.clear();
    // Qt lets a click on a widget that takes no focus move the focus to a parent that does. While
    // a widget inside has the focus, the windows around it give up click focus, so a click beside
    // it leaves the focus where it is.
    for (QWidget* p = focus != nullptr ? focus->parentWidget() : nullptr; p != nullptr; p = p->parentWidget()) {
        const Qt::FocusPolicy policy = p->focusPolicy();
        if (m_windows.contains(p) && (policy & Qt::ClickFocus) != 0) {
            m_clickFocusHeld.emplace_back(p, policy);
            // Only the click bit is removed: a widget with StrongFocus can still be reached with
            // Tab.
            p->setFocusPolicy(static_cast<Qt::FocusPolicy>(policy & ~Qt::ClickFocus));
        }
        if (p->isWindow()) break;
    }
}

CWidgetWnd* WindowRouter::Nearest(QWidget* w) const {
    // The top-level widget itself is still looked up before the loop ends, but the search does not
    // cross into the window that owns it.
    for (QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        if (CWidgetWnd* wnd = m_windows.value(p, nullptr)) return wnd;
        if (p->isWindow()) break;
    }
    return nullptr;
}

bool WindowRouter::InDispatch(const QWidget* w) const {
    for (const QPointer<QWidget>& d : m_dispatching) {
        // A widget above one being dispatched counts as well, since deleting it would delete the
        // child whose event is still being handled.
        if (d && (d == w || w->isAncestorOf(d))) return true;
    }
    return false;
}

LRESULT WindowRouter::Deliver(CWidgetWnd* target, CWidgetWnd::MsgContext& ctx) {
    // Both the widget Qt meant and the window's own are marked as in use, so DetachWidget puts off
    // deleting them until the stack has unwound.
    DispatchScope scope(ctx.receiver);
    DispatchScope scope2(target->m_widget);
    // Left for WindowProc to pick up. The context lives on the caller's stack, so the pointer must
    // not stay behind after this call.
    target->m_pending = &ctx;
    // A copy of the shared flag, readable even when the handler has deleted the target.
    std::shared_ptr<bool> alive = target->m_alive;
    // The layer's one way in: a window destroyed by its own handler is deleted after it returns.
    const LRESULT r = target->Dispatch(ctx.msg, ctx.wParam, ctx.lParam);
    if (*alive) target->m_pending = nullptr;
    return r;
}

bool WindowRouter::PreTranslate(CWidgetWnd* target, MSG* msg) {
    const HWND start = target->m_hWnd;
    // The target is asked first, then its parents from the inside out, then the hook; the first to
    // answer true ends the message.
    for (CWidgetWnd* w = target; w != nullptr; w = w->GetParent()) {
        std::shared_ptr<bool> alive = w->m_alive;
        if (w->PreTranslateMessage(msg)) return true;
        if (!*alive || !IsWindow(start)) return true;  // the window went away: nothing left to deliver to
    }
    return gPreTranslateHook && gPreTranslateHook(msg);
}

bool WindowRouter::PreTranslateAndDeliver(CWidgetWnd* target, MSG m, CWidgetWnd::MsgContext ctx) {
    // Kept to tell afterwards whether pre-translation changed the message, and to find the target
    // again by its original handle.
    const MSG made = m;
    if (PreTranslate(target, &m)) return false;
    target = CWidgetWnd::FromHandle(made.hwnd);
    if (target == nullptr) return false;  // pre-translation destroyed it
    const bool same = m.message == made.message && m.wParam == made.wParam && m.lParam == made.lParam;
    ctx.msg = m.message;
    ctx.wParam = m.wParam;
    ctx.lParam = m.lParam;
    if (!same) {
        // Changed by pre-translation: handled as a message that code sent.
        ctx.event = nullptr;
        ctx.forwardable = false;
        ctx.typesChars = false;
    }
    bool forwarded = false;
    // A caller that shares no flag gets one for this message, so a handler that calls Default()
    // twice still forwards the event once.
    if (ctx.forwarded == nullptr) ctx.forwarded = &forwarded;
    Deliver(target, ctx);
    // True means delivered unchanged. HandleKey sends the characters of a key-down only then.
    return same;
}

bool WindowRouter::eventFilter(QObject* obj, QEvent* e) {
    if (!obj->isWidgetType()) return false;
    // The filter sees the events of the whole application, so the kinds without a message leave
    // here before any lookup is made.
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Paint:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::Leave:
        break;
    default:
        return false;
    }
    if (IsForwarding(e)) return false;  // the widget's own processing of a message's event
    auto* w = static_cast<QWidget*>(obj);
    if (tInputGate != nullptr) {
        MSG input{};
        if (InputMessage(*this, w, e, &input) && !(*tInputGate)(input)) {
            // Dropped: the user's input does not reach a window during the pause.
            if (e->type() == QEvent::Close) e->ignore();
            else e->accept();
            // True keeps the event from the widget. A close was ignored above, so Qt leaves the
            // window open; other input was accepted, so it does not climb to a parent widget.
            return true;
        }
    }
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: return HandleKey(w, static_cast<QKeyEvent*>(e));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: return HandleMouse(w, static_cast<QMouseEvent*>(e));
    case QEvent::Wheel: return HandleWheel(w, static_cast<QWheelEvent*>(e));
    case QEvent::ContextMenu: return HandleContextMenu(w, static_cast<QContextMenuEvent*>(e));
    case QEvent::Paint: return HandlePaint(w, static_cast<QPaintEvent*>(e));
    case QEvent::FocusIn:
    case QEvent::FocusOut: return HandleFocus(w, static_cast<QFocusEvent*>(e));
    case QEvent::Close: return HandleClose(w, static_cast<QCloseEvent*>(e));
    default: return HandleState(w, e);
    }
}

WindowRouter::SeenKey WindowRouter::Seen(const QKeyEvent& e) {
    // The address alone would not do, since a later event can be built at the same place in
    // memory; the other fields tell the two apart.
    return {&e, e.type(), e.timestamp(), e.key(), e.nativeScanCode(), e.isAutoRepeat()};
}

bool WindowRouter::HandleKey(QWidget* w, QKeyEvent* ke) {
    // A key event climbs to parent widgets when nobody takes it: note it once.
    const SeenKey seen = Seen(*ke);
    // It counts as the same event only when it now reaches a parent of the widget that had it
    // last. A second arrival at the same widget is noted again.
    if (!(seen == m_lastKey && m_lastKeyReceiver && m_lastKeyReceiver != w && w->isAncestorOf(m_lastKeyReceiver))) {
        NoteKeyEvent(*ke);
        m_lastKey = seen;
        m_lastKeyReceiver = w;
    }
    CWidgetWnd* target = Nearest(w);
    if (target == nullptr || target->m_hWnd == nullptr) return false;
    const KeyStroke ks = TranslateKeyEvent(*ke);
    // A key without a virtual-key code makes no message and is left to Qt.
    if (ks.vk == 0) return false;
    ke->accept();
    const bool press = ke->type() == QEvent::KeyPress;
    // A held key repeats its key-down alone: the release Qt reports between two repeats is no
    // key-up, which windows act on once when the key is let go.
    if (!press && ke->isAutoRepeat()) return true;
    const HWND hwnd = target->m_hWnd;
    bool forwarded = false;  // shared by the key-down and its characters
    CWidgetWnd::MsgContext ctx;
    ctx.event = ke;
    ctx.receiver = w;
    ctx.forwardable = true;
    ctx.forwarded = &forwarded;
    // Tells DefWindowProc to hold the event back on the key-down: the widget gets it with the
    // first character that reaches the default handling, so a WM_CHAR handler can still stop the
    // text.
    ctx.typesChars = press && !ks.chars.empty();
    const MSG down{hwnd, press ? (ks.sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (ks.sys ? WM_SYSKEYUP : WM_KEYUP), ks.vk, ks.LParam(), 0};
    // A key-down that pre-translation took or changed types nothing, and a release has no
    // characters.
    if (!PreTranslateAndDeliver(target, down, ctx) || !press) return true;
    ctx.typesChars = false;
    for (char ch : ks.chars) {
        // Looked up for each character, because handling the one before may have destroyed the
        // window.
        target = CWidgetWnd::FromHandle(hwnd);
        if (target == nullptr) break;
        // Cast through BYTE, so that a character above 0x7F is not sign-extended into a huge
        // wParam.
        PreTranslateAndDeliver(target, MSG{hwnd, ks.sys ? WM_SYSCHAR : WM_CHAR, static_cast<BYTE>(ch), ks.LParam(), 0}, ctx);
    }
    return true;
}

bool WindowRouter::HandleMouse(QWidget* w, QMouseEvent* me) {
    // Noted before the window is looked up, so the state also follows mouse events on widgets
    // without a window.
    NoteMouseState(me->buttons(), me->modifiers());
    CWidgetWnd* nearest = Nearest(w);
    if (nearest == nullptr || nearest->m_hWnd == nullptr) return false;
    me->accept();
    const QPoint global = me->globalPosition().toPoint();
    CWidgetWnd* target = nearest;
    LRESULT hit = HTCLIENT;
    // The window is asked first what lies under the point. HTTRANSPARENT hands the mouse to its
    // parent, which is asked the same question, until one gives another answer.
    for (;;) {
        CWidgetWnd::MsgContext hc;
        hc.msg = WM_NCHITTEST;
        hc.lParam = PackPoint(global);
        hit = Deliver(target, hc);
        if (hit != HTTRANSPARENT) break;
        CWidgetWnd* parent = target->GetParent();
        if (parent == nullptr || parent->m_hWnd == nullptr) return true;  // nothing under it takes the mouse
        target = parent;
    }
    const bool press = me->type() == QEvent::MouseButtonPress;
    const bool dbl = me->type() == QEvent::MouseButtonDblClick;
    const bool release = me->type() == QEvent::MouseButtonRelease;
    // Outside the client area the message carries the hit code and the point in screen
    // coordinates. Left press, left double click and right press have such a message; moves,
    // releases and the rest end here.
    if (hit != HTCLIENT) {
        UINT nc = 0;
        if ((press || dbl) && me->button() == Qt::LeftButton) nc = dbl ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN;
        else if (press && me->button() == Qt::RightButton) nc = WM_NCRBUTTONDOWN;
        if (nc != 0) {
            CWidgetWnd::MsgContext ctx;
            ctx.msg = nc;
            ctx.wParam = static_cast<WPARAM>(hit);
            ctx.lParam = PackPoint(global);
            Deliver(target, ctx);
        }
        return true;
    }
    UINT msg = WM_MOUSEMOVE;
    if (press || dbl || release) {
        // A button other than left, right and middle has no message here, and the event stays with
        // the widget.
        const Qt::MouseButton b = me->button();
        if (b == Qt::LeftButton) msg = press ? WM_LBUTTONDOWN : dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONUP;
        else if (b == Qt::RightButton) msg = press ? WM_RBUTTONDOWN : dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONUP;
        else if (b == Qt::MiddleButton) msg = press ? WM_MBUTTONDOWN : dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONUP;
        else return false;
    }
    // The point is given in the client coordinates of the window that takes the message, which may
    // be a parent of the widget under the mouse.
    QWidget* client = target->ClientWidget() ? target->ClientWidget() : target->m_widget.data();
    CWidgetWnd::MsgContext ctx;
    ctx.event = me;
    ctx.receiver = w;
    ctx.forwardable = target == nearest;  // the widget takes what its own window did not pass on
    const UINT keys = platform::MouseKeyFlags(me->buttons().toInt(), me->modifiers().toInt());
    PreTranslateAndDeliver(target, MSG{target->m_hWnd, msg, keys, PackPoint(client->mapFromGlobal(global)), 0}, ctx);
    return true;
}

bool WindowRouter::HandleWheel(QWidget* w, QWheelEvent* we) {
    CWidgetWnd* target = Nearest(w);
    if (target == nullptr || target->m_hWnd == nullptr) return false;
    we->accept();
    // Sideways movement is used when there is no vertical one, so a sideways wheel also arrives as
    // WM_MOUSEWHEEL. A delta of -120 is packed below as 0xFF88 and read back as a short.
    const int delta = we->angleDelta().y() != 0 ? we->angleDelta().y() : we->angleDelta().x();
    CWidgetWnd::MsgContext ctx;
    ctx.event = we;
    ctx.receiver = w;
    ctx.forwardable = true;
    const UINT keys = platform::MouseKeyFlags(we->buttons().toInt(), we->modifiers().toInt());
    // Unlike the mouse buttons, the wheel reports its point in screen coordinates.
    PreTranslateAndDeliver(target,
                           MSG{target->m_hWnd, WM_MOUSEWHEEL,
                               MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(static_cast<SHORT>(delta))),
                               PackPoint(we->globalPosition().toPoint()), 0},
                           ctx);
    return true;
}

bool WindowRouter::HandleContextMenu(QWidget* w, QContextMenuEvent* ce) {
    CWidgetWnd* target = Nearest(w);
    if (target == nullptr || target->m_hWnd == nullptr) return false;
    ce->accept();
    bool forwarded = false;
    CWidgetWnd::MsgContext ctx;
    ctx.msg = WM_CONTEXTMENU;
    ctx.wParam = reinterpret_cast<WPARAM>(target->m_hWnd);
    // A menu asked for with the keyboard has no mouse position: -1 unpacks to the point (-1, -1).
    ctx.lParam = ce->reason() == QContextMenuEvent::Keyboard ? static_cast<LPARAM>(-1) : PackPoint(ce->globalPos());
    ctx.event = ce;
    ctx.receiver = w;
    ctx.forwardable = true;
    // This message skips pre-translation, where a missing flag would be filled in, so the flag is
    // provided here.
    ctx.forwarded = &forwarded;
    Deliver(target, ctx);
    return true;
}

bool WindowRouter::HandlePaint(QWidget* w, QPaintEvent* pe) {
    CWidgetWnd* target = m_paint.value(w, nullptr);
    if (target == nullptr || target->m_hWnd == nullptr) return false;
    // Asked before the paint, so that the palette already has the parent's colours when the window
    // or its widget draws.
    target->QueryControlColours();
    const QRect r = pe->rect();
    // Built from width and height, as a RECT's right and bottom lie just outside while
    // QRect::right() is the last pixel inside.
    target->m_paintRect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    std::vector<RECT> region;
    for (const QRect& part : pe->region())
        region.push_back(RECT{part.left(), part.top(), part.left() + part.width(), part.top() + part.height()});
    region.swap(tPaintRegion);  // the outer paint's, should a paint start inside another
    CWidgetWnd::MsgContext ctx;
    ctx.msg = WM_PAINT;
    ctx.event = pe;
    ctx.receiver = w;
    std::shared_ptr<bool> alive = target->m_alive;
    Deliver(target, ctx);
    // Puts the outer paint's region back; outside a paint the list is empty.
    tPaintRegion.swap(region);
    // The window painted itself unless it let the widget paint.
    return *alive && !ctx.defaultCalled;
}

bool WindowRouter::HandleFocus(QWidget* w, QFocusEvent* fe) {
    CWidgetWnd* target = Nearest(w);
    if (target == nullptr || target->m_hWnd == nullptr) return false;
    CWidgetWnd::MsgContext ctx;
    ctx.event = fe;
    ctx.receiver = w;
    if (fe->type() == QEvent::FocusIn) {
        if (m_focus == target->m_hWnd) return false;  // focus moved inside one window
        // WM_SETFOCUS names the window that lost the focus. The focus-out that came before has
        // cleared m_focus, so the handle is then found in m_lostFocus.
        const HWND old = m_focus ? m_focus : m_lostFocus;
        // Stored before delivery, so a handler that moves the focus on meets the new state.
        m_focus = target->m_hWnd;
        ctx.msg = WM_SETFOCUS;
        ctx.wParam = reinterpret_cast<WPARAM>(old);
    } else {
        QWidget* now = QApplication::focusWidget();
        CWidgetWnd* next = now ? Nearest(now) : nullptr;
        // A move between two widgets of one window is no loss of focus. A change of the active
        // window is reported even when the focus widget still belongs to this window.
        if (next == target && fe->reason() != Qt::ActiveWindowFocusReason) return false;
        if (m_focus == target->m_hWnd) m_focus = nullptr;
        m_lostFocus = target->m_hWnd;
        ctx.msg = WM_KILLFOCUS;
        ctx.wParam = reinterpret_cast<WPARAM>(next ? next->m_hWnd : nullptr);
    }
    Deliver(target, ctx);
    return false;  // the widget keeps its own focus handling
}

bool WindowRouter::HandleClose(QWidget* w, QCloseEvent* ce) {
    // Only the widget's own window is asked; the close of an inner widget is not taken for a close
    // of the window around it.
    CWidgetWnd* target = m_windows.value(w, nullptr);
    if (target == nullptr || target->m_hWnd == nullptr) return false;
    // Whether the window goes is the window's decision (its WM_CLOSE), not Qt's.
    ce->ignore();
    // No event goes into the context: the default handling of WM_CLOSE destroys the window and
    // forwards nothing.
    CWidgetWnd::MsgContext ctx;
    ctx.msg = WM_CLOSE;
    Deliver(target, ctx);
    return true;
}

bool WindowRouter::HandleState(QWidget* w, QEvent* e) {
    CWidgetWnd* target = m_windows.value(w, nullptr);
    if (e->type() == QEvent::Resize) {
        // A window's size is its client area's.
        for (auto it = m_windows.cbegin(); target == nullptr && it != m_windows.cend(); ++it) {
            // A window's client widget may be another one than it was registered with, so a resize
            // is also searched by client widget.
            if (it.value()->ClientWidget() == w) target = it.value();
        }
    }
    if (target == nullptr || target->m_hWnd == nullptr) return false;
    CWidgetWnd::MsgContext ctx;
    switch (e->type()) {
    case QEvent::Resize: {
        QWidget* client = target->ClientWidget();
        // With a separate client widget, the resize of the outer widget is passed over and the
        // window gets its WM_SIZE from the client alone.
        if (client != w) return false;
        const QSize s = static_cast<QResizeEvent*>(e)->size();
        // The client widget may be an inner one, so maximized and minimized are read from the
        // window's own widget.
        const QWidget* top = target->m_widget;
        ctx.msg = WM_SIZE;
        ctx.wParam = top->isMaximized() ? SIZE_MAXIMIZED : (top->isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED);
        ctx.lParam = MAKELPARAM(static_cast<WORD>(s.width()), static_cast<WORD>(s.height()));
        break;
    }
    case QEvent::Move: {
        const QPoint p = w->pos();
        ctx.msg = WM_MOVE;
        ctx.lParam = PackPoint(p);
        break;
    }
    case QEvent::Show:
    case QEvent::Hide:
        // Spontaneous shows and hides come from the window system, for instance when a window is
        // minimized; WM_SHOWWINDOW reports those the program made.
        if (e->spontaneous()) return false;
        ctx.msg = WM_SHOWWINDOW;
        ctx.wParam = e->type() == QEvent::Show ? TRUE : FALSE;
        break;
    case QEvent::Leave:
        if (!(target->m_trackFlags & TME_LEAVE)) return false;
        // A request made with TrackMouseEvent is good for one leave. The flag goes before
        // delivery, so the handler can ask again.
        target->m_trackFlags &= ~TME_LEAVE;
        ctx.msg = WM_MOUSELEAVE;
        break;
    default: return false;
    }
    Deliver(target, ctx);
    // These messages only report: false lets the widget process its event as well.
    return false;
}

DispatchScope::DispatchScope(QWidget* w) : m_active(w != nullptr) {
    // Held as a QPointer, so a widget deleted during the dispatch turns null instead of dangling.
    if (m_active) WindowRouter::Instance().m_dispatching.push_back(QPointer<QWidget>(w));
}

DispatchScope::~DispatchScope() {
    // Removes the last entry, so scopes must end in the reverse order of their start. m_active
    // remembers whether one was added, as the widget may be gone by now.
    if (m_active) WindowRouter::Instance().m_dispatching.pop_back();
}

void SetPreTranslateHook(std::function<bool(MSG*)> hook) { gPreTranslateHook = std::move(hook); }

size_t LiveWindowCount() { return static_cast<size_t>(WindowRouter::Instance().m_windows.size()); }

void ForwardEvent(QWidget* receiver, QEvent* e) {
    if (receiver == nullptr || e == nullptr) return;
    // sendEvent runs through the application's filter again; the guard makes the router recognise
    // the event and leave it to the widget.
    ForwardGuard guard(e);
    QCoreApplication::sendEvent(receiver, e);
}

// Valid during the paint being delivered. The list is swapped when that paint ends, so a caller
// that needs it longer has to copy it.
const std::vector<RECT>& CurrentPaintRegion() { return tPaintRegion; }

}  // namespace platform

using platform::WindowRouter;

// ---- CWidgetWnd ----

CWidgetWnd::CWidgetWnd() : m_alive(std::make_shared<bool>(true)) {}

CWidgetWnd::~CWidgetWnd() {
    // Sends the messages of destruction while this part of the object still exists. Virtual calls
    // from a destructor stop at this class, so a derived class that wants its own handlers to run
    // has to destroy the window in its own destructor.
    if (m_hWnd != nullptr) DestroyWindow();
    DetachWidget(true);
    ReleaseOwnedChildren();
    *m_alive = false;
}

BOOL CWidgetWnd::Create(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    return CreateEx(0, text, style, rect, parent, id);
}

BOOL CWidgetWnd::CreateEx(DWORD exStyle, const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent,
                          UINT id) {
    // An object holds one window at a time; a second create is refused until the first is
    // destroyed.
    if (m_hWnd != nullptr || m_widget) return FALSE;
    if (!platform::IsGuiThread()) return FALSE;
    // Puts the event filter in place before the new widget receives its first event.
    WindowRouter::Instance();
    // WS_CHILD without a parent that has a client widget still makes a top-level window.
    const bool child = (style & WS_CHILD) && parent != nullptr && parent->ClientWidget() != nullptr;
    QWidget* qtParent = child ? parent->ClientWidget()
                              : (parent && parent->m_widget ? parent->m_widget->window() : nullptr);
    m_style = style;
    m_exStyle = exStyle;
    m_text = text;
    m_parent = parent;
    QWidget* w = CreateWidget(child ? qtParent : nullptr);
    if (w == nullptr) return FALSE;
    if (!child) {
        Qt::WindowFlags flags = w->windowFlags() | Qt::Window;
        if (!(style & WS_CAPTION) && !(style & WS_DLGFRAME)) flags |= Qt::FramelessWindowHint;
        if (exStyle & WS_EX_TOOLWINDOW) flags |= Qt::Tool;
        if (exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
        // Parent and flags go in together, so the widget stays a window of its own although it has
        // a Qt parent.
        if (w->parentWidget() != qtParent) w->setParent(qtParent, flags);
        else w->setWindowFlags(flags);
    }
    AttachWidget(w);
    const CRect r(rect);
    // A negative width or height becomes 0. PlaceRect lets a derived class correct the rectangle
    // first.
    w->setGeometry(PlaceRect(QRect(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()))));
    if (style & WS_DISABLED) w->setEnabled(false);
    // Entered before WM_CREATE is handled, so the parent already counts this child while OnCreate
    // runs.
    if (parent) parent->m_children.push_back(this);
    ApplyText();
    CREATESTRUCT cs{nullptr, parent ? parent->m_hWnd : nullptr, r.Height(), r.Width(), r.top, r.left,
                    static_cast<LONG>(style), m_text.c_str(), exStyle, id};
    // WM_CREATE arrives inside CreateHidden, and OnWndMsg passes this pointer to OnCreate. The
    // structure lives on this stack, so the pointer is cleared afterwards.
    m_createStruct = &cs;
    m_createResult = 0;
    std::shared_ptr<bool> alive = m_alive;
    CreateHidden(text, id);
    // OnCreate may have deleted this object; from here on a member could not be touched.
    if (!*alive) return FALSE;
    m_createStruct = nullptr;
    // As in Windows, -1 from OnCreate refuses the window, and what was built so far is taken down
    // again.
    if (m_createResult == -1) {
        DestroyWindow();
        return FALSE;
    }
    // Shown last, so what OnCreate sets up is in place before the window can be seen.
    if (m_widget) ApplyVisibility((style & WS_VISIBLE) != 0);
    return TRUE;
}

QWidget* CWidgetWnd::CreateWidget(QWidget* parent) { return new HostWidget(parent); }

// SubclassDlgItem asks this before it takes over a control's widget; unless a derived class
// answers true for that widget, the takeover is refused.
bool CWidgetWnd::CanAdopt(QWidget*) const { return false; }

void CWidgetWnd::AttachWidget(QWidget* w) {
    m_widget = w;
    m_registered = true;
    WindowRouter::Instance().Register(w, this);
    // Without a paint widget of its own, the window paints on its main widget.
    WindowRouter::Instance().RegisterPaint(PaintWidget() ? PaintWidget() : w, this);
    w->setMouseTracking(true);
    // The lambda holds this, so DetachWidget has to cut the connection before the object goes.
    m_destroyedConn = QObject::connect(w, &QObject::destroyed, [this] { OnWidgetGone(); });
}

void CWidgetWnd::AddPaintWidget(QWidget* widget) {
    if (widget == nullptr) return;
    // Remembered so that Invalidate can repaint it together with the main paint widget.
    m_paintWidgets.emplace_back(widget);
    WindowRouter::Instance().RegisterPaint(widget, this);
}

void CWidgetWnd::DetachWidget(bool deleteWidget) {
    // Several paths lead here: DestroyWindow, WM_NCDESTROY, the destructor and SubclassDlgItem.
    // The flag lets the first call do the work and the others return.
    if (!m_registered) return;
    m_registered = false;
    WindowRouter::Instance().Unregister(this);
    // Cut before the widget is deleted below, or its destroyed signal would start OnWidgetGone in
    // the middle of this call.
    QObject::disconnect(m_destroyedConn);
    m_hoverTimer.reset();
    m_signals.reset();
    QWidget* w = m_widget.data();
    m_widget = nullptr;
    m_paintWidgets.clear();
    // A widget that belongs to others, or is being handed to another window, is let go but neither
    // hidden nor deleted.
    if (w == nullptr || !deleteWidget || !m_ownsWidget) return;
    w->hide();
    // A widget whose events are being handled further up the stack goes once they are done.
    if (WindowRouter::Instance().InDispatch(w)) {
        // Deleting it now would leave Qt working on a dead widget when the handlers above return.
        w->deleteLater();
    } else {
        delete w;
    }
}

void CWidgetWnd::OnWidgetGone() {
    // The widget went with a parent widget that Qt deleted: the window goes too.
    WindowRouter::Instance().Unregister(this);
    QObject::disconnect(m_destroyedConn);
    m_signals.reset();
    m_registered = false;
    m_widget = nullptr;
    // The base class is called by name, which passes over overrides of DestroyWindow; the
    // destruction messages still run for the handle.
    if (m_hWnd != nullptr) CWnd::DestroyWindow();
}

BOOL CWidgetWnd::DestroyWindow() {
    if (m_hWnd == nullptr) {
        // Without a handle there are no messages to send, but a widget that is still attached is
        // freed.
        DetachWidget(true);
        return FALSE;
    }
    return CWnd::DestroyWindow();
}

BOOL CWidgetWnd::SubclassDlgItem(UINT id, CWidgetWnd* parent) {
    if (parent == nullptr || m_hWnd != nullptr || m_widget) return FALSE;
    CWidgetWnd* old = parent->GetDlgItem(static_cast<int>(id));
    // The control must exist with a widget, and this class must accept that kind of widget;
    // otherwise nothing has been changed yet.
    if (old == nullptr || old == this || !old->m_widget || !CanAdopt(old->m_widget)) return FALSE;
    // Take the control's widget, place and state; the old object lets go of it.
    QWidget* w = old->m_widget;
    m_style = old->m_style;
    m_exStyle = old->m_exStyle;
    m_text = old->ReadText();
    m_parent = parent;
    m_owner = old->m_owner;
    m_font = old->m_font;
    if (old->m_qtFont) m_qtFont = std::make_unique<QFont>(*old->m_qtFont);
    // Called while the old object still has its widget and state.
    TakeStateFrom(old);
    auto& siblings = parent->m_children;
    const auto pos = std::find(siblings.begin(), siblings.end(), old);
    // false keeps the widget alive: it only changes hands.
    old->DetachWidget(false);
    // Without a parent, the old object's WM_NCDESTROY does not search the sibling list. Its entry
    // is removed here by position, which is valid because GetDlgItem picked the control from this
    // same list.
    old->m_parent = nullptr;
    const size_t index = static_cast<size_t>(pos - siblings.begin());
    siblings.erase(pos);
    old->DestroyWindow();
    // A control the parent made for its template goes; one that code owns stays with its owner.
    auto& owned = parent->m_ownedChildren;
    for (auto it = owned.begin(); it != owned.end(); ++it) {
        if (it->get() == old) {
            CWidgetWnd* gone = it->release();
            owned.erase(it);
            platform::DeleteWhenIdle(gone);
            break;
        }
    }
    AttachWidget(w);
    // Back at the old position, which keeps the tab order that GetNextDlgTabItem takes from this
    // list. min covers a list that became shorter while the old control was destroyed.
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size())), this);
    CreateHidden(m_text, id);
    OnSubclassed();
    return TRUE;
}

// Null also for a handle whose object is a plain CWnd and no widget window.
CWidgetWnd* CWidgetWnd::FromHandle(HWND hwnd) { return dynamic_cast<CWidgetWnd*>(platform::FromHandle(hwnd)); }

CWidgetWnd* CWidgetWnd::FromWidget(const QWidget* widget) { return WindowRouter::Instance().Window(widget); }

CWidgetWnd* CWidgetWnd::GetTopLevelParent() const {
    // Climbs while the window is a child. A popup ends the climb, although m_parent may still name
    // its owner.
    const CWidgetWnd* w = this;
    while (w->m_parent && (w->m_style & WS_CHILD)) w = w->m_parent;
    return const_cast<CWidgetWnd*>(w);
}

BOOL CWidgetWnd::IsChild(const CWidgetWnd* wnd) const {
    for (const CWidgetWnd* p = wnd ? wnd->m_parent : nullptr; p != nullptr; p = p->m_parent) {
        if (p == this) return TRUE;
        // An ancestor without WS_CHILD ends the climb, so what lies beyond a popup's owner link is
        // not counted.
        if (!(p->m_style & WS_CHILD)) break;
    }
    return FALSE;
}

CWidgetWnd* CWidgetWnd::GetDlgItem(int id) const {
    // Direct children only. Of two with the same id, the first in the list is found.
    for (CWidgetWnd* c : m_children) {
        if (c->m_hWnd != nullptr && static_cast<int>(c->GetDlgCtrlID()) == id) return c;
    }
    return nullptr;
}

CWidgetWnd* CWidgetWnd::GetNextDlgTabItem(CWidgetWnd* ctrl, BOOL previous) const {
    const size_t n = m_children.size();
    if (n == 0) return nullptr;
    // n stands for "ctrl is not among the children"; the search then starts at the first child, or
    // at the last when going backwards.
    size_t start = n;
    for (size_t i = 0; i < n; ++i) {
        if (m_children[i] == ctrl) start = i;
    }
    auto usable = [](const CWidgetWnd* c) {
        return c->m_hWnd != nullptr && (c->GetStyle() & WS_TABSTOP) && c->IsWindowVisible() && c->IsWindowEnabled();
    };
    for (size_t step = 1; step <= n; ++step) {
        size_t i;
        if (start == n) i = previous ? n - step : step - 1;
        else i = previous ? (start + n - step) % n : (start + step) % n;
        if (usable(m_children[i])) return m_children[i];
    }
    return nullptr;
}

DWORD CWidgetWnd::GetStyle() const {
    if (!platform::IsGuiThread()) return OnGui([&] { return GetStyle(); });
    // The visible and disabled bits are taken from the widget, which can change without m_style.
    // The stored bits count only while there is no widget.
    DWORD s = m_style & ~(WS_VISIBLE | WS_DISABLED);
    if (m_widget) {
        // Asks for the window's own state: a child not hidden itself has WS_VISIBLE even while its
        // parent is hidden.
        if (!m_widget->isHidden()) s |= WS_VISIBLE;
        if (!IsWindowEnabled()) s |= WS_DISABLED;
    } else {
        s |= m_style & (WS_VISIBLE | WS_DISABLED);
    }
    return s;
}

BOOL CWidgetWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    if (!platform::IsGuiThread()) return OnGui([&] { return ModifyStyle(remove, add, 0); });
    const DWORD old = GetStyle();
    const DWORD now = (old & ~remove) | add;
    if (now == old) return FALSE;
    // Stored before it is applied, because ApplyVisibility and ApplyStyle read the new m_style.
    m_style = now;
    if ((now ^ old) & WS_VISIBLE) ApplyVisibility((now & WS_VISIBLE) != 0);
    if ((now ^ old) & WS_DISABLED) EnableWindow(!(now & WS_DISABLED));
    ApplyStyle(old);
    return TRUE;
}

BOOL CWidgetWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
    const DWORD old = m_exStyle;
    m_exStyle = (old & ~remove) | add;
    if (m_widget && m_widget->isWindow() && ((old ^ m_exStyle) & WS_EX_TOPMOST)) {
        m_widget->setWindowFlag(Qt::WindowStaysOnTopHint, (m_exStyle & WS_EX_TOPMOST) != 0);
    }
    return old != m_exStyle;
}

void CWidgetWnd::ApplyStyle(DWORD oldStyle) {
    if (!m_widget || !m_widget->isWindow()) return;
    if ((oldStyle ^ m_style) & (WS_CAPTION | WS_DLGFRAME)) {
        // Qt hides a window when its flags change, so one that was visible has to be shown again.
        const bool visible = m_widget->isVisible();
        m_widget->setWindowFlag(Qt::FramelessWindowHint, !(m_style & (WS_CAPTION | WS_DLGFRAME)));
        if (visible) m_widget->show();
    }
}

void CWidgetWnd::ApplyText() {
    // Only a top-level widget has a title bar to show the text; for others the text stays in
    // m_text.
    if (m_widget && m_widget->isWindow()) m_widget->setWindowTitle(platform::ToQt(m_text));
}

std::string CWidgetWnd::ReadText() const { return m_text; }

void CWidgetWnd::SetWindowText(const std::string& text) {
    // Before there is a handle the text is stored directly. Afterwards it goes as WM_SETTEXT, so
    // an overridden WindowProc can see or replace it.
    if (m_hWnd == nullptr) {
        m_text = text;
        ApplyText();
        return;
    }
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CWidgetWnd::GetWindowText(std::string& out) const { out = GetWindowTextString(); }

std::string CWidgetWnd::GetWindowTextString() const {
    if (!platform::IsGuiThread()) return OnGui([&] { return ReadText(); });
    return ReadText();
}

int CWidgetWnd::GetWindowText(char* buffer, int maxCount) const {
    if (buffer == nullptr || maxCount <= 0) return 0;
    const std::string t = GetWindowTextString();
    // One byte is left for the NUL: a buffer of 4 takes 3 characters of a longer text.
    const size_t n = std::min(t.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(buffer, t.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

int CWidgetWnd::GetWindowTextLength() const { return static_cast<int>(GetWindowTextString().size()); }

void CWidgetWnd::SetFont(CFont* font, BOOL redraw) {
    m_font = font;
    // A null or uncreated font changes what WM_GETFONT reports but not how the widget looks.
    if (font && font->IsCreated()) {
        SetFont(font->QtFont(), redraw);
        // The overload just called clears m_font, so the pointer is stored again.
        m_font = font;
    }
}

void CWidgetWnd::SetFont(const QFont& font, BOOL redraw) {
    m_font = nullptr;
    m_qtFont = std::make_unique<QFont>(font);
    if (m_widget) {
        m_widget->setFont(font);
        if (redraw) m_widget->update();
    }
}

void CWidgetWnd::ApplyVisibility(bool visible) {
    if (!m_widget) return;
    if (!visible) {
        m_widget->hide();
        return;
    }
    if (m_widget->isWindow()) {
        // WS_MAXIMIZE matters for a top-level window; a child is just shown.
        if (m_style & WS_MAXIMIZE) m_widget->showMaximized();
        else m_widget->show();
    } else {
        m_widget->show();
    }
}

BOOL CWidgetWnd::ShowWindow(int cmd) {
    if (!platform::IsGuiThread()) return OnGui([&] { return ShowWindow(cmd); });
    if (!m_widget) return FALSE;
    // The answer is the state before the call, and the window's own: a hidden parent does not
    // count.
    const BOOL was = m_widget->isHidden() ? FALSE : TRUE;
    QWidget* w = m_widget;
    switch (cmd) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWMAXIMIZED:
        if (w->isWindow()) w->showMaximized();
        else w->show();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        if (w->isWindow()) w->showMinimized();
        else w->show();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        if (w->isWindow()) w->showNormal();
        else w->show();
        break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        // Set just around this show, so that later ordinary shows activate the window again.
        w->setAttribute(Qt::WA_ShowWithoutActivating, true);
        w->show();
        w->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    // Any other command, SW_SHOW among them, also brings a top-level window to the front and
    // activates it.
    default:
        w->show();
        if (w->isWindow()) {
            w->raise();
            w->activateWindow();
        }
        break;
    }
    return was;
}

BOOL CWidgetWnd::IsWindowVisible() const {
    if (!platform::IsGuiThread()) return OnGui([&] { return IsWindowVisible(); });
    return m_widget && m_widget->isVisible() ? TRUE : FALSE;
}

BOOL CWidgetWnd::IsWindowEnabled() const {
    if (!platform::IsGuiThread()) return OnGui([&] { return IsWindowEnabled(); });
    // Qt sets this attribute when the widget itself was disabled; one that is disabled merely
    // through its parent still counts as enabled here.
    return m_widget && !m_widget->testAttribute(Qt::WA_ForceDisabled) ? TRUE : FALSE;
}

BOOL CWidgetWnd::EnableWindow(BOOL enable) {
    if (!platform::IsGuiThread()) return OnGui([&] { return EnableWindow(enable); });
    const BOOL wasDisabled = IsWindowEnabled() ? FALSE : TRUE;
    // Already in the wanted state: no WM_ENABLE is sent and the palette is left alone.
    if (!m_widget || (enable != 0) == (wasDisabled == FALSE)) return wasDisabled;
    m_widget->setEnabled(enable != 0);
    // DefWindowProc sets this when WM_ENABLE reaches it, so after the message it shows whether the
    // window kept the message for itself.
    m_enableDefaulted = false;
    if (m_hWnd != nullptr) SendMessage(WM_ENABLE, enable ? TRUE : FALSE, 0);
    // A window that took WM_ENABLE itself keeps its enabled look.
    m_keepLookWhenDisabled = !enable && !m_enableDefaulted && m_hWnd != nullptr;
    // Applies the flag just computed, by giving the disabled colours the active ones or leaving
    // them natural.
    RefreshPalette();
    return wasDisabled;
}

void CWidgetWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    if (!platform::IsGuiThread()) return OnGui([&] { MoveWindow(x, y, width, height, repaint); });
    if (!m_widget) return;
    // Negative sizes become 0. The rectangle is an outer one, so a top-level window's frame is
    // counted in it.
    PlaceOuter(m_widget, PlaceRect(QRect(x, y, std::max(0, width), std::max(0, height))));
    if (repaint) m_widget->update();
}

void CWidgetWnd::MoveWindow(const RECT* rect, BOOL repaint) {
    if (rect) MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWidgetWnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!platform::IsGuiThread()) return OnGui([&] { return SetWindowPos(insertAfter, x, y, cx, cy, flags); });
    if (!m_widget) return FALSE;
    QWidget* w = m_widget;
    // With both place and size the outer rectangle is set in one step; with one of them the other
    // stays as it is.
    if (!(flags & SWP_NOMOVE) && !(flags & SWP_NOSIZE)) PlaceOuter(w, PlaceRect(QRect(x, y, std::max(0, cx), std::max(0, cy))));
    else if (!(flags & SWP_NOMOVE)) w->move(x, y);
    else if (!(flags & SWP_NOSIZE)) w->resize(ClientSizeFor(w, PlaceRect(QRect(w->pos(), QSize(std::max(0, cx), std::max(0, cy)))).size()));
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_BOTTOM) {
            w->lower();
        } else if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            if (w->isWindow()) {
                // Changing the flag hides the window in Qt, so its visibility is kept and
                // restored.
                const bool visible = w->isVisible();
                w->setWindowFlag(Qt::WindowStaysOnTopHint, insertAfter == HWND_TOPMOST);
                if (visible) w->show();
            }
            w->raise();
        } else if (insertAfter == HWND_TOP) {
            w->raise();
        } else if (CWidgetWnd* after = FromHandle(insertAfter); after && after->m_widget) {
            // insertAfter is the window that shall lie directly above this one.
            w->stackUnder(after->m_widget);
        }
    }
    if (flags & SWP_SHOWWINDOW) {
        // SW_SHOWNA shows without taking the activation away from the current window.
        if (flags & SWP_NOACTIVATE) ShowWindow(SW_SHOWNA);
        else w->show();
    }
    if (flags & SWP_HIDEWINDOW) w->hide();
    return TRUE;
}

void CWidgetWnd::GetWindowRect(RECT* rect) const {
    if (!platform::IsGuiThread()) return OnGui([&] { GetWindowRect(rect); });
    if (rect == nullptr) return;
    if (!m_widget) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    QRect g;
    if (m_widget->isWindow()) {
        // Screen coordinates with the frame, which is what MoveWindow and SetWindowPos expect back
        // for a top-level window.
        g = m_widget->frameGeometry();
    } else {
        g = QRect(m_widget->mapToGlobal(QPoint(0, 0)), m_widget->size());
    }
    *rect = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void CWidgetWnd::GetClientRect(RECT* rect) const {
    if (!platform::IsGuiThread()) return OnGui([&] { GetClientRect(rect); });
    if (rect == nullptr) return;
    QWidget* c = ClientWidget();
    *rect = c ? RECT{0, 0, c->width(), c->height()} : RECT{0, 0, 0, 0};
}

void CWidgetWnd::MapClient(POINT* points, int count, bool toScreen) const {
    QWidget* c = ClientWidget();
    if (points == nullptr || c == nullptr) return;
    for (int i = 0; i < count; ++i) {
        const QPoint in(points[i].x, points[i].y);
        // Goes by the client widget, so the result is right also when it lies inside the window's
        // main widget.
        const QPoint q = toScreen ? c->mapToGlobal(in) : c->mapFromGlobal(in);
        points[i] = POINT{q.x(), q.y()};
    }
}

void CWidgetWnd::ScreenToClient(POINT* p) const { MapClient(p, 1, false); }

// The RECT is read as two points, left/top and right/bottom, which relies on its four members
// lying in that order.
void CWidgetWnd::ScreenToClient(RECT* r) const { MapClient(reinterpret_cast<POINT*>(r), 2, false); }

void CWidgetWnd::ClientToScreen(POINT* p) const { MapClient(p, 1, true); }

void CWidgetWnd::ClientToScreen(RECT* r) const { MapClient(reinterpret_cast<POINT*>(r), 2, true); }

void CWidgetWnd::CenterWindow(CWidgetWnd* alternateOwner) {
    if (!m_widget) return;
    QRect area;
    CWidgetWnd* owner = alternateOwner ? alternateOwner : GetParent();
    if (m_widget->isWindow()) {
        // Centred on the owner while that can be seen, else on the primary screen's work area; a
        // child is centred in its parent widget.
        if (owner && owner->m_widget && owner->m_widget->isVisible()) {
            area = owner->m_widget->window()->frameGeometry();
        } else if (QScreen* s = QGuiApplication::primaryScreen()) {
            area = s->availableGeometry();
        }
    } else if (m_widget->parentWidget()) {
        area = m_widget->parentWidget()->rect();
    }
    if (area.isEmpty()) return;
    const QSize size = m_widget->isWindow() ? m_widget->frameGeometry().size() : m_widget->size();
    // An area 1000 wide starting at 100 puts a window 400 wide at 100 + 300 = 400.
    m_widget->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

void CWidgetWnd::Invalidate(BOOL) {
    if (!platform::IsGuiThread()) return OnGui([&] { Invalidate(TRUE); });
    if (QWidget* p = PaintWidget()) p->update();
    // Extra paint widgets are repainted with the main one; those already deleted are null.
    for (const QPointer<QWidget>& w : m_paintWidgets) {
        if (w) w->update();
    }
}

void CWidgetWnd::InvalidateRect(const RECT* rect, BOOL erase) {
    if (!platform::IsGuiThread()) return OnGui([&] { InvalidateRect(rect, erase); });
    QWidget* p = PaintWidget();
    if (p == nullptr) return;
    if (rect == nullptr) {
        // A null rectangle means the whole window, with its extra paint widgets; a given one
        // applies to the main paint widget alone.
        Invalidate(erase);
        return;
    }
    p->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
}

void CWidgetWnd::UpdateWindow() {
    if (!platform::IsGuiThread()) return OnGui([&] { UpdateWindow(); });
    QWidget* p = PaintWidget();
    // repaint() draws at once. While an event of this widget or of one inside it is being handled
    // it is left out, as it could start a paint within a paint.
    if (p && p->isVisible() && !WindowRouter::Instance().InDispatch(p)) p->repaint();
}

BOOL CWidgetWnd::RedrawWindow(const RECT* rect, void*, UINT flags) {
    // Invalidated first, so that the immediate update below includes this rectangle.
    if (flags & RDW_INVALIDATE) InvalidateRect(rect, (flags & RDW_ERASE) != 0);
    if (flags & RDW_UPDATENOW) UpdateWindow();
    return TRUE;
}

void CWidgetWnd::SetRedraw(BOOL redraw) {
    if (m_widget) m_widget->setUpdatesEnabled(redraw != 0);
}

BOOL CWidgetWnd::IsIconic() const { return m_widget && m_widget->isMinimized() ? TRUE : FALSE; }

BOOL CWidgetWnd::IsZoomed() const { return m_widget && m_widget->isMaximized() ? TRUE : FALSE; }

BOOL CWidgetWnd::SetLayeredWindowAttributes(COLORREF, BYTE alpha, DWORD) {
    if (!platform::IsGuiThread()) return OnGui([&] { return SetLayeredWindowAttributes(0, alpha, 0); });
    if (!m_widget) return FALSE;
    if (m_widget->isWindow()) {
        // Alpha 0 to 255 becomes an opacity of 0 to 1: 51 gives 0.2. The colour key and the flags
        // are not used.
        m_widget->setWindowOpacity(alpha / 255.0);
    } else {
        // Window opacity has no effect on a child, so it gets an effect instead. An existing
        // opacity effect is reused, and the widget owns the one it is given.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_widget->graphicsEffect());
        if (effect == nullptr) {
            effect = new QGraphicsOpacityEffect(m_widget);
            m_widget->setGraphicsEffect(effect);
        }
        effect->setOpacity(alpha / 255.0);
    }
    return TRUE;
}

BOOL CWidgetWnd::BringWindowToTop() {
    if (!platform::IsGuiThread()) return OnGui([&] { return BringWindowToTop(); });
    if (!m_widget) return FALSE;
    m_widget->raise();
    if (m_widget->isWindow()) m_widget->activateWindow();
    return TRUE;
}

CWidgetWnd* CWidgetWnd::SetFocus() {
    if (!platform::IsGuiThread()) return OnGui([&] { return SetFocus(); });
    // Read before the change, as the caller gets the window that had the focus.
    CWidgetWnd* old = GetFocus();
    if (m_widget) m_widget->setFocus(Qt::OtherFocusReason);
    return old;
}

CWidgetWnd* CWidgetWnd::GetFocus() {
    QWidget* f = QApplication::focusWidget();
    return f ? WindowRouter::Instance().Nearest(f) : nullptr;
}

CWidgetWnd* CWidgetWnd::SetCapture() {
    CWidgetWnd* old = GetCapture();
    if (m_widget) m_widget->grabMouse();
    return old;
}

CWidgetWnd* CWidgetWnd::GetCapture() {
    QWidget* g = QWidget::mouseGrabber();
    return g ? WindowRouter::Instance().Nearest(g) : nullptr;
}

// ---- by handle, from any thread ----

namespace {

// The visible window behind a handle, looked up on the GUI thread where it lives.
template <typename F, typename R>
R ByHandle(HWND hwnd, R none, F f) {
    // Looking up and calling happen in one step on the GUI thread, so the window found cannot go
    // away in between. An unknown handle gives the none value.
    return OnGui([&]() -> R {
        CWidgetWnd* w = CWidgetWnd::FromHandle(hwnd);
        return w ? f(w) : none;
    });
}

}  // namespace

BOOL ShowWindow(HWND hwnd, int cmd) { return ByHandle(hwnd, FALSE, [&](CWidgetWnd* w) { return w->ShowWindow(cmd); }); }
BOOL IsWindowVisible(HWND hwnd) { return ByHandle(hwnd, FALSE, [](CWidgetWnd* w) { return w->IsWindowVisible(); }); }
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    return ByHandle(hwnd, FALSE, [&](CWidgetWnd* w) { return w->EnableWindow(enable); });
}
BOOL IsWindowEnabled(HWND hwnd) { return ByHandle(hwnd, FALSE, [](CWidgetWnd* w) { return w->IsWindowEnabled(); }); }
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    return ByHandle(hwnd, FALSE, [&](CWidgetWnd* w) {
        w->InvalidateRect(rect, erase);
        return TRUE;
    });
}
BOOL UpdateWindow(HWND hwnd) {
    return ByHandle(hwnd, FALSE, [](CWidgetWnd* w) {
        w->UpdateWindow();
        return TRUE;
    });
}
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return ByHandle(hwnd, FALSE, [&](CWidgetWnd* w) {
        w->MoveWindow(x, y, width, height, repaint);
        return TRUE;
    });
}
HWND SetFocus(HWND hwnd) {
    return ByHandle(hwnd, static_cast<HWND>(nullptr), [](CWidgetWnd* w) {
        CWidgetWnd* old = w->SetFocus();
        return old ? old->GetSafeHwnd() : nullptr;
    });
}
HWND GetFocus() {
    return OnGui([] {
        CWidgetWnd* f = CWidgetWnd::GetFocus();
        return f ? f->GetSafeHwnd() : static_cast<HWND>(nullptr);
    });
}

// ---- cursors ----

namespace {

HCURSOR gCursor = nullptr;  // the shape set, null: the windows' own

Qt::CursorShape ShapeOf(intptr_t id) {
    switch (id) {
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_UPARROW: return Qt::UpArrowCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_NO: return Qt::ForbiddenCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    case IDC_APPSTARTING: return Qt::BusyCursor;
    default: return Qt::ArrowCursor;
    }
}

}  // namespace

// Nothing is loaded: the handle is the id itself in pointer form, and SetCursor turns it back.
HCURSOR LoadCursor(void*, int id) { return reinterpret_cast<HCURSOR>(static_cast<intptr_t>(id)); }

HCURSOR SetCursor(HCURSOR cursor) {
    return OnGui([cursor] {
        // A null gCursor is reported as the arrow, so a caller can save the old cursor and set it
        // again later.
        const HCURSOR old = gCursor ? gCursor : LoadCursor(nullptr, IDC_ARROW);
        const intptr_t id = reinterpret_cast<intptr_t>(cursor);
        const bool plain = cursor == nullptr || id == IDC_ARROW;
        // Qt keeps override cursors on a stack, and this code puts at most one there: the first
        // shape pushes it, later shapes replace it, and null or the arrow pops it.
        if (plain) {
            if (gCursor) QGuiApplication::restoreOverrideCursor();
            gCursor = nullptr;
        } else if (gCursor) {
            QGuiApplication::changeOverrideCursor(QCursor(ShapeOf(id)));
            gCursor = cursor;
        } else {
            QGuiApplication::setOverrideCursor(QCursor(ShapeOf(id)));
            gCursor = cursor;
        }
        return old;
    });
}

BOOL ReleaseCapture() {
    QWidget* g = QWidget::mouseGrabber();
    if (g == nullptr) return TRUE;
    g->releaseMouse();
    // Sent after the release, so a handler that asks for the capture finds it gone. lParam 0 means
    // that no other window took it.
    if (CWidgetWnd* w = WindowRouter::Instance().Nearest(g)) w->SendMessage(0x0215 /* WM_CAPTURECHANGED */, 0, 0);
    return TRUE;
}

BOOL CWidgetWnd::TrackMouseEvent(DWORD flags, UINT hoverMs) {
    if (!m_widget) return FALSE;
    if (flags & TME_CANCEL) {
        // Cancels just the kinds named in flags; the other kind stays requested.
        m_trackFlags &= ~flags;
        if (flags & TME_HOVER) m_hoverTimer.reset();
        return TRUE;
    }
    m_trackFlags |= flags & (TME_HOVER | TME_LEAVE);
    if (flags & TME_HOVER) {
        // One hover is reported per request. A new request replaces the timer and starts the wait
        // anew.
        auto* timer = new QTimer();
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [this] {
            m_trackFlags &= ~TME_HOVER;
            QWidget* c = ClientWidget();
            if (c == nullptr || m_hWnd == nullptr) return;
            const QPoint p = c->mapFromGlobal(QCursor::pos());
            // The mouse has left the client area in the meantime: the request ends without a
            // message.
            if (!c->rect().contains(p)) return;
            SendMessage(WM_MOUSEHOVER,
                        platform::MouseKeyFlags(QGuiApplication::mouseButtons().toInt(),
                                                QGuiApplication::keyboardModifiers().toInt()),
                        PackPoint(p));
        });
        timer->start(static_cast<int>(hoverMs));
        m_hoverTimer.reset(timer);
    }
    return TRUE;
}

void CWidgetWnd::SetDlgItemText(int id, const std::string& text) {
    if (CWidgetWnd* c = GetDlgItem(id)) c->SetWindowText(text);
}

int CWidgetWnd::GetDlgItemText(int id, std::string& out) const {
    // Cleared first, so a missing control gives an empty text and 0.
    out.clear();
    if (CWidgetWnd* c = GetDlgItem(id)) c->GetWindowText(out);
    return static_cast<int>(out.size());
}

int CWidgetWnd::GetDlgItemText(int id, char* buffer, int maxCount) const {
    CWidgetWnd* c = GetDlgItem(id);
    if (c == nullptr) {
        if (buffer && maxCount > 0) buffer[0] = '\0';
        return 0;
    }
    return c->GetWindowText(buffer, maxCount);
}

void CWidgetWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
    // The same bits read both ways: 0xFFFFFFFF is written as "-1" when signed and as "4294967295"
    // when not.
    SetDlgItemText(id, isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value));
}

UINT CWidgetWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    std::string t;
    GetDlgItemText(id, t);
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    char* end = nullptr;
    const char* start = t.c_str() + i;
    const long long v = isSigned ? std::strtoll(start, &end, 10) : static_cast<long long>(std::strtoull(start, &end, 10));
    // The number must be followed by the end or a space: "12 " is 12, "12a" fails. An unsigned
    // "-5" is refused because strtoull would wrap it around. "5000000000" fails the range check,
    // and a value too big even for strtoull turns into -1 in the cast and fails the lower bound.
    const bool ok = end != start && (*end == '\0' || *end == ' ') && (!isSigned ? *start != '-' : true) &&
                    v >= (isSigned ? INT32_MIN : 0) && v <= (isSigned ? INT32_MAX : static_cast<long long>(UINT32_MAX));
    if (translated) *translated = ok ? TRUE : FALSE;
    // A failure gives 0, which only *translated tells apart from a real 0.
    return ok ? static_cast<UINT>(v) : 0;
}

void CWidgetWnd::CheckDlgButton(int id, UINT check) { SendDlgItemMessage(id, BM_SETCHECK, check, 0); }

UINT CWidgetWnd::IsDlgButtonChecked(int id) const { return static_cast<UINT>(SendDlgItemMessage(id, BM_GETCHECK, 0, 0)); }

void CWidgetWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
    for (CWidgetWnd* c : m_children) {
        const int id = static_cast<int>(c->GetDlgCtrlID());
        // Both ends of the range are included. A checkId outside it leaves the whole group
        // unchecked.
        if (id >= firstId && id <= lastId) c->SendMessage(BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

LRESULT CWidgetWnd::SendDlgItemMessage(int id, UINT msg, WPARAM wParam, LPARAM lParam) const {
    CWidgetWnd* c = GetDlgItem(id);
    return c ? c->SendMessage(msg, wParam, lParam) : 0;
}

LRESULT CWidgetWnd::NotifyCommand(WORD code) {
    CWidgetWnd* to = GetOwner();
    if (to == nullptr || m_hWnd == nullptr) return 0;
    // The owner may destroy this control while handling the message; the scope makes its widget
    // wait until the handler is done.
    platform::DispatchScope scope(m_widget);
    return to->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), code),
                           reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CWidgetWnd::NotifyParent(NMHDR* hdr, UINT code) {
    CWidgetWnd* to = GetOwner();
    if (to == nullptr || m_hWnd == nullptr || hdr == nullptr) return 0;
    // The sender's fields are filled in here, so callers only set what their own notification
    // adds.
    hdr->hwndFrom = m_hWnd;
    hdr->idFrom = GetDlgCtrlID();
    hdr->code = code;
    platform::DispatchScope scope(m_widget);
    return to->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(hdr));
}

// ---- messages ----

LRESULT CWidgetWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    MsgContext local;
    local.msg = msg;
    local.wParam = wParam;
    local.lParam = lParam;
    // Deliver's context is recognised by its message number. A message that code sent gets the
    // local one, without a Qt event.
    MsgContext* ctx = (m_pending && m_pending->msg == msg) ? m_pending : &local;
    // Taken once, so a message sent from inside the handler cannot pick it up.
    m_pending = nullptr;
    m_msgStack.push_back(ctx);
    std::shared_ptr<bool> alive = m_alive;
    LRESULT result = 0;
    // FALSE from OnWndMsg asks for the default handling, unless the handler deleted this object.
    if (!OnWndMsg(msg, wParam, lParam, &result) && *alive) result = DefWindowProc(msg, wParam, lParam);
    // The stack is a member, so it is left alone when the object is gone.
    if (*alive) m_msgStack.pop_back();
    return result;
}

BOOL CWidgetWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Unpacked ahead for all cases, but meaningful only in messages that carry a point or key
    // data.
    const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const UINT rep = LOWORD(static_cast<uintptr_t>(lParam));
    const UINT kf = HIWORD(static_cast<uintptr_t>(lParam));
    const UINT ch = static_cast<UINT>(wParam);
    *result = 0;
    switch (msg) {
    case WM_CREATE:
        // Kept in the object as well, because CreateEx checks it for -1 once the hidden window is
        // made.
        m_createResult = OnCreate(m_createStruct);
        *result = m_createResult;
        return TRUE;
    case WM_DESTROY: {
        m_destroying = true;
        OnDestroy();
        // Children go after their parent was told, as windows are destroyed.
        const std::vector<CWidgetWnd*> children = m_children;
        // Works on a copy, since a child takes itself out of m_children as it is destroyed. The
        // find skips children that went away while an earlier one was being destroyed.
        for (CWidgetWnd* c : children) {
            if (std::find(m_children.begin(), m_children.end(), c) != m_children.end()) c->DestroyWindow();
        }
        return TRUE;
    }
    case WM_NCDESTROY: {
        OnNcDestroy();
        // Must come before DetachWidget, which clears m_widget.
        if (QWidget::mouseGrabber() && QWidget::mouseGrabber() == m_widget) m_widget->releaseMouse();
        DetachWidget(true);
        if (m_parent) {
            auto& s = m_parent->m_children;
            s.erase(std::remove(s.begin(), s.end(), this), s.end());
        }
        // Children still in the list live on without a parent; their pointer to this window must
        // not stay behind.
        for (CWidgetWnd* c : m_children) c->m_parent = nullptr;
        m_children.clear();
        m_parent = nullptr;
        m_destroying = false;
        return TRUE;
    }
    case WM_CLOSE: OnClose(); return TRUE;
    case WM_PAINT: OnPaint(); return TRUE;
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam))); return TRUE;
    case WM_MOVE: OnMove(pt.x, pt.y); return TRUE;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return TRUE;
    case WM_ENABLE: OnEnable(static_cast<BOOL>(wParam)); return TRUE;
    case WM_SETFOCUS: OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return TRUE;
    case WM_KILLFOCUS: OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return TRUE;
    case WM_KEYDOWN: OnKeyDown(ch, rep, kf); return TRUE;
    case WM_KEYUP: OnKeyUp(ch, rep, kf); return TRUE;
    case WM_CHAR: OnChar(ch, rep, kf); return TRUE;
    case WM_SYSKEYDOWN: OnSysKeyDown(ch, rep, kf); return TRUE;
    case WM_SYSKEYUP: OnSysKeyUp(ch, rep, kf); return TRUE;
    case WM_SYSCHAR: OnSysChar(ch, rep, kf); return TRUE;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wParam), pt); return TRUE;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), pt); return TRUE;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(static_cast<UINT>(wParam), pt); return TRUE;
    case WM_RBUTTONDOWN: OnRButtonDown(static_cast<UINT>(wParam), pt); return TRUE;
    case WM_RBUTTONUP: OnRButtonUp(static_cast<UINT>(wParam), pt); return TRUE;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(static_cast<UINT>(wParam), pt); return TRUE;
    case WM_MBUTTONDOWN: OnMButtonDown(static_cast<UINT>(wParam), pt); return TRUE;
    case WM_MBUTTONUP: OnMButtonUp(static_cast<UINT>(wParam), pt); return TRUE;
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wParam), pt); return TRUE;
    case WM_MOUSEWHEEL:
        *result = OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), pt);
        return TRUE;
    case WM_MOUSEHOVER: OnMouseHover(static_cast<UINT>(wParam), pt); return TRUE;
    case WM_MOUSELEAVE: OnMouseLeave(); return TRUE;
    case WM_CONTEXTMENU: OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), pt); return TRUE;
    case WM_NCHITTEST: *result = OnNcHitTest(pt); return TRUE;
    case WM_NCLBUTTONDOWN: OnNcLButtonDown(static_cast<UINT>(wParam), pt); return TRUE;
    case WM_NCLBUTTONDBLCLK: OnNcLButtonDblClk(static_cast<UINT>(wParam), pt); return TRUE;
    case WM_NCRBUTTONDOWN: OnNcRButtonDown(static_cast<UINT>(wParam), pt); return TRUE;
    case WM_COMMAND:
        if (OnCommand(wParam, lParam)) {
            *result = 1;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        LRESULT r = 0;
        if (OnNotify(wParam, lParam, &r)) {
            *result = r;
            return TRUE;
        }
        return FALSE;
    }
    // The kind passed on is the distance from WM_CTLCOLORMSGBOX, the reverse of the sum
    // QueryControlColours makes.
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        *result = reinterpret_cast<LRESULT>(OnCtlColor(reinterpret_cast<CDC*>(wParam), FromHandle(reinterpret_cast<HWND>(lParam)),
                                                       msg - WM_CTLCOLORMSGBOX));
        return TRUE;
    case WM_DRAWITEM: OnDrawItem(static_cast<int>(wParam), reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); *result = TRUE; return TRUE;
    case WM_HSCROLL: OnHScroll(LOWORD(wParam), HIWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam))); return TRUE;
    case WM_VSCROLL: OnVScroll(LOWORD(wParam), HIWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam))); return TRUE;
    case WM_GETDLGCODE: *result = OnGetDlgCode(); return TRUE;
    case 0x0215 /* WM_CAPTURECHANGED */: OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam))); return TRUE;
    case WM_TIMER: OnTimer(static_cast<UINT>(wParam)); return TRUE;
    default: return FALSE;
    }
}

LRESULT CWidgetWnd::Default() {
    if (m_msgStack.empty()) return 0;
    // The innermost message being handled. A handler calls this to get the default for exactly
    // that message; outside a message the answer is 0.
    MsgContext* c = m_msgStack.back();
    return DefWindowProc(c->msg, c->wParam, c->lParam);
}

LRESULT CWidgetWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The context applies only when the numbers agree, so a default asked for another message does
    // not forward the wrong Qt event.
    MsgContext* c = !m_msgStack.empty() && m_msgStack.back()->msg == msg ? m_msgStack.back() : nullptr;
    if (c) c->defaultCalled = true;
    auto forward = [&] {
        if (c == nullptr || c->event == nullptr || !c->forwardable || (c->forwarded && *c->forwarded)) return false;
        // Marked before the event goes out, so a Default() called while the widget works on it
        // does not send it again.
        if (c->forwarded) *c->forwarded = true;
        platform::ForwardEvent(c->receiver, c->event);
        return true;
    };
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
        if (c && c->event) {
            // A key that types leaves its processing to its characters.
            if (!(down && c->typesChars)) forward();
            return 0;
        }
        // A key message that code sent: the widget sees it as a key without text.
        if (wParam == VK_TAB || !m_widget) return 0;
        // Bits 16 to 31 of lParam hold the scan code and flags, which the lookup gets next to the
        // virtual-key code.
        const int key = platform::QtKeyForVirtualKey(static_cast<UINT>(wParam), HIWORD(static_cast<uintptr_t>(lParam)));
        if (key == Qt::Key_unknown) return 0;
        QKeyEvent ev(down ? QEvent::KeyPress : QEvent::KeyRelease, key, ModifiersFromKeyState());
        platform::ForwardEvent(m_widget, &ev);
        return 0;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
        if (wParam == '\t') return 0;  // Tab moves nothing by itself; dialogs move the focus
        if (c && c->event) {
            // The key-down and its characters share one flag: the first character to get here
            // sends the key event, and the others find it sent.
            forward();
            return 0;
        }
        if (!m_widget) return 0;
        const char chr = static_cast<char>(wParam);
        int key = Qt::Key_unknown;
        if (chr == '\b') key = Qt::Key_Backspace;
        else if (chr == '\r') key = Qt::Key_Return;
        else if (chr == 0x1B) key = Qt::Key_Escape;
        // Ctrl is left out, or the widget could take the character for a shortcut. The byte is
        // read as unsigned, so 0xE9 becomes U+00E9 and not a code near the top of the range.
        QKeyEvent ev(QEvent::KeyPress, key, ModifiersFromKeyState() & ~Qt::ControlModifier,
                     QString(QChar(static_cast<ushort>(static_cast<unsigned char>(chr)))));
        platform::ForwardEvent(m_widget, &ev);
        return 0;
    }
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
    case WM_MOUSEMOVE:
        forward();
        return 0;
    case WM_MOUSEWHEEL:
        // A wheel message that has no Qt event to forward climbs to the parent window, as in
        // Windows.
        if (!forward() && m_parent && (m_style & WS_CHILD)) return m_parent->SendMessage(msg, wParam, lParam);
        return 0;
    case WM_CONTEXTMENU:
        if (HasOwnContextMenu()) {
            forward();
            return 0;
        }
        // A window without a menu of its own lets its parent offer one.
        if (m_parent && (m_style & WS_CHILD)) return m_parent->SendMessage(msg, wParam, lParam);
        return 0;
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_SETTEXT:
        // A null text empties it.
        m_text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        ApplyText();
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || lParam == 0) return 0;
        return GetWindowText(reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    }
    case WM_GETTEXTLENGTH: return GetWindowTextLength();
    case WM_SETFONT:
        SetFont(reinterpret_cast<CFont*>(wParam), static_cast<BOOL>(lParam));
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(m_font);
    case WM_SETREDRAW:
        SetRedraw(static_cast<BOOL>(wParam));
        return 0;
    case WM_ENABLE:
        // Tells EnableWindow that the window left the message to the default, so the usual
        // disabled look applies.
        m_enableDefaulted = true;
        return 0;
    case WM_NCHITTEST: return HTCLIENT;
    default: return 0;
    }
}

BOOL CWidgetWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWidgetWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

// The handlers from here to OnCaptureChanged just call Default(). An override that does not call
// its base keeps the message to itself, and for input the widget then does not see the Qt event.
int CWidgetWnd::OnCreate(CREATESTRUCT*) { return static_cast<int>(Default()); }
void CWidgetWnd::OnDestroy() { Default(); }
void CWidgetWnd::OnNcDestroy() { Default(); }
void CWidgetWnd::OnClose() { Default(); }
// Reaching the default marks the paint as not handled, so HandlePaint lets Qt paint the widget.
void CWidgetWnd::OnPaint() { Default(); }
void CWidgetWnd::OnSize(UINT, int, int) { Default(); }
void CWidgetWnd::OnMove(int, int) { Default(); }
void CWidgetWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWidgetWnd::OnEnable(BOOL) { Default(); }
void CWidgetWnd::OnSetFocus(CWidgetWnd*) { Default(); }
void CWidgetWnd::OnKillFocus(CWidgetWnd*) { Default(); }
void CWidgetWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWidgetWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWidgetWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWidgetWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWidgetWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWidgetWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWidgetWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWidgetWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWidgetWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWidgetWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWidgetWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWidgetWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWidgetWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWidgetWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWidgetWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWidgetWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWidgetWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWidgetWnd::OnMouseLeave() { Default(); }
void CWidgetWnd::OnContextMenu(CWidgetWnd*, CPoint) { Default(); }
LRESULT CWidgetWnd::OnNcHitTest(CPoint) { return Default(); }
void CWidgetWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWidgetWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWidgetWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
UINT CWidgetWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWidgetWnd::OnCaptureChanged(CWidgetWnd*) { Default(); }

BOOL CWidgetWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The control that sent it may handle its own notification first.
    if (CWidgetWnd* ctrl = FromHandle(reinterpret_cast<HWND>(lParam)); ctrl && ctrl != this) {
        std::shared_ptr<bool> alive = ctrl->m_alive;
        if (ctrl->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
        (void)alive;
    }
    return FALSE;
}

BOOL CWidgetWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr == nullptr) return FALSE;
    if (CWidgetWnd* ctrl = FromHandle(hdr->hwndFrom); ctrl && ctrl != this) {
        // The control's own answer travels back through result to the one who sent the
        // notification.
        if (ctrl->OnChildNotify(WM_NOTIFY, wParam, lParam, result)) return TRUE;
    }
    return FALSE;
}

HBRUSH CWidgetWnd::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    if (wnd && wnd != this) {
        LRESULT r = 0;
        // The control may choose its own brush first; the window's default applies only when it
        // declines.
        if (wnd->OnChildNotify(WM_CTLCOLORMSGBOX + nCtlColor, reinterpret_cast<WPARAM>(dc), 0, &r)) {
            return reinterpret_cast<HBRUSH>(r);
        }
    }
    return reinterpret_cast<HBRUSH>(Default());
}

void CWidgetWnd::OnDrawItem(int, DRAWITEMSTRUCT* dis) {
    if (dis) {
        if (CWidgetWnd* ctrl = FromHandle(dis->hwndItem); ctrl && ctrl != this) {
            if (ctrl->OnChildNotify(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(dis), nullptr)) return;
        }
    }
    Default();
}

void CWidgetWnd::OnHScroll(UINT, UINT, CWidgetWnd* bar) {
    if (bar && bar != this && bar->OnChildNotify(WM_HSCROLL, 0, 0, nullptr)) return;
    Default();
}

void CWidgetWnd::OnVScroll(UINT, UINT, CWidgetWnd* bar) {
    if (bar && bar != this && bar->OnChildNotify(WM_VSCROLL, 0, 0, nullptr)) return;
    Default();
}

bool CWidgetWnd::HasOwnContextMenu() const { return false; }

// Called on rectangles before they are applied in CreateEx, MoveWindow and the sizing paths of
// SetWindowPos, so an override can adjust them.
QRect CWidgetWnd::PlaceRect(const QRect& requested) { return requested; }

void CWidgetWnd::OnSubclassed() {}

void CWidgetWnd::TakeStateFrom(CWidgetWnd*) {}

void CWidgetWnd::AttachExistingWidget(QWidget* widget, CWidgetWnd* parent) {
    m_parent = parent;
    AttachWidget(widget);
    // Set after attaching, so that DetachWidget later lets go of the widget without deleting it.
    m_ownsWidget = false;
    if (parent) parent->m_children.push_back(this);
}

CWidgetWnd* CWidgetWnd::AdoptChild(std::unique_ptr<CWidgetWnd> child) {
    m_ownedChildren.push_back(std::move(child));
    // The object lives on the heap, so this pointer stays valid when the vector grows; the vector
    // remains the owner.
    return m_ownedChildren.back().get();
}

void CWidgetWnd::ReleaseOwnedChildren() {
    // Moved out first, because destroying a child runs handlers that may reach m_ownedChildren
    // again.
    std::vector<std::unique_ptr<CWidgetWnd>> owned = std::move(m_ownedChildren);
    m_ownedChildren.clear();
    for (auto& c : owned) {
        if (c->m_hWnd != nullptr) c->DestroyWindow();
    }
    // A child whose handler destroyed this window is deleted once that handler returns.
    for (auto& c : owned) platform::DeleteWhenIdle(c.release());
}

// ---- control colours ----

void CWidgetWnd::QueryControlColours() {
    const UINT kind = CtlColorKind();
    // 0xFFFF is the kind of a window that asks for no control colours.
    if (kind == 0xFFFF || m_hWnd == nullptr) return;
    // A dialog asks itself for its colour, a control asks its parent.
    CWidgetWnd* to = kind == CTLCOLOR_DLG ? this : GetParent();
    if (to == nullptr || to->m_hWnd == nullptr) return;
    // No RGB value has its top byte set, so a colour the handler did not touch can be told from
    // one it chose, black and white included.
    constexpr COLORREF kUnset = 0xFFFFFFFF;
    CDC dc;
    dc.SetTextColor(kUnset);
    dc.SetBkColor(kUnset);
    auto* brush = reinterpret_cast<HBRUSH>(
        to->SendMessage(WM_CTLCOLORMSGBOX + kind, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(m_hWnd)));
    ControlColours c;
    c.kind = kind;
    if (dc.GetTextColor() != kUnset) c.text = dc.GetTextColor();
    // A null brush asks for a see-through background, and a created one gives its colour. The text
    // background colour counts only when a brush came back that is not created and the mode is
    // OPAQUE.
    if (brush != nullptr && brush->IsCreated()) {
        if (brush->IsNull()) c.transparent = true;
        else c.background = brush->Color();
    } else if (dc.GetBkColor() != kUnset && dc.GetBkMode() == OPAQUE && brush != nullptr) {
        c.background = dc.GetBkColor();
    }
    // Replaces the earlier answer completely, so colours the parent no longer gives are dropped.
    m_colours = c;
    RefreshPalette();
}

void CWidgetWnd::RefreshPalette() {
    if (!m_widget) return;
    // The widget's own palette is kept from the first call. Each refresh starts from it, so a
    // colour no longer asked for goes back to the natural one.
    if (!m_naturalPaletteSaved) {
        m_naturalPalette = std::make_unique<QPalette>(m_widget->palette());
        m_naturalAutoFill = m_widget->autoFillBackground();
        m_naturalPaletteSaved = true;
    }
    QPalette pal = *m_naturalPalette;
    bool autoFill = m_naturalAutoFill;
    const ControlColours& c = m_colours;
    const bool editLike = c.kind == CTLCOLOR_EDIT || c.kind == CTLCOLOR_LISTBOX || UsesBaseBackground();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (c.text) {
            // A disabled edit keeps the natural grey-out of its text; the chosen colour applies
            // while it is enabled.
            if (!(g == QPalette::Disabled && c.kind == CTLCOLOR_EDIT)) {
                const QColor t = ToQColor(*c.text);
                pal.setColor(g, QPalette::WindowText, t);
                pal.setColor(g, QPalette::Text, t);
                pal.setColor(g, QPalette::ButtonText, t);
            }
        }
        if (c.background) {
            const QColor b = ToQColor(*c.background);
            if (editLike) pal.setColor(g, QPalette::Base, b);
            // Buttons take the background in the Button role and edit-like widgets in Base; kinds
            // other than a button get it in Window as well.
            if (c.kind == CTLCOLOR_BTN || UsesButtonBackground()) pal.setColor(g, QPalette::Button, b);
            if (c.kind != CTLCOLOR_BTN) pal.setColor(g, QPalette::Window, b);
        }
    }
    // Qt fills a plain widget with its Window colour only when this is on. A transparent answer
    // turns it off again.
    if (c.background && !editLike) autoFill = true;
    if (c.transparent) autoFill = false;
    if (m_keepLookWhenDisabled) {
        // Copies all active brushes over the disabled ones, so Qt draws the disabled widget as if
        // it were enabled.
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto r = static_cast<QPalette::ColorRole>(role);
            pal.setBrush(QPalette::Disabled, r, pal.brush(QPalette::Active, r));
        }
    }
    // Set only when something differs: this also runs before each paint, and setting a palette
    // asks for another paint. The resolve mask is compared separately because == looks at the
    // colours alone.
    if (!(pal == m_widget->palette()) || pal.resolveMask() != m_widget->palette().resolveMask()) m_widget->setPalette(pal);
    if (autoFill != m_widget->autoFillBackground()) m_widget->setAutoFillBackground(autoFill);
}

bool CWidgetWnd::UsesBaseBackground() const { return false; }

bool CWidgetWnd::UsesButtonBackground() const { return false; }

bool CWidgetWnd::CurrentMessageFromQt() const { return !m_msgStack.empty() && m_msgStack.back()->event != nullptr; }

QObject* CWidgetWnd::SignalContext() {
    // Made when first needed and dropped by DetachWidget, which also ends the connections that use
    // it as their context.
    if (!m_signals) m_signals = std::make_unique<QObject>();
    return m_signals.get();
}
