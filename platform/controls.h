// The standard controls over Qt widgets, with the calls window code makes on them and the
// notifications they send their parent (or owner): WM_COMMAND with BN_, EN_, CBN_, LBN_ codes,
// WM_NOTIFY with NM_, LVN_, HDN_, TCN_, DTN_, MCN_ records, WM_HSCROLL / WM_VSCROLL. As the
// standard controls do, they notify for what the user does; settings made by code are silent
// (CB_SETCURSEL sends no CBN_SELCHANGE), except that an edit reports every change of its text.
//
// Each control can be made with Create, made by a dialog template, or take over a template's
// control (SubclassDlgItem, DDX_Control). Texts are shown as plain text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/widgetwnd.h"

class CImageList;
class QAbstractItemModel;
class QHeaderView;
class QLabel;
class QLineEdit;
class QComboBox;
class QRect;
class QString;
class QListWidget;
class QTreeView;
class QPlainTextEdit;

class CEdit : public CWidgetWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);
    // The most characters the edit takes; 0 for no limit of its own.
    void LimitText(int max = 0);
    void SetLimitText(int max) { LimitText(max); }
    int GetLimitText() const;
    // Selection from start to end (end -1: to the end; start -1: none).
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const std::string& text, BOOL canUndo = FALSE);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);
    void SetPasswordChar(char ch);
    int GetLineCount() const;
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
    void Clear() { SendMessage(WM_CLEAR); }

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void ApplyText() override;
    std::string ReadText() const override;
    void ApplyStyle(DWORD oldStyle) override;
    UINT CtlColorKind() const override;
    bool CanAdopt(QWidget* widget) const override;
    bool HasOwnContextMenu() const override { return true; }
    bool UsesBaseBackground() const override { return true; }
    void OnSubclassed() override;

private:
    void Connect();
    void ApplyStyleTo(QWidget* widget, DWORD oldStyle);
    QLineEdit* Line() const;
    QPlainTextEdit* Multi() const;
    bool m_settingText = false;
    int m_limit = 32767;
};

class CButton : public CWidgetWnd {
public:
    BOOL Create(const std::string& caption, DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetState() const;
    void SetState(BOOL highlight);
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    // Check boxes and radio buttons: their colours' background covers the label.
    bool UsesButtonBackground() const override;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    // Owner-drawn buttons (BS_OWNERDRAW) are drawn here when the parent passes WM_DRAWITEM back.
    virtual void DrawItem(DRAWITEMSTRUCT* dis);

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnPaint() override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void ApplyText() override;
    std::string ReadText() const override;
    void ApplyStyle(DWORD oldStyle) override;
    UINT CtlColorKind() const override;
    bool CanAdopt(QWidget* widget) const override;
    void OnSubclassed() override;

private:
    void Connect();
    void UncheckGroupSiblings();
    friend class ButtonAccess;
};

// A static text, frame or rectangle. Without SS_NOTIFY it is transparent to the mouse (clicks go
// to the window beneath), as static controls are.
class CStatic : public CWidgetWnd {
public:
    BOOL Create(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id = 0xFFFF);
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void ApplyText() override;
    void ApplyStyle(DWORD oldStyle) override;
    UINT CtlColorKind() const override { return CTLCOLOR_STATIC; }
    bool CanAdopt(QWidget* widget) const override;

private:
    void ApplyStyleTo(QLabel* label) const;
};

class CComboBox : public CWidgetWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, std::string& out) const;
    int GetLBText(int index, char* buffer) const;
    int GetLBTextLen(int index) const;
    // Searches after startAfter (-1: from the top), wrapping round; case does not matter.
    int FindString(int startAfter, const std::string& prefix) const;
    int FindStringExact(int startAfter, const std::string& text) const;
    int SelectString(int startAfter, const std::string& prefix);
    // With DDL_DRIVES, adds one entry "[-c-]" per drive (platform/drives.h); the index of the last
    // one added. The machine's files are not listed: without DDL_DRIVES it adds nothing (CB_ERR).
    int Dir(UINT attr, const std::string& wildcard);
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;
    BOOL LimitText(int max);
    BOOL SetEditSel(int start, int end);
    DWORD GetEditSel() const;

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void ApplyText() override;
    std::string ReadText() const override;
    UINT CtlColorKind() const override;
    bool CanAdopt(QWidget* widget) const override;
    bool UsesBaseBackground() const override { return true; }
    void OnSubclassed() override;
    QRect PlaceRect(const QRect& requested) override;

