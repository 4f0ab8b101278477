// CPriceYieldCalc: the modeless "Future Price / Yield Calculator" (Ctrl+Y, one instance kept in
// the session's dialog slot 34) for futures on a coupon bond. From the contract, the bond's
// coupon, maturity and price and four dates it shows the bond's yield and solves for one of the
// futures price, its yield or the carry cost given another (priceyieldterms.h). A contract chosen
// in the market watch fills it: the dialog asks the first visible watch for its row on opening,
// and the watch's later requests reach it through the order initiator while it is open.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "controls/gedit.h"
#include "platform/dialog.h"

struct ORDER_ACTION_REQUEST;

class CPriceYieldCalc : public CDialog {
public:
    static constexpr int kDialogSlot = 34;

    // Validation codes, shown in the status line.
    enum Error {
        kNoError = 0,
        kBlank = 1,
        kNotADate = 3,
        kSettlementExpiryNotAfterExpiry = 4,
        kSettlementExpiryNotBeforeMaturity = 5,
        kMaturityBeforeToday = 6,
        kMaturityNotAfterExpiry = 7,
        kTradeNotBeforeMaturity = 8,
        kTradeAfterExpiry = 9,
        kSettlementNotBeforeMaturity = 11,
        kSettlementNotAfterTrade = 12,
        kNoContract = 13,
        kSettlementNotBeforeSettlementExpiry = 14,
    };

    explicit CPriceYieldCalc(CWidgetWnd* parent = nullptr);
    ~CPriceYieldCalc() override;

    // Installs the target of command 32884 (Ctrl+Y): makes the dialog once, then shows it.
    static void Install();
    // The dialog open now, null when none (on the user-interface thread).
    static CPriceYieldCalc* Open();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void OnCalculate();
    void FillFromContract(const ORDER_ACTION_REQUEST& request);
    int ErrorCode() const { return m_nError; }

private:
    void SolveFor(int radio);
    void RequestSelectedContract();
    // The first failed check of the fields and dates, with the focus on its field.
    int Validate();
    int ValidateDates();
    bool FindContract() const;
    void ShowValidationMessage();
    std::string Text(int id) const;
    double Number(int id) const;
    void ShowNumber(int id, const std::string& text);
    void Close();

    int m_nError = kNoError;
    int m_nFocusOnError = 0;
    bool m_bClosing = false;
    bool m_bWriting = false;
    // The symbol completes from the contracts' symbols; the dates take date keys, the Down key
    // opening the calendar dialog.
    CGEdit m_SymbolEdit{GEM_FREE, 1, -1};
    std::array<CGEdit, 5> m_DateEdits;
    std::unique_ptr<CComboBox, platform::WindowDeleter> m_pSymbols;
};
