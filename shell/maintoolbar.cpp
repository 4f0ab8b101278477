/*
 * Keeps the buttons as a plain list, m_buttons, and makes the Qt bar from it. Changes of order or
 * visibility edit the list and then call Rebuild, which replaces the bar's actions. Rebuild adds
 * one action per list entry, separators and hidden ones included, so a position means the same
 * entry in both; the enabled state and the screen rectangles are looked up that way. Left clicks
 * post their command to the frame, right clicks come through the event filter, and a timer keeps
 * the enabling current. Until Create has run, most methods do nothing or return an empty answer.
 */
#include "shell/maintoolbar.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>

#include "config/customizetoolbar.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/resource.h"
#include "platform/widgetwnd.h"
#include "resources/toolbar.h"

namespace {

// How often a shown bar asks its commands' enabling again.
constexpr int kUpdateIntervalMs = 250;

}  // namespace

// Right clicks and right double clicks on the bar or its buttons become the frame's toolbar
// notifications; Qt's own toolbar menu is not offered.
class CMainToolbar::EventFilter : public QObject {
public:
    explicit EventFilter(CMainToolbar* owner) : m_owner(owner) {}
    // Installed on the bar and on its button widgets. Returning true for a right press or double
    // click swallows it, so the widget beneath does not handle it as well; other events go on as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // A bar that shows again says at once what may run now, not at its next check.
        if (type == QEvent::Show && watched == m_owner->m_bar) m_owner->UpdateButtonStates();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return QObject::eventFilter(watched, event);
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton) return QObject::eventFilter(watched, event);
        const UINT flags = platform::MouseKeyFlags(mouse->buttons(), mouse->modifiers());
        const QPoint global = mouse->globalPosition().toPoint();
        if (type == QEvent::MouseButtonDblClick)
            m_owner->OnRightDoubleClick(flags);
        else
            m_owner->OnRightClick(POINT{global.x(), global.y()}, POINT{global.x(), global.y()}, flags);
        return true;
    }

private:
    CMainToolbar* m_owner;
};

CMainToolbar::CMainToolbar(CWidgetWnd* frame, QMainWindow* window)
    : m_frame(frame), m_window(window), m_filter(std::make_unique<EventFilter>(this)) {}

// If the window was destroyed first, it took the bar and the timer with it, both guarded pointers
// are null and nothing is done here. The actions' handlers hold the frame and not this object, so
// a bar that lives on can keep them.
CMainToolbar::~CMainToolbar() {
    // The bar belongs to the frame's window; only what calls back into this object goes now.
    delete m_updater.data();
    if (m_bar) m_bar->removeEventFilter(m_filter.get());
}

// Also returns false without a main window to dock in. Command 0 in the resource stands for a
// separator, which keeps image index -1.
bool CMainToolbar::Create(UINT toolbarId) {
    if (m_bar != nullptr || m_window == nullptr) return false;
    const resources::ToolbarTemplate* resource = resources::FindToolbar(toolbarId);
    if (resource == nullptr) return false;
    // The bar can go with its window while this object stays. A later Create then starts from
    // empty lists instead of adding to the old buttons.
    m_images.DeleteImageList();
    m_images.Create(resource->cx, resource->cy);
    m_buttons.clear();
    for (UINT command : resource->commands) {
        Button b;
        b.command = static_cast<int>(command);
        if (command != 0) b.image = m_images.Add(resources::ToolbarImage(command, resource->cx, resource->cy));
        m_buttons.push_back(b);
    }
    m_bar = new QToolBar(m_window);
    m_bar->setObjectName("maintoolbar");
    m_bar->setMovable(true);
    m_bar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    m_bar->setIconSize(QSize(resource->cx, resource->cy));
    // This policy also keeps the event from passing to the parent. With NoContextMenu it would
    // reach the main window, which would open its own toolbar menu.
    m_bar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_bar->installEventFilter(m_filter.get());
    m_window->addToolBar(Qt::TopToolBarArea, m_bar);
    m_bar->hide();
    m_updater = new QTimer(m_bar);
    m_updater->setInterval(kUpdateIntervalMs);
    // The lambda holds this object and the connection has no receiver to end it, so it lasts as
    // long as the timer does. That is why the destructor deletes the timer.
    QObject::connect(m_updater, &QTimer::timeout, [this] {
        if (IsVisible()) UpdateButtonStates();
    });
    m_updater->start();
    Rebuild();
    return true;
}