private:
    friend class ComboAccess;
    void Connect();
    int m_limit = 32767;  // what the user may type; text the program sets is not cut
    QComboBox* Combo() const;
    int SortedPosition(const std::string& text) const;
};

class CListBox : public CWidgetWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetSel(int index) const;
    int SetSel(int index, BOOL select = TRUE);
    int GetSelCount() const;
    int GetSelItems(int max, int* out) const;
    int GetText(int index, std::string& out) const;
    int GetText(int index, char* buffer) const;
    int GetTextLen(int index) const;
    int FindString(int startAfter, const std::string& prefix) const;
    int FindStringExact(int startAfter, const std::string& text) const;
    int SelectString(int startAfter, const std::string& prefix);
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    int GetTopIndex() const;
    int SetTopIndex(int index);
    // Tab stops in dialog units (none: every 32).
    BOOL SetTabStops(int count, const int* stops);

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    QWidget* PaintWidget() const override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    UINT CtlColorKind() const override { return CTLCOLOR_LISTBOX; }
    bool CanAdopt(QWidget* widget) const override;
    bool UsesBaseBackground() const override { return true; }
    void OnSubclassed() override;

private:
    void Connect();
    QListWidget* List() const;
    int SortedPosition(const std::string& text) const;
    bool m_quiet = false;
};

class CHeaderCtrl : public CWidgetWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);
    int GetItemCount() const;
    int InsertItem(int index, HDITEM* item);
    BOOL DeleteItem(int index);
    BOOL GetItem(int index, HDITEM* item) const;
    BOOL SetItem(int index, HDITEM* item);
    BOOL GetItemRect(int index, RECT* rect) const;
    BOOL GetOrderArray(int* order, int count) const;
    BOOL SetOrderArray(int count, const int* order);
    QHeaderView* Header() const;

protected:
    friend class CListCtrl;
    QWidget* CreateWidget(QWidget* parent) override;
    bool CanAdopt(QWidget* widget) const override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Drives a header another control made (a list view's).
    BOOL AttachExisting(QHeaderView* header, CWidgetWnd* parent, UINT id);

private:
    void Connect();
    void Notify(UINT code, int section, HDITEM* item = nullptr);
    // Set while the order is written by a caller: that is no drag of the user's.
    bool m_quietMoves = false;
};

using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);
using POSITION = void*;
inline constexpr int LVSCW_AUTOSIZE = -1;
inline constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;
inline constexpr int LVIR_BOUNDS = 0;
inline constexpr int LVIR_LABEL = 2;
inline constexpr UINT LVHT_NOWHERE = 0x0001;
inline constexpr UINT LVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT LVHT_ONITEM = 0x000E;

struct LVHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
};

