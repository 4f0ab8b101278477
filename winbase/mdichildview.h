// CMDIChildView: the base of every view an MDI child frame hosts. It gives the views one set of
// virtual operations through which the frame, the main frame and the keyboard reach any of them,
// slots of child controls and labels made by its control factory, the keyboard routing among those
// controls (Tab, Enter, Escape, arrows), the rule that Escape hides the window, and forwarders to
// the frame's pane and caption operations, so that window classes never call the frame directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "platform/widgetwnd.h"
#include "session/appsession.h"
#include "winbase/controlfactory.h"

class CBrush;
class CMDIChild;
struct ORDER_ACTION_REQUEST;

// The command id of a frame's view.
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

// What the factory asks of the message window's views once both panes exist.
class IMessageGridView {
public:
    virtual ~IMessageGridView() = default;
    virtual void RefreshMessageGrid(int reset) = 0;
};

// The full message window's list, which the frame layout helper sizes to whole rows.
class IFullMessageList {
public:
    virtual ~IFullMessageList() = default;
    virtual void MoveMessageList(const RECT& rect) = 0;
};

class CMDIChildView : public CWidgetWnd, public ISessionFrame {
public:
    // type: the window-type id; the two counts: the controls the view manages (their sum).
    explicit CMDIChildView(int windowType = -1, int controlCount = 0, int secondCount = 0);
    ~CMDIChildView() override;

    // ---- the view operations, in the order the frames and windows rely on ----
    virtual BOOL SetTitle(const std::string& text);
    virtual void SetReturnFocus(int value);
    virtual BOOL OpenView(WPARAM wParam, LPARAM lParam);
    virtual BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request);
    // Fills the frame's layout block; the base only keeps the frame from being shown by itself.
    virtual void SetFrameState();
    virtual void OnActivatePane(int value);
    // The view's state for a theme file; its length (0: none).
    virtual uint16_t GetStateBlock(std::vector<uint8_t>* block);
    // Takes back what GetStateBlock gave (none: the window's default layout); the base refreshes
    // the view and hides it when it is not the frame's active view. Overrides call it last.
    virtual void ApplyThemeState(const uint8_t* data, size_t size);
    virtual BOOL SaveSettings();
    virtual BOOL LoadSettings(int value);
    // -1: the window takes no part in themes.
    virtual int GetNumericId();
    virtual void OnFrameScrollBar();
    virtual void OnEnterKey(UINT id, UINT keyFlags);
    virtual void OnSelectKey(UINT id);
    virtual void OnControlKey(UINT id, UINT key, UINT keyFlags);
    virtual void OnDefaultAction();
    virtual void HideView();
    virtual void OnSelectionChange(UINT id);
    virtual void OnControlClick(UINT keyFlags, int x, int y);
    virtual void OnClickAt(int x, int y);
    // The commands of the menus and keys the view handles itself (none by default).
    virtual bool HandlesCommand(UINT /*id*/) const { return false; }

    // ---- creation by the frame ----
    // The view's window in its frame (child, visible, border), control id AFX_IDW_PANE_FIRST.
    BOOL CreateView(CWidgetWnd* frame, DWORD style = 0x50800000, const RECT& rect = RECT{0, 0, 0, 0});
    void SetBackgroundBrush(uint8_t kind, COLORREF colour);

    // ---- members the frame and the windows read ----
    CMDIChild* GetFrame() const { return m_pFrame; }
    void SetFrame(CMDIChild* frame) { m_pFrame = frame; }
    int GetWindowType() const { return m_nWindowType; }
    int GetPaneId() const { return m_nPaneId; }
    void SetPaneId(int id) { m_nPaneId = id; }
    const std::string& GetTitle() const { return m_strTitle; }
    COLORREF GetBackgroundColour() const { return m_crBackground; }
    COLORREF GetTextColour() const { return m_crText; }
    void SetTabColours(COLORREF background, COLORREF text) {
        m_crBackground = background;
        m_crText = text;
    }
    int GetPricePrecision() const { return m_nPricePrecision; }
    void SetPrecision(int decimals) { m_nPricePrecision = decimals; }

    // ---- controls ----
    BOOL CreateButton(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, int slot);
    BOOL CreateEdit(const GEDIT_CREATE& create);
    BOOL CreateLabel(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, int font,
                     COLORREF textColour, COLORREF backColour, int slot);
    int GetControlCount() const { return m_nControlCount[0] + m_nControlCount[1]; }
    CWidgetWnd* GetControl(int slot) const;
    CWidgetWnd* GetLabel(int slot) const;
    // The label of slot shows text, or (shown false) is emptied and hidden; a label already so is
    // left alone, so a status line set twice in one key press costs only what changed.
    void SetLabelShown(int slot, const std::string& text, bool shown = true);
    void LimitControlText(int slot, int limit);
    int AddEditItem(int slot, const std::string& text, int number);
    int SelectEditItem(int slot, const std::string& text, int option1, int option2);
    void ClearEditItems(int slot);
    void SetEditListWrap(int slot, int flag);
    void SetEditInputMode(int slot, int mode);
    // Moves the focus from the control with that id to the next (Shift: the previous) one.
    void FocusNextControl(UINT id);
    const CControlFactory& ControlFactory() const { return m_ControlFactory; }

    // ---- the frame's operations, forwarded ----
    int AddFramePane(int switchTo);
    int RemoveFramePane(int paneId, int destroy);
    int StartFrameTabRename(int index);
    int GetFrameClickedTab() const;
    int GetFramePaneIndex() const;
    int GetFramePaneIdAt(int index) const;
    int SelectAdjacentFramePane(int direction, int wrap);
    int ShowFrameTabs();
    int HideFrameTabs(int keepFrameSize);
    int AreFrameTabsVisible() const;
    int IsFrameTabBarOn() const;
    int HasFrameCaption() const;
    int SetFrameTickerMode(int value);
    int SetFramePaneOption(int value);
    void ToggleFrameCaption(int extra);
    void ApplyCaptionState();

    // ---- the session's view of the view ----
    CWnd* GetSessionFrame() override;
    uint8_t GetZOrderLevel() const override;
    bool IsFrameVisible() const override;
    bool IsFrameEnabled() const override;
    void EnableFrame(bool enable) override;
    void FocusFrameView() override;
    void ActivateFrame(int show) override;
    CWnd* GetSessionView() override { return this; }
    int GetSessionViewType() const override { return m_nWindowType; }
    bool GetDefaultFocusOnShow() const override;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnPaint() override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    LRESULT OnNcHitTest(CPoint screenPoint) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // A slot a creation may use: within the array and empty.
    // A control whose handler is running when the view goes is deleted once that handler returns.
    using ControlPtr = std::unique_ptr<CWidgetWnd, platform::WindowDeleter>;
    bool FreeSlot(int slot, const std::vector<ControlPtr>& table) const;

    int32_t m_nPricePrecision = 0;
    CMDIChild* m_pFrame = nullptr;
    std::unique_ptr<CBrush> m_pCtlBrush;
    int32_t m_nWindowType = -1;
    int32_t m_nPaneId = 0;
    std::string m_strTitle;
    COLORREF m_crBackground;
    COLORREF m_crText = 0;
    CControlFactory m_ControlFactory;
    int32_t m_nControlCount[2] = {0, 0};
    std::vector<ControlPtr> m_Controls;
    std::vector<ControlPtr> m_Labels;
    std::unique_ptr<CBrush> m_pBackground;
};
