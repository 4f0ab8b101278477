#include "net/x25broadcast.h"

#include "net/networkwindow.h"
#include "net/udp.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

CX25Broadcast::~CX25Broadcast() { Close(); }

void CX25Broadcast::Close() { ClearCircuit(nullptr); }

BOOL CX25Broadcast::Send(WORD, LPARAM node) {
    AfxMessageBox("MessageSend fn. is not implemented for broadcast");
    gApp.m_Utility.ReleaseMessage(node, 1);
    return 0;
}

void CX25Broadcast::Receive() {
    // A box below runs this thread's loop, which may poll the next completion into m_status.
    const X25_STATUS status = m_status;
    uint8_t* buffer = status.pBuffer;
    switch (status.nCommand) {
    case X25_CMD_CALL:
        // Data unpacked on the previous circuit since the last idle check: some may be lost.
        if (m_bUnpackedData.load() != 0 && m_pOwner) m_pOwner->SendStatusText(kBroadcastLossText);
        PostReceive();
        PostReceive();
        if (m_pOwner) m_pOwner->SetTimer(m_pOwner->IdleTimerId(), kBroadcastIdleMs);
        m_bUnpackedData = 0;
        m_bConnected = true;
        break;
    case 1: PostReceive(); break;
    case X25_CMD_RECEIVE:
        if (status.hCircuit != m_hCircuit) {
            FreeBuffer(buffer);
            break;
        }
        PostReceive();
        // A datagram cut by the buffer is dropped whole, as the UDP transport drops one.
        if (buffer && status.nReceived <= kX25BroadcastReceive) UnpackBroadcastDatagram(buffer, status.nReceived, -1);
        FreeBuffer(buffer);
        break;
    default: FreeBuffer(buffer); break;
    }
}

void CX25Broadcast::OnDisconnected() {
    CX25::OnDisconnected();
    ReportLoss(true);
}
