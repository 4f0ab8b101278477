/*
 * Shows and saves one market's user settings through a property page. FillMarketList puts the
 * market's name in m_strMarket, and PageMarket turns it into the index used for gApp.m_Config, so
 * the list has to be filled before the other steps ask for a market. Settings travel from the
 * registry into that CConfig with ReadUserSettings and on to the page with ShowOnUserPage; Save
 * takes the opposite way with UpdateData, LoadFromUserPage and WriteUserSettings. OnCommand passes
 * the id box's notifications to ShowUser, OnUserIdLeft and OnUserIdEdited.
 */
#include "config/userconfig.h"

#include <cctype>
#include <cstdlib>

#include "config/sysconfiguration.h"
#include "core/registry.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/sound.h"
#include "platform/winuser.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/appsession.h"

using namespace resources;

namespace {

// Limits both what can be typed into the id box and what Save accepts as a key name, so the two
// cannot drift apart.
constexpr int kUserIdChars = 5;

// The cast matters: isalnum is undefined for a negative value, which a plain char above 127 can
// be.
bool LetterOrDigit(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// The sub keys of a market's users, in the store's order.
std::vector<std::string> UserIdsOf(int market) {
    CRegistry users(HKEY_CURRENT_USER, kRegistryBaseKey, ("User Settings\\" + CAppSession::GetMarketName(market)).c_str(),
                    TRUE);
    std::vector<std::string> ids;
    // The loop ends when EnumSubKey returns false; a market without users gives an empty vector.
    for (std::string id; users.EnumSubKey(id);) ids.push_back(id);
    return ids;
}

// The lowest index wins, so with both markets active this gives 0, and -1 means that neither is.
int FirstActiveMarket() {
    for (int m = 0; m < 2; ++m)
        if (gApp.m_MarketSession[static_cast<size_t>(m)].m_bActive.Load()) return m;
    return -1;
}

}  // namespace

CUserConfig::CUserConfig() : CPropertyPage(IDD_USER_CONFIG) {}

// Callers must test for a negative result before indexing gApp.m_Config with it. An empty
// m_strMarket stands for no market.
int CUserConfig::PageMarket() const { return m_strMarket.empty() ? -1 : CAppSession::GetMarketIndex(m_strMarket); }

// Runs in both directions: UpdateData(TRUE) copies the controls into these members and
// UpdateData(FALSE) writes the members back, so a control changed by hand is lost if FALSE comes
// first.
void CUserConfig::DoDataExchange(CDataExchange* dx) {
    DDX_Check(dx, IDC_UC_CM_TICKER, m_nCmTicker);
    DDX_Check(dx, IDC_UC_CO_TICKER, m_nCoTicker);
    DDX_Check(dx, IDC_UC_MENU, m_Values.nMenu);
    DDX_Check(dx, IDC_UC_TOOLBAR, m_Values.nToolbar);
    DDX_CBString(dx, IDC_UC_VIEW, m_strView);
    DDX_CBString(dx, IDC_UC_USER_ID, m_Values.strUserId);
    DDX_Check(dx, IDC_UC_BROADCAST, m_Values.nBroadcastReports);
    DDX_Check(dx, IDC_UC_INTERACTIVE, m_Values.nInteractiveReports);
    DDX_CBString(dx, IDC_UC_FONT, m_Values.strFontFace);
    DDX_CBString(dx, IDC_UC_FONT_SIZE, m_Values.strFontSize);
    DDX_Radio(dx, IDC_UC_CLASSIC_VIEW, m_Values.nView);
    DDX_Check(dx, IDC_UC_RESET_VIEW, m_Values.nResetView);
}

BOOL CUserConfig::OnInitDialog() {
    // The constructor's values show while the font lists are still empty: no font is selected yet.
    CPropertyPage::OnInitDialog();
    if (CComboBox* ids = PageCombo(*this, IDC_UC_USER_ID)) ids->LimitText(kUserIdChars);
    // Must precede PageMarket below, which reads the m_strMarket set here.
    FillMarketList();
    FillFontLists();
    const int market = PageMarket();
    if (AwaitingLogon() && !gApp.m_bFirstStart) {
        // At the logon screen: the template user and every user with settings.
        if (market >= 0) {
            gApp.m_Config[static_cast<size_t>(market)].ReadUserSettings("0", market);
            gApp.m_Config[static_cast<size_t>(market)].ShowOnUserPage();
        }
        FillUserIds();
    } else if (gApp.CountActiveMarkets() > 0) {
        ListLoggedOnUsers();
    }
    return TRUE;
}

void CUserConfig::FillMarketList() {
    CComboBox* list = PageCombo(*this, IDC_UC_MARKET);
    if (list == nullptr) return;
    list->ResetContent();
    m_strMarket.clear();
    if (gApp.CountActiveMarkets() > 0) {
        // The loop variable is the market index itself, shared by m_MarketSession, m_Config and
        // GetMarketName.
        for (int m = 0; m < 2; ++m) {
            if (!gApp.m_MarketSession[static_cast<size_t>(m)].m_bActive.Load()) continue;
            const std::string name = CAppSession::GetMarketName(m);
            const int index = list->AddString(name);
            // Just the current market becomes the page's. If it is not among the active ones,
            // m_strMarket stays empty and PageMarket gives -1.
            if (m == gApp.m_nMarket.load()) {
                m_strMarket = name;
                list->SetCurSel(index);
            }
        }
        return;
    }
    // The markets whose users have settings; the default market's is the page's.
    CRegistry users(HKEY_CURRENT_USER, kUserSettingsKey, "", TRUE);
    const std::string defaultName = CAppSession::GetMarketName(gApp.m_nDefaultMarket.load());
    for (std::string name; users.EnumSubKey(name);) {
        // Sub keys that name no known market are passed over, so that an index taken from the
        // list's text is valid.
        if (CAppSession::GetMarketIndex(name) < 0) continue;
        const int index = list->AddString(name);
        // When the default market has no key here, others may be listed but none is selected, and
        // the page has no market.
        if (name == defaultName) {
            m_strMarket = name;
            list->SetCurSel(index);
        }
    }
}

void CUserConfig::FillFontLists() {
    if (CComboBox* faces = PageCombo(*this, IDC_UC_FONT)) {
        for (const char* face : {"Times New Roman", "Verdana", "Arial", "Arial Black"}) faces->AddString(face);
    }
    if (CComboBox* sizes = PageCombo(*this, IDC_UC_FONT_SIZE)) {
        for (const char* size : {"12", "13", "14", "15"}) sizes->AddString(size);
    }
    // The values shown before the lists were filled find their entries now.
    UpdateData(FALSE);
}

void CUserConfig::FillUserIds() {
    SetDlgItemText(IDC_UC_MARKET, "CO");
    CComboBox* ids = PageCombo(*this, IDC_UC_USER_ID);
    const int market = PageMarket();
    if (ids == nullptr || market < 0) return;
    std::string typed;
    // The field's text is read before the entries are added and put back afterwards, so filling
    // the list does not change the id on show.
    GetDlgItemText(IDC_UC_USER_ID, typed);
    for (const std::string& id : UserIdsOf(market)) ids->AddString(id);
    SetDlgItemText(IDC_UC_USER_ID, typed);
}

void CUserConfig::ListLoggedOnUsers() {
    CComboBox* ids = PageCombo(*this, IDC_UC_USER_ID);
    if (ids == nullptr) return;
    ids->ResetContent();
    const int pageMarket = PageMarket();
    for (int m = 0; m < 2; ++m) {
        const CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(m)];
        // With a page market of -1 no index matches, and the list stays empty.
        if (!session.m_bActive.Load() || m != pageMarket) continue;
        const std::string own = std::to_string(session.m_nUserId.Load());
        for (const std::string& id : UserIdsOf(m)) {
            const int index = ids->AddString(id);
            // A session whose user id is 0 gives "0", which is the template's key: it is listed,
            // but neither selected nor read.
            if (id != own || own == "0") continue;
            ids->SetCurSel(index);
            gApp.m_Config[static_cast<size_t>(m)].ReadUserSettings(own, m);
            if (m == gApp.m_nMarket.load()) {
                gApp.m_Config[static_cast<size_t>(m)].ShowOnUserPage();
                return;
            }
        }
    }
}

