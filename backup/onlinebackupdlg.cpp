/*
 * Runs the backup form, from filling its controls to starting the writer and keeping the options.
 * The OK button and the timer take the same path: PrepareCriteria resets the limits, RunBackup has
 * CollectCriteria and CheckCriteria turn the form into m_Criteria, and a CFOOnlineBackup made for
 * that run writes the files. m_Category remembers the choices per category, while the texts typed
 * for the category on show stay in the controls until another is picked or a run or save reads
 * them. m_strLastEndTime and m_written outlive a run, so that later timer runs can add to the same
 * files.
 */
#include "backup/onlinebackupdlg.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "backup/backuplines.h"
#include "backup/onlinebackup.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "platform/clock.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/usersettings.h"
#include "winbase/app.h"

using namespace resources;

namespace {

// Null while no dialog exists. Install sets it; a failed Create, PostNcDestroy and the destructor
// clear it.
COnlineBackUp* gOpen = nullptr;  // the one dialog

// The position of a name is its category index, used for m_Category and compared with the kBackup
// constants. The same texts are added to the category list and looked up again by
// GetSelectedCategory, so a changed name must be changed there too.
constexpr const char* kCategoryNames[kBackupCategoryCount] = {"Trade", "Order", "Spread", "Exercise",
                                                               "Position Liquidation"};

// The writer's result codes and their status texts; a code without a text leaves the line.
const char* ResultText(int code) {
    switch (code) {
    case 49: return "There  is not enough space on the disc";
    case 50: return "Could not Open Order File to Read";
    case 51: return "Could not Open Trade File to Read";
    case 52: return "Could not Open Spread File to Read";
    case 53: return "Could not Open Exercise File to Read";
    case 54: return "Could not Open Position Liquidation File to Read";
    case 55: return "Could not make the Order File";
    case 56: return "Could not make the Trade File";
    case 57: return "Could not make the Spread File";
    case 58: return "Could not make the Exercise File";
    case 59: return "Could not make the Position Liquidation File";
    case 60: return "Backup :Order,Trade,Spread,Exercise,PL choice must be given.";
    case 61: return "Backup : Exercise,PL choice must be given.";
    case 62: return "Order and/or Trade: BUY/SELL OPEN/CLOSE choice must be given.";
    case 63: return "Exercise: EX or EX Rejection choice must be given";
    default: return nullptr;
    }
}

// The application clock's time now, "HH:MM:SS" (its shown text is up to a second old, and a
// run's window must end where the next one begins).
std::string ClockTime() {
    char text[16] = {};
    CUtility::SecondsToTimeText(static_cast<int32_t>(gApp.m_Clock.ComputeExchangeTime() - kExchangeEpochOffset), text);
    return text;
}

std::string Today() {
    char text[16] = {};
    CUtility::SecondsToDateText(0, text);
    return text;
}

// A decimal text as a 32-bit trade number: the nearest limit beyond the range.
int32_t TradeNumber(const std::string& text) {
    // An empty text or one without leading digits gives 0, which CollectCriteria takes as no
    // limit. strtoll itself stops at the 64-bit limits, so even a very long number ends at the
    // nearest 32-bit one: "3000000000" gives 2147483647.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

const CMarketSession& CoSession() { return gApp.m_MarketSession[kBackupMarket]; }
bool CoActive() { return CoSession().m_bActive.Load() != 0; }

}  // namespace

// The data root is fixed here with its closing backslash, because ReleaseResources appends bare
// file names to it.
COnlineBackUp::COnlineBackUp(CWidgetWnd* parent)
    : CDialogTemplate(IDD_ONLINE_BACKUP, parent), m_strDataRoot(CUtility::GetPath(kBackupMarket, 0) + "\\") {
    for (int i = 0; i < kBackupCategoryCount; ++i) m_strCategoryName[static_cast<size_t>(i)] = kCategoryNames[i];
}

COnlineBackUp::~COnlineBackUp() {
    if (gOpen == this) gOpen = nullptr;
}

// Registers the menu command. A dialog that was hidden while its timer ran is still held in gOpen,
// so the command shows that same one again, with its timer and settings, instead of making a
// second.
void COnlineBackUp::Install() {
    VEVARORADEre::SetCommandTarget(ID_ONLINE_BACKUP, [](CWnd*, int) {
        if (gOpen != nullptr) {
            gOpen->ShowWindow(SW_SHOWNORMAL);
            return true;
        }
        auto* dialog = new COnlineBackUp(nullptr);
        // Set before Create, so that Instance already answers while OnInitDialog runs.
        gOpen = dialog;
        if (!dialog->Create(IDD_ONLINE_BACKUP, nullptr)) {
            gOpen = nullptr;
            delete dialog;
            return false;
        }
        dialog->ShowWindow(SW_SHOWNORMAL);
        return true;
    });
}

COnlineBackUp* COnlineBackUp::Instance() { return gOpen; }

void COnlineBackUp::PostNcDestroy() {
    // The object frees itself with its window, so nobody may delete it once it has been created.
    // Clearing gOpen first keeps the next command from showing a freed dialog.
    if (gOpen == this) gOpen = nullptr;
    delete this;
}

// ---- small control helpers ----

std::string COnlineBackUp::Text(int id) const {
    std::string text;
    GetDlgItemText(id, text);
    return text;
}

void COnlineBackUp::SetText(int id, const std::string& text) { SetDlgItemText(id, text); }
bool COnlineBackUp::Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
void COnlineBackUp::SetChecked(int id, bool on) { CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); }

// A control that the dialog does not have is passed over, which lets the callers go through lists
// of ids without checking them.
void COnlineBackUp::Enable(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

void COnlineBackUp::Show(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

// Selects the entry that begins with the text. An empty or unknown text falls back to the first
// entry, so a saved option that is no longer offered ends at the list's default.
void COnlineBackUp::SelectBeginning(int id, const std::string& text) {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(id));
    if (combo == nullptr) return;
    int at = text.empty() ? -1 : combo->FindString(-1, text);
    combo->SetCurSel(at < 0 ? 0 : at);
}

std::string COnlineBackUp::StatusText() const { return Text(IDC_OB_STATUS); }
void COnlineBackUp::SetStatusText(const std::string& text) { SetText(IDC_OB_STATUS, text); }
bool COnlineBackUp::AwaitingLogon() const { return BackupAwaitingLogon(); }

// ---- opening ----

BOOL COnlineBackUp::OnInitDialog() {
    CDialogTemplate::OnInitDialog();
    if (auto* picker = dynamic_cast<CDateTimeCtrl*>(GetDlgItem(IDC_OB_PERIOD))) {
        picker->SetFormat("HH:mm");
        SYSTEMTIME t{};
        // The picker takes a whole date and time, so today's is used as a base; OnStartStop reads
        // hour and minute alone, which makes 00:01 a period of one minute.
        GetLocalTime(&t);
        t.wHour = 0;
        t.wMinute = 1;
        t.wSecond = 1;
        picker->SetTime(&t);
    }
    // Both stay closed until OnPeriodicCheck opens them.
    Enable(IDC_OB_PERIOD, false);
    Enable(IDC_OB_START, false);
    SetText(IDC_OB_START, "Start");
    // With no last end time the first timer run starts its target files again, and with m_written
    // empty no line counts as already written. The two have to be reset together.
    m_strLastEndTime.clear();
    for (auto& lines : m_written) lines.clear();
    const std::pair<int, int> limits[] = {{IDC_OB_MEMBER, 5}, {IDC_OB_USER, 5},  {IDC_OB_START_NO, 16},
                                          {IDC_OB_END_NO, 16}, {1040, 10},       {1041, 2},
                                          {IDC_OB_PARTICIPANT, 12}};
    for (const auto& [id, limit] : limits)
        if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id))) edit->LimitText(limit);
    auto* market = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OB_LOGIN_MARKET));
    // Without a session and without a pending logon the combo stays empty; PrepareForMarket then
    // finds no market and closes the form to input.
    if (market != nullptr && (AwaitingLogon() || CoActive())) market->AddString(CAppSession::GetMarketName(kBackupMarket));
    if (market != nullptr) market->SetCurSel(0);
    if (AwaitingLogon() && gApp.m_bCommonDbOpen[0] == 0) {
        if (!gApp.OpenCommonDatabase(kBackupMarket)) {
            AfxMessageBox("Error while opening  Common database", MB_OK | MB_ICONERROR);
            return TRUE;
        }
    }
    if (auto* client = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OB_CLIENT))) {
        // "All" has to come first: it is where SelectBeginning falls back to, and a search for
        // "All" must meet it before "All Clients".
        for (const char* fixed : {"All", "All Clients", "Pro"}) client->AddString(fixed);
        std::vector<ldb_client_info> clients;
        if (gApp.m_pDB != nullptr && gApp.m_pDB->ReadAllClientInfo(clients) != 7)
            for (const ldb_client_info& c : clients) client->AddString(BackupText(c.cAccountNumber));
    }
    // The lists have to be filled before RestoreOptions can select saved entries in them, and
    // PrepareForMarket would wipe anything restored earlier.
    PrepareForMarket();
    if (CoActive()) RestoreOptions();
    // Awaiting a logon the focus was put in User ID: the framework is to leave it there.
    return AwaitingLogon() ? FALSE : TRUE;
}

