// CTransactionCost: the modal "Set Transaction Cost" that the portfolio monitor's "S&et Charges"
// opens. The dealer sets, for futures or for options, the STT, stamp duty and transaction charges
// percentages of proprietary and client buying and selling; "&Set" stores them, with their
// totals, for every instrument of the type in the market's own database.
#pragma once

#include <array>

#include "controls/gedit.h"
#include "platform/dialog.h"

class CTransactionCost : public CDialog {
public:
    explicit CTransactionCost(CWidgetWnd* parent = nullptr);

    // Fills the portfolio monitor's "S&et Charges" slot.
    static void Install();

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void OnInstrumentTypeChange();

private:
    void ClearFields();
    void LoadStoredCosts();
    // The row's total shown, or emptied with the message when it reaches 100; false then.
    bool ShowRowTotal(int row, const char* refusal, double* values);
    int SelectedType() const;

    // The twelve inputs, row by row: decimals of two integer and four decimal digits, nothing
    // pasted, no context menu.
    std::array<CGEdit, 12> m_Inputs;
};
