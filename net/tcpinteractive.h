// The interactive channel's TCP transport to the local access service.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "net/tcp.h"
#include "net/tcpinteractivehelper.h"
#include "platform/wipe.h"

// The owner window's timer that looks whether paused reads may go on, and its period.
inline constexpr UINT kReadResumeTimer = 300;
inline constexpr UINT kReadResumeCheckMs = 5;
// Frames taken on one socket notice at most; what is left comes with the next notice, after the
// thread's other messages.
inline constexpr int kFramesPerNotice = 512;

class CTCPInteractive : public CTCP {
public:
    CTCPInteractive(CNetworkWindow* owner, int market, const std::string& server, const std::string& port,
                    const std::string& local);
    ~CTCPInteractive() override;

    intptr_t Open() override;
    // Closes the socket and starts a fresh framing object: numbering from 1, credit 0, nothing
    // waiting; requests kept for the connection are dropped. The old framing object may still be
    // on the stack (a box it shows runs nested messages, one of them a sign-off): it is retired,
    // and deleted when the outermost call into framing code returns.
    void Close() override;
    void OnEvent(WPARAM wParam, LPARAM lParam) override;
    // Sends one request (a pool node of length bytes); kept until the first credit while the
    // connection is being made. Refused on a link whose loss is reported and not yet handled.
    BOOL Send(WORD length, LPARAM node) override;
    // Takes one frame, or what has come of it, and routes its message.
    void Receive() override;
    // Takes every complete frame waiting (up to kFramesPerNotice), reading the socket into the
    // framing object's buffer many frames at a time. Reading pauses when the windows the
    // messages went to fall behind: the socket is not watched until their queues have drained,
    // so TCP holds the host back and no message is refused by a full queue. False when frames
    // of this connection are being taken already (a notice inside a box): nothing was done.
    bool ReceiveAvailable();
    // The owner's resume timer: reading goes on once the receivers have drained.
    void OnResumeTimer();
    bool IsReadPaused() const { return m_bReadPaused; }

    // Sends the requests kept while connecting, oldest first (on the first credit).
    void SendRemembered();
    // Cancel in the wait dialog: the oldest request still waiting is dropped. A Cancel of a
    // showing that has ended since (showing names it) comes too late and is ignored.
    void OnDialogCancel(WORD showing);
    // Reports a broken link to the owner (WM_USER+219, lParam = the connection number) and stops
    // listening to the socket. Only the first report of a link counts: from then on nothing is
    // written to it or read from it, and no new connection is made until the owner has taken the
    // notice (TakeLossNotice).
    void ReportLinkLost();
    // The owner's handling of a loss notice: true when it names the current connection (its
    // report is then settled); false for a notice of a connection closed and reopened since.
    bool TakeLossNotice(LPARAM connection) override;
    // A failure was found on the link: from now on nothing is written to it or read from it,
    // also while the failure's box is up (the box runs this thread's loop); the loss itself is
    // reported after the box.
    void MarkLinkFailed();
    bool IsLinkBroken() const { return m_bLossReported || m_bLinkFailed; }

    // Order or spread requests that will never reach the wire: the dealer is told which
    // (ordersnotsent::Tell for this channel's market).
    void TellOrdersNotSent(const std::vector<std::string>& orders, const char* why);

    CTCPInteractiveHelper* GetHelper() const { return m_pHelper.get(); }
    int GetMarket() const { return m_nMarket; }
    HWND GetOwnerHandle() const { return m_hOwner; }
    int WriteBytes(const uint8_t* data, int len, bool more = false) { return WriteAll(data, len, more); }
    int RememberedCount() const { return static_cast<int>(m_remembered.size()); }
    // The wParam of the current socket's notices (tests).
    WPARAM SocketNoticeParam() const { return m_select.NoticeParam(); }

private:
    // Marks a stretch of framing code on the stack; the outermost one deletes retired helpers.
    class HelperScope {
    public:
        explicit HelperScope(CTCPInteractive& t) : m_t(t) { ++m_t.m_nHelperDepth; }
        ~HelperScope();
        HelperScope(const HelperScope&) = delete;
        HelperScope& operator=(const HelperScope&) = delete;

    private:
        CTCPInteractive& m_t;
    };

    // The orders among the requests kept for the connection.
    std::vector<std::string> DescribeRemembered() const;
    // Converts the header, stamps the send time and frames the request: 1 sent or waiting,
    // 0 the write failed (the link is broken), -1 refused before a byte was written. With
    // more, another request waits on the queue and the write may be held for it.
    int SendPrepared(WipedBytes& msg, bool more = false);
    // Another request for the host waits on the channel's queue.
    bool MoreRequestsWaiting() const;
    // What writes held goes, unless a request waiting on the queue will take it along.
    void PushHeldUnlessMoreWaiting();
    void ReleaseRetired();
    // Receive: 1 when a whole frame was taken (whatever became of its message), else 0.
    int ReceiveFrame();
    void PauseReading();
    // Watches the socket again; frames left in the buffer get a notice of their own.
    void ContinueReading();

    int m_nMarket;
    std::unique_ptr<CTCPInteractiveHelper> m_pHelper;
    std::vector<std::unique_ptr<CTCPInteractiveHelper>> m_retired;
    int m_nHelperDepth = 0;
    // Changes at every Close: code that ran nested messages (a box) learns whether the link it
    // worked for still exists.
    uint32_t m_nLinkEpoch = 0;
    bool m_bLossReported = false;
    bool m_bLinkFailed = false;
    bool m_bReadPaused = false;
    std::deque<WipedBytes> m_remembered;
};
