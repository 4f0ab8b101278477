// CSnapQuote (window type 30, view class "CSnapQuote"): a one-row strip with a contract's best buy
// and sell, last price and its direction, open interest, value date and indicator mark, or
// "SUSPENDED" across the row when the contract is suspended in its book. It keeps the common
// inquiry window's header: the dealer types the contract (or, after Escape, a short name) and
// presses Enter. The quote comes from the local market picture when there is one, else from the
// host (1120 answered by 1121). The row replaces the header and goes by itself after the market's
// quote display time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "inquiry/cominquirywnd.h"
#include "ldb/records.h"
#include "platform/gdi.h"

class CGridCtrl;

class CSnapQuote : public CComInquiryWnd {
public:
    // Above the header's control ids (0 to 17).
    static constexpr UINT kGridId = 100;
    static constexpr UINT kDisplayTimer = 100;
    static constexpr int kColumns = 14;
    enum : UINT { kCmdConfiguration = 51, kCmdCaption = 52, kCmdGridLines = 53, kCmdCopy = 54, kCmdExport = 55 };
    // The colour block's slots this window uses.
    enum Colour { kBackground = 0, kText = 1, kGridLines = 6 };

    CSnapQuote();
    ~CSnapQuote() override;
    static void Register();

    // ---- view operations ----
    // The show slot (WM_OPEN_WINDOW, kind 10).
    BOOL OpenView(WPARAM wParam, LPARAM lParam) override;
    void OnDefaultAction() override;
    // Escape: the row or short-name mode goes (the window hides); from the header, short-name mode.
    void HideView() override;
    void SetFrameState() override;
    BOOL LoadSettings(int value) override;
    BOOL SaveSettings() override;
    int GetNumericId() override;
    COLORREF* GetColourBlock(int kind, size_t* bytes) override;

    // ---- the quote ----
    void RequestQuoteCM();
    void RequestQuoteCO();
    // The 44-byte (CM) and 46-byte (CO) 1120; nonzero when posted.
    int SendSnapQuoteRequestCM(const ldb_contract_key& key, int16_t marketType);
    int SendSnapQuoteRequestCO(const ldb_contract_key& key, int16_t marketType);
    void ShowAnswerCM(const uint8_t* msg, size_t length);
    void ShowAnswerCO(const uint8_t* msg, size_t length);
    void FillQuoteRow(int market);
    // The status of leg 1 in the book of its market letter; -1 when there is none.
    int16_t GetSecurityStatus() const;
    // Leg 1 from a short name (at most 15 characters): 1 found, 0 not.
    int SelectByShortName(const std::string& name);
    // The tip of a cell ("Title: text"); 0 for the indicator column and beyond the row.
    int GetCellTip(int column, std::string* out) const;

    // ---- state, for the menu and tests ----
    CGridCtrl* GetGrid() const { return m_pGrid.get(); }
    std::string Cell(int column) const;
    bool IsShortNameMode() const { return m_bShortNameMode != 0; }
    bool IsRowShown() const;
    int GetDisplayMilliseconds() const { return m_nDisplayMs; }
    const COLOR_SNAPQUOTE& GetSnapColours() const { return m_SnapColours; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnTimer(UINT id) override;

private:
    LRESULT OnQuoteAnswer(WPARAM wParam, LPARAM lParam);
    LRESULT OnColoursChanged();
    void ShowContextMenu();
    void OnMenuCommand(UINT id);
    void EnterShortNameMode();
    void LeaveShortNameMode();
    void HideHeader();
    void ShowRow();
    void LayoutHeader();
    // The quote of the local picture of the book; false when there is none (or, in CO, no open interest).
    bool TakeLocalQuote(bool co);
    void ShowHostError(const uint8_t* msg, size_t length, size_t at);
    // The value date of leg 1's contract from its security record.
    void ReadValueDate();

    COLOR_SNAPQUOTE m_SnapColours{};
    int16_t m_nSecurityStatus = 0;
    char m_cIndicator = ' ';
    char m_cDirection = ' ';
    int32_t m_lValueDate = 0;
    int64_t m_lBuyPrice = 0, m_lSellPrice = 0;
    int32_t m_lBuyQuantity = 0, m_lSellQuantity = 0, m_lLastPrice = 0, m_lOpenInterest = 0;
    int32_t m_bShortNameMode = 0;
    int m_nDisplayMs = 0;
    CFont m_Font;
    std::unique_ptr<CGridCtrl> m_pGrid;
    std::unique_ptr<CComboBox, platform::WindowDeleter> m_pNameList;
};
