// The common inquiry window's Enter: the header read and checked leg by leg, the token looked up,
// the helper of the kind started; the host's answers handed to the helper; and the hand-over of a
// selected contract into the spread kinds' header.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/gedit.h"
#include "core/utility.h"
#include "core/wire.h"
#include "inquiry/cominquirywnd.h"
#include "inquiry/cominquiry_shared.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "winbase/mdichild.h"

using cominq::Field;
using cominq::kStrDataNotAvailable;
using cominq::kStrFunctionNotAvailable;

namespace {

constexpr UINT kStrInvalidInstrument = 61219;
constexpr UINT kStrAllFields = 61226;
constexpr UINT kStrSymbol = 61227;
constexpr UINT kStrStrike = 61229;
constexpr UINT kStrInvalidContract = 61230;
constexpr UINT kStrProcessing = 61444;
constexpr UINT kStrLaterExpiry = 61688;
constexpr UINT kStrAuctionNumberNeeded = 10023;
constexpr UINT kStrNotAValidContract = 10060;
constexpr UINT kStrValidAuctionNumber = 65328;

// The codes OnHostData switches on. 1011 and 1021 are also tested there for the contract's token
// before the waiting request is treated as answered.
constexpr int16_t kMarketInquiryAnswer = 1001;
constexpr int16_t kMboAnswer = 1011;
constexpr int16_t kMbpAnswer = 1021;
constexpr int16_t kSpreadMbpAnswer = 1023;

// The cast through unsigned char is needed because toupper is undefined for negative values, which
// a plain char above 127 can become.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// N comes from the array itself, so a call cannot pass a wrong size. Zeroing first and copying at
// most N - 1 characters keeps the field terminated: "ABCD" put into a char[3] leaves "AB" and a
// zero.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// At most n characters of the text.
std::string Head(const std::string& text, size_t n) { return text.substr(0, n); }

// A text shorter than the head does not match, and an empty head matches any text.
bool StartsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

// Exchange seconds of a "DDMMMYYYY" text at the expiry time of day.
int32_t ExpirySeconds(const char* date) {
    // The year, month and day are output slots the conversion asks for; only the seconds it
    // returns are used, with the expiry's time of day added.
    int16_t y = 0, m = 0, d = 0;
    return CUtility::AddExpiryTimeOfDay(CUtility::DateTimeTextToSeconds(&y, &m, &d, date, nullptr, nullptr, nullptr, nullptr));
}

}  // namespace

// ---- Enter ----

void CComInquiryWnd::OnDefaultAction() {
    // Each refusal below returns before the header is locked, so the user can correct the entry at
    // once. The leg code has to be stored before the fields are read, since the reading branches
    // on it.
    if (!SessionExists()) return;
    const bool optionChain = gApp.IsOptionChainActive() != 0;
    // Sets the failure flag on top of what RefuseAt does. Refusals made inside the leg checks go
    // through RefuseAt alone and leave the flag to their caller.
    auto fail = [this](UINT id, int control) {
        RefuseAt(id, control);
        m_bLastAttemptFailed = 1;
    };
    // 1. Leg 1's instrument.
    const std::string instrument = Head(EntryText(IC_INSTRUMENT), 6);
    const int code = CUtility::GetInstrumentNumber(instrument.c_str());
    if (code < 0) return fail(kStrInvalidInstrument, IC_INSTRUMENT);
    // 2. Leg 1's fields.
    m_nLeg1Instrument = code;
    ReadLeg1Fields();
    // The check has already shown its message and moved the focus, so nothing more is said here.
    if (CheckLeg1Fields() == 0) {
        if (optionChain) m_bLastAttemptFailed = 1;
        return;
    }
    // 3. A cash-like market by order is an auction's.
    if (m_nKind == INQ_MBO && code < 101 && Field(m_Contracts[0].cBookTypeName, 14) != "Auction") {
        ShowStatusMessage(kStrFunctionNotAvailable);
        FocusEntry(IC_BOOKTYPE);
        return;
    }
    // 4. Leg 2 of a spread.
    if (IsSpreadKind(m_nKind)) {
        const std::string second = Head(EntryText(IC_LEG2_INSTRUMENT), 6);
        const int code2 = CUtility::GetInstrumentNumber(second.c_str());
        if (code2 < 0) return fail(kStrInvalidInstrument, IC_LEG2_INSTRUMENT);
        m_nLeg2Instrument = code2;
        char date1[16] = {};
        // Leg 1's date is parsed before leg 2's entries are looked at, because the comparison of
        // the expiries below needs it in seconds. A result of 0 means the text is no date.
        if (CUtility::NormalizeDateText(Head(EntryText(IC_EXPIRY), 11).c_str(), date1, 1) == 0)
            return fail(kStrNotAValidContract, IC_EXPIRY);
        const int32_t expiry1 = ExpirySeconds(date1);
        const std::string symbol2 = EntryText(IC_LEG2_SYMBOL);
        const std::string expiryText2 = EntryText(IC_LEG2_EXPIRY);
        // The prompt words count as unfilled. They are refused here because CheckLeg2Fields tests
        // only for empty text.
        if (symbol2.empty() || symbol2 == "SYMBOL") return fail(kStrAllFields, IC_LEG2_SYMBOL);
        if (expiryText2.empty() || expiryText2 == "DDMMMYYYY") return fail(kStrAllFields, IC_LEG2_EXPIRY);
        char date2[16] = {};
        if (CUtility::NormalizeDateText(Head(expiryText2, 11).c_str(), date2, 1) == 0)
            return fail(kStrNotAValidContract, IC_LEG2_EXPIRY);
        // Only an earlier second expiry is refused; two legs with the same expiry pass.
        if (ExpirySeconds(date2) < expiry1) return fail(kStrLaterExpiry, IC_LEG2_EXPIRY);
        ReadLeg2Fields();
        if (CheckLeg2Fields() == 0) return;
    }
    // 5. The start.
    EnableHeaderFields(0);
    // The header is locked from here on. StartInquiry unlocks it when it fails or finishes at
    // once; otherwise OnHostData does so when the answer arrives.
    ShowStatusMessage(kStrProcessing);
    StartInquiry();
}

