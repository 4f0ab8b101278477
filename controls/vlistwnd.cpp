/*
 * Builds the filter bar and the owner-data list for a derived window and carries what passes
 * between them. OnNotify sorts incoming notices: the list's go to the virtual list handlers, the
 * filter fields' to OnFieldNotify. OnFilter copies the field texts into m_filter and calls
 * ShowFilteredRows; FilterMatches compares against that copy, so typing alone changes no match.
 * CreateFilterFields has to run before the choices are added, because those calls address the
 * fields by slot. Scale, fonts, instruments and companion windows come from the shared gApp.
 */
#include "controls/vlistwnd.h"

#include <QCursor>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "controls/gedit.h"
#include "controls/gridcore.h"
#include "core/ctrlnotify.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "platform/commondlg.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "winbase/mdichild.h"

namespace {

constexpr COLORREF kVListLabelColour = 0xD5E7EC;  // RGB(236, 231, 213)
constexpr int kVListFieldFont = 3;
constexpr int kVListTitleFont = 6;
constexpr int kVListTitleLabel = 0;
constexpr int kVListProCliLabel = 4;
// The prompts of the text fields, as string resources.
constexpr UINT kVListPromptSymbol = 61646;
constexpr UINT kVListPromptExpiry = 61647;
constexpr UINT kVListPromptStrike = 61649;
constexpr UINT kVListPromptAccount = 61659;

}  // namespace

CVListWnd::CVListWnd(int windowType, int controlCount, int secondCount)
    : CMDIChildView(windowType, controlCount, secondCount) {}

CVListWnd::~CVListWnd() = default;

// ---- scale and fonts ----

int CVListWnd::ScaleX(int x) { return static_cast<int>(static_cast<float>(x) * (SessionExists() ? gApp.m_fXFactor : 1.0f)); }
// The product is cut toward zero, not rounded: 203 at a factor of 1.25 is 253.75 and gives 253.
int CVListWnd::ScaleY(int y) { return static_cast<int>(static_cast<float>(y) * (SessionExists() ? gApp.m_fYFactor : 1.0f)); }
RECT CVListWnd::ScaledRect(int x1, int y1, int x2, int y2) { return RECT{ScaleX(x1), ScaleY(y1), ScaleX(x2), ScaleY(y2)}; }
QFont* CVListWnd::SessionFont(int entry) { return SessionExists() ? gApp.m_pFont[static_cast<size_t>(entry)] : nullptr; }

// ---- the filter bar ----

bool CVListWnd::CreateFilterLabels(const char* title, const RECT& titleRect) {
    if (!CreateLabel(title, WS_CHILD | WS_VISIBLE | SS_CENTER, titleRect, this, kVListTitleFont, RGB(0, 0, 0), kVListLabelColour,
                     kVListTitleLabel))
        return false;
    if (!CreateLabel("Pro/Cli", WS_CHILD | WS_VISIBLE | SS_CENTER, ScaledRect(5, 45, 55, 60), this, kVListFieldFont, RGB(0, 0, 0),
                     kVListLabelColour, kVListProCliLabel))
        return false;
    if (QFont* font = SessionFont(kVListTitleFont)) GetLabel(kVListTitleLabel)->SetFont(*font);
    if (QFont* font = SessionFont(kVListFieldFont)) GetLabel(kVListProCliLabel)->SetFont(*font);
    return true;
}

