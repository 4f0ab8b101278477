// The offline filter dialog: its lists, the rules of its fields, and the building of a filter from
// what the user chose.
#include "messages/offlinefilter.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/appsession.h"

using namespace controls;

namespace {

constexpr UINT kIddOfflineFilter = 146;
constexpr UINT kStatusTimer = 1;
constexpr UINT kStatusMs = 350;
// The categories of each market: first string id and count, then "MWL", "MAR", "TMD".
constexpr UINT kFixedFirst[2] = {61448, 65292};
constexpr int kFixedCount[2] = {8, 10};
constexpr UINT kLaterFirst = 65356;
// Messages whose categories the list offers besides the fixed ones.
constexpr int16_t kCategoryCodes[] = {6501, 5295, 6502};

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string Cut(const std::string& s, size_t width) { return s.size() < width ? s : s.substr(0, width - 1); }

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string StringText(UINT id) {
    const char* text = resources::FindString(id);
    return text != nullptr ? text : std::string();
}

std::string DateText(int32_t t) {
    char out[16] = {};
    CUtility::SecondsToDateText(t, out);
    return out;
}

std::string TimeText(int32_t t) {
    char out[16] = {};
    CUtility::SecondsToTimeText(t, out);
    return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

COffLineFilter::COffLineFilter(CWidgetWnd* parent) : CDialogTemplate(kIddOfflineFilter, parent) {
    for (int m = 0; m < 2; ++m) {
        int position = 0;
        for (int i = 0; i < kFixedCount[m]; ++i)
            m_CategoryMap[m].emplace(StringText(kFixedFirst[m] + static_cast<UINT>(i)), position++);
        for (UINT i = 0; i < 3; ++i) m_CategoryMap[m].emplace(StringText(kLaterFirst + i), position++);
    }
    if (SessionExists()) m_nMarket = static_cast<int16_t>(gApp.m_nMarket.load() == 0 ? 0 : 1);
}

COffLineFilter::~COffLineFilter() = default;

// ---- controls ----

CComboBox* COffLineFilter::Combo(int id) const { return dynamic_cast<CComboBox*>(GetDlgItem(id)); }

std::string COffLineFilter::Text(int id) const {
    CWidgetWnd* w = GetDlgItem(id);
    return w != nullptr ? w->GetWindowTextString() : std::string();
}

void COffLineFilter::SetText(int id, const std::string& text) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->SetWindowText(text);
}

void COffLineFilter::Enable(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

void COffLineFilter::SetStatus(const std::string& text) { SetText(IDC_STATUS, text); }

void COffLineFilter::Refuse(const std::string& status, int focusId) {
    SetStatus(status);
    CUtility::Beep();
    if (CWidgetWnd* w = GetDlgItem(focusId)) GotoDlgCtrl(w);
}

namespace {
std::string SelectedText(CComboBox* c) {
    std::string text;
    if (c != nullptr && c->GetCurSel() >= 0) c->GetLBText(c->GetCurSel(), text);
    return text;
}
}  // namespace

// ---- opening ----

void COffLineFilter::AddStoredCategories() {
    if (!SessionExists() || gApp.m_pDB == nullptr) return;
    for (int16_t m = 0; m < 2; ++m) {
        for (int16_t code : kCategoryCodes) gApp.m_pDB->ReadMsgCategories(m_CategoryMap[m], code, m, m_ExtraCategories[m]);
    }
}

void COffLineFilter::FillCategories() {
    CComboBox* c = Combo(IDC_CATEGORY);
    if (c == nullptr) return;
    c->ResetContent();
    auto add = [c](const std::string& text) {
        if (!text.empty() && c->FindStringExact(-1, text) < 0) c->AddString(text);
    };
    add("ALL");
    for (int i = 0; i < kFixedCount[1]; ++i) add(StringText(kFixedFirst[1] + static_cast<UINT>(i)));
    for (UINT i = 0; i < 3; ++i) add(StringText(kLaterFirst + i));
    for (const std::string& extra : m_ExtraCategories[1]) add(extra);
    c->SetCurSel(c->FindStringExact(-1, "ALL"));
}

BOOL COffLineFilter::OnInitDialog() {
    CDialogTemplate::OnInitDialog();
    if (CComboBox* account = Combo(IDC_ACCOUNT)) {
        account->ResetContent();
        account->AddString("ACCOUNT");
        std::vector<ldb_client_info> clients;
        if (SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->ReadAllClientInfo(clients) != 7) {
            for (const ldb_client_info& c : clients)
                account->AddString(std::string(c.cAccountNumber, strnlen(c.cAccountNumber, sizeof c.cAccountNumber)));
        }
        account->LimitText(10);
    }
    m_bSaved = 0;
    m_Filters.clear();
    AddStoredCategories();
    if (CComboBox* market = Combo(IDC_MARKET)) {
        market->ResetContent();
        market->AddString(CAppSession::GetMarketName(1));
        market->SetCurSel(0);
        GotoDlgCtrl(market);
    }
    FillMarketTypeCombo(0x2, 1);
    FillInstrumentCombo(CSF_ALL | CSF_FUTURES | CSF_OPTIONS);
    EnableContractFields();
    FillOptionTypeCombo(CSF_ALL);
    FillCategories();
    const struct {
        int id;
        UINT first;
    } choices[] = {{IDC_PRO_CLI, 61479}, {IDC_TRADE_STATUS, 61483}};
    for (const auto& choice : choices) {
        CComboBox* c = Combo(choice.id);
        if (c == nullptr) continue;
        c->ResetContent();
        for (UINT i = 0; i < 3; ++i) c->AddString(StringText(choice.first + i));
        c->SetCurSel(0);
    }
    ReadMessageTimeRange();
    const struct {
        int id;
        int limit;
    } limits[] = {{IDC_CS_SYMBOL, 10}, {IDC_CS_SERIES, 2}, {IDC_TM_ID, 5},      {IDC_START_DATE, 11},
                  {IDC_START_TIME, 8}, {IDC_END_DATE, 11}, {IDC_END_TIME, 8},   {IDC_MACHINE, 10},
                  {IDC_PARTICIPANT, 12}, {IDC_CS_EXPIRY, 12}, {IDC_CS_STRIKE, 10}};
    for (const auto& l : limits) {
        if (auto* e = dynamic_cast<CEdit*>(GetDlgItem(l.id))) e->LimitText(l.limit);
    }
    Enable(IDC_MACHINE, true);
    Enable(IDC_PRO_CLI, true);
    SetText(IDC_ACCOUNT, "");
    Enable(IDC_ACCOUNT, false);
    OnCategoryChange();
    return FALSE;  // the focus is on the market box
}

void COffLineFilter::ReadMessageTimeRange() {
    int32_t last = 0;
    if (!SessionExists() || gApp.m_pDB == nullptr || gApp.m_pDB->GetLastMessageTime(&last, m_nMarket) != 0) {
        MessageBox(nullptr, "Error in Reading Last Mesage Time ", "", MB_OK);
        last = 0;
    }
    m_lLatest = last + 60;
    SetText(IDC_END_TIME, TimeText(m_lLatest));
    SetText(IDC_END_DATE, DateText(m_lLatest));
    int32_t first = 0;
    if (!SessionExists() || gApp.m_pDB == nullptr || gApp.m_pDB->GetFirstMessageTime(&first, m_nMarket) != 0) {
        MessageBox(nullptr, "Error in Reading First Mesage Time ", "", MB_OK);
        first = 0;
    }
    if (first != 0) {
        m_lEarliest = first - 60;
        SetText(IDC_START_TIME, TimeText(first));
        SetText(IDC_START_DATE, DateText(first));
    } else {
        SetText(IDC_START_DATE, "");
        SetText(IDC_START_TIME, "");
        m_lEarliest = 0;
    }
}

// ---- field rules ----

void COffLineFilter::OnCategoryChange() {
    for (int id : {IDC_ACCOUNT, IDC_PARTICIPANT}) {
        SetText(id, "");
        Enable(id, false);
    }
    Enable(IDC_TRADE_STATUS, false);
    const std::string category = SelectedText(Combo(IDC_CATEGORY));
    const int contract[] = {IDC_CS_INSTRUMENT, IDC_CS_SYMBOL, IDC_CS_SERIES, IDC_CS_EXPIRY, IDC_CS_STRIKE,
                            IDC_CS_OPTION_TYPE};
    if (category == "SYS" || category == "OTH" || category == "MWL" || category == "MAR") {
        for (int id : contract) Enable(id, false);
        return;
    }
    Enable(IDC_CS_INSTRUMENT, true);
    // The thresholds of the contract fields, keeping what was typed.
    const int t = GetSelectedInstrumentType();
    Enable(IDC_CS_SYMBOL, t != 0);
    Enable(IDC_CS_SERIES, t >= 1 && t <= kLastCashCode);
    Enable(IDC_CS_EXPIRY, t > kLastCashCode);
    Enable(IDC_CS_STRIKE, t > kLastFuturesCode);
    Enable(IDC_CS_OPTION_TYPE, t > kLastFuturesCode);
    Enable(IDC_ACCOUNT, category == "CLI");
    const bool participant = category == "ORD" || category == "TRD" || category == "SPR" || category == "PRT";
    Enable(IDC_PARTICIPANT, participant);
    Enable(IDC_TRADE_STATUS, category == "PRT" || category == "TRD");
}

void COffLineFilter::OnProCliChange() {
    const std::string choice = SelectedText(Combo(IDC_PRO_CLI));
    if (choice == "PRO") {
        // The member id of the market the filter is for (its only market), never the other's.
        int market = CAppSession::GetMarketIndex(Text(IDC_MARKET));
        if (market < 0) market = m_nMarket;
        SetText(IDC_ACCOUNT, SessionExists() ? gApp.m_MarketSession[static_cast<size_t>(market)].m_strMember : "");
        Enable(IDC_ACCOUNT, false);
    } else if (choice == "CLI") {
        SetText(IDC_ACCOUNT, "ACCOUNT");
        Enable(IDC_ACCOUNT, true);
    } else {
        SetText(IDC_ACCOUNT, "");
        Enable(IDC_ACCOUNT, false);
    }
}

void COffLineFilter::OnUpdateTime(int id) {
    static bool writing = false;
    if (writing) return;
    CWidgetWnd* focus = CWidgetWnd::GetFocus();
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id));
    if (edit == nullptr || focus != edit) return;
    std::string s = edit->GetWindowTextString();
    const int n = static_cast<int>(s.size());
    int p = 0, end = 0;
    edit->GetSel(p, end);
    if (p <= 0 || p > n) return;
    const char c = s[static_cast<size_t>(p - 1)];
    auto inSet = [](int v) { return v == 4 || v == 5 || v == 7 || v == 8; };
    bool remove = false;
    bool colon = false;
    if ((p > 2 || n > 2) && (!inSet(p) || !inSet(n))) {
        const bool place = (p == 3 || p == 6) && (n == 3 || n == 6);
        if (place && IsDigit(c) && c < '6') colon = true;
        else remove = true;
    } else if (!IsDigit(c)) {
        remove = true;
    } else if (p == 1 && c > '2') {
        remove = true;
    } else if (p == 2 && s[0] == '2' && c > '3') {
        remove = true;
    }
    if (!remove && !colon) return;
    writing = true;
    if (colon) {
        s.insert(static_cast<size_t>(p - 1), ":");
        edit->SetWindowText(s);
        edit->SetSel(p + 1, p + 1);
    } else {
        s.erase(static_cast<size_t>(p - 1), 1);
        edit->SetWindowText(s);
        edit->SetSel(p - 1, p - 1);
    }
    writing = false;
}

