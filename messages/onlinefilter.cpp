/*
 * Decides by category which messages pass a filter, and lets the user change that choice in a
 * modal dialog. Each object maps category texts to positions in a table of flags per market; the
 * constructor builds the map from string resources before it loads the flags, and opening the
 * dialog adds categories found in the local database. The list box is only a view: ApplySelection
 * copies it into the flags and rewrites the other filter, and SaveFilter then stores both. Records
 * without a category are judged by a summary flag, so code that writes flags directly must call
 * UpdateNoCategory afterwards.
 */
#include "messages/onlinefilter.h"

#include <cstring>

#include "net/messageserver.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "messages/messageserverview.h"

namespace {

constexpr UINT kPauseTimer = 1;
constexpr int kStatusPauseMs = 350;
constexpr UINT kTmdString = 65387;
const char* const kTampered = "Registry Filter String Is Tampered . Initialising The String ";
const char* const kMarketNames[2] = {"CM", "CO"};

// The registered window may be a view that holds the server or the server itself, so both are
// tried. The result is null without a session or when neither type fits.
CMessageServer* FindServer() {
    if (!SessionExists()) return nullptr;
    CWnd* wnd = gApp.GetWindow(WT_MESSAGE_SERVER, 0);
    if (auto* view = dynamic_cast<CMessageServerView*>(wnd)) return &view->Server();
    return dynamic_cast<CMessageServer*>(wnd);
}

// The mask keeps the result usable as an index of 0 or 1; without a session it is 1, "CO".
int CurrentMarket() { return SessionExists() ? (gApp.m_nMarket.load() & 1) : 1; }

}  // namespace

void COnLineFilter::Install() {
    // The server holds the filters through their interface, which is why OtherFilter and
    // OpenOnlineFilter cast back to this class.
    CMessageServer::InstallFilterMaker(
        [](int kind) -> std::unique_ptr<IOnLineMessageFilter> { return std::make_unique<COnLineFilter>(kind); });
}

COnLineFilter::COnLineFilter(int kind, CWidgetWnd* parent) : CDialog(resources::IDD_ONLINE_FILTER, parent), m_nKind(kind == 0 ? 0 : 1) {
    for (int m = 0; m < 2; ++m) {
        const size_t mi = static_cast<size_t>(m);
        // "CM" has its ids in one run; "CO" stops one short of its count; "TMD" closes both.
        const int ids = m == 0 ? m_nStoredCount[mi] : m_nStoredCount[mi] - 1;
        // For "CO" this loads 11 ids, 65303 to 65313. If all texts differ they take positions 0 to
        // 10 and "TMD" takes 11, the last of the 12 that LoadFilter reads back.
        for (int i = 0; i < ids; ++i) AddCategory(m, LoadString(static_cast<UINT>(m_nFirstId[mi] + i)));
        AddCategory(m, LoadString(kTmdString));
        m_nFlag[mi].fill(0);
    }
    LoadFilter();
    for (int m = 0; m < 2; ++m) {
        // Position 0 is forced on for kind 0 and off for kind 1, whatever the registry held. This
        // must follow LoadFilter, and the summary is computed again because the flag may have
        // changed.
        m_nFlag[static_cast<size_t>(m)][0] = m_nKind == 0 ? 1 : 0;
        UpdateNoCategory(m);
    }
}

COnLineFilter::~COnLineFilter() = default;

// The map size is the next free position, which holds as long as entries are not removed. A text
// already present keeps its old position although the next free number is returned, so a caller
// that uses the result must try FindCategory first.
int COnLineFilter::AddCategory(int market, const std::string& text) {
    auto& map = m_mapCategory[static_cast<size_t>(market)];
    const int position = static_cast<int>(map.size());
    // The flags have room for 100 categories; later ones are not kept.
    if (position >= kPositions) return -1;
    map.emplace(text, position);
    return position;
}

int COnLineFilter::FindCategory(int market, const std::string& category) const {
    const auto& map = m_mapCategory[static_cast<size_t>(market & 1)];
    const auto it = map.find(category);
    return it == map.end() ? -1 : it->second;
}

