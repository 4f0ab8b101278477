// The typed contract entry: a row edited in place with the editors of columns 0 to 5, which follow
// the instrument's type as it is chosen, or a short descriptor typed into one wide editor; what
// the editors hold becomes a contract description for the add operation.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controls/contractfields.h"
#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "core/utility.h"
#include "ldb/masterkeys.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/marketwatch_cells.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

using namespace mwcells;

namespace {

// Instrument type numbers.
constexpr int kLastEquityType = 100;
// These bounds are inclusive and the tests run upward from the lowest, so type 200 still falls in
// the options-like group, 201 is the first futures type and 1001 the first beyond the futures.
constexpr int kLastOptionsLikeType = 200;
constexpr int kLastFuturesType = 1000;
constexpr int kInstrumentLength = 6;
constexpr int kSymbolLimit = 10;
constexpr int kDescriptorLimit = 15;
constexpr int kEntryListIds[3] = {0xFFF0, 0xFFF1, 0xFFF2};
constexpr int kEquitySymbols = 0, kDerivativeSymbols = 1, kDescriptors = 2;
constexpr const char* kExpiryTime = "14:30:00";

// Null while no session exists, so callers test the result before using it.
CRazeVuroDB* Db() { return SessionExists() ? gApp.m_pDB : nullptr; }

// The cast to unsigned char matters because toupper is undefined for a negative char, which a byte
// above 127 can be.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool SameTextAnyCase(const std::string& a, const char* b) { return Upper(a) == Upper(b); }

// A field is missing while it is empty or still shows its placeholder.
bool Present(const std::string& text, const char* placeholder) {
    return !text.empty() && !SameTextAnyCase(text, placeholder);
}

// The instrument's type number; false for an instrument the database does not know.
bool InstrumentType(const std::string& name, int* type) {
    // ValidateInstrument reports success as 0. On failure the caller's type is left untouched, so
    // whatever it was initialised to remains in force.
    CRazeVuroDB* db = Db();
    ldb_instrument_info info{};
    if (db == nullptr || name.empty() || db->ValidateInstrument(name, &info) != 0) return false;
    *type = info.iInstrumentNumber;
    return true;
}

// Text longer than the record's field is cut to size - 1 characters and still terminated, so a
// long entry cannot run past the fixed array.
void CopyText(char* out, size_t size, const std::string& text) { std::snprintf(out, size, "%s", text.c_str()); }

// The session's name list kept in step with the descriptor records; the watches' completion
// lists follow it when the short-descriptor editor next opens.
class CDescriptorNames : public IDescriptorList {
public:
    // Takes out the first match and leaves other equal entries in place, so a name listed twice
    // needs two removals.
    void RemoveDescriptor(const std::string& text) override {
        if (!SessionExists()) return;
        auto& names = gApp.m_NameList;
        const auto it = std::find(names.begin(), names.end(), text);
        if (it != names.end()) names.erase(it);
    }
    void AddDescriptor(const std::string& text) override {
        if (!SessionExists() || text.empty()) return;
        auto& names = gApp.m_NameList;
        // Inserting at the upper bound keeps a sorted list sorted without sorting it again. An
        // equal name goes in after the existing one, since duplicates are not filtered here.
        names.insert(std::upper_bound(names.begin(), names.end(), text), text);
    }
};

}  // namespace

IDescriptorList& CMarketWatch::DescriptorNames() {
    // Never destroyed: the database may tell it of a change until the very end.
    static auto* names = new CDescriptorNames;
    return *names;
}

// ---- editors and their lists ----

CGEdit* CMarketWatch::Editor(int column) const { return m_pGrid ? m_pGrid->GetColumnEditor(column) : nullptr; }

// A missing editor, or one whose window has not been created, reads as empty text, so the
// validating code treats it as an unfilled field.
std::string CMarketWatch::EditorText(int column) const {
    CGEdit* edit = Editor(column);
    if (edit == nullptr || edit->GetSafeHwnd() == nullptr) return {};
    std::string text;
    edit->GetWindowText(text);
    return text;
}