bool COffLineFilter::RefuseCharacter(int controlId, UINT ch) {
    if (controlId != IDC_TM_ID && controlId != IDC_PARTICIPANT && controlId != IDC_MACHINE && controlId != IDC_ACCOUNT)
        return false;
    if (ch == VK_BACK || ch == VK_RETURN || ch == '.') return false;
    if (ch > ' ' && ch < 0x7F) return false;
    MessageBox(GetSafeHwnd(), "Improper Entry", "", MB_OK);
    CUtility::Beep();
    return true;
}

BOOL COffLineFilter::PreTranslateMessage(MSG* msg) {
    if (msg != nullptr && msg->message == WM_CHAR && msg->wParam != VK_TAB) {
        // The character's field, or the field whose part it is (the account box's edit).
        for (CWidgetWnd* w = CWidgetWnd::FromHandle(msg->hwnd); w != nullptr && w != this; w = w->GetParent()) {
            const int id = static_cast<int>(w->GetDlgCtrlID());
            if (id == IDC_TM_ID || id == IDC_PARTICIPANT || id == IDC_MACHINE || id == IDC_ACCOUNT) {
                if (RefuseCharacter(id, static_cast<UINT>(msg->wParam))) return TRUE;
                break;
            }
        }
    }
    return CDialogTemplate::PreTranslateMessage(msg);
}