// A report-view list. With LVS_OWNERDATA the parent supplies texts through LVN_GETDISPINFO. Its
// parent hears of a sideways scroll (LVN_ENDSCROLL) and of a column's new width (the header's
// HDN_ITEMCHANGED, passed on).
class CListCtrl : public CWidgetWnd {
public:
    CListCtrl();
    ~CListCtrl() override;
    BOOL Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);

    int InsertColumn(int col, const std::string& heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    int InsertColumn(int col, const LVCOLUMN* column);
    BOOL DeleteColumn(int col);
    BOOL GetColumn(int col, LVCOLUMN* column) const;
    BOOL SetColumn(int col, const LVCOLUMN* column);
    int GetColumnCount() const;
    BOOL SetColumnWidth(int col, int cx);
    int GetColumnWidth(int col) const;

    int InsertItem(int index, const std::string& text);
    int InsertItem(const LVITEM* item);
    // One row to append: its texts from column 0 and its item data.
    struct Row {
        std::vector<std::string> texts;
        DWORD_PTR data = 0;
    };
    // Appends the rows in one insertion, as InsertItem and SetItemText one cell at a time would
    // leave them (texts past the last column dropped) without a view update per cell. The index
    // of the first row; -1 for an owner-data list.
    int AppendItems(const std::vector<Row>& rows);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL SetItemText(int item, int subItem, const std::string& text);
    std::string GetItemText(int item, int subItem) const;
    int GetItemText(int item, int subItem, char* buffer, int max) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    BOOL GetItem(LVITEM* item) const;
    BOOL SetItem(const LVITEM* item);
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    // Check boxes (LVS_EX_CHECKBOXES): the item's state image 2 is checked.
    BOOL GetCheck(int item) const;
    BOOL SetCheck(int item, BOOL check = TRUE);
    int GetNextItem(int start, int flags) const;
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    UINT GetSelectedCount() const;
    int GetSelectionMark() const;
    int SetSelectionMark(int index);
    BOOL EnsureVisible(int item, BOOL partialOk);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL GetItemRect(int item, RECT* rect, UINT code) const;
    BOOL GetSubItemRect(int item, int subItem, int code, RECT* rect) const;
    // The item's row as a one-picture image list for a drag image (the caller deletes it);
    // upperLeft gets the row's top-left corner in client coordinates. Null for no such item.
    CImageList* CreateDragImage(int item, POINT* upperLeft);
    int HitTest(CPoint point, UINT* flags = nullptr) const;
    int SubItemHitTest(LVHITTESTINFO* info) const;
    DWORD SetExtendedStyle(DWORD exStyle);
    DWORD GetExtendedStyle() const { return m_listExStyle; }
    // The pictures of the items' images (LVSIL_SMALL); the list does not own it. The previous one.
    CImageList* SetImageList(CImageList* images, int which);
    BOOL SetBkColor(COLORREF color);
    BOOL SetTextColor(COLORREF color);
    BOOL SetTextBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    COLORREF GetTextColor() const { return m_textColor; }
    // Reorders the items by fn(item data 1, item data 2, data).
    BOOL SortItems(PFNLVCOMPARE fn, LPARAM data);
    // Owner-data lists: the number of rows the parent supplies.
    BOOL SetItemCount(int count);
    BOOL SetItemCountEx(int count, DWORD flags = 0) { (void)flags; return SetItemCount(count); }
    BOOL RedrawItems(int first, int last);
    BOOL Update(int item) { return RedrawItems(item, item); }
    CHeaderCtrl* GetHeaderCtrl();

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    QWidget* PaintWidget() const override;

    struct Model;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void ApplyStyle(DWORD oldStyle) override;
    UINT CtlColorKind() const override { return 0xFFFF; }
    bool CanAdopt(QWidget* widget) const override;
    void TakeStateFrom(CWidgetWnd* old) override;
    void OnSubclassed() override;

private:
    friend class ListAccess;
    void Connect();
    QTreeView* View() const;
    Model* M() const;
    void ApplyListStyle(QTreeView* view);
    QString DispInfoText(int row, int col);
    void SendItemChanged(int item, UINT oldState, UINT newState);
    void NotifyClick(UINT code, CPoint point);

    CHeaderCtrl* m_header = nullptr;
    LRESULT m_prepaint = CDRF_DODEFAULT;
    DWORD m_listExStyle = 0;
    COLORREF m_bkColor = RGB(255, 255, 255);
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_textBkColor = 0xFFFFFFFF;
    bool m_quiet = false;
    int m_selectionMark = -1;
    CPoint m_pressPoint;
    int m_pressItem = -1;
    bool m_dragSent = false;
    // A press on one of several selected rows keeps them selected until the release, so that
    // a drag carries them all; a release without a drag selects the pressed row alone.
    bool m_pressKeptSelection = false;
};

