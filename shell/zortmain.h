// CZORTMain: the terminal's one MDI main frame, a main window whose client is the MDI area that
// holds the child frames. It is registered as the window of type 0, keeps the accelerator table in
// force, and shows the product, version and clock in its caption.
#pragma once

#include <memory>
#include <string>

#include <QWidget>

#include "platform/widgetwnd.h"
#include "resources/resources.h"

class CMainToolbar;
class QMenu;
class QMainWindow;
class QMdiArea;

// The caption repaint request of the application clock.
inline constexpr UINT WM_NCPAINT = 0x0085;
// Commands the main frame handles itself.
inline constexpr UINT ID_APP_ABOUT = 32798;
inline constexpr UINT ID_APP_LOGOUT = 32803;
inline constexpr UINT ID_SYSTEM_CONFIGURATION = 32771;

class CZORTMain : public CWidgetWnd {
public:
    CZORTMain();
    ~CZORTMain() override;

    // The frame window: caption, system menu and minimise box, over the whole screen. False when
    // it could not be made.
    BOOL CreateFrame();

    QMainWindow* MainWindow() const;
    QMdiArea* MdiArea() const { return m_pMdiArea; }
    QWidget* ClientWidget() const override;

    // The accelerator table in force (143 before logon, 128 while a market is logged on).
    void SetAcceleratorTable(UINT id) { m_nAccelerators = id; }
    UINT GetAcceleratorTable() const { return m_nAccelerators; }

    // The caption as the window shows it: the product, the version before logon, the clock.
    std::string BuildCaptionText() const;
    // Puts a menu (a menu resource) on the frame's menu bar; its items send WM_COMMAND here.
    BOOL LoadMenuBar(UINT menuId);
    // Takes the logged-on menu off the frame.
    void RemoveLoggedOnMenu();
    // Whether a command is offered now: the active view or frame, this frame or the application
    // handles it and its enabling allows it. Menu items follow it; a refused command does nothing.
    bool IsCommandEnabled(UINT id) const;
    // Offers a key to the accelerator table in force; TRUE when it became a command.
    BOOL TranslateAccelerator(MSG* msg);
    // The about box, modal.
    void OnAbout();
    CMainToolbar* Toolbar() const { return m_pToolbar.get(); }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnClose() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The caption painter (the window-text form: the system draws the text).
    void OnNcPaint();

private:
    QMdiArea* m_pMdiArea = nullptr;
    std::unique_ptr<CMainToolbar> m_pToolbar;
    UINT m_nAccelerators = resources::IDR_PRELOGON_KEYS;
};