// Brings the whole form to its starting state, at opening and whenever the login market is
// changed. Choices made before in any category are lost. The category list is filled before the
// category is read from it, and the file names are set before the folder is shown.
void COnlineBackUp::PrepareForMarket() {
    m_nCategory = 0;
    SetText(IDC_OB_START_NO, "");
    SetText(IDC_OB_END_NO, "");
    SetChecked(IDC_OB_ALL_BUY, false);
    SetChecked(IDC_OB_ALL_SELL, false);
    FillMarketTypeCombo(0, 0x2);
    if (auto* type = dynamic_cast<CComboBox*>(GetDlgItem(1034))) {
        type->ResetContent();
        type->AddString(BackupString(61538));
        type->AddString(BackupString(61541));
        // Inserted at the front after the other two, so that this entry is the one selected by
        // SetCurSel(0).
        type->InsertString(0, BackupString(61537));
        type->SetCurSel(0);
    }
    Enable(1034, true);
    Enable(1044, true);
    FillOptionTypeCombo(controls::CSF_ALL);
    FillInstrumentCombo(controls::CSF_ALL | controls::CSF_FUTURES);
    Enable(1047, false);
    const std::string marketName = Text(IDC_OB_LOGIN_MARKET);
    // Either the backup market or -1: an empty name and any other market count as no market.
    m_nMarket = marketName.empty() ? -1 : CAppSession::GetMarketIndex(marketName);
    if (m_nMarket != kBackupMarket) m_nMarket = -1;
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_OB_CATEGORIES));
    if (list != nullptr) list->ResetContent();
    const bool reachable = CoActive() || AwaitingLogon();
    // An inquiry user gets an empty category list, so nothing can be ticked, although the form
    // still counts as prepared.
    const bool restricted = CoSession().m_nUserType == kUserTypeInquiry && reachable && m_nMarket == kBackupMarket;
    m_bPrepared = m_nMarket == kBackupMarket;
    if (list != nullptr && m_bPrepared && !restricted) {
        const bool admin = gApp.IsAdminLoggedOn();
        list->AddString("Trade");
        // An administrator is offered trades alone; OnSelChangeMarketType keeps to the same rule
        // when it puts "Spread" back.
        if (!admin) list->AddString("Order");
        if (reachable && !admin && Text(1047) != "AUCTION") list->AddString("Spread");
        list->SetCurSel(0);
        m_nCategory = GetSelectedCategory();
    }
    FillBookTypeCombo();
    InitDateTimeFields();
    SetText(IDC_OB_FORMAT, "ASCII");
    ResetCategories();
    SetDefaultFileNames();
    SetText(IDC_OB_CLIENT, "All");
    if (auto* option = dynamic_cast<CComboBox*>(GetDlgItem(1044))) option->SetCurSel(0);
    InitUserFields();
    Enable(1040, true);
    Enable(1041, false);
    Enable(1042, true);
    Enable(1043, false);
    Enable(1044, false);
    SetText(IDC_OB_FOLDER, m_strFolder);
    std::string first;
    if (list != nullptr && list->GetCount() > 0) list->GetText(0, first);
    // With an empty list the name is empty too, and the controls that belong to single categories
    // stay hidden and closed.
    ShowCategoryControls(first);
    SetStatusText("");
    // Overrides the enabling a few lines above. These contract fields stay closed until a later
    // selection opens them.
    for (int id : {1040, 1041, 1042}) Enable(id, false);
    if (!m_bPrepared) {
        // Nothing can be backed up: the form stays as it is, closed to input.
        for (int id : {IDC_OB_CATEGORIES, IDC_OB_PERIODIC, IDC_OB_FILE_NAME, IDC_OB_START_NO, IDC_OB_END_NO}) Enable(id, false);
    }
}

// Clears ticks and number ranges but not the file names; those are set by SetDefaultFileNames,
// which PrepareForMarket calls next.
void COnlineBackUp::ResetCategories() {
    for (BACKUP_CATEGORY& c : m_Category) {
        c.nSelected = c.nOpenBuy = c.nCloseBuy = c.nOpenSell = c.nCloseSell = c.nOptionA = c.nOptionB = 0;
        c.dStartNo = c.dEndNo = 0;
    }
    PrepareCriteria();
}

// Has to run before a run's criteria are collected. -1 means no limit, and CollectCriteria sets a
// range just for the category on show, so the others keep the -1 from here. It also empties the
// participant of an earlier run.
void COnlineBackUp::PrepareCriteria() {
    m_Criteria = BACKUP_CRITERIA{};
    m_Criteria.nTradeStartNo = m_Criteria.nTradeEndNo = -1;
    m_Criteria.dOrderStartNo = m_Criteria.dOrderEndNo = -1.0;
    m_Criteria.dSpreadStartNo = m_Criteria.dSpreadEndNo = -1.0;
    m_Criteria.dExerciseStartNo = m_Criteria.dExerciseEndNo = -1.0;
    m_Criteria.dLiquidationStartNo = m_Criteria.dLiquidationEndNo = -1.0;
}

// m_nCategory must be set before this, because the name shown is that category's.
void COnlineBackUp::SetDefaultFileNames() {
    for (int i = 0; i < kBackupCategoryCount; ++i) m_Category[static_cast<size_t>(i)].strFileName = BackupDefaultFileName(i);
    m_strFolder = CUtility::GetLogDrive(kBackupMarket) + ":\\";
    SetText(IDC_OB_FILE_NAME, m_Category[static_cast<size_t>(m_nCategory)].strFileName);
}

void COnlineBackUp::InitDateTimeFields() {
    SetText(IDC_OB_START_DATE, Today());
    SetText(IDC_OB_END_DATE, Today());
    SetText(IDC_OB_START_TIME, "09:00");
    const std::string now = ClockTime();
    // Cuts the seconds off: "14:35:20" is shown as "14:35", and a run from the button adds ":59"
    // again.
    SetText(IDC_OB_END_TIME, now.substr(0, now.rfind(':')));
}

// Before a logon the member and user are typed in, since the user number decides which database is
// opened. After it they come from the session; an administrator's user and branch fields are left
// open and unfilled.
void COnlineBackUp::InitUserFields() {
    if (AwaitingLogon()) {
        Show(IDC_OB_BRANCH_LABEL, false);
        Show(IDC_OB_BRANCH, false);
        // With no market active at all, a periodic backup cannot be chosen.
        if (gApp.CountActiveMarkets() == 0) Enable(IDC_OB_PERIODIC, false);
        Enable(IDC_OB_MEMBER, true);
        Enable(IDC_OB_USER, true);
        SetText(IDC_OB_MEMBER, "");
        SetText(IDC_OB_USER, "");
        if (CWidgetWnd* user = GetDlgItem(IDC_OB_USER)) GotoDlgCtrl(user);
    } else {
        Enable(IDC_OB_MEMBER, false);
        if (!gApp.IsAdminLoggedOn()) {
            Enable(IDC_OB_USER, false);
            Enable(IDC_OB_BRANCH, false);
            SetText(IDC_OB_USER, std::to_string(CoSession().m_nUserId.Load()));
            SetText(IDC_OB_BRANCH, std::to_string(CoSession().GetShared().nBranchNumber));
        }
        SetText(IDC_OB_MEMBER, CoSession().m_strMember);
    }
    for (int id : {IDC_OB_OPEN_BUY, IDC_OB_CLOSE_BUY, IDC_OB_OPEN_SELL, IDC_OB_CLOSE_SELL, IDC_OB_OPTION_A,
                   IDC_OB_OPTION_B, IDC_OB_INCLUDE})
        SetChecked(id, false);
}

