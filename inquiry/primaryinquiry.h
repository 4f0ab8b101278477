// The inquiry helper base. A helper carries out one inquiry about one contract (or one two-leg
// spread) for the common inquiry window: it answers from the local database when it can, else
// asks the host, keeps the answer and shows it. The window owns at most one helper at a time,
// made from a table of makers by inquiry kind; a kind without a maker starts nothing.
//
// Every slot takes what the window holds; answers come as the received bytes and their length
// (the header in host order, the body in wire order) and are never changed in place: a helper
// that keeps an answer copies it, and hands it on in the wire form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "wire/depthrecords.h"

// One contract as the common inquiry window's header holds it, one per leg. In memory only;
// two legs travel as an array of two with their byte length.
#pragma pack(push, 1)
struct INQUIRY_CONTRACT {
    int32_t lToken;                // the contract's token in the local database
    char cMarketLetter[2];         // "N", "O" odd lot, "D" retail debt, "A" auction
    char cInstrumentName[7];       // "FUTIDX", "OPTSTK", ...
    char cSymbol[11];
    char cSeries[3];               // "XX" when the instrument has none
    char cExpiryDate[12];          // "DDMMMYYYY", or "-1"
    char cStrikePrice[11];         // decimal text, or "-1"
    char cOptionType[3];           // "CE", "PE", ...; "XX" when none
    char cCorpActionLevel[3];      // a header field the common window does not fill
    char cBookTypeName[14];        // one of the session's book-type names
    char cAuctionNumber[5];        // decimal text
    char cInterestRate[7];         // "Int", percent as decimal text
    char cDividend[12];            // "Div", in price units as decimal text
};
#pragma pack(pop)
static_assert(sizeof(INQUIRY_CONTRACT) == 94);
static_assert(offsetof(INQUIRY_CONTRACT, cMarketLetter) == 4);
static_assert(offsetof(INQUIRY_CONTRACT, cInstrumentName) == 6);
static_assert(offsetof(INQUIRY_CONTRACT, cSymbol) == 13);
static_assert(offsetof(INQUIRY_CONTRACT, cSeries) == 24);
static_assert(offsetof(INQUIRY_CONTRACT, cExpiryDate) == 27);
static_assert(offsetof(INQUIRY_CONTRACT, cStrikePrice) == 39);
static_assert(offsetof(INQUIRY_CONTRACT, cOptionType) == 50);
static_assert(offsetof(INQUIRY_CONTRACT, cCorpActionLevel) == 53);
static_assert(offsetof(INQUIRY_CONTRACT, cBookTypeName) == 56);
static_assert(offsetof(INQUIRY_CONTRACT, cAuctionNumber) == 70);
static_assert(offsetof(INQUIRY_CONTRACT, cInterestRate) == 75);
static_assert(offsetof(INQUIRY_CONTRACT, cDividend) == 82);

class CPrimaryInquiry {
public:
    // A maker of the helper of one kind, as the common window's table holds it.
    using Maker = std::function<std::unique_ptr<CPrimaryInquiry>()>;

    CPrimaryInquiry() = default;
    CPrimaryInquiry(const CPrimaryInquiry&) = delete;
    CPrimaryInquiry& operator=(const CPrimaryInquiry&) = delete;

    // ---- the slots, in their order ----
    virtual ~CPrimaryInquiry() = default;
    // Takes an answer and shows it in one step (the spread market-by-price answer, value 4);
    // nonzero when handled.
    virtual int HandleAnswer(const uint8_t* msg, int length, int32_t value) = 0;
    // No caller uses it.
    virtual int ReservedSlot(INQUIRY_CONTRACT contract) = 0;
    // legs: leg 1 then leg 2, size their combined bytes; status receives the helper's result.
    virtual int StartSpreadInquiry(const INQUIRY_CONTRACT* legs, int size, int16_t* status) = 0;
    // 0 when the inquiry cannot be made; *answeredLocally 1 when the result is already shown,
    // left 0 when a request to the host is on its way.
    virtual int StartInquiry(INQUIRY_CONTRACT contract, int32_t* answeredLocally) = 0;
    // Keeps (copies) the answer for ShowResult.
    virtual void StoreAnswer(const uint8_t* msg, int length) = 0;
    // Nonzero when the result window was shown.
    virtual int ShowResult() = 0;

    // ---- members the helpers share ----
    // The inquiry kind the window started the helper with (-1 until it does).
    void SetKind(int32_t kind) { m_nKind = kind; }
    int32_t GetKind() const { return m_nKind; }
    // The answer-in-wire-order flag handed to depth windows with an answer. Always 1: local
    // answers are handed over in the wire form too, so no reader converts a field twice.
    int32_t GetAnswerInWireOrder() const { return m_nAnswerInWireOrder; }

    // ---- services ----
    // The request key of a contract: its token, the code of its book-type name ("Negotiated",
    // "Stop Loss" and unknown names leave the code as it was) and its auction number text read
    // as an integer (0 when not a number), all in host order. One form fills a helper's key,
    // the other bytes 40-47 of a 1010 or 1020 request.
    static void FillRequestKey(const INQUIRY_CONTRACT& contract, DEPTH_REQUEST_KEY& key);
    static void FillRequestKey(const INQUIRY_CONTRACT& contract, DEPTH_REQUEST& request);
    // The security master's key of the contract: an expiry text beginning "-1" is -1, else its
    // day at the expiry time; a strike text beginning "-1", or any strike of a future, is -1, else
    // its value in hundredths, rounded; level 99 finds the contract's latest corporate-action level.
    static ldb_contract_key ContractKey(const INQUIRY_CONTRACT& contract);

protected:
    int32_t m_nKind = -1;
    const int32_t m_nAnswerInWireOrder = 1;
};

// A two-leg helper that only hands the legs to a window of its own (the spread windows): every
// slot but the spread start answers nothing.
class CSpreadWindowInquiry : public CPrimaryInquiry {
public:
    int HandleAnswer(const uint8_t*, int, int32_t) override { return 0; }
    int ReservedSlot(INQUIRY_CONTRACT) override { return 0; }
    // A one-contract start is not supported.
    int StartInquiry(INQUIRY_CONTRACT, int32_t*) override { return 0; }
    void StoreAnswer(const uint8_t*, int) override {}
    int ShowResult() override { return 0; }
};
