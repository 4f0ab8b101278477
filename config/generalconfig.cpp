/*
 * Fills the page's lists, loads and shows a stored configuration, and saves the edited one. Values
 * come from the settings store into the session's record of the default market and from there to
 * the boxes; Save takes the opposite way through m_Values. The name box decides whether a stored
 * configuration is loaded or the page is cleared for a new one, and a change of protocol swaps the
 * labels and values of one group. The session's m_bFirstStart governs much of this: while it is
 * set, Relabel puts no record values in the boxes.
 */
#include "config/generalconfig.h"

#include <utility>

#include "config/sysconfiguration.h"
#include "core/registry.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/appsession.h"

using namespace resources;

namespace {

constexpr const char* kServersListKey = "SOFTWARE\\Eicon\\Common\\Comms\\Eclan\\ServersList";
// Windows takes no longer key name; the box itself sets no limit.
constexpr size_t kConfigNameMost = 255;

// A group of the page: its protocol list, its labels and boxes, and the two pairs of record
// fields with the labels each protocol gives them.
struct CHANNEL_GROUP {
    int protocolId;
    int addressLabelId;
    int callDataLabelId;
    int addressId;
    int callDataId;
    // These names go to CConfig::GetField as they stand; their spelling is uneven, as "Interactive
    // IP Address" beside "InteractiveAddress", and must be kept.
    const char* x25Address;
    const char* x25CallData;
    const char* other;  // "UDP" or "TCP"
    const char* otherAddressLabel;
    const char* otherAddress;
    const char* otherCallData;
    bool broadcast;
};

constexpr CHANNEL_GROUP kGroups[] = {
    {IDC_GC_CM_PROTOCOL, IDC_GC_CM_ADDRESS_LABEL, IDC_GC_CM_CALL_DATA_LABEL, IDC_GC_CM_ADDRESS, IDC_GC_CM_CALL_DATA,
     "PrimaryMarketAddressX25", "PrimaryMarketCallDataX25", "UDP", "Multicast", "PrimaryMarketAddressUDP",
     "PrimaryMarketCallDataUDP", true},
    {IDC_GC_CO_PROTOCOL, IDC_GC_CO_ADDRESS_LABEL, IDC_GC_CO_CALL_DATA_LABEL, IDC_GC_CO_ADDRESS, IDC_GC_CO_CALL_DATA,
     "SecondaryMarketAddressX25", "SecondaryMarketCallDataX25", "UDP", "Multicast", "SecondaryMarketAddressUDP",
     "SecondaryMarketCallDataUDP", true},
    {IDC_GC_INT_PROTOCOL, IDC_GC_INT_ADDRESS_LABEL, IDC_GC_INT_CALL_DATA_LABEL, IDC_GC_INT_ADDRESS,
     IDC_GC_INT_CALL_DATA, "InteractiveAddress", "InteractiveCallData", "TCP", "IP Address", "Interactive IP Address",
     "Interactive TCP Port", false},
};

// Null tells OnCommand that the control is no protocol list, so its message goes on to the base
// class.
const CHANNEL_GROUP* GroupOf(int protocolId) {
    for (const CHANNEL_GROUP& g : kGroups)
        if (g.protocolId == protocolId) return &g;
    return nullptr;
}

// The selected index counts in the order of entries, which holds only for an unsorted box: {"X25",
// "UDP"} with 1 selects UDP, while a sorted box would put X25 at index 1.
void FillList(CComboBox* combo, std::initializer_list<const char*> entries, int selected) {
    if (combo == nullptr) return;
    combo->ResetContent();
    for (const char* e : entries) combo->AddString(e);
    combo->SetCurSel(selected);
}

// An index of -1, which GetCurSel gives when nothing is selected, yields an empty text instead of
// a failed read.
std::string EntryText(CComboBox* combo, int index) {
    std::string text;
    if (combo != nullptr && index >= 0) combo->GetLBText(index, text);
    return text;
}

// The text limits of the boxes.
constexpr std::pair<int, int> kLimits[] = {
    {IDC_GC_LOCAL_ADDRESS, 15}, {IDC_GC_INT_ADDRESS, 15}, {IDC_GC_INT_CALL_DATA, 20}, {IDC_GC_CO_ADDRESS, 15},
    {IDC_GC_CO_CALL_DATA, 20},  {IDC_GC_CM_ADDRESS, 15},  {IDC_GC_CM_CALL_DATA, 20},  {IDC_GC_QMZ_PORT, 5},
    {IDC_GC_QMZ_IP, 15},
};

}  // namespace

