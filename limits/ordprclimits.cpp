/*
 * Edits a minimum and maximum order price for one instrument and side and stores them through the
 * session's database object. On opening, the instrument and side lists are filled, and a record
 * found in the database picks the starting choice. Changing the instrument or side loads that
 * pair's record through ShowRecord, changing the mode zeroes both prices, and typing passes
 * through RestrictPriceInput. Set reads the fields again, checks them and writes one record with
 * its prices in hundredths. Code that fills the price edits raises m_bRestricting around the
 * writes, so that the typing filter ignores them.
 */
#include "limits/ordprclimits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "ldb/records.h"
#include "limits/ordprclimitsview.h"
#include "net/netmessages.h"
#include "platform/controls.h"
#include "platform/resource.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

using namespace resources;

// Positions in the side list, in the order OnInitDialog adds BOTH, BUY and SELL. SELL is the
// remaining position 2, so a new order in the list needs new values here.
constexpr int kOplSideBoth = 0;
constexpr int kOplSideBuy = 1;
// Position of ABS in the mode list; PER is position 0.
constexpr int kOplModeAbsolute = 1;
// Results of UpdateOrderPriceLimit that OnSet tells apart. The last one also serves when there is
// no session or database to ask.
constexpr int kOplLimitSet = 0;
constexpr int kOplOutsideBand = 3;
constexpr int kOplLockRefused = 4;
constexpr UINT kOplStringSet = 15131;
constexpr UINT kOplStringNotSet = 15132;
constexpr WORD kOplMessageArea = 257;

// Hundredths of a typed value, rounded to the nearest: 2.01 is 201, not 200.
int32_t OplHundredths(const std::string& text) {
    return static_cast<int32_t>(std::llround(std::atof(text.c_str()) * 100.0));
}

CComboBox* OplCombo(const CDialog& d, int id) { return dynamic_cast<CComboBox*>(d.GetDlgItem(id)); }

}  // namespace

COrdPrcLimits::COrdPrcLimits() : CPropertyPage(IDD_ORD_PRC_LIMITS) {}

// Reads the mode from the list at every call instead of keeping a copy, so the dialog's controls
// must already exist.
bool COrdPrcLimits::Absolute() const { return OplCombo(*this, IDC_OPL_MODE)->GetCurSel() == kOplModeAbsolute; }

BOOL COrdPrcLimits::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    ldb_pricelimit_info last{};
    // A return of 1 means a record was found. Otherwise the record is zeroed, which ShowRecord
    // turns into percentage mode, zero prices and an unticked box.
    const bool found = SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->InitOrderPriceLimits(&last) == 1;
    if (!found) last = ldb_pricelimit_info{};
    CComboBox* instruments = OplCombo(*this, IDC_OPL_INSTRUMENT);
    LdbInstrumentList all;
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->ReadMultipleInstrument(all);
    int chosen = 0;
    for (const auto& i : all) {
        if (i->iInstrumentNumber <= 200) continue;
        // The name field has a fixed size and may fill it without a closing zero, hence the
        // bounded length.
        const std::string name(i->cInstrumentName, strnlen(i->cInstrumentName, sizeof i->cInstrumentName));
        const int at = instruments->AddString(name);
        instruments->SetItemData(at, static_cast<DWORD_PTR>(i->iInstrumentNumber));
        // Keeps the position AddString returned rather than a loop count, because skipped
        // instruments would make the two differ.
        if (found && std::strncmp(last.cInstrumentName, name.c_str(), sizeof last.cInstrumentName) == 0) chosen = at;
    }
    if (!found) chosen = 0;
    instruments->SetCurSel(chosen);
    CComboBox* side = OplCombo(*this, IDC_OPL_SIDE);
    for (const char* s : {"BOTH", "BUY", "SELL"}) side->AddString(s);
    // The side letter is O for both and B for buy; another letter falls through to position 2,
    // SELL.
    side->SetCurSel(!found || last.cSide == 'O' ? kOplSideBoth : last.cSide == 'B' ? kOplSideBuy : 2);
    CComboBox* mode = OplCombo(*this, IDC_OPL_MODE);
    for (const char* m : {"PER", "ABS"}) mode->AddString(m);
    mode->SetCurSel(0);
    ShowRecord(last);
    return TRUE;
}