namespace {

// The market letter of a book-type name.
const char* LetterOfBook(const std::string& book) {
    // The match is exact, and any other name, an empty one included, gives "N".
    if (book == "Auction") return "A";
    if (book == "Retail Debt") return "D";
    if (book == "Odd Lot") return "O";
    return "N";
}

}  // namespace

// The contract's symbol must be filled in first, as it decides the number of decimals. False means
// the formatted strike did not fit; the typed text is then kept, and the callers record the fact
// in m_bStrikeTooLong for the leg checks to refuse.
bool CComInquiryWnd::RewriteStrike(const std::string& typed, INQUIRY_CONTRACT& contract) {
    // Right-aligned in 7 with the symbol's decimals: 100 becomes " 100.00".
    std::string format;
    BuildFloatFormat(format, -1, gApp.m_Utility.GetSymbolPrecision(Field(contract.cSymbol, 11)), TRUE);
    char text[64];
    // The buffer is wider than the field so that the full length can be measured before anything
    // is stored. Text without a leading number is read as 0.
    std::snprintf(text, sizeof text, format.c_str(), std::atof(typed.c_str()));
    // A text longer than the field would lose digits: another contract, or none.
    if (std::strlen(text) > sizeof contract.cStrikePrice - 1) {
        Put(contract.cStrikePrice, typed);
        return false;
    }
    Put(contract.cStrikePrice, text);
    return true;
}

