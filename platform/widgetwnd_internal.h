// Inside the window layer: the event router between Qt and the windows. Not for window code.
#pragma once

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <vector>

class QKeyEvent;

#include "platform/widgetwnd.h"

class QCloseEvent;
class QContextMenuEvent;
class QFocusEvent;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;
class QPaintEvent;
class QWheelEvent;

namespace platform {

class DispatchScope;

// Watches every event of the application (an application event filter, installed by the first
// window) and turns those of the windows' widgets into their messages.
class WindowRouter : public QObject {
public:
    static WindowRouter& Instance();

    void Register(QWidget* w, CWidgetWnd* wnd);
    void RegisterPaint(QWidget* w, CWidgetWnd* wnd);
    void Unregister(CWidgetWnd* wnd);
    CWidgetWnd* Window(const QWidget* w) const;
    // The window of a widget, or of the nearest widget above it in the same top-level window.
    CWidgetWnd* Nearest(QWidget* w) const;
    // A widget whose events (or those of a widget inside it) are being handled now.
    bool InDispatch(const QWidget* w) const;

    bool eventFilter(QObject* obj, QEvent* e) override;
    // A click inside a window whose child holds the focus leaves the focus with that child (a
    // click on a form's label or background leaves the field being typed in): the windows around
    // the focus widget take no focus from a click while the focus is inside them. Run on every
    // focus change.
    void HoldClickFocusAround(QWidget* focus);

private:
    friend class DispatchScope;
    friend size_t LiveWindowCount();

    LRESULT Deliver(CWidgetWnd* target, CWidgetWnd::MsgContext& ctx);
    bool PreTranslate(CWidgetWnd* target, MSG* msg);
    // A message made from a Qt event (ctx: the event, its widget, whether the widget may process
    // it): offered to PreTranslateMessage, then delivered to its window if that is still there.
    // One that pre-translation changed is handled as a message code sent. True when it was
    // delivered as made.
    bool PreTranslateAndDeliver(CWidgetWnd* target, MSG m, CWidgetWnd::MsgContext ctx);
    bool HandleKey(QWidget* w, QKeyEvent* e);
    bool HandleMouse(QWidget* w, QMouseEvent* e);
    bool HandleWheel(QWidget* w, QWheelEvent* e);
    bool HandleContextMenu(QWidget* w, QContextMenuEvent* e);
    bool HandlePaint(QWidget* w, QPaintEvent* e);
    bool HandleFocus(QWidget* w, QFocusEvent* e);
    bool HandleClose(QWidget* w, QCloseEvent* e);
    bool HandleState(QWidget* w, QEvent* e);

    QHash<const QWidget*, CWidgetWnd*> m_windows;
    QHash<const QWidget*, CWidgetWnd*> m_paint;
    std::vector<QPointer<QWidget>> m_dispatching;
    HWND m_focus = nullptr;
    HWND m_lostFocus = nullptr;
    // The windows around the focus widget and the focus policies they had.
    std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> m_clickFocusHeld;
    // The key event last noted. Qt makes each event afresh, often at the address of the one
    // before, so the address alone does not tell a climbing event from the next key.
    struct SeenKey {
        const QEvent* event = nullptr;
        QEvent::Type type = QEvent::None;
        quint64 timestamp = 0;
        int key = 0;
        quint32 scanCode = 0;
        bool autoRepeat = false;
        bool operator==(const SeenKey&) const = default;
    };
    static SeenKey Seen(const QKeyEvent& e);
    SeenKey m_lastKey;
    QPointer<QWidget> m_lastKeyReceiver;
};

// Marks a widget as busy handling an event or a notification: a window destroyed meanwhile
// deletes its widget later, not under the running code.
class DispatchScope {
public:
    explicit DispatchScope(QWidget* w);
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    bool m_active;
};

// Hands an event to a widget for its own processing, past the router.
void ForwardEvent(QWidget* receiver, QEvent* e);

// An edit's limit holds what the user types or pastes, not what the program sets. The line widget's
// own limit therefore follows the text: the typing limit, or the text's length where the program
// set a longer one (Qt would cut it), so that the user can shorten such a text but not lengthen it.
inline constexpr const char* kTypingLimit = "zortcoTypingLimit";
void FitWidgetLimit(QLineEdit* e, int limit, int atLeast = 0);

}  // namespace platform
