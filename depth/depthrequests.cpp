/*
 * Lays out a 48-byte depth request, tests that market 1's session is active and posts the bytes to
 * that market's channel window. The three are separate calls: the post tests only that a session
 * exists, so a caller that needs the active session must check it first, through
 * DepthRequestsAllowed or by its own test.
 */
#include "depth/depthrequests.h"

#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

namespace {
constexpr int kDepthRequestMarket = 1;
constexpr uint16_t kDepthStrCoNotLoggedOn = 61260;
}  // namespace

void BuildDepthRequest(int16_t code, const INQUIRY_CONTRACT& contract, const DEPTH_REQUEST_KEY& key, uint8_t* out) {
    std::memset(out, 0, sizeof(DEPTH_REQUEST));
    HOST_MSG_HEADER header{};
    header.nTransactionCode = code;
    header.nMessageLength = sizeof(DEPTH_REQUEST);
    std::memcpy(out, &header, sizeof header);
    out[8] = static_cast<uint8_t>(contract.cSymbol[0]);
    // A symbol that begins with NUL leaves both bytes zero, whatever follows the NUL in the field.
    out[9] = contract.cSymbol[0] != 0 ? static_cast<uint8_t>(contract.cSymbol[1]) : 0;
    WriteBE32(out + 40, static_cast<uint32_t>(key.lToken));
    WriteBE16(out + 44, static_cast<uint16_t>(key.nBookType));
    WriteBE16(out + 46, static_cast<uint16_t>(key.nAuctionNumber));
}

bool DepthRequestsAllowed() {
    if (SessionExists() && gApp.m_MarketSession[kDepthRequestMarket].m_bActive.Load() == 1) return true;
    CUtility::ShowMessageBox(nullptr, kDepthStrCoNotLoggedOn, MB_OK | MB_ICONWARNING, 0);
    return false;
}

bool PostDepthRequest(const uint8_t* request, size_t length) {
    if (!SessionExists()) return false;
    return gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(kDepthRequestMarket), WM_SEND_TO_HOST, 0, request,
                                       static_cast<WORD>(length)) != 0;
}
