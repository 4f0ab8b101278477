/*
 * Searches the asset master by the beginning of a name, lists what it finds and hands the rows the
 * user selects to a market watch; a second page lists assets with their precision. A search
 * empties the list, runs the query and stores each asset's token as the row's item data. Sending
 * reads the tokens back from that item data, so the visible text is never parsed. The buttons
 * follow the search result and the list's notifications, while the handlers test the selection
 * again themselves. Without a session or a database the lists stay empty.
 */
#include "inquiry/assetlist.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "inquiry/combinationlist.h"
#include "inquiry/waitcursor.h"
#include "ldb/masterreadkeys.h"
#include "ldb/razevurodb.h"
#include "marketwatch/marketwatch.h"
#include "platform/controls.h"
#include "resources/resources.h"
#include "session/appsession.h"

using namespace resources;

namespace {

constexpr const char* kAssetCategory = "ASSET";
// The search reads at most this much of the name typed.
constexpr size_t kAssetPrefixLimit = 21;

// The length is bounded by the field, so a name that fills it with no closing zero is still read
// correctly.
std::string AssetNameOf(const ldb_asset_info& a) { return std::string(a.cAssetName, strnlen(a.cAssetName, sizeof a.cAssetName)); }

// A null list is accepted, so callers can pass the result of List() untested. The new styles are
// added to those the control already has.
void StyleAssetList(CListCtrl* list, const std::vector<std::pair<const char*, int>>& columns) {
    if (list == nullptr) return;
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES);
    for (size_t i = 0; i < columns.size(); ++i)
        list->InsertColumn(static_cast<int>(i), columns[i].first, LVCFMT_LEFT, columns[i].second);
}

}  // namespace

// ---- the asset list ----

CAssetList::CAssetList() : CPropertyPage(IDD_ASSET_LIST) {}

// The session's table holds a pointer to this page, so the entry is cleared here as well as on
// WM_DESTROY. The session test covers a page that outlives the session.
CAssetList::~CAssetList() {
    if (SessionExists()) gApp.ClearDialog(this);
}

// Null both when the control does not exist and when it is of another class, so callers test the
// result.
CListCtrl* CAssetList::List() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_AL_LIST)); }

void CAssetList::SetStatus(const std::string& text) { SetDlgItemText(IDC_AL_STATUS, text); }

void CAssetList::Enable(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

BOOL CAssetList::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    StyleAssetList(List(), {{"Asset Name", 130}, {"Precision", 100}, {"Multiplier", 100}});
    if (SessionExists()) gApp.SetDialog(kDialogSlot, this, this);
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_AL_NAME))) edit->LimitText(static_cast<int>(kNameLimit));
    if (QFont* font = SessionExists() ? gApp.m_pFont[6] : nullptr)
        for (int id : {IDC_AL_INSTRUMENT, IDC_AL_NAME})
            if (CWidgetWnd* w = GetDlgItem(id)) w->SetFont(*font);
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_AL_INSTRUMENT))) {
        combo->ResetContent();
        combo->AddString(kAssetCategory);
        combo->SetCurSel(0);
    }
    // These three act on rows, and there are none before the first search.
    for (int id : {IDC_AL_SET_TO_MW, IDC_AL_SELECT_ALL, IDC_AL_CLEAR_ALL}) Enable(id, false);
    SetStatus("");
    SetDefID(IDC_AL_SEARCH);
    return TRUE;
}

BOOL CAssetList::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_AL_SEARCH: OnSearch(); return TRUE;
        case IDC_AL_SELECT_ALL: OnSelectAll(); return TRUE;
        case IDC_AL_CLEAR_ALL: OnClearAll(); return TRUE;
        case IDC_AL_SET_TO_MW: OnSetToMarketWatch(); return TRUE;
        default: break;
        }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CAssetList::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && static_cast<int>(hdr->idFrom) == IDC_AL_LIST) {
        if (hdr->code == NM_CLICK) {
            const bool any = List() != nullptr && List()->GetSelectedCount() > 0;
            Enable(IDC_AL_SET_TO_MW, any);
            Enable(IDC_AL_CLEAR_ALL, false);
            return TRUE;
        }
        // A key press enables both buttons without counting the selection; OnSetToMarketWatch and
        // OnClearAll count it themselves and report an empty one.
        if (hdr->code == LVN_KEYDOWN) {
            Enable(IDC_AL_SET_TO_MW, true);
            Enable(IDC_AL_CLEAR_ALL, true);
            return TRUE;
        }
    }
    return CPropertyPage::OnNotify(wParam, lParam, result);
}

LRESULT CAssetList::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A page whose window is gone is no longer the one open.
    if (msg == WM_DESTROY && SessionExists()) gApp.ClearDialog(this);
    return CPropertyPage::WindowProc(msg, wParam, lParam);
}

void CAssetList::OnSearch() {
    std::string name;
    GetDlgItemText(IDC_AL_NAME, name);
    // The edit box admits 22 characters and the search uses 21, so the last of a full entry has no
    // effect on the result.
    SearchAssets(name.substr(0, kAssetPrefixLimit));
}

