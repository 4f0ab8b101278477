// CSpdOrderStatusWin: the spread order status window (window type 41, "Spread Order Status"). The
// dealer confirms or types a spread order's number and presses Enter; the window reads the order
// from the local database (the record is posted to the window itself) and shows its legs, the
// order's own fields, its trades three at a time and each leg's quantities. It never asks the host.
//
// Files: spdorderstatuswin.cpp (creation, opening, the query, the display, paging, keys and
// notifications); spdorderstatuswin_report.cpp (menu, copy, export, print). GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orderstatus/orderstatus.h"
#include "orderstatus/statusview.h"

class CGridCtrl;
struct GRIDNOTIFY;

enum SpdStatusGrid : UINT { kSosLegsGrid = 1, kSosOrderGrid = 2, kSosTradesGrid = 3, kSosQuantityGrid = 4 };
enum SpdStatusControl : int { kSosNumberField = 0, kSosDifferenceField = 1 };
enum SpdStatusLabel : int { kSosNumberLabel = 0, kSosDifferenceLabel = 1, kSosTitleLabel = 2, kSosStatusLabel = 3 };

class CSpdOrderStatusWin : public COrderStatusView {
public:
    CSpdOrderStatusWin();
    ~CSpdOrderStatusWin() override;
    static void Register();

    // ---- the view operations ----
    BOOL OpenView(WPARAM wParam, LPARAM lParam) override;
    void SetFrameState() override;
    int GetNumericId() override;
    // Enter in the entry mode: the query.
    void OnDefaultAction() override;
    // Escape: back to the entry mode, hidden.
    void HideView() override;

    // ---- what tests read ----
    std::string FieldText(int field) const;
    bool LabelShown(int label) const;
    int Mode() const { return m_nMode; }
    double OrderNumber() const { return m_dOrderNumber; }
    int TradeIndex() const { return m_nTradeIndex; }
    // The report's lines with column separator separator and trade-line suffix suffix.
    std::vector<std::string> ReportLines(const std::string& separator, const std::string& suffix) const;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    bool CreateGrids();
    void FillSampleTexts();
    void SetMode(int mode);
    void ApplyFrameLayout(int mode);
    // The legs and quantities grids for a two-leg spread (the price column cut off) or in full.
    void PlaceGrids(bool spread);
    void ShowStatus(const std::string& text);
    // Mode 0, no trades, no status object, the view hidden.
    void Reset();
    LRESULT OnOpenWindow(LPARAM lParam);
    LRESULT OnStatusRecord(WPARAM wParam, LPARAM lParam);
    void Display(SPREAD_STATUS_RECORD& record);
    void ClearTradeGrid();
    void ShowTrade(int row, int index);
    void OnPageKey(UINT key);
    BOOL OnGridNotify(UINT id, const GRIDNOTIFY* note, LRESULT* result);
    // ---- the menu and the outputs ----
    void ShowMenu();
    void OnMenuCommand(UINT id);
    void CopyToClipboard();
    void ExportToFile();
    bool PrintReport(UINT command);
    std::vector<std::string> GridLines(UINT id, const std::string& separator) const;
    std::vector<std::string> ReportBody(const std::string& legSeparator, const std::string& tradeSeparator,
                                        const std::string& suffix) const;

    std::unique_ptr<CMultiLegOrderStatus> m_pStatus;
    std::vector<LEG_TRD> m_Trades;
    double m_dOrderNumber = 0;
    int16_t m_nMode = 0;
    int16_t m_nTradeIndex = -1;
    int m_nPrecision = 2;
};
