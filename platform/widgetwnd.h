// The visible window: a message target (CWnd, with its HWND) that owns a Qt widget and turns the
// widget's events into the window messages and handler calls the terminal's windows are written
// against.
//
// Qt's input events reach the nearest window of the widget that receives them as WM_KEYDOWN /
// WM_CHAR / WM_LBUTTONDOWN ..., after PreTranslateMessage of the window and its parents had their
// say. A handler that calls its base (Default()) lets the widget do its own processing at that
// point; one that does not swallows the event, as a window procedure that does not call
// DefWindowProc does. Keys do not travel to parent windows. Paint, size, focus and the others
// arrive as WM_PAINT, WM_SIZE, WM_SETFOCUS ... Controls report to their parent (or owner) with
// WM_COMMAND and WM_NOTIFY, which the parent may let the control handle itself (reflection,
// OnChildNotify) before its own handlers run.
//
// Every visible window lives on the GUI thread: creation elsewhere fails. Messages posted or
// sent from other threads reach it through the queue as for any CWnd; the calls that show, move,
// enable, paint, focus or read a window are carried out on the GUI thread when another thread
// makes them (by handle, below, when the window may be gone meanwhile).
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/messages.h"
#include "platform/winuser.h"

class QEvent;
class QFont;
class QPalette;
class CDC;
class CFont;

inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

// TrackMouseEvent requests.
inline constexpr DWORD TME_HOVER = 0x00000001;
inline constexpr DWORD TME_LEAVE = 0x00000002;
inline constexpr DWORD TME_CANCEL = 0x80000000;
inline constexpr UINT HOVER_DEFAULT = 400;

// RedrawWindow flags.
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_UPDATENOW = 0x0100;

namespace platform {
class WindowRouter;
}

class CWidgetWnd : public CWnd {
public:
    CWidgetWnd();
    ~CWidgetWnd() override;

    // Creation: a child (WS_CHILD with a parent) at rect in the parent's client coordinates, or a
    // top-level window owned by parent at rect in screen coordinates. OnCreate answering -1 fails
    // the creation. False off the GUI thread.
    BOOL Create(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id = 0);
    BOOL CreateEx(DWORD exStyle, const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent,
                  UINT id = 0);
    // Takes over the control id of parent (made by a dialog template) as this object, which must
    // be of a kind that can drive that control; the control keeps its place, text and state.
    BOOL SubclassDlgItem(UINT id, CWidgetWnd* parent);
    // Destroys the window and its children (WM_DESTROY, WM_NCDESTROY, PostNcDestroy).
    BOOL DestroyWindow();

    static CWidgetWnd* FromHandle(HWND hwnd);  // GUI thread; null for hidden targets
    static CWidgetWnd* FromWidget(const QWidget* widget);
    QWidget* GetSafeWidget() const { return m_widget.data(); }
    // The widget that holds the children and defines the client area.
    virtual QWidget* ClientWidget() const { return m_widget.data(); }
    // The widget whose paint events are this window's WM_PAINT.
    virtual QWidget* PaintWidget() const { return m_widget.data(); }

    // Family.
    CWidgetWnd* GetParent() const { return m_parent; }
    CWidgetWnd* GetOwner() const { return m_owner ? m_owner : m_parent; }
    void SetOwner(CWidgetWnd* owner) { m_owner = owner; }
    CWidgetWnd* GetTopLevelParent() const;
    BOOL IsChild(const CWidgetWnd* wnd) const;
    const std::vector<CWidgetWnd*>& Children() const { return m_children; }
    CWidgetWnd* GetDlgItem(int id) const;
    // The next (or previous) enabled and visible WS_TABSTOP child after ctrl, wrapping around.
    CWidgetWnd* GetNextDlgTabItem(CWidgetWnd* ctrl, BOOL previous = FALSE) const;

