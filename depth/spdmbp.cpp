/*
 * Runs the inquiry for a two-leg spread and feeds the spread window through ISpreadMbpWindow.
 * StartSpreadInquiry gives the window the legs, then either a stored record or a status text
 * followed by a request to the host. The window is filled first and opened by a posted
 * WM_OPEN_WINDOW. HandleAnswer takes a record passed to the helper and accepts it only for the
 * pair kept in m_Legs, so an inquiry has to come before it.
 */
#include "depth/spdmbp.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "core/wire.h"
#include "depth/depthrequests.h"
#include "depth/depthwindows.h"
#include "inquiry/cominquirywnd.h"
#include "ldb/razevurodb.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"

namespace {

// A leg is token 4, instrument 6, symbol 10, expiry 4, strike 4, option type 2, a zero word 2 and
// "XX" 2, which makes 34. Two legs after the first 44 bytes give the 112 of the request.
constexpr int kSpdMbpLegSize = 34;
constexpr size_t kSpdMbpRequestSize = 112;

// strnlen stops at the field's end, so a field filled to its last character needs no terminator.
std::string SpdMbpText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// A text blank-padded to its width.
void SpdMbpPadded(uint8_t* out, const std::string& text, size_t width) {
    std::memset(out, ' ', width);
    // A longer text is cut to the width, so it cannot run into the next field.
    std::memcpy(out, text.data(), std::min(text.size(), width));
}

void SpdMbpLeg(const INQUIRY_CONTRACT& c, uint8_t* out) {
    WriteBE32(out, static_cast<uint32_t>(c.lToken));
    SpdMbpPadded(out + 4, SpdMbpText(c.cInstrumentName, sizeof c.cInstrumentName), 6);
    SpdMbpPadded(out + 10, SpdMbpText(c.cSymbol, sizeof c.cSymbol), 10);
    const std::string date = SpdMbpText(c.cExpiryDate, sizeof c.cExpiryDate);
    int16_t y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    const int32_t expiry =
        CUtility::AddExpiryTimeOfDay(CUtility::DateTimeTextToSeconds(&y, &m, &d, date.c_str(), &h, &mi, &s, nullptr));
    WriteBE32(out + 20, static_cast<uint32_t>(expiry));
    const std::string strikeText = SpdMbpText(c.cStrikePrice, sizeof c.cStrikePrice);
    const bool noStrike = strikeText == "-1";
    int32_t strike = -1;
    if (!noStrike) {
        std::string digits = strikeText;
        CUtility::PriceTextToDigits(digits);
        strike = static_cast<int32_t>(std::atol(digits.c_str()));
    }
    WriteBE32(out + 24, static_cast<uint32_t>(strike));
    SpdMbpPadded(out + 28, noStrike ? std::string("XX") : SpdMbpText(c.cOptionType, sizeof c.cOptionType), 2);
    WriteBE16(out + 30, 0);
    std::memcpy(out + 32, "XX", 2);
}

}  // namespace

void CSpdMBP::Register() {
    CComInquiryWnd::RegisterHelper(3, [] { return std::make_unique<CSpdMBP>(); });
}

void CSpdMBP::BuildRequest(const INQUIRY_CONTRACT& leg1, const INQUIRY_CONTRACT& leg2, int32_t userId, uint8_t* out) {
    // Bytes that are not written below, such as those between the header and the user id, go out
    // as zero.
    std::memset(out, 0, kSpdMbpRequestSize);
    HOST_MSG_HEADER header{};
    header.nTransactionCode = TC_SPREAD_MBP_REQ;
    header.nMessageLength = static_cast<int16_t>(kSpdMbpRequestSize);
    std::memcpy(out, &header, sizeof header);
    WriteBE32(out + 40, static_cast<uint32_t>(userId));
    SpdMbpLeg(leg1, out + 44);
    SpdMbpLeg(leg2, out + 44 + kSpdMbpLegSize);
}

