// "Contract Descriptors": the order price limits of each contract of an instrument as the local
// database worked them out (base price, buy and sell minimum and maximum), narrowed by contract
// fields and printed. Opened modally by the order price limits page for its instrument.
#pragma once

#include <string>
#include <vector>

#include "controls/dialogtemplate.h"

class CListCtrl;

// A price as the limits pages show it: width 7 and the given decimals (BuildFloatFormat, forced).
std::string FormatLimitPrice(double value, int decimals);

class COrdPrcLimitsView : public CDialogTemplate {
public:
    explicit COrdPrcLimitsView(CWidgetWnd* parent);

    // Before the dialog runs: the instrument it opens on.
    void SetInstrument(const std::string& instrument) { m_strInstrument = instrument; }
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The print view's lines of the listed rows.
    std::vector<std::string> PrintLines() const;
    CListCtrl* List() const;
    void ShowLimits(const std::string& instrument, const std::string& symbol, const std::string& expiry,
                    const std::string& strike, const std::string& optionType);
    void Search();
    void PrintLimits();

    std::string m_strInstrument;
    int m_nDecimals = 2;
};