bool CVListWnd::CreateFilterFields(const FilterFieldSpec (&specs)[kFieldCount]) {
    for (int field = 0; field < kFieldCount; ++field) {
        const FilterFieldSpec& spec = specs[field];
        GEDIT_CREATE c;
        c.style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_UPPERCASE;
        c.rect = ScaledRect(spec.x1, spec.y1, spec.x2, spec.y2);
        c.parent = this;
        c.id = static_cast<UINT>(field);
        c.inputMode = spec.mode;
        c.keyNotify = 1;
        c.listSubMode = -1;
        // The field number is spec index, control id and slot at once; the lookup confirms that
        // the new edit landed in the slot later code will use.
        if (!CreateEdit(c) || Field(field) == nullptr) return false;
        Field(field)->SetInputMode(spec.mode);
        if (spec.mode == GEM_ITEMLIST)
            SetEditListWrap(field, 1);
        else if (spec.limit > 0)
            LimitControlText(field, spec.limit);
        if (QFont* font = SessionFont(kVListFieldFont)) Field(field)->SetFont(*font);
    }
    Field(FLD_STRIKE)->EnableDecimalPart();
    return true;
}

void CVListWnd::AddFilterChoices(std::initializer_list<const char*> ownItems) {
    // Items are numbered by position and "ALL" is selected as number 0, so ownItems has to begin
    // with "ALL".
    const std::pair<int, std::vector<const char*>> lists[] = {
        {FLD_OPTTYPE, {"ALL", "CA", "CE", "PA", "PE"}}, {FLD_PROCLI, {"ALL", "PRO", "CLI"}}, {FLD_OWN, ownItems}};
    for (const auto& [field, items] : lists) {
        for (size_t n = 0; n < items.size(); ++n) AddEditItem(field, items[n], static_cast<int>(n));
        SelectEditItem(field, "ALL", 0, 0);
    }
}

bool CVListWnd::AddInstrumentChoices() {
    LdbInstrumentList instruments;
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->GetAllInstruments(instruments);
    if (instruments.empty()) return false;
    int last = 0;
    for (const auto& i : instruments) {
        // last keeps the code of the last instrument added: after 215, "ALL" becomes 216. If none
        // is above 200 it stays 0, "ALL" becomes 1 and the result is still true.
        if (!i || i->iInstrumentNumber <= 200) continue;
        AddEditItem(FLD_INSTRUMENT, std::string(i->cInstrumentName, strnlen(i->cInstrumentName, sizeof i->cInstrumentName)),
                    i->iInstrumentNumber);
        last = i->iInstrumentNumber;
    }
    AddEditItem(FLD_INSTRUMENT, "ALL", last + 1);
    SelectEditItem(FLD_INSTRUMENT, "ALL", last + 1, 0);
    return true;
}

bool CVListWnd::CreateFilterButton(const RECT& rect, DWORD style, UINT id) {
    auto button = std::make_unique<CButton>();
    if (!button->Create("Filter", style, rect, this, id)) return false;
    if (QFont* font = SessionFont(kVListFieldFont)) button->SetFont(*font);
    // Only a created button is handed over; after a failed Create the unique_ptr destroys it.
    AdoptChild(std::move(button));
    return true;
}

CGEdit* CVListWnd::Field(int field) const { return dynamic_cast<CGEdit*>(GetControl(field)); }

std::string CVListWnd::FieldText(int field) const {
    CWidgetWnd* c = GetControl(field);
    // A missing control reads as empty text, which FilterMatches takes as no filter.
    return c ? c->GetWindowTextString() : std::string();
}

void CVListWnd::RestoreFieldPrompt(int field) {
    UINT id = 0;
    switch (field) {
    case FLD_SYMBOL: id = kVListPromptSymbol; break;
    case FLD_EXPIRY: id = kVListPromptExpiry; break;
    case FLD_STRIKE: id = kVListPromptStrike; break;
    case FLD_ACCOUNT: id = kVListPromptAccount; break;
    default: return;
    }
    if (CWidgetWnd* c = GetControl(field)) c->SetWindowText(::LoadString(id));
}

