/*
 * Drives a row of contract controls on behalf of a host dialog or page, with the instrument code
 * held as item data of the instrument combo as the key to the rest. A choice in that combo arrives
 * through RouteCommand, EnableContractFields opens and clears the fields for the code's range, and
 * the option type list is refilled after it. Typing in the strike and expiry fields is checked
 * once the character is in the text, and a refused one is taken out again. Texts must be written
 * after the instrument is chosen, because the enabling step empties them.
 */
#include "controls/contractfields.h"

#include <cctype>
#include <cstring>

#include "ldb/razevurodb.h"
#include "platform/keys.h"
#include "resources/resources.h"
#include "session/appsession.h"

namespace controls {

namespace {

OptionChainContractSource& OptionChainSource() {
    static OptionChainContractSource source;
    return source;
}

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
bool IsLetterChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A text of the selected-contract record: at most width characters up to its NUL.
std::string Field(const char* record, size_t offset, size_t width) {
    // The bounded length lets a field that fills its whole width without a NUL be read without
    // running into the next one.
    return std::string(record + offset, strnlen(record + offset, width));
}

}  // namespace

void SetOptionChainContractSource(OptionChainContractSource source) { OptionChainSource() = std::move(source); }

int ReadOptionChainContract(CONTRACT_SELECTION* out) {
    return out != nullptr && OptionChainSource() && OptionChainSource()(out) == 1 ? 1 : 0;
}

void FillSymbolList(CComboBox& combo, int which) {
    combo.ResetContent();
    if (!SessionExists()) return;
    for (const std::string& s : which == 0 ? gApp.m_SecurityList : gApp.m_SymbolList) combo.AddString(s);
}

}  // namespace controls

using namespace controls;

CContractFields::CContractFields(CDialog& host, Kind kind)
    : m_SymbolEdit(GEM_FREE, 0, -1), m_ExpiryEdit(GEM_DATE, 0, -1), m_host(host), m_kind(kind) {
    m_ExpiryEdit.m_calendarDialog = 1;
}

CContractFields::~CContractFields() { m_ExpiryEdit.m_calendarDialog = 0; }

void CContractFields::Bind(CDataExchange* dx) {
    // Only an edit can be taken over (a dialog may show a date picker as 1042).
    if (dynamic_cast<CEdit*>(Item(IDC_CS_SYMBOL)) != nullptr) DDX_Control(dx, IDC_CS_SYMBOL, m_SymbolEdit);
    if (dynamic_cast<CEdit*>(Item(IDC_CS_EXPIRY)) != nullptr) DDX_Control(dx, IDC_CS_EXPIRY, m_ExpiryEdit);
}

CComboBox* CContractFields::Combo(int id) const { return dynamic_cast<CComboBox*>(Item(id)); }

// A missing combo gives 0, the same code as the "ALL" entry, and a combo without a selection gives
// -1.
int CContractFields::GetSelectedInstrumentType() const {
    CComboBox* c = Combo(IDC_CS_INSTRUMENT);
    if (c == nullptr) return 0;
    const int sel = c->GetCurSel();
    if (sel < 0) return -1;
    // FillInstrumentCombo stores the code as 16 unsigned bits; the signed cast restores a negative
    // one, so 65535 reads back as -1.
    return static_cast<int16_t>(c->GetItemData(sel));
}

// Makes the hidden combo on first use as a child of the host, so the host's window must exist by
// then. Null when creation fails, and the next call tries again.
CComboBox* CContractFields::SymbolList(int which) {
    auto& combo = m_symbolLists[which];
    if (!combo) {
        combo.reset(new CComboBox);
        if (!combo->Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 10, 10}, &m_host, 0xFFFF)) {
            combo.reset();
            return nullptr;
        }
    }
    // The session's list changes after a download or upload: follow it.
    const std::vector<std::string>& now =
        !SessionExists() ? m_listedSymbols[which] : (which == 0 ? gApp.m_SecurityList : gApp.m_SymbolList);
    // Without a session the list is compared with itself, so the last symbols stay; the count also
    // catches a combo whose own contents have changed.
    if (combo->GetCount() != static_cast<int>(now.size()) || now != m_listedSymbols[which]) {
        FillSymbolList(*combo, which);
        m_listedSymbols[which] = now;
    }
    return combo.get();
}