// Creates the combo for one completion list on first use and refills it when the session's list
// has changed. The argument indexes the ids, the combos and the remembered lists alike, so it must
// be 0, 1 or 2.
CComboBox* CMarketWatch::EntryList(int which) {
    auto& combo = m_pEntryLists[which];
    if (!combo) {
        combo.reset(new CComboBox);
        if (!combo->Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 10, 10}, this, static_cast<UINT>(kEntryListIds[which]))) {
            // Dropping the failed object makes the next call try the creation again instead of
            // returning a combo without a window.
            combo.reset();
            return nullptr;
        }
    }
    if (!SessionExists()) return combo.get();
    const std::vector<std::string>& now =
        which == kEquitySymbols ? gApp.m_SecurityList : which == kDerivativeSymbols ? gApp.m_SymbolList : gApp.m_NameList;
    // The copy of the names last loaded shows whether the session's list has changed, and the
    // count catches a combo that holds a different number of items than that list. Both must agree
    // for the refill to be skipped.
    if (now != m_EntryListed[which] || combo->GetCount() != static_cast<int>(now.size())) {
        if (which == kDescriptors) {
            combo->ResetContent();
            for (const std::string& name : now) combo->AddString(name);
        } else {
            controls::FillSymbolList(*combo, which);
        }
        m_EntryListed[which] = now;
    }
    return combo.get();
}

// No flag records this mode. It is read from the windows: BeginShortDescriptorEntry hides the
// instrument editor, and a hidden instrument editor during a row edit means the short descriptor
// is being typed. Code that hides or shows that editor therefore switches the mode as well.
bool CMarketWatch::IsShortDescriptorMode() const {
    CGEdit* instrument = Editor(kColInstrument);
    return m_pGrid && m_pGrid->IsEditing() && instrument != nullptr && !instrument->IsWindowVisible();
}

// ---- starting ----

std::string CMarketWatch::GetDefaultInstrument() {
    const bool cm = IsLoggedOn(0), co = IsLoggedOn(1);
    // A single logged-on market decides the default by itself. With both or neither logged on, the
    // market currently shown decides.
    if (cm && !co) return "EQUITY";
    if (co && !cm) return "FUTBLN";
    return CurrentMarket() == 0 ? "EQUITY" : "FUTCUR";
}

// The flags are bits: 1 adds a leading entry, which is blank when 0x20 is also set and "ALL"
// otherwise; 2, 4 and 8 admit types up to 200, from 201 to 1000, and above 1000. For example, 12
// is 4 + 8 and lists the types above 200 with no leading entry.
void CMarketWatch::FillInstrumentList(int flags) {
    CGEdit* instruments = Editor(kColInstrument);
    if (instruments == nullptr) return;
    instruments->ClearItems();
    if (flags & 1) instruments->AddItem((flags & 0x20) ? "" : "ALL", 1);
    CRazeVuroDB* db = Db();
    if (db == nullptr) return;
    LdbInstrumentList list;
    db->ReadMultipleInstrument(list);
    for (const auto& record : list) {
        if (!record) continue;
        const int type = record->iInstrumentNumber;
        const bool wanted = ((flags & 2) && type <= kLastOptionsLikeType) ||
                            ((flags & 4) && type > kLastOptionsLikeType && type <= kLastFuturesType) ||
                            ((flags & 8) && type > kLastFuturesType);
        // The length is bounded by the field's size because a name that fills the whole array may
        // have no terminator.
        if (wanted)
            instruments->AddItem(std::string(record->cInstrumentName, strnlen(record->cInstrumentName, sizeof record->cInstrumentName)), 1);
    }
}

