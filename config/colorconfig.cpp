/*
 * Lets the dealer choose a colour scheme, recolour single items of open windows, and save the
 * scheme or theme under a new name. The window and item lists pick one slot in the colour tables
 * of m_pScheme; list refills and the colour button both end in OnChooseColour, which shows that
 * slot's colour or opens the colour dialog on it. Edited colours stay in the tables until OnApply
 * saves them and applies them to the windows, while another scheme is loaded as soon as it is
 * selected, and OnCancel goes back. The tables must be captured before the lists are filled,
 * because filling ends by reading a colour from them.
 */
#include "config/colorconfig.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>

#include "config/colorscheme.h"
#include "config/saveusertheme.h"
#include "config/sysconfiguration.h"
#include "config/theme.h"
#include "core/utility.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/sysmetrics.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "winbase/mdichildview.h"

using namespace resources;

namespace fs = std::filesystem;

namespace {

constexpr const char* kReadFailed =
    "Reading the Requested Color Scheme File was not successful!! Reverting Back To The Old Choice ";
constexpr const char* kCopyFailed = "System Couldnot save the Color Scheme!";
constexpr size_t kMostSchemesListed = 30;

bool SameSchemeText(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// Entry j of kind is a live user window.
bool IsListedUserWindow(int kind, int j) {
    // The handle must exist, still belong to a window, and be flagged as listed; a slot failing
    // one of these is left out of the window list.
    return gApp.GetWindowHandle(kind, j) != nullptr && IsWindow(gApp.GetWindowHandle(kind, j)) &&
           gApp.GetWindowListed(kind, j) != 0;
}

}  // namespace

// -1 in both means no edit is waiting. EditSlotColour sets them; opening the page and an Apply
// with edits set them back.
int32_t CColorConfig::s_nLastEditedKind = -1;
int32_t CColorConfig::s_nLastEditedNumber = -1;

CColorConfig::CColorConfig()
    : CPropertyPage(IDD_COLOR_CONFIG),
      m_pScheme(std::make_unique<CColorScheme>()),
      m_pRegistry(std::make_unique<CAppRegistry>()) {}

CColorConfig::~CColorConfig() = default;

// A maker is handed over rather than a page, so each call of it gives a new page with its own
// scheme and registry objects.
void CColorConfig::Install() {
    CSysConfiguration::SetThirdPageMaker([] { return std::make_unique<CColorConfig>(); });
}

CComboBox* CColorConfig::Combo(int id) const { return PageCombo(*this, id); }

void CColorConfig::EnableColourControls(bool enable) {
    for (int id : {IDC_CC_COLOUR, IDC_CC_WINDOW, IDC_CC_ITEM})
        if (CWidgetWnd* c = GetDlgItem(id)) c->EnableWindow(enable ? TRUE : FALSE);
}

void CColorConfig::RedrawColourButton() {
    if (CWidgetWnd* button = GetDlgItem(IDC_CC_COLOUR)) button->Invalidate(TRUE);
}

// ---- opening ----

BOOL CColorConfig::OnInitDialog() {
    // While this guard lives, OnCommand leaves the lists' notifications to the base class. The
    // fills called from here take guards of their own, so m_nFilling is a count and not a flag.
    const Filling filling(m_nFilling);
    m_bSchemeChanged = 0;
    CPropertyPage::OnInitDialog();
    s_nLastEditedKind = -1;
    s_nLastEditedNumber = -1;
    // Editing stays off until ListWindows finds the configured window or ListSlotNames is given a
    // window type.
    EnableColourControls(false);
    ListThemes();
    m_pScheme->m_strScheme = gApp.m_strColorScheme;
    m_nItem = 0;
    m_bApplied = 0;
    m_nSchemeIndex = -1;
    // Cancel goes back to the scheme in force now, whatever the list can show of it.
    m_strInitialScheme = gApp.m_strColorScheme;
    // ListWindows reads the survey in m_Windows and then shows a colour from the tables, so the
    // survey and capture come before the listing.
    m_pScheme->SetWindowKindNames();
    m_pScheme->CollectOpenWindows();
    m_pScheme->CaptureWindowColours();
    CoverListedMarketWatches();
    m_bRefreshing = 1;
    ListWindows();
    ListSchemes();
    ListSlotNames(gApp.m_nConfigWindowType);
    return TRUE;
}

// Only lengthens the table: with 2 entries and 5 watch slots, entries 2, 3 and 4 are added and
// filled from their windows, and a table already long enough is left alone. The resize can move
// the entries, so a pointer from Tables.Block must not be kept across this call.
void CColorConfig::CoverListedMarketWatches() {
    // Capture fills one entry per window number; every listed watch needs its own.
    std::vector<COLOR_MKTWATCH>& table = m_pScheme->m_Tables.arrMarketWatch;
    const int watches = gApp.GetSlotCount(WT_MARKET_WATCH);
    if (static_cast<int>(table.size()) >= watches) return;
    const size_t had = table.size();
    table.resize(static_cast<size_t>(watches));
    for (size_t j = had; j < table.size(); ++j) {
        size_t bytes = 0;
        // The size comes back in bytes and is divided into colours, so 40 bytes copy ten. A watch
        // without a block keeps its newly made entry.
        if (const COLORREF* block = ColourWindowBlock(WT_MARKET_WATCH, static_cast<int>(j), &bytes))
            std::copy(block, block + bytes / sizeof(COLORREF), table[j].c);
    }
}

void CColorConfig::ListThemes() {
    const Filling filling(m_nFilling);
    CComboBox* list = Combo(IDC_CC_THEME);
    if (list == nullptr) return;
    list->ResetContent();
    m_arrThemeNames.clear();
    m_arrThemePaths.clear();
    m_arrThemeNumbers.clear();
    CTheme theme;
    theme.ListThemes(2, m_arrThemeNames, m_arrThemePaths, m_arrThemeNumbers);
    std::string path;
    int number = 0;
    bool matched = false;
    for (size_t i = 0; i < m_arrThemeNames.size(); ++i) {
        const int at = list->AddString(m_arrThemeNames[i]);
        // The item data holds the index into the three parallel theme vectors, so a theme is still
        // found if its position in the list differs from its position there.
        list->SetItemData(at, static_cast<DWORD_PTR>(i));
        if (m_arrThemeNames[i] == gApp.m_strTheme) {
            list->SetCurSel(at);
            path = m_arrThemePaths[i];
            number = m_arrThemeNumbers[i];
            matched = true;
        }
    }
    int32_t checksum = 0;
    // The order of the test matters: WriteThemeFile is called only when a listed theme matched,
    // since path and number are otherwise still empty and 0.
    const bool same =
        matched && theme.WriteThemeFile(gApp.m_strTheme, path, number, checksum, 0, gApp.m_nThemeChecksum) != 0;
    // The current settings do not correspond to a listed theme, so an extra entry is added and
    // selected in place of a match made above. Its item data of -1 marks that it has no index in
    // the theme vectors.
    if (!same) {
        const int at = list->AddString(ModifiedName(gApp.m_strTheme));
        list->SetItemData(at, static_cast<DWORD_PTR>(-1));
        list->SetCurSel(at);
    }
}

// The scheme stored under the key from GetColorSchemeKey appears in the list as kMyColorScheme.
// SchemeOfEntry is the inverse, so names go through this one on the way into the list and through
// the other on the way out.
std::string CColorConfig::ListedName(const std::string& scheme) {
    return scheme == gApp.m_Utility.GetColorSchemeKey() ? kMyColorScheme : scheme;
}

std::string CColorConfig::SchemeOfEntry(const std::string& text) {
    return text == kMyColorScheme ? gApp.m_Utility.GetColorSchemeKey() : text;
}

void CColorConfig::ListSchemes() {
    const Filling filling(m_nFilling);
    m_pScheme->m_strFolder = CUtility::GetPath(static_cast<int16_t>(gApp.m_nDefaultMarket), 1);
    const std::vector<std::string> names = CColorScheme::ListSchemeNames(kMostSchemesListed);
    CComboBox* list = Combo(IDC_CC_SCHEME);
    if (list == nullptr) return;
    list->ResetContent();
    // Last found first, as the list has always shown them.
    for (auto name = names.rbegin(); name != names.rend(); ++name) list->AddString(ListedName(*name));
    m_nSchemeIndex = FindSchemeEntry(ListedName(gApp.m_strColorScheme));
    list->SetCurSel(m_nSchemeIndex);
}

// Returns the list position, or -1 for an empty list or no hit. A full match ignoring case wins:
// with "Blue2" and "blue" listed, "Blue" gives 1. Only without such a match does the search by
// beginnings decide.
int CColorConfig::FindSchemeEntry(const std::string& name) const {
    CComboBox* list = Combo(IDC_CC_SCHEME);
    if (list == nullptr || list->GetCount() == 0) return -1;
    // "Blue" in force is "Blue", not "Blue2" that the search by beginnings may reach first.
    for (int i = 0; i < list->GetCount(); ++i) {
        std::string text;
        list->GetLBText(i, text);
        if (SameSchemeText(text, name)) return i;
    }
    const int found = list->FindString(0, name);
    return found < 0 ? -1 : found;
}

void CColorConfig::SelectCurrentScheme() {
    const Filling filling(m_nFilling);
    if (CComboBox* list = Combo(IDC_CC_SCHEME)) list->SetCurSel(FindSchemeEntry(ListedName(gApp.m_strColorScheme)));
}

void CColorConfig::ListWindows() {
    const Filling filling(m_nFilling);
    CComboBox* list = Combo(IDC_CC_WINDOW);
    if (list == nullptr) return;
    list->ResetContent();
    const WindowsCreatedList& survey = m_pScheme->m_Windows;
    for (int k = 1; k <= survey.m_nHighestKind; ++k) {
        CWnd* first = gApp.GetWindow(k, 0);
        // A kind whose slot 0 is not a listed window is skipped whole, even if higher slots are in
        // use.
        if (first == nullptr || !IsListedUserWindow(k, 0)) continue;
        // Kinds are normally listed only when their window is a CMDIChildView. Kind 60 is a dialog
        // and would fail that cast, so it is excepted by number, as the index graph is.
        if (k != WT_INDEX_GRAPH && k != 60 && dynamic_cast<CMDIChildView*>(first) == nullptr) continue;
        if (k == WT_MBO || k == WT_AUCTION_INQUIRY || k == 64 || k == 65) continue;
        const WINDOWS_CREATED& entry = survey.m_arrKinds[static_cast<size_t>(k)];
        // Market watches are gone through by slot count and the other kinds by their visible
        // count, at least 1. Slots that turn out empty are dropped in the loop.
        const int n = k == WT_MARKET_WATCH ? gApp.GetSlotCount(k) : std::max(entry.nVisible, 1);
        for (int j = 0; j < n; ++j) {
            if (gApp.GetWindow(k, j) == nullptr || !IsListedUserWindow(k, j)) continue;
            const std::string name =
                j < static_cast<int>(entry.arrNames.size()) ? entry.arrNames[static_cast<size_t>(j)] : std::string();
            const int at = list->AddString(name);
            // Slot and kind share one value, slot in the upper 16 bits and kind in the lower: slot
            // 3 of kind 5 is stored as 0x30005. Every reader of this item data must split it the
            // same way.
            list->SetItemData(at, static_cast<DWORD_PTR>((j << 16) | k));
        }
    }
    // Selects the window the configuration was opened for. If it is not listed, nothing is
    // selected, and the refresh below leaves the swatch as it was unless kind 0 has colours of its
    // own.
    for (int i = 0; i < list->GetCount(); ++i) {
        const DWORD_PTR data = list->GetItemData(i);
        if (static_cast<int>(data & 0xFFFF) == gApp.m_nConfigWindowType &&
            static_cast<int>((data >> 16) & 0xFFFF) == gApp.m_nConfigWindowSlot) {
            list->SetCurSel(i);
            m_nNumber = gApp.m_nConfigWindowSlot;
            EnableColourControls(true);
            break;
        }
    }
    m_nItem = 0;
    m_bRefreshing = 1;
    RefreshSlotColour();
}

void CColorConfig::ListSlotNames(int kind) {
    const Filling filling(m_nFilling);
    CComboBox* items = Combo(IDC_CC_ITEM);
    if (items == nullptr) return;
    items->ResetContent();
    if (gApp.m_nConfigWindowType >= 1) {
        EnableColourControls(true);
    } else {
        // Nothing asked for yet (the main menu's opening): the logon window's items, not editable.
        gApp.m_nConfigWindowType = 1;
        // The list was filled while no type was set, so it is filled again to select a window of
        // kind 1. That can enable the colour controls, which is why they are disabled after the
        // call and not before.
        ListWindows();
        EnableColourControls(false);
        kind = 1;
    }
    const std::vector<std::string> names = SchemeItemNames(kind);
    for (const std::string& name : names) items->AddString(name);
    // A kind without items gets one blank entry, so that the selection of entry 0 below has
    // something to select.
    if (names.empty()) items->AddString("");
    m_bPicking = 0;
    items->SetCurSel(0);
    RefreshSlotColour();
}

// ---- the colour ----

void CColorConfig::RefreshSlotColour() {
    // Shows the selected slot's colour without opening the dialog. Clearing m_bPicking undoes an
    // earlier press of the button, and m_bRefreshing stops OnChooseColour from setting it again.
    m_bPicking = 0;
    m_bRefreshing = 1;
    OnChooseColour();
}

// Serves both the button and RefreshSlotColour. With m_bRefreshing at 0 it is a press and the
// colour is edited; otherwise it is only read. The flag is cleared at the end, so one refresh does
// not swallow the next press.
void CColorConfig::OnChooseColour() {
    if (m_bRefreshing == 0) m_bPicking = 1;
    CComboBox* windows = Combo(IDC_CC_WINDOW);
    const int selected = windows != nullptr ? windows->GetCurSel() : -1;
    m_nKind = selected >= 0 ? static_cast<int32_t>(windows->GetItemData(selected) & 0xFFFF) : 0;
    PickSlotColour();
    m_bRefreshing = 0;
}

void CColorConfig::PickSlotColour() {
    const SCHEME_KIND* info = FindSchemeKind(m_nKind);
    // m_nItem comes from a list selection and can be -1. The range check keeps it inside the
    // kind's block before it is used as an offset, and the swatch then keeps its last colour.
    if (info == nullptr || info->nItems == 0 || m_nItem < 0 || m_nItem >= info->nItems) return;
    COLORREF* block = m_pScheme->m_Tables.Block(m_nKind, m_nNumber, nullptr);
    if (block == nullptr) return;
    COLORREF* slot = block + m_nItem;
    if (m_bPicking) EditSlotColour(slot, m_nKind);
    else m_crSwatch = *slot;
    RedrawColourButton();
}

// Writes the chosen colour into the table only; the window itself changes when OnApply calls
// ApplyTablesToWindows.
void CColorConfig::EditSlotColour(COLORREF* slot, int kind) {
    const COLORREF before = *slot;
    CColorDialog dialog(before, 0, nullptr);
    dialog.DoModal();
    *slot = dialog.GetColor();
    m_crSwatch = *slot;
    // Choosing the same colour again leaves the page unmarked and adds no window to the edit list.
    if (*slot == before) return;
    // Each window once, however often and in whatever order its colours are changed.
    EDITED_WINDOWS& edited = m_pScheme->m_EditList[kind];
    // The edit list takes up to five window numbers per kind, and the bound keeps the search
    // inside the array. Editing windows 2, 0 and 2 leaves 2 and 0 with a count of 2; a sixth
    // window is not entered, though its colour is still in the table.
    const int listed = std::min(edited.count, 5);
    if (std::find(edited.numbers, edited.numbers + listed, m_nNumber) == edited.numbers + listed && listed < 5)
        edited.numbers[edited.count++] = m_nNumber;
    s_nLastEditedKind = kind;
    s_nLastEditedNumber = m_nNumber;
    m_pScheme->m_bEdited = 1;
    // A changed colour is always something to apply, also as the first thing done on the page.
    m_bModified = 1;
    SetModified(TRUE);
}

// ---- selections ----

void CColorConfig::OnSelchangeWindowKind() {
    CComboBox* windows = Combo(IDC_CC_WINDOW);
    const int selected = windows != nullptr ? windows->GetCurSel() : -1;
    if (selected < 0) return;
    const DWORD_PTR data = windows->GetItemData(selected);
    // The upper half is the window number and the lower half the kind, so 0x20005 means window 2
    // of kind 5. Number and item are set before ListSlotNames, because its closing refresh reads
    // the colour they point to.
    m_nNumber = static_cast<int32_t>((data >> 16) & 0xFFFF);
    m_nItem = 0;
    ListSlotNames(static_cast<int>(data & 0xFFFF));
}

void CColorConfig::OnSelchangeItem() {
    CComboBox* items = Combo(IDC_CC_ITEM);
    // The position in the item list is also the offset in the colour block, so the items must stay
    // in the order SchemeItemNames gives them.
    m_nItem = items != nullptr ? items->GetCurSel() : 0;
    RefreshSlotColour();
}

void CColorConfig::OnSelchangeScheme() {
    CComboBox* list = Combo(IDC_CC_SCHEME);
    const int selected = list != nullptr ? list->GetCurSel() : -1;
    if (selected < 0) return;
    // Only the first change since opening or the last Apply is remembered. After going from A to B
    // to C, Cancel returns to A and not to B.
    if (m_bSchemeChanged == 0) {
        m_strInitialScheme = gApp.m_strColorScheme;
        m_bSchemeChanged = 1;
    }
    const std::string before = gApp.m_strColorScheme;
    m_nSchemeIndex = selected;
    std::string text;
    list->GetLBText(selected, text);
    m_pScheme->m_strScheme = SchemeOfEntry(text);
    m_pScheme->m_bNameGiven = 1;
    // The file is loaded first and the tables captured after it, so the lists and swatch below are
    // filled from the state the load left behind.
    m_pScheme->LoadSchemeFile(-1, -1);
    m_pScheme->CaptureWindowColours();
    CoverListedMarketWatches();
    m_bRefreshing = 1;
    ListWindows();
    ListSlotNames(gApp.m_nConfigWindowType);
    if (m_pScheme->m_bLoadFailed == 0) {
        gApp.m_strColorScheme = m_pScheme->m_strScheme;
    } else {
        // A failed load puts the previous name back in gApp and in the list. Both flags are then
        // cleared in either case, so the next selection starts fresh.
        AfxMessageBox(kReadFailed, MB_OK);
        gApp.m_strColorScheme = before;
        m_nSchemeIndex = FindSchemeEntry(ListedName(before));
        list->SetCurSel(m_nSchemeIndex);
    }
    m_pScheme->m_bNameGiven = 0;
    m_pScheme->m_bLoadFailed = 0;
}

// ---- saving ----

void CColorConfig::OnSaveSchemeAs() {
    // Copies the scheme's file as it stands on disk, so colours edited but not yet applied are not
    // part of the copy.
    const std::string folder = CUtility::GetPath(static_cast<int16_t>(gApp.m_nDefaultMarket), 1);
    // The scheme in force, as a file of the colour folder only.
    const std::string source = CColorScheme::SchemeFilePath(gApp.m_strColorScheme);
    CFileDialog dialog(FALSE, ".zcf", (folder + "\\Colour").c_str(),
                       OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                       "Colour Scheme File (*.zcf)|*.zcf||", nullptr);
    if (dialog.DoModal() != IDOK) return;
    const std::optional<fs::path> from = source.empty() ? std::nullopt : platform::MapPath(source);
    const std::string chosen = dialog.GetPathName();
    const std::optional<fs::path> mapped = platform::MapPath(chosen);
    const fs::path to = mapped ? *mapped : fs::path(chosen);
    std::error_code ec;
    // An unmapped source and one that is not a regular file both count as a failed copy, and the
    // dealer gets the message below.
    bool copied = from.has_value() && fs::is_regular_file(*from, ec);
    if (copied) {
        // Choosing the scheme's own file counts as success without copying, because copy_file
        // reports an error when source and target are the same file.
        if (fs::equivalent(*from, to, ec)) copied = true;
        else copied = fs::copy_file(*from, to, fs::copy_options::overwrite_existing, ec) && !ec;
    }
    if (!copied) {
        AfxMessageBox(kCopyFailed, MB_OK);
        return;
    }
    ListSchemes();
    SelectCurrentScheme();
}

void CColorConfig::OnSaveThemeAs() {
    std::string name;
    std::string path;
    if (!CSaveUserTheme::SaveThemeAs(this, &name, &path)) return;
    // The three vectors grow together to keep their indexes in step. With four themes before, the
    // new one is index 4 in each, which is the item data given to its list entry.
    m_arrThemeNames.push_back(name);
    m_arrThemePaths.push_back(path);
    m_arrThemeNumbers.push_back(kUserThemeNumber);
    if (CComboBox* list = Combo(IDC_CC_THEME)) {
        // The list keeps showing the current theme.
        const int shown = list->GetCurSel();
        std::string current;
        if (shown >= 0) list->GetLBText(shown, current);
        const int at = list->AddString(name);
        list->SetItemData(at, static_cast<DWORD_PTR>(m_arrThemeNames.size() - 1));
        // The selection is restored by text, since adding an entry can move the others to new
        // positions.
        if (shown >= 0) list->SetCurSel(list->FindStringExact(-1, current));
    }
}

BOOL CColorConfig::OnApply() {
    // From here Cancel no longer goes back to the earlier scheme, and a later selection records a
    // new one to return to.
    m_bSchemeChanged = 0;
    UpdateData(TRUE);
    m_bModified = 0;
    m_bApplied = 1;
    m_pScheme->m_bChangedOnly = 1;
    if (m_pScheme->m_bEdited == 1) {
        std::vector<int> free;
        CUtility::GetFreeMarketWatchNumbers(free);
        for (int number : free) m_pScheme->LoadSchemeFile(WT_MARKET_WATCH, number);
        // The standard scheme is everybody's: the dealer's edits become his own scheme.
        if (SameSchemeText(gApp.m_strColorScheme, kStandardColourScheme))
            gApp.m_strColorScheme = gApp.m_Utility.GetColorSchemeKey();
        const int32_t saved = m_pScheme->SaveSchemeFile();
        // The windows get the new colours even when the save failed; the result is looked at only
        // after everything is refreshed.
        m_pScheme->ApplyTablesToWindows();
        const int visible = m_pScheme->m_Windows.m_nHighestKind >= WT_MARKET_WATCH
                                ? m_pScheme->m_Windows.m_arrKinds[WT_MARKET_WATCH].nVisible
                                : 0;
        // Cuts the table to the visible watches, so that entries beyond them are read anew. With 6
        // entries, 4 visible and 6 slots, it shrinks to 4, and CoverListedMarketWatches then adds
        // 4 and 5 from their windows.
        if (static_cast<int>(m_pScheme->m_Tables.arrMarketWatch.size()) > visible)
            m_pScheme->m_Tables.arrMarketWatch.resize(static_cast<size_t>(visible));
        ListSchemes();
        m_pScheme->CaptureWindowColours();
        CoverListedMarketWatches();
        s_nLastEditedKind = -1;
        s_nLastEditedNumber = -1;
        // The next press of the colour button opens the dialog.
        RefreshSlotColour();
        // Not written: the edits stay marked and the next Apply saves again.
        if (saved == 0) {
            m_pScheme->m_bEdited = 1;
            // Leaving here skips the registry, so a scheme that could not be written is not
            // recorded by this Apply.
            return CPropertyPage::OnApply();
        }
    }
    m_pScheme->m_bEdited = 0;
    // Also reached without colour edits, which is how a scheme that was merely selected gets
    // recorded.
    m_pRegistry->WriteColorScheme(gApp.m_nMarket.load());
    return CPropertyPage::OnApply();
}

void CColorConfig::OnCancel() {
    // Only a scheme selected and not applied has to be taken back. Colour edits need no undoing
    // here, as they reach the windows only through OnApply.
    if (m_bApplied == 0 && m_bSchemeChanged == 1) {
        gApp.m_strColorScheme = m_strInitialScheme;
        m_pScheme->m_bNameGiven = 0;
        m_pScheme->LoadSchemeFile(-1, -1);
    }
    CPropertyPage::OnCancel();
}

BOOL CColorConfig::OnSetActive() {
    // The next command that is not from a refill is taken as part of the activation and does not
    // mark the page by itself.
    m_bJustActivated = 1;
    gApp.m_nConfigMode = 2;
    return CPropertyPage::OnSetActive();
}

BOOL CColorConfig::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The lists' own refills are no change of the dealer's.
    if (m_nFilling > 0) return CPropertyPage::OnCommand(wParam, lParam);
    if (m_bJustActivated == 0 && gApp.m_nConfigMode == 2) {
        SetModified(TRUE);
        m_bModified = 1;
    } else {
        m_bJustActivated = 0;
        // This first command after activation only shows the state again: Apply is enabled if
        // changes were already pending and this page is the current one.
        SetModified(m_bModified == 1 && gApp.m_nConfigMode == 2 ? TRUE : FALSE);
    }
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == CBN_SELCHANGE) {
        if (id == IDC_CC_WINDOW) OnSelchangeWindowKind();
        else if (id == IDC_CC_ITEM) OnSelchangeItem();
        else if (id == IDC_CC_SCHEME) OnSelchangeScheme();
        // The selections handled above end here. A theme selection has no handler among them and
        // goes on to the base class, after the marking above.
        if (id == IDC_CC_WINDOW || id == IDC_CC_ITEM || id == IDC_CC_SCHEME) return TRUE;
    }
    if (code == BN_CLICKED) {
        if (id == IDC_CC_COLOUR) OnChooseColour();
        else if (id == IDC_CC_SCHEME_SAVE) OnSaveSchemeAs();
        else if (id == IDC_CC_THEME_SAVE) OnSaveThemeAs();
        if (id == IDC_CC_COLOUR || id == IDC_CC_SCHEME_SAVE || id == IDC_CC_THEME_SAVE) return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CColorConfig::OnQuerySiblings(WPARAM wParam, LPARAM) {
    SetModified(FALSE);
    // A nonzero result stops the property sheet from asking the remaining pages, so a wParam of 0
    // ends the round at this page. m_bModified is left alone and can enable Apply again later.
    return wParam == 0 ? 1 : 0;
}

LRESULT CColorConfig::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == PSM_QUERYSIBLINGS) return OnQuerySiblings(wParam, lParam);
    return CPropertyPage::WindowProc(msg, wParam, lParam);
}