// Fills leg 1's record from the entries by instrument code: below 101 a series and no expiry, from
// 101 to 1000 an expiry and no strike, above 1000 a strike and option type too. Parts that do not
// apply get "-1" or "XX". Both legs' records are cleared first, so leg 2 must be read afterwards.
int CComInquiryWnd::ReadLeg1Fields() {
    m_Contracts = {};
    m_bStrikeTooLong = {};
    INQUIRY_CONTRACT& c = m_Contracts[0];
    // The trimmed symbol is written back to the entry as well, so what is shown and what is looked
    // up agree: "  ABC " becomes "ABC", and text of blanks alone becomes empty.
    if (m_nKind == INQ_OUTSTANDING) {
        std::string symbol = EntryText(IC_SYMBOL);
        const size_t first = symbol.find_first_not_of(' ');
        const size_t last = symbol.find_last_not_of(' ');
        symbol = first == std::string::npos ? std::string() : symbol.substr(first, last - first + 1);
        SetEntry(IC_SYMBOL, symbol);
    }
    Put(c.cInstrumentName, Head(EntryText(IC_INSTRUMENT), 6));
    // The symbol has to be stored before the strike, because RewriteStrike takes the decimals from
    // this field.
    Put(c.cSymbol, Head(EntryText(IC_SYMBOL), 10));
    Put(c.cBookTypeName, Head(EntryText(IC_BOOKTYPE), 13));
    const int code = m_nLeg1Instrument;
    if (code >= 101) {
        Put(c.cSeries, "XX");
        Put(c.cExpiryDate, Head(EntryText(IC_EXPIRY), 11));
        if (code <= 1000) {
            Put(c.cStrikePrice, "-1");
            Put(c.cOptionType, "XX");
            if (m_nKind == INQ_MARKET) {
                Put(c.cInterestRate, "");
                Put(c.cDividend, Head(EntryText(IC_DIV), 10));
            }
        } else {
            // A strike that still starts with the prompt is stored as it stands. Formatting it
            // would turn the prompt into a number, and CheckLeg1Fields could no longer tell that
            // the entry was not filled in.
            const std::string typed = Head(EntryText(IC_STRIKE), 10);
            if (!typed.empty() && !StartsWith(Upper(typed), Upper(::LoadString(kStrStrike))))
                m_bStrikeTooLong[0] = !RewriteStrike(typed, c);
            else
                Put(c.cStrikePrice, typed);
            Put(c.cOptionType, Head(EntryText(IC_OPTTYPE), 2));
            if (m_nKind == INQ_MARKET) {
                Put(c.cInterestRate, Head(EntryText(IC_INT), 6));
                Put(c.cDividend, Head(EntryText(IC_DIV), 10));
            }
        }
    } else {
        Put(c.cSeries, Head(EntryText(IC_SERIES), 2));
        Put(c.cExpiryDate, "-1");
        Put(c.cStrikePrice, "-1");
        Put(c.cOptionType, "XX");
        // INQ_MBO reads the auction number whatever the state of its control. Other kinds read it
        // only when the control exists and is enabled; otherwise the field stays empty from the
        // clearing above.
        CWidgetWnd* auction = GetControl(IC_AUCTION);
        if (m_nKind == INQ_MBO || (auction != nullptr && auction->IsWindowEnabled()))
            Put(c.cAuctionNumber, Head(EntryText(IC_AUCTION), 4));
    }
    Put(c.cMarketLetter, LetterOfBook(Field(c.cBookTypeName, 14)));
    return 1;
}

// Returns 0 so that a check can hand the refusal straight back as its own result.
int CComInquiryWnd::RefuseAt(UINT stringId, int control) {
    ShowStatusMessage(stringId);
    FocusEntry(control);
    return 0;
}