bool CVListWnd::OnFilterFieldNotify(UINT id, LPARAM lParam) {
    const auto* note = reinterpret_cast<const CTRLNOTIFY*>(lParam);
    // Only the terminal's own controls report with these codes, in the CTRLNOTIFY record.
    if (note->hdr.code > 0xFF && note->hdr.code != 513) return false;
    // Common-control codes such as NM_RCLICK are negative and, being unsigned here, fell to the
    // test above; a code left over may be a key such as VK_TAB.
    const UINT code = note->hdr.code;
    if (code == VK_TAB && FieldText(static_cast<int>(id)).empty()) RestoreFieldPrompt(static_cast<int>(id));
    if (id == FLD_PROCLI) {
        // An account is filtered only among the clients' rows.
        if (CWidgetWnd* account = GetControl(FLD_ACCOUNT)) {
            if (FieldText(FLD_PROCLI) == "CLI") {
                account->EnableWindow(TRUE);
            } else {
                // Resetting the prompt matters as well as disabling: OnFilter reads the disabled
                // field too, and an old account would still narrow the rows.
                RestoreFieldPrompt(FLD_ACCOUNT);
                account->EnableWindow(FALSE);
            }
        }
    }
    return id == FLD_ACCOUNT && code == VK_DOWN;
}

BOOL CVListWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // By the sender, not the id: a list's id may also be one of the window's commands.
    if (hdr != nullptr && m_pList && hdr->hwndFrom == m_pList->GetSafeHwnd()) {
        switch (hdr->code) {
        case LVN_GETDISPINFO: OnGetDispInfo(lParam); break;
        case LVN_COLUMNCLICK: OnColumnClick(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem); break;
        case LVN_ITEMCHANGED: OnListItemChanged(lParam); break;
        case LVN_KEYDOWN: OnListKeyDown(lParam); break;
        case NM_RCLICK: OnListRClick(lParam); break;
        default: return CMDIChildView::OnNotify(wParam, lParam, result);
        }
        if (result) *result = 0;
        return TRUE;
    }
    // A field's notice goes to the handler and then to the base class as well. idFrom is unsigned,
    // so the upper bound is the only test needed.
    if (hdr != nullptr && hdr->idFrom < static_cast<UINT_PTR>(kFieldCount)) OnFieldNotify(static_cast<UINT>(hdr->idFrom), lParam);
    return CMDIChildView::OnNotify(wParam, lParam, result);
}

bool CVListWnd::FilterMatches(int field, const std::string& value) const {
    // One entry per field in FLD_ order. The text prompts here must match the strings
    // RestoreFieldPrompt loads, otherwise a field left on its prompt would count as a real filter
    // and hide rows.
    static constexpr const char* kNeutral[kFieldCount] = {"ALL", "SYMBOL", "DDMMMYYYY", "STRIKE", "ALL", "ALL", "ACCOUNT", "ALL"};
    const std::string& filter = m_filter[field];
    return filter.empty() || filter == value || filter == kNeutral[field];
}

void CVListWnd::OnFilter() {
    for (int field = 0; field < kFieldCount; ++field) m_filter[field] = FieldText(field);
    // Done after the loop, since it needs both symbol and strike. FilterMatches compares whole
    // texts, so a strike typed with fewer decimals would otherwise match no row.
    m_filter[FLD_STRIKE] = StrikeAsRowsPrint(m_filter[FLD_SYMBOL], m_filter[FLD_STRIKE]);
    ShowFilteredRows();
}

void CVListWnd::TakeChosenAccount(WPARAM wParam, LPARAM lParam) {
    CWidgetWnd* account = GetControl(FLD_ACCOUNT);
    if (wParam != 1 && lParam != 0) {
        const void* data = nullptr;
        // The high word of wParam is checked as the payload's size, so that the copy below does
        // not read past a shorter block.
        if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr && HIWORD(wParam) >= sizeof(ldb_client_info)) {
            ldb_client_info client{};
            std::memcpy(&client, data, sizeof client);
            const std::string chosen(client.cAccountNumber, strnlen(client.cAccountNumber, sizeof client.cAccountNumber));
            if (!chosen.empty() && account != nullptr) account->SetWindowText(chosen);
        }
        if (auto* edit = Field(FLD_ACCOUNT)) edit->SetSel(0, -1);
    }
    // Outside the branch above, so a message that was refused or too short is released as well.
    if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
    if (account != nullptr) account->SetFocus();
}

