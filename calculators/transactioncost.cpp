/*
 * Edits a grid of percentage charges, four rows by three columns with a total per row, and stores
 * the same grid for the instruments of the chosen type. Loading and saving share one record
 * layout, reached through ValueOffset. ShowRowTotal does the adding and the limit check both when
 * a field loses the focus and when OnOK saves. A change of type clears the grid before reading,
 * because a failed read leaves the fields as they are.
 */
#include "calculators/transactioncost.h"

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "ldb/lookupkeys.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "positions/portfoliomonitor.h"
#include "resources/resources.h"
#include "session/appsession.h"

using namespace resources;

namespace {

// The market's own database holds the costs.
constexpr int16_t kCostIndex = 1;
constexpr int kCostRows = 4, kCostColumns = 3;
constexpr size_t kFirstValue = 8;  // the doubles follow the 8-byte name

// Control ids run down the columns: row 2, column 1 is the first id + 6, and OnCommand gets the
// row back as 6 % 4 = 2. m_Inputs is indexed along the rows instead, so the same field is element
// 2 * 3 + 1 = 7.
int InputId(int row, int column) { return IDC_TC_FIRST_INPUT + 4 * column + row; }

// Row r's value k (0..2 the inputs, 3 the total) in the record.
size_t ValueOffset(int row, int k) { return kFirstValue + 8 * static_cast<size_t>(row * 4 + k); }

// Copied bytewise because the grid is addressed by offset, not by named fields. Row 2's total lies
// at 8 + 8 * (2 * 4 + 3) = 96; the last value starts at 128, so the record must span at least 136
// bytes.
double ValueAt(const ldb_transaction_cost_inst& rec, int row, int k) {
    double v = 0;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&rec) + ValueOffset(row, k), sizeof v);
    return v;
}

void PutValue(ldb_transaction_cost_inst& rec, int row, int k, double v) {
    std::memcpy(reinterpret_cast<uint8_t*>(&rec) + ValueOffset(row, k), &v, sizeof v);
}

std::string Percent(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

// Type 1 is the "Options" entry of the combo box. Any other value, the -1 of no selection
// included, takes the range 201 to 1000; codes below 201 belong to neither type.
bool OfType(int16_t code, int type) { return type == 1 ? code >= 1001 : code >= 201 && code <= 1000; }

}  // namespace

CTransactionCost::CTransactionCost(CWidgetWnd* parent) : CDialog(IDD_TRANSACTION_COST, parent) {}

void CTransactionCost::Install() {
    CPortfolioMonitorDlg::SetChargesRunner([](CWidgetWnd*) {
        CTransactionCost dialog(nullptr);
        dialog.DoModal();
    });
}

BOOL CTransactionCost::OnInitDialog() {
    CDialog::OnInitDialog();
    for (int r = 0; r < kCostRows; ++r) {
        for (int c = 0; c < kCostColumns; ++c) {
            CGEdit& edit = m_Inputs[static_cast<size_t>(r * kCostColumns + c)];
            if (!edit.SubclassDlgItem(static_cast<UINT>(InputId(r, c)), this)) continue;
            edit.SetInputMode(GEM_DECIMAL);
            edit.EnableDecimalPart();
            edit.SetDecimalDigits(2, 4);
            edit.EnablePaste(0);
            // Two integer digits, the point and four decimals make seven characters, as in
            // 99.9999.
            edit.LimitText(7);
        }
    }
    ClearFields();
    if (auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TC_TYPE))) {
        types->ResetContent();
        types->AddString("Futures");
        types->AddString("Options");
        // Setting the selection from code sends no CBN_SELCHANGE, so the stored costs are loaded
        // explicitly below, after the selection that LoadStoredCosts reads.
        types->SetCurSel(0);
    }
    LoadStoredCosts();
    SetDlgItemText(IDC_TC_NOTE, "");
    return TRUE;
}

int CTransactionCost::SelectedType() const {
    auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TC_TYPE));
    return types != nullptr ? types->GetCurSel() : -1;
}

void CTransactionCost::ClearFields() {
    for (int r = 0; r < kCostRows; ++r) {
        for (int c = 0; c < kCostColumns; ++c) SetDlgItemText(InputId(r, c), "0.0000");
        SetDlgItemText(IDC_TC_TOTALS[r], "0.0000");
    }
}