void COnlineBackUp::FillBookTypeCombo() {
    auto* book = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OB_BOOK_TYPE));
    if (book == nullptr) return;
    book->ResetContent();
    const UINT ids[] = {61537, 61547, 61548, 61552, 61553, 61551};
    const std::string type = Text(1034);
    const std::string instrument = Text(1047);
    int first = 0, last = 0;
    bool enabled = false;
    // Picks a stretch of the ids above. For market type "ALL" that is entry 0 alone, closed to
    // input. Otherwise futures, options or "ALL" instruments get entries 0 to 4 to choose from,
    // and a cash instrument gets entry 5 alone, also closed.
    if (type != "ALL") {
        if (GetSelectedInstrumentType() > controls::kLastCashCode || instrument == "ALL") {
            last = 4;
            enabled = true;
        } else {
            first = last = 5;
        }
    }
    for (int i = first; i <= last; ++i) book->AddString(BackupString(ids[i]));
    book->SetCurSel(0);
    Enable(IDC_OB_BOOK_TYPE, enabled);
}

// Returns an index into m_Category, not a list row: the list can lack categories, so the row is
// translated by its name. An empty list or an unknown name gives 0. With no row selected it
// selects the first one, although the method is const.
int COnlineBackUp::GetSelectedCategory() const {
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_OB_CATEGORIES));
    if (list == nullptr || list->GetCount() == 0) return 0;
    int at = list->GetCurSel();
    if (at < 0) {
        list->SetCurSel(0);
        at = 0;
    }
    std::string name;
    list->GetText(at, name);
    for (int i = 0; i < kBackupCategoryCount; ++i)
        if (m_strCategoryName[static_cast<size_t>(i)] == name) return i;
    return 0;
}

// Copies a category's stored choices to the controls and changes nothing in m_Category. The side
// boxes are touched for trades and orders alone, as other categories do not show them.
void COnlineBackUp::ShowCategory(int index) {
    const BACKUP_CATEGORY& c = m_Category[static_cast<size_t>(index)];
    SetChecked(IDC_OB_INCLUDE, c.nSelected != 0);
    if (index == kBackupTrade || index == kBackupOrder) {
        SetChecked(IDC_OB_OPEN_BUY, c.nOpenBuy != 0);
        SetChecked(IDC_OB_CLOSE_BUY, c.nCloseBuy != 0);
        SetChecked(IDC_OB_OPEN_SELL, c.nOpenSell != 0);
        SetChecked(IDC_OB_CLOSE_SELL, c.nCloseSell != 0);
    }
    if (index == kBackupTrade) {
        SetChecked(IDC_OB_OPTION_A, c.nOptionA != 0);
        SetChecked(IDC_OB_OPTION_B, c.nOptionB != 0);
    }
    SetText(IDC_OB_FILE_NAME, c.strFileName);
    SetText(IDC_OB_FOLDER, m_strFolder);
}

// Hides and closes the category's controls first and then opens what the named one needs, so
// nothing stays behind from the category shown before. Number range, file name and boxes open only
// when the category is ticked.
void COnlineBackUp::ShowCategoryControls(const std::string& name) {
    SetText(IDC_OB_INCLUDE, name);
    SetText(IDC_OB_GROUP, name);
    const int sides[] = {IDC_OB_OPEN_BUY, IDC_OB_CLOSE_BUY, IDC_OB_OPEN_SELL, IDC_OB_CLOSE_SELL};
    for (int id : {IDC_OB_OPTION_A, IDC_OB_OPTION_B, IDC_OB_PARTICIPANT, IDC_OB_PARTICIPANT_LABEL}) Show(id, false);
    for (int id : sides) Show(id, false);
    for (int id : {IDC_OB_START_NO, IDC_OB_END_NO, IDC_OB_FILE_NAME, IDC_OB_OPTION_A, IDC_OB_OPTION_B, IDC_OB_PARTICIPANT})
        Enable(id, false);
    for (int id : sides) Enable(id, false);
    // Without the backup market the form stays closed from here on.
    if (m_nMarket != kBackupMarket) return;
    Enable(IDC_OB_CATEGORIES, true);
    Show(IDC_OB_ALL_BUY, false);
    Show(IDC_OB_ALL_SELL, false);
    for (int id : {IDC_OB_INCLUDE, IDC_OB_START_DATE, IDC_OB_END_DATE, IDC_OB_START_TIME, IDC_OB_END_TIME}) Enable(id, true);
    const auto enableChosen = [&] {
        for (int id : sides) Enable(id, true);
        for (int id : {IDC_OB_START_NO, IDC_OB_END_NO, IDC_OB_FILE_NAME}) Enable(id, true);
    };
    if (name == "Trade") {
        for (int id : sides) Show(id, true);
        for (int id : {IDC_OB_OPTION_A, IDC_OB_OPTION_B, IDC_OB_PARTICIPANT_LABEL, IDC_OB_PARTICIPANT}) Show(id, true);
        SetText(IDC_OB_OPTION_A, "Give Up");
        SetText(IDC_OB_OPTION_B, "Confirm");
        const BACKUP_CATEGORY& trade = m_Category[kBackupTrade];
        if (trade.nSelected != 0) {
            SetChecked(IDC_OB_INCLUDE, true);
            enableChosen();
            Enable(IDC_OB_OPTION_A, true);
            // Participant and "Confirm" depend on "Give Up", the same rule that OnOptionACheck
            // applies to a click.
            Enable(IDC_OB_PARTICIPANT, trade.nOptionA == 1);
            Enable(IDC_OB_OPTION_B, trade.nOptionA == 1);
        }
    } else if (name == "Order") {
        for (int id : sides) Show(id, true);
        if (m_Category[kBackupOrder].nSelected != 0) {
            SetChecked(IDC_OB_INCLUDE, true);
            enableChosen();
        } else {
            SetChecked(IDC_OB_INCLUDE, false);
        }
    } else if (name == "Spread" && m_Category[kBackupSpread].nSelected != 0) {
        SetChecked(IDC_OB_INCLUDE, true);
        for (int id : {IDC_OB_START_NO, IDC_OB_END_NO, IDC_OB_FILE_NAME}) Enable(id, true);
    }
}

// ---- the form's handlers ----

