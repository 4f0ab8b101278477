// CGridCtrl: the grid as a child window. The core (CGridCore) keeps the table, the geometry and
// the painting; this window is its host: a scroll area whose viewport is the client area, the
// column header control (id 1001) at its top, and the owner it notifies.
//
// A cell write invalidates only that cell's rectangle; Qt gathers the rectangles of one pass of
// the event loop into the paint event's region, and the paint handler redraws that region. So a
// window that writes thousands of cells a second repaints what changed, once per pass.
#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <string>
#include <vector>

#include "controls/gridcore.h"
#include "platform/controls.h"
#include "platform/messages.h"

class CBalloonTip;
class CGEdit;

// The copy command (Edit menu, Ctrl+C).
inline constexpr UINT ID_EDIT_COPY = 0xE122;

// An in-place editor's description (SetColumnEditor).
struct GRIDEDITOR {
    std::string text;
    int inputMode = 0;
    int completion = 0;
    int listSubMode = 0;
};

class CGridCtrl : public CWidgetWnd, public CGridCore, private IGridHost {
public:
    // Builds the model and, with a rectangle and a parent in the record, creates the window.
    explicit CGridCtrl(const GRIDCREATE& create);
    ~CGridCtrl() override;

    // 1 when the window exists.
    virtual BOOL Create(const RECT* rect, CWidgetWnd* parent, UINT id, DWORD style);
    CHeaderCtrl* GetHeaderCtrl() { return m_header.get(); }
    // The cell font's measure of text (for owners that size columns).
    using CGridCore::GetTextWidth;
    // The width a header section needs to show the title whole: the header font's measure and the
    // style's margins either side.
    int HeaderTitleWidth(const std::string& title) const;
    int SetNotifyHover(int on, UINT hoverMs = HOVER_DEFAULT);
    int ShowHeader(int show);
    // Puts text on the clipboard in the grid's name (the export of a block).
    bool PutClipboardText(const std::string& text) override;

    // In-place editing of a row: one editor per column that has one.
    int SetColumnEditor(int column, const GRIDEDITOR* editor);
    CGEdit* GetColumnEditor(int column) const;
    int RemoveColumnEditor(int column);
    void BeginRowEdit(int row, int y = -1);
    void EndRowEdit(bool save) override;
    void FocusNextEditor(int column);
    void OnEditCopy() { CopyBlock(); }
    // Tooltips in a balloon instead of the ordinary tip; the old setting.
    int EnableBalloonTip(int flag);
    CBalloonTip* GetBalloonTip() const { return m_balloon.get(); }
    // The tooltip for a point of the grid's client area (header item -1) or a header item: shown
    // in the balloon or as the ordinary tip. 1 when there was a text.
    int OnToolTipNeedText(int headerItem, CPoint point, CPoint screenPoint);
    // The customisation dialog of header commands 71 and 72 lives above the controls: the shell
    // installs what runs it (column mode, or freeze mode). Without one the commands do nothing.
    using CustomizeRunner = std::function<void(CGridCtrl& grid, bool freezeMode)>;
    static void SetCustomizeRunner(CustomizeRunner runner);

    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseHover(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT nChar, UINT repeat, UINT flags) override;
    void OnVScroll(UINT code, UINT pos, CWidgetWnd* scrollBar) override;
    void OnHScroll(UINT code, UINT pos, CWidgetWnd* scrollBar) override;
    void OnTimer(UINT id) override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    LRESULT OnNcHitTest(CPoint screenPoint) override;

    QWidget* ClientWidget() const override;
    QWidget* PaintWidget() const override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    // IGridHost
    HWND GridHandle() const override { return GetSafeHwnd(); }
    LRESULT SendNotify(GRIDNOTIFY* note) override;
    void PostToOwner(UINT msg, WPARAM wParam, LPARAM lParam) override;
    RECT ClientRect() const override;
    void InvalidateArea(const RECT* rect) override;
    void InvalidateAreas(const std::vector<RECT>& rects) override;
    void UpdateNow() override;
    void DrawCell(int row, int column, const RECT& rect) override;
    int TextWidth(const std::string& text, const CFont* font) override;
    void ShowBar(int bar, bool show) override;
    void SetBarRange(int bar, int min, int max, int page) override;
    void SetBarPos(int bar, int pos) override;
    void HeaderInsertItem(int index, int width, const std::string& title) override;
    void HeaderDeleteItem(int index) override;
    void HeaderSetItemWidth(int index, int width) override;
    void HeaderSetTitle(int index, const std::string& title) override;
    void HeaderSetOrder(const std::vector<int>& order) override;
    std::vector<int> HeaderOrder() const override;
    void PlaceHeader(const RECT& rect) override;
    void HeaderShow(bool show) override;
    void HeaderEnableDrag(bool on) override;
    void StartTimer(UINT id, UINT ms) override { CWnd::SetTimer(id, ms); }
    void StopTimer(UINT id) override { CWnd::KillTimer(id); }
    void FocusGrid() override { SetFocus(); }
    void CaptureMouse(bool on) override;
    SHORT KeyState(int vk) const override;
    void PostToSelf(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void ShowMessage(const std::string& text) override;
    int AskYesNo(const std::string& text) override;
    void ShowHeaderMenu() override;
    void RunCustomize(bool freezeMode) override;
    void ColumnsRemoved(int count) override;
    void WireScrollBars();

    class Area;
    Area* ScrollArea() const;

    std::unique_ptr<CHeaderCtrl> m_header;
    // An editor may be in its own handler when its column goes: it is deleted once idle.
    std::vector<std::unique_ptr<CGEdit, platform::WindowDeleter>> m_editors;
    std::unique_ptr<CBalloonTip> m_balloon;
    std::unique_ptr<QObject> m_tipFilter;
    // Set while the grid writes its header, whose change notifications then are its own doing.
    bool m_writingHeader = false;
};
