#include "net/tcpinteractivehelper.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/wire.h"
#include "net/globalchain.h"
#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "net/networkprotocol.h"
#include "net/socketselect.h"
#include "net/tcpinteractive.h"
#include "platform/globalmem.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

namespace {

// While the rest of a frame is awaited the thread waits in 1 ms steps, this many at most, then
// returns to its message loop and finishes the frame on the next notification.
constexpr int kMissingBytePasses = 20;


}  // namespace

CTCPInteractiveHelper::CTCPInteractiveHelper(CTCPInteractive* transport, int market)
    : m_nMarket(market), m_pTransport(transport) {}

CTCPInteractiveHelper::~CTCPInteractiveHelper() {
    DeleteList();
    m_dlg.Close();
}

int CTCPInteractiveHelper::SendFramed(const uint8_t* msg, int length) {
    uint8_t frame[kFrameBufferLength];
    std::memset(frame, 0, sizeof frame);
    // A request refused here has not touched the link: only that request is lost.
    if (length < 0 || length > kMaxFrameBody) {
        AfxMessageBox("Invalid Packet Length");
        AfxMessageBox("Error in Generating Length");
        return -1;
    }
    std::memcpy(frame + kFramePrefixLength, msg, static_cast<size_t>(length));
    const int total = m_validator.GenerateLength(frame, length);
    if (total < 0) {
        AfxMessageBox("Error in Generating Length");
        return -1;
    }
    if (m_validator.GenerateChecksum(frame, total) != 1) {
        AfxMessageBox("Error in generating checksum");
        return -1;
    }
    // The sequence number is given when the frame is written, so that frames waiting for credit
    // keep their place and a cancelled one leaves no hole.
    if (SendWithCredit(1, frame, total) != 1) {
        AfxMessageBox("Error in sending data");
        return 0;
    }
    return 1;
}

int CTCPInteractiveHelper::WriteFrame(uint8_t* frame, int len) {
    if (m_bRetired || m_pTransport->IsLinkBroken()) return 0;  // the loss is being handled already
    m_validator.GenerateSequenceNumber(frame);
    std::memcpy(m_sendBuffer, frame, static_cast<size_t>(len));
    m_nSendLength = len;
    const int error = m_pTransport->WriteBytes(m_sendBuffer, len);
    m_nSendLength = 0;
    if (error != 0) {
        MarkLinkFailed();
        AfxMessageBox(std::to_string(error));
        return 0;
    }
    --m_nCredit;
    return 1;
}

int CTCPInteractiveHelper::SendWithCredit(int mode, uint8_t* frame, int len) {
    if (mode == 1) {
        // A new frame never overtakes frames already waiting.
        if (m_nCredit > 0 && m_nPendingCount == 0) return WriteFrame(frame, len);
        AddMessageToPendingList(frame, len);
        if (!m_bRetired) m_dlg.Show(m_pTransport->GetOwnerHandle());
        return 1;
    }
    uint8_t cell[kFrameBufferLength];
    while (!m_bRetired && m_nCredit > 0 && m_nPendingCount > 0) {
        int frameLen = 0;
        GetMessageFromList(cell, sizeof cell, &frameLen);
        if (frameLen != 0 && WriteFrame(cell, frameLen) != 1) return 0;
    }
    if (m_nPendingCount == 0) m_dlg.Close();
    return 1;
}

void CTCPInteractiveHelper::ShowWaitDialog() { m_dlg.Show(m_pTransport->GetOwnerHandle()); }

void CTCPInteractiveHelper::Retire() {
    m_bRetired = true;
    m_dlg.Close();
}

void CTCPInteractiveHelper::OnDialogCancel() {
    if (!m_dlg.IsOpen()) return;
    m_dlg.MarkCancelled();
    if (m_nPendingCount > 0) {
        uint8_t cell[kFrameBufferLength];
        int frameLen = 0;
        GetMessageFromList(cell, sizeof cell, &frameLen);
    }
}

void CTCPInteractiveHelper::OnCreditMessage(const uint8_t* body, int bodyLen) {
    if (bodyLen < kHostHeaderLength + 2) return;
    m_nCredit = static_cast<SHORT>(ReadBE16(body + kHostHeaderLength));
    if (SessionExists()) gApp.m_Utility.SetSendCredit(m_nMarket, m_nCredit);
    if (m_bFirstCredit) {
        m_bFirstCredit = false;
        // Its boxes can run a nested sign-off that closes this connection.
        m_pTransport->SendRemembered();
        if (m_bRetired) return;
    }
    if (m_nPendingCount > 0 && SendWithCredit(2) != 1 && !m_bRetired) m_pTransport->ReportLinkLost();
    if (m_bRetired) return;
    if (m_nPendingCount == 0) m_dlg.Close();
    if (!SessionExists()) return;
    for (int type : kCreditWindowTypes) {
        HWND h = gApp.GetWindowHandle(type, 0);
        if (!h) continue;
        ::PostMessage(h, WM_SEND_CREDIT, static_cast<WPARAM>(m_nMarket), static_cast<LPARAM>(m_nCredit));
        break;
    }
}