// With at most one market active, the id belongs to the page's market. With two, the id itself
// picks the market: the first whose logged-on user has that number, or the page's own for the
// template "0". Another id then changes no settings on the page. The state of the reset box is
// brought up to date in each case.
void CUserConfig::ShowUser(const std::string& userId) {
    const int pageMarket = PageMarket();
    if (gApp.CountActiveMarkets() <= 1) {
        if (pageMarket >= 0) {
            gApp.m_Config[static_cast<size_t>(pageMarket)].ReadUserSettings(userId, pageMarket);
            gApp.m_Config[static_cast<size_t>(pageMarket)].ShowOnUserPage();
        }
    } else {
        for (int m = 0; m < 2; ++m) {
            if (gApp.m_MarketSession[static_cast<size_t>(m)].m_nUserId.Load() == std::atoi(userId.c_str())) {
                gApp.m_Config[static_cast<size_t>(m)].ReadUserSettings(userId, m);
                if (pageMarket >= 0) gApp.m_Config[static_cast<size_t>(pageMarket)].ShowOnUserPage();
                break;
            }
            if (userId == "0" && m == pageMarket) {
                gApp.m_Config[static_cast<size_t>(m)].ReadUserSettings("0", m);
                gApp.m_Config[static_cast<size_t>(m)].ShowOnUserPage();
                break;
            }
        }
    }
    // A reset to the default layout only makes sense while the view is the one it was.
    CWidgetWnd* reset = GetDlgItem(IDC_UC_RESET_VIEW);
    if (reset == nullptr) return;
    if (gApp.m_nStandardView == gApp.m_nPreviousView) {
        reset->EnableWindow(TRUE);
    } else {
        // The mark is cleared before the box is disabled; otherwise a reset the user can no longer
        // take back would go into nResetView at the next UpdateData(TRUE).
        CheckDlgButton(IDC_UC_RESET_VIEW, BST_UNCHECKED);
        reset->EnableWindow(FALSE);
    }
}