CGeneralConfig::CGeneralConfig() : CPropertyPage(IDD_GENERAL_CONFIG) {}

CGeneralConfig::~CGeneralConfig() {
    // Save sets the flag again when it refuses a name; clearing it here keeps it from outlasting
    // the page. The session may already be gone, hence the test.
    if (SessionExists()) gApp.m_bFirstStart = 0;
}

void CGeneralConfig::DoDataExchange(CDataExchange* dx) {
    DDX_CBString(dx, IDC_GC_NAME, m_Values.strConfigName);
    DDX_CBString(dx, IDC_GC_MARKET, m_Values.strMarket);
    DDX_CBString(dx, IDC_GC_KEYBOARD, m_Values.strKeyBoard);
    DDX_CBString(dx, IDC_GC_LOG_DRIVE, m_Values.strLogDrive);
    DDX_CBString(dx, IDC_GC_REPORT_DRIVE, m_Values.strReportDrive);
    DDX_Text(dx, IDC_GC_LOCAL_ADDRESS, m_Values.strLocalAddress);
    DDX_Text(dx, IDC_GC_IP_ADDRESS, m_Values.strIPAddress);
    DDX_CBString(dx, IDC_GC_CM_PROTOCOL, m_Values.strPrimaryProtocol);
    DDX_Text(dx, IDC_GC_CM_ADDRESS, m_Values.strPrimaryAddress);
    DDX_Text(dx, IDC_GC_CM_CALL_DATA, m_Values.strPrimaryCallData);
    DDX_CBString(dx, IDC_GC_CO_PROTOCOL, m_Values.strSecondaryProtocol);
    DDX_Text(dx, IDC_GC_CO_ADDRESS, m_Values.strSecondaryAddress);
    DDX_Text(dx, IDC_GC_CO_CALL_DATA, m_Values.strSecondaryCallData);
    DDX_CBString(dx, IDC_GC_INT_PROTOCOL, m_Values.strInteractiveProtocol);
    DDX_Text(dx, IDC_GC_INT_ADDRESS, m_Values.strInteractiveAddress);
    DDX_Text(dx, IDC_GC_INT_CALL_DATA, m_Values.strInteractiveCallData);
    DDX_Text(dx, IDC_GC_QMZ_PORT, m_Values.strQMZPort);
    DDX_Text(dx, IDC_GC_QMZ_IP, m_Values.strQMZIPAddress);
    // The server name is the box's text, never put back by the exchange.
    if (dx->m_bSaveAndValidate) GetDlgItemText(IDC_GC_SERVER, m_Values.strServerName);
}

BOOL CGeneralConfig::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // Must come before the stored configuration is shown: FillLists empties the lists and selects
    // defaults, which would undo the stored choices.
    FillLists();
    FillServerNames();
    if (!gApp.m_bFirstStart) {
        m_strOpeningName = gApp.m_strDefaultMarketKey;
        // What the settings store holds now replaces the record, also when the sheet is cancelled.
        DefaultMarketConfig().ReadApplicationSettings(m_strOpeningName);
        DefaultMarketConfig().ShowOnGeneralPage();
    }
    FillConfigurationNames();
    for (const auto& [id, most] : kLimits) {
        if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id))) edit->LimitText(most);
    }
    if (CComboBox* server = PageCombo(*this, IDC_GC_SERVER)) server->LimitText(16);
    for (const CHANNEL_GROUP& g : kGroups) Relabel(g.protocolId);
    return TRUE;
}

void CGeneralConfig::FillLists() {
    FillList(PageCombo(*this, IDC_GC_MARKET), {"CO"}, 0);
    FillList(PageCombo(*this, IDC_GC_KEYBOARD), {"IBM PS/2"}, 0);
    for (int id : {IDC_GC_REPORT_DRIVE, IDC_GC_LOG_DRIVE}) {
        if (CComboBox* drives = PageCombo(*this, id)) {
            drives->ResetContent();
            drives->Dir(DDL_DRIVES | DDL_EXCLUSIVE, "*");
        }
    }
    SelectDriveDefaults();
    // These three defaults agree with the protocols ClearForNewConfiguration sets; change them
    // together.
    FillList(PageCombo(*this, IDC_GC_CM_PROTOCOL), {"X25", "UDP"}, 0);
    FillList(PageCombo(*this, IDC_GC_CO_PROTOCOL), {"X25", "UDP"}, 1);
    FillList(PageCombo(*this, IDC_GC_INT_PROTOCOL), {"X25", "TCP"}, 1);
}