// A position out of range reads as off, so the -1 of FindCategory can be passed in directly.
int COnLineFilter::GetFlag(int market, int position) const {
    if (position < 0 || position >= kPositions) return 0;
    return m_nFlag[static_cast<size_t>(market & 1)][static_cast<size_t>(position)];
}

// Any nonzero value is stored as 1, because IsCategoryEnabled compares with exactly 1.
void COnLineFilter::SetFlag(int market, int position, int on) {
    if (position < 0 || position >= kPositions) return;
    m_nFlag[static_cast<size_t>(market & 1)][static_cast<size_t>(position)] = static_cast<int16_t>(on ? 1 : 0);
    UpdateNoCategory(market & 1);
}

// The market is used as an index without a mask, so callers pass 0 or 1.
void COnLineFilter::UpdateNoCategory(int market) {
    const auto& flags = m_nFlag[static_cast<size_t>(market)];
    bool any = false;
    for (int16_t f : flags) any = any || f != 0;
    m_bNoCategory[static_cast<size_t>(market)] = any ? 0 : 1;
}

// The text has one character per position, used or not; LoadFilter rejects any other nonzero
// length.
std::string COnLineFilter::FlagText(int market) const {
    std::string text(kPositions, '0');
    const auto& flags = m_nFlag[static_cast<size_t>(market & 1)];
    for (int p = 0; p < kPositions; ++p) text[static_cast<size_t>(p)] = flags[static_cast<size_t>(p)] ? '1' : '0';
    return text;
}

bool COnLineFilter::IsCategoryEnabled(const MESSAGE_AREA_RECORD& rec, int market) {
    // Unlike the accessors, which mask the market, a value other than 0 or 1 is refused here.
    if (market != 0 && market != 1) return false;
    const std::string category(rec.cCategory, strnlen(rec.cCategory, sizeof rec.cCategory));
    if (category.empty()) return m_bNoCategory[static_cast<size_t>(market)] == 0;
    const int position = FindCategory(market, category);
    return position >= 0 && GetFlag(market, position) == 1;
}

void COnLineFilter::LoadFilter() {
    CAppRegistry registry;
    const int user = CurrentMarket();
    for (int m = 0; m < 2; ++m) {
        const size_t mi = static_cast<size_t>(m);
        auto& flags = m_nFlag[mi];
        std::string& saved = m_strSaved[mi];
        saved = registry.ReadOnlineFilter(m, m_nKind, user);
        if (saved.empty()) {
            // With nothing saved, kind 0 starts with all categories on and kind 1 with all off.
            flags.fill(static_cast<int16_t>(m_nKind == 0 ? 1 : 0));
        } else if (saved.size() == static_cast<size_t>(kPositions)) {
            // Only the fixed positions are read back. Categories from the database get theirs
            // later, when the dialog opens, and start at 0.
            for (int p = 0; p < m_nStoredCount[mi]; ++p) {
                const char c = saved[static_cast<size_t>(p)];
                if (c != '0' && c != '1') {
                    MessageBox(nullptr, kTampered, "", MB_OK);
                    // One bad character discards the whole market: with "01x" the two flags
                    // already copied are cleared as well.
                    flags.fill(0);
                    break;
                }
                flags[static_cast<size_t>(p)] = static_cast<int16_t>(c - '0');
            }
        } else {
            MessageBox(nullptr, kTampered, "", MB_OK);
            flags.fill(0);
        }
        UpdateNoCategory(m);
    }
}

// The argument picks the user key only; the flags of both markets are written. The other filter is
// written too, since ApplySelection changes it along with this one.
void COnLineFilter::SaveFilter(int market) {
    CAppRegistry registry;
    COnLineFilter* other = OtherFilter();
    for (int m = 0; m < 2; ++m) {
        registry.WriteOnlineFilter(m, FlagText(m), m_nKind, market);
        if (other != nullptr) registry.WriteOnlineFilter(m, other->FlagText(m), other->m_nKind, market);
    }
    // Saving also works without a window; the status and its pause are for an open dialog.
    if (GetSafeHwnd() != nullptr && IsWindowVisible()) {
        ShowStatus("         Filter Saved");
        Pause(kStatusPauseMs);
    }
}

