// The order request's header, blank-padded texts and the turn of its numbers between host and
// network order: the layout both the terminal's builders and the test host write and read.
#include "wire/orderrequest.h"

#include <algorithm>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"

namespace orderreq {

void WriteHeader(uint8_t* msg, int16_t code, int16_t length, const char* symbol, size_t symbolSize) {
    std::memset(msg, 0, kHostHeaderLength);
    const size_t n = symbol != nullptr ? strnlen(symbol, symbolSize) : 0;
    msg[8] = n >= 1 ? static_cast<uint8_t>(symbol[0]) : ' ';
    msg[9] = n >= 2 ? static_cast<uint8_t>(symbol[1]) : ' ';
    PutHost16(msg, 10, code);
    PutHost16(msg, 38, length);
}

void PutBlankPadded(uint8_t* msg, int at, int width, const char* text, size_t textSize) {
    std::memset(msg + at, ' ', static_cast<size_t>(width));
    if (text != nullptr) std::memcpy(msg + at, text, std::min<size_t>(strnlen(text, textSize), static_cast<size_t>(width)));
}

namespace {

// {offset, width} of the numbers the wire carries big-endian.
struct NumberField {
    int at;
    int16_t width;
};
constexpr NumberField kNumbers[] = {
    {kAuctionStart, 2}, {kAuctionEnd, 2},    {kToken, 4},        {kExpiry, 4},      {kStrike, 4},
    {kCALevel, 2},      {kOrderType, 2},     {kOrderNumber, 8},  {kBook, 2},        {kBuySell, 2},
    {kDisclosed, 4},    {kDisclosedLeft, 4}, {kVolumeLeft, 4},   {kVolume, 4},      {kFilledToday, 4},
    {kPrice, 4},        {kTrigger, 4},       {kGoodTill, 4},     {kEntryTime, 4},   {kMinFill, 4},
    {kLastModified, 4}, {kBranch, 2},        {kTrader, 4},       {kProClient, 2},   {kSystemWord, 2},
    {kExtraValue, 4},   {kExtraFlag, 2},     {kHostEcho, 8},
};

}  // namespace

void SwapOrderRequestNumbers(uint8_t* msg) {
    for (const NumberField& f : kNumbers) CUtility::SwapBytes(msg + f.at, f.width);
}

}  // namespace orderreq
