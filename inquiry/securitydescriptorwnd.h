// The contract descriptor pop-up (window type 18): a small child window laid over a list of
// contracts, under or over the row it describes. It shows the contract's security record (both
// legs' records for a two-leg contract) until the inquiry windows bring their full layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/widgetwnd.h"

class CMDIChild;
class CGridCtrl;

class CSecurityDescriptorWnd : public CWidgetWnd {
public:
    // market: 1 for a contract of market 1 ("CO"); kind: 5 a two-leg contract, 1 otherwise.
    CSecurityDescriptorWnd(CMDIChild* frame, int market, int kind);
    ~CSecurityDescriptorWnd() override;

    BOOL CreatePopup(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);
    void SetGrid(CGridCtrl* grid) { m_pGrid = grid; }
    void SetOwnerWnd(CWidgetWnd* owner) { m_hOwner = owner != nullptr ? owner->GetSafeHwnd() : nullptr; }
    HWND GetOwnerWnd() const { return m_hOwner; }
    // 1 when the token's record was found and shown.
    int ShowDescriptor(int32_t token);
    int ShowSpreadDescriptor(int32_t token1, int32_t token2);

    int GetMarket() const { return m_nMarket; }
    int GetKind() const { return m_nKind; }
    const std::vector<std::string>& Lines() const { return m_Lines; }

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnPaint() override;

private:
    bool AppendContract(int32_t token);

    [[maybe_unused]] CMDIChild* m_pFrame;  // not read yet
    CGridCtrl* m_pGrid = nullptr;
    HWND m_hOwner = nullptr;
    int m_nMarket;
    int m_nKind;
    std::vector<std::string> m_Lines;
};