// Judges the record ReadLeg1Fields has just filled, with the same split by instrument code, and
// stops at the first bad field so that the focus lands there. The book type is tested last on each
// path.
int CComInquiryWnd::CheckLeg1Fields() {
    const INQUIRY_CONTRACT& c = m_Contracts[0];
    const std::string symbolMask = Upper(::LoadString(kStrSymbol));
    const std::string strikeMask = Upper(::LoadString(kStrStrike));
    const std::string symbol = Field(c.cSymbol, 11);
    const std::string expiry = Field(c.cExpiryDate, 12);
    const std::string strike = Field(c.cStrikePrice, 11);
    // A name that begins with a blank counts as not chosen.
    auto bookTest = [&]() {
        const std::string book = Field(c.cBookTypeName, 14);
        if (book.empty() || book[0] == ' ') return RefuseAt(kStrAllFields, IC_BOOKTYPE);
        return 1;
    };
    const int code = m_nLeg1Instrument;
    // A prompt left in the entry counts as unfilled. The test looks at the beginning only, so
    // "DDMMMYYYY" with more text after it is refused too.
    const bool symbolBad = symbol.empty() || StartsWith(symbol, symbolMask);
    const bool expiryBad = expiry.empty() || StartsWith(expiry, "DDMMMYYYY");
    // Codes 201 to 1000 are not asked for a strike or an interest rate; INQ_MARKET still wants the
    // dividend.
    if (code > 200 && code <= 1000) {
        if (symbolBad) return RefuseAt(kStrAllFields, IC_SYMBOL);
        if (expiryBad) return RefuseAt(kStrAllFields, IC_EXPIRY);
        if (m_nKind == INQ_MARKET && Field(c.cDividend, 12).empty()) return RefuseAt(kStrAllFields, IC_DIV);
        return bookTest();
    }
    if (code >= 101) {
        // A rewritten strike too long for its field names no contract.
        if (m_bStrikeTooLong[0]) return RefuseAt(kStrInvalidContract, IC_STRIKE);
        const bool strikeBad = strike.empty() || StartsWith(strike, strikeMask);
        if (symbolBad) return RefuseAt(kStrAllFields, IC_SYMBOL);
        if (expiryBad) return RefuseAt(kStrAllFields, IC_EXPIRY);
        if (strikeBad) return RefuseAt(kStrAllFields, IC_STRIKE);
        if (m_nKind == INQ_MARKET && Field(c.cInterestRate, 7).empty()) return RefuseAt(kStrAllFields, IC_INT);
        if (m_nKind == INQ_MARKET && Field(c.cDividend, 12).empty()) return RefuseAt(kStrAllFields, IC_DIV);
        return bookTest();
    }
    const std::string series = Field(c.cSeries, 3);
    if (symbolBad) return RefuseAt(kStrAllFields, IC_SYMBOL);
    if (series.empty() || series == "SE") return RefuseAt(kStrAllFields, IC_SERIES);
    const std::string letter = EntryText(IC_MARKET);
    const std::string auction = Field(c.cAuctionNumber, 5);
    // Emptiness is tested before the value, since atoi gives 0 for empty text too and the user
    // would get the wrong message. After that, "0" or text without a leading number is refused as
    // no valid auction number.
    if (m_nKind == INQ_MBO && letter == "A" && auction.empty()) return RefuseAt(kStrAllFields, IC_AUCTION);
    if (m_nKind == INQ_MBO && letter == "A" && std::atoi(auction.c_str()) == 0)
        return RefuseAt(kStrValidAuctionNumber, IC_AUCTION);
    // This kind needs only some text here; its value is not tested.
    if (m_nKind == INQ_PREVIOUS_TRADES && letter == "A" && auction.empty())
        return RefuseAt(kStrAuctionNumberNeeded, IC_AUCTION);
    return bookTest();
}

// Replaces the second record only and leaves leg 1's as it was read. There is no series entry for
// this leg, so the series is "XX" for all codes.
int CComInquiryWnd::ReadLeg2Fields() {
    m_Contracts[1] = INQUIRY_CONTRACT{};
    m_bStrikeTooLong[1] = false;
    INQUIRY_CONTRACT& c = m_Contracts[1];
    Put(c.cInstrumentName, Head(EntryText(IC_LEG2_INSTRUMENT), 6));
    Put(c.cSymbol, Head(EntryText(IC_LEG2_SYMBOL), 10));
    Put(c.cBookTypeName, Head(EntryText(IC_LEG2_BOOKTYPE), 13));
    Put(c.cSeries, "XX");
    Put(c.cExpiryDate, Head(EntryText(IC_LEG2_EXPIRY), 11));
    if (m_nLeg2Instrument > 1000) {
        const std::string typed = Head(EntryText(IC_LEG2_STRIKE), 10);
        // An empty strike is not formatted, as that would make it a zero strike; the field stays
        // empty and CheckLeg2Fields refuses it.
        if (!typed.empty()) m_bStrikeTooLong[1] = !RewriteStrike(typed, c);
        Put(c.cOptionType, Head(EntryText(IC_LEG2_OPTTYPE), 2));
    } else {
        Put(c.cStrikePrice, "-1");
        Put(c.cOptionType, "XX");
    }
    Put(c.cMarketLetter, LetterOfBook(Field(c.cBookTypeName, 14)));
    return 1;
}

// Runs after OnDefaultAction has refused the prompts and compared the expiries, so empty text and
// a strike that does not fit are what is left to catch.
int CComInquiryWnd::CheckLeg2Fields() {
    const INQUIRY_CONTRACT& c = m_Contracts[1];
    const std::string symbol = Field(c.cSymbol, 11);
    const std::string expiry = Field(c.cExpiryDate, 12);
    const std::string strike = Field(c.cStrikePrice, 11);
    if (symbol.empty()) return RefuseAt(kStrAllFields, IC_LEG2_SYMBOL);
    if (expiry.empty()) return RefuseAt(kStrAllFields, IC_LEG2_EXPIRY);
    if (m_nLeg2Instrument > 1000) {
        if (m_bStrikeTooLong[1]) return RefuseAt(kStrInvalidContract, IC_LEG2_STRIKE);
        if (strike.empty()) return RefuseAt(kStrAllFields, IC_LEG2_STRIKE);
    }
    return 1;
}

