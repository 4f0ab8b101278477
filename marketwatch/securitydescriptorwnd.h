// The contract descriptor pop-up (window type 18): a strip of four one-row grids laid over a list
// of contracts, under or over the row it describes, with the master data of that row's contract
// from the local database as label and value cells. Three layouts: a contract of market 0 ("CM"),
// one of market 1 ("CO") and a two-leg contract of market 1.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gdi.h"
#include "platform/widgetwnd.h"

class CMDIChild;
class CGridCtrl;
struct ldb_security_info;

class CSecurityDescriptorWnd : public CWidgetWnd {
public:
    static constexpr int kGridCount = 4;
    static constexpr int kHeight = 65;

    // market: 1 for a contract of market 1 ("CO"); kind: 5 a two-leg contract, 1 otherwise.
    CSecurityDescriptorWnd(CMDIChild* frame, int market, int kind);
    ~CSecurityDescriptorWnd() override;

    BOOL CreatePopup(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);
    // The list the pop-up lies over (the owner's grid).
    void SetGrid(CGridCtrl* grid) { m_pGrid = grid; }
    void SetOwnerWnd(CWidgetWnd* owner) { m_hOwner = owner != nullptr ? owner->GetSafeHwnd() : nullptr; }
    HWND GetOwnerWnd() const { return m_hOwner; }
    // What Escape in the pop-up asks of its owner: to hide it.
    void SetHideRequest(std::function<void()> hide) { m_hide = std::move(hide); }
    // 1 when the token's record (the pair's combination) was found and written.
    int ShowDescriptor(int32_t token);
    int ShowSpreadDescriptor(int32_t token1, int32_t token2);

    int GetMarket() const { return m_nMarket; }
    int GetKind() const { return m_nKind; }
    // Row 0 to 3 from the top.
    CGridCtrl* Grid(int row) const;
    std::string Cell(int row, int column) const;

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void SetupGrids();
    void Label(int row, int column, int width, const char* text);
    void Value(int row, int column, const std::string& text);
    // A date's value cell; false (and nothing written) when the date is not above 0 or does not convert.
    bool DateValue(int row, int column, int32_t seconds);
    void FillCM(const ldb_security_info& s);
    void FillCO(const ldb_security_info& s);
    void FillPeriods(const ldb_security_info& s, bool cmLayout);
    void DatedLabel(int column, const char* label, int32_t seconds);
    void OnEscape();

    [[maybe_unused]] CMDIChild* m_pFrame;  // not read yet
    CGridCtrl* m_pGrid = nullptr;
    HWND m_hOwner = nullptr;
    std::function<void()> m_hide;
    int m_nMarket;
    int m_nKind;
    CFont m_font;
    std::array<std::unique_ptr<CGridCtrl>, kGridCount> m_Grids;
};