void CUserConfig::OnUserIdLeft() {
    if (!AwaitingLogon()) return;
    CComboBox* ids = PageCombo(*this, IDC_UC_USER_ID);
    if (ids == nullptr) return;
    std::string typed;
    GetDlgItemText(IDC_UC_USER_ID, typed);
    const int index = ids->FindStringExact(-1, typed);
    std::string entry;
    if (index >= 0) ids->GetLBText(index, entry);
    // FindStringExact ignores case in the Windows API, so the entry is compared once more: with
    // "AB1" in the list, a typed "ab1" counts as a new user.
    if (index >= 0 && entry == typed) {
        ShowUser(typed);
        return;
    }
    // A new user starts from the template of the page's own market.
    const int market = PageMarket();
    if (market < 0) return;
    gApp.m_Config[static_cast<size_t>(market)].ReadUserSettings("0", market);
    gApp.m_Config[static_cast<size_t>(market)].ShowOnUserPage();
    // The typed id goes back into the box after the template's values are shown, because Save uses
    // the box's text as the key to write.
    SetDlgItemText(IDC_UC_USER_ID, typed);
}

// Takes back a character the id may not hold, looking at the one just before the caret. Typing "-"
// after "a" gives "a-" with the caret at 2, so text[1] is erased and "a" remains. For CO a sixth
// character goes too.
void CUserConfig::OnUserIdEdited() {
    if (m_bFiltering) return;
    CComboBox* ids = PageCombo(*this, IDC_UC_USER_ID);
    if (ids == nullptr) return;
    std::string text;
    GetDlgItemText(IDC_UC_USER_ID, text);
    const int caret = static_cast<int>(LOWORD(ids->GetEditSel()));
    std::string market;
    GetDlgItemText(IDC_UC_MARKET, market);
    // The two caret tests keep caret - 1 inside the text; an empty field or a caret at 0 has
    // nothing to check.
    const bool bad = caret > 0 && caret <= static_cast<int>(text.size()) &&
                     (!LetterOrDigit(text[static_cast<size_t>(caret - 1)]) || (market == "CO" && caret == 6));
    if (!bad) return;
    text.erase(static_cast<size_t>(caret - 1), 1);
    // Setting the text can raise the edit notification again; the flag makes that nested call
    // return at once.
    m_bFiltering = true;
    SetDlgItemText(IDC_UC_USER_ID, text);
    ids->SetEditSel(caret, caret);
    m_bFiltering = false;
    MessageBeep(0xFFFFFFFF);
}