CWnd* CSpdMBP::TakeWindow(bool freeOnly) {
    // Slot 0 is marked free before the window is made, so that the search below can take the new
    // window.
    if (gApp.GetWindow(WT_SPREAD_MBP_DETAILS, 0) == nullptr) {
        gApp.SetWindowFree(WT_SPREAD_MBP_DETAILS, 0, TRUE);
        CAppFactory().CreateSpdMBPDetails(1);
    }
    CWnd* wnd = gApp.TakeFreeWindow(WT_SPREAD_MBP_DETAILS, WindowInstanceLimit(WT_SPREAD_MBP_DETAILS));
    // With freeOnly set the result stays null when all windows are busy; otherwise the first
    // window is taken over.
    if (wnd == nullptr && !freeOnly) wnd = gApp.GetWindow(WT_SPREAD_MBP_DETAILS, 0);
    return wnd;
}

// The return value tells whether a window was opened. The status is 1 for a stored record, 0 when
// the host was asked and -1 when the request could not go; it also stays 1 when 0 is returned, so
// the return value is read first.
int CSpdMBP::StartSpreadInquiry(const INQUIRY_CONTRACT* legs, int size, int16_t* status) {
    if (status != nullptr) *status = 1;
    // The size is in bytes and must cover two whole contracts, since legs[1] is read below.
    if (!SessionExists() || legs == nullptr || size < static_cast<int>(2 * sizeof(INQUIRY_CONTRACT))) return 0;
    CWnd* wnd = TakeWindow(false);
    auto* window = dynamic_cast<ISpreadMbpWindow*>(wnd);
    if (window == nullptr) {
        AfxMessageBox("No more spread MBP tasks can be started.", MB_OK);
        return 0;
    }
    m_Legs[0] = legs[0];
    m_Legs[1] = legs[1];
    // The window compares the host's answer with these legs, so they are set before the request is
    // sent.
    window->SetSelection(m_Legs[0], m_Legs[1]);
    window->ClearSpreadData();
    ldb_spdmarket_info stored{};
    if (gApp.m_pDB != nullptr && gApp.m_pDB->GetSpdMarketInfo(m_Legs[0].lToken, m_Legs[1].lToken, &stored) == 0) {
        std::memcpy(&m_Data, &stored, sizeof m_Data);
        window->SetStatusText("", 0);
        window->SetSpreadData(m_Data);
        wnd->PostMessage(WM_OPEN_WINDOW, 0, 0);
        return 1;
    }
    // This text stands in the window until an answer for the pair replaces it.
    window->SetStatusText("No spread MBP found for this combination", 1);
    wnd->PostMessage(WM_OPEN_WINDOW, 0, 0);
    if (status != nullptr) *status = 0;
    // Requests go only while the CO session is active.
    if (!DepthRequestsAllowed()) {
        if (status != nullptr) *status = -1;
        return 1;
    }
    uint8_t request[kSpdMbpRequestSize];
    BuildRequest(m_Legs[0], m_Legs[1], gApp.m_MarketSession[1].m_nUserId.Load(), request);
    if (!PostDepthRequest(request, sizeof request) && status != nullptr) *status = -1;
    return 1;
}

int CSpdMBP::HandleAnswer(const uint8_t* msg, int length, int32_t) {
    // A null message shows the data already held in m_Data once more.
    if (msg != nullptr) {
        depth::SpreadBook book;
        if (!SwapSpdMbpRecord(msg, length, book)) return 0;
        // Converted into a local first, so an answer for another pair leaves m_Data as it was.
        SPREAD_MBP_DATA data{};
        ConvertSpreadMbp(book, data, 0);
        if (!SpreadPairMatches(data, m_Legs[0].lToken, m_Legs[1].lToken)) return 0;
        m_Data = data;
    }
    CWnd* wnd = TakeWindow(true);
    auto* window = dynamic_cast<ISpreadMbpWindow*>(wnd);
    if (window == nullptr) return 0;
    window->SetSpreadData(m_Data);
    wnd->PostMessage(WM_OPEN_WINDOW, 0, 0);
    return 1;
}
