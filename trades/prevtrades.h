// CPrevTrades: the secondary previous-trades window (window type 34). It shows one page of a
// previous-trades result in the same three grids as the inquiry window's results, under a title
// line and above a status line, without the contract header and the filter bar. It asks nothing
// itself: a model hands it a page (ShowTradesWindowFO/CM) and stays attached for paging, until the
// model is deleted (each Enter of the inquiry window deletes the last one) and lets go of it.
// A trade picker for the trade window: a click opens the trade window for the trade, and digits,
// arrows, Escape and the keypad Enter are handed to an open trade window.
//
// Nothing in the terminal opens it: the factory makes it on request (CreatePrevTrades).
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "session/colourblocks.h"
#include "winbase/mdichildview.h"
#include "trades/prevtrdgrids.h"
#include "trades/prevtrdmodel.h"

struct GRIDNOTIFY;

class CPrevTrades : public CMDIChildView, public IPrevTradesDisplay {
public:
    CPrevTrades();
    ~CPrevTrades() override;

    static void Register();

    // ---- what a model calls ----
    void LayOutFor(bool derivatives) override;
    void ShowPage(CPrimaryOTInq* model, const char* contractText, const PRVTRD_TOTALS& totals, const PRVTRD_STATS& stats,
                  const PRVTRD_ROW_FO* rows, int16_t status, int flag) override;
    void ShowPageCM(CPrimaryOTInq* model, const char* contractText, const PRVTRD_TOTALS& totals,
                    const PRVTRD_STATS& stats, const PRVTRD_ROW_CM* rows, int16_t status) override;
    void ModelGone(const CPrimaryOTInq* model) override;
    // statsOnly: only the token and summary columns 8 to 11 change.
    int DisplayResultFO(const char* contractText, const PRVTRD_TOTALS& totals, const PRVTRD_STATS& stats,
                        const PRVTRD_ROW_FO* rows, int16_t status, int statsOnly);
    int DisplayResultCM(const char* contractText, const PRVTRD_TOTALS& totals, const PRVTRD_STATS& stats,
                        const PRVTRD_ROW_CM* rows, int statsOnly);
    void ShowReportTitle();

    // ---- the view operations ----
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void SetFrameState() override;
    void OnActivatePane(int value) override;
    int GetNumericId() override;
    bool HandlesCommand(UINT id) const override { return id >= 22400 && id <= 22417; }

    // ---- state the tests read ----
    CGridCtrl* Grid(UINT id) const { return m_Grids.Grid(id); }
    const CPrimaryOTInq* GetModel() const { return m_pModel; }
    int GetMarket() const { return m_nMarket; }
    std::string StatusText() const;
    std::string TitleText() const;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void ShowGridMenu();
    void OnGridMenuCommand(UINT id);
    void OnColoursChanged();
    void OnPageKey(UINT key);
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    LRESULT OnOrderCommand(WPARAM action);
    int32_t TradeNumberAt(int row) const;
    int LastTradeRow() const;
    void ShowStatus(const std::string& text);
    void SetFocusOnShow(uint8_t value);

    CPrevTrdGrids m_Grids;
    int16_t m_nMarket = 1;
    COLOR_PREVTRD m_Colours{{RGB(50, 110, 110), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 100), RGB(0, 0, 0)}};
    // Not owned: the model that filled the window last, until it is deleted.
    CPrimaryOTInq* m_pModel = nullptr;
};
