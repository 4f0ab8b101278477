// CModifyVolIntRate: the small modal dialog "Volatility and Interest Rate" in which the dealer
// changes one asset's own volatility and foreign interest rate (both in percent). It shows,
// filters and checks the two texts; the settings dialog that runs it stores them.
#pragma once

#include <string>

#include "calculators/volforintrate.h"
#include "platform/dialog.h"

class CModifyVolIntRate : public CDialog {
public:
    explicit CModifyVolIntRate(CWidgetWnd* owner = nullptr);

    // Makes this dialog the settings dialog's asset editor (start-up).
    static void Install();
    // Runs the dialog modally for owner over edit: IDOK with the texts taken into edit.
    static INT_PTR Run(CWidgetWnd* owner, VOL_INT_RATE_EDIT& edit);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // "&Save": the five checks in order, each refusal in a box that leaves the dialog open.
    void OnOK() override;

    // At most three integer digits, one point and four decimals: the text is rebuilt from the
    // first character that breaks that shape.
    void FilterVolatilityText();
    // At most two integer digits, one point and two decimals, judged on the character just typed.
    void FilterForeignRateText();

    std::string strAssetName;
    std::string strVolatility;
    std::string strForeignRate;

private:
    // The filters write the text back, which reports a change again.
    bool m_bFiltering = false;
};

// The volatility text rebuilt under the shape rule; the text itself when it keeps the shape.
std::string FilteredVolatilityText(const std::string& text);
