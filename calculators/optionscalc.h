// COptionsCalc: the "Options" page of the options calculator sheet. The dealer names one option
// contract, or a family (a symbol with any of expiry, strike and option type left open), and may
// type the underlying's spot or futures price, the premium or the volatility, and the interest
// rate; what was left empty comes from the local database. The page finds the implied volatility
// from the premium when no volatility was typed, prices each contract with the chosen model and
// shows one row per contract in an owner-data list beside a column naming the rows shown; the
// rows can be written to a text report.
//
// The two closed-form models of a European option are static: Black-Scholes on the underlying's
// spot price and Black 76 on a futures price (theta per year, vega and rho per unit of volatility
// and of rate).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "controls/proppagetemplate.h"
#include "core/utility.h"
#include "platform/gdi.h"

class CListCtrl;

class COptionsCalc : public CPropPageTemplate {
public:
    // One result row's texts, in the order of the report and the list's columns.
    enum RowText {
        kInstrument = 0,
        kSymbol,
        kUnused,
        kExpiry,
        kStrike,
        kOptionType,
        kSpot,
        kRate,
        kVolatility,
        kOptionPrice,
        kDelta,
        kGamma,
        kTheta,
        kVega,
        kRho,
        kYears,
        kFuture,
        kRowTexts
    };
    struct CalDispData {
        std::string texts[kRowTexts];
    };

    static constexpr int kContractRows = 7;
    static constexpr int kValueColumns = 10;

    COptionsCalc();
    ~COptionsCalc() override;

    // rate: the carry rate in percent; underlying: spot or futures price; strike in hundredths;
    // years to expiry; a type beginning "P" is a put, any other a call. No volatility, no
    // underlying price or no time left gives all zeros. A call so deep in the money that d1 and
    // d2 both pass 6 is priced at its limit (discounted intrinsic value, delta 1); a put there
    // is worth 0.
    static OPTION_MODEL_VALUES PriceBlackScholes(double volatility, double rate, double underlying, int32_t strike,
                                                 double years, const std::string& optionType);
    // The rate discounts only the price: theta and rho are those of a rate of 0.
    static OPTION_MODEL_VALUES PriceBlack76(double volatility, double rate, double underlying, int32_t strike,
                                            double years, const std::string& optionType);

    // The sheet's calls: a selected option contract fills the fields (1); the fields emptied (1);
    // "&Calculate"; "&Save As".
    int SetContract(const CONTRACT_SELECTION& contract);
    int ResetPage();
    void Calculate();
    void SaveAs();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Closing the page closes the sheet.
    void OnClose() override;

    const std::vector<CalDispData>& Rows() const { return m_Rows; }
    double RememberedInterestRate() const { return m_dRememberedRate; }
    // The report's text of the rows now; time is the Time field's text.
    std::string ReportText(const std::string& today, const std::string& time) const;
    // "4.12345" -> "4.12"; a text without a point stays.
    static std::string CutToTwoDecimals(const std::string& text);

protected:
    // The list notifications (each answers 0).
    virtual void OnGetDispInfo(NMLVDISPINFO* info);
    void OnCacheHint();
    void OnListClick();
    void OnListKeyDown(const NMLVKEYDOWN* key);

private:
    // The contract named by the fields (texts as typed, option type at most 3 characters).
    struct PageContract {
        std::string instrument, symbol, expiry, strike, optionType;
    };
    CListCtrl* Values() const;
    CListCtrl* Contracts() const;
    std::string Text(int id) const;
    // Program-set texts skip the typing filter.
    void SetText(int id, const std::string& text);
    void SetStatus(const std::string& text);
    void ShowTime();
    void EmptyRows();
    void SelectByPrefix(int comboId, const std::string& prefix);
    bool BlackScholesChecked() const;
    bool Black76Checked() const;

    bool ValidateContractFields();
    bool CheckContract();
    void ReadPageFields();
    void GatherMarketInputs();
    void ReadUnderlyingRates(int32_t underlying);
    double ImpliedVolatility(const std::string& optionType, double underlying) const;
    void PriceWithModel(bool blackScholes, double underlying, const std::string& optionType);
    int AddResultRow(const std::string& expiry, const std::string& optionType);
    void FillContractColumn(int top);
    void ShowSelectedRow(int index, int count);
    void WriteReport(std::FILE* file) const;
    void OnModelClicked(bool blackScholes);
    // The futures price of the contract of the fields, when it is found and traded; else keeps.
    void LookupFuturePrice();

    std::vector<CalDispData> m_Rows;
    int m_nTopRow = -1;
    int32_t m_lToken = 0;
    double m_dInterestRate = 0;
    double m_dRememberedRate = 0;
    double m_dSpot = 0;
    double m_dVolatility = 0;
    OPTION_MODEL_VALUES m_Outputs{};
    double m_dYears = 0;
    double m_dYearsForVolatility = 0;
    double m_dPremium = 0;
    double m_dFuture = 0;
    CFont m_ListFont;
    PageContract m_Contract;
    int32_t m_lStrike = 0;
    int m_bSavedOnce = 0;
    int32_t m_lForeignRateUnits = 0;
    double m_dForeignRate = 0;
    double m_dCarryRate = 0;
    bool m_bWriting = false;
};