// The second drive, as C is seldom the data drive; a machine of one drive has only the first.
void CGeneralConfig::SelectDriveDefaults() {
    for (int id : {IDC_GC_REPORT_DRIVE, IDC_GC_LOG_DRIVE}) {
        if (CComboBox* drives = PageCombo(*this, id)) drives->SetCurSel(drives->GetCount() > 1 ? 1 : 0);
    }
}

void CGeneralConfig::FillServerNames() {
    CComboBox* box = PageCombo(*this, IDC_GC_SERVER);
    if (box == nullptr) return;
    CRegistry servers(HKEY_CURRENT_USER, kServersListKey, "", TRUE);
    std::vector<std::string> names;
    // The key names are gathered first and each key is then opened for its ServerName value; that
    // value is what the box lists, not the key's name.
    for (std::string key; servers.EnumSubKey(key);) names.push_back(key);
    for (const std::string& key : names) {
        CRegistry server(HKEY_CURRENT_USER, kServersListKey, key.c_str(), FALSE);
        box->AddString(server.ReadString("ServerName"));
    }
}

void CGeneralConfig::FillConfigurationNames() {
    CComboBox* box = PageCombo(*this, IDC_GC_NAME);
    if (box == nullptr) return;
    CRegistry settings(HKEY_CURRENT_USER, kApplicationSettingsKey, "", TRUE);
    for (std::string name; settings.EnumSubKey(name);) box->AddString(name);
}

void CGeneralConfig::SelectServerName() {
    CComboBox* box = PageCombo(*this, IDC_GC_SERVER);
    if (box == nullptr) return;
    const std::string& name = m_Values.strServerName;
    if (name.empty()) {
        box->SetCurSel(-1);
        return;
    }
    // The search ignores case, so a name differing only in that selects the existing entry rather
    // than adding a second one.
    int index = box->FindStringExact(-1, name);
    if (index < 0) index = box->AddString(name);
    box->SetCurSel(index);
}

// Takes the protocol from the list, so the list must be set first. Changing the interactive group
// from X25 to TCP labels its boxes "IP Address" and "Port ID" and shows the fields "Interactive IP
// Address" and "Interactive TCP Port". What was typed for X25 is replaced, and switching back
// shows the record's X25 values, not the typed ones.
void CGeneralConfig::Relabel(int protocolId, bool fillBoxes) {
    const CHANNEL_GROUP* g = GroupOf(protocolId);
    CComboBox* list = PageCombo(*this, protocolId);
    if (g == nullptr || list == nullptr) return;
    const std::string protocol = EntryText(list, list->GetCurSel());
    const char* address = nullptr;
    const char* callData = nullptr;
    if (protocol == g->other) {
        SetDlgItemText(g->addressLabelId, g->otherAddressLabel);
        SetDlgItemText(g->callDataLabelId, "Port ID");
        address = g->otherAddress;
        callData = g->otherCallData;
    } else if (protocol == "X25") {
        SetDlgItemText(g->addressLabelId, "Address");
        SetDlgItemText(g->callDataLabelId, "Call Data");
        address = g->x25Address;
        callData = g->x25CallData;
    }
    // At the first start nothing is stored to show.
    if (address == nullptr || !fillBoxes || gApp.m_bFirstStart) return;
    const CConfig& config = DefaultMarketConfig();
    SetDlgItemText(g->addressId, config.GetField(address));
    SetDlgItemText(g->callDataId, config.GetField(callData));
}

// Overwrites the session's own record, not a copy, so the loaded configuration stays there even if
// the sheet is cancelled.
void CGeneralConfig::LoadConfiguration(const std::string& name) {
    DefaultMarketConfig().ReadApplicationSettings(name);
    DefaultMarketConfig().ShowOnGeneralPage();
    // Every group's labels follow the protocol the configuration brought.
    for (const CHANNEL_GROUP& g : kGroups) Relabel(g.protocolId);
}

void CGeneralConfig::OnNameSelected() {
    CComboBox* box = PageCombo(*this, IDC_GC_NAME);
    if (box == nullptr) return;
    // At CBN_SELCHANGE the edit part still shows the former text, so the name is read from the
    // list entry.
    LoadConfiguration(EntryText(box, box->GetCurSel()));
    SetDlgItemText(IDC_GC_MARKET, "CO");
}