// ---- building a filter ----

bool COffLineFilter::ReadDateTime(int dateId, int timeId, int32_t* seconds) {
    char date[16] = {};
    const std::string typedDate = Trim(Text(dateId)).substr(0, 11);
    if (!CUtility::NormalizeDateText(typedDate.c_str(), date, 0)) {
        Refuse("\t\tInvalid date\t\t\t", dateId);
        return false;
    }
    SetText(dateId, date);
    char time[16] = {};
    const std::string typedTime = Trim(Text(timeId)).substr(0, 8);
    if (!CUtility::NormalizeTimeText(typedTime.c_str(), time)) {
        Refuse("\t\tInvalid time\t\t\t", timeId);
        return false;
    }
    SetText(timeId, time);
    const int32_t t = CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, date, nullptr, nullptr, nullptr, time);
    if (t < m_lEarliest) {
        const int32_t first = m_lEarliest + 60;
        Refuse("Messages start at " + DateText(first) + " " + TimeText(first), dateId);
        return false;
    }
    if (t > m_lLatest) {
        Refuse("Messages end at " + DateText(m_lLatest) + " " + TimeText(m_lLatest), dateId);
        return false;
    }
    *seconds = t;
    return true;
}

bool COffLineFilter::ApplyFilter() {
    int32_t start = 0;
    if (!Trim(Text(IDC_START_DATE)).empty() && !ReadDateTime(IDC_START_DATE, IDC_START_TIME, &start)) return false;
    int32_t end = 0;
    if (!ReadDateTime(IDC_END_DATE, IDC_END_TIME, &end)) return false;
    int32_t expiry = 0;
    const std::string expiryText = Trim(Text(IDC_CS_EXPIRY)).substr(0, 11);
    if (!expiryText.empty()) {
        char date[16] = {};
        if (!CUtility::NormalizeDateText(expiryText.c_str(), date, 0)) {
            Refuse("\t\tInvalid Expiry date\t\t", IDC_CS_EXPIRY);
            return false;
        }
        SetText(IDC_CS_EXPIRY, date);
        expiry = CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, date, nullptr, nullptr, nullptr, nullptr) +
                 52200;
    }
    if (end < start) {
        SetStatus("  Start Date Greater Than End Date ");
        if (CWidgetWnd* w = GetDlgItem(IDC_START_DATE)) GotoDlgCtrl(w);
        return false;
    }
    auto f = std::make_unique<Filter>();
    f->strMarket = Trim(Text(IDC_MARKET));
    CComboBox* instrument = Combo(IDC_CS_INSTRUMENT);
    f->strInstrument = Cut(Trim(SelectedText(instrument)), 7);
    if (f->strInstrument.empty()) f->strInstrument = "ALL";
    f->nInstrumentCode = GetSelectedInstrumentType();
    f->lStartTime = start;
    f->lEndTime = end;
    f->strCategory = Cut(Trim(SelectedText(Combo(IDC_CATEGORY))), 4);
    if (f->strCategory.empty()) f->strCategory = "ALL";
    const std::string symbol = Upper(Trim(Text(IDC_CS_SYMBOL)));
    if (!symbol.empty()) {
        const bool listed = SessionExists() && std::find(gApp.m_SymbolList.begin(), gApp.m_SymbolList.end(), symbol) !=
                                                   gApp.m_SymbolList.end();
        if (!listed) {
            SetText(IDC_CS_SYMBOL, "");
            Refuse("\t\tInvalid Symbol\t\t\t", IDC_CS_SYMBOL);
            return false;
        }
    }
    f->strSymbol = Cut(symbol, 11);
    f->strAccount = Cut(Trim(Text(IDC_ACCOUNT)), 11);
    f->lExpiry = expiry;
    std::string strike = Trim(Text(IDC_CS_STRIKE));
    if (!strike.empty()) {
        CUtility::PriceTextToDigits(strike);
        f->lStrike = static_cast<int32_t>(std::strtol(strike.c_str(), nullptr, 10));
    }
    f->strOptionType = Cut(Trim(SelectedText(Combo(IDC_CS_OPTION_TYPE))), 4);
    if (f->strOptionType.empty()) f->strOptionType = "ALL";
    f->strMachineNumber = Cut(Trim(Text(IDC_MACHINE)), 10);
    const std::string status = SelectedText(Combo(IDC_TRADE_STATUS));
    f->nTradeStatus = status == "APPROVED" ? 1 : status == "REJECTED" ? 2 : 0;
    f->strParticipant = Cut(Upper(Trim(Text(IDC_PARTICIPANT))), 13);
    m_Filters.push_back(std::move(f));
    return true;
}