    // Styles; a change is applied to the widget.
    DWORD GetStyle() const;
    DWORD GetExStyle() const { return m_exStyle; }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);

    // Text and font.
    void SetWindowText(const std::string& text);
    void GetWindowText(std::string& out) const;
    int GetWindowText(char* buffer, int maxCount) const;
    std::string GetWindowTextString() const;
    int GetWindowTextLength() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    void SetFont(const QFont& font, BOOL redraw = TRUE);
    CFont* GetFont() const { return m_font; }
    // The font the window draws with (the one set, else none).
    const QFont* WindowQtFont() const { return m_qtFont.get(); }

    // Showing, placing, painting.
    BOOL ShowWindow(int cmd);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(RECT* rect) const;
    void GetClientRect(RECT* rect) const;
    void ScreenToClient(POINT* p) const;
    void ScreenToClient(RECT* r) const;
    void ClientToScreen(POINT* p) const;
    void ClientToScreen(RECT* r) const;
    void CenterWindow(CWidgetWnd* alternateOwner = nullptr);
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(const RECT* rect = nullptr, void* unusedRegion = nullptr, UINT flags = RDW_INVALIDATE | RDW_ERASE);
    void SetRedraw(BOOL redraw = TRUE);
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    // Window opacity, 0 transparent to 255 opaque.
    BOOL SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags);
    BOOL BringWindowToTop();

    // Focus and mouse.
    CWidgetWnd* SetFocus();
    static CWidgetWnd* GetFocus();
    CWidgetWnd* SetCapture();
    static CWidgetWnd* GetCapture();
    // Asks for WM_MOUSEHOVER after hoverMs with the pointer resting in the window, and/or
    // WM_MOUSELEAVE when it leaves.
    BOOL TrackMouseEvent(DWORD flags, UINT hoverMs = HOVER_DEFAULT);

    // Dialog-item helpers.
    void SetDlgItemText(int id, const std::string& text);
    int GetDlgItemText(int id, std::string& out) const;
    int GetDlgItemText(int id, char* buffer, int maxCount) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // Message handling. WindowProc dispatches to the handlers below; what a window does not
    // handle goes to DefWindowProc, which Default() calls for the message being handled.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    virtual BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Default();
    // Input messages pass here (the target first, then each parent) before they are handled;
    // TRUE takes the message.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // A notification of this control that its parent offers back to it first (reflection).
    virtual BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

    virtual int OnCreate(CREATESTRUCT* cs);
    virtual void OnDestroy();
    virtual void OnNcDestroy();
    virtual void OnClose();
    virtual void OnPaint();
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual void OnEnable(BOOL enable);
    virtual void OnSetFocus(CWidgetWnd* oldWnd);
    virtual void OnKillFocus(CWidgetWnd* newWnd);
    virtual void OnKeyDown(UINT nChar, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT nChar, UINT repeat, UINT flags);
    virtual void OnChar(UINT nChar, UINT repeat, UINT flags);
    virtual void OnSysKeyDown(UINT nChar, UINT repeat, UINT flags);
    virtual void OnSysKeyUp(UINT nChar, UINT repeat, UINT flags);
    virtual void OnSysChar(UINT nChar, UINT repeat, UINT flags);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnRButtonDblClk(UINT flags, CPoint point);
    virtual void OnMButtonDown(UINT flags, CPoint point);
    virtual void OnMButtonUp(UINT flags, CPoint point);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
    virtual void OnMouseHover(UINT flags, CPoint point);
    virtual void OnMouseLeave();
    virtual void OnContextMenu(CWidgetWnd* wnd, CPoint screenPoint);
    virtual LRESULT OnNcHitTest(CPoint screenPoint);
    virtual void OnNcLButtonDown(UINT hitTest, CPoint screenPoint);
    virtual void OnNcLButtonDblClk(UINT hitTest, CPoint screenPoint);
    virtual void OnNcRButtonDown(UINT hitTest, CPoint screenPoint);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The colours of a child control (nCtlColor CTLCOLOR_EDIT, _STATIC, ...; CTLCOLOR_DLG for a
    // dialog's own background): set the text and background colours on dc and return the brush
    // of the background, or null for the usual look.
    virtual HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor);
    virtual void OnDrawItem(int id, DRAWITEMSTRUCT* dis);
    virtual void OnHScroll(UINT code, UINT pos, CWidgetWnd* scrollBar);
    virtual void OnVScroll(UINT code, UINT pos, CWidgetWnd* scrollBar);
    virtual UINT OnGetDlgCode();
    virtual void OnCaptureChanged(CWidgetWnd* wnd);

    // The paint rectangle of the WM_PAINT being handled (CPaintDC reads it).
    RECT CurrentPaintRect() const { return m_paintRect; }

protected:
    // Makes the widget of this window; parent is null for a top-level window. The base makes a
    // plain widget that draws nothing of its own.
    virtual QWidget* CreateWidget(QWidget* parent);
    // Shows the window's text in its widget / reads it back (controls hold their text in the widget).
    virtual void ApplyText();
    virtual std::string ReadText() const;
    // Called after ModifyStyle changed the style bits.
    virtual void ApplyStyle(DWORD oldStyle);
    // The control-colour kind this window asks its parent for when it paints (0xFFFF: none).
    virtual UINT CtlColorKind() const { return 0xFFFF; }
    // Registers a further widget whose paint events are this window's (a scroll area's viewport).
    void AddPaintWidget(QWidget* widget);
    // Sends WM_COMMAND with this control's id and code to the owner (else the parent).
    LRESULT NotifyCommand(WORD code);
    // Fills the header and sends WM_NOTIFY with it to the owner (else the parent).
    LRESULT NotifyParent(NMHDR* hdr, UINT code);
    // Whether this kind of window can drive an existing control's widget (subclassing).
    virtual bool CanAdopt(QWidget* widget) const;
    // Called before SubclassDlgItem takes over old's widget, while old still exists.
    virtual void TakeStateFrom(CWidgetWnd* old);
    // Called after SubclassDlgItem took over a control's widget.
    virtual void OnSubclassed();
    // Makes a widget that another control made (a list view's header) this window's, a child of
    // parent; the widget stays its maker's.
    void AttachExistingWidget(QWidget* widget, CWidgetWnd* parent);
    // Controls with a context menu of their own (edits) show it; other windows offer the
    // message to their parent.
    virtual bool HasOwnContextMenu() const;
    // The widget's place for a window rectangle a caller asked for (a combo box takes the height
    // of its selection field and keeps the rest for its drop-down list).
    virtual QRect PlaceRect(const QRect& requested);
    // The control's background is its text area (edits, lists): the control colour goes there.
    virtual bool UsesBaseBackground() const;
    // A check box or radio button paints its label on the Button colour: the background it is
    // given for its colours covers the label too.
    virtual bool UsesButtonBackground() const;
    // Keeps a window made on this window's behalf (a template's control, a list's header) until
    // this window is destroyed or made again.
    CWidgetWnd* AdoptChild(std::unique_ptr<CWidgetWnd> child);
    void ReleaseOwnedChildren();
    // Applies the control colours and the disabled look to the widget's palette.
    void RefreshPalette();
    // Whether the message being handled came from a Qt event (not from code).
    bool CurrentMessageFromQt() const;
    // The receiver of this window's connections to its widget's signals: they end with the widget.
    QObject* SignalContext();

    std::string m_text;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;