void CGeneralConfig::OnNameLeft() {
    CComboBox* box = PageCombo(*this, IDC_GC_NAME);
    if (box == nullptr) return;
    std::string typed;
    GetDlgItemText(IDC_GC_NAME, typed);
    const int index = box->FindStringExact(-1, typed);
    // FindStringExact ignores case, so the entry is compared once more: with "Desk" stored, typing
    // "desk" finds it but counts as a new name.
    if (index >= 0 && EntryText(box, index) == typed) {
        LoadConfiguration(typed);
        if (gApp.m_bFirstStart) {
            // Comes after the load, which thus still ran with the flag set. On a real first start
            // m_strOpeningName is empty; after a refused name it is the key the page opened with.
            gApp.m_strDefaultMarketKey = m_strOpeningName;
            gApp.m_bFirstStart = 0;
        }
    } else if (!m_Values.strConfigName.empty()) {
        // With no name in m_Values yet, the boxes are left as they are, so that values entered
        // before a first name survive.
        ClearForNewConfiguration(typed);
    }
    SetDlgItemText(IDC_GC_MARKET, "CO");
}

void CGeneralConfig::ClearForNewConfiguration(const std::string& name) {
    SetDlgItemText(IDC_GC_NAME, name);
    m_Values = GENERAL_PAGE_VALUES{};
    m_Values.strConfigName = name;
    m_Values.strMarket = "CO";
    m_Values.strKeyBoard = "IBM PS/2";
    m_Values.strPrimaryProtocol = "X25";
    m_Values.strSecondaryProtocol = "UDP";
    m_Values.strInteractiveProtocol = "TCP";
    CComboBox* logDrives = PageCombo(*this, IDC_GC_LOG_DRIVE);
    // With C and D the list has two entries and index 1, D, is taken; with one drive, index 0.
    // Both drive lists are filled alike, so one index serves both.
    const int drive = logDrives != nullptr && logDrives->GetCount() > 1 ? 1 : 0;
    m_Values.strLogDrive = EntryText(logDrives, drive);
    m_Values.strReportDrive = EntryText(PageCombo(*this, IDC_GC_REPORT_DRIVE), drive);
    UpdateData(FALSE);
    SelectDriveDefaults();
    // The record still holds the previous configuration, so only the labels change; filling the
    // boxes would bring its addresses into the new one.
    for (const CHANNEL_GROUP& g : kGroups) Relabel(g.protocolId, false);
    // The exchange before may have selected a stored name that merely begins with the typed one,
    // as MFC's DDX_CBString does ("Desk" finding "Desk2"), so the typed name is put back.
    SetDlgItemText(IDC_GC_NAME, name);
    if (CComboBox* server = PageCombo(*this, IDC_GC_SERVER)) {
        // The exchange never writes the server box, so the previous server would remain there.
        server->SetCurSel(-1);
        server->SetWindowText("");
    }
}

BOOL CGeneralConfig::OnApply() {
    // A logon under way: nothing is applied and the sheet stays.
    if (gApp.m_bLogonBusy) return FALSE;
    return Save() ? TRUE : FALSE;
}

bool CGeneralConfig::Save() {
    gApp.m_bFirstStart = 0;
    // While a market is logged on the configuration can only be viewed.
    if (gApp.CountActiveMarkets() > 0) return true;
    UpdateData(TRUE);
    // The name becomes a key of the settings store: "\" would nest keys in it.
    if (!IsValidSettingsKeyName(m_Values.strConfigName, kConfigNameMost)) {
        AfxMessageBox("Invalid Data", MB_OK);
        // The page starts again as at the first start: nothing stored is shown.
        gApp.m_bFirstStart = 1;
        return false;
    }
    CConfig& config = DefaultMarketConfig();
    config.LoadFromGeneralPage();
    if (!config.WriteApplicationSettings("")) {
        AfxMessageBox("Settings could not be saved.", MB_OK | MB_ICONSTOP);
        return false;
    }
    if (auto* sheet = dynamic_cast<CSysConfiguration*>(GetSheet())) sheet->AnnounceSaved();
    return true;
}

void CGeneralConfig::OnCancel() {
    if (gApp.m_bFirstStart) {
        gApp.m_strDefaultMarketKey = m_strOpeningName;
        gApp.m_bFirstStart = 0;
    }
    CPropertyPage::OnCancel();
}

BOOL CGeneralConfig::OnSetActive() {
    // 0 is this page's index in the sheet, whose constructor opens the page m_nConfigMode names.
    gApp.m_nConfigMode = 0;
    return CPropertyPage::OnSetActive();
}

BOOL CGeneralConfig::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Changes here never enable Apply.
    SetModified(FALSE);
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_GC_NAME && code == CBN_SELCHANGE) {
        OnNameSelected();
        return TRUE;
    }
    if (id == IDC_GC_NAME && code == CBN_KILLFOCUS) {
        OnNameLeft();
        return TRUE;
    }
    if (code == CBN_SELCHANGE && GroupOf(id) != nullptr) {
        Relabel(id);
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}