// ---- the start ----

namespace {

// The lookup key of a leg from its record, by instrument code; 0 when no token is found.
int32_t LookupToken(const INQUIRY_CONTRACT& c, int code) {
    ldb_contract_key key{};
    // The copies take their size from the key's fields less one, and the key starts zeroed, so
    // each text keeps a closing zero.
    std::memcpy(key.cInstrumentName, c.cInstrumentName, sizeof key.cInstrumentName - 1);
    std::memcpy(key.cSymbol, c.cSymbol, sizeof key.cSymbol - 1);
    if (code < 101) {
        std::memcpy(key.cSeries, c.cSeries, sizeof key.cSeries - 1);
        key.lExpiryDate = -1;
        key.lStrikePrice = -1;
        std::memcpy(key.cOptionType, "XX", 2);
    } else {
        char date[16] = {};
        std::memcpy(date, c.cExpiryDate, sizeof c.cExpiryDate);
        key.lExpiryDate = ExpirySeconds(date);
        std::memcpy(key.cSeries, "XX", 2);
        if (code <= 1000) {
            key.lStrikePrice = -1;
            std::memcpy(key.cOptionType, "XX", 2);
        } else {
            // The strike is read back from the record and not from what was typed, so the key
            // follows the rounding done by RewriteStrike: with two decimals, 100.456 is looked up
            // as 100.46.
            key.lStrikePrice = CUtility::ToHundredths(std::atof(Field(c.cStrikePrice, 11).c_str()));
            std::memcpy(key.cOptionType, c.cOptionType, 2);
        }
    }
    int32_t token = 0;
    // A missing database and a failed lookup both give 0, which callers treat as an unknown
    // contract.
    if (gApp.m_pDB == nullptr || gApp.m_pDB->GetSecurityToken(key, &token) != 0) return 0;
    return token;
}

}  // namespace

void CComInquiryWnd::DeleteHelper() { m_pHelper.reset(); }

// With the flag cleared, an answer that still arrives is released unread by OnHostData. Without a
// pending request the helper is left alone.
void CComInquiryWnd::AbandonRequest() {
    if (m_bRequestPending == 0) return;
    m_bRequestPending = 0;
    DeleteHelper();
}

// Looks up the tokens, makes the helper and hands it the request. It returns 1 when the inquiry
// was started or already answered, and 0 when nothing new was sent. No token is stored until all
// the needed ones are found.
int CComInquiryWnd::StartInquiry() {
    const bool spread = IsSpreadKind(m_nKind);
    auto invalid = [this]() {
        EnableHeaderFields(1);
        ShowStatusMessage(kStrInvalidContract);
        m_bLastAttemptFailed = 1;
        return 0;
    };
    // 1-2. The tokens.
    const int32_t token1 = LookupToken(m_Contracts[0], m_nLeg1Instrument);
    if (token1 == 0) return invalid();
    int32_t token2 = 0;
    if (spread) {
        token2 = LookupToken(m_Contracts[1], m_nLeg2Instrument);
        if (token2 == 0) return invalid();
    }
    // 4.
    m_Contracts[0].lToken = token1;
    if (spread) m_Contracts[1].lToken = token2;
    // 5. The helper of the kind; a kind without one starts nothing.
    const CPrimaryInquiry::Maker maker =
        (m_nKind == INQ_MBO && m_nLeg1Instrument >= 101) ? CPrimaryInquiry::Maker{} : HelperMaker(m_nKind);
    // One request at a time: a second Enter, or the automatic start of a second F6, while the
    // first is out sends nothing and keeps the helper that waits for its answer.
    if (maker && m_bRequestPending != 0) return 0;
    // The maker is empty for INQ_MBO with a code of 101 or more; the header is then opened again
    // without setting the failure flag.
    m_pHelper = maker ? maker() : nullptr;
    if (!m_pHelper) {
        EnableHeaderFields(1);
        return 0;
    }
    // 6.
    m_HelperContracts[0] = m_Contracts[0];
    // The helper works on copies because ReadLeg1Fields clears m_Contracts at the next Enter,
    // while the token of the request sent is still needed to recognise its answer.
    if (spread) m_HelperContracts[1] = m_Contracts[1];
    // 7. The spread helpers take their answers in their own windows.
    if (spread) {
        // The size passed is that of the whole array in bytes, not a number of legs.
        m_pHelper->StartSpreadInquiry(m_HelperContracts.data(), static_cast<int>(sizeof m_HelperContracts),
                                      &m_nSpreadResult);
        // The helper goes as soon as the call returns, and no request is marked as pending, so
        // this window does not wait for an answer.
        DeleteHelper();
        EnableHeaderFields(1);
        ShowStatusMessage(0);
        return 1;
    }
    // 8.
    m_pHelper->SetKind(m_nKind);
    // Set by the helper when it needs no host answer. Marking such a request as pending would keep
    // the header locked for an answer that does not come.
    int32_t answeredLocally = 0;
    if (m_pHelper->StartInquiry(m_HelperContracts[0], &answeredLocally) == 0) {
        ShowStatusMessage(kStrDataNotAvailable);
        DeleteHelper();
        EnableHeaderFields(1);
        m_bLastAttemptFailed = 1;
        return 0;
    }
    if (answeredLocally != 0) {
        DeleteHelper();
        EnableHeaderFields(1);
    } else {
        m_bRequestPending = 1;
    }
    ShowStatusMessage(0);
    return 1;
}

