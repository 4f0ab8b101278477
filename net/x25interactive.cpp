#include "net/x25interactive.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "core/wire.h"
#include "core/zpmemorymgr.h"
#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "net/networkwindow.h"
#include "net/ordersnotsent.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

namespace {

// The clear of the interactive circuit: cause and diagnostic both given.
constexpr X25_CLEAR_BLOCK kInteractiveClear{2, 100, 100};

}  // namespace

CX25Interactive::CX25Interactive(CNetworkWindow* owner, const std::string& address, const std::string& local,
                                 const std::string& callData, const std::string& server)
    : CX25(owner, address, local, callData, server), m_nMarket(owner != nullptr ? owner->GetMarketIndex() : -1) {}

CX25Interactive::~CX25Interactive() { Close(); }

void CX25Interactive::Close() {
    DropRemembered(ordersnotsent::kWhyLinkLost);
    ClearCircuit(&kInteractiveClear);
}

void CX25Interactive::DropRemembered(const char* why) {
    std::vector<std::string> dropped;
    for (const WipedBytes& msg : m_remembered) dropped.push_back(ordersnotsent::Describe(msg));
    m_remembered.clear();
    ordersnotsent::Tell(m_nMarket, dropped, why);
}

BOOL CX25Interactive::Send(WORD length, LPARAM node) {
    void* data = nullptr;
    if (!gApp.m_Utility.LockMessage(node, &data, 1) || !data) {
        AfxMessageBox("Error while locking");
        return 0;
    }
    if (length > GetPoolNodeCapacity(reinterpret_cast<const POOL_NODE*>(node))) {
        gApp.m_Utility.ReleaseMessage(node, 1);
        AfxMessageBox("Invalid Packet Length");
        return 0;
    }
    // The channel's copy is zeroed when it goes, as the node is when it carried a password.
    WipedBytes msg(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    gApp.m_Utility.ReleaseMessage(node, 1);

    if (IsLossReported() && m_hCircuit != -1) {
        // The circuit is lost and its owner's loss handling is still to come.
        GetNetEnvironment().LogApplicationError("Request not sent: interactive connection lost");
        ordersnotsent::Tell(m_nMarket, {ordersnotsent::Describe(msg)}, ordersnotsent::kWhyLinkLost);
        return 0;
    }
    if (m_hCircuit == -1 || !m_bConnected) {
        // Every request made before the call is answered goes out, in order, when it is.
        m_remembered.push_back(std::move(msg));
        if (m_hCircuit == -1) {
            Initialize();
            if (Open() == 0) DropRemembered(ordersnotsent::kWhyLinkLost);
        }
        return 1;
    }
    return SendNow(msg) == 1 ? 1 : 0;
}

int CX25Interactive::SendNow(WipedBytes& msg) {
    const int length = static_cast<int>(msg.size());
    uint8_t* buffer = m_pCard->allocBuffer(length);
    if (!buffer) {
        AfxMessageBox("Error while alloc");
        ordersnotsent::Tell(m_nMarket, {ordersnotsent::Describe(msg)}, ordersnotsent::kWhyRefused);
        return -1;
    }
    if (length >= kHostHeaderLength) {
        CUtility::SwapHeader(msg.data());
        CUtility::StampSendTime(msg.data());
    }
    std::memcpy(buffer, msg.data(), msg.size());
    if (m_pCard->send(m_hCircuit, buffer, length) != 0) {
        ordersnotsent::Tell(m_nMarket, {ordersnotsent::Describe(msg)}, ordersnotsent::kWhyLinkLost);
        AfxMessageBox("Error in x25send");
        ReportLoss();
        FreeBuffer(buffer);
        return 0;
    }
    return 1;
}

void CX25Interactive::SendRemembered() {
    const int circuit = m_hCircuit;
    while (!m_remembered.empty() && m_hCircuit == circuit && m_hCircuit != -1) {
        WipedBytes msg = std::move(m_remembered.front());
        m_remembered.pop_front();
        const int sent = SendNow(msg);
        if (sent == -1) continue;  // that request only
        if (sent != 1) {
            DropRemembered(ordersnotsent::kWhyLinkLost);
            return;
        }
    }
}

void CX25Interactive::Receive() {
    // A box below runs this thread's loop, which may poll the next completion into m_status.
    const X25_STATUS status = m_status;
    uint8_t* buffer = status.pBuffer;
    switch (status.nCommand) {
    case X25_CMD_CALL:
        m_bConnected = true;
        PostReceive();
        SendRemembered();
        break;
    case 1: PostReceive(); break;
    case X25_CMD_RECEIVE:
        if (status.hCircuit != m_hCircuit) {
            FreeBuffer(buffer);  // of a circuit given up since
            break;
        }
        PostReceive();
        if (buffer && status.nReceived > kX25InteractiveReceive) {
            // Cut by the buffer: longer than any answer the terminal takes, so dropped as one
            // whose length is wrong is.
            GetNetEnvironment().LogApplicationError("Answer of " + std::to_string(status.nReceived) +
                                                     " bytes is longer than an answer can be: dropped");
        } else if (buffer && status.nReceived > 0) {
            Deliver(buffer, status.nReceived);
        }
        FreeBuffer(buffer);
        break;
    case X25_CMD_SEND: FreeBuffer(buffer); break;
    default: FreeBuffer(buffer); break;
    }
}

void CX25Interactive::Deliver(uint8_t* data, int n) {
    // The code and the group length need 14 bytes; a message needs its whole header.
    if (n < 14 || !m_pOwner) return;
    const int16_t code = static_cast<int16_t>(ReadBE16(data + 10));
    if (code == TC_PACKED_GROUP) {
        if (ReadBE16(data + 12) == n) UnpackCompressedGroup(data, n, -1);
        return;
    }
    if (n < kHostHeaderLength || static_cast<int16_t>(ReadBE16(data + 38)) != n) {
        GetNetEnvironment().CountRefusedMessages();
        return;
    }
    CUtility::SwapHeader(data);
    m_pOwner->RouteReceivedMessage(data, n, -1);
}

void CX25Interactive::OnDisconnected() {
    CX25::OnDisconnected();
    DropRemembered(ordersnotsent::kWhyLinkLost);
    ReportLoss();
}
