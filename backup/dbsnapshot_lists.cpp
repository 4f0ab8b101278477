// The snapshot's security list: the search of the master into the results list, the rows moved to
// the selected list by buttons or a drag, and taken out again. A row's token is its item data, a
// plain number that lives and goes with the row itself.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "backup/dbsnapshot.h"
#include "backup/dbsnapshot_text.h"
#include "controls/listdragimage.h"
#include "controls/zpoledropsource.h"
#include "core/utility.h"
#include "inquiry/waitcursor.h"
#include "ldb/fieldtext.h"
#include "ldb/lookupkeys.h"
#include "ldb/razevurodb.h"
#include "platform/casefold.h"
#include "platform/controls.h"
#include "platform/imagelist.h"
#include "resources/resources.h"
#include "session/appsession.h"

using namespace resources;
using namespace snapshottext;

namespace {
constexpr int kDragKind = 102;  // the dialog's template: the kind its drop target takes
constexpr const char* kPleaseWait = "   Please Wait  ...";
}  // namespace

// Null when the control is missing or is not a list, so callers must test the result.
CListCtrl* CDBSnapShot::List(int id) const { return dynamic_cast<CListCtrl*>(GetDlgItem(id)); }

void CDBSnapShot::ClearList(int id) {
    if (CListCtrl* list = List(id)) list->DeleteAllItems();
}

// The casts mirror those of AppendRow, so a negative token also compares equal after its trip
// through the unsigned item data.
bool CDBSnapShot::ListHasToken(int id, int32_t token) const {
    CListCtrl* list = List(id);
    for (int r = 0; list != nullptr && r < list->GetItemCount(); ++r)
        if (static_cast<int32_t>(static_cast<intptr_t>(list->GetItemData(r))) == token) return true;
    return false;
}

// Adds at the end and fills at most eight columns. The token is set last, on the row number
// InsertItem gave back; that item data is what the duplicate checks and the moves between lists go
// by.
void CDBSnapShot::AppendRow(int id, const std::vector<std::string>& columns, int32_t token) {
    CListCtrl* list = List(id);
    if (list == nullptr || columns.empty()) return;
    const int row = list->InsertItem(list->GetItemCount(), columns[0]);
    if (row < 0) return;
    for (size_t c = 1; c < columns.size() && c < 8; ++c) list->SetItemText(row, static_cast<int>(c), columns[c]);
    list->SetItemData(row, static_cast<DWORD_PTR>(static_cast<intptr_t>(token)));
}

void CDBSnapShot::AddSecurityRows(const ldb_security_info& sec, int marketCode) {
    // Tokens 1 to 1000 get no row from a master search.
    if (sec.lToken >= 1 && sec.lToken <= 1000) return;
    const ContractTexts t = ContractTextsOf(sec);
    const std::vector<std::string> rest = {t.instrument, t.symbol, t.series, t.expiry, t.strike, t.optionType, t.name};
    // For a capital-market security, code 0 gives three rows and code 2 only the one of market
    // index 1. A token from 1001 gives the row of index 0 whatever the code.
    for (int market = 0; market < 3; ++market) {
        // A derivative is one row of the normal market; a capital-market security one per market
        // that the market type allows.
        if (sec.lToken >= 1001 ? market != 0 : (marketCode != 0 && market + 1 != marketCode)) continue;
        std::vector<std::string> columns = {MarketLetter(market)};
        columns.insert(columns.end(), rest.begin(), rest.end());
        AppendRow(IDC_SNAP_RESULTS, columns, sec.lToken);
    }
}

// The word ASSET in the second column is what LoadSecurityFile looks for when the saved list is
// read back. The five empty texts fill the row up to eight columns.
void CDBSnapShot::AddAssetRow(int32_t token, const std::string& name) {
    AppendRow(IDC_SNAP_RESULTS, {MarketLetter(0), "ASSET", name, "", "", "", "", ""}, token);
}

// Turns the item data of the chosen instrument into the group that decides which fields a search
// uses: 200 gives 1, 201 and 999 give 2, 1001 gives 3. The value 4, also given for 1000 and for a
// text not in the combo, means that the instrument name alone is used.
int CDBSnapShot::GetInstrumentCategory(int controlId) const {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(controlId));
    if (combo == nullptr) return 4;
    int at = combo->GetCurSel();
    // With no row chosen, the text in the control is looked up in its list instead.
    if (at < 0) at = combo->FindStringExact(-1, Text(controlId));
    if (at < 0) return 4;
    const auto type = static_cast<intptr_t>(combo->GetItemData(at));
    // Must precede the next test, which would send this mark of the ASSET row to 4 with the other
    // negative values.
    if (type == -2) return -2;
    if (type < 0 || type == 1000) return 4;
    if (type <= 200) return 1;
    if (type <= 999) return 2;
    return 3;
}