BOOL COnlineBackUp::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == CBN_SELCHANGE) {
        switch (id) {
        case 1044:
        case IDC_OB_BOOK_TYPE: {
            if (Text(1047) != "ALL") {
                // The typed contract is put back after EnableContractFields, so it survives
                // whatever that call does to the fields.
                const std::string kept[] = {Text(1040), Text(1041), Text(1042), Text(1043)};
                EnableContractFields();
                const int ids[] = {1040, 1041, 1042, 1043};
                for (int i = 0; i < 4; ++i) SetText(ids[i], kept[i]);
            } else {
                // With "ALL" instruments a single contract makes no sense: the option type returns
                // to its first entry and the contract fields are emptied.
                if (auto* option = dynamic_cast<CComboBox*>(GetDlgItem(1044))) option->SetCurSel(0);
                for (int f : {1040, 1041, 1042, 1043}) SetText(f, "");
            }
            SetStatusText("");
            return TRUE;
        }
        case 1047: OnSelChangeInstrument(); return TRUE;
        case 1034: OnSelChangeMarketType(); return TRUE;
        case IDC_OB_LOGIN_MARKET:
            PrepareForMarket();
            return TRUE;
        default: break;
        }
    }
    if (code == LBN_SELCHANGE && id == IDC_OB_CATEGORIES) {
        OnSelChangeCategory();
        return TRUE;
    }
    if (code == EN_UPDATE && (id == IDC_OB_START_TIME || id == IDC_OB_END_TIME)) {
        OnUpdateTime(id);
        return TRUE;
    }
    if (code == EN_UPDATE && (id == IDC_OB_START_DATE || id == IDC_OB_END_DATE)) {
        OnUpdateExpiryDate();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_OB_INCLUDE: OnCategoryCheck(); return TRUE;
        case IDC_OB_OPEN_BUY:
        case IDC_OB_CLOSE_BUY:
        case IDC_OB_OPEN_SELL:
        case IDC_OB_CLOSE_SELL: OnSideCheck(id); return TRUE;
        case IDC_OB_OPTION_A: OnOptionACheck(); return TRUE;
        case IDC_OB_OPTION_B: OnOptionBCheck(); return TRUE;
        case IDC_OB_PERIODIC: OnPeriodicCheck(); return TRUE;
        case IDC_OB_START: OnStartStop(); return TRUE;
        case IDC_OB_BROWSE: {
            std::string folder;
            // A cancelled choice changes nothing. An accepted one goes to both the control and
            // m_strFolder, because ShowCategory writes the control again from the member.
            if (BrowseForFolder(this, "Select a Starting Directory", folder) && !folder.empty()) {
                SetText(IDC_OB_FOLDER, folder);
                m_strFolder = folder;
            }
            return TRUE;
        }
        case IDC_OB_ALL_BUY:
        case IDC_OB_ALL_SELL: return TRUE;  // no role in this market
        default: break;
        }
    }
    return CDialogTemplate::OnCommand(wParam, lParam);
}

// The market type decides what else can be chosen. "ALL" leaves one closed instrument entry,
// "NORMAL" offers futures and options, and any other type offers cash instruments and takes
// "Spread" off the category list.
void COnlineBackUp::OnSelChangeMarketType() {
    const std::string type = Text(1034);
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_OB_CATEGORIES));
    const auto addSpread = [&] {
        // The exact search keeps "Spread" from being listed twice when the type goes from "ALL" to
        // "NORMAL".
        if (list != nullptr && list->FindStringExact(-1, "Spread") < 0 && !gApp.IsAdminLoggedOn()) list->AddString("Spread");
    };
    if (type == "ALL") {
        FillInstrumentCombo(controls::CSF_ALL | controls::CSF_FUTURES);
        if (auto* i = dynamic_cast<CComboBox*>(GetDlgItem(1047))) {
            i->ResetContent();
            i->AddString("ALL");
            i->SetCurSel(0);
        }
        // Called by its class name, so that the override below, which empties the contract fields,
        // does not run.
        CDialogTemplate::OnSelChangeInstrument();
        Enable(1047, false);
        addSpread();
    } else if (type == "NORMAL") {
        FillInstrumentCombo(controls::CSF_ALL | controls::CSF_FUTURES | controls::CSF_OPTIONS);
        Enable(1047, true);
        CDialogTemplate::OnSelChangeInstrument();
        addSpread();
    } else {
        FillInstrumentCombo(controls::CSF_CASH);
        Enable(1047, true);
        CDialogTemplate::OnSelChangeInstrument();
        OnSelChangeInstrument();
        if (list != nullptr)
            if (const int at = list->FindStringExact(-1, "Spread"); at >= 0) list->DeleteString(at);
    }
    // Comes last because the book types depend on both the market type and the instrument just
    // filled in.
    FillBookTypeCombo();
}

void COnlineBackUp::OnSelChangeInstrument() {
    const std::string instrument = Text(1047);
    if (instrument == "ALL")
        if (auto* option = dynamic_cast<CComboBox*>(GetDlgItem(1044))) option->SetCurSel(0);
    EnableContractFields();
    for (int id : {1040, 1041, 1042, 1043}) SetText(id, "");
    const int type = GetSelectedInstrumentType();
    // Instrument codes are ordered: cash up to kLastCashCode, then futures up to kLastFuturesCode,
    // then options. A cash instrument gets the fixed series "GS", which has to be written after
    // the loop above has emptied the field.
    if (instrument != "ALL" && type <= controls::kLastCashCode) {
        SetText(1041, "GS");
        Enable(1041, false);
    } else if (instrument != "ALL" && type > controls::kLastFuturesCode) {
        FillOptionTypeCombo(controls::CSF_ALL);
    }
    SetStatusText("");
}

// Stores the typed texts of the category being left, then shows the next one. m_nCategory still
// names the old category until the last line and must not be moved earlier, or the texts would go
// to the wrong entry. Ticks need no storing here, as their click handlers keep m_Category up to
// date.
void COnlineBackUp::OnSelChangeCategory() {
    const int next = GetSelectedCategory();
    SetStatusText("");
    m_strFolder = Text(IDC_OB_FOLDER);
    BACKUP_CATEGORY& shown = m_Category[static_cast<size_t>(m_nCategory)];
    const std::string name = Text(IDC_OB_FILE_NAME);
    shown.strFileName = name.empty() ? BackupDefaultFileName(m_nCategory) : name;
    shown.dStartNo = std::strtod(Text(IDC_OB_START_NO).c_str(), nullptr);
    shown.dEndNo = std::strtod(Text(IDC_OB_END_NO).c_str(), nullptr);
    const BACKUP_CATEGORY& c = m_Category[static_cast<size_t>(next)];
    // A range limit of 0 means none and is shown as an empty box; 1234567.0 is shown as "1234567".
    auto number = [](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.0f", v);
        return std::string(text) == "0" ? std::string() : std::string(text);
    };
    SetText(IDC_OB_START_NO, number(c.dStartNo));
    SetText(IDC_OB_END_NO, number(c.dEndNo));
    ShowCategoryControls(m_strCategoryName[static_cast<size_t>(next)]);
    ShowCategory(next);
    m_nCategory = next;
}

// Ticking a category opens its fields and takes over the boxes as they stand. Clearing it also
// clears its side boxes and flags, so they start empty when it is ticked again; the number range
// and file name are kept.
void COnlineBackUp::OnCategoryCheck() {
    const bool on = Checked(IDC_OB_INCLUDE);
    for (int id : {IDC_OB_START_NO, IDC_OB_END_NO, IDC_OB_FILE_NAME}) Enable(id, on);
    BACKUP_CATEGORY& c = m_Category[static_cast<size_t>(m_nCategory)];
    c.nSelected = on ? 1 : 0;
    const int sides[] = {IDC_OB_OPEN_BUY, IDC_OB_CLOSE_BUY, IDC_OB_OPEN_SELL, IDC_OB_CLOSE_SELL};
    if (m_nCategory != kBackupTrade && m_nCategory != kBackupOrder) return;
    const bool trade = m_nCategory == kBackupTrade;
    if (on) {
        for (int id : sides) Enable(id, true);
        // "Confirm" and the participant are not opened here; OnOptionACheck does that once "Give
        // Up" is ticked.
        if (trade) Enable(IDC_OB_OPTION_A, true);
        c.nOpenBuy = Checked(IDC_OB_OPEN_BUY);
        c.nCloseBuy = Checked(IDC_OB_CLOSE_BUY);
        c.nOpenSell = Checked(IDC_OB_OPEN_SELL);
        c.nCloseSell = Checked(IDC_OB_CLOSE_SELL);
        if (trade) {
            c.nOptionA = Checked(IDC_OB_OPTION_A);
            c.nOptionB = Checked(IDC_OB_OPTION_B);
        }
        return;
    }
    for (int id : sides) {
        Enable(id, false);
        SetChecked(id, false);
    }
    c.nOpenBuy = c.nCloseBuy = c.nOpenSell = c.nCloseSell = 0;
    if (trade) {
        for (int id : {IDC_OB_OPTION_A, IDC_OB_OPTION_B}) {
            Enable(id, false);
            SetChecked(id, false);
        }
        Enable(IDC_OB_PARTICIPANT, false);
        c.nOptionA = c.nOptionB = 0;
    }
}

