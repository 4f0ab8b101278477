// The scenario builder's two small dialogs: naming any derivatives contract to add to it, and
// changing one scenario row's quantities, prices, volatility and days to expiry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/dialogtemplate.h"
#include "positions/portfoliobuilder.h"

class CGEdit;

// Instrument, symbol, expiry, strike and option type found in the security master.
class CPortfolioMonitorAddContSB : public CDialogTemplate {
public:
    explicit CPortfolioMonitorAddContSB(CWidgetWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The contract's token, or -1; sec filled when found.
    static int32_t LookupContractToken(const std::string& instrument, const std::string& symbol,
                                       const std::string& expiry, const std::string& optionType,
                                       const std::string& strike, ldb_security_info* sec);

    // After IDOK: the contract (strike in paise as "%ld", "-1" and "XX" for futures).
    int32_t m_lToken = 0;
    std::string m_strInstrument, m_strSymbol, m_strExpiry, m_strStrike, m_strOptionType;

private:
    void OnAdd();
};

// One scenario row's inputs; after IDOK the output row holds the seven entered figures.
class CPortfolioMonitorInputDlg : public CDialog {
public:
    CPortfolioMonitorInputDlg(const ST_NET_POS_DATA& row, CWidgetWnd* parent = nullptr);
    ~CPortfolioMonitorInputDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The instrument's code, or -1 for an empty name or one the master lacks.
    static int GetInstrumentCode(const std::string& name);

    ST_NET_POS_DATA m_input;
    ST_NET_POS_DATA m_output;

private:
    void CheckAndAccept();
    std::vector<std::unique_ptr<CGEdit>> m_edits;
};
