// CExPLPrint: the status page's list of outstanding requests or activity log, printed through the
// terminal's one print view: title, the contract, the section's heading and every list line.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "positions/explentry.h"

class CListCtrl;

class CExPLPrint {
public:
    CExPLPrint(CListCtrl& list, const EXPL_ENTRY_DATA& selection) : m_List(list), m_Selection(selection) {}
    virtual ~CExPLPrint() = default;

    // Fills the print view and starts printing; nothing while the view is printing.
    void Print();
    // The print view's lines for list lines printed at `now` (local time).
    static std::vector<std::string> BuildLines(const std::vector<std::string>& items, const EXPL_ENTRY_DATA& selection,
                                               std::time_t now);

private:
    CListCtrl& m_List;
    EXPL_ENTRY_DATA m_Selection;
};
