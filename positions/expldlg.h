// CExPlDlg: the exercise sheet, run modally in wizard mode so that no tabs show. Its first page
// lists requests (CExPlStatus), its second enters or changes one; the dealer moves between them
// with the pages' own buttons, never with tabs. The sheet keeps what both pages share: the
// selection record, the selected contract and the host helper whose answers reach the pages.
#pragma once

#include <memory>
#include <string>

#include "ldb/records.h"
#include "platform/dialog.h"
#include "positions/expl.h"
#include "positions/explentry.h"
#include "positions/explhosthelperfo.h"

class CExPlStatus;
class CExPlSecondary;

class CExPlDlg : public CPropertySheet, public IExPlSheet {
public:
    explicit CExPlDlg(CWidgetWnd* parent = nullptr);
    ~CExPlDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Set while the sheet ends: the pages' cancel does not go back to the status page then.
    bool Closing() const { return m_bClosing; }

    // The active page's range operation over its control list (last 0: the first id alone; both 0:
    // the whole list).
    void EnableControlRange(int first, int last, bool enable) override;
    // The wait cursor with string 61723 on the active page's message line; and back.
    void SetWaitCursor() override;
    void RestoreCursor() override;
    void AddDisplayRow(const EXPL_DISPLAY_ROW& row) override;
    void ShowStatusContract(const EXPL_ENTRY_DATA& selection) override;

    // Nonzero when the entry page is ready for a new request (modify 0) or the listed one (1);
    // otherwise the sheet's message says why and the status page stays.
    int SwitchToEntry(int modify);
    void BackToStatus();
    // Centres the sheet and cuts it off 40 pixels above the bottom of the wizard's Next button, so
    // that the wizard's button row does not show.
    void Resize();

    CExPlStatus& StatusPage() { return *m_pStatus; }
    CExPlSecondary& EntryPage() { return *m_pEntry; }
    CExPlHostHelperFO& HostHelper() { return *m_pHostHelper; }
    CExPL& Validator() { return *m_pValidator; }
    CExPL& Lookups() { return m_Lookups; }
    bool WaitCursorShown() const { return m_bWaitCursor; }

    EXPL_ENTRY_DATA m_Selection{};
    int32_t m_lSelectedToken = 0;
    ldb_security_info m_Contract{};
    int m_bEntryInProgress = 0;
    std::string m_strMessage;
    int m_nFocus = 0;

private:
    std::unique_ptr<CExPlStatus> m_pStatus;
    std::unique_ptr<CExPlSecondary> m_pEntry;
    std::unique_ptr<CExPlHostHelperFO> m_pHostHelper;
    std::unique_ptr<CExPL> m_pValidator;
    CExPL m_Lookups;
    bool m_bWaitCursor = false;
    bool m_bClosing = false;
};