void CTransactionCost::LoadStoredCosts() {
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    ldb_transaction_cost_inst rec{};
    // One record stands for the whole type, as OnOK writes the same values to its instruments.
    // Without a session or a record the zeros from ClearFields stay on show.
    if (db == nullptr || db->ReadTransactionCostFromDBFirstRecord(&rec, kCostIndex, SelectedType()) != 0) return;
    for (int r = 0; r < kCostRows; ++r) {
        for (int c = 0; c < kCostColumns; ++c) SetDlgItemText(InputId(r, c), Percent(ValueAt(rec, r, c)));
        SetDlgItemText(IDC_TC_TOTALS[r], Percent(ValueAt(rec, r, 3)));
    }
}

void CTransactionCost::OnInstrumentTypeChange() {
    SetDlgItemText(IDC_TC_STATUS, "");
    ClearFields();
    LoadStoredCosts();
    SetDlgItemText(IDC_TC_NOTE, SelectedType() == 1 ? "Transaction charges shall be computed on option premium." : "");
}

// values must have room for four doubles: the three inputs, then the total, in the order PutValue
// stores them.
bool CTransactionCost::ShowRowTotal(int row, const char* refusal, double* values) {
    // Added in whole ten-thousandths of a per cent (the fields hold four decimals): in binary
    // 33.3333 + 33.3333 + 33.3334 came to just under 100 and passed.
    long long tenThousandths = 0;
    for (int c = 0; c < kCostColumns; ++c) {
        std::string text;
        GetDlgItemText(InputId(row, c), text);
        // Text that is no number, an empty field included, counts as 0.
        values[c] = std::strtod(text.c_str(), nullptr);
        tenThousandths += std::isfinite(values[c]) ? std::llround(values[c] * 10000) : 0;
    }
    const double total = static_cast<double>(tenThousandths) / 10000;
    values[3] = total;
    SetDlgItemText(IDC_TC_STATUS, "");
    // Exactly 100 is refused too: 333333 + 333333 + 333334 = 1000000.
    if (tenThousandths >= 100 * 10000) {
        SetDlgItemText(IDC_TC_STATUS, refusal);
        SetDlgItemText(IDC_TC_TOTALS[row], "");
        return false;
    }
    SetDlgItemText(IDC_TC_TOTALS[row], Percent(total));
    return true;
}

void CTransactionCost::OnOK() {
    ldb_transaction_cost_inst rec{};
    for (int r = 0; r < kCostRows; ++r) {
        double values[4] = {};
        // The four rows are checked before the first write, so a refused row leaves the database
        // untouched. The dialog stays open either way, since the base OnOK is not called.
        if (!ShowRowTotal(r, "Total Transaction Cost cannot be greater than 100% - Not Saved", values)) return;
        for (int k = 0; k < 4; ++k) PutValue(rec, r, k, values[k]);
    }
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    LdbInstrumentList instruments;
    // The list's own answer says only whether it found any: the list itself tells.
    if (db == nullptr) return;
    db->GetAllInstruments(instruments);
    const int type = SelectedType();
    int stored = 0;
    for (const auto& instrument : instruments) {
        if (!instrument || !OfType(instrument->iInstrumentNumber, type)) continue;
        // The record is reused for the next instrument: clearing the whole name keeps the tail of
        // a longer one from surviving, and copying one byte less than the field leaves it
        // terminated.
        std::memset(rec.cInstrumentName, 0, sizeof rec.cInstrumentName);
        std::memcpy(rec.cInstrumentName, instrument->cInstrumentName,
                    strnlen(instrument->cInstrumentName, sizeof rec.cInstrumentName - 1));
        // The first failure ends the run; records already added for earlier instruments are not
        // taken back here.
        if (db->AddTransactionCostToDB(&rec, kCostIndex) != 0) {
            SetDlgItemText(IDC_TC_STATUS, "Unable to set transaction cost.");
            return;
        }
        ++stored;
    }
    // When no instrument matches the type, the status line stays empty, as ShowRowTotal left it.
    if (stored > 0) SetDlgItemText(IDC_TC_STATUS, "Transaction cost set successfully.");
}

BOOL CTransactionCost::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (id == IDC_TC_TYPE && code == CBN_SELCHANGE) {
        OnInstrumentTypeChange();
        return TRUE;
    }
    if (code == EN_KILLFOCUS && id >= IDC_TC_FIRST_INPUT && id < IDC_TC_FIRST_INPUT + 4 * kCostColumns) {
        double values[4] = {};
        ShowRowTotal((id - IDC_TC_FIRST_INPUT) % 4, "Total Transaction Cost cannot be greater than 100%", values);
        return TRUE;
    }
    if (code == EN_CHANGE && id >= IDC_TC_FIRST_INPUT && id < IDC_TC_FIRST_INPUT + 4 * kCostColumns) {
        if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id))) CUtility::RestrictDecimalInput(edit, 2, 4);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
