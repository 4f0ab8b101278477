// The host's market inquiry (1000 answered by 1001) and snap quote (1120 of the CO form answered
// by 1121), from its state of the token's regular lots and the best levels of its book.
#include <algorithm>

#include "testhost/marketdata.h"
#include "testhost/orderdesk.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace {

namespace qf = fields;

constexpr int16_t kInquiryRequestCode = 1000;
constexpr int16_t kInquiryAnswerCode = 1001;
constexpr int16_t kQuoteRequestCode = 1120;
constexpr int16_t kQuoteAnswerCode = 1121;
constexpr size_t kInquiryRequestLength = 46;
constexpr int16_t kInquiryAnswerLength = 144;
constexpr int16_t kQuoteAnswerLength = 78;
// 54 bytes come before the error text, so the length follows the text constant; the snap quote's
// error, with its 81-byte text, comes to 54 + 81 = 135.
constexpr int16_t kInquiryErrorLength = 54 + static_cast<int16_t>(kHostErrorTextLength);
constexpr size_t kQuoteErrorText = 81;
constexpr int16_t kQuoteErrorLength = 54 + static_cast<int16_t>(kQuoteErrorText);
constexpr uint8_t kQuoteMarkBit = 0x20;

}  // namespace

// Returns false when the message is not one of the two requests, or has the wrong length, and
// nothing is sent; returns true once an answer or an error answer has gone out. The name's
// "Locked" is a precondition: the caller holds m_lock, which this method does not take itself.
bool CTestHost::AnswerMarketInquiryLocked(const Bytes& request) {
    const int16_t code = qf::I16(request, 10);
    if (code != kInquiryRequestCode && code != kQuoteRequestCode) return false;
    const bool quote = code == kQuoteRequestCode;
    const std::string what = quote ? "snap quote request: " : "market inquiry request: ";
    // A fault is only recorded. The length check is the one that also stops the answer; a wrong
    // market type or wrong symbol bytes are noted and the request is still served.
    auto fault = [&](const std::string& line) { OrderFaultLocked(what + line); };
    if (request.size() != kInquiryRequestLength) {
        fault("length " + std::to_string(request.size()) + ", not " + std::to_string(kInquiryRequestLength) +
              (quote ? " (the host serves the CO form only)" : ""));
        return false;
    }
    const int32_t token = qf::I32(request, 40);
    if (const int16_t type = qf::I16(request, 44); type < 1 || type > 4)
        fault("market type " + std::to_string(type) + ", not 1 to 4");
    // The symbol is compared only when a market is set and it lists the token; otherwise the
    // header bytes go unchecked here, and the unknown-token test further down decides the answer.
    if (const ContractLine* c = m_pMarket ? m_pMarket->FindContract(token) : nullptr) {
        // The symbol's first two characters; a one-character symbol leaves the second 0.
        std::string expected = c->symbol.substr(0, 2);
        // Padding to two makes expected[1] readable for a one-character symbol: "M" is compared as
        // 'M' followed by a zero byte.
        expected.resize(2, '\0');
        if (request[8] != static_cast<uint8_t>(expected[0]) || request[9] != static_cast<uint8_t>(expected[1]))
            fault("token " + std::to_string(token) + ": header bytes 8-9 are not the symbol's first two characters");
    }
    // Must come before the market data is read, so that the figures below take in the trades made
    // up to this request.
    SyncTradesLocked();
    // Both answers and both errors leave through here. The answer is taken by value, so time and
    // sequence are stamped on the copy that is written, and the sequence is taken just before the
    // write.
    auto send = [&](Bytes answer) {
        qf::Put32(answer, 4, HostNow());
        StampSequenceLocked(answer);
        WriteFrameLocked(answer, FrameFault::None);
        return true;
    };
    if (!IsKnownTokenLocked(token)) {
        if (!quote) return send(BuildErrorAnswer(kInquiryAnswerCode, kInquiryErrorLength, kErrorUnknownToken, kDepthTextUnknownToken));
        // The snap quote's text is blank-padded.
        std::string text = kDepthTextUnknownToken;
        text.resize(kQuoteErrorText, ' ');
        return send(BuildErrorAnswer(kQuoteAnswerCode, kQuoteErrorLength, kErrorUnknownToken, text));
    }
    // One level per side is enough, as both answers read only buy[0] and sell[0].
    const TokenMarketData d = MarketDataLocked(token, 1);
    if (quote) {
        Bytes m = BuildHostMessage(kQuoteAnswerCode, kQuoteAnswerLength);
        qf::Put32(m, 40, token);
        qf::Put16(m, 44, d.book);
        qf::Put16(m, 46, d.status);
        // The mark shares its byte with the indicator: the 0x20 bit is or-ed in, so the
        // indicator's other bits stay as they were.
        m[48] = static_cast<uint8_t>(d.IndicatorByte() | (d.marked ? kQuoteMarkBit : 0));
        qf::Put32(m, 50, d.buy[0].quantity);
        qf::Put32(m, 54, d.buy[0].price);
        qf::Put32(m, 58, d.sell[0].quantity);
        qf::Put32(m, 62, d.sell[0].price);
        qf::Put32(m, 66, d.lastPrice);
        qf::Put32(m, 70, d.volume);
        qf::Put32(m, 74, d.openInterest);
        return send(m);
    }
    Bytes m = BuildHostMessage(kInquiryAnswerCode, kInquiryAnswerLength);
    qf::Put32(m, 40, token);
    qf::Put16(m, 44, d.book);
    qf::Put16(m, 46, d.status);
    qf::Put32(m, 48, d.volume);
    qf::Put32(m, 52, d.lastPrice);
    m[56] = static_cast<uint8_t>(d.ChangeIndicator());
    m[57] = ' ';
    qf::Put32(m, 60, d.lastQuantity);
    qf::Put32(m, 64, d.lastTime);
    qf::Put32(m, 68, d.close);
    qf::Put32(m, 72, d.open);
    qf::Put32(m, 76, d.high);
    qf::Put32(m, 80, d.low);
    qf::Put32(m, 84, d.lifeHigh);
    qf::Put32(m, 88, d.lifeLow);
    qf::Put32(m, 92, d.buy[0].orders);
    qf::Put32(m, 96, d.buy[0].price);
    qf::Put32(m, 100, d.buy[0].quantity);
    qf::Put32(m, 104, d.sell[0].orders);
    qf::Put32(m, 108, d.sell[0].price);
    qf::Put32(m, 112, d.sell[0].quantity);
    const int32_t oi[7] = {d.openInterestOpen, d.openInterestClose,    d.openInterest,       d.openInterestHigh,
                           d.openInterestLow,  d.openInterestLifeHigh, d.openInterestLifeLow};
    // Seven four-byte figures from 116: the last starts at 116 + 24 = 140 and ends at 144, the
    // full answer length. The order of the array is the order on the wire.
    for (size_t i = 0; i < 7; ++i) qf::Put32(m, 116 + 4 * i, oi[i]);
    // The cut applies to the next full 1001 and is then cleared. Snap quotes and error answers
    // return earlier and leave it waiting; a length of 144 or more changes nothing.
    if (m_nCutMarketInquiry > 0 && m_nCutMarketInquiry < kInquiryAnswerLength) {
        m.resize(static_cast<size_t>(m_nCutMarketInquiry));
        // The length field is rewritten to match, so a cut to 100 goes out as a 100-byte message
        // that also says 100.
        qf::Put16(m, 38, m_nCutMarketInquiry);
        m_nCutMarketInquiry = 0;
    }
    return send(m);
}

// Sets the length for one coming inquiry answer; a second call before that answer replaces the
// first, and 0 withdraws it.
void CTestHost::CutNextMarketInquiry(int16_t length) {
    std::lock_guard guard(m_lock);
    m_nCutMarketInquiry = length;
}

}  // namespace testhost
