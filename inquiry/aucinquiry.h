// CAucInquiry (window type 47, view class "CAucInquiry"): the auctions of the auction market, all of
// them, those of one security or one by its number, five to a page in a 12-column grid that the
// dealer pages through with PageUp, PageDown, Home and End. It keeps the common inquiry window's
// header (symbol, series and auction number only), sends its own request (1090) and reads its own
// answer (1091); the auction status broadcast (6581) keeps the Status column current. A row
// double-clicked or the buy and sell keys open the order window for the auction, and while an
// order window is on top the grid passes it auction numbers and typed digits.
//
// Every open auction inquiry window receives a copy of every 1091. The process-wide ledger of
// requests says whose each answer is: answers come back in the order the requests went.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "inquiry/cominquirywnd.h"
#include "platform/gdi.h"

class CGridCtrl;

// One record of a 1091 in host order.
struct AUCTION_INQ_RECORD {
    int32_t lToken = 0;
    int16_t nAuctionNumber = 0;
    int16_t nStatus = 0;
    int16_t nInitiatorType = 0;
    int32_t lTotalBuyQty = 0;
    int32_t lBestBuyPrice = 0;
    int32_t lTotalSellQty = 0;
    int32_t lBestSellPrice = 0;
    int32_t lAuctionPrice = 0;
    int32_t lAuctionQty = 0;
    int16_t nSettlementPeriod = 0;
};

// Decodes the answer's records and writes them into the grid. No state.
class CAucInqHlpCM {
public:
    static constexpr size_t kRecordSize = 36;
    virtual ~CAucInqHlpCM() = default;
    // count records of the wire (big-endian) read into out; the wire is left as it is.
    static void SwapRecords(const uint8_t* wire, int count, AUCTION_INQ_RECORD* out);
    static void FillGrid(CGridCtrl* grid, const AUCTION_INQ_RECORD* records, int count);
    static std::string GetInitiatorText(int16_t code) { return code == 1 ? "Buy" : "Sell"; }
    // Symbol (10 characters and terminator), then series (2 and terminator); empty when unknown.
    static std::array<char, 14> GetSymbolSeries(int32_t token);
};

class CAucInquiry : public CComInquiryWnd {
public:
    static constexpr UINT kGridId = 1;
    static constexpr int kRows = 5;
    static constexpr int kColumns = 12;
    static constexpr int kCaptionLabel = 23;
    enum : UINT {
        kCmdCaption = 52, kCmdHeader = 53, kCmdGridLines = 54, kCmdPreview = 55, kCmdPrint = 56, kCmdExport = 57,
        kCmdCopy = 58
    };

    CAucInquiry();
    ~CAucInquiry() override;
    static void Register();

    // ---- view operations ----
    BOOL OpenView(WPARAM wParam, LPARAM lParam) override;
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void SetFrameState() override;
    int GetNumericId() override;
    void OnDefaultAction() override;
    void HideView() override;

    // ---- paging ----
    void OnPageKey(UINT key);
    void SendPageRequest(char direction);
    void ShowResultGrid();

    // ---- orders ----
    void OrderFromRow();
    LRESULT OnOrderCommand(WPARAM wParam);

    // ---- reports ----
    std::vector<std::string> BlockLines(const std::string& separator) const;
    std::vector<std::string> CopyLines() const;
    std::vector<std::string> ExportLines(const std::string& path) const;
    void PrintReport(UINT command);

    // ---- state, for the menu and tests ----
    CGridCtrl* GetGrid() const { return m_pGrid.get(); }
    std::string Cell(int row, int column) const;
    int32_t DisplayMode() const { return m_nDisplayMode; }
    int32_t IsFirstPage() const { return m_bFirstPage; }
    int32_t IsLastPage() const { return m_bLastPage; }
    int32_t IsAwaitingAnswer() const { return m_bAwaitingAnswer; }
    int32_t RecordsShown() const { return m_nRecordsShown; }
    char Direction() const { return m_cDirection; }
    int32_t SelectionKind() const { return m_nSelectionKind; }
    int DefaultWidth(int column) const { return m_DefaultWidths[static_cast<size_t>(column)]; }
    std::string CaptionLine() const;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    // true when the 1091 just received answers this window's own request.
    bool TakeAnswer();
    // After a new sign-on this window's place in the ledger starts again at the new count.
    void FollowLedgerEpoch();
    void TakeAuctionList(const uint8_t* msg, size_t length);
    void TakeAuctionStatus(const uint8_t* msg, size_t length);
    void ShowHostError(const uint8_t* msg, size_t length, int market);
    // The 60-byte 1090; false when the CO market is not logged on or the post failed.
    bool PostRequest(const std::string& symbol, char symbolPad, const std::string& series, int16_t auction,
                     char direction, int32_t token);
    void EnableSelectionFields(bool enable);
    void ShowSelectionFields(bool show);
    void ApplyGridColours();
    bool OnGridNotify(UINT code, const void* note, LRESULT* result);
    void OnGridKey(UINT key, UINT flags, LRESULT* result);
    void ShowContextMenu();
    void OnMenuCommand(UINT id);
    void FillRequestFromRow(int row, ORDER_ACTION_REQUEST* r) const;

    int32_t m_bAwaitingAnswer = 0;
    std::unique_ptr<CGridCtrl> m_pGrid;
    int32_t m_bFirstPage = 0;
    int32_t m_bLastPage = 0;
    int32_t m_nDisplayMode = 0;
    std::unique_ptr<CAucInqHlpCM> m_pHelper;
    char m_cDirection = ' ';
    std::array<int32_t, kColumns> m_DefaultWidths{};
    int16_t m_nLastAuction = 0;
    int16_t m_nFirstAuction = 0;
    int16_t m_nOwnSlot = -1;
    int32_t m_nSelectionKind = 0;
    int32_t m_nRecordsShown = 0;
    std::vector<AUCTION_INQ_RECORD> m_Records;
    // This window's place in the ledger: its serial, and how many answers it has been sent.
    int32_t m_nSerial = 0;
    int64_t m_nAnswerBase = 0;
    int64_t m_nAnswersSeen = 0;
    int32_t m_nEpoch = 0;
    int32_t m_bHeaderShown = 1;
    CFont m_Font;
};
