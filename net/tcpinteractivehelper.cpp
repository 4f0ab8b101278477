#include "net/tcpinteractivehelper.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/wire.h"
#include "core/globalchain.h"
#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "net/networkprotocol.h"
#include "net/socketselect.h"
#include "net/tcpinteractive.h"
#include "platform/globalmem.h"
#include "net/ordersnotsent.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/wipe.h"
#include "session/appsession.h"

namespace {

// While the rest of a frame is awaited the thread waits in 1 ms steps, this many at most, then
// returns to its message loop and finishes the frame on the next notification.
constexpr int kMissingBytePasses = 20;

// The order request a whole frame (length field first) carries, as the dealer is told of it.
std::string DescribeFrame(const uint8_t* frame, int frameLen) {
    if (frameLen <= kFramePrefixLength) return {};
    return ordersnotsent::Describe(frame + kFramePrefixLength, static_cast<size_t>(frameLen - kFramePrefixLength));
}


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
    // A request may carry a password: none of the channel's copies outlives its writing.
    ScopedWipe wipeFrame(frame, sizeof frame);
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
    const int error = m_pTransport->WriteBytes(m_sendBuffer, len, m_bMoreFollows);
    m_nSendLength = 0;
    WipeSecret(m_sendBuffer, static_cast<size_t>(len));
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
    ScopedWipe wipeCell(cell, sizeof cell);
    while (!m_bRetired && m_nCredit > 0 && m_nPendingCount > 0) {
        int frameLen = 0;
        GetMessageFromList(cell, sizeof cell, &frameLen);
        if (frameLen != 0 && WriteFrame(cell, frameLen) != 1) {
            m_pTransport->TellOrdersNotSent({DescribeFrame(cell, frameLen)}, ordersnotsent::kWhyLinkLost);
            return 0;
        }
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
        m_pTransport->TellOrdersNotSent({DescribeFrame(cell, frameLen)}, ordersnotsent::kWhyCancelled);
        WipeSecret(cell, sizeof cell);
    }
}

std::vector<std::string> CTCPInteractiveHelper::DescribeWaitingOrders() const {
    std::vector<std::string> out;
    for (HGLOBAL cell = m_hPendingHead; cell != nullptr;) {
        const size_t size = GlobalSize(cell);
        auto* p = size >= static_cast<size_t>(kPendingCellSize) ? static_cast<uint8_t*>(GlobalLock(cell)) : nullptr;
        if (p == nullptr) break;  // the list cannot be followed past an unusable cell
        const int len = ReadBE16(p);
        if (len > 0 && static_cast<size_t>(len) <= size - 4) out.push_back(DescribeFrame(p, len));
        uint32_t next = 0;
        std::memcpy(&next, p + size - 4, 4);
        GlobalUnlock(cell);
        cell = FieldToHandle(next);
    }
    return out;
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
    const auto tell = [this](HWND h) {
        ::PostMessage(h, WM_SEND_CREDIT, static_cast<WPARAM>(m_nMarket), static_cast<LPARAM>(m_nCredit));
    };
    int told = 0;
    for (int type : kCreditWindowTypes) {
        HWND h = gApp.GetWindowHandle(type, 0);
        if (!h) continue;
        tell(h);
        told = type;
        break;
    }
    // The windows that hold queues of their own (the order entry window, the give-up, the
    // multiple-trade and the bulk trade dialogs, the order limits page) hear of every grant, whichever window was told first: a batch must
    // not wait for windows that happen to come earlier in the list to close.
    for (int type : kQueueWindowTypes)
        if (told != type)
            if (HWND h = gApp.GetWindowHandle(type, 0)) tell(h);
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
    m_nInStart = 0;
    m_nInEnd = 0;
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

ssize_t CTCPInteractiveHelper::ReadMore(int fd, const char* failText, const char* closedText, bool boxOnClose) {
    if (!m_pInBuffer) m_pInBuffer = std::make_unique<uint8_t[]>(kReceiveBufferLength);
    if (m_nInStart > 0) {
        // What is left is less than one frame: it moves to the front.
        std::memmove(m_pInBuffer.get(), m_pInBuffer.get() + m_nInStart, m_nInEnd - m_nInStart);
        m_nInEnd -= m_nInStart;
        m_nInStart = 0;
    }
    const size_t room = kReceiveBufferLength - m_nInEnd;
    const ssize_t n = ReceiveSome(fd, m_pInBuffer.get() + m_nInEnd, room, failText, closedText, boxOnClose);
    if (n > 0) {
        m_nInEnd += static_cast<size_t>(n);
        // Less than there was room for: the socket has nothing more just now.
        if (static_cast<size_t>(n) < room) m_bSocketDrained = true;
    } else if (n == 0) {
        m_bSocketDrained = true;
    }
    return n;
}

bool CTCPInteractiveHelper::HasBufferedFrame() const {
    const size_t have = m_nInEnd - m_nInStart;
    if (have < 2) return false;
    const int length = ReadBE16(m_pInBuffer.get() + m_nInStart);
    return length < kFramePrefixLength || length > kMaxFrameLength || have >= static_cast<size_t>(length);
}

int CTCPInteractiveHelper::ReceiveMessage(uint8_t* out, int* frameLen) {
    const int fd = m_pTransport->GetSocket();
    bool waited = false;
    for (;;) {
        const size_t have = m_nInEnd - m_nInStart;
        if (have >= 2) {
            const uint8_t* at = m_pInBuffer.get() + m_nInStart;
            const int length = ReadBE16(at);
            // A frame too short to hold its prefix is refused as well; nothing after a wrong
            // length can be framed, so what was read is dropped with it.
            if (length < kFramePrefixLength || length > kMaxFrameLength) {
                LogReadFailure(0, "Receive Block5 Failed");
                ResetReceive();
                return 0;
            }
            if (have >= static_cast<size_t>(length)) {
                std::memcpy(out, at + 2, static_cast<size_t>(length - 2));
                *frameLen = length - 2;
                m_nInStart += static_cast<size_t>(length);
                if (m_nInStart == m_nInEnd) ResetReceive();
                return 1;
            }
        }
        // No whole frame in the buffer: the socket is read.
        if (have == 0) {
            if (m_bSocketDrained) return 2;  // the notifier tells when more comes
            const ssize_t n = ReadMore(fd, "Receive Block1 Failed", "Receive Block2 Failed", true);
            if (n < 0) return 0;
            if (n == 0) return 2;
            continue;
        }
        // A frame is in progress.
        if (!m_bSocketDrained) {
            const ssize_t n = ReadMore(fd, "Receive Block3 Failed", "Receive Block4 Failed", false);
            if (n < 0) return 0;
            if (n > 0) continue;
        }
        if (waited) return 2;
        // Its rest is awaited a short while, then it is finished on a later notification.
        waited = true;
        bool arrived = false;
        for (int pass = 0; pass < kMissingBytePasses && !arrived; ++pass) {
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, 1);
            if (ready < 0) {
                if (errno == EINTR) continue;
                LogReadFailure(WsaErrorFromErrno(errno), "Receive Block5-1 Failed");
                return 0;
            }
            if (ready == 0) continue;
            m_bSocketDrained = false;
            const ssize_t n = ReadMore(fd, "Receive Block3-1 Failed", "Receive Block4-1 Failed", false);
            if (n < 0) return 0;
            arrived = HasBufferedFrame();
        }
        if (!arrived) return 2;
    }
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
    WipeSecret(p, size);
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
            WipeSecret(p, size);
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