void CMarketWatch::BeginEntry() {
    if (!m_pGrid) return;
    const int row = m_pGrid->GetSelectedRow();
    const int kind = GetRowKind(row);
    if (kind == kSpreadKind || kind == kAssetKind || kind == kPairKind) return;
    gApp.m_Utility.FocusDefaultWindow();
    m_bDuplicateNotice = 0;
    // A visible security list takes over the request: it is sent the command and no row edit
    // starts.
    if (CWnd* list = gApp.GetWindow(WT_SECURITY_LIST, 0); list != nullptr && CUtility::IsVisibleWindow(list)) {
        ::SendMessage(list->GetSafeHwnd(), WM_COMMAND, kSetToMarketWatch, 0);
        return;
    }
    if (m_pGrid->IsEditing()) return;
    if (row < 0 || row >= m_pGrid->GetRowCount()) return;
    HideDescriptorPopup();
    m_pGrid->BeginRowEdit(row);
    // The two list editors are set by selecting the item that matches the row's text. This comes
    // before PrepareEntryEditors, which reads the instrument editor to decide which other fields
    // apply.
    if (CGEdit* instruments = Editor(kColInstrument)) instruments->SelectListItem(m_pGrid->GetItemText(row, kColInstrument), 1, TRUE);
    if (CGEdit* options = Editor(kColOptionType)) options->SelectListItem(m_pGrid->GetItemText(row, kColOptionType), 1, TRUE);
    PrepareEntryEditors(row);
    // The symbol editor is shared with the short-descriptor entry, which raises its limit to 15
    // characters, so the limit is set back to 10 when a contract entry starts.
    if (CGEdit* symbol = Editor(kColSymbol)) symbol->LimitText(kSymbolLimit);
    CGEdit* first = Editor(CurrentMarket() == 1 ? kColInstrument : kColSymbol);
    if (first != nullptr) first->SetFocus();
}

// Edits the selected row but fills its editors from the row displayed just below the given one. If
// the given row is at display position 4, the text comes from position 5. While an edit is already
// open, only the focus moves and nothing is copied.
void CMarketWatch::BeginEntryFromNextRow(int row) {
    if (!m_pGrid) return;
    m_bDuplicateNotice = 0;
    if (m_pGrid->IsEditing()) {
        if (CGEdit* instruments = Editor(kColInstrument)) instruments->SetFocus();
        return;
    }
    const int selected = m_pGrid->GetSelectedRow();
    if (selected < 0 || selected >= m_pGrid->GetRowCount()) return;
    HideDescriptorPopup();
    m_pGrid->BeginRowEdit(selected);
    const int next = RowAtPosition(m_pGrid->GetRowDisplayIndex(row) + 1);
    // With no row below, the edit stays open with the contents BeginRowEdit gave it.
    if (next < 0) return;
    if (CGEdit* instruments = Editor(kColInstrument)) instruments->SelectListItem(m_pGrid->GetItemText(next, kColInstrument), 1, TRUE);
    if (CGEdit* options = Editor(kColOptionType)) options->SelectListItem(m_pGrid->GetItemText(next, kColOptionType), 1, TRUE);
    for (int column : {kColSymbol, kColExpiry, kColStrike})
        if (CGEdit* edit = Editor(column)) edit->SetWindowText(m_pGrid->GetItemText(next, column));
    PrepareEntryEditors(next);
    if (CGEdit* symbol = Editor(kColSymbol)) symbol->LimitText(kSymbolLimit);
}

// Fits the editors to the given row, which may be a different row from the one being edited. A
// blank instrument there means a new entry, with the default instrument and placeholders;
// otherwise the texts already in the editors are kept.
void CMarketWatch::PrepareEntryEditors(int row) {
    CGEdit* instruments = Editor(kColInstrument);
    if (instruments == nullptr) return;
    int placeholders = 0;
    if (m_pGrid->GetItemText(row, kColInstrument).empty()) {
        instruments->SelectListItem(GetDefaultInstrument(), 1, TRUE);
        placeholders = 1;
    } else {
        // The text is read before the refill, because FillInstrumentList clears the items, and is
        // selected again afterwards.
        std::string current;
        instruments->GetWindowText(current);
        FillInstrumentList(12);
        instruments->SelectListItem(current, 1, TRUE);
    }
    ApplyInstrumentType(kColInstrument, placeholders);
}