void CTCPInteractiveHelper::LogReadFailure(int error, const char* text) {
    char line[128];
    std::snprintf(line, sizeof line, "%d %s", error, text);
    GetNetEnvironment().LogApplicationError(line);
}

void CTCPInteractiveHelper::MarkLinkFailed() {
    if (!m_bRetired) m_pTransport->MarkLinkFailed();  // a retired helper's link is gone already
}

void CTCPInteractiveHelper::ResetReceive() {
    m_nRecvLength = 0;
    m_nRecvMissing = 0;
    m_nLengthBytes = 0;
}

ssize_t CTCPInteractiveHelper::ReceiveSome(int fd, uint8_t* at, size_t len, const char* failText,
                                           const char* closedText, bool boxOnClose) {
    const ssize_t n = ::recv(fd, at, len, 0);
    if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) return 0;
        LogReadFailure(WsaErrorFromErrno(errno), failText);
        return -1;
    }
    if (n == 0) {
        LogReadFailure(0, closedText);
        MarkLinkFailed();
        if (boxOnClose) AfxMessageBox("Connection closed by host");
        return -1;
    }
    return n;
}

int CTCPInteractiveHelper::ReceiveMessage(uint8_t* out, int* frameLen) {
    const int fd = m_pTransport->GetSocket();
    if (m_nRecvLength == 0) {
        const ssize_t n = ReceiveSome(fd, m_lengthField + m_nLengthBytes, static_cast<size_t>(2 - m_nLengthBytes),
                                      "Receive Block1 Failed", "Receive Block2 Failed", true);
        if (n <= 0) return n == 0 ? 2 : 0;
        m_nLengthBytes += static_cast<int>(n);
        if (m_nLengthBytes < 2) return 2;  // the other length byte comes with the next notification
        const int length = ReadBE16(m_lengthField);
        // A frame too short to hold its prefix is refused as well.
        if (length < kFramePrefixLength || length > kMaxFrameLength) {
            LogReadFailure(0, "Receive Block5 Failed");
            ResetReceive();
            return 0;
        }
        m_nRecvLength = static_cast<uint16_t>(length);
        m_nRecvMissing = static_cast<uint16_t>(length - 2);
    }
    const int have = m_nRecvLength - 2 - m_nRecvMissing;
    ssize_t n = ReceiveSome(fd, m_recvBuffer + have, m_nRecvMissing, "Receive Block3 Failed", "Receive Block4 Failed",
                            false);
    if (n <= 0) return n == 0 ? 2 : 0;
    m_nRecvMissing = static_cast<uint16_t>(m_nRecvMissing - n);
    for (int pass = 0; m_nRecvMissing > 0 && pass < kMissingBytePasses; ++pass) {
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, 1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            LogReadFailure(WsaErrorFromErrno(errno), "Receive Block5-1 Failed");
            return 0;
        }
        if (ready == 0) continue;
        const int at = m_nRecvLength - 2 - m_nRecvMissing;
        n = ReceiveSome(fd, m_recvBuffer + at, m_nRecvMissing, "Receive Block3-1 Failed", "Receive Block4-1 Failed",
                        false);
        if (n < 0) return 0;
        if (n == 0) continue;
        m_nRecvMissing = static_cast<uint16_t>(m_nRecvMissing - n);
    }
    if (m_nRecvMissing > 0) return 2;
    const int len = m_nRecvLength - 2;
    std::memcpy(out, m_recvBuffer, static_cast<size_t>(len));
    *frameLen = len;
    ResetReceive();
    return 1;
}

int CTCPInteractiveHelper::ReceiveValidated(uint8_t* out, int* bodyLen) {
    uint8_t frame[kFrameBufferLength];
    int frameLen = 0;
    const int rc = ReceiveMessage(frame, &frameLen);
    if (rc != 1) return rc;
    // frame: sequence number (4), digest (16), body.
    if (!m_validator.ValidateSequenceNumber(ReadBE32(frame))) {
        MarkLinkFailed();
        AfxMessageBox("Error in Validating Sequence No");
        return 0;
    }
    const uint8_t* body = frame + 20;
    const int len = frameLen - 20;
    if (!m_validator.ValidateChecksum(body, len, frame + 4)) {
        MarkLinkFailed();
        AfxMessageBox("Error in  Validating CheckSum");
        return 0;
    }
    if (len >= kHostHeaderLength && static_cast<int16_t>(ReadBE16(body + 10)) == TC_SEND_CREDIT) {
        OnCreditMessage(body, len);
        return 3;
    }
    std::memcpy(out, body, static_cast<size_t>(len));
    *bodyLen = len;
    return 1;
}

