// CFAOCalc: the modeless sheet "Options Calculator" hosting the options calculator page. Its
// buttons read "&Calculate", "&Save As" and "E&xit"; each opening (Ctrl+PgUp) fills the page from
// the contract selected in the market watch or the option chain. Exit only hides it; it goes with
// the main frame.
#pragma once

#include "calculators/optionscalc.h"
#include "platform/dialog.h"

// The page lives in a base made before the sheet, so that it outlasts the sheet's own clean-up.
struct FAOCALC_PAGE {
    COptionsCalc m_Page;
};

class CFAOCalc : private FAOCALC_PAGE, public CPropertySheet {
public:
    CFAOCalc(const std::string& caption, CWidgetWnd* parent, UINT startPage);
    ~CFAOCalc() override;

    // The command target of 7025.
    static void Install();
    // Makes the sheet once and asks it to open; 0 when it has no window.
    static int OpenOptionsCalculator();
    static CFAOCalc* Current();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    COptionsCalc& Page() { return m_Page; }
    // The page's control that took the focus at the last opening.
    int FocusTarget() const { return m_nFocusTarget; }

private:
    LRESULT OnOpenWindow();

    int m_nFocusTarget = 0;
};