// Hidden buttons get an action too, merely invisible; skipping them would shift the later
// positions and break the lookups by index.
void CMainToolbar::Rebuild() {
    if (m_bar == nullptr) return;
    m_bar->clear();
    for (const Button& b : m_buttons) {
        if (b.command == 0) {
            m_bar->addSeparator()->setVisible(!b.hidden);
            continue;
        }
        const QPixmap* picture = m_images.GetImage(b.image);
        QAction* action = picture ? m_bar->addAction(QIcon(*picture), QString()) : m_bar->addAction(QString());
        action->setData(b.command);
        const int position = CommandToIndex(b.command);
        action->setToolTip(QString::fromStdString(GetTipText(position)));
        action->setVisible(!b.hidden);
        // The handler copies the command and the frame, because b refers into m_buttons, whose
        // entries move when the order changes.
        const UINT command = static_cast<UINT>(b.command);
        CWidgetWnd* frame = m_frame;
        QObject::connect(action, &QAction::triggered, [frame, command] {
            // Posted, not sent: the command runs after the click has been dealt with, so it may
            // rebuild the bar without pulling the button from under its own handler.
            if (frame) frame->PostMessage(WM_COMMAND, command, 0);
        });
        // A press on a button goes to the button and not to the bar, so the filter is needed on
        // both. The widgets are new after a rebuild, so it is installed again here.
        if (QWidget* button = m_bar->widgetForAction(action)) button->installEventFilter(m_filter.get());
    }
    // New actions start out enabled and new buttons with the default look, so both settings are
    // applied again.
    ApplyLook();
    UpdateButtonStates();
}

// Auto-raise draws a button's edge only while the mouse is over it, which gives the flat look. The
// cast passes over separators, whose widgets are not tool buttons.
void CMainToolbar::ApplyLook() {
    if (m_bar == nullptr) return;
    for (QAction* action : m_bar->actions()) {
        if (auto* button = qobject_cast<QToolButton*>(m_bar->widgetForAction(action))) button->setAutoRaise(m_flat);
    }
}

// Changes nothing on screen; HideUnavailableButtons has to run afterwards for the available bit to
// take effect.
void CMainToolbar::SetButtonData(int command, DWORD data) {
    const int i = CommandToIndex(command);
    if (i >= 0) m_buttons[static_cast<size_t>(i)].data = data;
}

// Works one way: setting the bit later does not bring a button back, HideButton with false does.
// Data 0x40000001 has the bit and stays, 0x00000001 lacks it and is hidden. The bar is rebuilt
// once at the end, not per button.
void CMainToolbar::HideUnavailableButtons() {
    bool changed = false;
    for (Button& b : m_buttons) {
        if (b.command == 0 || (b.data & kToolbarButtonAvailable) != 0 || b.hidden) continue;
        b.hidden = true;
        changed = true;
    }
    if (changed) Rebuild();
}

// Without an enabling test the actions keep the state they have, which is enabled for new ones.
void CMainToolbar::UpdateButtonStates() {
    if (m_bar == nullptr || !m_enabled) return;
    for (QAction* action : m_bar->actions()) {
        if (action->isSeparator()) continue;
        action->setEnabled(m_enabled(action->data().toUInt()));
    }
}

// Reads the action's state and does not run the test, so the answer dates from the last
// UpdateButtonStates.
bool CMainToolbar::IsButtonEnabled(int position) const {
    if (m_bar == nullptr || position < 0 || position >= GetButtonCount()) return false;
    const QList<QAction*> actions = m_bar->actions();
    return position < actions.size() && actions[position]->isEnabled();
}

