// The security graph's share on worker thread 6: the chart data service's socket and the
// assembly of its reply. The window (on the GUI thread) posts it commands; it posts back notices
// that hand the finished reply's records over, so no array is ever shared between the threads.
// It never waits in a loop of its own: a block that arrives in pieces is completed on later
// read notifications, so the thread's other messages and the window's time-out run meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "indices/tcpserviceclient.h"
#include "platform/messages.h"
#include "wire/chartprotocol.h"

// Window to worker: lParam a CHART_COMMAND the worker owns from then on.
inline constexpr UINT WM_CHART_COMMAND = WM_USER + 740;
// Worker to window: lParam a CHART_NOTICE the window owns from then on.
inline constexpr UINT WM_CHART_NOTICE = WM_USER + 741;

inline constexpr const char* kTextConnecting = "Connecting...";
inline constexpr const char* kTextProcessing = "Processing ...";
inline constexpr const char* kTextSendFailed = "Error in sending data";
inline constexpr const char* kTextNoRecordsFound = "No records found";
inline constexpr const char* kTextReplyCut = "Too many records: only the first 200000 are shown";

struct CHART_COMMAND {
    enum Kind { Initialize, Request, Close } kind = Close;
    // Initialize: the service's address and port, and the window that gets the notices.
    std::string address;
    std::string port;
    HWND window = nullptr;
    // Request: the record to send and the window's number for it (echoed in the notices).
    CHART_REQUEST request{};
    int serial = 0;
};

struct CHART_NOTICE {
    enum Kind {
        Status,       // text for the status field; the request goes on
        Box,          // a box with text; the connect failed and the request is over
        ServiceDown,  // a box with text; the socket is closed and the request is over
        SendFailed,   // the request could not be sent: over
        NoRecords,    // status 2: over
        Complete,     // the last block: records hold the reply
        Cut,          // the reply passed the bound: records hold its first part; the socket is closed
    } kind = Status;
    int serial = 0;
    std::string text;
    ChartRecords records;
};

// Posts an owned command or notice; freed here when the target is gone.
bool PostChartCommand(HWND worker, std::unique_ptr<CHART_COMMAND> command);
bool PostChartNotice(HWND window, std::unique_ptr<CHART_NOTICE> notice);

class CSecGraphWorker : public CWnd, private CTCPServiceClient::Owner {
public:
    CSecGraphWorker() = default;
    ~CSecGraphWorker() override;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    const CTCPServiceClient& Client() const { return m_client; }

private:
    void OnCommand(const CHART_COMMAND& command);
    // Sends the waiting request record.
    void SendChartRequest();
    // A read notification: reads what is there of the block in progress, processes it if whole.
    void OnReceiveReady();
    // true when the block is whole in the buffer.
    bool ReceiveReplyBlock();
    void ProcessReplyBlock();
    // Ends the request in progress on this side (the window learns of it by a notice).
    void ResetRequestState();
    void Notify(CHART_NOTICE::Kind kind, const std::string& text = {});

    void OnServiceConnected() override;
    void OnServiceReadable() override;
    void OnServiceBox(const char* text) override;
    void OnServiceDown(const char* text) override;

    CTCPServiceClient m_client;
    HWND m_hWindow = nullptr;
    // The request waiting for the connection, and the one whose reply is being read.
    bool m_bPending = false;
    CHART_REQUEST m_request{};
    int m_nSerial = 0;
    bool m_bActive = false;
    ChartRecords m_records;
    CHART_REPLY_BLOCK m_block{};
    int m_nFilled = 0;  // bytes of m_block received so far
};
