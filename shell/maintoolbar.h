// The main frame's toolbar as the settings code sees it (IMainToolbar): its buttons by command id,
// their order and visibility, and whether it is docked. The buttons themselves are added by the
// menu commands' toolbar; before that the bar has no window.
#pragma once

#include <vector>

#include "session/appregistry.h"

class QMainWindow;
class QToolBar;

class CMainToolbar : public IMainToolbar {
public:
    explicit CMainToolbar(QMainWindow* frame) : m_frame(frame) {}
    ~CMainToolbar() override;

    // Makes the bar with buttons for these command ids (0: a separator); false when it exists.
    bool Create(const std::vector<int>& commands);
    QToolBar* Bar() const { return m_bar; }

    bool Exists() const override { return m_bar != nullptr; }
    bool IsVisible() const override;
    int GetButtonCount() const override { return static_cast<int>(m_buttons.size()); }
    int GetCommandAt(int position) const override;
    int CommandToIndex(int command) const override;
    void MoveButton(int from, int to) override;
    void HideButton(int command, bool hide) override;
    bool IsButtonHidden(int position) const override;
    RECT GetWindowRect() const override;
    bool IsFloating() const override;
    void Float(POINT at, DWORD align) override;
    void Dock(UINT dockBarId) override;
    RECT GetFrameRect() const override;

private:
    struct Button {
        int command;
        bool hidden;
    };
    void Rebuild();

    QMainWindow* m_frame;
    QToolBar* m_bar = nullptr;
    std::vector<Button> m_buttons;
};