inline constexpr UINT TCHT_NOWHERE = 0x0001;
inline constexpr UINT TCHT_ONITEM = 0x0006;

// A tab strip (not a page container): items with texts, images and data, drawn here or, with
// TCS_OWNERDRAWFIXED, by the parent through WM_DRAWITEM.
class CTabCtrl : public CWidgetWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);
    int InsertItem(int index, const std::string& text);
    int InsertItem(int index, const TCITEM* item);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL GetItem(int index, TCITEM* item) const;
    BOOL SetItem(int index, const TCITEM* item);
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetCurFocus() const { return GetCurSel(); }
    BOOL GetItemRect(int index, RECT* rect) const;
    int HitTest(TCHITTESTINFO* info) const;
    CSize SetItemSize(CSize size);
    // The display area for a window rectangle (larger: the other way round).
    void AdjustRect(BOOL larger, RECT* rect) const;

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Draws the tabs (the widget's own painting); a derived strip may draw them its own way.
    virtual void DrawTabs(CDC& dc);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    bool CanAdopt(QWidget* widget) const override;

private:
    struct Item {
        std::string text;
        int image = -1;
        LPARAM data = 0;
    };
    std::vector<RECT> Layout() const;
    bool SelectByUser(int index);

    std::vector<Item> m_items;
    int m_cur = -1;
    CSize m_fixedSize;
};

class CSliderCtrl : public CWidgetWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);
    void SetRange(int min, int max, BOOL redraw = FALSE);
    void SetRangeMin(int min, BOOL redraw = FALSE);
    void SetRangeMax(int max, BOOL redraw = FALSE);
    void GetRange(int& min, int& max) const;
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int pos);
    int GetPos() const;
    int SetPageSize(int size);
    int SetLineSize(int size);
    void SetTicFreq(int freq);

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    UINT CtlColorKind() const override { return CTLCOLOR_STATIC; }
    bool CanAdopt(QWidget* widget) const override;
    void OnSubclassed() override;

private:
    void Connect();
    void Scroll(UINT code, int pos);
    int m_pendingAction = -1;
    bool m_moved = false;
    bool m_pressed = false;
};

// An up-down pair of arrows that steps a whole number within its range and shows it in its buddy
// (an edit): up adds one, down takes one, never past the range's ends.
class CSpinButtonCtrl : public CWidgetWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);
    CWidgetWnd* SetBuddy(CWidgetWnd* buddy);
    CWidgetWnd* GetBuddy() const { return m_pBuddy; }
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    // The position, clamped to the range, also written into the buddy.
    int SetPos(int pos);
    // The buddy's number when it holds one in the range, else the last position.
    int GetPos() const;
    // One step up (+1) or down (-1), as a click on an arrow.
    void Step(int delta);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    bool CanAdopt(QWidget* widget) const override;

private:
    CWidgetWnd* m_pBuddy = nullptr;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
};

class CProgressCtrl : public CWidgetWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos);
    int GetPos() const;
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();
    COLORREF SetBarColor(COLORREF color);

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    bool CanAdopt(QWidget* widget) const override;

private:
    // Shows the kept position once ms have passed, unless a show is already due.
    void ShowLater(QWidget* bar, DWORD ms);

    int m_step = 10;
    COLORREF m_barColor = 0xFFFFFFFF;
    // The position when the bar shows another one (less than a pixel behind, or its show due at
    // the end of the frame).
    int m_pos = 0;
    bool m_posAhead = false;
    DWORD m_shownAt = 0;  // the tick of the bar's last change
    bool m_showDue = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);  // for the show that is due
};

struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
inline constexpr DWORD SBS_HORZ = 0x0000;
inline constexpr DWORD SBS_VERT = 0x0001;