// ---- the host's answers ----

LRESULT CComInquiryWnd::OnHostData(WPARAM wParam, LPARAM lParam) {
    // Without a message there is nothing to release. From here on each way out releases it once.
    if (lParam == 0) return 0;
    bool released = false;
    const auto release = [lParam, &released] {
        if (!released) gApp.m_Utility.ReleaseMessage(lParam, 1);
        released = true;
    };
    const void* data = nullptr;
    // The high word of wParam carries the length, so it is at most 65535; the low byte is the
    // market.
    const size_t length = HIWORD(wParam);
    const int market = static_cast<int>(wParam & 0xFF);
    // 1. Nothing pending: the answer is dropped.
    if (m_bRequestPending == 0 || !gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr ||
        length < sizeof(HOST_MSG_HEADER)) {
        // With nothing pending the lock is not even tried, but the message still has to be
        // released.
        release();
        return 1;
    }
    const auto* msg = static_cast<const uint8_t*>(data);
    HOST_MSG_HEADER header{};
    // Copied out of the message instead of read through a cast pointer, so the message need not be
    // aligned for the structure.
    std::memcpy(&header, msg, sizeof header);
    // A depth answer names its contract: one for another contract (another window's, or a request
    // given up on) leaves this request waiting. A refusal without a token is taken.
    if ((header.nTransactionCode == kMboAnswer || header.nTransactionCode == kMbpAnswer) && length >= 44) {
        // The token lies in bytes 40 to 43, high byte first, hence the length test of 44. An
        // answer without error must match the request's token; one with an error is also taken
        // when its token is 0.
        const int32_t token = static_cast<int32_t>(ReadBE32(msg + 40));
        if ((header.nErrorCode == 0 || token != 0) && token != m_HelperContracts[0].lToken) {
            release();
            return 1;
        }
    }
    // Cleared only after the token test, so that another contract's answer does not end the wait.
    m_bRequestPending = 0;
    // 2.
    EnableHeaderFields(1);
    // 3. A refusal: the host's text, read within what arrived, shown as plain text. The helper
    // will not be used again.
    if (header.nErrorCode != 0) {
        // The text is taken while the message is still held, because msg points into it; the
        // release comes last.
        std::string text;
        CUtility::GetHostErrorTextString(msg, text, market == 1 ? 1 : 0, FALSE, length);
        if (CMDIChild* frame = GetFrame()) frame->ShowChild(SW_SHOW);
        ShowStatusText(text);
        FocusEntry(IC_INSTRUMENT);
        DeleteHelper();
        release();
        return 0;
    }
    // 4.
    ShowStatusMessage(0);
    // The entries go back to their prompts, which the checks treat as unfilled, so a further Enter
    // is refused until a contract is entered again.
    SetEntry(IC_MARKET, "N");
    SetEntry(IC_SYMBOL, "SYMBOL");
    SetEntry(IC_SERIES, "SE");
    SetEntry(IC_EXPIRY, "DDMMMYYYY");
    // 5.
    if (!m_pHelper) {
        release();
        return 0;
    }
    const int messageLength = static_cast<int>(length);
    // The helper reads msg directly, so both calls must come before the release. The answer is
    // stored first because the result shown is built from it.
    auto storeAndShow = [&]() {
        m_pHelper->StoreAnswer(msg, messageLength);
        return m_pHelper->ShowResult() != 0;
    };
    switch (header.nTransactionCode) {
    case kMarketInquiryAnswer:
    case kMboAnswer:
        // Shown or not, the helper has had its answer.
        storeAndShow();
        DeleteHelper();
        release();
        return 1;
    case kMbpAnswer:
        m_pHelper->SetKind(m_nKind);
        // A market other than 0 or 1 is not handed to the helper; the break leads to the common
        // release below.
        if (market != 0 && market != 1) {
            DeleteHelper();
            break;
        }
        storeAndShow();
        DeleteHelper();
        release();
        return 1;
    case kSpreadMbpAnswer:
        m_pHelper->HandleAnswer(msg, messageLength, 4);
        DeleteHelper();
        release();
        return 1;
    default: break;
    }
    release();
    return 1;
}