private:
    friend class platform::WindowRouter;
    friend class CDialog;
    struct MsgContext;

    void AttachWidget(QWidget* widget);
    // Points (a RECT is two) between client and screen coordinates.
    void MapClient(POINT* points, int count, bool toScreen) const;
    void DetachWidget(bool deleteWidget);
    void OnWidgetGone();
    void ApplyVisibility(bool visible);
    bool DefaultWasCalled() const;
    void QueryControlColours();

    struct ControlColours {
        UINT kind = 0xFFFF;
        std::optional<COLORREF> text;
        std::optional<COLORREF> background;
        bool transparent = false;
    };

    QPointer<QWidget> m_widget;
    std::vector<QPointer<QWidget>> m_paintWidgets;
    std::vector<std::unique_ptr<CWidgetWnd>> m_ownedChildren;
    QMetaObject::Connection m_destroyedConn;
    CWidgetWnd* m_parent = nullptr;
    CWidgetWnd* m_owner = nullptr;
    std::vector<CWidgetWnd*> m_children;
    CFont* m_font = nullptr;
    std::unique_ptr<QFont> m_qtFont;
    std::vector<MsgContext*> m_msgStack;
    MsgContext* m_pending = nullptr;
    CREATESTRUCT* m_createStruct = nullptr;
    int m_createResult = 0;
    RECT m_paintRect{};
    bool m_destroying = false;
    bool m_registered = false;
    bool m_ownsWidget = true;
    bool m_keepLookWhenDisabled = false;
    bool m_enableDefaulted = false;
    ControlColours m_colours;
    std::unique_ptr<QPalette> m_naturalPalette;
    bool m_naturalAutoFill = false;
    bool m_naturalPaletteSaved = false;
    DWORD m_trackFlags = 0;
    std::unique_ptr<QObject> m_hoverTimer;
    std::unique_ptr<QObject> m_signals;
    std::shared_ptr<bool> m_alive;
};

// An application-wide look at input before any window: TRUE takes the message (the accelerators
// of the frame, installed by the shell). Called after the window chain's PreTranslateMessage.
namespace platform {
void SetPreTranslateHook(std::function<bool(MSG*)> hook);
// The pause of a long operation between two of its items, where the user may stop it: handles
// once, without waiting, what is there for the calling thread (the sends addressed to it, paint
// and Qt's other events) and the user's input, each input message (keys, mouse, a window's close)
// first offered to gate: true lets it reach its window as usual, false drops it. Posted messages
// and timers stay queued for the loop the operation returns to.
void PumpInputOnce(const std::function<bool(const MSG&)>& gate);
// The number of live visible windows (tests check that windows go away).
size_t LiveWindowCount();
}  // namespace platform

BOOL ReleaseCapture();

// Cursors: the system shapes by their ids. SetCursor shows a shape over the whole application
// until another is set (IDC_ARROW or null gives the windows back their own).
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_IBEAM = 32513;
inline constexpr int IDC_WAIT = 32514;
inline constexpr int IDC_CROSS = 32515;
inline constexpr int IDC_UPARROW = 32516;
inline constexpr int IDC_SIZEWE = 32644;
inline constexpr int IDC_SIZENS = 32645;
inline constexpr int IDC_SIZEALL = 32646;
inline constexpr int IDC_NO = 32648;
inline constexpr int IDC_HAND = 32649;
inline constexpr int IDC_APPSTARTING = 32650;
HCURSOR LoadCursor(void* instance, int id);
HCURSOR SetCursor(HCURSOR cursor);

// The window calls by handle, callable from any thread (carried out on the GUI thread); FALSE or
// null for a handle that is not a live visible window.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
