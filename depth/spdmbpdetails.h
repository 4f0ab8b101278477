// CSpdMBPDetails: the spread market-by-price window (window type 8). The depth of a two-leg spread
// in price differences: the two contracts, five buy and five sell levels (orders, quantity, price
// difference), the totals, and the pair's open, high, low and last differences and traded quantity.
//
// The spread helper (CSpdMBP) hands it the legs, the stored record or a status, and posts
// WM_OPEN_WINDOW; from then on it follows its pair from the host's 1023 (buy differences negated)
// and 7211 (as sent), either leg order. A click on a level opens the multi-leg order window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wire/depthrecords.h"
#include "depth/depthwindows.h"
#include "inquiry/primaryinquiry.h"
#include "platform/gdi.h"
#include "session/colourblocks.h"
#include "winbase/mdichildview.h"

class CGridCtrl;

enum SpdMbpLadderId : UINT {
    kSpdMbpSellLadder = 1,  // the right ladder
    kSpdMbpBuyLadder = 2,   // the left ladder
};

enum SpdMbpLabel : int {
    kSpdLeg1Market = 0,      // 1..5 leg 1 instrument, symbol, expiry, strike, option type
    kSpdLeg2First = 6,       // 6..10 leg 2
    kSpdBuyTitle = 11,
    kSpdSellTitle = 12,
    kSpdTimeTitle = 13,
    kSpdTime = 14,
    kSpdTotalBuyTitle = 15,
    kSpdTotalSellTitle = 16,
    kSpdTotalBuy = 17,
    kSpdTotalSell = 18,
    kSpdStatus = 19,
    kSpdLeg2Market = 20,
    kSpdOpen = 22,
    kSpdLow = 23,
    kSpdHigh = 24,
    kSpdLast = 25,
    kSpdTraded = 26,
    kSpdLabelCount = 27,
};

class CSpdMBPDetails : public CMDIChildView, public ISpreadMbpWindow, public IColourBlockWindow {
public:
    CSpdMBPDetails();
    ~CSpdMBPDetails() override = default;
    static void Register();

    // ---- ISpreadMbpWindow: what the helper hands over ----
    void SetSelection(const INQUIRY_CONTRACT& leg1, const INQUIRY_CONTRACT& leg2) override;
    void ClearSpreadData() override;
    void SetSpreadData(const SPREAD_MBP_DATA& data) override;
    void SetStatusText(const std::string& text, int flag) override;

    // ---- what tests read ----
    CGridCtrl* Ladder(UINT id) const { return id == kSpdMbpBuyLadder ? m_pBuy.get() : id == kSpdMbpSellLadder ? m_pSell.get() : nullptr; }
    std::string LabelText(int index) const;
    bool LabelShown(int index) const;
    const SPREAD_MBP_DATA& Data() const { return m_Data; }
    // The print lines after the title and sub-title.
    std::vector<std::string> PrintLines() const;
    std::string SettingsText() const;

    // ---- the view operations ----
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void SetFrameState() override;
    BOOL SaveSettings() override;
    BOOL LoadSettings(int) override { return 1; }
    int GetNumericId() override;
    void HideView() override;
    COLORREF* GetColourBlock(int kind, size_t* bytes) override;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;

private:
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    BOOL ShowView();
    void ShowContract();
    void ShowTotalsAndStatus();
    void FillLadders();
    void ShowContextMenu();
    void FillPrintView();
    // The multi-leg order window for side from the selected row after a click, else from row 0.
    void OpenSpreadOrder(int16_t side, int32_t spreadSide, bool clicked);
    void SetLabel(int index, const std::string& text, bool shown = true);
    void ClearSelection(CGridCtrl* ladder);

    COLOR_SPREAD_MBP m_Colours;
    std::unique_ptr<CGridCtrl> m_pBuy;
    std::unique_ptr<CGridCtrl> m_pSell;
    SPREAD_MBP_DATA m_Data{};
    INQUIRY_CONTRACT m_Legs[2]{};
    std::string m_strStatus;
    int m_bStatus = 0;
    CFont m_font;
    std::unique_ptr<CBrush> m_pBrush;
};
