#include "shell/maintoolbar.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

#include <algorithm>

CMainToolbar::~CMainToolbar() = default;  // the bar belongs to the frame's window

bool CMainToolbar::Create(const std::vector<int>& commands) {
    if (m_bar != nullptr || m_frame == nullptr) return false;
    m_bar = new QToolBar(m_frame);
    m_bar->setObjectName("maintoolbar");
    m_bar->setMovable(true);
    m_frame->addToolBar(Qt::TopToolBarArea, m_bar);
    m_bar->hide();
    for (int command : commands) m_buttons.push_back({command, false});
    Rebuild();
    return true;
}

void CMainToolbar::Rebuild() {
    if (m_bar == nullptr) return;
    m_bar->clear();
    for (const Button& b : m_buttons) {
        if (b.command == 0) {
            m_bar->addSeparator()->setVisible(!b.hidden);
            continue;
        }
        QAction* action = m_bar->addAction(QString::number(b.command));
        action->setData(b.command);
        action->setVisible(!b.hidden);
    }
}

bool CMainToolbar::IsVisible() const { return m_bar != nullptr && m_bar->isVisible(); }

int CMainToolbar::GetCommandAt(int position) const {
    if (position < 0 || position >= GetButtonCount()) return 0;
    return m_buttons[static_cast<size_t>(position)].command;
}

int CMainToolbar::CommandToIndex(int command) const {
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].command == command && command != 0) return static_cast<int>(i);
    return -1;
}

void CMainToolbar::MoveButton(int from, int to) {
    const int n = GetButtonCount();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    const Button b = m_buttons[static_cast<size_t>(from)];
    m_buttons.erase(m_buttons.begin() + from);
    m_buttons.insert(m_buttons.begin() + to, b);
    Rebuild();
}

void CMainToolbar::HideButton(int command, bool hide) {
    const int i = CommandToIndex(command);
    if (i < 0) return;
    m_buttons[static_cast<size_t>(i)].hidden = hide;
    Rebuild();
}

bool CMainToolbar::IsButtonHidden(int position) const {
    return position >= 0 && position < GetButtonCount() && m_buttons[static_cast<size_t>(position)].hidden;
}

RECT CMainToolbar::GetWindowRect() const {
    if (m_bar == nullptr) return RECT{0, 0, 0, 0};
    const QPoint p = m_bar->mapToGlobal(QPoint(0, 0));
    return RECT{p.x(), p.y(), p.x() + m_bar->width(), p.y() + m_bar->height()};
}

bool CMainToolbar::IsFloating() const { return m_bar != nullptr && m_bar->isFloating(); }

void CMainToolbar::Float(POINT at, DWORD) {
    if (m_bar == nullptr || m_frame == nullptr) return;
    m_frame->removeToolBar(m_bar);
    m_bar->setParent(m_frame, Qt::Tool | Qt::FramelessWindowHint);
    m_bar->move(at.x, at.y);
    m_bar->show();
}

void CMainToolbar::Dock(UINT dockBarId) {
    if (m_bar == nullptr || m_frame == nullptr) return;
    m_frame->addToolBar(dockBarId == AFX_IDW_DOCKBAR_BOTTOM ? Qt::BottomToolBarArea : Qt::TopToolBarArea, m_bar);
}

RECT CMainToolbar::GetFrameRect() const {
    if (m_frame == nullptr) return RECT{0, 0, 0, 0};
    const QRect g = m_frame->frameGeometry();
    return RECT{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
}
