// The main frame's toolbar: the buttons of toolbar resource 128 with their pictures, tool tips and
// 32-bit data, their order and visibility, the flat or 3D look, and where the bar is docked. The
// settings code and the customisation dialog see it as IMainToolbar. It has no window until the
// first logon makes it. Its buttons send their commands to the frame, like the menu, and follow
// the frame's command enabling.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include "platform/imagelist.h"
#include "session/appregistry.h"

class CWidgetWnd;
class QMainWindow;

// The toolbar's control id, and the bar style's flat bit.
inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
inline constexpr DWORD TBSTYLE_FLAT = 0x0800;
// A button's data: offered for customisation and shown after logon.
inline constexpr DWORD kToolbarButtonAvailable = 0x40000000;
// The toolbar's look and its customisation (the Ctrl + right-click menu).
inline constexpr UINT ID_TOOLBAR_LOOK = 7027;
inline constexpr UINT ID_TOOLBAR_CUSTOMIZE = 7028;

class CMainToolbar : public IMainToolbar {
public:
    // frame: where the buttons' commands go; window: the frame's main window that docks the bar.
    CMainToolbar(CWidgetWnd* frame, QMainWindow* window);
    ~CMainToolbar() override;

    // Makes the bar (hidden) with the buttons of a toolbar resource; false when it exists already
    // or the resource is unknown.
    bool Create(UINT toolbarId);
    QToolBar* Bar() const { return m_bar; }

    // The data of the button of a command (nothing when there is none).
    void SetButtonData(int command, DWORD data);
    // Hides every button but the separators whose data lacks the available bit.
    void HideUnavailableButtons();
    // Enables each button as its command's enabling says now. The bar asks by itself while it
    // shows, the way the menu asks when it opens.
    void SetEnablingTest(std::function<bool(UINT)> test) { m_enabled = std::move(test); }
    void UpdateButtonStates();
    bool IsButtonEnabled(int position) const;
    // The screen rectangle of a shown button (empty for a hidden one or a position out of range).
    RECT GetButtonScreenRect(int position) const;

    // The frame's toolbar notifications. Right click: with Ctrl the look menu at the point, with
    // neither Ctrl nor Shift the command of the button under the cursor; right double click with
    // Shift the customisation dialog. keyFlags are MK_ flags; the result is 1.
    LRESULT OnRightClick(POINT screenPoint, POINT cursor, UINT keyFlags);
    LRESULT OnRightDoubleClick(UINT keyFlags);
    // Commands 7027 (look) and 7028 (customise); false for any other.
    bool HandlesCommand(UINT id) const { return id == ID_TOOLBAR_LOOK || id == ID_TOOLBAR_CUSTOMIZE; }
    bool OnCommand(UINT id);
    // The Customize Toolbar dialog, modal.
    void RunCustomizeDialog();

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
    DWORD GetButtonData(int position) const override;
    int GetImageAt(int position) const override;
    // The command's string after its line break.
    std::string GetTipText(int position) const override;
    const CImageList* GetImageList() const override { return &m_images; }
    bool IsFlat() const override { return m_flat; }
    void SetFlat(bool flat) override;
    void Redraw() override;

private:
    struct Button {
        int command = 0;
        bool hidden = false;
        DWORD data = 0;
        int image = -1;
    };
    class EventFilter;
    void Rebuild();
    void ApplyLook();

    CWidgetWnd* m_frame;
    QMainWindow* m_window;
    // The bar and its timer belong to the frame's window and may go before this object.
    QPointer<QToolBar> m_bar;
    QPointer<QTimer> m_updater;
    std::unique_ptr<EventFilter> m_filter;
    std::vector<Button> m_buttons;
    CImageList m_images;
    bool m_flat = true;
    std::function<bool(UINT)> m_enabled;
};