// OnCommand calls this with the four side boxes alone, so the last branch can take whatever is
// left as the close-sell box.
void COnlineBackUp::OnSideCheck(int id) {
    BACKUP_CATEGORY& c = m_Category[static_cast<size_t>(m_nCategory)];
    const int on = Checked(id) ? 1 : 0;
    if (id == IDC_OB_OPEN_BUY) c.nOpenBuy = on;
    else if (id == IDC_OB_CLOSE_BUY) c.nCloseBuy = on;
    else if (id == IDC_OB_OPEN_SELL) c.nOpenSell = on;
    else c.nCloseSell = on;
}

void COnlineBackUp::OnOptionACheck() {
    const bool on = Checked(IDC_OB_OPTION_A);
    if (m_nCategory == kBackupTrade) {
        Enable(IDC_OB_PARTICIPANT, on);
        Enable(IDC_OB_OPTION_B, on);
        // Without "Give Up" there is neither participant nor confirmation, so both are emptied.
        // The stored flag is cleared along with the box because the writer gets m_Category, not
        // the controls.
        if (!on) {
            SetText(IDC_OB_PARTICIPANT, "");
            SetChecked(IDC_OB_OPTION_B, false);
            m_Category[kBackupTrade].nOptionB = 0;
        }
    }
    m_Category[static_cast<size_t>(m_nCategory)].nOptionA = on ? 1 : 0;
}

void COnlineBackUp::OnOptionBCheck() {
    m_Category[static_cast<size_t>(m_nCategory)].nOptionB = Checked(IDC_OB_OPTION_B) ? 1 : 0;
}

// The OK button and the timer exclude each other: while the periodic box is ticked, a run can be
// started by the timer alone. OnOK follows the same box when it opens its button again.
void COnlineBackUp::OnPeriodicCheck() {
    const bool on = Checked(IDC_OB_PERIODIC);
    Enable(IDC_OB_PERIOD, on);
    Enable(IDC_OB_START, on);
    Enable(IDOK, !on);
}

// Checks a time while it is typed, judging the single character before the caret. Without the
// focus on that field nothing is checked, so texts set by the program pass untouched.
void COnlineBackUp::OnUpdateTime(int id) {
    auto* edit = dynamic_cast<CEdit*>(GetFocus());
    if (edit == nullptr || edit != GetDlgItem(id)) return;
    std::string text = Text(id);
    int start = 0, end = 0;
    edit->GetSel(start, end);
    const int p = end;
    const int n = static_cast<int>(text.size());
    if (p == 0 || p > n) return;
    const char c = text[static_cast<size_t>(p - 1)];
    const bool digit = CUtility::IsDigit(static_cast<unsigned char>(c)) != 0;
    bool remove = false;
    // Hour digits are judged while the text is shorter than three characters, minute digits at
    // places 4 and 5. In "25" the 5 is removed, because an hour starting with 2 may go up to 23.
    if ((p < 3 && n < 3) || (p >= 4 && p <= 5 && n >= 4 && n <= 5)) {
        remove = !digit || (p == 1 && c > '2') || (p == 2 && text[0] == '2' && c > '3');
    } else if (p == 3 && n == 3 && digit && c < '6') {
        // The third digit starts the minutes, so the colon is put in before it: "123" becomes
        // "12:3" with the caret at the end. A colon typed by hand, or left over at the end after
        // deleting, falls to the next branch and is removed.
        text.insert(static_cast<size_t>(p - 1), ":");
        SetText(id, text);
        edit->SetSel(p + 1, p + 1);
        return;
    } else {
        remove = true;
    }
    if (!remove) return;
    text.erase(static_cast<size_t>(p - 1), 1);
    SetText(id, text);
    edit->SetSel(p - 1, p - 1);
}

// ---- the periodic backup ----

void COnlineBackUp::OnStartStop() {
    if (m_bTimerRunning == 0) {
        SYSTEMTIME t{};
        if (auto* picker = dynamic_cast<CDateTimeCtrl*>(GetDlgItem(IDC_OB_PERIOD))) picker->GetTime(&t);
        // In milliseconds: 01:30 gives 5400000, and the longest, 23:59, gives 86340000 and still
        // fits. If the picker is missing, t stays zero and the start is refused below.
        const UINT period = (t.wHour * 3600u + t.wMinute * 60u) * 1000u;
        // A period of nothing would run full backups back to back on this thread.
        if (period == 0) {
            SetStatusText("Please enter a time interval");
            return;
        }
        m_bTimerRunning = 1;
        SetText(IDC_OB_START, "Stop");
        if (CoActive()) SaveOptions();
        SetTimer(kTimerId, period);
        return;
    }
    m_bTimerRunning = 0;
    SetText(IDC_OB_START, "Start");
    KillTimer(kTimerId);
}

void COnlineBackUp::OnTimer(UINT) {
    // Tells CollectCriteria and RunBackup that nobody pressed OK: the window ends at the clock's
    // time, existing files are added to without a question, and a failed run does not move the
    // last end time.
    m_bInTimerRun = 1;
    RunScheduledBackup();
    m_bInTimerRun = 0;
}

// The timer's counterpart of OnOK. Each tick gets a new writer, while the lines already written
// are kept by the dialog in m_written.
void COnlineBackUp::RunScheduledBackup() {
    PrepareCriteria();
    if (m_nMarket == kBackupMarket) {
        // A tick after the close box let the databases go opens again what its run reads.
        if (AwaitingLogon() && gApp.m_bCommonDbOpen[0] == 0) gApp.OpenCommonDatabase(kBackupMarket);
        m_pWriter = std::make_unique<CFOOnlineBackup>();
        m_pWriter->m_bScheduledRun = 1;
        RunBackup();
        if (m_pWriter) m_pWriter->m_bScheduledRun = 0;
        m_pWriter.reset();
    }
    // Closed after each run before a logon, because CollectCriteria opens a user database only if
    // none is open. Left open, it would keep serving the old user after another number was typed.
    if (AwaitingLogon() && gApp.m_bIndividualDbOpen[0][static_cast<size_t>(kBackupMarket)] != 0)
        gApp.CloseThreadDatabase(kBackupMarket);
}

// ---- one run ----

void COnlineBackUp::OnOK() {
    SetStatusText("");
    Enable(IDOK, false);
    Enable(IDCANCEL, false);
    PrepareCriteria();
    if (m_nMarket == kBackupMarket && m_bPrepared) {
        m_pWriter = std::make_unique<CFOOnlineBackup>();
        RunBackup();
        m_pWriter.reset();
    }
    Enable(IDCANCEL, true);
    Enable(IDOK, !Checked(IDC_OB_PERIODIC));
    if (AwaitingLogon() && gApp.m_bIndividualDbOpen[0][static_cast<size_t>(kBackupMarket)] != 0)
        gApp.CloseThreadDatabase(kBackupMarket);
    // The run took the whole end minute: the next timer run goes on after its ":59".
    const std::string end = Text(IDC_OB_END_TIME);
    char normal[16] = {};
    // "14:35" is kept as "14:35:59". A text here also makes the next timer run add to the existing
    // files instead of starting them again; an unreadable end time clears it.
    if (end.empty()) m_strLastEndTime = ClockTime();
    else if (CUtility::NormalizeTimeText(end.c_str(), normal)) m_strLastEndTime = std::string(normal).substr(0, 5) + ":59";
    else m_strLastEndTime.clear();
    // Closing the button may have taken the focus away; it returns to OK when no visible control
    // holds it.
    if (CWidgetWnd* focus = GetFocus(); focus == nullptr || !focus->IsWindowVisible())
        if (CWidgetWnd* ok = GetDlgItem(IDOK)) GotoDlgCtrl(ok);
    if (CoActive()) SaveOptions();
}

