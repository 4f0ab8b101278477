/*
 * Lets the user hide, show and reset list columns from a menu on the header, and paints rows in
 * colours taken from their item data. A right click on the header reaches OnNotify, which opens
 * the menu; the chosen command comes back through OnCommand to OnColumnCommand, which changes the
 * widths. A hidden column is simply one of width 0, so no separate visibility state is kept.
 * Painting requests come in through OnChildNotify, and CustomDraw answers them stage by stage.
 */
#include "controls/zplistctrl.h"

#include <QCursor>

#include "platform/menu.h"

namespace {
// A command id is 25 plus the column index, which leaves room for columns 0 to 24. Id 50 follows
// directly, so OnCommand can test one unbroken range.
constexpr UINT kFirstColumnCommand = 25;
constexpr UINT kLastColumnCommand = 49;
constexpr UINT kOriginalSize = 50;
}  // namespace

CZPListCtrl::~CZPListCtrl() = default;

void CZPListCtrl::ModifyListFlags(DWORD add, DWORD remove) { m_flags = add | (remove == 0 ? (m_flags & 1) : 0); }

std::string CZPListCtrl::GetColumnWidths() {
    CHeaderCtrl* header = GetHeaderCtrl();
    if (header == nullptr) return {};
    std::string out;
    const int count = header->GetItemCount();
    // A hidden column is written as "0,", so the text records visibility as well as width.
    for (int i = 0; i < count; ++i) out += std::to_string(GetColumnWidth(i)) + ",";
    return out;
}

void CZPListCtrl::OnColumnCommand(UINT id) {
    CHeaderCtrl* header = GetHeaderCtrl();
    if (id == kOriginalSize) {
        if (header == nullptr) return;
        const int count = header->GetItemCount();
        // A list of 25 columns has one extra column of width 20 in front; the widths after it are
        // those of the narrow table, shifted by one. Columns past the table get 55.
        const bool wide = count == 25;
        static const int kWide[] = {20, 60, 70, 70, 55, 30};
        static const int kNarrow[] = {60, 70, 70, 55, 30};
        const int last = wide ? 24 : 23;
        for (int c = 0; c < count && c <= last; ++c) {
            int w = 55;
            if (wide && c < 6) w = kWide[c];
            else if (!wide && c < 5) w = kNarrow[c];
            SetColumnWidth(c, w);
        }
        return;
    }
    if (id < kFirstColumnCommand || id > kLastColumnCommand) return;
    const int c = static_cast<int>(id - kFirstColumnCommand);
    if (c >= GetColumnCount()) return;
    // Hiding forgets the old width: a column shown again gets 55, or 20 when it is the first of
    // 25.
    if (GetColumnWidth(c) > 0) SetColumnWidth(c, 0);
    else SetColumnWidth(c, GetColumnCount() == 25 && c == 0 ? 20 : 55);
}

void CZPListCtrl::ShowColumnMenu() {
    CHeaderCtrl* header = GetHeaderCtrl();
    CMenu menu;
    if (header == nullptr || !menu.CreatePopupMenu()) return;
    const int count = header->GetItemCount();
    for (int i = 0; i < count; ++i) {
        // Zeroed first, so a header item whose text cannot be read still gives a valid, empty menu
        // title.
        char title[257] = {};
        HDITEM item{};
        item.mask = HDI_TEXT;
        item.pszText = title;
        item.cchTextMax = 256;
        header->GetItem(i, &item);
        menu.AppendMenu(MF_STRING | (GetColumnWidth(i) > 0 ? MF_CHECKED : 0), kFirstColumnCommand + static_cast<UINT>(i),
                        title);
    }
    menu.AppendMenu(MF_STRING, kOriginalSize, "Set Original Size");
    const QPoint at = QCursor::pos();
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, at.x(), at.y(), this);
}

BOOL CZPListCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (id >= kFirstColumnCommand && id <= kOriginalSize) {
        OnColumnCommand(id);
        return TRUE;
    }
    return CListCtrl::OnCommand(wParam, lParam);
}

BOOL CZPListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    CHeaderCtrl* header = GetHeaderCtrl();
    if (hdr != nullptr && header != nullptr && hdr->hwndFrom == header->GetSafeHwnd()) {
        // A click on a column header does nothing: it goes no further.
        if (hdr->code == HDN_ITEMCLICK) {
            if (result) *result = TRUE;
            return TRUE;
        }
        if (hdr->code == NM_RCLICK) ShowColumnMenu();
    }
    return CListCtrl::OnNotify(wParam, lParam, result);
}

BOOL CZPListCtrl::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (msg == WM_NOTIFY && hdr != nullptr && hdr->code == NM_CUSTOMDRAW) {
        const LRESULT r = CustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
        if (result) *result = r;
        return TRUE;
    }
    return CListCtrl::OnChildNotify(msg, wParam, lParam, result);
}

LRESULT CZPListCtrl::CustomDraw(NMLVCUSTOMDRAW& cd) const {
    if (!(m_flags & 1)) return CDRF_DODEFAULT;
    switch (cd.nmcd.dwDrawStage) {
    // Each stage has to ask for the next one, from list to item to subitem. Returning the default
    // here would end custom drawing before a row colour is set.
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        cd.clrText = RGB(0, 0, 0);
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        // Item data must be 0 or point to a record that stays alive as long as the row can be
        // painted.
        const auto* record = reinterpret_cast<const COLORREF*>(cd.nmcd.lItemlParam);
        cd.clrTextBk = record != nullptr ? *record : m_defaultRowColor;
        return CDRF_DODEFAULT;
    }
    default: return CDRF_DODEFAULT;
    }
}