COnLineFilter* COnLineFilter::OtherFilter() const {
    CMessageServer* server = FindServer();
    if (server == nullptr) return nullptr;
    auto* other = dynamic_cast<COnLineFilter*>(server->GetFilter(1 - m_nKind));
    return other == this ? nullptr : other;
}

// ---- the dialog ----

BOOL COnLineFilter::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText("Online Filter " + std::to_string(m_nKind + 1));
    m_pCodeList = dynamic_cast<CListBox*>(GetDlgItem(resources::IDC_FILTER_CODES));
    m_pMarketBox = dynamic_cast<CComboBox*>(GetDlgItem(resources::IDC_FILTER_MARKET));
    // This must come before FillList, which shows only what the table holds.
    AddStoredCategories();
    if (m_pMarketBox != nullptr) {
        m_pMarketBox->ResetContent();
        // The markets the session knows: only "CO" has a logon.
        m_pMarketBox->AddString(kMarketNames[1]);
        m_pMarketBox->SetCurSel(0);
    }
    ShowStatus(std::string());
    FillList();
    return TRUE;
}

void COnLineFilter::AddStoredCategories() {
    if (!SessionExists() || gApp.m_pDB == nullptr) return;
    for (int m = 0; m < 2; ++m) {
        const size_t mi = static_cast<size_t>(m);
        for (int16_t code : {6501, 5295, 6502}) {
            // The query gets a copy, so it cannot alter the table. Copying again for each code
            // includes the categories the previous code added.
            std::map<std::string, int> seen = m_mapCategory[mi];
            std::vector<std::string> found;
            gApp.m_pDB->ReadMsgCategories(seen, code, static_cast<int16_t>(m), found);
            for (const std::string& category : found) {
                // A category known from an earlier showing keeps its position and flag.
                if (category.empty() || FindCategory(m, category) >= 0) continue;
                const int position = AddCategory(m, category);
                if (position < 0) continue;
                m_arrExtra[mi].push_back(category);
                // The explicit 0 matters for kind 0, whose default fill set even the unused
                // positions to 1.
                m_nFlag[mi][static_cast<size_t>(position)] = 0;
            }
        }
        UpdateNoCategory(m);
    }
}

int COnLineFilter::SelectedMarket() const {
    std::string name = kMarketNames[1];
    if (m_pMarketBox != nullptr && m_pMarketBox->GetCurSel() >= 0) m_pMarketBox->GetLBText(m_pMarketBox->GetCurSel(), name);
    return name == kMarketNames[0] ? 0 : 1;
}

void COnLineFilter::FillList() {
    if (m_pCodeList == nullptr) return;
    const int m = SelectedMarket();
    m_pCodeList->ResetContent();
    m_pCodeList->AddString("ALL");
    // Fixed categories, "TMD" and the added ones, in the order of their positions.
    std::vector<std::string> byPosition(static_cast<size_t>(kPositions));
    for (const auto& [text, position] : m_mapCategory[static_cast<size_t>(m)])
        byPosition[static_cast<size_t>(position)] = text;
    for (int p = 0; p < kPositions; ++p) {
        const std::string& text = byPosition[static_cast<size_t>(p)];
        if (text.empty() || m_pCodeList->FindStringExact(-1, text) >= 0) continue;
        const int item = m_pCodeList->AddString(text);
        // The list index differs from the position: "ALL" takes an entry of its own and empty
        // positions are skipped, so the index AddString returned is used.
        if (GetFlag(m, p)) m_pCodeList->SetSel(item, TRUE);
    }
    SelectSys();
}

// "SYS" is held selected for kind 0 and unselected for kind 1. Handlers that change the selection
// call this again, so the user cannot alter it.
void COnLineFilter::SelectSys() {
    if (m_pCodeList == nullptr) return;
    const int item = m_pCodeList->FindStringExact(-1, "SYS");
    if (item >= 0) m_pCodeList->SetSel(item, m_nKind == 0 ? TRUE : FALSE);
}

