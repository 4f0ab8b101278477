/*
 * Lets the user reorder, show and hide the buttons of a toolbar and choose between its flat and 3D
 * look. OnInitDialog lists the buttons that may be customised, plus the separators, and remembers
 * every button's command by index. Moves change the toolbar at once, and OnCancel undoes them from
 * the remembered commands. Visibility and look wait for OnOK, which relies on the list and the
 * listed buttons being in the same order.
 */
#include "config/customizetoolbar.h"

#include <string>
#include <utility>

#include "config/listentries.h"
#include "platform/controls.h"
#include "platform/imagelist.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/appregistry.h"

using namespace resources;

namespace {

// Buttons the user may customise carry this in their data.
constexpr DWORD kAvailableBit = 0x40000000;

// Separators have command 0 and are listed whatever their data says. Filling the list and OnOK
// must use this same test, or entries and buttons would no longer pair up.
bool Listed(const IMainToolbar& toolbar, int index) {
    return toolbar.GetCommandAt(index) == 0 || (toolbar.GetButtonData(index) & kAvailableBit) != 0;
}

}  // namespace

CCustomizeToolbarDialog::CCustomizeToolbarDialog(CWidgetWnd* parent) : CDialog(IDD_CUSTOMIZE_TOOLBAR, parent) {}

CCustomizeToolbarDialog::~CCustomizeToolbarDialog() = default;

CListCtrl* CCustomizeToolbarDialog::List() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_TOOLBAR_LIST)); }

BOOL CCustomizeToolbarDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    CListCtrl* list = List();
    if (m_toolbar == nullptr || !m_toolbar->Exists() || list == nullptr) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    RECT client{};
    list->GetClientRect(&client);
    list->InsertColumn(0, "Toolbar Button", LVCFMT_LEFT, client.right - client.left);
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_CHECKBOXES);
    list->SetImageList(const_cast<CImageList*>(m_toolbar->GetImageList()), LVSIL_SMALL);

    const int n = m_toolbar->GetButtonCount();
    m_commands.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        const int command = m_toolbar->GetCommandAt(i);
        // Stored for unlisted buttons too, so that OnCancel can restore all positions.
        m_commands[static_cast<size_t>(i)] = command;
        if (!Listed(*m_toolbar, i)) continue;
        LVITEM item{};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
        item.iItem = list->GetItemCount();
        // The item only points to this text, so the string has to live until InsertItem returns.
        std::string text = command == 0 ? " -------" : " " + m_toolbar->GetTipText(i);
        item.pszText = text.data();
        item.iImage = command == 0 ? -1 : m_toolbar->GetImageAt(i);
        // The toolbar index goes with the entry, since unlisted buttons make it differ from the
        // entry's number.
        item.lParam = i;
        const int entry = list->InsertItem(&item);
        list->SetCheck(entry, !m_toolbar->IsButtonHidden(i));
    }
    CheckRadioButton(IDC_TOOLBAR_3D, IDC_TOOLBAR_FLAT, m_toolbar->IsFlat() ? IDC_TOOLBAR_FLAT : IDC_TOOLBAR_3D);
    return TRUE;
}

BOOL CCustomizeToolbarDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case IDC_TOOLBAR_UP: MoveSelected(-1); return TRUE;
    case IDC_TOOLBAR_DOWN: MoveSelected(+1); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

void CCustomizeToolbarDialog::MoveSelected(int d) {
    CListCtrl* list = List();
    if (list == nullptr || m_toolbar == nullptr) return;
    const int s = list->GetSelectionMark();
    if (d < 0 && s <= 0) return;
    if (d > 0 && (s < 0 || s >= list->GetItemCount() - 1)) return;
    // Both indexes are read before the entries are swapped. With button 1 unlisted, entries 0, 1
    // and 2 stand for buttons 0, 2 and 3, so moving entry 1 up moves button 2 to 0.
    const int from = static_cast<int>(list->GetItemData(s));
    const int to = static_cast<int>(list->GetItemData(s + d));

    SwapListEntries(*list, s, s + d);
    m_toolbar->MoveButton(from, to);
}

void CCustomizeToolbarDialog::OnOK() {
    CListCtrl* list = List();
    if (m_toolbar != nullptr && list != nullptr) {
        // The k-th listed button goes with entry k.
        int entry = 0;
        for (int i = 0; i < m_toolbar->GetButtonCount() && entry < list->GetItemCount(); ++i) {
            if (!Listed(*m_toolbar, i)) continue;
            const int command = m_toolbar->GetCommandAt(i);
            // A separator has no command to hide it by, but it still uses up its entry below.
            if (command != 0) m_toolbar->HideButton(command, list->GetCheck(entry) == FALSE);
            ++entry;
        }
        m_toolbar->SetFlat(IsDlgButtonChecked(IDC_TOOLBAR_FLAT) == BST_CHECKED);
        if (!m_toolbar->IsFloating()) {
            // Docked again on its half of the screen, so the frame lays it out anew.
            const RECT rc = m_toolbar->GetWindowRect();
            int width = 0, height = 0;
            CAppRegistry::GetScreenSize(&width, &height);
            // The position was read above because floating the bar moves it.
            m_toolbar->Float(POINT{0, 0}, CBRS_ALIGN_TOP);
            // On a screen 1080 high, a bar whose top is at 700 lies below 540 and docks at the
            // bottom; one at 30 docks at the top.
            m_toolbar->Dock(height / 2 < rc.top ? AFX_IDW_DOCKBAR_BOTTOM : AFX_IDW_DOCKBAR_TOP);
        }
        m_toolbar->Redraw();
    }
    CDialog::OnOK();
}

void CCustomizeToolbarDialog::OnCancel() {
    if (m_toolbar != nullptr) {
        // Restores from left to right, looking each button up by command because earlier moves
        // shift the indexes. Separators share command 0 and cannot be found that way; a command no
        // longer on the bar is skipped.
        for (size_t i = 0; i < m_commands.size(); ++i) {
            if (m_commands[i] == 0) continue;
            const int now = m_toolbar->CommandToIndex(m_commands[i]);
            if (now >= 0) m_toolbar->MoveButton(now, static_cast<int>(i));
        }
    }
    CDialog::OnCancel();
}