void CAssetList::SearchAssets(const std::string& prefix) {
    CListCtrl* list = List();
    if (list == nullptr) return;
    list->DeleteAllItems();
    std::vector<ldb_asset_info> found;
    if (SessionExists() && gApp.m_pDB != nullptr) {
        CInquiryWaitCursor wait;
        ASSET_NAME_QUERY query{};
        // The query starts zeroed and the copy stops one byte short of the field, so the prefix
        // always ends in a zero.
        std::memcpy(query.cPrefix, prefix.data(), std::min(prefix.size(), sizeof query.cPrefix - 1));
        query.pResults = &found;
        // A name's beginning in name order; none typed: every asset in record order.
        query.iSelector = prefix.empty() ? 0 : 1;
        gApp.m_pDB->GetAssetsByName(query);
    }
    for (const ldb_asset_info& a : found) {
        const int row = list->InsertItem(list->GetItemCount(), AssetNameOf(a));
        if (row < 0) continue;
        list->SetItemText(row, 1, std::to_string(a.iAssetValueA));
        list->SetItemText(row, 2, std::to_string(a.lAssetValueB));
        // Going through uint32_t keeps a negative token from being sign-extended in a wider item
        // value. A token of -1 is stored as 0xFFFFFFFF, and OnSetToMarketWatch casts it back to
        // -1.
        list->SetItemData(row, static_cast<DWORD_PTR>(static_cast<uint32_t>(a.lAssetToken)));
    }
    // The first row gets the focus but is not selected, so a search alone leaves nothing to send.
    if (list->GetItemCount() > 0) list->SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    list->SetFocus();
    if (list->GetItemCount() > 0) {
        Enable(IDC_AL_SELECT_ALL, true);
        // Counts the rows in the list, not the records read, so a row that could not be inserted
        // is left out.
        SetStatus(std::to_string(list->GetItemCount()) + "  records found");
    } else {
        SetStatus("No record Found");
        for (int id : {IDC_AL_SELECT_ALL, IDC_AL_SET_TO_MW, IDC_AL_CLEAR_ALL}) Enable(id, false);
    }
}

void CAssetList::OnSelectAll() {
    SetStatus("");
    CListCtrl* list = List();
    if (list == nullptr || list->GetItemCount() == 0) {
        Enable(IDC_AL_CLEAR_ALL, false);
        Enable(IDC_AL_SET_TO_MW, false);
        SetStatus("0 row to select");
        return;
    }
    Enable(IDC_AL_CLEAR_ALL, true);
    Enable(IDC_AL_SET_TO_MW, true);
    list->SetFocus();
    for (int r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
}

void CAssetList::OnClearAll() {
    Enable(IDC_AL_SET_TO_MW, false);
    CListCtrl* list = List();
    if (list == nullptr || list->GetSelectedCount() == 0) {
        SetStatus("No row selected");
        return;
    }
    // The mask names the selected bit alone, so clearing it leaves the focused row focused.
    for (int r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, 0, LVIS_SELECTED);
}

void CAssetList::OnSetToMarketWatch() {
    // With no market watch shown, nothing happens and the status text stays as it was.
    const HWND watch = FirstVisibleMarketWatch();
    if (watch == nullptr) return;
    CListCtrl* list = List();
    if (list == nullptr || list->GetSelectedCount() == 0) {
        SetStatus("No Asset selected");
        return;
    }
    // Reached when there is something to send, so SentTokens() keeps the previous list after
    // either early return. The new tokens follow the order of the rows, not the order in which
    // they were selected.
    m_Tokens.clear();
    for (int r = 0; r < list->GetItemCount(); ++r)
        if (list->GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED)
            m_Tokens.push_back(static_cast<int32_t>(static_cast<uint32_t>(list->GetItemData(r))));
    // The watch reads its own copy: this page may close, or send again, before the post is handled.
    CMarketWatch::PostAssetTokens(watch, m_Tokens.data(), m_Tokens.size(), kMwAddAfterLastRow);
}

// ---- the asset precision page ----

CAssetPrecision::CAssetPrecision() : CPropertyPage(IDD_ASSET_PRECISION) {}

CListCtrl* CAssetPrecision::List() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_AP_LIST)); }

BOOL CAssetPrecision::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    CListCtrl* list = List();
    StyleAssetList(list, {{"Asset Name", 150}, {"Price Precision", 150}});
    std::vector<ldb_asset_info> assets;
    // A read that fails lists nothing.
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->GetAllAssets(assets);
    // StyleAssetList copes with a null list, so the test can wait until rows are about to be
    // written.
    if (list == nullptr) return TRUE;
    list->DeleteAllItems();
    for (const ldb_asset_info& a : assets) {
        const int row = list->InsertItem(list->GetItemCount(), AssetNameOf(a));
        if (row >= 0) list->SetItemText(row, 1, std::to_string(a.iAssetValueA));
    }
    return TRUE;
}