// Works from code ranges: 0 closes all four texts, -1 leaves just the symbol open, 150 opens
// symbol and series, 500 symbol and expiry, 1500 symbol, expiry and strike.
void CContractFields::EnableContractFields() {
    const int t = GetSelectedInstrumentType();
    if (m_SymbolEdit.GetSafeHwnd() != nullptr) m_SymbolEdit.SetAutoCompleteCombo(SymbolList(t <= 100 ? 0 : 1));
    const struct {
        int id;
        bool open;
    } fields[] = {
        {IDC_CS_SYMBOL, t != 0},
        {IDC_CS_SERIES, t >= 1 && t <= kLastCashCode},
        {IDC_CS_EXPIRY, t > kLastCashCode},
        {IDC_CS_STRIKE, t > kLastFuturesCode},
    };
    for (const auto& f : fields) {
        if (CWidgetWnd* w = Item(f.id)) {
            w->SetWindowText("");
            w->EnableWindow(f.open);
        }
    }
    if (CComboBox* option = Combo(IDC_CS_OPTION_TYPE)) {
        const bool open = t > kLastFuturesCode;
        option->EnableWindow(open);
        if (!open && m_kind == Kind::Page) option->SetCurSel(-1);
    }
}

void CContractFields::FillInstrumentCombo(UINT flags, bool full) {
    CComboBox* c = Combo(IDC_CS_INSTRUMENT);
    if (c == nullptr) return;
    if (!full) flags &= CSF_CASH | CSF_FUTURES | CSF_OPTIONS | CSF_NO_SELECTION;
    c->ResetContent();
    LdbInstrumentList list;
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->ReadMultipleInstrument(list);
    const bool equityOnly = (flags & CSF_EQUITY_ONLY) != 0;
    for (const auto& entry : list) {
        const int code = entry->iInstrumentNumber;
        const std::string name(entry->cInstrumentName, strnlen(entry->cInstrumentName, sizeof entry->cInstrumentName));
        bool add = (code <= kLastCashCode && (flags & (CSF_CASH | CSF_EQUITY_ONLY))) ||
                   (code > kLastCashCode && code <= kLastFuturesCode && (flags & CSF_FUTURES)) ||
                   (code > kLastFuturesCode && (flags & CSF_OPTIONS));
        // The equity-only flag lets cash codes in above and then narrows them to the one name, so
        // it works without CSF_CASH.
        if (code <= kLastCashCode && equityOnly && name != "EQUITY") add = false;
        if (!add) continue;
        const int i = c->AddString(name);
        if (i >= 0) c->SetItemData(i, static_cast<DWORD_PTR>(static_cast<uint16_t>(code)));
    }
    // Goes in after the loop, at index 0, so it ends up on top; its code 0 makes
    // EnableContractFields close the texts.
    if (flags & CSF_ALL) {
        const int i = c->InsertString(0, (flags & CSF_BLANK_ALL) ? "" : "ALL");
        if (i >= 0) c->SetItemData(i, 0);
    }
    if (!(flags & CSF_NO_SELECTION) && c->GetCount() > 0) c->SetCurSel(0);
}

void CContractFields::FillMarketTypeComboFromMask(UINT flags, int16_t marketMask) {
    CComboBox* c = Combo(IDC_CS_MARKET_TYPE);
    if (c == nullptr) return;
    c->ResetContent();
    // Market types 0 to 14; only the normal market (type 1) is offered.
    uint16_t bits = static_cast<uint16_t>(marketMask) & 0x7FFF;
    // The shift runs until no bit is left, so mask 0x0002 gives one entry and 0x0005 gives none.
    for (int type = 0; bits != 0; ++type, bits >>= 1) {
        if ((bits & 1) && type == 1) c->AddString(CUtility::LoadStringText(61538));
    }
    if (!(flags & CSF_NO_SELECTION) && c->GetCount() > 0) c->SetCurSel(0);
}

void CContractFields::FillMarketTypeLiteral(UINT flags) {
    CComboBox* c = Combo(IDC_CS_MARKET_TYPE);
    if (c == nullptr) return;
    c->AddString("Normal");
    if (!(flags & CSF_NO_SELECTION)) c->SetCurSel(0);
}

void CContractFields::FillOptionTypeCombo(UINT flags) {
    CComboBox* c = Combo(IDC_CS_OPTION_TYPE);
    if (c == nullptr) return;
    c->ResetContent();
    if ((flags & CSF_ALL) || m_kind == Kind::Page) c->AddString("ALL");
    for (const char* type : {"CA", "CE", "PA", "PE"}) c->AddString(type);
    if (!(flags & CSF_NO_SELECTION)) c->SetCurSel(0);
}

void CContractFields::LimitContractFields() {
    const struct {
        int id;
        int limit;
    } limits[] = {{IDC_CS_SYMBOL, 10}, {IDC_CS_SERIES, 2}, {IDC_CS_STRIKE, 10}, {IDC_CS_TEXT, 26}};
    for (const auto& l : limits) {
        if (l.id == IDC_CS_TEXT && m_kind == Kind::Page) continue;
        if (auto* e = dynamic_cast<CEdit*>(Item(l.id))) e->LimitText(l.limit);
    }
    if (auto* picker = dynamic_cast<CDateTimeCtrl*>(Item(IDC_CS_EXPIRY))) picker->SetFormat("ddMMMyyyy");
}

