/*
 * Lists the price limits of single contracts in a modal dialog, lets the user narrow them and
 * sends the listed rows to the print view. Opening and Search both end in ShowLimits, which packs
 * the filter texts into a query, has the database fill a vector and rebuilds the list from it.
 * Printing reads the list's cells back instead of asking the database again, so the report matches
 * what is on screen. The column table drives both the list headings and the padding of the printed
 * lines.
 */
#include "limits/ordprclimitsview.h"

#include <cstdio>
#include <cstring>

#include "core/utility.h"
#include "ldb/userkeys.h"
#include "platform/controls.h"
#include "printing/printview.h"
#include "resources/resources.h"
#include "session/appsession.h"

namespace {

using namespace resources;

// One column: width is its size in the list, printWidth the number of characters it is padded to
// in print.
struct OPLV_COLUMN {
    const char* title;
    int format;
    int width;
    size_t printWidth;
};
// The order matters: ShowLimits writes cells by fixed position, 0 for the instrument up to 9 for
// Sell Max, so moving an entry here means renumbering there.
constexpr OPLV_COLUMN kOplvColumns[] = {
    {"Instr", LVCFMT_LEFT, 60, 4},       {"Symbol", LVCFMT_LEFT, 90, 10},    {"Expiry", LVCFMT_LEFT, 80, 11},
    {"Strike", LVCFMT_RIGHT, 55, 10},    {"Opt ", LVCFMT_LEFT, 40, 2},       {"Base Price", LVCFMT_RIGHT, 70, 10},
    {"Buy Min", LVCFMT_RIGHT, 70, 10},   {"Buy Max", LVCFMT_RIGHT, 70, 10},  {"Sell Min", LVCFMT_RIGHT, 70, 10},
    {"Sell Max", LVCFMT_RIGHT, 70, 10},
};
constexpr int kOplvColumnCount = static_cast<int>(std::size(kOplvColumns));
constexpr UINT kOplvInstrumentFlags = 12;
constexpr UINT kOplvOptionTypeFlags = 17;
// The direct print command; the preview stands in until direct printing exists.

std::string OplvText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Copies at most the field's size and adds no closing zero. The target must be zeroed beforehand,
// as the query in ShowLimits is, so that a shorter text ends properly.
void OplvPut(char* to, size_t room, const std::string& text) {
    std::memcpy(to, text.data(), std::min(room, text.size()));
}

}  // namespace

// Works in two steps: BuildFloatFormat writes a printf format for width 7 and the wanted decimals,
// and snprintf applies it to the value.
std::string FormatLimitPrice(double value, int decimals) {
    std::string format;
    BuildFloatFormat(format, 7, decimals, TRUE);
    char text[48];
    std::snprintf(text, sizeof text, format.c_str(), value);
    return text;
}

COrdPrcLimitsView::COrdPrcLimitsView(CWidgetWnd* parent) : CDialogTemplate(IDD_ORD_PRC_LIMITS_VIEW, parent) {}

CListCtrl* COrdPrcLimitsView::List() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_OPLV_LIST)); }

BOOL COrdPrcLimitsView::OnInitDialog() {
    CDialogTemplate::OnInitDialog();
    if (CListCtrl* list = List()) {
        for (int i = 0; i < kOplvColumnCount; ++i)
            list->InsertColumn(i, kOplvColumns[i].title, kOplvColumns[i].format, kOplvColumns[i].width);
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    }
    FillInstrumentCombo(kOplvInstrumentFlags);
    FillOptionTypeCombo(kOplvOptionTypeFlags);
    LimitContractFields();
    if (auto* instruments = dynamic_cast<CComboBox*>(GetDlgItem(1047))) {
        // FindString matches the start of an entry, searching from the top; without a match the
        // combo keeps its selection.
        const int at = instruments->FindString(-1, m_strInstrument);
        if (at != CB_ERR) instruments->SetCurSel(at);
    }
    // Selecting from code sends no change notice, so the handler is called by hand to bring the
    // dependent fields in line with the instrument.
    OnSelChangeInstrument();
    ShowLimits(m_strInstrument, "", "", "", "");
    return TRUE;
}

BOOL COrdPrcLimitsView::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_OPLV_SEARCH: Search(); return TRUE;
        case IDC_OPLV_PRINT: PrintLimits(); return TRUE;
        default: break;
        }
    }
    return CDialogTemplate::OnCommand(wParam, lParam);
}