// ---- buttons ----

void COffLineFilter::OnSave() {
    m_bSaved = 1;
    if (!ApplyFilter()) {
        m_bSaved = 0;
        return;
    }
    SetStatus("Filter Saved");
    SetTimer(kStatusTimer, kStatusMs);
    Enable(IDC_SAVE, false);
    Enable(IDC_NEXT, true);
    if (CWidgetWnd* next = GetDlgItem(IDC_NEXT)) GotoDlgCtrl(next);
}

void COffLineFilter::OnNext() {
    m_bSaved = 0;
    for (int id : {IDC_CS_SYMBOL, IDC_CS_EXPIRY, IDC_CS_STRIKE, IDC_CS_SERIES, IDC_MACHINE, IDC_ACCOUNT, IDC_TM_ID,
                   IDC_PARTICIPANT, IDC_STATUS})
        SetText(id, "");
    for (int id : {IDC_MARKET, IDC_CS_INSTRUMENT, IDC_CS_MARKET_TYPE, IDC_CS_OPTION_TYPE, IDC_CATEGORY, IDC_PRO_CLI,
                   IDC_TRADE_STATUS}) {
        if (CComboBox* c = Combo(id); c != nullptr && c->GetCount() > 0) c->SetCurSel(0);
    }
    ReadMessageTimeRange();
    Enable(IDC_SAVE, true);
    Enable(IDC_NEXT, false);
    if (CWidgetWnd* market = GetDlgItem(IDC_MARKET)) GotoDlgCtrl(market);
}