void COrdPrcLimits::ShowRecord(const ldb_pricelimit_info& record) {
    OplCombo(*this, IDC_OPL_MODE)->SetCurSel(record.cLimitType == 'Y' ? kOplModeAbsolute : 0);
    m_nDecimals = 2;
    // Setting the edits raises EN_UPDATE like typing does; without the flag the filter would run
    // on text the page wrote itself.
    m_bRestricting = true;
    SetDlgItemText(IDC_OPL_MAXIMUM, FormatLimitPrice(record.lUpper / 100.0, 2));
    SetDlgItemText(IDC_OPL_MINIMUM, FormatLimitPrice(record.lLower / 100.0, 2));
    m_bRestricting = false;
    CheckDlgButton(IDC_OPL_CHECK, record.iCheckLimit == 1 ? BST_CHECKED : BST_UNCHECKED);
}

BOOL COrdPrcLimits::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == CBN_SELCHANGE && (id == IDC_OPL_INSTRUMENT || id == IDC_OPL_SIDE)) {
        OnKeyChanged();
        return TRUE;
    }
    if (code == CBN_SELCHANGE && id == IDC_OPL_MODE) {
        OnModeChanged();
        return TRUE;
    }
    // EN_UPDATE comes before the edit repaints, so a refused character is gone before it can be
    // seen.
    if (code == EN_UPDATE && (id == IDC_OPL_MINIMUM || id == IDC_OPL_MAXIMUM)) {
        RestrictPriceInput(id);
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_OPL_SET) {
        OnSet();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_OPL_VIEW) {
        OnView();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

void COrdPrcLimits::OnKeyChanged() {
    std::string instrument;
    GetDlgItemText(IDC_OPL_INSTRUMENT, instrument);
    // The key is the instrument name in bytes 0 to 5, zero filled when shorter, and the side
    // letter in byte 7; byte 6 stays zero. A buy record for ABC is A, B, C, four zeros, B.
    char key[8] = {};
    std::memcpy(key, instrument.data(), std::min<size_t>(instrument.size(), 6));
    const int side = OplCombo(*this, IDC_OPL_SIDE)->GetCurSel();
    key[7] = side == kOplSideBoth ? 'O' : side == kOplSideBuy ? 'B' : 'S';
    ldb_pricelimit_info record{};
    // Here 0 means found, unlike the 1 of InitOrderPriceLimits. With no record the fields keep
    // what they showed.
    if (SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->FetchEntryLimit(&record, key) == 0) ShowRecord(record);
}

void COrdPrcLimits::OnModeChanged() {
    // A percentage and a price are different units, so the old numbers are dropped instead of
    // being reread in the new mode.
    const char* text = Absolute() ? "000.0000000" : "0.00";
    m_bRestricting = true;
    SetDlgItemText(IDC_OPL_MINIMUM, text);
    SetDlgItemText(IDC_OPL_MAXIMUM, text);
    m_bRestricting = false;
    SetDlgItemText(IDC_OPL_STATUS, "");
}

// Checks the one character in front of the caret and removes it if it breaks the number's form,
// then caps the length. In percentage mode, 12.345 with the caret at the end has its last digit
// three places after the point, more than the two allowed, so 12.34 remains. A minus stays only as
// the first character.
void COrdPrcLimits::RestrictPriceInput(int editId) {
    if (m_bRestricting) return;
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(editId));
    if (edit == nullptr) return;
    const bool absolute = Absolute();
    m_nDecimals = absolute ? 7 : 2;
    std::string text;
    GetDlgItemText(editId, text);
    int start = 0;
    int end = 0;
    edit->GetSel(start, end);
    const std::string before = text;
    int caret = start;
    if (caret > 0 && caret <= static_cast<int>(text.size())) {
        const size_t at = static_cast<size_t>(caret - 1);
        const char c = text[at];
        const size_t point = text.find('.');
        bool remove = false;
        if (c == '.') remove = point != at;  // only the first point stays
        else if (c == '-') remove = at != 0;
        else if (c < '0' || c > '9') remove = true;
        else if (point != std::string::npos && point < at && at - point > static_cast<size_t>(m_nDecimals)) remove = true;
        if (remove) {
            text.erase(at, 1);
            --caret;
        }
    }
    // Without a point the text is held to 7 characters by dropping the last: 12345678 becomes
    // 1234567.
    if (text.find('.') == std::string::npos && text.size() > 7) {
        text.pop_back();
        caret = std::min(caret, static_cast<int>(text.size()));
    }
    // At most 7 characters in front of the point.
    const size_t point = text.find('.');
    // The character just before the point goes: in 12345678.5 the point is at 8, position 7 is
    // erased, and 1234567.5 remains.
    if (absolute && point != std::string::npos && point > 7) {
        text.erase(point - 1, 1);
        caret = std::max(0, caret - 1);
    }
    // Unchanged text is not written back, which leaves the caret and selection alone.
    if (text == before) return;
    m_bRestricting = true;
    SetDlgItemText(editId, text);
    // Replacing the text moves the caret, so it is put back after the write.
    edit->SetSel(caret, caret);
    m_bRestricting = false;
}