void CColorConfig::OnLButtonUp(UINT flags, CPoint point) {
    RedrawColourButton();
    CPropertyPage::OnLButtonUp(flags, point);
}

// ---- the colour button ----

void CColorConfig::OnDrawItem(int id, DRAWITEMSTRUCT* dis) {
    if (id != IDC_CC_COLOUR || dis == nullptr || dis->hDC == nullptr) {
        CPropertyPage::OnDrawItem(id, dis);
        return;
    }
    CDC* dc = CDC::FromHandle(dis->hDC);
    const RECT r = dis->rcItem;
    // The button is built from nested rectangles, r2 two pixels inside the edge and r3 three. The
    // caption colour filled in first stays visible as the rim around the body.
    const RECT r2{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    const RECT r3{r2.left + 1, r2.top + 1, r2.right - 1, r2.bottom - 1};
    const int w = r2.right - r2.left;
    const int h = r2.bottom - r2.top;
    const bool selectAction = (dis->itemAction & ODA_SELECT) != 0;
    CPen grey(PS_SOLID, 0, RGB(192, 192, 192));
    CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
    CPen black(PS_SOLID, 0, RGB(0, 0, 0));
    // A COLORREF has blue in the high byte and red in the low, so this is red 0xEC, green 0xEB and
    // blue 0xD7.
    CBrush cream(0xD7EBEC);
    CBrush greyBrush(RGB(192, 192, 192));
    CBrush blackBrush(RGB(0, 0, 0));
    CBrush swatch(m_crSwatch);
    CBrush caption(GetSysColor(COLOR_ACTIVECAPTION));
    // RestoreDC puts the former pen and brush back before the local ones are destroyed, and before
    // the base class receives the same device context.
    const int saved = dc->SaveDC();
    dc->SelectObject(&caption);
    dc->RoundRect(r.left, r.top, r.right, r.bottom, 17, 17);
    dc->SelectObject(&grey);
    dc->SelectObject(dis->itemState == ODS_SELECTED || selectAction ? &greyBrush : &cream);
    dc->RoundRect(r3.left, r3.top, r3.right, r3.bottom, 17, 17);
    dc->SelectObject(&black);
    // The divider stands 35 percent of the inner width from its right edge: for a button from 0 to
    // 74, r2 runs from 2 to 72, and 72 less 24.5 is cut to 47. The swatch's right edge is a fixed
    // 28 pixels in, here 44.
    const int divider = static_cast<int>(r2.right - 0.35 * w);
    dc->MoveTo(divider, static_cast<int>(r2.top + 0.2 * h));
    dc->LineTo(divider, static_cast<int>(r2.bottom - 0.2 * h));
    const int y0 = static_cast<int>(r2.top + h / 2.3);
    // The fourth point repeats the first to close the triangle. For a button 30 high, its top is
    // at 2 + 26 / 2.3, cut to 13, and its tip at 28 - 11 = 17.
    const POINT arrow[4] = {{r2.right - 10, y0}, {r2.right - 16, y0}, {r2.right - 13, r2.bottom - 11}, {r2.right - 10, y0}};
    dc->SelectObject(&blackBrush);
    dc->Polygon(arrow, 4);
    dc->SelectObject(&swatch);
    dc->Rectangle(r2.left + 9, r2.top + 6, r2.right - 28, r2.bottom - 6);
    if (selectAction) {
        dc->SelectObject(&dotted);
        dc->MoveTo(r3.left + 3, r3.top + 3);
        dc->LineTo(r3.left + 3, r3.bottom - 3);
        dc->MoveTo(r3.left + 3, r3.top + 3);
        dc->LineTo(r3.right - 5, r3.top + 3);
        dc->MoveTo(r3.right - 5, r3.top + 3);
        dc->LineTo(r3.right - 5, r3.bottom - 3);
        dc->MoveTo(r3.left + 5, r3.bottom - 3);
        dc->LineTo(r3.right - 5, r3.bottom - 3);
    }
    dc->RestoreDC(saved);
    CPropertyPage::OnDrawItem(id, dis);
}