void COrdPrcLimitsView::Search() {
    auto text = [this](int id) {
        std::string s;
        GetDlgItemText(id, s);
        return s;
    };
    ShowLimits(text(1047), text(1040), text(1042), text(1043), text(1044));
}

// Replaces the list with the contracts that match the filters. Without a list, session or database
// it returns early and the old rows stay. An empty filter leaves its query field all zeros.
void COrdPrcLimitsView::ShowLimits(const std::string& instrument, const std::string& symbol, const std::string& expiry,
                                   const std::string& strike, const std::string& optionType) {
    CListCtrl* list = List();
    if (list == nullptr || !SessionExists() || gApp.m_pDB == nullptr) return;
    std::vector<ldb_ord_ent_lim> rows;
    ORD_ENT_LIM_QUERY query{};
    OplvPut(query.cInstrumentName, sizeof query.cInstrumentName, instrument);
    OplvPut(query.cSymbol, sizeof query.cSymbol, symbol);
    OplvPut(query.cExpiryText, sizeof query.cExpiryText, expiry);
    OplvPut(query.cStrikeText, sizeof query.cStrikeText, strike);
    OplvPut(query.cOptionType, sizeof query.cOptionType, optionType);
    // The database call fills this local vector through the pointer, which is valid only until the
    // method returns.
    query.pResults = &rows;
    gApp.m_pDB->GetOrdEntLim(query);
    list->DeleteAllItems();
    for (const ldb_ord_ent_lim& r : rows) {
        const int item = list->InsertItem(list->GetItemCount(), OplvText(r.cInstrumentName, sizeof r.cInstrumentName));
        const std::string rowSymbol = OplvText(r.cSymbol, sizeof r.cSymbol);
        list->SetItemText(item, 1, rowSymbol);
        char date[16] = {};
        CUtility::SecondsToDateText(r.lExpiryDate, date);
        list->SetItemText(item, 2, date);
        // The precision is looked up again for each row, because contracts of different symbols
        // can need different decimals.
        m_nDecimals = gApp.m_Utility.GetSymbolPrecision(rowSymbol);
        // Names starting with FUT are futures, which have no strike or option type, so those two
        // cells stay blank.
        if (std::strncmp(r.cInstrumentName, "FUT", 3) != 0) {
            list->SetItemText(item, 3, FormatLimitPrice(r.lStrikePrice / 100.0, m_nDecimals));
            list->SetItemText(item, 4, OplvText(r.cOptionType, sizeof r.cOptionType));
        }
        // Base price first, then the four limits in the order of columns 5 to 9: Buy Min, Buy Max,
        // Sell Min, Sell Max. They are hundredths, so 12345 is shown from 123.45.
        const int32_t prices[5] = {r.lBasePrice, r.lLimits[0], r.lLimits[1], r.lLimits[2], r.lLimits[3]};
        for (int i = 0; i < 5; ++i) list->SetItemText(item, 5 + i, FormatLimitPrice(prices[i] / 100.0, m_nDecimals));
    }
}

// Builds seven fixed lines, then two for each row, its text and a blank one, so row 0 is at index
// 7 and row 1 at index 9.
std::vector<std::string> COrdPrcLimitsView::PrintLines() const {
    std::vector<std::string> lines = {"PRICE LIMITS", "End of Report", "",
                                      "Instr \tSymb       Exp Dt.    \tSt.Pri    \tOp BasePri    BuyMin     BuyMax     "
                                      "SellMin    SellMax    ",
                                      "", "", ""};
    CListCtrl* list = List();
    for (int row = 0; list != nullptr && row < list->GetItemCount(); ++row) {
        std::string line;
        for (int c = 0; c < kOplvColumnCount; ++c) {
            const std::string cell = list->GetItemText(row, c);
            line += cell;
            // Short cells are filled with spaces and longer ones are kept whole: a 9 character
            // expiry gets 2 spaces to reach 11, while a cell over its width pushes the rest of the
            // line to the right.
            if (cell.size() < kOplvColumns[c].printWidth) line.append(kOplvColumns[c].printWidth - cell.size(), ' ');
        }
        lines.push_back(line);
        lines.push_back("");
    }
    return lines;
}

void COrdPrcLimitsView::PrintLimits() {
    CPrintView& view = CPrintView::Get();
    // The print view is shared, so its lines must not be replaced while a print is running; the
    // click then does nothing.
    if (view.IsPrinting()) return;
    view.m_Lines = PrintLines();
    view.OnCommand(ID_FILE_PRINT_DIRECT, this);
}
