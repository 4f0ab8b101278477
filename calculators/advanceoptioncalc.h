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
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    void FillOptionTypeCombo();
    // The contract selected in the market watch (or the option chain, while it is the source)
    // becomes the fields and the list's row 0.
    void PrefillFromSelectedContract();
    // The underlying's price in its edit: the chosen expiry's futures price, or the spot price.
    void RefreshUnderlyingPrice();
    // "&Search": the contracts of the asset named in the symbol field.
    void SearchContracts();
    void FillContractList();
    void LoadDomesticRate();
    // The volatility and foreign rate of an asset: the dealer's own where his settings say so.
    void LoadAssetRates(int32_t assetToken);
    void FillEmptyRateEdits();
    // The rate edits' numbers where they are not 0.
    void ReadRateEdits();

    // A contract row's tick (or a change of a ticked row) and its untick.
    void OnContractChanged(int row);
    // "&Modify" or F4: the selected contract's premium or volatility typed in the value strip.
    void ModifyContractRow();
    void SelectAll();
    void ClearAll();
    void AddOrUpdateResultRow(int contractRow);
    void RemoveResultRow(int32_t token);
    // The checked model's calculation of a result row from the contract row (or, at -1, from
    // the result row's own given value).
    void CalculateRow(int32_t token, int resultRow, int contractRow);
    void CalculateBlackScholesRow(int32_t token, int resultRow, int contractRow);
    void CalculateGarmanKohlhagenRow(int32_t token, int resultRow, int contractRow);
    // "R&ecalculate": every result row again from its own given value; the first row's asset's
    // stored foreign rate (the domestic rate of the edit).
    void Recalculate();
    // The model radios: the foreign rate edit follows, and the results are computed again.
    void SwitchModel(bool blackScholes);
    // "&Reset": the rate edits show the stored rates of the symbol's asset again.
    void ResetRates();
    void ResetRateEdits();
    // "Sa&ve": the results as comma-separated lines in a file the dealer chooses.
    void SaveResults();
    // The header and the rows written beside path and renamed over it; false when not written.
    bool WriteResultsFile(const std::string& path);
    // The valuation date is a whole "DDMMMYYYY" date; else its message and false.
    bool ValidateValuationDate();

    CListCtrl* Contracts() const;
    CListCtrl* Results() const;

    int32_t lDomesticRate = 0;  // percent x 100
    int32_t lForeignRate = 0;   // percent x 100
    int32_t lVolatility = 0;    // percent x 10000
    int bFirstCheckDone = 0;
    int bSearching = 0;

    CGEdit m_StrikeEdit{GEM_DECIMAL};
    CGEdit m_PriceEdit{GEM_DECIMAL};
    CGEdit m_ForeignRateEdit{GEM_DECIMAL};
    CGEdit m_DomesticRateEdit{GEM_DECIMAL};

private:
    struct PricingInputs;
    // The number edits take digits as the symbol's prices (strike, underlying price) or as
    // rates.
    void SetNumberDigits(int id);
    // The inputs of one calculation; false when there is nothing to calculate.
    bool ReadPricingInputs(int32_t token, int resultRow, int contractRow, PricingInputs& in);
    void WriteResultRow(int resultRow, const PricingInputs& in, bool blackScholes);
    int FindResultRow(int32_t token) const;
    // The asset of the first result row's symbol; false when it is not found.
    bool FirstResultAsset(int32_t* assetToken) const;
    void RecalculateResults();
    int32_t AssetOfSymbol(const std::string& symbol) const;
    void Hide();
    void OnReopen();
};