// Sets up the other editors for the instrument now in the instrument editor. A nonzero
// placeholders argument also replaces what they hold with prompts, so pass 0 when existing texts
// must survive. An unknown instrument changes nothing.
void CMarketWatch::ApplyInstrumentType(int column, int placeholders) {
    if (column != kColInstrument || !m_pGrid) return;
    int type = 0;
    if (!InstrumentType(EditorText(kColInstrument).substr(0, kInstrumentLength), &type)) return;
    CGEdit* symbol = Editor(kColSymbol);
    CGEdit* expiry = Editor(kColExpiry);
    CGEdit* strike = Editor(kColStrike);
    CGEdit* option = Editor(kColOptionType);
    CGEdit* level = Editor(kColCA);
    // Checked before the first change, so the editors are not left half converted from one type to
    // another.
    if (symbol == nullptr || expiry == nullptr || strike == nullptr || option == nullptr || level == nullptr) return;
    if (type <= kLastEquityType) {
        expiry->SetWindowText("");
        expiry->EnableWindow(FALSE);
        if (placeholders) symbol->SetWindowText(kSymbolPlaceholder);
        symbol->SetAutoCompleteCombo(EntryList(kEquitySymbols));
        return;
    }
    if (placeholders) {
        expiry->SetWindowText(kExpiryPlaceholder);
        symbol->SetWindowText(kSymbolPlaceholder);
    }
    expiry->EnableWindow(TRUE);
    symbol->SetAutoCompleteCombo(EntryList(kDerivativeSymbols));
    if (type <= kLastFuturesType) {
        // Clearing as well as disabling keeps an earlier option's strike, option type or level
        // from staying in the row and being read by BuildContractFromEditors.
        for (CGEdit* edit : {strike, option, level}) {
            edit->SetWindowText("");
            edit->EnableWindow(FALSE);
        }
        return;
    }
    if (placeholders) {
        option->SelectListItem(kOptionTypePlaceholder, 0, TRUE);
        strike->SetWindowText(kStrikePlaceholder);
        level->SetWindowText(kCALevelPlaceholder);
    }
    for (CGEdit* edit : {strike, option, level}) edit->EnableWindow(TRUE);
}

// ---- validating and building ----

int CMarketWatch::ValidateEntry() {
    const std::string instrument = EditorText(kColInstrument).substr(0, kInstrumentLength);
    const std::string symbol = EditorText(kColSymbol);
    const std::string expiry = EditorText(kColExpiry);
    const std::string strike = EditorText(kColStrike);
    auto focus = [this](int column) {
        if (CGEdit* edit = Editor(column)) edit->SetFocus();
        return 0;
    };
    int type = 0;
    if (!InstrumentType(instrument, &type)) return focus(kColInstrument);
    const bool hasSymbol = Present(symbol, kSymbolPlaceholder);
    const bool hasExpiry = Present(expiry, kExpiryPlaceholder);
    const bool hasStrike = Present(strike, kStrikePlaceholder);
    if (type > kLastOptionsLikeType && type <= kLastFuturesType) {
        if (hasSymbol && hasExpiry) return 1;
        return focus(hasSymbol ? kColExpiry : kColSymbol);
    }
    if (type > kLastEquityType) {
        if (hasSymbol && hasExpiry && hasStrike) return 1;
        // The fields are tested from left to right. With the symbol typed and the expiry still
        // showing its placeholder, the focus goes to the expiry even if the strike is missing too.
        return focus(hasSymbol && hasExpiry ? kColStrike : hasSymbol ? kColExpiry : kColSymbol);
    }
    // No editor carries a series: the lookup takes "XX" (BuildContractFromEditors), so the
    // symbol completes the contract.
    return hasSymbol ? 1 : focus(kColSymbol);
}