// ---- search ----

void CDBSnapShot::OnSearch() {
    ClearList(IDC_SNAP_RESULTS);
    if (platform::EqualsNoCase(Text(1047), "ALL")) SearchAll();
    else SearchByInstrument();
    CListCtrl* results = List(IDC_SNAP_RESULTS);
    // The Add buttons follow the outcome of the search, so they are off when it found nothing.
    const bool rows = results != nullptr && results->GetItemCount() > 0;
    Enable(IDC_SNAP_ADD, rows);
    Enable(IDC_SNAP_ADD_ALL, rows);
}

void CDBSnapShot::BeginSearch() {
    ClearList(IDC_SNAP_RESULTS);
    SetStatusText(kPleaseWait);
}

// Closes what BeginSearch opened. It runs even when there is no database, so the wait text does
// not stay and the dealer reads that nothing was found.
void CDBSnapShot::EndSearch() {
    CListCtrl* results = List(IDC_SNAP_RESULTS);
    if (results != nullptr) GotoDlgCtrl(results);
    SetStatusText("");
    if (results == nullptr || results->GetItemCount() == 0) SetStatusText("No records found.");
}

void CDBSnapShot::SearchAll() {
    CInquiryWaitCursor wait;
    BeginSearch();
    const int code = CAppSession::GetMarketTypeCode(Text(1034));
    if (gApp.m_pDB != nullptr) {
        LdbSecurityList found;
        // The walk answers its last step's status: what it copied is the answer.
        gApp.m_pDB->GetMultipleSecurity(ldb_contract_key{}, found);
        // AddSecurityRows would list a derivative under the normal market for any code, so
        // derivatives are held back here when another market is asked for.
        for (const auto& sec : found)
            if (sec->lToken < 1001 || code == 0 || code == 1) AddSecurityRows(*sec, code);
        if (code == 0 || code == 1) {
            std::map<int32_t, std::string> assets;
            int16_t count = 0;
            if (gApp.m_pDB->ListAssetRecords(assets, &count) == 0)
                for (const auto& [token, name] : assets) AddAssetRow(token, name);
        }
    }
    EndSearch();
}

void CDBSnapShot::SearchByInstrument() {
    CInquiryWaitCursor wait;
    BeginSearch();
    const int code = CAppSession::GetMarketTypeCode(Text(1034));
    const int category = GetInstrumentCategory(1047);
    const std::string symbol = Text(1040).substr(0, 10);
    // The ASSET choice is searched by name in the asset records and does not touch the security
    // master.
    if (gApp.m_pDB != nullptr && category == -2) {
        if (code == 0 || code == 1) {
            std::map<int32_t, std::string> assets;
            int16_t count = 0;
            // The symbol may stand anywhere in the name, with case respected. An empty symbol
            // matches every asset.
            if (gApp.m_pDB->ListAssetRecords(assets, &count) == 0)
                for (const auto& [token, name] : assets)
                    if (name.find(symbol) != std::string::npos) AddAssetRow(token, name);
        }
    } else if (gApp.m_pDB != nullptr) {
        ldb_contract_key key{};
        ldbtext::SetField(key.cInstrumentName, Text(1047).substr(0, 6));
        // The key starts with no expiry, strike or option type, and the steps below fill in what
        // the category has: the series for 1, the expiry for 2 and 3, and the strike and option
        // type for 3 alone.
        key.lExpiryDate = -1;
        key.lStrikePrice = -1;
        ldbtext::SetField(key.cOptionType, "XX");
        if (category != 4) {
            ldbtext::SetField(key.cSymbol, symbol);
            ldbtext::SetField(key.cSeries, category == 1 ? Text(1041).substr(0, 2) : std::string("XX"));
        }
        if (category == 2 || category == 3) {
            const std::string expiry = Text(1042);
            // A field left empty keeps the -1, the same value the key started with.
            key.lExpiryDate = expiry.empty() ? -1 : ExpiryTextToKey(expiry);
        }
        if (category == 3) {
            const std::string strike = Text(1043).substr(0, 10);
            key.lStrikePrice = strike.empty() ? -1 : StrikeTextToKey(strike);
            const std::string option = Text(1044);
            ldbtext::SetField(key.cOptionType, option.empty() ? std::string("  ") : option.substr(0, 2));
        }
        LdbSecurityList found;
        gApp.m_pDB->GetMultipleSecBySelection(key, found);
        for (const auto& sec : found) AddSecurityRows(*sec, code);
    }
    EndSearch();
}

// ---- the buttons ----

