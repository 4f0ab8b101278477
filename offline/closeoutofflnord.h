// The "Closeout Offline Order Entry" sheet: a modeless wizard-mode sheet of two pages, the list of
// a close-out file's orders and the edit page of one order. It does no order work itself: it
// switches pages, carries a line to the edit page and the edited record back, turns Enter into the
// edit page's Accept, hands contracts from the market watch and the option chain to that page,
// and ends a running send when it closes. It is kept dialog 35; its list page is window type 78.
#pragma once

#include "offline/closeoutofflnedit.h"
#include "offline/closeoutofflnordlist.h"
#include "offline/offlinesheet.h"

// The kind of WM_THREAD_CREATE_HANDLER and the kept-dialog slot of the sheet.
inline constexpr int kCloseoutOfflineKind = 35;
inline constexpr const char* kCloseoutSheetCaption = "Closeout Offline Order Entry";

class CCloseoutOfflnOrd : public COfflineSheet {
public:
    CCloseoutOfflnOrd();
    ~CCloseoutOfflnOrd() override;

    // The factory of kind 35 and the command target of Ctrl+Shift+W (start-up).
    static void Install();
    // The command: makes the sheet through thread 2's window when there is none, then shows it.
    static bool Open();
    static CCloseoutOfflnOrd* Kept();

    void ShowOrderPage(ORDER_INFO order, int row, int market);
    // The edit page's Accept: the line added or replaced, then the list page again.
    void AcceptOrder(ORDER_INFO order, int row);

    CCloseoutOfflnOrdList& ListPage() { return m_List; }
    CCloseoutOfflnEdit& OrderPage() { return m_Edit; }

protected:
    void AcceptActivePage() override;
    void PrefillActivePage(const ORDER_ACTION_REQUEST* request) override;
    void OnClosing() override;

private:
    CCloseoutOfflnOrdList m_List;
    CCloseoutOfflnEdit m_Edit;
};
