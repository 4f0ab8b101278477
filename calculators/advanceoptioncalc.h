// CAdvanceOptionCalc: the modeless "Advanced Option Calculator" (Shift+PgUp, one instance kept in
// the session's dialog slot 31). The dealer lists the option contracts of one asset and ticks
// those to price: a premium from a volatility or an implied volatility from a premium, with the
// greeks, under Black-Scholes or Garman-Kohlhagen. Exit, Esc and the close box hide it with its
// lists kept.
#pragma once

#include <cstdint>
#include <string>

#include "controls/dialogtemplate.h"

class CListCtrl;

// Posted to the kept calculator when the command opens it again.
inline constexpr UINT WM_REOPEN_CALCULATOR = WM_USER + 289;

class CAdvanceOptionCalc : public CDialogTemplate {
public:
    static constexpr int kDialogSlot = 31;

    CAdvanceOptionCalc();
    ~CAdvanceOptionCalc() override;

    // Installs the target of command 32870 (Shift+PgUp): makes the dialog once, afterwards tells
    // it to reopen; then shows it.
    static void Install();
    // The calculator kept now, null when none (on the user-interface thread).
    static CAdvanceOptionCalc* Open();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    void FillOptionTypeCombo();
    // "&Search": the contracts of the asset named in the symbol field.
    void SearchContracts();
    void FillContractList();
    void LoadDomesticRate();
    // The volatility and foreign rate of an asset: the dealer's own where his settings say so.
    void LoadAssetRates(int32_t assetToken);
    void FillEmptyRateEdits();

    CListCtrl* Contracts() const;
    CListCtrl* Results() const;

    int32_t lDomesticRate = 0;  // percent x 100
    int32_t lForeignRate = 0;   // percent x 100
    int32_t lVolatility = 0;    // percent x 10000
    int bFirstCheckDone = 0;
    int bSearching = 0;

private:
    void Hide();
    void OnReopen();
    // The number as the dialog shows it: width 7 with the given decimals.
    static std::string Fixed(double value, int decimals);
};