BOOL CTCPInteractiveHelper::AddMessageToPendingList(const uint8_t* frame, int len) {
    const int capacity = std::max(len, kPendingCellFrame);
    HGLOBAL cell = GlobalAlloc(GHND, static_cast<size_t>(capacity) + 4);
    if (!cell) {
        AfxMessageBox("Error in allocating memory in AddMessageToPendingList ");
        return 0;
    }
    if (GlobalFlags(cell) & GMEM_DISCARDABLE) AfxMessageBox("Block is discardable (AddMessageToPendingList)");
    auto* p = static_cast<uint8_t*>(GlobalLock(cell));
    if (!p) {
        GlobalFree(cell);
        return 0;
    }
    std::memcpy(p, frame, static_cast<size_t>(len));
    GlobalUnlock(cell);
    if (m_hPendingTail) {
        auto* tail = static_cast<uint8_t*>(GlobalLock(m_hPendingTail));
        if (tail) {
            const uint32_t bits = HandleToField(cell);
            std::memcpy(tail + GlobalSize(m_hPendingTail) - 4, &bits, 4);
            GlobalUnlock(m_hPendingTail);
        }
    } else {
        m_hPendingHead = cell;
    }
    m_hPendingTail = cell;
    ++m_nPendingCount;
    return 1;
}

int CTCPInteractiveHelper::GetMessageFromList(uint8_t* out, int capacity, int* frameLen) {
    *frameLen = 0;
    if (!m_hPendingHead) {
        m_nPendingCount = 0;
        return 0;
    }
    HGLOBAL cell = m_hPendingHead;
    char text[96];
    const size_t size = GlobalSize(cell);
    const char* error = nullptr;
    if (GlobalFlags(cell) & GMEM_DISCARDED) {
        error = "Block has been discarded ";
    } else if (size < static_cast<size_t>(kPendingCellSize)) {
        std::snprintf(text, sizeof text, "Error in GlobalSize (GetMessageFromList) %d", static_cast<int>(size));
        error = text;
    }
    auto* p = error ? nullptr : static_cast<uint8_t*>(GlobalLock(cell));
    if (!p) {
        AfxMessageBox(error ? error : "Error in GlobalLock (GetMessageFromList)");
        // An unusable cell cannot tell where the rest is: the list is given up.
        GlobalFree(cell);
        m_hPendingHead = m_hPendingTail = nullptr;
        m_nPendingCount = 0;
        return 0;
    }
    const int cellFrame = static_cast<int>(size) - 4;
    const int len = ReadBE16(p);
    if (len > 0 && len <= cellFrame && len <= capacity) {
        std::memcpy(out, p, static_cast<size_t>(len));
        *frameLen = len;
    }
    uint32_t next = 0;
    std::memcpy(&next, p + cellFrame, 4);
    GlobalUnlock(cell);
    GlobalFree(cell);
    m_hPendingHead = FieldToHandle(next);
    if (!m_hPendingHead) m_hPendingTail = nullptr;
    if (--m_nPendingCount < 0 || !m_hPendingHead) m_nPendingCount = m_hPendingHead ? m_nPendingCount : 0;
    return m_nPendingCount;
}

void CTCPInteractiveHelper::DeleteList() {
    while (m_hPendingHead) {
        HGLOBAL cell = m_hPendingHead;
        const size_t size = GlobalSize(cell);
        auto* p = size >= static_cast<size_t>(kPendingCellSize) ? static_cast<uint8_t*>(GlobalLock(cell)) : nullptr;
        uint32_t next = 0;
        if (p) {
            std::memcpy(&next, p + size - 4, 4);
            GlobalUnlock(cell);
        } else {
            char text[96];
            if (size < static_cast<size_t>(kPendingCellSize))
                std::snprintf(text, sizeof text, "Error in GlobalSize (DeleteList) %d", static_cast<int>(size));
            else
                std::snprintf(text, sizeof text, "Error in GlobalLock (DeleteList)");
            AfxMessageBox(text);
        }
        GlobalFree(cell);
        m_hPendingHead = FieldToHandle(next);
    }
    m_hPendingTail = nullptr;
    m_nPendingCount = 0;
}