void COnlineBackUp::RunBackup() {
    if (!m_pWriter) return;
    // Has to be set before CollectCriteria, which already asks this writer about its target files.
    m_pWriter->SetAppendDate(Checked(IDC_OB_APPEND_DATE) ? 1 : 0);
    if (!CollectCriteria() || !CheckCriteria()) return;
    const std::string type = Text(1034);
    // 'X' stands for every market type other than the two named, "ALL" included.
    const char letter = type == "NORMAL" ? 'N' : type == "AUCTION" ? 'A' : 'X';
    // The writer borrows the dialog's record of written lines for this call alone; the dialog owns
    // it, so that it outlives the writer.
    m_pWriter->m_pWritten = &m_written;
    const int result = m_pWriter->CreateBackup(0, 0, m_Category, &m_Criteria, letter);
    m_pWriter->m_pWritten = nullptr;
    // A timer run that failed leaves its window to the next tick, which takes it again whole.
    if (m_bInTimerRun == 0 || m_pWriter->m_bWindowTaken != 0) m_strLastEndTime = m_strRunEndTime;
    if (result == 0) {
        const std::string now = ClockTime();
        SetStatusText("Last Backup taken at " + now.substr(0, 5));
    } else if (const char* text = ResultText(result)) {
        SetStatusText(text);
    }
}

// Turns the form into m_Criteria and returns 1, or returns 0 after telling the user why not. It
// relies on PrepareCriteria having run, as it fills in just part of the fields; CheckCriteria adds
// the remaining filters.
int COnlineBackUp::CollectCriteria() {
    const bool timerRun = m_bInTimerRun != 0;
    const int cur = GetSelectedCategory();
    std::string name = Text(IDC_OB_FILE_NAME);
    const std::string folder = Text(IDC_OB_FOLDER);
    if (folder.empty()) {
        SetStatusText("Directory Field is empty");
        return 0;
    }
    if (name.empty()) {
        name = BackupDefaultFileName(cur);
        SetText(IDC_OB_FILE_NAME, name);
    }
    // The name of the category on show exists in its control alone until another category is
    // picked, so it is stored here for the writer.
    m_Category[static_cast<size_t>(cur)].strFileName = name;
    const std::string startNo = Text(IDC_OB_START_NO);
    const std::string endNo = Text(IDC_OB_END_NO);
    switch (cur) {
    case kBackupTrade: {
        m_Criteria.nTradeStartNo = TradeNumber(startNo);
        m_Criteria.nTradeEndNo = TradeNumber(endNo);
        // Done before 0 is turned into -1 below, so that a typed negative number is not taken for
        // "no limit": -5 becomes 2147483647.
        if (m_Criteria.nTradeStartNo < 0) m_Criteria.nTradeStartNo = INT32_MAX;
        if (m_Criteria.nTradeEndNo < 0) m_Criteria.nTradeEndNo = INT32_MAX;
        break;
    }
    case kBackupOrder:
        m_Criteria.dOrderStartNo = std::strtod(startNo.c_str(), nullptr);
        m_Criteria.dOrderEndNo = std::strtod(endNo.c_str(), nullptr);
        break;
    case kBackupSpread:
        m_Criteria.dSpreadStartNo = std::strtod(startNo.c_str(), nullptr);
        m_Criteria.dSpreadEndNo = std::strtod(endNo.c_str(), nullptr);
        break;
    default: break;
    }
    m_strFolder = folder;
    // An empty box was read as 0, and 0 means no limit, which the criteria write as -1.
    for (int32_t* n : {&m_Criteria.nTradeStartNo, &m_Criteria.nTradeEndNo})
        if (*n == 0) *n = -1;
    for (double* d : {&m_Criteria.dOrderStartNo, &m_Criteria.dOrderEndNo, &m_Criteria.dSpreadStartNo,
                      &m_Criteria.dSpreadEndNo, &m_Criteria.dExerciseStartNo, &m_Criteria.dExerciseEndNo,
                      &m_Criteria.dLiquidationStartNo, &m_Criteria.dLiquidationEndNo})
        if (*d == 0) *d = -1.0;
    if (AwaitingLogon()) {
        const std::string user = Text(IDC_OB_USER);
        if (user.empty()) {
            SetStatusText("User Id must be entered");
            return 0;
        }
        // Only "User" and a number of at most 5 digits under this terminal's database root.
        bool digits = user.size() <= 5;
        for (char c : user) digits = digits && CUtility::IsDigit(static_cast<unsigned char>(c)) != 0;
        // A database that is already open is used as it is. Otherwise the digit test comes first,
        // so atoi sees nothing but 1 to 5 digits.
        if (gApp.m_bIndividualDbOpen[0][static_cast<size_t>(kBackupMarket)] == 0 &&
            (!digits || !gApp.OpenUserDatabase(kBackupMarket, std::atoi(user.c_str())))) {
            SetStatusText("User database does not exists.");
            return 0;
        }
    }
    std::string client = Text(IDC_OB_CLIENT);
    SetBackupText(m_Criteria.cClientAc, client);
    // The text "Client A/C" counts as no choice, just like an empty field.
    if (client.empty() || client == "Client A/C") {
        SetStatusText("Client I/D has to be entered");
        if (CWidgetWnd* w = GetDlgItem(IDC_OB_CLIENT)) GotoDlgCtrl(w);
        return 0;
    }
    std::string dates[2];
    const int dateIds[2] = {IDC_OB_START_DATE, IDC_OB_END_DATE};
    const char* dateErrors[2] = {"Start date is invalid. Type date as DDMMMYYYY", "END date is invalid. Type date as DDMMMYYYY"};
    // An empty date becomes today's and is written back to the form, so the user sees what was
    // used; a typed one must pass NormalizeDateText.
    for (int i = 0; i < 2; ++i) {
        const std::string typed = Text(dateIds[i]).substr(0, 24);
        if (typed.empty()) {
            dates[i] = Today();
            SetText(dateIds[i], dates[i]);
            continue;
        }
        char normal[16] = {};
        if (!CUtility::NormalizeDateText(typed.c_str(), normal, 1)) {
            SetStatusText(dateErrors[i]);
            return 0;
        }
        dates[i] = normal;
    }
    // A timer run takes the whole day's window up to now, as a row stored late (a fill confirmed
    // after the tick that covered its time, a logon's download) may carry any earlier host time:
    // the lines its targets already hold are left out (m_written), not the earlier seconds.
    std::string start = Text(IDC_OB_START_TIME);
    if (start.empty()) {
        SetText(IDC_OB_START_TIME, "09:00");
        // Seconds are given here because a timer run uses the text as it is, while a run from the
        // button cuts it to five characters further down.
        start = "09:00:00";
    } else {
        char normal[16] = {};
        if (!CUtility::NormalizeTimeText(start.c_str(), normal)) {
            SetStatusText("Start time is invalid. Type time as HH:MM");
            return 0;
        }
        start = normal;
    }
    // A timer run ignores the end time on the form and ends at the current second.
    std::string end = timerRun ? ClockTime() : Text(IDC_OB_END_TIME);
    if (end.empty()) {
        end = ClockTime();
        SetText(IDC_OB_END_TIME, end.substr(0, 5));
    } else {
        char normal[16] = {};
        if (!CUtility::NormalizeTimeText(end.c_str(), normal)) {
            SetStatusText("End time is invalid. Type time as HH:MM");
            return 0;
        }
        end = normal;
    }
    // A run from the button works in whole minutes: 09:00 to 14:35 becomes 09:00:00 to 14:35:59
    // once the seconds are added below.
    if (!timerRun) {
        start = start.substr(0, 5);
        end = end.substr(0, 5);
    }
    const auto selected = [&](int i) { return m_Category[static_cast<size_t>(i)].nSelected != 0; };
    // Spreads are backed up alone; ticking any other category beside them refuses the run before a
    // file is looked at.
    if (selected(kBackupSpread) &&
        (selected(kBackupOrder) || selected(kBackupTrade) || selected(kBackupExercise) || selected(kBackupLiquidation))) {
        AfxMessageBox("Backup for Spread is not obtainable with Order and/or Trade or Ex and/or PL.", MB_OK | MB_ICONERROR);
        return 0;
    }
    for (int category : {kBackupOrder, kBackupTrade, kBackupSpread, kBackupExercise, kBackupLiquidation}) {
        if (!selected(category)) continue;
        std::string path = m_strFolder;
        // The path goes in as the folder and is shown afterwards as the file's. A result of 0
        // means the file exists, 2 goes on without a question, 123 refuses the name, and anything
        // else is reported as a missing directory.
        const int found = m_pWriter->CheckTargetFile(category, path, m_Category);
        if (found == 0) {
            if (timerRun) {
                // The first timer run starts the files again, later ones add to them; the old
                // file stays until the new one is complete.
                if (m_strLastEndTime.empty()) m_pWriter->m_bStartTargets = 1;
                continue;
            }
            // Answering no ends the run for all categories. A yes deletes nothing at this point.
            if (AfxMessageBox(path + "  file already exists. Delete the old File?", MB_YESNO | MB_ICONQUESTION) != IDYES)
                return 0;
        } else if (found == 2) {
            continue;
        } else if (found == 123) {
            SetStatusText("The file name must be a plain file name.");
            return 0;
        } else {
            AfxMessageBox("Directory does not exist", MB_OK | MB_ICONQUESTION);
            if (found == 3)
                if (CWidgetWnd* w = GetDlgItem(IDC_OB_FOLDER)) GotoDlgCtrl(w);
            return 0;
        }
    }
    // The participant counts only with "Give Up". Otherwise the field stays empty from
    // PrepareCriteria, and CheckCriteria skips its lookup.
    if (selected(kBackupTrade) && m_Category[kBackupTrade].nOptionA != 0) {
        const std::string participant = Text(IDC_OB_PARTICIPANT);
        if (participant.size() > 12) {
            SetStatusText("ParticipantID is Invalid");
            return 0;
        }
        SetBackupText(m_Criteria.cParticipant, participant);
    }
    // Taken as the last run's end once the run has written its window (RunBackup).
    m_strRunEndTime = timerRun ? end : end + ":59";
    // Has to follow m_strRunEndTime, which adds its own ":59"; the other way round the seconds
    // would be added twice.
    if (!timerRun) {
        start += ":00";
        end += ":59";
    }
    // Both ends belong to the window in MatchSpreadRecord, so a row entered in the last second of
    // the end minute is still taken.
    m_Criteria.nStartTime = CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, dates[0].c_str(), nullptr,
                                                            nullptr, nullptr, start.c_str());
    m_Criteria.nEndTime = CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, dates[1].c_str(), nullptr, nullptr,
                                                          nullptr, end.c_str());
    m_Criteria.nBookType = GetBookTypeCode(Text(IDC_OB_BOOK_TYPE));
    return 1;
}