// Expects ValidateEntry to have passed. It does not check the lookup itself: an unknown instrument
// leaves the type at 0 and would be built as an equity.
int CMarketWatch::BuildContractFromEditors(MW_CONTRACT_DESC* desc, int* kind) {
    *kind = kContractKind;
    *desc = MW_CONTRACT_DESC{};
    const std::string instrument = EditorText(kColInstrument).substr(0, kInstrumentLength);
    CopyText(desc->cSymbol, sizeof desc->cSymbol, EditorText(kColSymbol));
    // Text that does not start with a number, including an empty editor, gives level 0.
    desc->nCALevel = static_cast<int16_t>(std::atoi(EditorText(kColCA).c_str()));
    CopyText(desc->cInstrument, sizeof desc->cInstrument, instrument);
    CopyText(desc->cSeries, sizeof desc->cSeries, "XX");
    int type = 0;
    InstrumentType(instrument, &type);
    // An equity is complete here; its expiry and strike keep the zeros from the reset above and
    // its option type stays empty.
    if (type <= kLastEquityType) return 1;
    const std::string expiry = Upper(EditorText(kColExpiry));
    // The editor holds a date only, so a fixed time of day is supplied for the conversion to
    // seconds. An empty expiry becomes -1 and is not converted.
    desc->lExpiry = expiry.empty() ? -1
                                   : CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, expiry.c_str(), nullptr,
                                                                     nullptr, nullptr, kExpiryTime);
    if (type <= kLastFuturesType) {
        // A future has neither strike nor option type, and the description says so with -1 and
        // "XX" instead of the zero and empty text left by the reset.
        desc->lStrike = -1;
        CopyText(desc->cOptionType, sizeof desc->cOptionType, "XX");
    } else {
        CopyText(desc->cOptionType, sizeof desc->cOptionType, EditorText(kColOptionType));
        desc->lStrike = HundredthsOf(EditorText(kColStrike));
    }
    return 1;
}

// ---- the short descriptor ----

void CMarketWatch::BeginShortDescriptorEntry(int row) {
    if (!m_pGrid || row < 0 || row >= m_pGrid->GetRowCount()) return;
    // An edit already open is ended first, since Escape arrives here from the middle of a contract
    // entry.
    m_pGrid->EndRowEdit(false);
    m_pGrid->BeginRowEdit(row);
    // The symbol editor is left out because it becomes the one wide editor. Hiding the instrument
    // editor is also what IsShortDescriptorMode looks for.
    for (int column : {kColInstrument, kColStrike, kColExpiry, kColCA, kColOptionType})
        if (CGEdit* edit = Editor(column)) edit->ShowWindow(SW_HIDE);
    CGEdit* symbol = Editor(kColSymbol);
    if (symbol == nullptr) return;
    symbol->SetFocus();
    const RECT cell = m_pGrid->GetCellRect(row, kColInstrument);
    // The editor starts at the instrument cell and overlaps the row by one pixel above and below:
    // a cell from 20 to 40 gives top 19 and height 22. The width is held at 0 if the cell begins
    // beyond the right edge.
    symbol->MoveWindow(cell.left, cell.top - 1, std::max(0, kDescriptorEditorRight - static_cast<int>(cell.left)),
                       cell.bottom - cell.top + 2, TRUE);
    symbol->LimitText(kDescriptorLimit);
    CComboBox* names = EntryList(kDescriptors);
    symbol->SetAutoCompleteCombo(names);
    std::string shown;
    // The first name in the list is the fallback text; the descriptor of the contract already in
    // the row replaces it when one is found.
    if (names != nullptr && names->GetCount() > 0) names->GetLBText(0, shown);
    const int32_t token = m_pGrid->GetRowData(row, kMwAttrToken);
    ldb_sd_entry entry{};
    if (token != 0 && Db() != nullptr &&
        Db()->GetShortDescriptionByToken(token, &entry, static_cast<int16_t>(SettingsMarket())) == 0)
        shown.assign(entry.cDescriptor, strnlen(entry.cDescriptor, sizeof entry.cDescriptor));
    symbol->SetWindowText(shown);
    // What is shown goes as soon as the dealer types.
    symbol->SetSel(0, -1);
    symbol->ShowWindow(SW_SHOW);
}