// Returns 0 before any control is touched when there is nothing to take over; a cash contract,
// with a code up to 200, counts as nothing.
int CContractFields::FillFromSelectedContract() {
    CONTRACT_SELECTION rec{};
    if (SessionExists() && gApp.IsOptionChainActive() == 1) {
        // No option chain to ask: nothing is taken.
        if (!OptionChainSource() || OptionChainSource()(&rec) != 1) rec = CONTRACT_SELECTION{};
    } else if (SessionExists()) {
        gApp.m_Utility.GetSelectedContract(&rec);
    }
    const char* raw = reinterpret_cast<const char*>(&rec);
    const std::string letter = Field(raw, 0, 2);
    // Clearing the record is how these two market types are refused: raw points into rec, so the
    // instrument read next is empty.
    if (!letter.empty() && (letter == CUtility::GetMarketTypeLetter(5) || letter == CUtility::GetMarketTypeLetter(7)))
        rec = CONTRACT_SELECTION{};
    // The fields lie back to back, each offset being the sum of the widths before it: 2, 2+7=9,
    // 9+25=34, 34+12=46, 46+11=57. A change to the record's layout must be carried over here.
    const std::string instrument = Field(raw, 2, 7);
    if (instrument.empty() || CUtility::LookupInstrumentNumber(instrument) <= kLastCashCode) return 0;
    if (CComboBox* c = Combo(IDC_CS_INSTRUMENT)) c->SelectString(-1, instrument);
    // Has to run between choosing the instrument and writing the texts: it empties the fields and
    // refills the option types that SelectString searches below.
    OnSelChangeInstrument();
    if (CWidgetWnd* w = Item(IDC_CS_SYMBOL)) w->SetWindowText(Field(raw, 9, 25));
    if (CWidgetWnd* w = Item(IDC_CS_EXPIRY)) w->SetWindowText(Field(raw, 34, 12));
    if (CWidgetWnd* w = Item(IDC_CS_STRIKE)) w->SetWindowText(Field(raw, 46, 11));
    if (CComboBox* c = Combo(IDC_CS_OPTION_TYPE)) c->SelectString(-1, Field(raw, 57, 6));
    return 1;
}

std::string CContractFields::GetUpperText(int controlId) const {
    CWidgetWnd* w = Item(controlId);
    if (m_kind == Kind::Page && (w == nullptr || !w->IsWindowEnabled())) return "-1";
    if (w == nullptr) return {};
    return Upper(w->GetWindowTextString());
}

// Cuts the text by position, so 05JAN2024 gives day 5, name JAN and year 2024; the month name must
// match the string table in letter case too.
std::string CContractFields::SetDatePickerFromText(const std::string& dateText, int controlId) {
    auto* picker = dynamic_cast<CDateTimeCtrl*>(Item(controlId));
    if (picker == nullptr) return {};
    const std::string before = picker->GetWindowTextString();
    auto number = [&dateText](size_t at, size_t count) {
        // substr throws when it starts past the end, so a short text yields 0 instead.
        return at < dateText.size() ? std::atoi(dateText.substr(at, count).c_str()) : 0;
    };
    int month = 13;
    const std::string name = dateText.size() >= 5 ? dateText.substr(2, 3) : std::string();
    for (int m = 1; m <= 12; ++m) {
        const char* text = resources::FindString(resources::IDS_MONTH_BASE + static_cast<UINT>(m));
        if (text != nullptr && name == text) {
            month = m;
            break;
        }
    }
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(number(5, 4));
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(number(0, 2));
    picker->SetTime(&st);
    return before;
}

int CContractFields::GetDateSeconds(int controlId) const {
    CWidgetWnd* w = Item(controlId);
    if (w == nullptr || !w->IsWindowEnabled()) return -1;
    const std::string text = Upper(w->GetWindowTextString());
    if (text.empty()) return -1;
    return CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, text.c_str(), nullptr, nullptr, nullptr,
                                           "14:30:00");
}

// ---- typing filters ----

void CContractFields::RemoveTyped(CEdit& edit, std::string text, int p) {
    // p counts from 1. It can lie past the end when OnUpdateStrikePrice has just cut the typed
    // character off, and then nothing is left to remove.
    if (p < 1 || p > static_cast<int>(text.size())) return;
    text.erase(static_cast<size_t>(p - 1), 1);
    edit.SetWindowText(text);
    edit.SetSel(p, p);
}