int CDBSnapShot::AddRows(bool selectedOnly) {
    CInquiryWaitCursor wait;
    SetStatusText(kPleaseWait);
    CListCtrl* results = List(IDC_SNAP_RESULTS);
    CListCtrl* selected = List(IDC_SNAP_SELECTED);
    int added = 0;
    // Rows are copied, not moved, so the results stay as they were. A token already in the
    // selected list is passed over: a security shown under three markets is added once, from the
    // first of its rows reached.
    for (int r = 0; results != nullptr && selected != nullptr && r < results->GetItemCount(); ++r) {
        if (selectedOnly && (results->GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED) == 0) continue;
        const auto token = static_cast<int32_t>(static_cast<intptr_t>(results->GetItemData(r)));
        if (ListHasToken(IDC_SNAP_SELECTED, token)) continue;
        std::vector<std::string> columns;
        for (int c = 0; c < 8; ++c) columns.push_back(results->GetItemText(r, c));
        AppendRow(IDC_SNAP_SELECTED, columns, token);
        ++added;
    }
    SetStatusText(std::to_string(added) + " Item(s) Added");
    // The buttons are only switched on here; RemoveRows is what switches them off when the list
    // runs empty.
    if (selected != nullptr && selected->GetItemCount() > 0) {
        Enable(IDC_SNAP_REMOVE, true);
        Enable(IDC_SNAP_REMOVE_ALL, true);
    }
    return added;
}

void CDBSnapShot::OnAdd() { AddRows(true); }
void CDBSnapShot::OnAddAll() { AddRows(false); }

int CDBSnapShot::RemoveRows(bool all) {
    CInquiryWaitCursor wait;
    SetStatusText(kPleaseWait);
    CListCtrl* selected = List(IDC_SNAP_SELECTED);
    int removed = 0;
    // Goes from the last row up because a deletion shifts the rows below it. With rows 1 and 2
    // marked, deleting 1 first would move 2 into its place and the count upward would miss it.
    for (int r = selected != nullptr ? selected->GetItemCount() - 1 : -1; r >= 0; --r) {
        if (!all && (selected->GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED) == 0) continue;
        selected->DeleteItem(r);
        ++removed;
    }
    SetStatusText(std::to_string(removed) + " Item(s) Removed");
    const bool rows = selected != nullptr && selected->GetItemCount() > 0;
    Enable(IDC_SNAP_REMOVE, rows);
    Enable(IDC_SNAP_REMOVE_ALL, rows);
    // When the list has run empty the pressed button has just been disabled, so the focus is moved
    // to the list and not left on it.
    if ((all || !rows) && selected != nullptr) GotoDlgCtrl(selected);
    return removed;
}

void CDBSnapShot::OnRemove() { RemoveRows(false); }
void CDBSnapShot::OnRemoveAll() { RemoveRows(true); }

// ---- the drag ----

void CDBSnapShot::OnBeginDragResults() {
    CListCtrl* results = List(IDC_SNAP_RESULTS);
    if (results == nullptr) return;
    // The target must know its window and the accepted kind before the drag starts, since the drop
    // is judged while DoDragDrop runs.
    m_dropTarget.SetTargetWindow(List(IDC_SNAP_SELECTED));
    m_dropTarget.SetKindMask(kDragKind);
    std::vector<int> selected;
    for (int r = 0; r < results->GetItemCount(); ++r)
        if ((results->GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED) != 0) selected.push_back(r);
    CImageList image;
    BeginRowsDragImage(image, *results, selected);
    // Cleared before the drag and again after it, so an earlier drop cannot count for this one.
    m_dropTarget.m_bDroppedInside = false;
    COleDataSource source;
    // The drag carries its kind and no rows. The rows stay marked in the results list, where OnAdd
    // picks them up after the drop.
    source.CacheGlobalData(CZPOleDropSource::KindFormat(), CZPOleDropSource::MakeKindBlock(kDragKind));
    CZPOleDropSource feedback;
    // Returns only when the mouse is released or the drag is cancelled. Its own result is not
    // used: the flag of the drop target tells whether the drop was inside.
    source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, nullptr, &feedback);
    CImageList::EndDrag();
    const bool over = m_dropTarget.m_bDroppedInside;
    m_dropTarget.m_bDroppedInside = false;
    if (over) OnAdd();
}

void CDBSnapShot::OnSelChangeMarketType() {
    const int code = CAppSession::GetMarketTypeCode(Text(1034));
    FillInstrumentCombo(1);
    // The ASSET row is offered under the same codes for which the searches list assets. Its item
    // data of -2 is what GetInstrumentCategory recognises.
    if (code == 0 || code == 1) {
        if (auto* instrument = dynamic_cast<CComboBox*>(GetDlgItem(1047))) {
            const int at = instrument->AddString("ASSET");
            if (at >= 0) instrument->SetItemData(at, static_cast<DWORD_PTR>(static_cast<intptr_t>(-2)));
        }
    }
    // Comes last, so that it sees the combo with its new rows.
    OnSelChangeInstrument();
}
