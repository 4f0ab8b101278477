// CReportStatDialog: the modal "Reports Download Status" dialog (template 179) of a report
// download: the market, the user and member ids, a progress bar, one box per interactive report
// and a status line. The report window opens it at the first stored report message and steps its
// bar; the report objects tell it of each finished report with WM_REPORT_EVENT. OK ends the
// download: the logon window is told and the report connection is reset and closed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dialog.h"

inline constexpr const char* kTextReportsBeingDownloaded = "Reports are being Downloaded.Please Wait....";
inline constexpr const char* kTextReportsFinished = "Report Download Finished Successfully....";
inline constexpr const char* kTextReportsNotReadable = "Stored reports could not be read.Contact Support....";
inline constexpr const char* kTextReportsIncomplete = "Reports incomplete.Contact Support....";
// The logon line after a download that did not bring every report whole: this text, then what
// failed ("Open Orders", "Trades", ... or one of the causes below) joined by ", ", then ".".
inline constexpr const char* kTextDownloadIncomplete = "Reports download incomplete: ";
inline constexpr const char* kTextConnectionLost = "report connection lost";
inline constexpr const char* kTextStoreNotRead = "stored reports could not be read";
inline constexpr const char* kTextStoreNotWritten = "reports could not be stored";

class CReportStatDialog : public CDialog {
public:
    CReportStatDialog();

    // Before it opens (and again at the end of a download).
    void SetMarket(int16_t market) { m_nMarket = market; }
    void SetUserTexts(const std::string& userId, const std::string& memberId);
    int NeedsOpening() const { return m_bNeedsOpening; }
    void SetNeedsOpening() { m_bNeedsOpening = 1; }
    int StepCount() const { return m_nRange / m_nStep; }
    void StepBar();
    bool IsBusy() const { return m_bBusy != 0; }
    // The replay found no store to read, or no report finished: the dialog says so and lets the
    // user end the download.
    void ShowReplayFailed() { ShowEnd(kTextReportsNotReadable); }
    void ShowIncomplete() { ShowEnd(kTextReportsIncomplete); }
    // An end text that a report's finish handled afterwards replaces.
    void ShowUntilFinished(const char* text) {
        ShowEnd(text);
        m_bEnded = 0;
    }
    // What OK puts on the logon line; empty: the download's success text.
    void SetLogonText(const std::string& text) { m_strLogonText = text; }
    // Told the dialog's handle once it is open (the report objects post their events to it).
    std::function<void(HWND)> m_OnOpen;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnReportEvent(int kind, int onlyFinished);
    void ShowEnd(const char* text);
    void ShowFields();

    int m_bNeedsOpening = 1;
    int16_t m_nMarket = 1;
    std::string m_strUserId;
    std::string m_strMemberId;
    std::string m_strStatus;
    std::string m_strLogonText;
    // An end text is shown: a report's event handled after it ticks its box and leaves the text.
    int m_bEnded = 0;
    int m_bTicked[5] = {};
    int m_bEventSeen = 0;
    int16_t m_nRange = 400;
    int16_t m_nStep = 10;
    int m_bBusy = 1;
};