// "Open a file\nOpen" gives "Open"; a string without a line break gives no tip. Separators and
// positions out of range both arrive as command 0 and give an empty tip.
std::string CMainToolbar::GetTipText(int position) const {
    const int command = GetCommandAt(position);
    if (command == 0) return {};
    const std::string text = LoadString(static_cast<UINT>(command));
    const size_t lineBreak = text.find('\n');
    return lineBreak == std::string::npos ? std::string() : text.substr(lineBreak + 1);
}

RECT CMainToolbar::GetButtonScreenRect(int position) const {
    if (m_bar == nullptr || position < 0 || position >= GetButtonCount() || !m_bar->isVisible()) return RECT{};
    const QList<QAction*> actions = m_bar->actions();
    if (position >= actions.size() || !actions[position]->isVisible()) return RECT{};
    QWidget* button = m_bar->widgetForAction(actions[position]);
    // A button that does not fit on a narrow bar is hidden by Qt although its action is visible,
    // so the widget is asked as well.
    if (button == nullptr || !button->isVisible()) return RECT{};
    const QPoint p = button->mapToGlobal(QPoint(0, 0));
    // Right and bottom lie just outside the button: one at (100, 20) of 24 by 22 gives {100, 20,
    // 124, 42}.
    return RECT{p.x(), p.y(), p.x() + button->width(), p.y() + button->height()};
}

LRESULT CMainToolbar::OnRightClick(POINT screenPoint, POINT cursor, UINT keyFlags) {
    const bool ctrl = (keyFlags & MK_CONTROL) != 0;
    const bool shift = (keyFlags & MK_SHIFT) != 0;
    if (ctrl) {
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, ID_TOOLBAR_CUSTOMIZE, "Customize...");
        // The label names the look that the command will switch to, not the present one.
        menu.AppendMenu(MF_STRING, ID_TOOLBAR_LOOK, m_flat ? "3D Look" : "Flat Look");
        menu.TrackPopupMenu(TPM_CENTERALIGN | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, m_frame);
        return 1;
    }
    // The first press of a double click arrives here as well. Doing nothing with Shift down lets a
    // Shift double click open the dialog without first running a button's command.
    if (shift) return 1;
    for (int i = 0; i < GetButtonCount(); ++i) {
        const RECT r = GetButtonScreenRect(i);
        // The empty rectangle of a hidden button contains no point, so such a button is passed
        // over without a test of its own.
        if (cursor.x < r.left || cursor.x >= r.right || cursor.y < r.top || cursor.y >= r.bottom) continue;
        const int command = GetCommandAt(i);
        if (command != 0 && m_frame != nullptr) m_frame->SendMessage(WM_COMMAND, static_cast<WPARAM>(command), 0);
        break;  // the first match; a separator does nothing
    }
    return 1;
}

LRESULT CMainToolbar::OnRightDoubleClick(UINT keyFlags) {
    if ((keyFlags & MK_SHIFT) != 0) RunCustomizeDialog();
    return 1;
}

bool CMainToolbar::OnCommand(UINT id) {
    if (id == ID_TOOLBAR_LOOK) {
        SetFlat(!m_flat);
        Redraw();
        return true;
    }
    if (id == ID_TOOLBAR_CUSTOMIZE) {
        RunCustomizeDialog();
        return true;
    }
    return false;
}

void CMainToolbar::RunCustomizeDialog() {
    if (!Exists()) return;
    CCustomizeToolbarDialog dialog;
    dialog.SetToolbar(this);
    dialog.DoModal();  // the frame does not look at the result
}

bool CMainToolbar::IsVisible() const { return m_bar != nullptr && m_bar->isVisible(); }

