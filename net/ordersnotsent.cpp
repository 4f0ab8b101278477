/*
 * Turns the body of a dropped request into a short description, then reports such descriptions in
 * the log and in a message box. Describe gives an empty string for a body it does not recognise
 * and Tell skips empty strings, so descriptions can be collected without filtering.
 */
#include "net/ordersnotsent.h"

#include "core/wire.h"
#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "platform/messages.h"
#include "platform/msgbox.h"

namespace ordersnotsent {
namespace {

// Where the order and spread requests (built by the order model) carry what names them to the
// dealer: the 'P' that marks a numbered request, its number, symbol, side and volume.
constexpr size_t kOrderMarkAt = 219;
constexpr size_t kRequestNumberAt = 220;
constexpr size_t kSymbolAt = 64;
constexpr size_t kSymbolWidth = 10;
constexpr size_t kSideAt = 118;
constexpr size_t kVolumeAt = 132;

}  // namespace

std::string Describe(const uint8_t* body, size_t length) {
    // Needs 224 bytes. The number at 220 to 223 is the last field read, so this one test covers
    // the mark, symbol, side and volume too.
    if (body == nullptr || length < kRequestNumberAt + 4 || body[kOrderMarkAt] != 'P') return {};
    std::string symbol(reinterpret_cast<const char*>(body + kSymbolAt), kSymbolWidth);
    // Without a NUL, find gives npos and all ten characters stay.
    symbol = symbol.substr(0, symbol.find('\0'));
    while (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();
    const uint16_t side = ReadBE16(body + kSideAt);
    std::string text = "request " + std::to_string(ReadBE32(body + kRequestNumberAt));
    if (side == 1 || side == 2) text += side == 1 ? " BUY" : " SELL";
    text += " " + std::to_string(static_cast<int32_t>(ReadBE32(body + kVolumeAt))) + " " + symbol;
    return text;
}

void Tell(int market, const std::vector<std::string>& orders, const char* why) {
    std::string list;
    for (const std::string& order : orders)
        if (!order.empty()) list += (list.empty() ? "" : "; ") + order;
    if (list.empty()) return;
    const std::string text = std::string(ChannelMarketName(market)) + ": Order not sent (" + why + "): " + list;
    GetNetEnvironment().LogApplicationError(text);
    // The lambda holds its own copy of text because it may run after Tell has returned.
    if (!platform::PostToGuiThread([text] { AfxMessageBox(text, MB_OK | MB_ICONWARNING); }))
        GetNetEnvironment().LogApplicationError("The dealer could not be told: " + text);
}

}  // namespace ordersnotsent
