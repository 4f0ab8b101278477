// CReportWnd: the hidden report window (window type 42). The logon window's start record becomes
// the report request 1900 on the market's report connection; the host's answer 1901 goes back to
// the logon window. After an accepted 1901 the interactive reports arrive on the report
// connection: each message is stored in replay.sto, each finished report is acknowledged by
// echoing its trailer's header, and when the host clears the circuit the store is replayed into
// the market's report object, which writes the files and asks what to print. Bhav copies go to the
// report object as they arrive, but wait while a replay runs. A download ends at the clear or at
// the loss of the report connection; the logon line then names the reports that did not come
// whole. The "Reports Download Status" dialog shows the progress.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/report.h"
#include "reports/reportstatdialog.h"
#include "session/reportstart.h"
#include "winbase/mdichildview.h"

// The report request 1900 and the lengths of its answer 1901 the logon window is given.
inline constexpr int kReportRequestLength = 278;
inline constexpr int kReportReplyLengthCM = 210;
inline constexpr int kReportReplyLengthCO = 278;
// A stored report message: one record of replay.sto.
inline constexpr int kReportRecordSize = 512;
inline constexpr int kReportCacheRecords = 127;
// What a report message carries at least: the header and its record kind.
inline constexpr int kReportMinimumLength = 41;

// Request 1900 of a start record: header in host order (code, length), the body's user id
// big-endian, password (8 blanks when empty), member id and the market's local address
// blank-padded. The password travels in the host's format, as the report connection takes it.
std::array<uint8_t, kReportRequestLength> BuildReportRequest(const REPORT_START_RECORD& start);

class CReportWnd : public CMDIChildView {
public:
    CReportWnd();
    ~CReportWnd() override;

    // The factory's view class of window type 42 ("CReportWnd").
    static void Register();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Shows a text on the logon window's line; with the folder, "Dir:" and the market's reports
    // folder follow it.
    virtual void ShowStatusText(UINT stringId, bool withFolder);
    void ShowText(const std::string& text);

    CReport* GetReport(int market) const { return market >= 0 && market <= 1 ? m_pReports[market].get() : nullptr; }
    CReportStatDialog& StatusDialog() { return *m_pStatus; }
    // The store of the market ("replay.sto" in its reports folder).
    static std::string StorePath(int market);
    int RecordsWritten() const { return m_nRecordsWritten; }
    int MessagesStored() const { return m_nMessagesStored; }

private:
    LRESULT OnReportStart(LPARAM lParam);
    LRESULT OnReportMessage(WPARAM wParam, LPARAM lParam);
    // lost: the report connection went down instead of the host clearing the circuit.
    LRESULT OnReportDownloadDone(bool lost);
    void OnInteractiveReport(const uint8_t* msg, int length, int16_t code);
    void OnBhavCopy(const uint8_t* msg, int length, int16_t code);
    // The download's end told to the dialog and, through its OK, the logon line; the dialog made
    // closable. Said on the logon line at once when the dialog never opened.
    void EndDownload(CReport& report, bool lost, const char* failure);
    bool StoreReportRecord(const uint8_t* msg, int length);
    bool WriteCache();
    bool ReplayStoredRecords();
    void ResetIntactFlags();
    // A report message not taken: released with a line in the log, its report counted incomplete.
    void Refuse(int16_t code, const std::string& why);

    std::unique_ptr<CReport> m_pReports[2];
    std::unique_ptr<CReportStatDialog> m_pStatus;
    int m_nMessageCounter = 0;
    int m_nExpectedCount = 0;
    // The market of the message being handled; the download's own market, kept from its start.
    int16_t m_nMarket = 1;
    int16_t m_nDownloadMarket = 1;
    // The store refused a message: the rest of the download is dropped, and nothing is replayed.
    int m_bStoreFailed = 0;
    // While the replay (and its print question) runs, bhav copies wait: the report object's page
    // and files are the replayed section's.
    int m_bReplaying = 0;
    struct QUEUED_COPY {
        int16_t market;
        int16_t code;
        int length;
        std::array<uint8_t, kReportRecordSize> bytes;
    };
    std::vector<QUEUED_COPY> m_WaitingCopies;
    int m_bBhavInProgress = 0;
    bool m_bBhavWhole = true;
    std::string m_strStorePath;
    int m_bStoreOpen = 0;
    CReportFile m_Store;
    int m_nCached = 0;
    std::vector<std::array<uint8_t, kReportRecordSize>> m_Cache;
    int m_nRecordsWritten = 0;
    int16_t m_nStepsLeft = 0;
    std::string m_strUserId;
    std::string m_strMemberId;
    int m_bHeaderCaptured = 0;
    int m_bFirstStepPending = 0;
    int m_nMessagesStored = 0;
    int16_t m_nStepInterval = 0;
    // Per market: a start was made and its 1901 accepted; the download's records are taken until
    // the circuit is cleared.
    int m_bDownloadOpen[2] = {0, 0};
    int m_bStatusOpen = 0;
};