void COnLineFilter::ApplySelection() {
    if (m_pCodeList == nullptr) return;
    const int m = SelectedMarket();
    auto& flags = m_nFlag[static_cast<size_t>(m)];
    flags.fill(0);
    // "SYS" is corrected before the selection is read, so its flag follows the kind and not a
    // stray click.
    SelectSys();
    for (int i = 0; i < m_pCodeList->GetCount(); ++i) {
        if (m_pCodeList->GetSel(i) <= 0) continue;
        std::string text;
        m_pCodeList->GetText(i, text);
        const int position = FindCategory(m, text);
        // An entry without a position in the table sets no flag.
        if (position >= 0) flags[static_cast<size_t>(position)] = 1;
    }
    UpdateNoCategory(m);
    if (COnLineFilter* other = OtherFilter()) {
        for (int market = 0; market < 2; ++market) {
            // The complement goes by position, not by text, and covers both markets and unused
            // positions: a flag of 1 here becomes 0 there, and an unused 0 becomes 1.
            for (int p = 0; p < kPositions; ++p)
                other->m_nFlag[static_cast<size_t>(market)][static_cast<size_t>(p)] = GetFlag(market, p) ? 0 : 1;
            other->UpdateNoCategory(market);
        }
    }
}

void COnLineFilter::ShowStatus(const std::string& text) {
    if (CWidgetWnd* label = GetDlgItem(resources::IDC_FILTER_STATUS)) label->SetWindowText(text);
}

// The nested loop keeps handling messages, without which the timer could not end the wait. Despite
// its name, m_bPaused turns true when the pause is over.
void COnLineFilter::Pause(int ms) {
    m_bPaused = false;
    SetTimer(kPauseTimer, static_cast<UINT>(ms));
    platform::RunModalLoop([this] { return m_bPaused; });
}

void COnLineFilter::OnTimer(UINT id) {
    if (id != kPauseTimer) return CDialog::OnTimer(id);
    // The timer would keep firing, so it is stopped at its first tick.
    KillTimer(kPauseTimer);
    m_bPaused = true;
    platform::WakeThread(GetCurrentThreadId());
}

void COnLineFilter::OnOK() {
    // Enter is the default button, "&Save".
    ApplySelection();
    SaveFilter(CurrentMarket());
    EndDialog(IDOK);
}

BOOL COnLineFilter::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    switch (id) {
    case resources::IDC_FILTER_MARKET:
        if (code != CBN_SELCHANGE) break;
        // The list is rebuilt from the flags, so selections not yet applied are dropped.
        FillList();
        ShowStatus(std::string());
        return TRUE;
    case resources::IDC_FILTER_CODES:
        if (code != LBN_SELCHANGE) return TRUE;  // a double click does nothing
        SelectSys();
        ShowStatus(std::string());
        return TRUE;
    case resources::IDC_FILTER_SELECT_ALL:
        if (m_pCodeList != nullptr)
            for (int i = 0; i < m_pCodeList->GetCount(); ++i) m_pCodeList->SetSel(i, TRUE);
        ShowStatus(std::string());
        // Selecting everything also took "SYS", which kind 1 must give back.
        if (m_nKind == 1) SelectSys();
        return TRUE;
    case resources::IDC_FILTER_APPLY:
        // This changes the flags in memory only; the registry is written by a save.
        ApplySelection();
        ShowStatus("          Filter Applied ");
        Pause(kStatusPauseMs);
        ShowStatus(std::string());
        return TRUE;
    case resources::IDC_FILTER_SAVE: OnOK(); return TRUE;
    case resources::IDC_FILTER_CLEAR_ALL:
        if (m_pCodeList != nullptr)
            for (int i = 0; i < std::min(m_pCodeList->GetCount(), kPositions); ++i) m_pCodeList->SetSel(i, FALSE);
        // Clearing removed "SYS" too, and kind 0 needs it selected again.
        SelectSys();
        ShowStatus(std::string());
        return TRUE;
    default: break;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void OpenOnlineFilter(int kind, CWidgetWnd*) {
    CMessageServer* server = FindServer();
    if (server == nullptr) return;
    // The dialog runs on the server's own filter object, so applied flags take effect at once and
    // outlast the dialog.
    if (auto* filter = dynamic_cast<COnLineFilter*>(server->GetFilter(kind))) filter->DoModal();
}