// Tests the collected window and ranges, then copies the remaining filters from the form. It
// returns 1 when the run may start and 0 with the reason in the status line.
int COnlineBackUp::CheckCriteria() {
    // The limit is the end of the current minute, not the current second: at 14:35:20 an end of
    // 14:35:59 must pass, as this is what the form's own default leads to.
    std::string now = ClockTime().substr(0, 5) + ":59";
    const int32_t limit =
        CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, Today().c_str(), nullptr, nullptr, nullptr, now.c_str());
    const auto fail = [&](const char* text) {
        SetStatusText(text);
        return 0;
    };
    const auto selected = [&](int i) { return m_Category[static_cast<size_t>(i)].nSelected != 0; };
    if (m_Criteria.nStartTime > limit) return fail("Start Date and Time must be Less than Current Date and Time");
    if (m_Criteria.nEndTime > limit) return fail("End Date and Time must be Less than Current Date and Time");
    if (m_Criteria.nStartTime > m_Criteria.nEndTime) return fail("Start Date and Time must be Less than End Date and Time");
    // Ranges are tested for ticked categories alone. With no limits both ends are -1 and pass as
    // equal, and an end without a start passes as well.
    if (selected(kBackupOrder) && m_Criteria.dOrderStartNo > m_Criteria.dOrderEndNo)
        return fail("Order Start No. must be Less than Order End No.");
    if (selected(kBackupTrade) && m_Criteria.nTradeStartNo > m_Criteria.nTradeEndNo)
        return fail("Trade Start No. must be Less than Trade End No.");
    if (selected(kBackupSpread) && m_Criteria.dSpreadStartNo > m_Criteria.dSpreadEndNo)
        return fail("Spread Start No. must be Less than Spread End No.");
    if (selected(kBackupExercise) && m_Criteria.dExerciseStartNo > m_Criteria.dExerciseEndNo)
        return fail("Exercise Start No. must be Less than Exercise End No.");
    if (selected(kBackupLiquidation) && m_Criteria.dLiquidationStartNo > m_Criteria.dLiquidationEndNo)
        return fail("PL. Start No. must be Less than PL.End No.");
    SetBackupText(m_Criteria.cInstrument, Text(1047));
    const std::string option = Text(1044);
    // "XX" stands in for an empty option type; MatchSpreadRecord treats it as open to any type.
    SetBackupText(m_Criteria.cOptionType, option.empty() ? std::string("XX") : option);
    if (m_Criteria.cParticipant[0] != '\0') {
        ldb_participant_info info{};
        if (gApp.m_pDB == nullptr ||
            gApp.m_pDB->GetParticpantInfo(static_cast<int16_t>(kBackupMarket), m_Criteria.cParticipant, &info) != 0)
            return fail("ParticipantID is Invalid");
    }
    // Texts longer than their fields are refused, never cut.
    const struct {
        int id;
        size_t width;
    } texts[] = {{IDC_OB_BRANCH, 4}, {1042, 11}, {1043, 10}};
    // Runs before the copies below, so that a filter is not shortened into a different one. Symbol
    // and series are not in this list because OnInitDialog limits their input to 10 and 2
    // characters.
    for (const auto& t : texts)
        if (Text(t.id).size() > t.width) return fail("A value is longer than its field.");
    SetBackupText(m_Criteria.cBranchId, Text(IDC_OB_BRANCH));
    SetBackupText(m_Criteria.cUserId, Text(IDC_OB_USER));
    SetBackupText(m_Criteria.cMemberId, Text(IDC_OB_MEMBER));
    SetBackupText(m_Criteria.cSymbol, Text(1040));
    SetBackupText(m_Criteria.cSeries, Text(1041));
    SetBackupText(m_Criteria.cExpiryDate, Text(1042));
    SetBackupText(m_Criteria.cStrikePrice, Text(1043));
    return 1;
}

// ---- the saved options ----

void COnlineBackUp::SaveOptions() {
    ONLINE_BACKUP_OPTIONS& o = gApp.m_BackupSettings;
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_OB_CATEGORIES));
    // Stored as a list row, not as a category index; RestoreOptions selects the same row again.
    o.nCategory = list != nullptr ? list->GetCurSel() : 0;
    const int shown = GetSelectedCategory();
    const auto block = [&](int index, BACKUP_CATEGORY_OPTIONS& out) {
        const BACKUP_CATEGORY& c = m_Category[static_cast<size_t>(index)];
        out.nSelected = c.nSelected;
        out.nOpenBuy = c.nOpenBuy;
        out.nCloseBuy = c.nCloseBuy;
        out.nOpenSell = c.nOpenSell;
        out.nCloseSell = c.nCloseSell;
        out.nOptionA = c.nOptionA;
        out.nOptionB = c.nOptionB;
        // The category on show may have newer texts in the controls than in m_Category, so its
        // range and file name are read from there. The others were stored when the user left them.
        const bool fromForm = index == shown;
        out.dStartNo = fromForm ? std::strtod(Text(IDC_OB_START_NO).c_str(), nullptr) : c.dStartNo;
        out.dEndNo = fromForm ? std::strtod(Text(IDC_OB_END_NO).c_str(), nullptr) : c.dEndNo;
        SetBackupText(out.cFileName, fromForm ? Text(IDC_OB_FILE_NAME) : c.strFileName);
    };
    block(kBackupTrade, o.trade);
    SetBackupText(o.trade.cParticipant, Text(IDC_OB_PARTICIPANT));
    block(kBackupOrder, o.order);
    block(kBackupSpread, o.spread);
    SetBackupText(o.cMarketType, Text(1034));
    SetBackupText(o.cInstrument, Text(1047));
    SetBackupText(o.cSymbol, Text(1040));
    SetBackupText(o.cSeries, Text(1041));
    SetBackupText(o.cExpiryDate, Text(1042));
    SetBackupText(o.cStrikePrice, Text(1043));
    SetBackupText(o.cOptionType, Text(1044));
    SetBackupText(o.cClient, Text(IDC_OB_CLIENT));
    o.nPeriodic = Checked(IDC_OB_PERIODIC) ? 1 : 0;
    SYSTEMTIME t{};
    if (auto* picker = dynamic_cast<CDateTimeCtrl*>(GetDlgItem(IDC_OB_PERIOD)); picker != nullptr &&
                                                                                 picker->GetTime(&t) == GDT_VALID) {
        o.nPeriodHours = t.wHour;
        o.nPeriodMinutes = t.wMinute;
    } else {
        // -1 marks a period that could not be read; RestoreOptions raises it to 0 before using it.
        o.nPeriodHours = o.nPeriodMinutes = -1;
    }
    SetBackupText(o.cBookType, Text(IDC_OB_BOOK_TYPE));
    o.nAppendDate = Checked(IDC_OB_APPEND_DATE) ? 1 : 0;
    o.strFolder = Text(IDC_OB_FOLDER);
    usersettings::SaveBackupSettings(o, gApp.m_nMarket);
}

