// The spread order price limits page: the dealer's own limits on the price difference of buy and
// sell spreads, each switched on by its box. They stay on this PC, in the limits file the order
// entry reads before a spread goes out, and in its copy in the Windows folder, which the next
// logon brings back. The record's quantity and order value parts have hidden controls.
#pragma once

#include <string>

#include "platform/dialog.h"

class CSpdOrdLim : public CPropertyPage {
public:
    CSpdOrdLim();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

    // The limits file of the CO user: the database folder, "Pricediff", the user id, ".dat".
    static std::string GetLimitFilePath();
    // Whether c may stand in a price difference whose whole text (c included) is text.
    static bool IsValidPriceDiffChar(char c, const std::string& text);

private:
    void FilterTyped(int editId, bool& ignore);
    void OnSet();
    // The limits file's record copied to the Windows folder, for the next logon; false when the
    // copy could not be refreshed (the stale one is gone, so the next logon keeps the limits file).
    static bool SaveBackupCopy();

    bool m_bIgnoreBuy = false;
    bool m_bIgnoreSell = false;
};