// A position out of range gives 0, the same as a separator, so callers need one test for both.
int CMainToolbar::GetCommandAt(int position) const {
    if (position < 0 || position >= GetButtonCount()) return 0;
    return m_buttons[static_cast<size_t>(position)].command;
}

// Command 0 is never found, since separators share it; when a command occurs twice, the first
// position wins.
int CMainToolbar::CommandToIndex(int command) const {
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].command == command && command != 0) return static_cast<int>(i);
    return -1;
}

// The target is the position after removal. With A B C D, moving 0 to 2 first leaves B C D and
// then gives B C A D.
void CMainToolbar::MoveButton(int from, int to) {
    const int n = GetButtonCount();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    const Button b = m_buttons[static_cast<size_t>(from)];
    m_buttons.erase(m_buttons.begin() + from);
    m_buttons.insert(m_buttons.begin() + to, b);
    Rebuild();
}

// An unchanged state causes no rebuild. Separators cannot be hidden this way, because
// CommandToIndex does not find command 0.
void CMainToolbar::HideButton(int command, bool hide) {
    const int i = CommandToIndex(command);
    if (i < 0 || m_buttons[static_cast<size_t>(i)].hidden == hide) return;
    m_buttons[static_cast<size_t>(i)].hidden = hide;
    Rebuild();
}

bool CMainToolbar::IsButtonHidden(int position) const {
    return position >= 0 && position < GetButtonCount() && m_buttons[static_cast<size_t>(position)].hidden;
}

DWORD CMainToolbar::GetButtonData(int position) const {
    if (position < 0 || position >= GetButtonCount()) return 0;
    return m_buttons[static_cast<size_t>(position)].data;
}

int CMainToolbar::GetImageAt(int position) const {
    if (position < 0 || position >= GetButtonCount()) return -1;
    return m_buttons[static_cast<size_t>(position)].image;
}

// May be called before Create: the value is kept, and the first Rebuild applies it.
void CMainToolbar::SetFlat(bool flat) {
    m_flat = flat;
    ApplyLook();
}

void CMainToolbar::Redraw() {
    if (m_bar != nullptr) m_bar->update();
}

RECT CMainToolbar::GetWindowRect() const {
    if (m_bar == nullptr) return RECT{0, 0, 0, 0};
    const QPoint p = m_bar->mapToGlobal(QPoint(0, 0));
    return RECT{p.x(), p.y(), p.x() + m_bar->width(), p.y() + m_bar->height()};
}

bool CMainToolbar::IsFloating() const { return m_bar != nullptr && m_bar->isFloating(); }

void CMainToolbar::Float(POINT at, DWORD) {
    if (m_bar == nullptr || m_window == nullptr) return;
    // Taking the bar out of the layout and giving it a new parent both hide it, so its visibility
    // is noted first and put back at the end.
    const bool shown = m_bar->isVisible();
    m_window->removeToolBar(m_bar);
    // The Tool flag makes the bar a window of its own, still owned by the main window, so the move
    // that follows is in screen coordinates.
    m_bar->setParent(m_window, Qt::Tool | Qt::FramelessWindowHint);
    m_bar->move(at.x, at.y);
    m_bar->setVisible(shown);
}

void CMainToolbar::Dock(UINT dockBarId) {
    if (m_bar == nullptr || m_window == nullptr) return;
    const bool shown = m_bar->isVisible();
    // Any id but the bottom dock bar's docks at the top. addToolBar also takes a floating bar back
    // into the main window's layout.
    m_window->addToolBar(dockBarId == AFX_IDW_DOCKBAR_BOTTOM ? Qt::BottomToolBarArea : Qt::TopToolBarArea, m_bar);
    m_bar->setVisible(shown);
}

RECT CMainToolbar::GetFrameRect() const {
    if (m_window == nullptr) return RECT{0, 0, 0, 0};
    const QRect g = m_window->frameGeometry();
    // QRect's right and bottom are the last pixels inside, so 1 is added: left 10 with width 100
    // has right() 109 and gives 110.
    return RECT{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
}
