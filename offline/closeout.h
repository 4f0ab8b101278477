// The "Close Out Order Entry" dialog: one regular-lot IOC order of a futures or options contract
// for a client of another trading member, named by its member id. Enter validates it through the
// order model it owns, the Control key confirms and sends it, and the dialog then stays with every
// field disabled until the dealer closes it. A failed send leaves it in its sending state, so that
// no key sends the order a second time. It is modeless, kept dialog 30 and window type 69.
#pragma once

#include <memory>
#include <string>

#include "controls/gedit.h"
#include "orders/order.h"
#include "platform/dialog.h"
#include "session/appsession.h"

struct ORDER_ACTION_REQUEST;

class CCloseOut : public CDialog, public ISessionFrame {
public:
    enum State { kConstructed = -1, kEntry = 1, kConfirming = 2, kSending = 3, kComplete = 4 };

    CCloseOut();
    ~CCloseOut() override;

    // The command target of Ctrl+Shift+X (start-up).
    static void Install();
    // The command: makes the dialog when there is none, then shows it.
    static bool Open();
    static CCloseOut* Kept();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* dx) override;

    // Seen by the window checks as any shown window is (the commands that keep out of its way).
    CWnd* GetSessionFrame() override { return this; }
    bool IsFrameVisible() const override { return GetSafeHwnd() != nullptr && IsWindowVisible() != FALSE; }

    int GetState() const { return m_nState; }
    // The record the controls make now.
    ORDER_INFO BuildOrderRecord();

protected:
    void OnDestroy() override;
    void PostNcDestroy() override;

private:
    void OnValidate();
    void SendOrder();
    void OnOpenWindow(LPARAM lParam);
    void OnSelchangeInstrument();
    void OnSelchangeProClient();
    void ResetConfirmation();
    void SetUpInstrument();
    void SetUpProClient();
    void OnToggleMarketPrice();
    void SetDecimalsFromSymbol(CGEdit& edit);
    bool TypedNumber(int id) const;
    void OnCloseDialog();
    void FocusErrorField(int field);
    void Refuse(const std::string& text, int focusId);
    void SetStatus(const std::string& text);
    std::string Text(int id) const;

    int m_nState = kConstructed;
    CGEdit m_Member;
    CGEdit m_Symbol;
    CGEdit m_Account;
    CGEdit m_Expiry;
    CGEdit m_Price;
    std::unique_ptr<COrderFO> m_pOrder;
    CGEdit m_Strike;
    std::unique_ptr<CComboBox> m_SymbolList;
    bool m_bClosing = false;
};