// Looks the text up in market 0, then 1, skipping those not logged on. The first market where both
// the descriptor and its security are found settles the result, so a refused add returns 0 without
// trying the other market. The message appears only when no market yields a security.
int CMarketWatch::AddByShortDescriptor(const std::string& text, int row) {
    CRazeVuroDB* db = Db();
    ldb_descriptor_text key{};
    CopyText(key.cText, sizeof key.cText, text);
    for (int market = 0; market < 2 && db != nullptr; ++market) {
        if (!IsLoggedOn(market)) continue;
        ldb_shortdescriptor_info descriptor{};
        if (db->GetShortDescription(key, &descriptor, static_cast<int16_t>(market)) != 0) continue;
        ldb_security_info security{};
        if (db->GetSecurityByToken(descriptor.lToken, &security) != 0) continue;
        return AddContractToRow(DescribeContract(security), row, kContractKind, 0, 1, 0, 0) == 0 ? 1 : 0;
    }
    AfxMessageBox(kNoDescriptor, MB_OK);
    return 0;
}

// ---- the editors' keys ----

LRESULT CMarketWatch::OnEditorKey(int row, int column, UINT key) {
    CGEdit* instruments = Editor(kColInstrument);
    const bool shortMode = column == kColSymbol && IsShortDescriptorMode();
    // A letter or digit typed in the instrument list can change the selection, so the dependent
    // editors are set up again with fresh placeholders before the key itself is handled.
    if (instruments != nullptr && instruments->GetInputMode() == GEM_ITEMLIST && column == kColInstrument &&
        !EditorText(kColInstrument).empty() && CUtility::IsAlphaNumeric(static_cast<int>(key)))
        ApplyInstrumentType(kColInstrument, 1);
    switch (key) {
    case VK_TAB: return shortMode ? 0 : 1;
    case VK_RETURN: {
        if (!m_pGrid->IsEditing()) return 1;
        if (shortMode) {
            // On failure the editor stays open with its text, so the descriptor can be corrected.
            if (AddByShortDescriptor(EditorText(kColSymbol), row) == 1) {
                m_bCommitEntry = 0;
                m_pGrid->EndRowEdit(false);
                m_pGrid->SelectRow(row, 1);
            }
            return 1;
        }
        // The check must come before the build, which relies on a known instrument and filled
        // fields.
        if (!ValidateEntry()) return 0;
        MW_CONTRACT_DESC desc{};
        int kind = kContractKind;
        BuildContractFromEditors(&desc, &kind);
        // Here any result but -1 closes the edit, whereas AddByShortDescriptor counts only 0 as
        // success.
        if (AddContractToRow(desc, row, kind, 0, 1, 0, 1) != -1) {
            m_bCommitEntry = 0;
            m_pGrid->EndRowEdit(false);
            m_pGrid->SelectRow(row, 1);
        }
        return 1;
    }
    case VK_UP:
    case VK_DOWN:
        // The arrows move through the instrument list, so the other fields are reset to suit the
        // instrument selected.
        if (column == kColInstrument) ApplyInstrumentType(kColInstrument, 1);
        return 1;
    case VK_ESCAPE:
        m_bEscapePressed = true;
        HideDescriptorPopup();
        if (!m_pGrid->IsEditing()) return 1;
        // Escape works in two stages: from the contract editors it switches the row to the short
        // descriptor, and from there it clears the row's note and ends the edit.
        if (shortMode) {
            ClearRowNote(row);
            m_pGrid->EndRowEdit(false);
        } else {
            BeginShortDescriptorEntry(row);
        }
        return 1;
    default: return 1;
    }
}
