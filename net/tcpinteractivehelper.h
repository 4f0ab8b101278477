// Framing, send credit, pending frames and receive state of one interactive TCP connection.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/tcpvalidator.h"
#include "net/vxperrordlg.h"
#include "platform/wintypes.h"

class CTCPInteractive;

// A frame waiting for credit: a movable block of at least 512 bytes of frame followed by the
// next cell's handle. A longer frame gets a longer cell.
inline constexpr int kPendingCellFrame = 512;
inline constexpr int kPendingCellSize = kPendingCellFrame + 4;
// Bytes taken from the socket by one read at most: many frames for one system call.
inline constexpr size_t kReceiveBufferLength = 64 * 1024;

class CTCPInteractiveHelper {
public:
    CTCPInteractiveHelper(CTCPInteractive* transport, int market);
    ~CTCPInteractiveHelper();
    CTCPInteractiveHelper(const CTCPInteractiveHelper&) = delete;
    CTCPInteractiveHelper& operator=(const CTCPInteractiveHelper&) = delete;

    // Frames a request (header already in network order) and sends or queues it: 1, 0 when the
    // write failed, -1 when the request was refused before a byte was written (bad length).
    int SendFramed(const uint8_t* msg, int length);
    // Mode 1: a new frame (frame, len); mode 2: release waiting frames while credit lasts. 1 or 0.
    int SendWithCredit(int mode, uint8_t* frame = nullptr, int len = 0);
    // 0 failure, 1 a message in out (bodyLen bytes), 2 nothing to deliver (no whole frame yet),
    // 3 a credit frame was taken.
    int ReceiveValidated(uint8_t* out, int* bodyLen);
    // One frame (everything after the length field) over one or more notifications. The socket
    // is read into a buffer many frames at a time; a frame is taken from it whole.
    int ReceiveMessage(uint8_t* out, int* frameLen);
    // A read notice begins: the socket is read again when the buffer has no whole frame.
    void BeginReading() { m_bSocketDrained = false; }
    // The buffer holds a whole frame, or a length that refuses the stream: something to take
    // without a further read.
    bool HasBufferedFrame() const;
    // Marks a stretch of code taking frames of this connection; a notice meanwhile (a box runs
    // this thread's messages) is left to it.
    bool IsReceiving() const { return m_bReceiving; }
    void SetReceiving(bool on) { m_bReceiving = on; }
    void OnCreditMessage(const uint8_t* body, int bodyLen);
    // The user pressed Cancel in the wait dialog: the oldest waiting frame is dropped (the
    // dealer is told when it was an order).
    void OnDialogCancel();
    // The order requests among the frames waiting for credit, oldest first.
    std::vector<std::string> DescribeWaitingOrders() const;

    BOOL AddMessageToPendingList(const uint8_t* frame, int len);
    // Takes the oldest waiting frame into out (capacity bytes); its length in frameLen (0 when
    // the cell was unusable). Returns the number still waiting.
    int GetMessageFromList(uint8_t* out, int capacity, int* frameLen);
    void DeleteList();

    SHORT GetCredit() const { return m_nCredit; }
    // Another request waits behind the one being framed: its write may be held for it.
    void SetMoreFollows(bool more) { m_bMoreFollows = more; }
    bool IsAwaitingFirstCredit() const { return m_bFirstCredit; }
    // Requests wait on a connected link that has had no credit yet.
    void ShowWaitDialog();
    // The transport closed the connection while this object's code may still be on the stack:
    // from now on it writes nothing, reports nothing and tells no window of credit.
    void Retire();
    bool IsRetired() const { return m_bRetired; }
    int GetPendingCount() const { return m_nPendingCount; }
    const CTCPValidator& GetValidator() const { return m_validator; }
    const CVXPErrorDlg& GetDialog() const { return m_dlg; }

    // Window types told of a new credit, in order; only the first that has a window is told, and
    // the windows that drain queues of their own always: the order entry window (the order
    // requests), the give-up trades, the multiple-trade dialogs, the order limits page and the
    // bulk trade modification and cancellation dialogs.
    static constexpr int kCreditWindowTypes[9] = {17, 44, 51, 23, 70, 52, 79, 80, 20};
    static constexpr int kOrderEntryWindowType = 20;
    static constexpr int kQueueWindowTypes[6] = {kOrderEntryWindowType, 23, 70, 52, 79, 80};

private:
    // Numbers the frame and writes it whole; credit lowered by 1. 1, or 0 after showing the error.
    int WriteFrame(uint8_t* frame, int len);
    void LogReadFailure(int error, const char* text);
    // A failure of this helper's link, before its box: the link takes no more reads or writes.
    void MarkLinkFailed();
    // One recv of up to len bytes at at: the bytes taken, 0 when none are there yet, -1 when the
    // read failed or the host closed (logged; with a box on a close when boxOnClose).
    ssize_t ReceiveSome(int fd, uint8_t* at, size_t len, const char* failText, const char* closedText,
                        bool boxOnClose);
    void ResetReceive();
    // Appends what one read brings to the buffer: the bytes taken, 0 when none are there, -1 on
    // failure (see ReceiveSome).
    ssize_t ReadMore(int fd, const char* failText, const char* closedText, bool boxOnClose);

    CVXPErrorDlg m_dlg;
    int m_nMarket;
    // Receive state: bytes read and not yet taken as frames lie in [m_nInStart, m_nInEnd).
    std::unique_ptr<uint8_t[]> m_pInBuffer;
    size_t m_nInStart = 0;
    size_t m_nInEnd = 0;
    // A read of this notice found no more bytes waiting.
    bool m_bSocketDrained = false;
    bool m_bReceiving = false;
    // Send state.
    int m_nSendLength = 0;
    uint8_t m_sendBuffer[kFrameBufferLength] = {};
    CTCPInteractive* m_pTransport;
    CTCPValidator m_validator;
    HGLOBAL m_hPendingHead = nullptr;
    HGLOBAL m_hPendingTail = nullptr;
    int m_nPendingCount = 0;
    SHORT m_nCredit = 0;
    bool m_bFirstCredit = true;
    bool m_bRetired = false;
    bool m_bMoreFollows = false;
};