class CScrollBar : public CWidgetWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    int GetScrollPos() const;
    void SetScrollRange(int min, int max, BOOL redraw = TRUE);
    void GetScrollRange(int* min, int* max) const;
    BOOL SetScrollInfo(const SCROLLINFO* info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    bool CanAdopt(QWidget* widget) const override;

private:
    void Connect();
    int m_min = 0;
    int m_max = 0;
    UINT m_page = 0;
};

// The IP address control ("SysIPAddress32"): four fields of 0 to 255. Its text is "a.b.c.d";
// setting "0.0.0.0" (or an empty text) leaves every field blank, and a blank field reads as 0, so
// a blank control reads "0.0.0.0". A digit that fills a field, '.' or ' ' after a value, and the
// arrows at a field's edge move between the fields. Typing reports EN_CHANGE; code is silent.
class CIPAddressCtrl : public CWidgetWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);
    BOOL IsBlank() const;
    void ClearAddress();
    // The number of fields that are not blank.
    int GetAddress(BYTE& b1, BYTE& b2, BYTE& b3, BYTE& b4) const;
    int GetAddress(DWORD& address) const;
    void SetAddress(DWORD address);
    void SetAddress(BYTE b1, BYTE b2, BYTE b3, BYTE b4);
    void SetFieldFocus(WORD field);
    // A value outside the range is brought into it when it is read or the field is left.
    void SetFieldRange(int field, BYTE low, BYTE high);

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void ApplyText() override;
    std::string ReadText() const override;
    UINT CtlColorKind() const override { return CTLCOLOR_EDIT; }
    bool UsesBaseBackground() const override { return true; }
    bool CanAdopt(QWidget* widget) const override;
    void OnSubclassed() override;

private:
    void Connect();
    // The field's value in its range, or -1 when it is blank.
    int FieldValue(int field) const;
    BYTE m_low[4] = {0, 0, 0, 0};
    BYTE m_high[4] = {255, 255, 255, 255};
};

class CDateTimeCtrl : public CWidgetWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);
    // GDT_VALID, or GDT_NONE when a DTS_SHOWNONE control holds no date.
    DWORD GetTime(SYSTEMTIME* time) const;
    // Null: no date (DTS_SHOWNONE only).
    BOOL SetTime(const SYSTEMTIME* time);
    // A display format in the date-picker's letters ("dd-MMM-yyyy", "HH:mm").
    BOOL SetFormat(const std::string& format);
    BOOL SetRange(const SYSTEMTIME* min, const SYSTEMTIME* max);

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    UINT CtlColorKind() const override { return CTLCOLOR_EDIT; }
    bool UsesBaseBackground() const override { return true; }
    bool CanAdopt(QWidget* widget) const override;
    void OnSubclassed() override;

private:
    void Connect();
    bool m_quiet = false;
    bool m_none = false;
};

class CMonthCalCtrl : public CWidgetWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);
    // Creation at a point with the size the calendar needs.
    BOOL Create(DWORD style, const POINT& topLeft, CWidgetWnd* parent, UINT id);
    BOOL GetCurSel(SYSTEMTIME* date) const;
    BOOL SetCurSel(const SYSTEMTIME* date);
    BOOL SetRange(const SYSTEMTIME* min, const SYSTEMTIME* max);
    BOOL GetMinReqRect(RECT* rect) const;

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    bool CanAdopt(QWidget* widget) const override;
    void OnSubclassed() override;

private:
    void Connect();
    bool m_quiet = false;
};

namespace platform {

// A control of a dialog template's class name ("Button", "Edit", "Static", "ComboBox",
// "ListBox", "SysListView32", "SysTabControl32", "SysHeader32", "msctls_trackbar32",
// "msctls_progress32", "ScrollBar", "SysDateTimePick32", "SysMonthCal32"); null for a class
// the layer does not know.
std::unique_ptr<CWidgetWnd> MakeControl(const std::string& className);
// Creates it as made by the template: the control's own creation call for its class.
BOOL CreateControl(CWidgetWnd& control, const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent,
                   UINT id);

}  // namespace platform