// Puts the saved options back by going through the same handlers as the user would. The order
// counts: the market type refills the instruments, a chosen instrument empties the contract
// fields, and only then can the contract texts be set.
void COnlineBackUp::RestoreOptions() {
    ONLINE_BACKUP_OPTIONS& o = gApp.m_BackupSettings;
    SelectBeginning(1034, o.cMarketType);
    OnSelChangeMarketType();
    const auto enabled = [&](int id) {
        CWidgetWnd* w = GetDlgItem(id);
        return w != nullptr && w->IsWindowEnabled();
    };
    // A closed control means that the restored market type leaves no choice there, so its saved
    // value is passed over. The same test guards the fields below.
    if (enabled(1047)) {
        SelectBeginning(1047, o.cInstrument);
        OnSelChangeInstrument();
    }
    const std::pair<int, const char*> fields[] = {{1040, o.cSymbol}, {1041, o.cSeries}, {1042, o.cExpiryDate},
                                                  {1043, o.cStrikePrice}};
    for (const auto& [id, text] : fields)
        if (enabled(id)) SetText(id, text);
    if (enabled(1044)) SelectBeginning(1044, o.cOptionType);
    SelectBeginning(IDC_OB_CLIENT, o.cClient);
    if (o.nPeriodic != 0) {
        SetChecked(IDC_OB_PERIODIC, true);
        // Opens the period and Start and closes OK. The timer itself is not started; the user
        // still has to press Start.
        OnPeriodicCheck();
    }
    // Without a saved period the picker gets one minute, the same as at opening.
    if (o.bPeriodSet == 0) {
        o.nPeriodHours = 0;
        o.nPeriodMinutes = 1;
    }
    if (auto* picker = dynamic_cast<CDateTimeCtrl*>(GetDlgItem(IDC_OB_PERIOD))) {
        SYSTEMTIME t{};
        GetLocalTime(&t);
        t.wHour = static_cast<WORD>(std::max(0, o.nPeriodHours));
        t.wMinute = static_cast<WORD>(std::max(0, o.nPeriodMinutes));
        t.wSecond = 1;
        picker->SetTime(&t);
    }
    if (enabled(IDC_OB_BOOK_TYPE)) SelectBeginning(IDC_OB_BOOK_TYPE, o.cBookType);
    if (o.nAppendDate != 0) SetChecked(IDC_OB_APPEND_DATE, true);
    if (!o.strFolder.empty()) {
        SetText(IDC_OB_FOLDER, o.strFolder);
        m_strFolder = o.strFolder;
    }
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_OB_CATEGORIES));
    if (list == nullptr || list->GetCount() == 0) return;
    // The list may be shorter than when the row was saved, so a row outside it becomes the first.
    const int at = o.nCategory >= 0 && o.nCategory < list->GetCount() ? o.nCategory : 0;
    list->SetCurSel(at);
    const auto take = [&](int index, const BACKUP_CATEGORY_OPTIONS& in) {
        BACKUP_CATEGORY& c = m_Category[static_cast<size_t>(index)];
        c.nSelected = in.nSelected;
        c.nOpenBuy = in.nOpenBuy;
        c.nCloseBuy = in.nCloseBuy;
        c.nOpenSell = in.nOpenSell;
        c.nCloseSell = in.nCloseSell;
        c.dStartNo = in.dStartNo;
        c.dEndNo = in.dEndNo;
        // An empty saved name keeps the default set by PrepareForMarket.
        if (in.cFileName[0] != '\0') c.strFileName = in.cFileName;
    };
    take(kBackupTrade, o.trade);
    m_Category[kBackupTrade].nOptionA = o.trade.nOptionA;
    m_Category[kBackupTrade].nOptionB = o.trade.nOptionB;
    take(kBackupOrder, o.order);
    take(kBackupSpread, o.spread);
    if (o.trade.nOptionA != 0) {
        SetBackupText(m_Criteria.cParticipant, o.trade.cParticipant);
        // The control is what counts for a run, since PrepareCriteria empties the criteria before
        // CollectCriteria reads this text.
        SetText(IDC_OB_PARTICIPANT, o.trade.cParticipant);
    }
    // The row is used as a category index here, so the list must keep the order of kCategoryNames.
    const BACKUP_CATEGORY& c = m_Category[static_cast<size_t>(at)];
    char number[64];
    // The controls are filled first because OnSelChangeCategory below stores them into m_Category
    // before showing anything; empty ones would overwrite the restored range. It also tidies the
    // text: "12.000000" comes back as "12", and zero as an empty box.
    std::snprintf(number, sizeof number, "%lf", c.dStartNo);
    SetText(IDC_OB_START_NO, number);
    std::snprintf(number, sizeof number, "%lf", c.dEndNo);
    SetText(IDC_OB_END_NO, number);
    SetText(IDC_OB_FILE_NAME, c.strFileName);
    m_nCategory = at;
    OnSelChangeCategory();
}

// ---- closing ----

void COnlineBackUp::OnCancel() {
    if (m_bTimerRunning != 0) {
        ShowWindow(SW_HIDE);
        return;
    }
    ReleaseResources();
    DestroyWindow();
}

void COnlineBackUp::OnClose() {
    // Unlike OnCancel, this lets go of the databases even if the timer goes on; RunScheduledBackup
    // and CollectCriteria open again what the next tick needs.
    ReleaseResources();
    if (m_bTimerRunning != 0) {
        ShowWindow(SW_HIDE);
        return;
    }
    DestroyWindow();
}

void COnlineBackUp::ReleaseResources() {
    // Before a logon this form opens the databases itself and so closes them; with a session they
    // are left open. The user's database goes first, and a failure is reported without stopping
    // the rest.
    if (AwaitingLogon()) {
        if (gApp.m_bIndividualDbOpen[0][static_cast<size_t>(kBackupMarket)] != 0 &&
            !gApp.CloseThreadDatabase(kBackupMarket))
            AfxMessageBox("Error while closing  Individual database", MB_OK | MB_ICONERROR);
        if (gApp.m_bCommonDbOpen[0] != 0 && !gApp.CloseCommonDatabase())
            AfxMessageBox("Error while closing  common database", MB_OK | MB_ICONERROR);
    }
    for (const char* name : {"ORDERCO.TXT", "TRADECO.TXT", "SPREADCO.TXT", "EXOP.TXT", "PLOP.TXT"}) {
        std::error_code ec;
        // Removes "TempORDERCO.TXT" and its like from the data root. Because of the error code, a
        // file that is not there raises no exception.
        std::filesystem::remove(CUtility::ToLocalPath(m_strDataRoot + "Temp" + name), ec);
    }
}
