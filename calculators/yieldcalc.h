// CYieldCalculator: the modeless "Yield Calculator" (Ctrl+Shift+Y, one instance kept in the
// session's dialog slot 33) for futures on a 91-day treasury bill of face value 100. The dealer
// chooses which of the quote, the futures discount yield, the valuation price and the yield is
// given, types it, and "Calculate" fills in the other three.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "controls/gedit.h"
#include "platform/dialog.h"
#include "platform/gdi.h"

class CYieldCalculator : public CDialog {
public:
    static constexpr int kDialogSlot = 33;
    enum Input { kQuote = 0, kDiscountYield = 1, kValuationPrice = 2, kYield = 3 };

    explicit CYieldCalculator(CWidgetWnd* parent = nullptr);
    ~CYieldCalculator() override;

    // Installs the target of command 32875 (Ctrl+Shift+Y): one dialog at a time.
    static void Install();
    static CYieldCalculator* Open();
    // The status message of the typed text as the chosen input; empty when it passes.
    static std::string ValidateInput(const std::string& text, int input);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A disabled edit: black on the grey of a field that is not the input.
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;

    void OnSelectInputField();
    void OnCalculate();
    void OnReset();

private:
    void ShowNumber(int id, const std::string& text);

    int m_nInput = kQuote;
    bool m_bWriting = false;
    bool m_bClosing = false;
    // Quote, discount yield, valuation price and yield: nothing pasted, no context menu, their own
    // look kept when disabled.
    std::array<CGEdit, 4> m_Fields;
    std::unique_ptr<CBrush> m_pDisabledBrush;
};