// Checks the character before the caret, at p - 1, taking it as the one just typed; d is the index
// of the point, or -1.
void CContractFields::OnUpdateStrikePrice() {
    auto* edit = dynamic_cast<CEdit*>(Item(IDC_CS_STRIKE));
    if (edit == nullptr) return;
    std::string s = edit->GetWindowTextString();
    int p = 0, end = 0;
    edit->GetSel(p, end);
    if (p <= 0 || p > static_cast<int>(s.size())) return;
    const char c = s[static_cast<size_t>(p - 1)];
    const size_t point = s.find('.');
    const int d = point == std::string::npos ? -1 : static_cast<int>(point);
    const bool digit = IsDigitChar(c);
    // Eight characters are a minus and seven digits: -12345678 is cut to -1234567.
    if (!s.empty() && s[0] == '-' && s.size() > 8) {
        s.resize(8);
        edit->SetWindowText(s);
        edit->SetSel(p, p);
    } else if (d < 0 && s.size() > 7 && s[0] != '-') {
        s.resize(7);
        edit->SetWindowText(s);
        edit->SetSel(p, p);
    }
    // Lets a digit pass up to two places behind the point: in 1.23 the 3 has p 4 and d 1, a
    // difference of 3, while the 4 of 1.234 gives 4 and goes. A minus is kept at the front alone.
    bool remove = !((digit && (d < 0 || p - d <= 3)) || (c == '.' && d == p - 1) || (c == '-' && p == 1));
    if (c != '.') {
        if (m_kind == Kind::Dialog) {
            if (p == 5 && d >= 5) remove = true;
        } else if (p == 8 && !(d >= 2 && d <= 6)) {
            remove = true;
        }
    }
    // A point set into existing digits may leave two behind it: 12.34 passes, 1.234 with the point
    // just typed does not.
    if (c == '.' && static_cast<int>(s.size()) - p > 2) remove = true;
    if (remove) RemoveTyped(*edit, s, p);
}

void CContractFields::OnUpdateExpiryDate() {
    CEdit* edit = nullptr;
    if (m_kind == Kind::Dialog) {
        CWidgetWnd* focus = CWidgetWnd::GetFocus();
        // A dialog checks whichever of its edits has the focus, and falls back to the expiry
        // control.
        if (focus != nullptr && m_host.IsChild(focus)) edit = dynamic_cast<CEdit*>(focus);
    }
    if (edit == nullptr) edit = dynamic_cast<CEdit*>(Item(IDC_CS_EXPIRY));
    if (edit == nullptr) return;
    const std::string s = edit->GetWindowTextString();
    const int n = static_cast<int>(s.size());
    int p = 0, end = 0;
    edit->GetSel(p, end);
    if (p <= 0 || p > n) return;
    const char c = s[static_cast<size_t>(p - 1)];
    bool remove = false;
    // Positions 1 and 2 take digits, 3 to 5 letters and 6 to 9 digits, as in 05JAN2024; a tenth
    // character goes.
    if ((p < 3 && n < 3) || (p >= 6 && p <= 9 && n >= 6 && n <= 9)) remove = !IsDigitChar(c);
    else if (p >= 3 && p <= 5 && n <= 5) remove = !IsLetterChar(c);
    else if (p > 9 || n > 9) remove = true;
    if (remove) RemoveTyped(*edit, s, p);
}

void CContractFields::OnSelChangeInstrument() {
    EnableContractFields();
    CComboBox* option = Combo(IDC_CS_OPTION_TYPE);
    if (option == nullptr) return;
    // The enabled state set just before decides: a closed combo is emptied, an open one gets a
    // fresh list with its first entry selected.
    if (option->IsWindowEnabled()) FillOptionTypeCombo(m_kind == Kind::Dialog ? CSF_ALL : CSF_OPTIONS);
    else option->ResetContent();
}

// Offers futures alone after the change, codes 201 to 1000, and then resets the fields for
// whatever is now selected.
void CContractFields::OnSelChangeMarketType() {
    FillInstrumentCombo(CSF_FUTURES, true);
    OnSelChangeInstrument();
}

// Id and notification code must both match; with marketTypeMapped false, a market type change is
// reported as not handled.
bool CContractFields::RouteCommand(WPARAM wParam, bool marketTypeMapped) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == EN_UPDATE && id == IDC_CS_STRIKE) OnUpdateStrikePrice();
    else if (code == EN_UPDATE && id == IDC_CS_EXPIRY) OnUpdateExpiryDate();
    else if (code == CBN_SELCHANGE && id == IDC_CS_INSTRUMENT) OnSelChangeInstrument();
    else if (code == CBN_SELCHANGE && id == IDC_CS_MARKET_TYPE && marketTypeMapped) OnSelChangeMarketType();
    else return false;
    return true;
}
