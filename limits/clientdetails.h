// CClientDetails: the modal pick-a-client dialog (177, "Client Details") of the order, trade and
// log windows. It lists the client master of one market's trading member and answers the window
// that opened it with WM_CLIENT_DETAILS_CLOSED: the chosen client's 76-byte record (account,
// participant or else the member id, PAN) on OK, wParam 1 on Cancel. The answer goes to that
// window only, by the handle taken when the dialog opens; a window gone by then gets nothing.
#pragma once

#include "platform/dialog.h"

class CClientDetails : public CDialog {
public:
    explicit CClientDetails(CWidgetWnd* parent = nullptr);

    // The market whose member's clients are listed (0 "CM", 1 "CO"); none lists nothing.
    void SetMarket(int market) { m_nMarket = market; }
    void SetCallerType(int type) { m_nCallerType = type; }
    // The window that asked; without one, the first window of the caller's type when it opens.
    void SetOpener(HWND opener) { m_hOpener = opener; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void FillList();

    int m_nMarket = -1;
    int m_nCallerType = -1;
    HWND m_hOpener = nullptr;
};