BOOL CUserConfig::OnApply() {
    // FALSE refuses the apply while a logon is running.
    if (gApp.m_bLogonBusy) return FALSE;
    // With CO logged on there is nothing to save.
    if (FirstActiveMarket() == 1) return TRUE;
    return Save() ? TRUE : FALSE;
}

// True means saved or nothing to save; false follows a message box. The id is checked before
// LoadFromUserPage, so a rejected id leaves the market's CConfig as it was.
bool CUserConfig::Save() {
    if (gApp.CountActiveMarkets() > 0) return true;
    // Needed first: the id checked below is the member's value, not the control's.
    UpdateData(TRUE);
    const int market = PageMarket();
    if (market < 0) {
        // No market has users yet (the first start): there is no configuration to save into, and
        // the general page's save, which makes one, says what happened. A box here would follow
        // its "Settings Saved" with "Invalid Data".
        return true;
    }
    // The id becomes a key of the settings store.
    if (!IsValidSettingsKeyName(m_Values.strUserId, kUserIdChars)) {
        AfxMessageBox("Invalid Data", MB_OK);
        return false;
    }
    CConfig& config = gApp.m_Config[static_cast<size_t>(market)];
    config.LoadFromUserPage();
    if (!config.WriteUserSettings(m_Values.strUserId, market)) {
        AfxMessageBox("Settings could not be saved.", MB_OK | MB_ICONSTOP);
        return false;
    }
    // Cleared after a successful write only, so a failed save leaves the first start in force, and
    // OnInitDialog goes on skipping the template and user list.
    gApp.m_bFirstStart = 0;
    // The cast gives null when the page sits in another kind of sheet; the save then goes
    // unannounced.
    if (auto* sheet = dynamic_cast<CSysConfiguration*>(GetSheet())) sheet->AnnounceSaved();
    return true;
}

BOOL CUserConfig::OnSetActive() {
    gApp.m_nConfigMode = 1;
    return CPropertyPage::OnSetActive();
}

BOOL CUserConfig::OnCommand(WPARAM wParam, LPARAM lParam) {
    SetModified(FALSE);
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_UC_USER_ID) {
        CComboBox* ids = PageCombo(*this, IDC_UC_USER_ID);
        if (code == CBN_SELCHANGE && ids != nullptr) {
            std::string entry;
            // The entry is read from the list, since the edit field still holds the old text while
            // CBN_SELCHANGE is handled.
            ids->GetLBText(ids->GetCurSel(), entry);
            ShowUser(entry);
            return TRUE;
        }
        if (code == CBN_KILLFOCUS) {
            OnUserIdLeft();
            return TRUE;
        }
        if (code == CBN_EDITCHANGE) {
            OnUserIdEdited();
            return TRUE;
        }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}