std::string CVListWnd::StrikeAsRowsPrint(const std::string& symbol, const std::string& strike) {
    const bool hasSymbol = !symbol.empty() && symbol != "SYMBOL";
    const bool hasStrike = !strike.empty() && strike != "STRIKE";
    // all_of is true for an empty strike, which hasStrike already rules out. One letter, as in
    // "12A", is enough to return the text unchanged.
    const bool digits = std::all_of(strike.begin(), strike.end(),
                                    [](char c) { return CUtility::IsDigit(static_cast<unsigned char>(c)) || c == '.'; });
    if (!hasSymbol || !hasStrike || !digits) return strike;
    std::string format;
    BuildFloatFormat(format, -1, gApp.m_Utility.GetSymbolPrecision(symbol), TRUE);
    char text[64];
    std::snprintf(text, sizeof text, format.c_str(), std::atof(strike.c_str()));
    return text;
}

// ---- the list ----

bool CVListWnd::CreateLogList(const RECT& rect, UINT id, const char* const* titles, const int* widths, int columns) {
    m_pList.reset(new CListCtrl());
    // LVS_OWNERDATA makes the list ask for texts through LVN_GETDISPINFO; LVS_SINGLESEL is what
    // lets SelectedListLine stop at the first selected line.
    if (!m_pList->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDATA, rect, this, id)) return false;
    m_pList->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES);
    for (int c = 0; c < columns; ++c) m_pList->InsertColumn(c, titles[c], LVCFMT_LEFT, widths[c]);
    m_pList->SetItemCountEx(0);
    return true;
}

int CVListWnd::SelectedListLine(size_t count) const {
    if (!m_pList) return -1;
    const int line = m_pList->GetNextItem(-1, LVNI_SELECTED);
    // A line beyond count is treated as none, so a caller can index its rows with the result even
    // when the list still has an older, larger count.
    return line >= 0 && line < static_cast<int>(count) ? line : -1;
}

int CVListWnd::SelectedLineOrFirst(size_t count) {
    if (count == 0 || !m_pList) return -1;
    const int line = SelectedListLine(count);
    if (line >= 0) return line;
    // m_bRestoring is not set here, so this counts as a new selection for
    // CompanionForNewSelection, unlike the restoring in UpdateListCount.
    SelectListLine(0);
    return 0;
}

void CVListWnd::SelectListLine(int line) {
    if (m_pList) m_pList->SetItemState(line, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CVListWnd::PutDispText(NMLVDISPINFO* di, const std::string& text) {
    if ((di->item.mask & LVIF_TEXT) == 0 || di->item.pszText == nullptr || di->item.cchTextMax <= 0) return;
    // One character is kept for the terminating zero: with cchTextMax 5, "12.50" is shown as
    // "12.5".
    const size_t n = std::min(text.size(), static_cast<size_t>(di->item.cchTextMax - 1));
    std::memcpy(di->item.pszText, text.data(), n);
    di->item.pszText[n] = '\0';
}

bool CVListWnd::NextSortAscending(int32_t& direction, bool textColumn) {
    // From 1, a click on a number column gives ascending and leaves 0; a text column clicked next
    // is ascending too and leaves 1. A value other than 1 is treated as 0.
    const bool ascending = textColumn ? direction != 1 : direction == 1;
    direction = direction == 1 ? 0 : 1;
    return ascending;
}

CWnd* CVListWnd::CompanionForNewSelection(LPARAM lParam, int windowType) const {
    // UpdateListCount selects the same row again after a count change; without this test that
    // would look like a fresh choice by the dealer.
    if (m_bRestoring) return nullptr;
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
    if ((nm->uNewState & LVIS_SELECTED) == 0 || (nm->uOldState & LVIS_SELECTED) != 0) return nullptr;
    CWnd* companion = gApp.GetWindow(windowType, 0);
    return companion != nullptr && CUtility::IsVisibleWindow(companion) ? companion : nullptr;
}

void CVListWnd::ForwardListKey(LPARAM lParam, int windowType, UINT message) {
    const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey;
    if (key != VK_RETURN && key != VK_ESCAPE) return;
    CWnd* companion = gApp.GetWindow(windowType, 0);
    if (companion == nullptr || !CUtility::IsVisibleWindow(companion)) return;
    companion->SendMessage(message, key, 0);
}

void CVListWnd::TrackListMenu(std::initializer_list<std::pair<UINT, const char*>> entries) {
    CMenu menu;
    menu.CreatePopupMenu();
    bool first = true;
    for (const auto& [id, text] : entries) {
        if (!first) menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, id, text);
        first = false;
    }
    const QPoint at = QCursor::pos();
    // With this window as the owner, the chosen id arrives here as a command.
    menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x(), at.y(), this);
}

