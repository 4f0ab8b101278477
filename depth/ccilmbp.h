// CCCILMBP: the asset market-by-price window (window type 68). One asset's book as a buy and a sell
// ladder of five levels (orders, quantity in units, price, yield), under a header line with the
// asset's name and the time of the load.
//
// Opened hidden at logon; F6 (or Ctrl+Alt+F6) over an asset row of the market watch shows it for
// that asset: the stored record of the asset's last 7214 first (posted to itself as a 1021), then
// every 7214 of the asset, which the UI helper forwards by the view the window publishes. It sends
// nothing to the host.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wire/depthrecords.h"
#include "inquiry/depthviewstate.h"
#include "inquiry/ladderview.h"
#include "platform/gdi.h"
#include "session/colourblocks.h"

class CGridCtrl;

enum CcilGridId : UINT {
    kCcilBuyGrid = 3,
    kCcilSellGrid = 5,
    kCcilHeaderGrid = 7,
};

// The command of its own beside the shared ones (LadderCommand).
enum CcilCommand : UINT {
    kCcilCmdHeader = 67,
};

class CCCILMBP : public CLadderView, public IColourBlockWindow {
public:
    CCCILMBP();
    ~CCCILMBP() override;
    static void Register();

    // WM_OPEN_WINDOW: blank, then the market watch's selected asset. 0 when no asset was loaded or
    // its record could not be posted.
    BOOL OpenView(WPARAM wParam, LPARAM lParam) override;
    void HideView() override;
    void SetFrameState() override;
    uint16_t GetStateBlock(std::vector<uint8_t>* block) override;
    void ApplyThemeState(const uint8_t* data, size_t size) override;
    int GetNumericId() override;
    bool HandlesCommand(UINT id) const override { return id >= 51 && id <= 69; }
    COLORREF* GetColourBlock(int kind, size_t* bytes) override;

    // ---- what tests read ----
    int32_t GetToken() const { return m_lToken; }
    CGridCtrl* Grid(UINT id) const;
    const CCIL_COLOR_MBP& Colours() const { return m_Colours; }
    int GetHighlight() const { return m_bHighlight; }
    int GetGridLines() const { return m_bGridLines; }

    void OnMenuCommand(UINT id) override;
    // The report lines: copy and export share them (separators by destination); the print's.
    std::vector<std::string> ReportLines(const std::string& cell, const std::string& half) const;
    std::vector<std::string> PrintLines() const;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnTimer(UINT id) override;
    void OnPaint() override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;

private:
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    bool LoadSelectedAsset();
    bool PostAssetRecord();
    void SetHeaderText();
    void ApplyAssetMbp(const depth::AssetBook& book);
    void FillLevelRow(int index);
    void InitGrids();
    void ApplyColours();
    void ApplyHighlight(int on);
    void ResetColourIndexes();
    void BlankGrids();
    void Publish();
    void ShowContextMenu();
    void ToggleColumn(CGridCtrl* ladder, int column);
    void ToggleHeaders();
    void PlaceLadders(int top);
    BOOL OnGridNotify(UINT id, const void* note, LRESULT* result);
    void ClearSelection(CGridCtrl* grid);

    CCIL_COLOR_MBP m_Colours;
    std::array<std::unique_ptr<CGridCtrl>, 8> m_Grids;  // by id
    depth::AssetLevel m_Buy[5];
    depth::AssetLevel m_Sell[5];
    std::array<uint8_t, 262> m_Record{};
    int m_nDefaultWidths[2][4] = {};
    int m_nMarket = 1;
    int32_t m_lToken = -1;
    std::string m_strAssetName;
    int32_t m_bGridLines = 0;
    int32_t m_bHighlight = 1;
    int32_t m_nBuyHeader = 1, m_nSellHeader = 1;
    std::string m_strBuyLayout, m_strSellLayout;
    CFont m_font;
    std::unique_ptr<CBrush> m_pBrush;
};
