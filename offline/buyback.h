// CBuyBack: the "Buy Back Trades" window of the CM market. The exchange sends its buy-back records
// once per run on request (1300, answered by 1301 messages of up to six records) and keeps them
// current by the CM broadcast 7211; every record is stored in the common database and the list is
// always filled from there. The main frame makes the window hidden at the first logon; hidden, it
// still stores the broadcasts. Exit and Escape only hide it, so it keeps its contents for the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ldb/records.h"
#include "platform/dialog.h"
#include "wire/buyback.h"

// The session's kept-dialog entry of the window.
inline constexpr int kKeptBuyBack = 40;

inline constexpr const char* kTextBuyBackSending = "Sending Message to Host...";
inline constexpr const char* kTextBuyBackWaiting = "Waiting for Host to reply...";
inline constexpr const char* kTextNoBuyBacks = "No Buy Backs";
inline constexpr const char* kTextBuyBackRequestFailed = "Request not sent - the CM market is not connected.";
inline constexpr const char* kBuyBackReportTitle = "BUY BACK TRADES  REPORT";
inline constexpr const char* kBuyBackReportEnd = "End of BUY BACK TRADES  REPORT";

// A wire record as the stored record: numbers in host order, symbol and series without their
// trailing blanks.
ldb_buyback_info BuyBackFromWire(const uint8_t* wire);
// The thirteen column texts of a stored record, as the list shows them.
std::vector<std::string> BuyBackColumns(const ldb_buyback_info& record);

class CBuyBack : public CDialog {
public:
    explicit CBuyBack(CWidgetWnd* parent = nullptr);
    ~CBuyBack() override;

    // The modeless window, hidden; it enters the window table and the session's kept dialogs.
    BOOL Create();
    // Whether the next show asks the host for every record (set from the start and whenever the
    // window goes; cleared when a download has ended).
    static bool IsDownloadNeeded();
    int ReceivedCount() const { return m_nReceived; }

    BOOL OnInitDialog() override;
    // Enter: only a repaint.
    void OnOK() override;
    // Escape: hidden.
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnShowWindow(BOOL show, UINT status) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    void FillList();
    void OnPrint();

protected:
    void OnDestroy() override;

private:
    // msg: header in host order, body as received; length: the bytes present.
    void OnBuyBackResponse(const uint8_t* msg, int length);
    void OnBuyBackBroadcast(const uint8_t* msg, int length);
    void StoreRecord(const uint8_t* wire);
    void RequestDownload();
    void ShowSelected(int row);

    int m_nReceived = 0;
    bool m_bRegistered = false;
};
