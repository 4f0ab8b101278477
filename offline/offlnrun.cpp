// The sending run of an offline order file: the host's delay between two orders, asked for at the
// run's start and answered at any time.
#include <cstring>

#include "core/wire.h"
#include "offline/offlnordhelper.h"
#include "session/appsession.h"

namespace {

constexpr int kRunMarket = 1;  // the derivatives market's interactive channel
constexpr int kRunFlagAt = 40;
constexpr int kRunCountAt = 42;
constexpr int kDelaySecondsAt = 46;

// The 9020 in host order: run flag 01 00 (low byte first) opening a run, 00 00 closing it, and
// the count of answers handled, big-endian.
bool PostDelayRequest(bool opening, int32_t count) {
    uint8_t request[kDelayTimeLength] = {};
    request[8] = ' ';
    request[9] = ' ';
    const int16_t code = TC_DELAY_TIME_REQ;
    const int16_t length = kDelayTimeLength;
    std::memcpy(request + 10, &code, sizeof code);
    std::memcpy(request + 38, &length, sizeof length);
    request[kRunFlagAt] = opening ? 1 : 0;
    WriteBE32(request + kRunCountAt, static_cast<uint32_t>(count));
    HWND channel = gApp.GetChannelWindowHandle(kRunMarket);
    return channel != nullptr &&
           gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, 0, request, static_cast<WORD>(sizeof request));
}

}  // namespace

int COfflnOrdHelperFO::RequestDelayTime() { return PostDelayRequest(true, 0) ? 1 : 0; }

int COfflnOrdHelperFO::OnHostAnswer(const uint8_t* msg, int length) {
    if (msg == nullptr || length < 12) return 0;
    int16_t code = 0;
    std::memcpy(&code, msg + 10, sizeof code);
    if (code == TC_DELAY_TIME_RESP) {
        if (length < kDelaySecondsAt + 2) return 0;
        m_nSendDelayMs = static_cast<int16_t>(ReadBE16(msg + kDelaySecondsAt)) * 1000;
        return kOfflnDelayAnswer;
    }
    return 0;
}
