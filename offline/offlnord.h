// The "Offline Order Entry" sheet: a modeless wizard-mode sheet of three pages (the list, the
// order edit page, the spread edit page) of which only one exists at a time. It does no order
// work itself: it switches pages, carries a line to an edit page and the edited record back,
// turns Enter into the active edit page's Accept, hands contract requests from the market watch
// and the option chain to that page, and ends a running send when it closes. It is kept dialog 8;
// its list page is window type 26.
#pragma once

#include "offline/offlnedit.h"
#include "offline/offlnordlist.h"
#include "offline/spdofflnedit.h"
#include "platform/controls.h"
#include "platform/dialog.h"

struct ORDER_ACTION_REQUEST;

// The kind of WM_THREAD_CREATE_HANDLER and the kept-dialog slot of the sheet.
inline constexpr int kOfflineOrderKind = 8;
// The hidden default button that takes the Enter key.
inline constexpr int IDC_OFFLINE_ENTER = 1001;
inline constexpr const char* kOfflineSheetCaption = "Offline Order Entry";

// The opening of an offline sheet in wizard mode: centred, its wizard buttons disabled and cut
// off below the line under the pages, and the hidden default button `enter` (1001) made.
void PrepareOfflineSheet(CPropertySheet& sheet, CButton& enter);
// A sheet just made by its factory kept as dialog `kind`, its list page the window of windowType;
// true when the page took a slot there.
bool KeepOfflineSheet(int kind, CWnd* sheet, int windowType, CWnd* listPage);
// The command: the sheet of `kind` made through thread 2's window when there is none, then shown.
bool ShowOfflineSheet(int kind);
// The sheet's window going: the dialog slot and the list page's window slot let go.
void ForgetOfflineSheet(CWnd* sheet, int windowType, CWnd* listPage, bool registered);

class COfflnOrd : public CPropertySheet {
public:
    COfflnOrd();
    ~COfflnOrd() override;

    // The factory of kind 8 and the command target of Shift+F9 (start-up).
    static void Install();
    // The command: makes the sheet through thread 2's window when there is none, then shows it.
    static bool Open();
    // The sheet of this process on its own thread, else null.
    static COfflnOrd* Kept();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void ShowOrderPage(ORDER_INFO order, int row, int market);
    void ShowSpreadOrderPage(SPD_ORDER_INFO order, int row);
    void AcceptOrder(ORDER_INFO order, int row);
    void AcceptSpreadOrder(SPD_ORDER_INFO order, int row);
    void ShowListPage();
    // Closing: a running send ends, the sheet's window goes, and the sheet with it.
    void CloseSheet();

    COfflnOrdList& ListPage() { return m_List; }
    COfflnEdit& OrderPage() { return m_Edit; }
    CSPDOfflnEdit& SpreadPage() { return m_SpreadEdit; }

protected:
    void OnDestroy() override;
    void PostNcDestroy() override;

private:
    void Activate(CPropertyPage& page);
    LRESULT OnContractRequest(LPARAM lParam);

    COfflnOrdList m_List;
    COfflnEdit m_Edit;
    CSPDOfflnEdit m_SpreadEdit;
    CButton m_EnterButton;
    bool m_bRegistered = false;
};
