// CAdvanceOptionCalcInput: the captionless strip the advanced option calculator lays over the
// bottom of its contracts list, in which the dealer types one contract's premium or volatility.
// Enter accepts a value, Esc cancels.
#pragma once

#include <array>
#include <string>

#include "controls/gedit.h"
#include "platform/dialog.h"

// The kinds of a typed value, as the strip offers them and the calculator's results list shows
// them: index 0 a premium, 1 a volatility.
inline constexpr std::array<const char*, 2> kOptionValueKinds = {"Premium", "Volatility"};

class CAdvanceOptionCalcInput : public CDialog {
public:
    // The contract's texts as the contracts list shows them.
    struct Contract {
        std::string instrument;
        std::string symbol;
        std::string expiry;
        std::string strike;
        std::string optionType;
    };

    // listScreenRect: the contracts list's client rectangle in screen coordinates; the strip
    // covers its lowest 25 pixels. valueKind: 0 premium, 1 volatility, -1 none.
    CAdvanceOptionCalcInput(Contract contract, const RECT& listScreenRect, int valueKind, std::string value,
                            CWidgetWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnShowWindow(BOOL show, UINT status) override;

    void FillValueKindCombo();
    // Enter: the chosen kind and the typed value; an empty value keeps the strip open.
    void AcceptValue();

    RECT rcPlacement{};
    // The kind chosen, -1 until a value is accepted (and when none was chosen).
    int nResultKind = -1;
    std::string strResultValue;

private:
    // The edit's digits follow the kind chosen when it takes the focus.
    void SetValueDigits();

    Contract m_contract;
    int m_nValueKind;
    std::string m_value;
    CGEdit m_ValueEdit;
};

inline constexpr int kOptionValueStripHeight = 25;
