// The "Offline Order Entry" sheet: a modeless wizard-mode sheet of three pages (the list, the
// order edit page, the spread edit page) of which only one exists at a time. It does no order
// work itself: it switches pages, carries a line to an edit page and the edited record back,
// turns Enter into the active edit page's Accept, hands contract requests from the market watch
// and the option chain to that page, and ends a running send when it closes. It is kept dialog 8;
// its list page is window type 26.
#pragma once

#include "offline/offlinesheet.h"
#include "offline/offlnedit.h"
#include "offline/offlnordlist.h"
#include "offline/spdofflnedit.h"

// The kind of WM_THREAD_CREATE_HANDLER and the kept-dialog slot of the sheet.
inline constexpr int kOfflineOrderKind = 8;
inline constexpr const char* kOfflineSheetCaption = "Offline Order Entry";

class COfflnOrd : public COfflineSheet {
public:
    COfflnOrd();
    ~COfflnOrd() override;

    // The factory of kind 8 and the command target of Shift+F9 (start-up).
    static void Install();
    // The command: makes the sheet through thread 2's window when there is none, then shows it.
    static bool Open();
    // The sheet of this process on its own thread, else null.
    static COfflnOrd* Kept();

    void ShowOrderPage(ORDER_INFO order, int row, int market);
    void ShowSpreadOrderPage(SPD_ORDER_INFO order, int row);
    void AcceptOrder(ORDER_INFO order, int row);
    void AcceptSpreadOrder(SPD_ORDER_INFO order, int row);

    COfflnOrdList& ListPage() { return m_List; }
    COfflnEdit& OrderPage() { return m_Edit; }
    CSPDOfflnEdit& SpreadPage() { return m_SpreadEdit; }

protected:
    void AcceptActivePage() override;
    void PrefillActivePage(const ORDER_ACTION_REQUEST* request) override;
    void OnClosing() override;

private:
    COfflnOrdList m_List;
    COfflnEdit m_Edit;
    CSPDOfflnEdit m_SpreadEdit;
};