// ---- a selected contract handed over ----

bool CComInquiryWnd::IsHeaderContractKnown() {
    const int code = CUtility::GetInstrumentNumber(Head(EntryText(IC_INSTRUMENT), 6).c_str());
    // Codes below 201 are turned away before the entries are read, the same limit as for a
    // selected contract in OnTakeSelectedContract.
    if (code < 201) return false;
    // ReadLeg1Fields works on the members and branches on this code, so the code and both records
    // are saved, borrowed for one reading and put back. The question thus leaves the current
    // contracts unchanged.
    const int saved = m_nLeg1Instrument;
    m_nLeg1Instrument = code;
    const auto before = m_Contracts;
    ReadLeg1Fields();
    const INQUIRY_CONTRACT read = m_Contracts[0];
    m_Contracts = before;
    m_nLeg1Instrument = saved;
    // Taken before the flag is reset: a strike that did not fit names no contract, whatever the
    // lookup would say.
    const bool tooLong = m_bStrikeTooLong[0];
    m_bStrikeTooLong[0] = false;
    const std::string symbol = Field(read.cSymbol, 11);
    if (symbol.empty() || symbol == "SYMBOL" || tooLong) return false;
    return LookupToken(read, code) != 0;
}

LRESULT CComInquiryWnd::OnTakeSelectedContract() {
    // Other kinds return before the selection is taken.
    if (!IsSpreadKind(m_nKind)) return 1;
    CONTRACT_SELECTION selected{};
    TakeSelectedContract(&selected);
    // 2. A spread fills both legs.
    if (Field(selected.cMarketLetter, sizeof selected.cMarketLetter) == "S") {
        int32_t token1 = 0, token2 = 0;
        // Both legs are filled only when the market watch supplies them. The inquiry is not
        // started here; the user still has to press Enter.
        if (CUtility::GetMarketWatchSpreadLegs(&token1, &token2)) FillBothLegsFromSpread(token1, token2);
        FocusEntry(IC_SYMBOL);
        return 1;
    }
    // 3. A single contract must be a future or an option.
    const std::string instrument = Field(selected.cInstrumentName, sizeof selected.cInstrumentName);
    if (CUtility::GetSymbolIndex(instrument) < 201) {
        ShowStatusMessage(kStrInvalidContract);
        return 0;
    }
    // 4. Leg 1 named already: this is leg 2, and the inquiry starts.
    if (IsHeaderContractKnown()) {
        // The entries are filled before the dates are compared, because the comparison reads leg
        // 2's expiry back from its entry.
        FillLegFromContract(IC_LEG2_INSTRUMENT, selected);
        char date1[16] = {}, date2[16] = {};
        const bool first = CUtility::NormalizeDateText(Head(EntryText(IC_EXPIRY), 11).c_str(), date1, 1) != 0;
        const bool second = CUtility::NormalizeDateText(Head(EntryText(IC_LEG2_EXPIRY), 11).c_str(), date2, 1) != 0;
        // The order is judged only when both dates can be read; a date that cannot is left for
        // OnDefaultAction to refuse with its own message.
        if (first && second && ExpirySeconds(date2) < ExpirySeconds(date1)) {
            ShowStatusMessage(kStrLaterExpiry);
            FocusEntry(IC_LEG2_EXPIRY);
            return 0;
        }
        OnDefaultAction();
        return 1;
    }
    // 5. Else it becomes leg 1.
    FillLegFromContract(IC_INSTRUMENT, selected);
    FocusEntry(IC_SYMBOL);
    return 1;
}