void COffLineFilter::OnView() {
    if (m_bSaved || ApplyFilter()) EndDialog(IDOK);
}

void COffLineFilter::OnCancel() { EndDialog(IDCANCEL); }

void COffLineFilter::OnTimer(UINT id) {
    if (id != kStatusTimer) return CDialogTemplate::OnTimer(id);
    KillTimer(kStatusTimer);
    SetStatus(" ");
}

BOOL COffLineFilter::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    switch (id) {
    case IDC_SAVE:
        if (code == BN_CLICKED) OnSave();
        return TRUE;
    case IDC_NEXT:
        if (code == BN_CLICKED) OnNext();
        return TRUE;
    case IDC_VIEW:
    case IDOK:
        if (code == BN_CLICKED) OnView();
        return TRUE;
    case IDC_CANCEL_FILTER:
        if (code == BN_CLICKED) {
            m_Filters.clear();
            EndDialog(IDCANCEL);
        }
        return TRUE;
    case IDC_CATEGORY:
        if (code == CBN_SELCHANGE) OnCategoryChange();
        break;
    case IDC_PRO_CLI:
        if (code == CBN_SELCHANGE) OnProCliChange();
        break;
    case IDC_START_DATE:
    case IDC_END_DATE:
        if (code == EN_UPDATE) OnUpdateExpiryDate();
        break;
    case IDC_START_TIME:
    case IDC_END_TIME:
        if (code == EN_UPDATE) OnUpdateTime(id);
        break;
    default: break;
    }
    return CDialogTemplate::OnCommand(wParam, lParam);
}
