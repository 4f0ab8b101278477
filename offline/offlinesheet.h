// What the two offline sheets (offline orders and close-out orders) share: a modeless wizard-mode
// sheet of a list page and edit pages, one of them active. It does no order work itself: Enter
// accepts on the active edit page and does nothing on the list; Escape goes back to the list, or
// closes the sheet from the list; a contract handed over by the market watch or the option chain
// goes to the active edit page and is dropped on the list. The sheet is kept as a dialog of its
// kind, made on thread 2, and its list page holds the window slot that brings the host's answers.
#pragma once

#include "platform/controls.h"
#include "platform/dialog.h"

struct ORDER_ACTION_REQUEST;

// The hidden default button that takes the Enter key.
inline constexpr int IDC_OFFLINE_ENTER = 1001;

// The command: the sheet of `kind` made through thread 2's window when there is none, then shown.
bool ShowOfflineSheet(int kind);

class COfflineSheet : public CPropertySheet {
public:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Just made by its factory: kept as dialog `kind`, the list page in its window slot.
    void Keep(int kind);
    void ShowListPage() { Activate(m_ListPage); }
    // Closing: the sheet's window goes, and the sheet with it; a running send ends as the window
    // goes, whoever destroys it.
    void CloseSheet();

protected:
    // listPage: a page of the derived sheet, kept for its window slot and the Escape key.
    COfflineSheet(const char* caption, int windowType, CPropertyPage& listPage);
    void OnDestroy() override;
    void PostNcDestroy() override;

    // The page made active, Enter kept on the hidden button.
    void Activate(CPropertyPage& page);
    // Enter on the active edit page (never called on the list page).
    virtual void AcceptActivePage() = 0;
    // A contract for the active edit page (never called on the list page).
    virtual void PrefillActivePage(const ORDER_ACTION_REQUEST* request) = 0;
    // The sheet closes: the list page's running send ends and the sheet's own state is reset.
    virtual void OnClosing() = 0;

private:
    CPropertyPage& m_ListPage;
    int m_nWindowType;
    CButton m_EnterButton;
    bool m_bRegistered = false;
    bool m_bClosed = false;  // OnClosing has run
};