void COrdPrcLimits::OnSet() {
    std::string instrument;
    std::string minimumText;
    std::string maximumText;
    GetDlgItemText(IDC_OPL_INSTRUMENT, instrument);
    // Six characters is the same cut OnKeyChanged makes for its key, so a stored record is looked
    // up under the same name.
    instrument = instrument.substr(0, 6);
    GetDlgItemText(IDC_OPL_MINIMUM, minimumText);
    GetDlgItemText(IDC_OPL_MAXIMUM, maximumText);
    const double minimum = std::atof(minimumText.c_str());
    const double maximum = std::atof(maximumText.c_str());
    const bool absolute = Absolute();
    // Equal prices pass. The order is checked for absolute prices only; as percentages, a minimum
    // of 10 with a maximum of 5 is accepted.
    if (absolute && minimum > maximum) {
        SetDlgItemText(IDC_OPL_STATUS, "Minimum price is greater than Maximum price");
        return;
    }
    if (!absolute && (minimum > 100 || maximum > 100)) {
        SetDlgItemText(IDC_OPL_STATUS, "Percentage should not be greater than 100.");
        // The focus goes to the field that failed, the minimum first when both are above 100.
        GetDlgItem(minimum > 100 ? IDC_OPL_MINIMUM : IDC_OPL_MAXIMUM)->SetFocus();
        return;
    }
    ldb_pricelimit_info record{};
    std::memcpy(record.cInstrumentName, instrument.data(), instrument.size());
    const int side = OplCombo(*this, IDC_OPL_SIDE)->GetCurSel();
    record.cSide = side == kOplSideBoth ? 'O' : side == kOplSideBuy ? 'B' : 'S';
    record.cLimitType = absolute ? 'Y' : 'N';
    record.lLower = OplHundredths(minimumText);
    record.lUpper = OplHundredths(maximumText);
    record.iCheckLimit = IsDlgButtonChecked(IDC_OPL_CHECK) == BST_CHECKED ? 1 : 0;
    const int result = SessionExists() && gApp.m_pDB != nullptr ? gApp.m_pDB->UpdateOrderPriceLimit(record) : kOplLockRefused;
    if (result == kOplLimitSet) {
        SetDlgItemText(IDC_OPL_STATUS, ::LoadString(kOplStringSet));
        std::string line = ::LoadString(kOplStringSet) + " For Instrument " + instrument + "  " +
                           (side == kOplSideBoth ? "BOTH Buy and Sell" : side == kOplSideBuy ? "BUY" : "SELL") +
                           " has been set as Max ";
        if (absolute) {
            line += FormatLimitPrice(maximum, m_nDecimals) + " Min " + FormatLimitPrice(minimum, m_nDecimals);
        } else {
            char text[64];
            // The maximum comes first because the line so far ends in Max: 10 and 5 give 10.00%
            // Min 5.00%.
            std::snprintf(text, sizeof text, "%.2f%% Min %.2f%%", maximum, minimum);
            line += text;
        }
        // The notice goes out only while a message server window exists; the length counts the
        // closing zero.
        if (HWND server = gApp.GetWindowHandle(WT_MESSAGE_SERVER, 0))
            gApp.m_Utility.PostToWindow(server, WM_MESSAGE_TEXT, kOplMessageArea, line.c_str(),
                                        static_cast<WORD>(line.size() + 1));
    } else if (result == kOplOutsideBand) {
        SetDlgItemText(IDC_OPL_STATUS, "Price exceeds the limit set by Exchange");
    } else if (result >= 1 && result <= kOplLockRefused) {
        // Covers 1, 2 and 4, as 3 was taken above. A result outside 0 to 4 leaves the status text
        // as it was.
        SetDlgItemText(IDC_OPL_STATUS, ::LoadString(kOplStringNotSet));
    }
}

void COrdPrcLimits::OnView() {
    std::string instrument;
    GetDlgItemText(IDC_OPL_INSTRUMENT, instrument);
    COrdPrcLimitsView view(this);
    // Must come before DoModal, since the view's OnInitDialog already uses the instrument.
    view.SetInstrument(instrument);
    view.DoModal();
}