// ---- export ----

std::string CVListWnd::AskExportPath(const char* defaultName) {
    CFileDialog dialog(FALSE, ".csv", defaultName, 2054, "Comma Separated Value Files (*.csv)|*.csv||", this);
    if (dialog.DoModal() != IDOK) return std::string();
    return dialog.GetPathName();
}

int CVListWnd::WriteCsvRows(const std::string& path, const std::vector<std::string>& header, size_t rows,
                            const std::function<bool(size_t, std::vector<std::string>&)>& cellsOf, const char* lineEnd,
                            const char* what) {
    // Checked before the file is opened, since opening with "wb" empties an existing file.
    if (rows == 0) {
        AfxMessageBox(kNoData, MB_OK);
        return 0;
    }
    // Binary mode writes lineEnd byte for byte, without the platform's newline translation.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        AfxMessageBox(kFileOpen, MB_OK);
        return 0;
    }
    // Each line is built whole and written with one call, so a short count reveals a failed write.
    auto line = [&](const std::vector<std::string>& cells) {
        std::string out;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) out += ',';
            out += CGridCore::CsvField(cells[i], ',', true);
        }
        out += lineEnd;
        return std::fwrite(out.data(), 1, out.size(), file) == out.size();
    };
    bool ok = line(header);
    std::vector<std::string> cells;
    for (size_t row = 0; ok && row < rows; ++row) {
        // Emptied for each row, so cells of a row that was left out cannot leak into the next.
        cells.clear();
        if (cellsOf(row, cells)) ok = line(cells);
    }
    // fclose writes out what is still buffered, so a full disk may show only here; the file is
    // closed even after an earlier failure.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        CUtility::LogApplicationError(std::string(what) + " export to " + path + " was not written whole");
        AfxMessageBox(kFileOpen, MB_OK);
        return 0;
    }
    return 1;
}

// ---- the frame ----

void CVListWnd::SetLogFrameLayout(const RECT& rect, const char* title) {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    LAYOUT_BLOCK& b = frame->Layout();
    // 203 high, scaled by the screen's height as the list inside is placed: a fixed 203 showed four
    // and a half of its rows above an empty band on a taller screen.
    const int height = std::max(ScaleY(203), static_cast<int>(rect.bottom - rect.top));
    b.rcWindow = rect;
    // Least and greatest size are equal, which fixes the width at 700 and the height at the value
    // above. With a vertical factor of 1.5, ScaleY(203) is 304; a rect 400 high gives 400.
    b.nMinTrackWidth = 700;
    b.nMinTrackHeight = height;
    b.nMaxTrackWidth = 700;
    b.nMaxTrackHeight = height;
    b.cMoveRule = 2;
    b.cSizingRule = 0;
    b.cZOrderLevel = 30;
    b.cVisibility = 3;
    b.cTabState = 2;
    b.cViewFlag = 2;
    b.cCaptionState = 0;
    b.nPaneOption = 60;
    b.cMaxTitle = 0;
    frame->LayoutTitle() = title;
    frame->SetWindowText(title);
}
