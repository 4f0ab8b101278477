/*
 * Shows tips for registered tools by catching Qt's tooltip events. Create makes the hidden window
 * and the event filter, and has to come before tools are added. AddTool, UpdateTipText and the
 * like pack a TOOLINFO and send it as a message to WindowProc, which changes the tool list. When
 * Qt asks for a tip, the filter finds the window behind the widget, gets the text from ToolTextAt
 * and shows it. Tools keep window handles, not pointers, so each use looks the window up again.
 */
#include "platform/tooltip.h"

#include <QHelpEvent>
#include <QObject>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

#include "platform/qtext.h"

namespace {

// Hands the tool windows' tooltip requests to the control.
class TipWatcher : public QObject {
public:
    explicit TipWatcher(CToolTipCtrl* tip) : m_tip(tip) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        CWidgetWnd* wnd = widget ? CWidgetWnd::FromWidget(widget) : nullptr;
        if (wnd == nullptr) return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        const std::string text = m_tip->ToolTextAt(wnd->GetSafeHwnd(), POINT{help->pos().x(), help->pos().y()});
        if (text.empty()) {
            // Clears a tip left over from a tool the mouse has moved away from; false then leaves
            // the event to the widget.
            QToolTip::hideText();
            return false;
        }
        // A tool's text is plain, as the system's tooltips show it: what looks like markup is
        // escaped, never read as rich text.
        QString shown = platform::ToQt(text);
        // Plain text goes to Qt unchanged. Text that looks like markup is wrapped with
        // white-space:pre, as HTML would otherwise run its spaces and line breaks together.
        if (Qt::mightBeRichText(shown)) shown = "<p style='white-space:pre'>" + shown.toHtmlEscaped() + "</p>";
        QToolTip::showText(help->globalPos(), shown, widget);
        return true;
    }

private:
    // Not owned: the control owns this filter through m_filter.
    CToolTipCtrl* m_tip;
};

}  // namespace

CToolTipCtrl::CToolTipCtrl() = default;

CToolTipCtrl::~CToolTipCtrl() {
    for (const Tool& t : m_tools)
        if (CWidgetWnd* w = CWidgetWnd::FromHandle(t.hwnd); w && w->ClientWidget() && m_filter)
            w->ClientWidget()->removeEventFilter(m_filter.get());
    DestroyWindow();
}

BOOL CToolTipCtrl::Create(CWidgetWnd*, DWORD) {
    if (!CreateHidden("tooltips_class32")) return FALSE;
    m_filter = std::make_unique<TipWatcher>(this);
    return TRUE;
}

void CToolTipCtrl::Watch(HWND hwnd) {
    CWidgetWnd* w = CWidgetWnd::FromHandle(hwnd);
    if (w == nullptr || w->ClientWidget() == nullptr || !m_filter) return;
    // Several tools on one window share the filter; taking it off first keeps it installed once.
    w->ClientWidget()->removeEventFilter(m_filter.get());
    w->ClientWidget()->installEventFilter(m_filter.get());
}

LRESULT CToolTipCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case TTM_ADDTOOL: {
        const auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
        if (info == nullptr || info->hwnd == nullptr) return FALSE;
        // The text is copied into the tool, because lpszText need only be valid during the
        // message.
        Tool t{info->uFlags, info->hwnd, info->uId, info->rect, info->lpszText ? info->lpszText : ""};
        // A whole window is watched on the window itself.
        const HWND watched = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
        if (CWidgetWnd::FromHandle(watched) == nullptr) return FALSE;
        m_tools.push_back(t);
        if (t.flags & TTF_SUBCLASS) Watch(watched);
        return TRUE;
    }
    case TTM_DELTOOL: {
        const auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
        if (info == nullptr) return 0;
        // Removes every tool with this window and id. The filter stays on the window and simply
        // finds no text there.
        std::erase_if(m_tools, [&](const Tool& t) { return t.hwnd == info->hwnd && t.id == info->uId; });
        return 0;
    }
    case TTM_UPDATETIPTEXT: {
        const auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
        if (info == nullptr) return 0;
        for (Tool& t : m_tools)
            if (t.hwnd == info->hwnd && t.id == info->uId) t.text = info->lpszText ? info->lpszText : "";
        return 0;
    }
    case TTM_ACTIVATE:
        m_active = wParam != 0;
        // A tip already on screen goes at once; ToolTextAt keeps new ones away while m_active is
        // false.
        if (!m_active) QToolTip::hideText();
        return 0;
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(m_tools.size());
    default: return CWnd::WindowProc(msg, wParam, lParam);
    }
}

BOOL CToolTipCtrl::AddTool(CWidgetWnd* wnd, const std::string& text, const RECT* rect, UINT_PTR id) {
    if (wnd == nullptr) return FALSE;
    TOOLINFO info{};
    info.cbSize = sizeof(info);
    // Without a rectangle the whole window is the tool, kept under its parent's handle with its
    // own handle as id. With one, the tool belongs to wnd itself under the caller's id.
    info.uFlags = TTF_SUBCLASS | (rect == nullptr ? TTF_IDISHWND : 0);
    info.hwnd = rect == nullptr && wnd->GetParent() ? wnd->GetParent()->GetSafeHwnd() : wnd->GetSafeHwnd();
    info.uId = rect == nullptr ? reinterpret_cast<UINT_PTR>(wnd->GetSafeHwnd()) : id;
    if (rect) info.rect = *rect;
    info.lpszText = text.c_str();
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::DelTool(CWidgetWnd* wnd, UINT_PTR id) {
    if (wnd == nullptr) return;
    TOOLINFO info{};
    info.hwnd = wnd->GetSafeHwnd();
    info.uId = id;
    SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(const std::string& text, CWidgetWnd* wnd, UINT_PTR id) {
    if (wnd == nullptr) return;
    // Found as AddTool keyed it: a whole window under its parent and its own handle.
    TOOLINFO info{};
    info.cbSize = sizeof(info);
    info.hwnd = id == 0 && wnd->GetParent() ? wnd->GetParent()->GetSafeHwnd() : wnd->GetSafeHwnd();
    info.uId = id == 0 ? reinterpret_cast<UINT_PTR>(wnd->GetSafeHwnd()) : id;
    info.lpszText = text.c_str();
    SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate ? 1 : 0, 0); }

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT, 0, 0)); }

std::string CToolTipCtrl::ToolTextAt(HWND hwnd, POINT point) const {
    if (!m_active) return {};
    // The first tool added wins where rectangles overlap. Right and bottom edges are outside: a
    // tool from 0 to 10 takes x 9 but not x 10.
    for (const Tool& t : m_tools) {
        if (t.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(t.id) == hwnd) return t.text;
        } else if (t.hwnd == hwnd && point.x >= t.rect.left && point.x < t.rect.right && point.y >= t.rect.top &&
                   point.y < t.rect.bottom) {
            return t.text;
        }
    }
    return {};
}
